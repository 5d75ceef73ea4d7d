#!/usr/bin/env bash
# Runs an AT-SPI script (atspi_walk.py unless another is named) in a private
# X server and D-Bus session, with a hard time limit, so it can never hang a
# test run.
#   run_atspi_walk.sh <folder of the programs> [script]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-${ORVY_BIN_DIR:?give the folder of the programs}}"
script="${2:-atspi_walk.py}"
exec timeout --kill-after=10 "${ORVY_ATSPI_TIMEOUT:-90}" \
  xvfb-run -a -s "-screen 0 1440x900x24" \
  dbus-run-session -- /usr/bin/python3 "$here/$script" "$bin"
