#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package
# (build/orvy_<version>_<arch>.deb); prints its path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVY_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh" >&2
"$root/scripts/build.sh" >&2
(cd "$build" && cpack -G DEB >&2)
ls -t "$build"/orvy_*.deb | head -1
