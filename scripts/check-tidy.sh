#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) over our own C++ sources.
#
#   scripts/check-tidy.sh          # the files changed since main (and uncommitted ones)
#   scripts/check-tidy.sh --all    # every source of backend/, orvy_ui/, host/, common/
#
# It reads the compile commands of the plain build (build/, or $ORVY_BUILD_DIR),
# which must have been configured and built (generated headers); g++'s
# coroutine flag is spelled for clang on the way.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVY_BUILD_DIR:-$root/build}"
cd "$root"

if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files 'backend/*.cpp' 'orvy_ui/*.cpp' 'host/*.cpp' 'common/*.cpp')
else
  base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
  mapfile -t files < <({ git diff --name-only --diff-filter=d "$base"; git diff --name-only --diff-filter=d HEAD; } \
    | sort -u | grep -E '^(backend|orvy_ui|host|common)/.*\.cpp$' || true)
fi
[ ${#files[@]} -eq 0 ] && { echo "clang-tidy: no changed sources"; exit 0; }

db="$build/tidy"
mkdir -p "$db"
sed -e 's/ -fcoroutines / -fcoroutines-ts /g' "$build/compile_commands.json" >"$db/compile_commands.json"
run-clang-tidy -p "$db" -quiet -j "$(nproc)" "${files[@]/#/$root/}" >"$db/report.txt" 2>&1 || {
  grep -E '(warning|error):' "$db/report.txt" | sort -u | head -50
  echo "clang-tidy found problems (full report: $db/report.txt)" >&2
  exit 1
}
echo "clang-tidy: ${#files[@]} files clean"
