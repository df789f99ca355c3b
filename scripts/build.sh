#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [build-dir] [extra cmake args...]
# TESSOR_BUILD_TARGET names one target to build (default: everything);
# TESSOR_UNITY_BATCH_SIZE, when set, the sources per unity batch of a new tree.
# Prints the wall time of the configure and build steps (scripts/phase.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build}
shift || true
. "$here/scripts/phase.sh"
tree=$(basename "$dir")
if [ ! -f "$dir/build.ninja" ]; then
  batch=()
  [ -z "${TESSOR_UNITY_BATCH_SIZE:-}" ] || batch=("-DTESSOR_UNITY_BATCH_SIZE=$TESSOR_UNITY_BATCH_SIZE")
  tessor_phase "configure $tree" cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${batch[@]}" "$@"
fi
if [ -n "${TESSOR_BUILD_TARGET:-}" ]; then
  tessor_phase "build $tree ($TESSOR_BUILD_TARGET)" cmake --build "$dir" -j "$(nproc)" --target "$TESSOR_BUILD_TARGET"
else
  tessor_phase "build $tree" cmake --build "$dir" -j "$(nproc)"
fi
