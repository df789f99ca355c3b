#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [build-dir] [extra cmake args...]
# TESSOR_BUILD_TARGET names one target to build (default: everything).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build}
shift || true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
if [ -n "${TESSOR_BUILD_TARGET:-}" ]; then
  cmake --build "$dir" -j "$(nproc)" --target "$TESSOR_BUILD_TARGET"
else
  cmake --build "$dir" -j "$(nproc)"
fi
