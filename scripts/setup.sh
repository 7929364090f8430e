#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and
# builds each preset named (default: ci). Usage: scripts/setup.sh [--packages-only] [preset...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++ pkg-config
    clang libclang-rt-dev          # libFuzzer and clang's sanitizer runtimes (Debian's default version)
    libgtest-dev libgmock-dev      # unit tests
    libbenchmark-dev               # benchmarks
    liboath-dev                    # a standard-HOTP library, the verifier benchmark's yardstick
    hyperfine                      # whole-process timing of the command-line tools
    libssl-dev                     # libcrypto, the independent oracle of the crypto tests
    qt6-base-dev                   # Qt Core (wide texts, files), Gui and Widgets (the screens)
    qt6-svg-dev                    # the built-in pictures are drawn from SVG sources
    fonts-liberation2 fontconfig   # Liberation Sans stands in for Arial, metric for metric
    libxml2-dev                    # the customization document and its DTD
    libxml2-utils                  # xmllint, the cross-check of the DTD in the tests
    libcurl4-openssl-dev           # the HTTP(S) exchanges with the provider's servers
    libcpp-httplib-dev             # the validation server's HTTP layer
    nlohmann-json3-dev             # the validation server's JSON bodies
    libsqlite3-dev                 # the validation server's embedded token database
    libpq-dev                      # the validation server's PostgreSQL back end
    postgresql                     # initdb and pg_ctl: the server tests start their own cluster
    openssl                        # throw-away certificates for the HTTPS tests
    xvfb xauth                     # screenshots of the real application window
    xdotool wmctrl openbox         # the one-window test: windows, focus and keys, with a window manager
    xclip                          # another X client reading the real clipboard in its test
    dbus-daemon at-spi2-core       # a private session bus and its accessibility bus, and
    python3-pyatspi                # the screen reader's view of the screens in their AT-SPI test
    strace                         # sees every file an installed first start writes
    desktop-file-utils appstream   # validators of the desktop entry and the metainfo
    dpkg-dev lintian               # the .deb's computed dependencies, and its check
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = "--packages-only" ]; then exit 0; fi

presets=("$@")
if ((${#presets[@]} == 0)); then presets=(ci); fi
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done
