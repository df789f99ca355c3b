#!/usr/bin/env bash
# The first F7 after the IDE starts, timed from outside the real IDE: the
# IDE under Xvfb with its real plug-ins, F7 sent as a key event (xdotool),
# and the tools' spans, from the fork of each to the SIGCHLD the IDE gets,
# taken from the kernel's trace points (perf), which stop nothing.
#
#   bench/ide-f7-outside.sh [SOLUTION.qsln [PROGRAM_FILE|- [REPEAT]]]
#
# The solution (the bundled sample unless given) is copied below TMPDIR with
# its object folder; before each start PROGRAM_FILE (a path inside the
# solution's folder; "-" for none) is dated 70 s back, as an edit would, so
# that each run is an F7 after one program file changed (with "-" the runs
# after the first find nothing changed and restore the kept APK). WAIT_SECONDS (20)
# bounds a build; PAUSE_SECONDS (0) passes before each start (on ext4
# without a journal, files made soon after others were deleted cost more). The key counts from the
# start of the xdotool that sends it (its exec), not from when the script
# asked for it: starting the interpreter and xdotool takes some milliseconds
# that are no part of the IDE's time. Each run prints the time from the key to the first tool,
# to javac's start less the tools before it (front) beside javac's span,
# and the build's time outside every tool's span beside its wall time (to
# the IDE's last rename), with the machine's 1-minute load when the key went.
# EMPTY_OBJECTS=1 removes the solution's object folder (_int) before each
# start, so that every run is a first build; EMPTY_OBJECTS=odd only before
# the odd runs, so that the two kinds of first F7 alternate. At the end the
# minimum and the median of each kind are printed. PROFILE_DIR keeps, per
# run, a sampled call-graph recording of the IDE (perf, DWARF unwinding;
# large, and it slows the IDE) and the trace the times were taken from.
# perf needs root or kernel.perf_event_paranoid -1.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
solution="${1:-$here/resources/samples/示例/示例.qsln}"
touched="${2:--}"
repeat="${3:-3}"
wait_seconds="${WAIT_SECONDS:-20}"
pause_seconds="${PAUSE_SECONDS:-0}"
empty_objects="${EMPTY_OBJECTS:-0}"
profile_dir="${PROFILE_DIR:-}"

