#!/usr/bin/env bash
# Sets up, builds the application and the validation server, prepares a demo application
# directory, starts velotrix-server on 127.0.0.1 with a token database inside the demo folder
# (it enrols one offline and one online token and prints their letters) and starts the
# application there: accept the agreement, then activate the token offline or online with the
# values printed here; the server stops when the application ends. The token store of the demo
# lies inside the demo directory, never in the user's own configuration. DEMO_PORT moves the
# server off 8480 (the demo profile's own addresses then no longer reach it);
# DEMO_PREPARE_ONLY=1 prepares and serves without starting the application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --packages-only
cmake --preset ci >/dev/null
cmake --build --preset ci --target velotrix velotrix-server >/dev/null
server=build/ci/src/tools/server/velotrix-server
velotrix=build/ci/src/app/velotrix
demo=build/ci/demo
port=${DEMO_PORT:-8480} # the demo profile's servers are on this port

# A fresh installation: profile with its DTD, agreement, settings file, first-run marker and
# an empty token store; the profile is also served for the customize screen.
rm -rf "$demo"
mkdir -p "$demo/xml" "$demo/config" "$demo/served" "$demo/provider"
cp resources/VELOTRIX.xml resources/velotrix.dtd "$demo/xml/"
cp resources/VELOTRIX.xml "$demo/served/"
printf 'defaultKey=VELOTRIXDEMO\r\ndefaultPath=http://127.0.0.1:%s/profile/VELOTRIX.xml' \
    "$port" >"$demo/Velotrix.ini"
cp resources/eula.txt "$demo/"
: >"$demo/tmp.txt"

# The provider: a token database of the demo profile's token type, one token for each way of
# activating it, and the server on loopback (activation, time, the served profile, and the
# E-Banking and E-Signature pages that check the codes).
db="sqlite:$demo/provider/tokens.db"
key="$demo/provider/master.key"
"$server" init --db "$db" --profile resources/VELOTRIX.xml --master-key "$key" >/dev/null
offline=$("$server" enrol --db "$db" --master-key "$key" --count 1 | sed -n 2p)
online=$("$server" enrol --db "$db" --master-key "$key" --count 1 --online | sed -n 2p)
IFS=, read -r offlineToken offlineSerial code1 code2 <<<"$offline"
IFS=, read -r onlineToken identifier activationPassword <<<"$online"

"$server" serve --db "$db" --master-key "$key" --listen "127.0.0.1:$port" --demo-pages \
    --customization-dir "$demo/served" >"$demo/server.out" 2>"$demo/server.log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q '^ready=yes' "$demo/server.out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$demo/server.log" >&2; exit 1; }
    sleep 0.1
done
grep -q '^ready=yes' "$demo/server.out" || { echo "demo: the server did not start" >&2; exit 1; }

echo "Demo provider on http://127.0.0.1:$port/ (log: $demo/server.log)"
echo "Offline activation: serial number $offlineSerial, activation code $code1${code2:+ / $code2}"
echo "                    (the token's serial number on the provider's pages: $offlineToken)"
echo "Online activation:  identifier $identifier, activation password $activationPassword"
echo "                    (the token's serial number on the provider's pages: $onlineToken)"
echo "Choose a local password of at least 4 characters when you activate."
echo "Keys: F1 and F2 are the left and right soft keys, F5 the action key (Next)."
if [ -n "${DEMO_PREPARE_ONLY:-}" ]; then
    echo "demo: prepared $demo; the server runs until this script ends"
    wait "$pid"
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "demo: no display; run it on a desktop, or under xvfb-run" >&2
    exit 1
fi
XDG_CONFIG_HOME="$PWD/$demo/config" "$velotrix" --app-dir "$demo"
