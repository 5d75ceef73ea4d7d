#!/usr/bin/env bash
# Renders each model's cover picture (cover.png, 640x360) from the model itself with
# headless Chromium: the page is laid out at 1280x720 and captured at half scale, so
# the cover shows the desktop layout. The pages are opened from the served layout
# (see assemble.sh), which has the shared files in place. The next build lists the
# new covers in the published manifests.
# Needs a Chromium binary (CHROMIUM, or chromium / chromium-browser on PATH).
set -euo pipefail

cd "$(dirname "$0")"
browser=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [[ -z "$browser" ]]; then
  echo "no Chromium found; set CHROMIUM to its path" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./assemble.sh "$work/samples"

for dir in model/*/; do
  [[ -f "${dir}index.html" ]] || continue
  profile=$(mktemp -d)
  "$browser" --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --hide-scrollbars \
    --user-data-dir="$profile" --force-device-scale-factor=0.5 --window-size=1280,720 \
    --virtual-time-budget=2000 --screenshot="$PWD/${dir}cover.png" \
    "file://$work/samples/${dir}index.html?lang=zh-CN&fps=30" >/dev/null 2>&1
  rm -rf "$profile"
  echo "${dir}cover.png: $(stat -c %s "${dir}cover.png") bytes"
done
