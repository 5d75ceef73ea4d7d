#!/usr/bin/env bash
# What scripts/run.sh builds (the orvy_programs target) is what a run needs and
# nothing more: every program, library, plug-in and data file the launcher, the
# backend and the model window load or read, and no test, tool or benchmark
# (those are most of the compile time of a first run). Asked of Ninja without
# building anything.
set -euo pipefail
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
commands="$(cmake --build "$build" -- -t commands orvy_programs)" || fail "no orvy_programs target"

strays="$(grep -Eo ' -o (tests|bench|tools)/[^ ]+' <<<"$commands" || true)"
[ -z "$strays" ] || fail "the run builds what it does not need:$strays"

for output in bin/ORVY_UI bin/orvy-backend bin/orvy-model-host bin/libApp.so \
              bin/liborvy_webengine_plugin.so bin/liborvy_core.so bin/liborvy_courseware_server.so; do
  grep -Eq " -o $output( |$)" <<<"$commands" || fail "the run does not build $output"
done
grep -q 'samples/assemble.sh .*/bin/samples' <<<"$commands" || fail "the run lacks the sample source"
grep -q 'bin/about-credits.json' <<<"$commands" || fail "the run lacks the about page's credits"
echo "orvy_programs builds the $(grep -c ' -o ' <<<"$commands") files a run needs"
