#!/usr/bin/env bash
# completion.sh SCRIPT: sources the bash completion and checks what Tab offers on each
# command line of the table below, in a folder of small fixtures.
set -uo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.trace b.trace notes.txt pic.png clip.gif
mkdir run1 run2 plain
touch run1/index run2/index plain/000001.turn

# shellcheck source=/dev/null
source "$script" || { echo "FAIL: cannot source $script"; exit 1; }

# The words Tab offers for a command line (the cursor at its end), sorted, on one line.
offers() {
  local line=$1 function
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  function=$(complete -p "${COMP_WORDS[0]}" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  [ -n "$function" ] || { echo "(no completion)"; return; }
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

# command line | the words offered
cases=(
  "vantorscope |a.trace b.trace plain run1 run2"
  "vantorscope -S|-Speed -Start"
  "vantorscope a.trace -speed |"
  "vantorscope a.trace -D|-Debug"
  "vantorscope a.trace -debug |a.trace b.trace clip.gif notes.txt pic.png plain run1 run2"
  "idlebot -|--help --version -CmdPipeName -StatePipeName -cp -sp"
  "dicebot -cp |"
  "botcheck --re|--reader --record --replay"
  "botcheck --replay |run1 run2"
  "botcheck --replay r|run1 run2"
  "botcheck --trace |a.trace b.trace plain run1 run2"
  "botcheck --reader |lenient strict"
  "botcheck --turns |"
  "botcheck --debug-|--debug-budget --debug-out"
  "botcheck --debug-out |notes.txt plain run1 run2"
  "botcheck --debug-budget |"
  "botcheck --ver|--version"
  "vantorrecord |a.trace b.trace plain run1 run2"
  "vantorrecord out.trace |"
  "tracechart |a.trace b.trace plain run1 run2"
  "tracechart a.trace -Png |pic.png plain run1 run2"
  "tracechart a.trace -E|-Events"
  "vantorexport |a.trace b.trace plain run1 run2"
  "vantorexport a.trace |clip.gif pic.png plain run1 run2"
  "vantorexport a.trace -Scale 2 |clip.gif pic.png plain run1 run2"
  "vantorexport a.trace -Overlay |clip.gif pic.png plain run1 run2"
  "vantorexport a.trace m|m.gif m.mp4 m.png m.webm"
  "vantorexport a.trace m.png -Sc|-Scale"
  "vantorexport a.trace m.png -At |"
  "vantorexport a.trace m.png |"
  "vantorexport a.trace m.png -Debug |a.trace b.trace clip.gif notes.txt pic.png plain run1 run2"
  "vantorexport a.trace m.png -Debug notes.txt -L|-Layer"
  "vantorexport a.trace m.png -Layer |"
)
failures=0
for entry in "${cases[@]}"; do
  line=${entry%%|*}
  expected=${entry#*|}
  got=$(offers "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' offers '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
done
((failures == 0)) && echo "${#cases[@]} command lines complete as expected"
exit $((failures > 0))
