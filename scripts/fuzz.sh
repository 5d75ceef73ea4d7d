#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) into build-fuzz/
# and runs each of them for SECONDS (default 30), two at a time.
#
#   scripts/fuzz.sh              # 30 s each, as CI does
#   scripts/fuzz.sh 600          # a longer run
#   scripts/fuzz.sh 600 manifest http_head
#
# Each target starts from its seeds (fuzz/<name>/seeds) and from what earlier
# runs on this machine found (build-fuzz/corpus/<name>). A crash, a broken
# invariant, a leak or an input that takes over 10 s fails the run; the input
# is kept in build-fuzz/artifacts/<name>/ and the log in build-fuzz/logs/.
# Add a crashing input to the target's seeds once the fault is fixed, so it
# stays fixed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Paths inside the tree are hashed relative to it, so a clone in another
# folder (CI's) reuses what an earlier build on this machine compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
build="${ORVY_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-30}"
shift || true
"$root/scripts/install-deps.sh"

if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DORVY_FUZZ=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --parallel "${ORVY_BUILD_JOBS:-$(nproc)}" --target orvy_fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/*/; do
    [ -d "$dir/seeds" ] && targets+=("$(basename "$dir")")
  done
fi

run_one() {
  local name="$1" seconds="$2" root="$3" build="$4"
  local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name/" log="$build/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  # halt_on_error: the first report ends the run, so it is the one recorded.
  ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  QT_QPA_PLATFORM=offscreen \
    "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts" \
      "$corpus" "$root/fuzz/$name/seeds" >"$log" 2>&1
  local status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $status -eq 0 ]; then
    echo "fuzz_$name: ${runs:-?} executions in ${seconds} s, no fault"
  else
    echo "fuzz_$name: FAILED after ${runs:-?} executions (exit $status); log: $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|invariant broken|.*runtime error)' "$log" | head -5 || true
    ls "$artifacts" 2>/dev/null | sed 's/^/  input: /' || true
  fi
  return $status
}
export -f run_one

failed=0
printf '%s\n' "${targets[@]}" \
  | xargs -P 2 -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$root" "$build" || failed=1
if [ $failed -ne 0 ]; then
  echo "fuzzing found faults (see above)" >&2
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, ${seconds} s each, no fault"
