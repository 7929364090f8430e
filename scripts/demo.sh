#!/usr/bin/env bash
# Sets up, mints a fresh demo token on the provider's side, activates it offline with the
# engine, and prints one one-time password, which the provider's verifier then checks.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --packages-only
cmake --preset ci >/dev/null
cmake --build --preset ci --target vtkc velotrix-provider >/dev/null
bin=build/ci/src/tools
provider=$bin/provider/velotrix-provider
vtkc=$bin/vtkc/vtkc
password=${DEMO_PASSWORD:-1234}
serial=${DEMO_SERIAL:-$(printf '%07d' $((RANDOM * 32768 % 10000000 + RANDOM % 10000)))}
serial=${serial: -7}

field() { sed -n "s/^$1=//p"; }
check() { # the engine's result must be the expected one
    local result
    result=$(printf '%s\n' "$2" | field result)
    [ "$result" = "$3" ] || { echo "demo: $1 failed with result $result" >&2; exit 1; }
}

sv=$("$provider" make-sv | field sv)
minted=$("$provider" mint-offline "$sv" "$serial")
check mint-offline "$minted" 0
code1=$(printf '%s\n' "$minted" | field code1)
code2=$(printf '%s\n' "$minted" | field code2)
secret=$(printf '%s\n' "$minted" | field secret)
svtext=$(printf '%s\n' "$minted" | field svtext)

activated=$("$vtkc" activate-offline "$svtext" "$serial" "$code1" "${code2:--}" "$password" -)
check activate-offline "$activated" 0
token_sv=$(printf '%s\n' "$activated" | field sv)
token_dv=$(printf '%s\n' "$activated" | field dv)

verified=$("$vtkc" verify-password "$token_sv" "$token_dv" "$password")
check verify-password "$verified" 1
key=$(printf '%s\n' "$verified" | field key)

now=$(date +%s)
computed=$("$vtkc" response "$token_sv" "$token_dv" "$key" 0 --now "$now")
check response "$computed" 0
otp=$(printf '%s\n' "$computed" | field response)

checked=$("$provider" verify "$sv" "$secret" 1 "$otp" --now "$now" --counter 0)

info=$("$vtkc" info "$token_sv" "$token_dv" --now "$now")
echo "Demo token $(printf '%s\n' "$info" | field serial), password $password"
echo "One-time password: $otp"
echo "Provider's verification: $(printf '%s\n' "$checked" | tr '\n' ' ')"
