#!/usr/bin/env bash
# Sets up, builds the application, mints a fresh demo token on the provider's side, prepares a
# demo application directory for it and starts the application there: accept the agreement,
# then activate the token offline with the serial number and activation code printed here.
# The token store of the demo lies inside the demo directory, never in the user's own
# configuration. DEMO_SERIAL chooses the serial number (seven digits).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --packages-only
cmake --preset ci >/dev/null
cmake --build --preset ci --target velotrix velotrix-provider >/dev/null
provider=build/ci/src/tools/provider/velotrix-provider
velotrix=build/ci/src/app/velotrix
demo=build/ci/demo
serial=${DEMO_SERIAL:-$(printf '%07d' $((RANDOM * 32768 % 10000000 + RANDOM % 10000)))}
serial=${serial: -7}

field() { sed -n "s/^$1=//p"; }
check() { # the provider's result must be the expected one
    local result
    result=$(printf '%s\n' "$2" | field result)
    [ "$result" = "$3" ] || { echo "demo: $1 failed with result $result" >&2; exit 1; }
}

# The demo token type is the one the demo profile's static vector describes.
sv=$("$provider" make-sv | field sv)
minted=$("$provider" mint-offline "$sv" "$serial")
check mint-offline "$minted" 0
code1=$(printf '%s\n' "$minted" | field code1)
code2=$(printf '%s\n' "$minted" | field code2)
svtext=$(printf '%s\n' "$minted" | field svtext)
grep -q "<StaticVector>$svtext</StaticVector>" resources/VELOTRIX.xml ||
    { echo "demo: the demo profile does not carry the demo token type" >&2; exit 1; }

# A fresh installation: profile with its DTD, agreement, settings file, first-run marker and
# an empty token store.
rm -rf "$demo"
mkdir -p "$demo/xml" "$demo/config"
cp resources/VELOTRIX.xml resources/velotrix.dtd "$demo/xml/"
printf 'defaultKey=VELOTRIXDEMO\r\ndefaultPath=' >"$demo/Velotrix.ini"
cat >"$demo/eula.txt" <<'EOF'
Velotrix demonstration: end-user agreement

This installation holds a demonstration token. Its codes are accepted by the demonstration
provider only, and its secrets are published test values: never use it to protect anything.

Accept to go on to the token; Decline ends the application, and this agreement is shown
again on the next start.
EOF
: >"$demo/tmp.txt"

echo "Demo token: serial number $serial, activation code $code1${code2:+ / $code2}"
echo "Choose a local password of at least 4 characters when you activate it."
echo "Keys: F1 and F2 are the left and right soft keys, F5 the action key (Next)."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "demo: no display; run it on a desktop, or under xvfb-run" >&2
    exit 1
fi
XDG_CONFIG_HOME="$PWD/$demo/config" exec "$velotrix" --app-dir "$demo"
