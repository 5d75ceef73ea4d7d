#!/usr/bin/env bash
# Checks the Debian package from a clean system to a teacher's desktop.
#
# 1. The build: a fresh clone of this repository's HEAD (commit first: what
#    is not committed is not in it) in a fresh Debian 12 made with debootstrap,
#    where `scripts/package.sh` installs what it needs from
#    scripts/debian-packages.txt, builds and makes the package. Nothing else
#    is installed there first, so a package missing from that list fails here.
# 2. lintian on the package: no error and no warning.
# 3. The way a school's technician and a teacher meet it, on another fresh
#    Debian 12: `apt install ./orvy_*.deb`, then the program started by a normal
#    user from the menu entry's Exec line in a virtual X server, with a fresh
#    home. It must bring up its backend, give the new home the sample models
#    offline, show one in the model window, keep its data in the user's data
#    folder and write nothing under /usr; `apt remove` must then leave none of
#    its files behind.
#
# Needs root, debootstrap, lintian (both installed when missing) and the Debian
# mirror. Not part of the tests: it downloads about a GB and builds everything.
#   scripts/check-package.sh                    all three steps
#   scripts/check-package.sh path/to/orvy_*.deb steps 2 and 3 for a package made elsewhere
# The fresh base system is kept in $ORVY_CHROOT_BASE (default
# /var/tmp/orvy-bookworm-base) and copied for each step. The package built in
# step 1 is kept in /var/tmp/orvy-clean-build/. ORVY_BUILD_JOBS caps the build's
# parallel jobs. The build uses the machine's compiler cache when there is one
# (it only saves compiling; every package still comes from the list), unless
# ORVY_CHECK_CCACHE=0.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb="${1:-}"
[ "$(id -u)" = 0 ] || { echo "check-package.sh: run as root" >&2; exit 2; }
for tool in debootstrap lintian; do
  command -v "$tool" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$tool" >/dev/null
done

base="${ORVY_CHROOT_BASE:-/var/tmp/orvy-bookworm-base}"
if [ ! -x "$base/usr/bin/apt-get" ]; then
  echo "== making a fresh Debian 12 in $base"
  debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >/dev/null
fi

systems=()
cleanup() {
  for sys in "${systems[@]}"; do
    for m in root/.cache/ccache dev/pts dev proc sys; do umount -l "$sys/$m" 2>/dev/null || true; done
    rm -rf --one-file-system "$sys"
  done
}
trap cleanup EXIT
# A fresh copy of the base system, with /proc, /sys and /dev; its path in $sys.
fresh_system() {
  sys="$(mktemp -d /var/tmp/orvy-check.XXXXXX)"
  systems+=("$sys")
  cp -a "$base/." "$sys/"
  mount -t proc proc "$sys/proc"
  mount -t sysfs sys "$sys/sys"
  mount --bind /dev "$sys/dev"
  mount --bind /dev/pts "$sys/dev/pts"
  cp /etc/resolv.conf "$sys/etc/resolv.conf"
}
in_sys() { chroot "$sys" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "$deb" ]; then
  echo "== a clean clone of $(git -C "$root" rev-parse --short HEAD), scripts/package.sh on a fresh Debian 12"
  fresh_system
  git clone --quiet --no-hardlinks "$root" "$sys/work/orvy"
  cache=()
  host_cache="$(ccache -k cache_dir 2>/dev/null || true)"
  if [ "${ORVY_CHECK_CCACHE:-1}" != 0 ] && [ -d "$host_cache" ]; then
    in_sys apt-get update -qq
    in_sys apt-get install -y -qq --no-install-recommends ccache >/dev/null
    mkdir -p "$sys/root/.cache/ccache"
    mount --bind "$host_cache" "$sys/root/.cache/ccache"
    # Paths below /work are hashed relative to the build folder and the build
    # folder itself not at all, so the clone's objects match this machine's.
    cache=(CCACHE_DIR=/root/.cache/ccache CCACHE_BASEDIR=/work CCACHE_NOHASHDIR=1)
  fi
  in_sys "${cache[@]}" ORVY_BUILD_JOBS="${ORVY_BUILD_JOBS:-$(nproc)}" HOME=/root \
    bash -c 'cd /work/orvy && scripts/package.sh' >"$sys/package.out" \
    || fail "scripts/package.sh on a fresh Debian 12 (its output is above)"
  built="$sys/work/orvy/$(sed -n 's|^/work/orvy/||p' "$sys/package.out" | tail -1)"
  [ -f "$built" ] || fail "scripts/package.sh named no package: $(cat "$sys/package.out")"
  mkdir -p /var/tmp/orvy-clean-build
  deb="/var/tmp/orvy-clean-build/$(basename "$built")"
  cp "$built" "$deb"
  echo "made $deb"
fi
deb="$(realpath "$deb")"

echo "== lintian $(basename "$deb")"
lintian --fail-on error,warning --display-level '>=warning' "$deb" || fail "lintian finds fault with the package"
echo "lintian: no errors, no warnings"

fresh_system
usr_listing() { in_sys find /usr -xdev -printf '%p %s %T@\n' | sort; }

