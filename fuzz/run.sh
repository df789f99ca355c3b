#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan, UBSan) in build-fuzz/ and runs each
# for a bounded time, as many at once as there are cores.
# Usage: fuzz/run.sh [seconds per target, default 20] [target names...]
# FUZZ_JOBS sets how many run at once (default: the number of cores),
# FUZZ_BUILD_JOBS how many compile at once (default: the number of cores);
# FUZZ_NO_BUILD=1 runs what is built without building first.
# A run starts from the committed seeds (fuzz/corpus/<target>) plus what
# earlier runs here found (build-fuzz/corpus/<target>); a crash, leak or
# sanitizer report fails the run and leaves its input in build-fuzz/artifacts/.
# The configure, build and run steps print their wall times (scripts/phase.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
dir="$here/build-fuzz"
. "$here/scripts/phase.sh"
configure() {
  # light optimisation and line tables only, as the sanitizer test tree;
  # TESSOR_UNITY_BATCH_SIZE as for scripts/build.sh
  local batch=()
  [ -z "${TESSOR_UNITY_BATCH_SIZE:-}" ] || batch=("-DTESSOR_UNITY_BATCH_SIZE=$TESSOR_UNITY_BATCH_SIZE")
  CC=clang CXX=clang++ cmake -S "$here/fuzz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${batch[@]}" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
}
if [ ! -f "$dir/build.ninja" ]; then
  tessor_phase "configure build-fuzz" configure
fi
if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  tessor_phase "build build-fuzz" cmake --build "$dir" -j "${FUZZ_BUILD_JOBS:-$(nproc)}"
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz/targets/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
mkdir -p "$dir/artifacts" "$dir/logs"

run_one() {
  local t=$1
  local work="$dir/corpus/$t"
  mkdir -p "$work"
  [ -d "$here/fuzz/corpus/$t" ] && cp -n "$here/fuzz/corpus/$t"/* "$work"/ 2>/dev/null || true
  local log="$dir/logs/$t.log"
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$dir/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" "$work" >"$log" 2>&1; then
    echo "fuzz $t: $(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*') runs in $(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o '[0-9]* second' | grep -o '[0-9]*')s, ok"
  else
    echo "fuzz $t: FAILED (see $log)"
    grep -E "ERROR|SUMMARY|^    #[0-9] " "$log" | head -20
    return 1
  fi
}
export -f run_one
export dir here seconds
run_all() {
  printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'run_one {}'
}
tessor_phase "fuzz runs (${#targets[@]} targets, ${seconds} s each)" run_all
