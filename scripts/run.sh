#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests: scripts/test.sh
# builds those), then starts the backend and the launcher. The backend is
# stopped when the launcher ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVY_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target orvy_programs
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
  data="$("$bin/orvy-backend" --print-home)"
  echo "Started orvy-backend (pid $backend_pid), home: $data"
  # The launcher starts a backend of its own when it finds none, so it is
  # opened only once this one has announced itself (its pid in the endpoint
  # file), or has ended.
  for _ in $(seq 200); do
    if grep -qs "\"pid\": *$backend_pid\b" "$data/ui-backend.json"; then break; fi
    if ! kill -0 "$backend_pid" 2>/dev/null; then
      echo "orvy-backend ended before it was ready; the launcher will try to start one" >&2
      backend_pid=""
      break
    fi
    sleep 0.05
  done
fi
echo "Starting ORVY_UI $*"
"$bin/ORVY_UI" "$@"