echo "== test tools (not the package's): a virtual X server and its tools, curl"
in_sys apt-get update -qq
in_sys apt-get install -y -qq --no-install-recommends xvfb xauth x11-utils procps curl ca-certificates >/dev/null
in_sys useradd --create-home teacher

echo "== apt install ./$(basename "$deb")"
cp "$deb" "$sys/tmp/"
in_sys apt-get install -y -qq "/tmp/$(basename "$deb")" >"$sys/tmp/apt-install.log" 2>&1 \
  || { tail -30 "$sys/tmp/apt-install.log"; fail "apt install"; }
in_sys dpkg -L orvy | sort >"$sys/tmp/package-files"
usr_listing >"$sys/tmp/usr-installed"

desktop="$(grep -l '^Exec=' "$sys"/usr/share/applications/*orvy*.desktop | head -1 || true)"
if [ -n "$desktop" ]; then
  exec_line="$(sed -n 's/^Exec=//p' "$desktop" | head -1 | sed 's/ %[a-zA-Z]//g')"
else
  echo "(no menu entry in the package; starting ORVY_UI)"
  exec_line=ORVY_UI
fi
echo "== as a teacher, from the menu entry: $exec_line"
cat >"$sys/tmp/as-teacher.sh" <<SCRIPT
set -eu
data="\$HOME/.local/share/Brisvel/ORVY/.ORVY"
$exec_line >/tmp/launcher.log 2>&1 &
launcher=\$!
deadline=\$((SECONDS + 90))
until [ -s "\$data/ui-backend.json" ]; do
  kill -0 \$launcher 2>/dev/null || { cat /tmp/launcher.log; echo "launcher ended early"; exit 1; }
  [ \$SECONDS -lt \$deadline ] || { cat /tmp/launcher.log; echo "no backend endpoint in \$data"; exit 1; }
  sleep 0.2
done
url=\$(sed -n 's/.*"url": *"\([^"]*\)".*/\1/p' "\$data/ui-backend.json")
token=\$(sed -n 's/.*"token": *"\([^"]*\)".*/\1/p' "\$data/ui-backend.json")
curl -sf -H "X-ORVY-UI-Token: \$token" "\$url/api/sources" >/tmp/sources.json
grep -q '"url":"file:///usr/share/orvy/samples"' /tmp/sources.json || { cat /tmp/sources.json; exit 1; }
api() { curl -sf -H "X-ORVY-UI-Token: \$token" -H 'Content-Type: application/json' "\$@"; }
api "\$url/api/settings" >/tmp/settings.json
echo "backend at \$url, data in \$data"
# The launcher's window is on the screen.
deadline=\$((SECONDS + 60))
until xwininfo -root -tree | grep -q '"Brisvel ORVY"'; do
  [ \$SECONDS -lt \$deadline ] || { xwininfo -root -tree; echo "no launcher window"; exit 1; }
  sleep 0.2
done
# The new home has received the sample models offline from the installed
# sample source; one is shown by the model window from the helper folder.
api "\$url/api/models" >/tmp/models.json
for id in earth-rotation earth-revolution seasons; do
  grep -q "\"id\":\"\$id\"" /tmp/models.json || { cat /tmp/models.json; echo "no sample model \$id"; exit 1; }
done
api -X POST -d '{}' "\$url/api/models/earth-rotation/launch" || { echo "the model window did not start"; exit 1; }
echo
deadline=\$((SECONDS + 60))
until pgrep -u teacher -f /usr/libexec/orvy/orvy-model-host >/dev/null; do
  [ \$SECONDS -lt \$deadline ] || { echo "no model window process"; exit 1; }
  sleep 0.2
done
pkill -u teacher -f /usr/libexec/orvy/orvy-model-host || true
kill -TERM \$launcher
wait \$launcher || true
deadline=\$((SECONDS + 30))
until [ ! -e "\$data/ui-backend.json" ]; do
  [ \$SECONDS -lt \$deadline ] || { echo "the backend outlived the launcher"; exit 1; }
  sleep 0.2
done
ls "\$data"
SCRIPT
in_sys su - teacher -c "xvfb-run -a -s '-screen 0 1280x800x24' bash /tmp/as-teacher.sh" \
  || fail "the launcher from the menu entry"

changed="$(usr_listing | diff "$sys/tmp/usr-installed" - || true)"
[ -z "$changed" ] || fail "written under /usr while running: $changed"

echo "== apt remove orvy"
in_sys apt-get remove -y -qq orvy >/dev/null
left=""
while read -r path; do
  [ -e "$sys$path" ] && [ ! -d "$sys$path" ] && left+="$path"$'\n'
done <"$sys/tmp/package-files"
for folder in "$sys"/usr/lib/*/orvy "$sys"/usr/libexec/orvy "$sys"/usr/share/orvy; do
  [ -e "$folder" ] && left+="${folder#"$sys"}"$'\n'
done
[ -z "$left" ] || fail "left behind by apt remove: $left"
echo "package state after remove: $(in_sys dpkg-query -W -f='${db:Status-Status}' orvy 2>/dev/null || echo not-installed)"
echo "PASS: $(basename "$deb") installs, runs from its menu entry as a normal user and removes cleanly"