missing=()
for p in xdotool linux-perf xvfb python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
"$here/scripts/deps.sh"
TESSOR_BUILD_TARGET=tessor_app "$here/scripts/build.sh" "$here/build" >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/ide-f7.XXXXXX")"
display=":$((70 + RANDOM % 200))"
cleanup() {
  pkill -INT -f "perf record -o $work/" 2>/dev/null || true
  [ -n "${ide:-}" ] && kill -- "-$ide" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -a "$(dirname "$solution")" "$work/sln"
sln="$work/sln/$(basename "$solution")"
if [ "$touched" != - ] && [ ! -f "$work/sln/$touched" ]; then
  echo "no program file $touched beside the solution" >&2
  exit 1
fi
mkdir -p "$work/home"
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY="$display"

for run in $(seq 1 "$repeat"); do
  sleep "$pause_seconds"
  kind="built before"
  if [ "$empty_objects" = 1 ] || { [ "$empty_objects" = odd ] && [ $((run % 2)) = 1 ]; } || [ ! -d "$work/sln/_int" ]; then
    rm -rf "$work/sln/_int"
    kind="never built"
  fi
  [ "$touched" = - ] || touch -d "-70 seconds" "$work/sln/$touched"
  rm -f "$work/shown"
  setsid env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/home/.run" \
    QT_QPA_PLATFORM=xcb TESSOR_SHOWN_STAMP="$work/shown" "$here/build/bin/tessor" "$sln" \
    >"$work/ide.log" 2>&1 &
  ide=$!
  for _ in $(seq 1 300); do [ -s "$work/shown" ] && break; sleep 0.1; done
  sleep 2
  xdotool mousemove 800 300 click 1
  sleep 1
  perf record -o "$work/trace.data" -k CLOCK_MONOTONIC -a \
    -e sched:sched_process_fork -e sched:sched_process_exec \
    -e signal:signal_generate --filter 'sig == 17' \
    -e syscalls:sys_enter_rename -e syscalls:sys_enter_renameat -e syscalls:sys_enter_renameat2 \
    >/dev/null 2>&1 &
  perf_pid=$!
  prof_pid=""
  if [ -n "$profile_dir" ]; then
    mkdir -p "$profile_dir"
    perf record -o "$profile_dir/run$run.data" -k CLOCK_MONOTONIC -F 1999 --call-graph dwarf,12288 -p "$ide" \
      >/dev/null 2>&1 &
    prof_pid=$!
  fi
  sleep 1
  load=$(cut -d' ' -f1 /proc/loadavg)
  key=$(python3 -c 'import time; print(time.clock_gettime(time.CLOCK_MONOTONIC))')
  xdotool key F7
  sleep "$wait_seconds"
  kill -INT "$perf_pid"; wait "$perf_pid" || true
  if [ -n "$prof_pid" ]; then kill -INT "$prof_pid"; wait "$prof_pid" || true; fi
  kill -- "-$ide" 2>/dev/null || true; wait "$ide" 2>/dev/null || true
  perf script -i "$work/trace.data" -F comm,pid,tid,time,event,trace 2>/dev/null >"$work/trace.txt"
  [ -z "$profile_dir" ] || cp "$work/trace.txt" "$profile_dir/run$run.trace"
  python3 - "$work/trace.txt" "$key" "$run" "$ide" "$kind" "$load" "$work/results" <<'PY'
import re, sys
trace, key, run, ide = sys.argv[1], float(sys.argv[2]), sys.argv[3], int(sys.argv[4])
kind, load, results = sys.argv[5], sys.argv[6], sys.argv[7]
events = []
for line in open(trace, encoding="utf-8", errors="replace"):
    m = re.match(r"\s*(.*?)\s+(\d+)/(-?\d+)\s+([\d.]+):\s+(\S+):\s*(.*)", line)
    if m and float(m.group(4)) >= key:
        events.append((m.group(1), int(m.group(2)), int(m.group(3)), float(m.group(4)), m.group(5), m.group(6)))
# A tool started by one of the IDE's threads other than the first (the JDK
# probe runs on one) signals that thread when it ends.
threads = {ide}
forks, names, ends, last, sent = {}, {}, {}, None, None
for comm, pid, tid, ts, event, rest in events:
    if event == "sched:sched_process_fork" and pid == ide:
        threads.add(tid)
        forks[int(re.search(r"child_pid=(\d+)", rest).group(1))] = ts
    elif event == "sched:sched_process_exec":
        names[pid] = re.search(r"filename=(\S+)", rest).group(1).rsplit("/", 1)[-1]
        if sent is None and names[pid] == "xdotool":
            sent = ts
    elif event == "signal:signal_generate" and int(re.search(r" pid=(\d+) ", rest).group(1)) in threads:
        ends[pid] = ts
    elif event.startswith("syscalls:sys_enter_rename") and pid == ide:
        last = ts
key = sent if sent is not None else key
spans = sorted((forks[p], ends[p], p) for p in forks if p in names and p in ends)
if not spans:
    sys.exit(f"run {run}: no tool ran within the wait")
covered, reach, before = 0.0, key, None
javac = next((s for s in spans if "javac" in names[s[2]]), None)
for start, end, pid in spans:
    if javac and start == javac[0]:
        before = covered
    if end > max(start, reach):
        covered += end - max(start, reach)
    reach = max(reach, end)
end = max(last or 0.0, spans[-1][1])
wall = end - key
if javac:
    front, javac_span = javac[0] - key - before, javac[1] - javac[0]
    beside = f"front {1000 * front:.0f} ms, javac {1000 * javac_span:.0f} ms, front/javac {front / javac_span:.3f}"
else:
    beside = "javac did not run (nothing to compile)"
outside = 100 * (wall - covered) / wall
print(f"run {run} ({kind}, load {load}): tools {' '.join(names[p] for _, _, p in spans)}; "
      f"first tool {1000 * (spans[0][0] - key):.0f} ms; "
      f"{beside}; outside the tools {1000 * (wall - covered):.0f} ms of {wall:.2f} s = {outside:.2f} %")
if javac:
    with open(results, "a") as out:
        out.write(f"{kind}\t{front / javac_span}\t{outside}\t{1000 * javac_span}\t{load}\n")
PY
  ide=""
done
if [ -s "$work/results" ]; then python3 - "$work/results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    kind, ratio, outside, javac, load = line.rstrip("\n").split("\t")
    rows.setdefault(kind, []).append((float(ratio), float(outside), float(javac), float(load)))
for kind, r in rows.items():
    column = lambda i: [x[i] for x in r]
    print(f"{kind}, n = {len(r)}: front/javac min {min(column(0)):.3f} median {statistics.median(column(0)):.3f}; "
          f"outside the tools min {min(column(1)):.2f} % median {statistics.median(column(1)):.2f} %; "
          f"javac {min(column(2)):.0f}-{max(column(2)):.0f} ms; load {min(column(3)):.2f}-{max(column(3)):.2f}")
PY
fi
