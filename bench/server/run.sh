#!/usr/bin/env bash
# The validation server's load benchmark on loopback, in one run: POST /v1/verify throughput
# as a ratio of the same server's /healthz, on SQLite and on PostgreSQL, with 64 connections;
# p50/p99 latency at half the verify peak; two instances on one PostgreSQL against one.
# Every verification is an accepted signature (no moving factor): the whole path with one
# durable commit. Server instances are pinned to two cores each, PostgreSQL and the load
# generator to cores of their own, so that the servers' CPU is the limit. The CPU time the
# server used per request is printed with each figure. Two instances are measured against
# one twice: with durable commits, and with the servers' CPU as the limit (their commits do
# not wait for the log flush, in that measurement only). Each build starts from a copy of the
# same freshly enrolled database, so that the second one measured does not meet the audit
# log the first one filled.
# Usage: bench/server/run.sh [SECONDS]  (default 5 seconds a measurement)
#   VELOTRIX_SERVER=FILE    measure that build of the server instead of this tree's
#   VELOTRIX_BASELINE=FILE  measure that build too, each figure right before this one's, so
#                           that a loaded machine disturbs both alike (before -> after)
#   TOKENS=N                tokens the requests are spread over (default 1000)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-5}
# Tokens the requests are spread over: many more than connections, as in use, where two
# requests for one token at the same moment are rare; with few, concurrent requests mostly
# lose their compare-and-set to each other and the figures measure that contention.
tokens=${TOKENS:-1000}

cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target velotrix-server server_load server_bench_bodies \
    >/dev/null
bin=build/release
server=${VELOTRIX_SERVER:-$bin/src/tools/server/velotrix-server}
builds=("$server")
labels=(this)
if [ -n "${VELOTRIX_BASELINE:-}" ]; then builds=("$VELOTRIX_BASELINE" "$server"); labels=(before after); fi
load=$bin/bench/server/server_load
bodies=$bin/bench/server/server_bench_bodies

work=$(mktemp -d)
pids=()
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
as_pg=()
if [ "$(id -u)" -eq 0 ]; then as_pg=(runuser -u postgres --); chown postgres "$work"; fi
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/pg" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# Cores: 0-1 the first instance, 2-3 the second, then PostgreSQL, then the load generator.
cores=$(nproc)
pin() { if [ "$cores" -ge 12 ]; then taskset -c "$1" "${@:2}"; else "${@:2}"; fi; }

"${as_pg[@]}" "$pgbin/initdb" -D "$work/pg" -A trust -U postgres >/dev/null
pin 4-8 "${as_pg[@]}" "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$work' -c max_connections=300" \
    start >/dev/null
"${as_pg[@]}" "$pgbin/createdb" -h "$work" -U postgres tokens
pgurl="postgresql://postgres@${work//\//%2F}/tokens"

