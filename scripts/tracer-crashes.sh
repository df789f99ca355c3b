#!/usr/bin/env bash
# Usage: tracer-crashes.sh LastTest.log LastTestsFailed.log
# Succeeds, naming them, when every failed test of the last ctest run failed
# only because LeakSanitizer's tracer crashed at exit: its output says so,
# its own checks all passed, and the sanitizers reported nothing else.
set -euo pipefail
log=$1 failed=$2
[ -s "$failed" ] || exit 1
awk -v failed="$failed" '
  BEGIN { while ((getline line < failed) > 0) { sub(/^[0-9]+:/, "", line); want[line] = 1 } }
  /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, " Test: ") + 7); tracer = 0; other = 0; next }
  /Tracer caught signal/ { tracer = 1 }
  /ERROR: (AddressSanitizer|LeakSanitizer): detected|runtime error:|\[  FAILED  \]/ { other = 1 }
  /" end time: / {
    if (name in want) { seen[name] = 1; if (!tracer || other) bad = 1 }
    name = ""
  }
  END {
    if (bad) exit 1
    for (t in want) if (!(t in seen)) exit 1
    for (t in want) print "  " t
  }
' "$log"
