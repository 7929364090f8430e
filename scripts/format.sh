#!/usr/bin/env bash
# Runs clang-format over every tracked C and C++ file: rewrites them, or with --check only
# names the files that are not formatted and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(-i)
if [ "${1:-}" = "--check" ]; then mode=(--dry-run -Werror); fi
git ls-files -z -- '*.c' '*.cpp' '*.h' '*.hpp' | xargs -0 -r clang-format "${mode[@]}"
