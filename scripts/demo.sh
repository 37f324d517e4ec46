#!/usr/bin/env bash
# Installs what is missing, builds, and runs a demo tournament of the bundled brains headless in a
# fresh folder under run/, which keeps the state file, records, error file and logs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
bin="$PWD/build/release/bin"
home="$PWD/run/demo-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$home"
echo "Demo tournament in $home"
PATH="$bin:$PATH" "$bin/korvane-cli" tournament --home "$home" --dir Demo \
  --brains pbrain-korvane,korvane-filebrain,pbrain-test-instant,pbrain-test-random \
  --games 2 --move-timeout 1 --tolerance 500 --game-timeout 60
echo "Files of the tournament: $home/Demo"
ls "$home/Demo"
