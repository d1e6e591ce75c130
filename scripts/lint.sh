#!/usr/bin/env bash
# lint.sh BUILD_DIR [PATH_PREFIX...]: runs clang-tidy with the project's .clang-tidy on every
# source file that BUILD_DIR compiles (its compile_commands.json), or only on those under the
# given prefixes, in parallel. Any finding fails the run and is printed with its file.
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
export build logs
# One log per file, named after its path, so that parallel runs never interleave.
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  'clang-tidy -p "$build" --quiet "$1" > "$logs/$(echo "$1" | tr / _).log" 2>&1 || echo "$1" >> "$logs/failed"' _ {}

if [ -f "$logs/failed" ]; then
  while IFS= read -r f; do
    echo "-- $f"
    grep -v ' warnings\? generated\.$' "$logs/$(echo "$f" | tr / _).log" || true
  done < <(sort "$logs/failed")
  echo "lint: $(wc -l < "$logs/failed") of ${#files[@]} files have findings"
  exit 1
fi
echo "lint: ${#files[@]} files, no findings"
