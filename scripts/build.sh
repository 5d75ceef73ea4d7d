#!/usr/bin/env bash
# Configures (once) and builds the whole project into ./build (or $ORVY_BUILD_DIR).
# ORVY_BUILD_JOBS caps the parallel compile jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Paths inside the tree are hashed relative to it, so a clone in another
# folder (CI's) reuses what an earlier build on this machine compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
build="${ORVY_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  # A compiler cache makes rebuilds after a branch switch or a fresh clone cheap;
  # it is optional, so a machine without it builds the same way, only slower.
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --parallel "${ORVY_BUILD_JOBS:-$(nproc)}" "$@"
