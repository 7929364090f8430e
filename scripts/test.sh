#!/usr/bin/env bash
# Sets everything up from nothing and runs the whole test suite: the optimised build with
# warnings as errors, the ASan+UBSan build, and a bounded libFuzzer run of every fuzz
# target. FUZZ_SECONDS (default 60) bounds each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh ci asan fuzz

ctest --preset ci -j "$jobs" --timeout 300
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset asan -j "$jobs" --timeout 300

# The online workers hand results between threads: their tests also run under ThreadSanitizer.
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target online_worker_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --preset tsan -j "$jobs" --timeout 300 -R '^online_worker\.'

seconds=${FUZZ_SECONDS:-60}
for fuzzer in build/fuzz/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    echo "fuzz: $name for ${seconds}s"
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    if [ -d "fuzz/corpus/$name" ]; then seeds=("fuzz/corpus/$name"); fi
    "$fuzzer" -max_total_time="$seconds" -artifact_prefix="build/fuzz/$name-" \
        "$corpus" "${seeds[@]}" 2>"build/fuzz/$name.log" || {
        tail -n 60 "build/fuzz/$name.log"
        echo "fuzz: $name found a fault" >&2
        exit 1
    }
done
echo "all tests passed"
