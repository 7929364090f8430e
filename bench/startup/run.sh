#!/usr/bin/env bash
# The start-up benchmark: builds the release configuration of the application, of the bare Qt
# program and of the two tools that prepare the cases, with the machine's cores (JOBS to
# change); prepares two application directories with the demo profile (token store inside
# each), one with an offline-activated token (start-up ends at the applications menu) and one
# without a token (the activation choice); and compares both with the bare program, first on a
# virtual X server, then on the offscreen platform. RUNS (default 30) runs of each; BASELINE
# names another build of the application to compare in the same runs. The Debian packages
# must be there already (scripts/setup.sh --packages-only). Pin it to one core for steadier
# figures (taskset -c N bench/startup/run.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" \
    --target velotrix bare_dialog velotrix-provider velotrix-token >/dev/null
build=build/release
field() { sed -n "s/^$1=//p"; }

cases=$(mktemp -d)
trap 'rm -rf "$cases"' EXIT
for name in menu activation; do
    mkdir -p "$cases/$name/xml" "$cases/$name/config"
    cp resources/VELOTRIX.xml resources/velotrix.dtd "$cases/$name/xml/"
    printf 'defaultKey=BENCH\r\ndefaultPath=' >"$cases/$name/Velotrix.ini"
done
sv=$(sed -n 's:.*<StaticVector>\([0-9A-F]*\)</StaticVector>.*:\1:p' resources/VELOTRIX.xml)
minted=$("$build/src/tools/provider/velotrix-provider" mint-offline "$sv" 1234567 \
    --seed 00112233445566778899AABBCCDDEEFF)
code2=$(field code2 <<<"$minted")
printf '1234\n' | XDG_CONFIG_HOME="$cases/menu/config" "$build/src/tools/token/velotrix-token" \
    activate-offline --app-dir "$cases/menu" --serial "$(field serial <<<"$minted")" \
    --code "$(field code1 <<<"$minted")" ${code2:+--code2 "$code2"} --password-stdin >/dev/null

bench=(python3 bench/startup/run_startup_bench.py --velotrix "$build/src/app/velotrix"
    --bare "$build/bench/startup/bare_dialog" --runs "${RUNS:-30}"
    ${BASELINE:+--baseline "$BASELINE"} "menu=$cases/menu" "activation=$cases/activation")
status=0
echo "platform=xcb"
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1024x900x24' "${bench[@]}" || status=$?
echo "platform=offscreen"
QT_QPA_PLATFORM=offscreen "${bench[@]}" || status=$?
exit "$status"
