#!/usr/bin/env bash
# show_window.sh TRACECHART TRACE: starts an X server of its own (Xvfb), runs the chart
# on it, waits (bounded) until its window titled "Pucks held..." exists, then sends the
# program a break. Exit status: the program's, plus 10 when the window never showed; 20
# when the X server did not start.
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
X=$!
for _ in $(seq 600); do [ -s "$fdfile" ] && break; sleep 0.1; done
D=":$(cat "$fdfile")"
rm -f "$fdfile"
if [ "$D" = ":" ]; then
  kill "$X" 2>/dev/null
  exit 20
fi
DISPLAY=$D "$1" "$2" >/dev/null 2>&1 &
T=$!
found=1
for _ in $(seq 600); do
  if xwininfo -root -tree -display "$D" 2>/dev/null | grep -q "Pucks held"; then
    found=0
    break
  fi
  sleep 0.1
done
kill -INT "$T"
wait "$T"
rc=$?
kill "$X"
wait "$X" 2>/dev/null
exit $((found * 10 + rc))