# Starts build $1 on core set $2 for database $3; sets port and pid.
start_server() {
    local out="$work/serve.$RANDOM"
    # Started as a plain command, not through pin: a function in the background is a
    # subshell, and its PID in $! would not stop the server.
    local pinned=()
    if [ "$cores" -ge 12 ]; then pinned=(taskset -c "$2"); fi
    "${pinned[@]}" "$1" serve --db "$3" --master-key "$work/master.key" --listen 127.0.0.1:0 \
        --threads 64 >"$out" 2>>"$work/serve.log" &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 100); do grep -q '^ready=yes' "$out" 2>/dev/null && break; sleep 0.1; done
    port=$(sed -n 's/^port=//p' "$out")
}
stop_servers() {
    for each in "${pids[@]}"; do kill "$each"; wait "$each" 2>/dev/null || true; done
    pids=()
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Runs the load generator; prints its output and cpu_us (server CPU time a request) for the
# servers with the PIDs in $servers.
measure() {
    local before=0 after=0 out
    for each in $servers; do before=$((before + $(cpu_ticks "$each"))); done
    out=$(pin 9-14 "$load" --seconds "$seconds" "$@")
    for each in $servers; do after=$((after + $(cpu_ticks "$each"))); done
    echo "$out"
    echo "$out" | awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" \
        -v s="$seconds" '/^requests=/ { split($0, a, "="); if (a[2] > 0) printf "cpu_us=%.0f\n", t * 1e6 / hz / a[2]
                             printf "cores=%.2f\n", t / hz / s }'
}
value() { sed -n "s/^$1=//p"; }
# Keeps the freshly enrolled database of back end $1 (no server has it open), and puts that
# copy back before a build is measured on it.
keep_db() {
    if [ "$1" = sqlite ]; then
        mkdir "$work/kept"
        cp "$work"/tokens.db* "$work/kept/"
    else
        "${as_pg[@]}" "$pgbin/createdb" -h "$work" -U postgres -T tokens kept
    fi
}
restore_db() {
    if [ "$1" = sqlite ]; then
        rm -f "$work"/tokens.db*
        cp "$work"/kept/tokens.db* "$work/"
    else
        "${as_pg[@]}" "$pgbin/dropdb" -h "$work" -U postgres tokens
        "${as_pg[@]}" "$pgbin/createdb" -h "$work" -U postgres -T kept tokens
    fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -A one
for backend in sqlite postgresql; do
    db=$([ "$backend" = sqlite ] && echo "sqlite:$work/tokens.db" || echo "$pgurl")
    "$server" init --db "$db" --profile resources/VELOTRIX.xml --master-key "$work/master.key" >/dev/null
    "$server" enrol --db "$db" --master-key "$work/master.key" --count "$tokens" | "$bodies" >"$work/bodies.$backend"
    key=$("$server" api-key add "bench-$backend" --db "$db" | value key)
    keep_db "$backend"
    for i in "${!builds[@]}"; do
        restore_db "$backend"
        start_server "${builds[$i]}" 0-1 "$db"; servers=$pid
        health=$(measure --port "$port" --path /healthz --connections 64)
        peak=$(measure --port "$port" --path /v1/verify --key "$key" --bodies "$work/bodies.$backend" \
            --connections 64)
        rate=$(echo "$peak" | value rate)
        half=$(measure --port "$port" --path /v1/verify --key "$key" --bodies "$work/bodies.$backend" \
            --connections 64 --rate $((rate / 2)))
        stop_servers
        printf '%s %s: healthz %s/s (%s us CPU, %s cores), verify %s/s (%s us CPU, %s cores, %s errors), ratio %s;' \
            "$backend" "${labels[$i]}" "$(echo "$health" | value rate)" \
            "$(echo "$health" | value cpu_us)" "$(echo "$health" | value cores)" "$rate" \
            "$(echo "$peak" | value cpu_us)" "$(echo "$peak" | value cores)" \
            "$(echo "$peak" | value errors)" "$(ratio "$rate" "$(echo "$health" | value rate)")"
        printf ' at %s/s p50 %s ms, p99 %s ms\n' "$((rate / 2))" "$(echo "$half" | value p50_ms)" \
            "$(echo "$half" | value p99_ms)"
        one[$backend.$i]=$rate
    done
done

# Two instances on the one PostgreSQL database against one (the figure just measured); the
# cores the servers used show what limits them: with durable commits it is mostly the
# database's log flush, which two instances share, so the instances wait rather than compute.
two_instances() {
    start_server "$1" 0-1 "$pgurl"; first=$port; servers=$pid
    start_server "$1" 2-3 "$pgurl"; second=$port; servers="$servers $pid"
    two=$(measure --port "$first,$second" --path /v1/verify --key "$key" \
        --bodies "$work/bodies.postgresql" --connections 128)
    stop_servers
}
for i in "${!builds[@]}"; do
    restore_db postgresql
    two_instances "${builds[$i]}"
    printf 'postgresql %s: two instances %s/s (%s us CPU, %s cores, %s errors) against one %s/s: %s x\n' \
        "${labels[$i]}" "$(echo "$two" | value rate)" "$(echo "$two" | value cpu_us)" \
        "$(echo "$two" | value cores)" "$(echo "$two" | value errors)" "${one[postgresql.$i]}" \
        "$(ratio "$(echo "$two" | value rate)" "${one[postgresql.$i]}")"
done
# The same with the servers' CPU as the limit: their connections commit without waiting for
# the log flush (synchronous_commit off, for this measurement only; the figures above keep
# every commit durable), and one instance is measured right before two.
for i in "${!builds[@]}"; do
    restore_db postgresql
    export PGOPTIONS="-c synchronous_commit=off"
    start_server "${builds[$i]}" 0-1 "$pgurl"; servers=$pid
    single=$(measure --port "$port" --path /v1/verify --key "$key" \
        --bodies "$work/bodies.postgresql" --connections 64)
    stop_servers
    two_instances "${builds[$i]}"
    unset PGOPTIONS
    printf 'postgresql %s, CPU-bound (no flush wait): one %s/s (%s cores), two %s/s (%s cores, %s errors): %s x\n' \
        "${labels[$i]}" "$(echo "$single" | value rate)" "$(echo "$single" | value cores)" \
        "$(echo "$two" | value rate)" "$(echo "$two" | value cores)" \
        "$(echo "$two" | value errors)" \
        "$(ratio "$(echo "$two" | value rate)" "$(echo "$single" | value rate)")"
done
