#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (g++, the benchmarks left out) and runs every test program under
# them. Any memory error or undefined behaviour ends its program, so the test
# fails. Extra arguments go to ctest (e.g. -R courseware).
#
# ORVY_SANITIZE_TESTS, a regular expression over the test names, builds and
# runs only those tests (and what they need): CI uses it for the layers that
# take outside input and need no widgets, so its run stays within its time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Paths inside the tree are hashed relative to it, so a clone in another
# folder (CI's) reuses what an earlier build on this machine compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
build="${ORVY_SANITIZE_BUILD_DIR:-$root/build-asan}"
"$root/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVY_SANITIZE=ON \
    "${launcher[@]}" >/dev/null
fi
selection="${ORVY_SANITIZE_TESTS:-}"
targets=()
if [ -n "$selection" ]; then
  mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\(test_[a-z0-9_]*\):.*/\1/p' \
    | grep -E "$selection" || true)
  [ ${#targets[@]} -gt 0 ] || { echo "sanitize: no test matches $selection" >&2; exit 1; }
  targets=(--target "${targets[@]}")
fi
cmake --build "$build" --parallel "${ORVY_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
if [ -n "$selection" ]; then set -- -R "$selection" "$@"; fi

# Leaks are not looked for: Qt and the browser engine keep process-wide
# allocations to the end, which would drown anything of ours.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# Half the cores: a sanitized program takes two to three times the memory and
# time of a plain one.
jobs=$(( $(nproc) / 2 )); [ "$jobs" -ge 1 ] || jobs=1

# QtWebEngine's own library (libQt6WebEngineCore) frees some objects with a
# sized delete whose size is not the one they were allocated with. ASan's
# suppression files cannot name that report (neither g++'s nor clang's
# runtime lets interceptor_via_lib reach it), so the check is turned off in
# the test programs that load that library, and only there.
webengine=()
for program in bin/test_*; do
  if ldd "$program" 2>/dev/null | grep -q 'libQt6WebEngineCore'; then
    webengine+=("$(basename "$program")")
  fi
done
pattern="^($(IFS='|'; echo "${webengine[*]:-none}"))\$"
status=0
ctest --output-on-failure --parallel "$jobs" -E "$pattern" "$@" || status=1
if [ ${#webengine[@]} -gt 0 ]; then
  ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0" \
    ctest --output-on-failure --parallel "$jobs" -R "$pattern" "$@" || status=1
fi
exit $status
