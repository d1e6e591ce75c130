#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: format check, a normal build and its
# tests, clang-tidy on every source file, a sanitizer build and its tests, and the fuzz
# targets for a bounded time. Stages that do not depend on each other run side by side;
# the run ends with a table of the stages and their seconds, and fails when any stage
# failed.
#
# Builds go through ccache and clang-tidy skips files it found clean before (see
# scripts/build.sh and scripts/lint.sh); VANTOR_NO_CACHE=1 runs without any cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/stages.sh
jobs=$(nproc)
export FUZZ_SECONDS=${FUZZ_SECONDS:-60}

# Runs the tests of a build once each, in a temporary folder of their own (TMPDIR), and
# fails when they leave anything in it. CTEST_ARGS adds to ctest's arguments. The X servers of the display tests keep their lock
# and socket files in /tmp/.X*, as every X server does: those are not the tests' files and
# not in that folder.
run_tests() {
  local build=$1
  shift
  local tmp status=0
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/vantor-tests-XXXXXX")
  env "$@" TMPDIR="$tmp" ctest --test-dir "$build" --output-on-failure -j "$jobs" \
    ${CTEST_ARGS:-} || status=$?
  if [ -n "$(find "$tmp" -mindepth 1 -maxdepth 1 -print -quit)" ]; then
    echo "the tests left these in their temporary folder:"
    find "$tmp" -mindepth 1 | sed "s|^$tmp/|  |" | head -50
    status=1
  fi
  rm -rf "$tmp"
  return "$status"
}

format_check() {
  git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror
}
# The checks of the shipped files (completion, manual pages, the Debian package) run our
# programs only to list their options; they are not run again under the sanitizers.
sanitizer_tests() {
  CTEST_ARGS="-LE package" run_tests build/asan ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1
}

stage setup bash scripts/setup.sh
stage_bg format format_check
stage_bg kits bash scripts/kits.sh
stage build bash scripts/build.sh build/test

# The normal tests run at full priority beside everything that only needs the normal
# build or its own build; those run niced, so the tests' waits for windows and pipes are
# not starved on a machine with few processors.
stage_bg tests run_tests build/test
stage_bg lint nice -n 10 bash scripts/lint.sh build/test
stage_bg "sanitizer build" nice -n 10 bash scripts/build.sh build/asan -DVANTOR_SANITIZE=ON -DVANTOR_BENCH=OFF
stage_bg "fuzz build" nice -n 10 bash scripts/fuzz.sh build
stage_wait

after "sanitizer build" stage_bg "sanitizer tests" sanitizer_tests
after "fuzz build" stage_bg fuzz nice -n 10 bash scripts/fuzz.sh run "$FUZZ_SECONDS"
after "fuzz build" stage_bg "fuzz lint" nice -n 10 bash scripts/lint.sh build/fuzz tests/fuzz/
stage_wait

stage_report
