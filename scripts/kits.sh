#!/usr/bin/env bash
# kits.sh: checks the starter kits as a bot author gets them, outside the project's build:
# the C kit compiles with gcc alone as its README says (all warnings, as errors), the
# Python and JavaScript kits parse. The kits' behaviour is tested by ctest (tests/kits/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/vantor-kits-XXXXXX")
trap 'rm -rf "$out"' EXIT
gcc -std=c11 -O2 -Wall -Wextra -Wpedantic -Werror -o "$out/bot" "$root/kits/c/bot.c" -lm
python3 -c 'import ast, sys; ast.parse(open(sys.argv[1]).read(), sys.argv[1])' "$root/kits/python/bot.py"
node --check "$root/kits/js/bot.js"
echo "kits: C kit built with gcc, Python and JavaScript kits parse"
