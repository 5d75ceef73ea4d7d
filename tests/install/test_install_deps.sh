#!/usr/bin/env bash
# scripts/install-deps.sh with apt and dpkg stood in for: silent when nothing is
# missing; otherwise one line naming what it installs, then apt's own output
# (its progress), not hidden behind -qq or a redirect.
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin"
# Every package counts as installed but the one the extra list names.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
[ "$last" = orvy-missing-package ] || printf 'install ok installed'
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$STUB_LOG"
case " $* " in
  *" install "*) echo "Unpacking orvy-missing-package (1.0) ..." ;;
esac
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*
export PATH="$work/bin:$PATH" STUB_LOG="$work/apt-calls"
: >"$STUB_LOG"

echo "# nothing missing here" >"$work/none.txt"
quiet="$("$root/scripts/install-deps.sh" "$work/none.txt" 2>&1)"
[ -z "$quiet" ] || fail "output with nothing to install: $quiet"
[ ! -s "$STUB_LOG" ] || fail "apt ran with nothing to install: $(cat "$STUB_LOG")"

echo "orvy-missing-package" >"$work/extra.txt"
output="$("$root/scripts/install-deps.sh" "$work/extra.txt" 2>&1)"
[ "$(head -1 <<<"$output")" = "Installing the missing Debian packages (and what they need): orvy-missing-package" ] \
  || fail "the first line does not say what is installed: $output"
grep -q '^Unpacking orvy-missing-package' <<<"$output" || fail "apt's progress is hidden: $output"
install_call="$(grep -E '(^| )install ' "$STUB_LOG")" || fail "apt-get install did not run"
grep -Eq '(^| )-qq( |$)' <<<"$install_call" && fail "apt-get install runs silenced: $install_call"
echo "install-deps.sh names what it installs and shows apt's progress"
