#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh ci
# The cluster tests submit to a single-node Slurm of this machine; they say so when there is none.
bash scripts/start-slurm.sh || echo "test: no local Slurm cluster; the cluster tests are skipped" >&2
ctest --preset ci
