#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# SANITIZE=1 builds a separate tree with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
if [ "${SANITIZE:-0}" = 1 ]; then
  dir="$here/build-asan"
  "$here/scripts/build.sh" "$dir" -DTESSOR_SANITIZE=ON -DTESSOR_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir="$here/build"
  "$here/scripts/build.sh" "$dir"
fi
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure -j "$(nproc)"
