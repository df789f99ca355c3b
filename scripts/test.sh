#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# SANITIZE=1 builds a separate tree with AddressSanitizer and UndefinedBehaviorSanitizer.
# TESSOR_DEBUG_INFO=0 (.ci/run) configures the normal tree without debug
# information, which CI never reads; the sanitizer tree keeps its line tables.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
if [ "${SANITIZE:-0}" = 1 ]; then
  dir="$here/build-asan"
  # light optimisation and line tables only: the sanitizers find the same
  # faults, and the tree builds in a fraction of the time; neither the
  # benchmarks nor the programs that no test runs
  "$here/scripts/build.sh" "$dir" -DTESSOR_SANITIZE=ON -DTESSOR_BENCH=OFF -DTESSOR_TOOLS=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir="$here/build"
  flags=()
  if [ "${TESSOR_DEBUG_INFO:-1}" = 0 ]; then
    flags=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
  fi
  "$here/scripts/build.sh" "$dir" "${flags[@]}"
fi
export QT_QPA_PLATFORM=offscreen
cd "$dir"
run_tests() {
  if ctest --output-on-failure -j "$(nproc)"; then return 0; fi
  # GCC 12's LeakSanitizer now and then crashes in its own tracer at a test
  # process's exit ("Tracer caught signal 11"), after the test has passed, when
  # the machine is loaded. Tests that failed only that way run once more; any
  # other failure, a leak report among them, fails the run as it is.
  [ "${SANITIZE:-0}" = 1 ] || return 1
  local crashed
  crashed=$("$here/scripts/tracer-crashes.sh" Testing/Temporary/LastTest.log Testing/Temporary/LastTestsFailed.log) || return 1
  printf "Running again the tests whose only failure was LeakSanitizer's tracer crash:\n%s\n" "$crashed"
  ctest --output-on-failure --rerun-failed -j "$(nproc)"
}
. "$here/scripts/phase.sh"
tessor_phase "tests $(basename "$dir")" run_tests
