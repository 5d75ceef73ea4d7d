#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything, runs
# clang-tidy on the changed sources and runs every test headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVY_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
# Formatting first: a misformatted file fails in seconds, not after the build.
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"
# clang-tidy over the sources changed since main (it needs the build's
# compile commands and generated headers, so it comes after the build).
"$root/scripts/check-tidy.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
