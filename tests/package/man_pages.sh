#!/usr/bin/env bash
# man_pages.sh BIN_DIR MAN_DIR: every program's manual page names exactly the options its
# --help names (with --help and --version), and man renders every page without a warning.
set -uo pipefail
bin=$(cd "$1" && pwd)
man=$(cd "$2" && pwd)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

option_words() { sed 's/[][,=|/\t]/ /g' | tr -s ' ' '\n' | grep -E '^--?[A-Za-z][A-Za-z0-9-]*$'; }

# The options --help names: the words of the usage lines (a template, or a synopsis with
# its continuation lines) and the first word of every indented line that starts with "-".
help_options() {
  awk '
    /^[Uu]sage:/ { usage = 1; sub(/^[Uu]sage:[ \t]*[^ \t]+/, ""); print; next }
    usage && /^[ \t]+\[/ { print; next }
    { usage = 0 }
    /^[ \t]+-/ { print $1 }
  ' | option_words
  printf '%s\n' --help --version
}

# The options the page names: every bold word that starts with "-".
page_options() {
  zcat "$1" | grep -oE '\\fB--?[A-Za-z][A-Za-z0-9-]*\\fR' | sed 's/^\\fB//; s/\\fR$//'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for program in vantorscope idlebot dicebot botcheck vantorrecord tracechart vantorexport; do
  page=$man/$program.1.gz
  [ -f "$page" ] || { fail "$program: no manual page $page"; continue; }
  # In a folder of its own, in case a program takes the word for a file name.
  (cd "$work" && "$bin/$program" --help) >"$work/help" 2>&1 </dev/null
  help_options <"$work/help" | sort -u >"$work/from-help"
  page_options "$page" | sort -u >"$work/from-page"
  if ! cmp -s "$work/from-help" "$work/from-page"; then
    fail "$program: options of --help (<) and of the manual page (>) differ:"
    diff "$work/from-help" "$work/from-page" | grep '^[<>]'
  fi
done

for page in "$man"/*.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): man warns: $warnings"
done
[ -f "$man/vantor-trace.5.gz" ] || fail "no manual page for the trace format"

((failures == 0)) && echo "manual pages agree with --help"
exit $((failures > 0))
