#!/usr/bin/env bash
# pacing.sh [BUILD_DIR]: how well the replay keeps the recorded pace, and how much memory
# it needs, measured on headless replays of recorded demo matches.
#
# 1. Pacing: a 20-second match (500 snapshots, 40 ms apart). The viewer records each
#    frame's deadline, its wake-up from the timer and the moment the frame was on screen
#    (VANTOR_FRAME_LOG); the lateness of the wake-up and of the showing against the
#    deadline is summarised (median, 99th percentile, maximum), and the elapsed time the
#    viewer prints is set beside the last snapshot's time.
# 2. Memory: peak resident set size of the whole viewer on a 3600-snapshot match against
#    a 50-snapshot one. The replay streams the file, so both should be about equal.
#    (The long match plays in real time: 2 minutes 24 seconds.)
#
# Needs vantorscope and vantorrecord in BUILD_DIR/bin (built when missing) and
# /usr/bin/time. PACING_SKIP_LONG=1 leaves out the 3600-snapshot replay.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bin=$build/bin
if [ ! -x "$bin/vantorscope" ] || [ ! -x "$bin/vantorrecord" ]; then
  cmake --build "$build" --target vantorscope vantorrecord
fi
[ -x /usr/bin/time ] || { echo "pacing.sh: /usr/bin/time is needed (package time)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-pacing-XXXXXX")
trap 'rm -rf "$work"' EXIT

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

echo "== pacing: 20-second match, 500 snapshots 40 ms apart, headless"
record "$work/pace.trace" 500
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

echo "== memory: peak resident set size, headless"
record "$work/short.trace" 50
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
