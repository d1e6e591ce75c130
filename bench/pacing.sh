#!/usr/bin/env bash
# pacing.sh [BUILD_DIR]: how well the replay keeps the recorded pace, and how much memory
# it needs, measured on replays of recorded demo matches, headless and in a window.
#
# 1. Pacing: a 20-second match (500 snapshots, 40 ms apart). The viewer records each
#    frame's deadline, its wake-up from the timer and the moment the frame was on screen
#    (VANTOR_FRAME_LOG); the lateness of the wake-up and of the showing against the
#    deadline is summarised (median, 99th percentile, maximum), and the elapsed time the
#    viewer prints is set beside the last snapshot's time.
# 2. Memory: peak resident set size of the whole viewer on a 3600-snapshot match against
#    a 50-snapshot one. The replay streams the file, so both should be about equal.
#    (The long match plays in real time: 2 minutes 24 seconds.)
# 3. The window: the 20-second match replayed in a window on an X server of the script's
#    own (Xvfb, software rendering only). Per viewer binary: peak RSS with the window and
#    without a display (the 50-snapshot match headless: memory does not grow with the
#    match, see 2.), the present time (the frame log's showing minus the refresh tick it
#    waited for, so the vertical-blank wait is left out) and the showing after the
#    wake-up (wait included), median and p99 over all rounds, and the time from the
#    program's start to its first frame on screen (the first paced frame's deadline minus
#    its snapshot's time, since deadlines count from the first showing).
#    BASELINE=<path of another vantorscope> runs that binary side by side, alternating
#    round by round, for before-and-after figures in one run (a baseline whose frame log
#    has no tick column gets no present time). PACING_WINDOW_ROUNDS (default 2) rounds.
#
# Needs vantorscope and vantorrecord in BUILD_DIR/bin (built when missing) and
# /usr/bin/time; section 3 needs Xvfb and is left out without it. PACING_SKIP_LONG=1
# leaves out the 3600-snapshot replay; PACING_WINDOW_ONLY=1 runs section 3 alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bin=$build/bin
if [ ! -x "$bin/vantorscope" ] || [ ! -x "$bin/vantorrecord" ]; then
  cmake --build "$build" --target vantorscope vantorrecord
fi
[ -x /usr/bin/time ] || { echo "pacing.sh: /usr/bin/time is needed (package time)" >&2; exit 1; }

baseline=${BASELINE:-}
if [ -n "$baseline" ] && [ ! -x "$baseline" ]; then
  echo "pacing.sh: BASELINE=$baseline is not an executable" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-pacing-XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Headless, the requesters answered from the list ("Fin" -> Cont).
replay() { # replay TRACE [LOG] -> stdout in $work/out, peak RSS (kB) in $work/rss
  env -u DISPLAY -u WAYLAND_DISPLAY -u VANTOR_FRAME_LOG VANTOR_ANSWERS=Cont ${2:+VANTOR_FRAME_LOG="$2"} \
    /usr/bin/time -f "%M" -o "$work/rss" "$bin/vantorscope" "$1" >"$work/out" 2>"$work/err" </dev/null ||
    { echo "pacing.sh: vantorscope failed:" >&2; cat "$work/err" >&2; exit 1; }
}

record() { # record FILE SNAPSHOTS
  "$bin/vantorrecord" "$1" 1 "$2" >/dev/null
}

# Summary of one column of microsecond values: count, median, p99 and maximum in ms.
summary() {
  sort -n | awk '{ v[NR] = $1 }
    END {
      if (NR == 0) { print "no frames"; exit }
      p99 = int(0.99 * NR + 0.999999); if (p99 < 1) p99 = 1; if (p99 > NR) p99 = NR
      printf "frames %d  median %.3f ms  p99 %.3f ms  max %.3f ms\n",
        NR, v[int((NR + 1) / 2)] / 1000, v[p99] / 1000, v[NR] / 1000
    }'
}

last_time() { # the time of the last snapshot line of a trace, in seconds
  awk 'tolower(substr($0, 1, 8)) == "snapshot" { t = $2 } END { printf "%.3f", t / 1000 }' "$1"
}

pacing_section() {
  echo "== pacing: 20-second match, 500 snapshots 40 ms apart, headless"
  replay "$work/pace.trace" "$work/frames"
  # Columns: deadline s us, woke s us, shown s us. Lateness in microseconds.
  printf "wake-up after deadline: "
  awk '{ print ($3 - $1) * 1000000 + ($4 - $2) }' "$work/frames" | summary
  printf "shown after deadline:   "
  awk '{ print ($5 - $1) * 1000000 + ($6 - $2) }' "$work/frames" | summary
  printf "frames shown early:     "
  awk '($5 - $1) * 1000000 + ($6 - $2) < 0 { n++ } END { print n + 0 }' "$work/frames"
  elapsed=$(grep -o '^[0-9]*\.[0-9] secs elapsed' "$work/out" | cut -d' ' -f1)
  echo "printed elapsed ${elapsed} s; last snapshot at $(last_time "$work/pace.trace") s"
  echo "peak RSS of this replay: $(cat "$work/rss") kB"
}

