#!/usr/bin/env bash
# Takes the README's screenshots from the real application on a virtual X server: the demo
# installation with a token activated offline, then the applications menu, the home screen,
# the password screen and a computed one-time password, driven with key presses (F1 left
# soft key, F5 the action key). Writes docs/screenshots/*.png. Needs xdotool and ImageMagick,
# which it installs when missing; not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

for package in xdotool imagemagick; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        sudo=()
        if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$package"
    fi
done

out=docs/screenshots
demo=build/ci/demo
display=:${SCREENSHOT_DISPLAY:-91}
password=1234
mkdir -p "$out"

# The demo installation and its provider; the agreement is taken as accepted.
DEMO_PREPARE_ONLY=1 scripts/demo.sh >build/screenshots-demo.log 2>&1 &
demo_pid=$!
Xvfb "$display" -screen 0 800x800x24 >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=
trap 'kill $app_pid $xvfb_pid 2>/dev/null || true; kill -- -$demo_pid 2>/dev/null || kill $demo_pid 2>/dev/null || true' EXIT
for _ in $(seq 600); do
    grep -q '^demo: prepared' build/screenshots-demo.log 2>/dev/null && break
    sleep 0.5
done
grep -q '^demo: prepared' build/screenshots-demo.log || { cat build/screenshots-demo.log >&2; exit 1; }
serial=$(sed -n 's/^Offline activation: serial number \([0-9]*\), .*/\1/p' build/screenshots-demo.log)
code=$(sed -n 's/^Offline activation: .*activation code \([0-9]*\).*/\1/p' build/screenshots-demo.log)
rm -f "$demo/tmp.txt"
printf '%s\n' "$password" | XDG_CONFIG_HOME="$PWD/$demo/config" \
    build/ci/src/tools/token/velotrix-token activate-offline --app-dir "$demo" \
    --serial "$serial" --code "$code" --password-stdin >/dev/null

export DISPLAY=$display
XDG_CONFIG_HOME="$PWD/$demo/config" QT_QPA_PLATFORM=xcb build/ci/src/app/velotrix \
    --app-dir "$demo" >/dev/null 2>&1 &
app_pid=$!

shot() { # waits for the screens to settle, then captures the top window
    sleep 1.5
    local window
    window=$(xdotool search --name 'VELOTRIX V3.1' | tail -n 1)
    import -window "$window" "$out/$1.png"
    echo "screenshot: $out/$1.png"
}

shot applications-menu           # the home screen opens the applications menu at once
xdotool key F1 && shot home      # Back to the home screen
xdotool key F5 && sleep 0.5      # the applications menu again
xdotool key F5 && sleep 0.5      # One-Time Password
xdotool type --delay 50 "$password" && shot password
xdotool key F5 && shot one-time-password
