#!/usr/bin/env bash
# Renders the lessons page (one lesson ready, one missing a model, one with a
# damaged model) and the teacher PIN dialog into docs/, on a fresh home with
# the sample models installed by the backend's first start.
#   tools/shell_shot/lesson_shots.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bin="${1:-$root/build}/bin"

backend=""
home="$(mktemp -d)"
cleanup() {
  if [ -n "$backend" ]; then
    kill -TERM "$backend" 2>/dev/null || true
    wait "$backend" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT INT TERM

mkdir -p "$home/.ORVY"
cat >"$home/.ORVY/settings.json" <<JSON
{"language": "en", "theme": "light", "autoUpdateOnStartup": true,
 "sources": [{"id": "samples", "url": "file://$bin/samples", "enabled": true}]}
JSON
ORVY_UI_HOME="$home" "$bin/orvy-backend" &
backend=$!

# Talks to the backend as the launcher does: address and token from its announcement.
api() {
  python3 - "$home/.ORVY/ui-backend.json" "$@" <<'PY'
import json, sys, time, urllib.request
endpoint, method, path = sys.argv[1], sys.argv[2], sys.argv[3]
body = sys.argv[4].encode() if len(sys.argv) > 4 else None
for _ in range(100):
    try:
        announced = json.load(open(endpoint))
        break
    except (OSError, ValueError):
        time.sleep(0.1)
request = urllib.request.Request(announced["url"] + path, data=body, method=method,
                                 headers={"X-ORVY-UI-Token": announced["token"],
                                          "Content-Type": "application/json"})
print(urllib.request.urlopen(request).read().decode())
PY
}

# The first start installs the three sample models.
for _ in $(seq 300); do
  count="$(api GET /api/models 2>/dev/null | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))' || echo 0)"
  [ "$count" = 3 ] && break
  sleep 0.2
done
api POST /api/lessons '{"title": "Day and night", "steps": [
  {"kind": "courseware", "note": "Ask where the sun rises"},
  {"kind": "model", "modelId": "earth-rotation", "note": "Turn the earth slowly"}]}' >/dev/null
api POST /api/lessons '{"title": "The seasons", "steps": [
  {"kind": "model", "modelId": "earth-revolution"},
  {"kind": "model", "modelId": "seasons", "note": "Tilt the axis, then ask why"},
  {"kind": "courseware"}]}' >/dev/null
# One model gone, one with a file changed by hand.
api DELETE /api/models/seasons >/dev/null
target="$(find "$home/.ORVY/model/earth-revolution" -name '*.js' | head -1)"
printf '// changed by hand\n' >>"$target"

ORVY_UI_HOME="$home" QT_QPA_PLATFORM=offscreen "$bin/orvy-shell-shot" --theme light --page 6 \
  --size 1280x800 --out "$root/docs/lessons-light.png"
api PUT /api/teacher/pin '{"pin": "2468"}' >/dev/null
ORVY_UI_HOME="$home" QT_QPA_PLATFORM=offscreen "$bin/orvy-shell-shot" --theme light --page 3 \
  --size 1280x800 --pin-dialog --out "$root/docs/teacher-pin-dialog.png"
