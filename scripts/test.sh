#!/usr/bin/env bash
# Sets everything up from nothing and runs the whole test suite: the optimised build with
# warnings as errors, the ASan+UBSan build, and a bounded libFuzzer run of every fuzz
# target within one time budget (FUZZ_BUDGET, below).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh ci asan fuzz

ctest --preset ci -j "$jobs" --timeout 300
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset asan -j "$jobs" --timeout 300

# The online workers and the download's transfer and check threads hand results between
# threads: their tests also run under ThreadSanitizer, which is told what it cannot see
# inside Qt (tests/tsan.supp).
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target online_worker_tests online_download_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
ctest --preset tsan -j "$jobs" --timeout 300 -R '^online_worker\.'
build/tsan/tests/online/download/online_download_tests --gtest_brief=1

# Fuzzing shares one time budget: FUZZ_BUDGET seconds (default 900, which keeps the whole run
# well within 90 minutes on two cores) divided evenly among every fuzz_* target built, at least
# 30 s each; FUZZ_SECONDS, when set, gives each target that many seconds instead. A target's
# own libFuzzer flags, if any, are in fuzz/<target>.options. One input that takes longer than
# 10 s counts as a fault: that is how a quadratic case shows.
fuzzers=()
for fuzzer in build/fuzz/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done
if ((${#fuzzers[@]} == 0)); then
    echo "fuzz: no fuzz target was built" >&2
    exit 1
fi
budget=${FUZZ_BUDGET:-900}
seconds=${FUZZ_SECONDS:-$((budget / ${#fuzzers[@]}))}
if ((seconds < 30)) && [ -z "${FUZZ_SECONDS:-}" ]; then seconds=30; fi
for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer")
    echo "fuzz: $name for ${seconds}s"
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    if [ -d "fuzz/corpus/$name" ]; then seeds=("fuzz/corpus/$name"); fi
    options=()
    if [ -f "fuzz/$name.options" ]; then read -r -a options <"fuzz/$name.options"; fi
    "$fuzzer" -max_total_time="$seconds" -timeout=10 "${options[@]}" \
        -artifact_prefix="build/fuzz/$name-" "$corpus" "${seeds[@]}" 2>"build/fuzz/$name.log" || {
        tail -n 60 "build/fuzz/$name.log"
        echo "fuzz: $name found a fault" >&2
        exit 1
    }
done
echo "all tests passed"
