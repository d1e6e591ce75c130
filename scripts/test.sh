#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: format check, a normal build and its
# tests, clang-tidy on every source file, a sanitizer build, and the fuzz targets for a
# bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)

# Runs the tests of a build once each, in a temporary folder of their own (TMPDIR), and
# fails when they leave anything in it. The X servers of the display tests keep their lock
# and socket files in /tmp/.X*, as every X server does: those are not the tests' files and
# not in that folder.
run_tests() {
  local build=$1
  shift
  local tmp status=0
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/vantor-tests-XXXXXX")
  env "$@" TMPDIR="$tmp" ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
  if [ -n "$(find "$tmp" -mindepth 1 -maxdepth 1 -print -quit)" ]; then
    echo "the tests left these in their temporary folder:"
    find "$tmp" -mindepth 1 | sed "s|^$tmp/|  |" | head -50
    status=1
  fi
  rm -rf "$tmp"
  return "$status"
}

echo "== format check"
git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

echo "== normal build and tests"
bash scripts/build.sh build/test
run_tests build/test

echo "== lint"
bash scripts/lint.sh build/test

echo "== sanitizer build and tests"
bash scripts/build.sh build/asan -DVANTOR_SANITIZE=ON -DVANTOR_BENCH=OFF
run_tests build/asan ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

echo "== fuzz targets"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
bash scripts/lint.sh build/fuzz tests/fuzz/
