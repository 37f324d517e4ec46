#!/usr/bin/env bash
# Builds the release programs and pictures the desktop window in the middle of a tournament of
# our own brains: docs/screenshot.png. Without a display the window is drawn off screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
mkdir -p docs
build/release/bin/korvane-screenshot docs/screenshot.png
