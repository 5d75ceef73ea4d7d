#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy) over our own product sources.
#
#   scripts/check-tidy.sh          # the files changed since main (and uncommitted ones)
#   scripts/check-tidy.sh --all    # every source of the product (what CI runs)
#
# It reads the compile commands of the plain build (build/, or $ORVY_BUILD_DIR),
# which must have been configured and built (generated headers). Files run in
# parallel (ORVY_TIDY_JOBS, default every core), and a file found clean is
# remembered by a hash of its preprocessed source under ~/.cache/orvy/clang-tidy,
# so a second run only checks what changed (scripts/tidy-runner.py).
#
# Tests, tools, benchmarks and fuzz targets are left out, and so are the files
# the build generates (moc, rcc, uic): their findings would not be ours to fix.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVY_BUILD_DIR:-$root/build}"
cd "$root"

# The product: the launcher, the backend and its helpers, the source tool.
product=(backend host orvy_ui common source_tool model_host)
globs=("${product[@]/%//*.cpp}")
if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files "${globs[@]}")
else
  base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
  mapfile -t files < <({ git diff --name-only --diff-filter=d "$base" -- "${globs[@]}"
                         git diff --name-only --diff-filter=d HEAD -- "${globs[@]}"; } | sort -u)
fi
[ ${#files[@]} -eq 0 ] && { echo "clang-tidy: no changed sources"; exit 0; }

dirs=$(IFS=,; echo "${product[*]}")
exec python3 "$root/scripts/tidy-runner.py" --root "$root" --build "$build" \
  --jobs "${ORVY_TIDY_JOBS:-$(nproc)}" --header-dirs "$dirs" "${files[@]}"
