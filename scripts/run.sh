#!/usr/bin/env bash
# Installs what is missing, builds, then starts the backend and the launcher.
# The backend is stopped when the launcher ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVY_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
bin="$build/bin"

backend_pid=""
cleanup() {
  if [ -n "$backend_pid" ] && kill -0 "$backend_pid" 2>/dev/null; then
    kill -TERM "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT INT TERM

if [ -x "$bin/orvy-backend" ]; then
  "$bin/orvy-backend" --exit-with-parent &
  backend_pid=$!
  echo "Started orvy-backend (pid $backend_pid), home: ${ORVY_UI_HOME:-$bin}/.ORVY"
fi
echo "Starting ORVY_UI $*"
"$bin/ORVY_UI" "$@"
