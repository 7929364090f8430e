#!/usr/bin/env bash
# Sets up, builds the application and the provider's tool, prepares a demo application
# directory, starts the demo provider on 127.0.0.1 (it mints the tokens) and starts the
# application there: accept the agreement, then activate the token offline or online with the
# values printed here; the provider stops when the application ends. The token store of the
# demo lies inside the demo directory, never in the user's own configuration. DEMO_PORT
# moves the provider off 8480 (the demo profile's own addresses then no longer reach it);
# DEMO_PREPARE_ONLY=1 prepares and serves without starting the application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --packages-only
cmake --preset ci >/dev/null
cmake --build --preset ci --target velotrix velotrix-provider >/dev/null
provider=build/ci/src/tools/provider/velotrix-provider
velotrix=build/ci/src/app/velotrix
demo=build/ci/demo
port=${DEMO_PORT:-8480} # the demo profile's servers are on this port

field() { sed -n "s/^$1=//p"; }

# A fresh installation: profile with its DTD, agreement, settings file, first-run marker and
# an empty token store; the profile is also served for the customize screen.
rm -rf "$demo"
mkdir -p "$demo/xml" "$demo/config" "$demo/served"
cp resources/VELOTRIX.xml resources/velotrix.dtd "$demo/xml/"
cp resources/VELOTRIX.xml "$demo/served/"
printf 'defaultKey=VELOTRIXDEMO\r\ndefaultPath=http://127.0.0.1:%s/profile/VELOTRIX.xml' \
    "$port" >"$demo/Velotrix.ini"
cat >"$demo/eula.txt" <<'EOF'
Velotrix demonstration: end-user agreement

This installation holds a demonstration token. Its codes are accepted by the demonstration
provider only, and its secrets are published test values: never use it to protect anything.

Accept to go on to the token; Decline ends the application, and this agreement is shown
again on the next start.
EOF
: >"$demo/tmp.txt"

# The demo provider on loopback: activation, time, the served profile and the E-Banking and
# E-Signature pages that check the codes. It mints the tokens the user activates.
"$provider" serve --profile resources/VELOTRIX.xml --port "$port" \
    --customization-dir "$demo/served" >"$demo/server.out" 2>"$demo/server.log" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q '^ready=yes' "$demo/server.out" 2>/dev/null && break
    kill -0 "$server" 2>/dev/null || { cat "$demo/server.log" >&2; exit 1; }
    sleep 0.1
done
grep -q '^ready=yes' "$demo/server.out" || { echo "demo: the provider did not start" >&2; exit 1; }
value() { field "$1" <"$demo/server.out"; }
code2=$(value offlineCode2)

echo "Demo provider on http://127.0.0.1:$port (log: $demo/server.log)"
echo "Offline activation: serial number $(value offlineSerial), activation code $(value offlineCode1)${code2:+ / $code2}"
echo "Online activation:  identifier $(value identifier), activation password $(value activationPassword)"
echo "Choose a local password of at least 4 characters when you activate."
echo "Keys: F1 and F2 are the left and right soft keys, F5 the action key (Next)."
if [ -n "${DEMO_PREPARE_ONLY:-}" ]; then
    echo "demo: prepared $demo; the provider runs until this script ends"
    wait "$server"
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "demo: no display; run it on a desktop, or under xvfb-run" >&2
    exit 1
fi
XDG_CONFIG_HOME="$PWD/$demo/config" "$velotrix" --app-dir "$demo"
