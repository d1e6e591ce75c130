#!/usr/bin/env bash
# lint.sh BUILD_DIR [PATH_PREFIX...]: runs clang-tidy with the project's .clang-tidy on every
# source file that BUILD_DIR compiles (its compile_commands.json), or only on those under the
# given prefixes, in parallel. Any finding fails the run and is printed with its file.
#
# A file found clean is remembered in a cache outside the checkout (VANTOR_CACHE_DIR, by
# default ~/.cache/vantor, folder lint/) under a key made of everything that decides the
# result: the clang-tidy version, .clang-tidy, the file's compile command (with the source
# and build folders taken out, so clones share it) and the file's preprocessed text, which
# holds every header it includes. A later run skips files whose key is there. A finding is
# never remembered. VANTOR_NO_CACHE=1 lints every file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$1
shift
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "lint: $db is missing; build $build first"; exit 2; }
command -v clang-tidy >/dev/null || { echo "lint: clang-tidy is not installed (scripts/setup.sh installs it)"; exit 2; }

files=()
while IFS= read -r f; do
  grep -qF "\"file\": \"$root/$f\"" "$db" || continue
  if (($#)); then
    keep=0
    for prefix in "$@"; do [[ $f == "$prefix"* ]] && keep=1; done
    ((keep)) || continue
  fi
  files+=("$f")
done < <(git ls-files '*.cpp')
((${#files[@]})) || { echo "lint: no files to check in $build"; exit 2; }

logs=$(mktemp -d "${TMPDIR:-/tmp}/vantor-lint-XXXXXX")
trap 'rm -rf "$logs"' EXIT

# One line per compiled file: the file, a tab, its folder, a tab, its command as the shell
# takes it (the JSON string's escapes undone). CMake writes one field per line.
awk '
  function unjson(s) { gsub(/\\"/, "\"", s); gsub(/\\\\/, "\\", s); return s }
  /^  "directory": / { d = substr($0, 17); sub(/",?$/, "", d); dir = unjson(d) }
  /^  "command": / { c = substr($0, 15); sub(/",?$/, "", c); cmd = unjson(c) }
  /^  "file": / { f = substr($0, 12); sub(/",?$/, "", f); print unjson(f) "\t" dir "\t" cmd }
' "$db" >"$logs/commands"

cache=""
if [ "${VANTOR_NO_CACHE:-0}" != 1 ]; then
  cache=${VANTOR_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantor}/lint
  mkdir -p "$cache"
  # What decides every file's result besides the file itself.
  { clang-tidy --version; cat .clang-tidy; } | sha256sum | cut -d' ' -f1 >"$logs/tool"
fi
export root build logs cache

# lint_one FILE: lints one file unless its key is cached; records a failure in $logs/failed.
lint_one() {
  local f=$1 log key="" line dir cmd
  log="$logs/$(echo "$f" | tr / _).log"
  if [ -n "$cache" ]; then
    line=$(grep -F "$root/$f	" "$logs/commands" | head -n 1)
    dir=$(cut -f2 <<<"$line")
    cmd=$(cut -f3- <<<"$line")
    # The preprocessed text without line markers: the file and every header it includes.
    local pp=${cmd/ -c / -E -P }
    pp=$(sed -E 's/ -o [^ ]+/ -o -/' <<<"$pp")
    if text=$(cd "$dir" && sh -c "$pp" 2>/dev/null); then
      key=$({
        cat "$logs/tool"
        echo "$f"
        echo "${cmd//$dir/@BUILD@}" | sed "s|$root|@ROOT@|g"
        echo "$text"
      } | sha256sum | cut -d' ' -f1)
      [ -f "$cache/$key" ] && { echo cached >>"$logs/cached"; return 0; }
    fi
  fi
  if clang-tidy -p "$build" --quiet "$f" >"$log" 2>&1; then
    [ -n "$key" ] && touch "$cache/$key"
  else
    echo "$f" >>"$logs/failed"
  fi
}
export -f lint_one

printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} bash -c 'lint_one "$1"' _ {}

if [ -f "$logs/failed" ]; then
  while IFS= read -r f; do
    echo "-- $f"
    grep -v ' warnings\? generated\.$' "$logs/$(echo "$f" | tr / _).log" || true
  done < <(sort "$logs/failed")
  echo "lint: $(wc -l <"$logs/failed") of ${#files[@]} files have findings"
  exit 1
fi
skipped=0
[ -f "$logs/cached" ] && skipped=$(wc -l <"$logs/cached")
echo "lint: ${#files[@]} files, no findings ($skipped known clean from the cache)"
