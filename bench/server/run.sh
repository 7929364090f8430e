#!/usr/bin/env bash
# The validation server's load benchmark on loopback, in one run: POST /v1/verify throughput
# as a ratio of the same server's /healthz, on SQLite and on PostgreSQL, with 64 connections;
# p50/p99 latency at half the verify peak; two instances on one PostgreSQL against one.
# Every verification is an accepted signature (no moving factor): the whole path with one
# durable commit. Server instances are pinned to two cores each, PostgreSQL and the load
# generator to cores of their own, so that the servers' CPU is the limit.
# Usage: bench/server/run.sh [SECONDS]  (default 5 seconds a measurement)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-5}

cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target velotrix-server server_load server_bench_bodies \
    >/dev/null
bin=build/release
server=${VELOTRIX_SERVER:-$bin/src/tools/server/velotrix-server} # another build to compare with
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
    -o "-c listen_addresses='' -c unix_socket_directories='$work' -c max_connections=200" \
    start >/dev/null
"${as_pg[@]}" "$pgbin/createdb" -h "$work" -U postgres tokens
pgurl="postgresql://postgres@${work//\//%2F}/tokens"

# Starts a server on core set $1 for database $2; sets port.
start_server() {
    local out="$work/serve.$RANDOM"
    # Started as a plain command, not through pin: a function in the background is a
    # subshell, and its PID in $! would not stop the server.
    local pinned=()
    if [ "$cores" -ge 12 ]; then pinned=(taskset -c "$1"); fi
    "${pinned[@]}" "$server" serve --db "$2" --master-key "$work/master.key" --listen 127.0.0.1:0 \
        --threads 64 >"$out" 2>>"$work/serve.log" &
    pids+=($!)
    for _ in $(seq 100); do grep -q '^ready=yes' "$out" 2>/dev/null && break; sleep 0.1; done
    port=$(sed -n 's/^port=//p' "$out")
}
measure() { pin 9-14 "$load" --seconds "$seconds" "$@"; }
value() { sed -n "s/^$1=//p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -A result
for backend in sqlite postgresql; do
    db=$([ "$backend" = sqlite ] && echo "sqlite:$work/tokens.db" || echo "$pgurl")
    "$server" init --db "$db" --profile resources/VELOTRIX.xml --master-key "$work/master.key" >/dev/null
    "$server" enrol --db "$db" --master-key "$work/master.key" --count 100 | "$bodies" >"$work/bodies.$backend"
    key=$("$server" api-key add bench --db "$db" | value key)
    start_server 0-1 "$db"
    health=$(measure --port "$port" --path /healthz --connections 64 | value rate)
    peak_out=$(measure --port "$port" --path /v1/verify --key "$key" --bodies "$work/bodies.$backend" --connections 64)
    peak=$(echo "$peak_out" | value rate)
    errors=$(echo "$peak_out" | value errors)
    half=$(measure --port "$port" --path /v1/verify --key "$key" --bodies "$work/bodies.$backend" \
        --connections 64 --rate $((peak / 2)))
    kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true; unset 'pids[-1]'
    printf '%s: healthz %s/s, verify %s/s (%s errors), ratio %s; at %s/s p50 %s ms, p99 %s ms\n' \
        "$backend" "$health" "$peak" "$errors" "$(ratio "$peak" "$health")" \
        "$((peak / 2))" "$(echo "$half" | value p50_ms)" "$(echo "$half" | value p99_ms)"
    result[$backend]=$peak
done

# Two instances on the one PostgreSQL database against one (the figure just measured).
start_server 0-1 "$pgurl"; first=$port
start_server 2-3 "$pgurl"; second=$port
two=$(measure --port "$first,$second" --path /v1/verify --key "$key" --bodies "$work/bodies.postgresql" \
    --connections 128 | value rate)
one=${result[postgresql]}
printf 'postgresql: two instances %s/s against one %s/s: %s x\n' "$two" "$one" \
    "$(ratio "$two" "$one")"
