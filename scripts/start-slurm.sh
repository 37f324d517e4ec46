#!/usr/bin/env bash
# Starts a single-node Slurm cluster on this machine (munge, slurmctld, slurmd), for the cluster
# tests and for trying `korvane-cli server --slurm N` by hand. Needs root and the packages of
# scripts/install-deps.sh. Does nothing when this machine's Slurm already answers.
set -euo pipefail

if sinfo --noheader >/dev/null 2>&1 && [ "$(sinfo --noheader --format=%t | head -1)" = "idle" ]; then
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "start-slurm: only root can start the local Slurm cluster" >&2
  exit 1
fi

host=$(hostname -s)
cpus=$(nproc)
conf=/etc/slurm/slurm.conf
mkdir -p /etc/slurm /var/spool/slurmd /var/spool/slurmctld /var/log/slurm /run/munge
cat > "$conf" <<CONF
# A single node for Korvane's cluster tests; written by scripts/start-slurm.sh.
ClusterName=korvane
SlurmctldHost=${host}(127.0.0.1)
AuthType=auth/munge
SlurmUser=root
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MinJobAge=600
SlurmctldPidFile=/run/slurmctld.pid
SlurmdPidFile=/run/slurmd.pid
SlurmdSpoolDir=/var/spool/slurmd
StateSaveLocation=/var/spool/slurmctld
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SlurmctldLogFile=/var/log/slurm/slurmctld.log
SlurmdLogFile=/var/log/slurm/slurmd.log
NodeName=${host} NodeAddr=127.0.0.1 CPUs=${cpus} State=UNKNOWN
PartitionName=debug Nodes=${host} Default=YES MaxTime=INFINITE State=UP OverSubscribe=FORCE:8
CONF

if [ ! -s /etc/munge/munge.key ]; then
  mkdir -p /etc/munge
  dd if=/dev/urandom of=/etc/munge/munge.key bs=1024 count=1 status=none
fi
chown -R munge:munge /etc/munge /run/munge /var/lib/munge /var/log/munge 2>/dev/null || true
chmod 0400 /etc/munge/munge.key
if ! munge -n >/dev/null 2>&1; then
  su -s /bin/sh munge -c /usr/sbin/munged
fi

pkill -x slurmctld 2>/dev/null || true
pkill -x slurmd 2>/dev/null || true
sleep 1
slurmctld
slurmd
for _ in $(seq 1 60); do
  state=$(sinfo --noheader --format=%t 2>/dev/null | head -1 || true)
  if [ "$state" = "idle" ]; then
    exit 0
  fi
  if [ "$state" = "down" ] || [ "$state" = "drain" ]; then
    scontrol update NodeName="$host" State=RESUME >/dev/null 2>&1 || true
  fi
  sleep 1
done
echo "start-slurm: the node did not become idle; see /var/log/slurm" >&2
exit 1
