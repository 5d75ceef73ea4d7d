#!/usr/bin/env bash
# Renders the download page with downloads under way, in both themes, into
# docs/: one sample model installed, one held mid-file by a classroom server
# on the loopback address, one queued behind it. Each theme gets a fresh home.
#   tools/shell_shot/download_shots.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bin="${1:-$root/build}/bin"

server=""
backend=""
home=""
cleanup() {
  for pid in $backend $server; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  backend=""
  server=""
  if [ -n "$home" ]; then rm -rf "$home"; fi
  home=""
}
trap cleanup EXIT INT TERM

for theme in dark light; do
  home="$(mktemp -d)"
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  mkdir -p "$home/.ORVY"
  # The built-in source is switched off so the classroom server is the one
  # selected; the page still lists both.
  cat >"$home/.ORVY/settings.json" <<JSON
{"language": "zh-CN", "autoUpdateOnStartup": false,
 "sources": [{"id": "samples", "url": "file://$bin/samples", "enabled": false},
             {"id": "classroom", "name": "教室服务器", "nameEn": "Classroom server",
              "url": "http://127.0.0.1:$port", "enabled": true}]}
JSON
  python3 "$root/tools/shell_shot/held_source.py" "$bin/samples" --port "$port" \
    --hold /model/earth-rotation/cover.png --bytes 30000 &
  server=$!
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
  ORVY_UI_HOME="$home" "$bin/orvy-backend" &
  backend=$!
  for _ in $(seq 100); do [ -f "$home/.ORVY/ui-backend.json" ] && break; sleep 0.1; done
  status=0
  ORVY_UI_HOME="$home" QT_QPA_PLATFORM=offscreen "$bin/orvy-shell-shot" --theme "$theme" \
    --page 2 --download seasons,earth-rotation,earth-revolution \
    --out "$root/docs/download-$theme.png" || status=$?
  cleanup
  [ "$status" -eq 0 ] || exit "$status"
done
