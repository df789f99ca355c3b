# Sourced by the build, test and fuzz scripts: tessor_phase NAME COMMAND...
# runs COMMAND as one phase of a run, prints the phase's wall time when it
# ends, and passes on COMMAND's exit status. With TESSOR_PHASE_LOG naming a
# file, the phase's name, seconds and status are also appended to it, one
# line a phase (.ci/run prints them all at the end).

tessor_phase_seconds() {
  local s=$1
  if [ "$s" -ge 60 ]; then
    printf '%d min %02d s' $((s / 60)) $((s % 60))
  else
    printf '%d s' "$s"
  fi
}

tessor_phase() {
  local name=$1
  shift
  local start=$SECONDS status=0
  "$@" || status=$?
  local took=$((SECONDS - start))
  local result=ok
  [ "$status" -eq 0 ] || result="failed ($status)"
  echo "== $name: $(tessor_phase_seconds "$took"), $result"
  if [ -n "${TESSOR_PHASE_LOG:-}" ]; then
    printf '%s\t%d\t%s\n' "$name" "$took" "$result" >>"$TESSOR_PHASE_LOG"
  fi
  return "$status"
}
