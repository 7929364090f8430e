#!/usr/bin/env bash
# Runs the engine, verifier and primitive benchmarks of two release builds side by side: the
# programs of each build alternately, pinned to one core, several rounds, medians of
# repetitions. Prints one line per benchmark and round: name, before (ns), after (ns), ratio.
# Usage: bench/engine/compare.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [CORE] [ROUNDS]
set -euo pipefail
before=$1
after=$2
core=${3:-2}
rounds=${4:-2}
programs=(bench/engine/bench_engine bench/engine/bench_verifier bench/crypto/crypto_bench)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run() { # build program round
    taskset -c "$core" "$1/$2" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.1 --benchmark_format=csv 2>/dev/null |
        awk -F, '$1 ~ /_median"$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1, $4 }'
}

for ((round = 1; round <= rounds; ++round)); do
    for program in "${programs[@]}"; do
        if [ ! -x "$before/$program" ] || [ ! -x "$after/$program" ]; then
            continue
        fi
        run "$before" "$program" >"$scratch/before"
        run "$after" "$program" >"$scratch/after"
        join <(sort "$scratch/before") <(sort "$scratch/after") |
            awk -v r="$round" '{ printf "%-48s round %d  %10.1f  %10.1f  %5.2f\n", $1, r, $2, $3, $3 / $2 }'
    done
done
