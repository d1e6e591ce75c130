# stages.sh: sourced by test.sh. Runs its stages one after another or side by side, keeps
# each stage's status and time, and prints them as a table at the end.
#   stage NAME CMD...      runs CMD now, its output as it comes; a failure ends the run
#   stage_bg NAME CMD...   starts CMD in the background, its output kept apart
#   stage_wait             waits for the background stages and prints their output in order
#   after DEP CMD...       runs CMD (a stage or stage_bg) only when stage DEP passed
#   stage_report           prints the table; fails when a stage failed or was skipped

stage_dir=$(mktemp -d "${TMPDIR:-/tmp}/vantor-stages-XXXXXX")
trap 'rm -rf "$stage_dir"' EXIT
stage_names=()
stage_pending=()
stage_began=$(date +%s.%N)

# _stage_run INDEX CMD...: runs CMD and writes "status start end" for stage INDEX.
_stage_run() {
  local index=$1 start status=0
  shift
  start=$(date +%s.%N)
  "$@" || status=$?
  echo "$status $start $(date +%s.%N)" >"$stage_dir/$index.result"
  return "$status"
}

_seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

_stage_index() {
  local i
  for i in "${!stage_names[@]}"; do
    [ "${stage_names[$i]}" = "$1" ] && { echo "$i"; return 0; }
  done
  return 1
}

stage() {
  local name=$1 index=${#stage_names[@]}
  shift
  stage_names+=("$name")
  echo "== $name"
  if ! _stage_run "$index" "$@"; then
    echo "== $name FAILED"
    stage_report
  fi
}

stage_bg() {
  local name=$1 index=${#stage_names[@]}
  shift
  stage_names+=("$name")
  echo "== $name (started beside the others)"
  _stage_run "$index" "$@" >"$stage_dir/$index.log" 2>&1 &
  stage_pending+=("$index")
}

stage_wait() {
  local index
  wait || true
  for index in "${stage_pending[@]}"; do
    echo "== ${stage_names[$index]}"
    cat "$stage_dir/$index.log"
  done
  stage_pending=()
}

after() {
  local dep=$1 index
  shift
  index=$(_stage_index "$dep") || { echo "stages: no stage '$dep'"; return 1; }
  if [ "$(cut -d' ' -f1 "$stage_dir/$index.result" 2>/dev/null)" = 0 ]; then
    "$@"
  else
    stage_names+=("$2")
    echo "== $2 skipped: $dep failed"
  fi
}

stage_report() {
  local i name result status start end failed=0
  echo
  printf '%-20s %-8s %8s\n' stage result seconds
  for i in "${!stage_names[@]}"; do
    name=${stage_names[$i]}
    if [ -f "$stage_dir/$i.result" ]; then
      read -r status start end <"$stage_dir/$i.result"
      result=ok
      [ "$status" = 0 ] || { result=FAILED; failed=1; }
      printf '%-20s %-8s %8s\n' "$name" "$result" "$(_seconds "$start" "$end")"
    else
      printf '%-20s %-8s %8s\n' "$name" skipped -
      failed=1
    fi
  done
  printf '%-20s %-8s %8s\n' "whole run" "" "$(_seconds "$stage_began" "$(date +%s.%N)")"
  if ((failed)); then
    echo "test: FAILED"
    exit 1
  fi
  echo "test: all stages passed"
}
