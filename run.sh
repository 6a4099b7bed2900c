#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages), builds the suite and starts tessmain.
#   ./run.sh                      start the suite (a virtual display is started when there is none)
#   ./run.sh --screenshot FILE    start, wait for the start page, write a PNG of the main window, end
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh
bash scripts/build.sh

exec bash scripts/launch.sh build/bin/tessmain "$@"
