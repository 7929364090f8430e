#!/usr/bin/env bash
# The start-up benchmark from nothing: builds the release configuration of the application and
# of the bare Qt program, prepares an application directory with the demo profile (token
# store in a temporary directory), and compares both on a virtual X server. RUNS (default 30)
# runs of each; pin it to one core for steadier figures (taskset -c N bench/startup/run.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

scripts/setup.sh --packages-only
cmake --preset release >/dev/null
cmake --build --preset release --target velotrix bare_dialog >/dev/null

app=$(mktemp -d)
trap 'rm -rf "$app"' EXIT
mkdir -p "$app/xml" "$app/config"
cp resources/VELOTRIX.xml resources/velotrix.dtd "$app/xml/"
printf 'defaultKey=BENCH\r\ndefaultPath=' >"$app/Velotrix.ini"

XDG_CONFIG_HOME="$app/config" QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1024x900x24' \
    python3 bench/startup/run_startup_bench.py build/release/src/app/velotrix \
    build/release/bench/startup/bare_dialog "$app" "${RUNS:-30}"
