#!/usr/bin/env bash
# An installed copy, started the way the menu starts it: `cmake --install` into
# a fresh prefix, ORVY_UI run from there with a clean environment and a fresh
# HOME. It must find its libraries and plug-ins by its RPATHs, start the backend
# beside it, keep its data in the user's data folder, serve the sample source
# from the installed data folder and install its models into the new home,
# write nothing into the prefix, and take the backend down with it.
set -euo pipefail
build="$1"
libraries="$2" # the private library folder, relative to the prefix
work="$(mktemp -d)"
launcher_pid=""
cleanup() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls a condition (a shell command) for up to 60 s; no fixed sleeps.
wait_for() {
  local deadline=$((SECONDS + 60))
  until eval "$1"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for part in bin/ORVY_UI bin/orvy-backend bin/orvy-source "$libraries/libApp.so" "$libraries/liborvy_webengine_plugin.so" \
            libexec/orvy/orvy-model-host share/orvy/about-credits.json share/orvy/samples/index.json \
            share/orvy/samples/index.json.sig share/orvy/samples/source.pub; do
  [ -e "$prefix/$part" ] || fail "the installation lacks $part"
done
# The installed publishing tool runs from there and finds the installed samples signed.
env -i "$prefix/bin/orvy-source" verify "$prefix/share/orvy/samples" \
  --public-key "$prefix/share/orvy/samples/source.pub" >"$work/verify.log" \
  || { cat "$work/verify.log" >&2; fail "the installed sample source does not verify"; }
listing() { find "$prefix" -printf '%p %s %T@\n' | sort; }
listing >"$work/installed"

home="$work/home"
mkdir -p "$home"
data="$home/.local/share/Brisvel/ORVY/.ORVY"
told="$(env -i HOME="$home" "$prefix/bin/orvy-backend" --print-home)"
[ "$told" = "$data" ] || fail "the backend names $told as its home, not $data"
[ ! -e "$home/.local" ] || fail "asking for the home created it"
env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/ORVY_UI" >"$work/launcher.log" 2>&1 &
launcher_pid=$!
wait_for "[ -s '$data/ui-backend.json' ] || ! kill -0 $launcher_pid 2>/dev/null" \
  || fail "no endpoint file in $data"
[ -s "$data/ui-backend.json" ] || { cat "$work/launcher.log" >&2; fail "the launcher ended early"; }

read -r url token backend_pid < <(python3 -c '
import json, sys
e = json.load(open(sys.argv[1]))
print(e["url"], e["token"], e["pid"])' "$data/ui-backend.json")
sources="$(curl -sf -H "X-ORVY-UI-Token: $token" "$url/api/sources")" || fail "the backend does not answer"
grep -q "\"url\":\"file://$prefix/share/orvy/samples\"" <<<"$sources" \
  || fail "the sample source is not the installed one: $sources"
# A new home receives the built-in source's models, and the first look at the
# library already shows them.
models="$(curl -sf -H "X-ORVY-UI-Token: $token" "$url/api/models")" || fail "no model list"
for id in earth-rotation earth-revolution seasons; do
  grep -q "\"id\":\"$id\"" <<<"$models" || fail "the new home lacks the sample model $id: $models"
done
[ -e "$data/first-models-installed" ] || fail "the first models were not marked as installed"

written="$(listing | diff "$work/installed" - || true)"
[ -z "$written" ] || fail "written into the installation: $written"

kill -TERM "$launcher_pid"
wait "$launcher_pid" || true
launcher_pid=""
# The backend removes its endpoint file when it ends.
wait_for "[ ! -e '$data/ui-backend.json' ]" || fail "the backend (pid $backend_pid) outlived the launcher"
echo "installed copy ran from $prefix with its data in $data"