memory_section() {
  echo "== memory: peak resident set size, headless"
  replay "$work/short.trace"
  short_rss=$(cat "$work/rss")
  echo "50 snapshots ($(du -k "$work/short.trace" | cut -f1) kB file):   ${short_rss} kB"
  if [ "${PACING_SKIP_LONG:-0}" != 1 ]; then
    record "$work/long.trace" 3600
    replay "$work/long.trace"
    long_rss=$(cat "$work/rss")
    echo "3600 snapshots ($(du -k "$work/long.trace" | cut -f1) kB file): ${long_rss} kB"
    awk -v a="$long_rss" -v b="$short_rss" 'BEGIN { printf "ratio 3600 / 50: %.3f\n", a / b }'
    echo "printed: $(grep 'secs elapsed' "$work/out"); last snapshot at $(last_time "$work/long.trace") s"
  fi
}

# A window on an X server of our own: Xvfb picks a free display and writes its number.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  local waited=0
  until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    if [ "$waited" -ge 200 ]; then
      echo "pacing.sh: Xvfb did not report its display within 20 s" >&2
      exit 1
    fi
  done
  display=":$(cat "$work/display")"
}

# The time (ms) of the nth snapshot of a trace, n from 1.
snapshot_time() { # snapshot_time TRACE N
  awk -v n="$2" 'tolower(substr($0, 1, 8)) == "snapshot" && ++k == n { print $2; exit }' "$1"
}

# One round of one binary: the match in the window, then the short match headless.
window_round() { # window_round NAME BINARY
  local name=$1 viewer=$2 log=$work/frames-$1 started first n
  rm -f "$log"
  started=$EPOCHREALTIME
  env -u WAYLAND_DISPLAY DISPLAY="$display" VANTOR_ANSWERS=Cont VANTOR_FRAME_LOG="$log" \
    /usr/bin/time -f "%M" -o "$work/rss" "$viewer" "$work/pace.trace" >"$work/out" \
    2>"$work/err" </dev/null ||
    { echo "pacing.sh: $viewer failed in the window:" >&2; cat "$work/err" >&2; exit 1; }
  cat "$work/rss" >>"$work/$name-rss-window"
  [ -s "$log" ] || { echo "pacing.sh: $viewer logged no frame in the window" >&2; exit 1; }
  # Present: showing minus tick (columns 5-6 and 8-9); a log without ticks gives none.
  awk 'NF >= 9 { print ($5 - $8) * 1000000 + ($6 - $9) }' "$log" >>"$work/$name-present"
  awk '{ print ($5 - $3) * 1000000 + ($6 - $4) }' "$log" >>"$work/$name-shown"
  # The first showing: the first paced frame's deadline minus its snapshot's time.
  read -r first n < <(awk 'NR == 1 { printf "%s.%s %s\n", $1, $2, $7 }' "$log")
  awk -v s="$started" -v f="$first" -v t="$(snapshot_time "$work/pace.trace" "$n")" \
    'BEGIN { printf "%.1f\n", (f - t / 1000 - s) * 1000 }' >>"$work/$name-first"
  env -u DISPLAY -u WAYLAND_DISPLAY -u VANTOR_FRAME_LOG VANTOR_ANSWERS=Cont \
    /usr/bin/time -f "%M" -o "$work/rss" "$viewer" "$work/short.trace" >"$work/out" \
    2>"$work/err" </dev/null ||
    { echo "pacing.sh: $viewer failed headless:" >&2; cat "$work/err" >&2; exit 1; }
  cat "$work/rss" >>"$work/$name-rss-headless"
}

window_report() { # window_report NAME BINARY
  local name=$1
  echo "$name ($2):"
  echo "  peak RSS headless: $(tr '\n' ' ' <"$work/$name-rss-headless")kB"
  echo "  peak RSS window:   $(tr '\n' ' ' <"$work/$name-rss-window")kB"
  if [ -s "$work/$name-present" ]; then
    printf "  present (shown - tick):    "
    summary <"$work/$name-present"
  else
    echo "  present (shown - tick):    none (its frame log has no tick column)"
  fi
  printf "  shown after wake-up:       "
  summary <"$work/$name-shown"
  echo "  start to first frame:      $(tr '\n' ' ' <"$work/$name-first")ms"
}

window_section() {
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "== window: left out (Xvfb is not installed; package xvfb)"
    return
  fi
  rounds=${PACING_WINDOW_ROUNDS:-2}
  echo "== window: 20-second match in a window on Xvfb (software), $rounds rounds${baseline:+, alternating with the baseline}"
  start_xvfb
  # The baseline goes first in every other round, so that neither always meets the
  # machine as the other left it.
  for ((round = 1; round <= rounds; round++)); do
    [ -z "$baseline" ] || [ $((round % 2)) = 1 ] || window_round "baseline" "$baseline"
    window_round "this" "$bin/vantorscope"
    [ -z "$baseline" ] || [ $((round % 2)) = 0 ] || window_round "baseline" "$baseline"
  done
  window_report "this" "$bin/vantorscope"
  [ -z "$baseline" ] || window_report "baseline" "$baseline"
}

record "$work/pace.trace" 500
record "$work/short.trace" 50
if [ "${PACING_WINDOW_ONLY:-0}" != 1 ]; then
  pacing_section
  memory_section
fi
window_section
