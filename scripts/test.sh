#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: format check, a normal build,
# a sanitizer build, and the fuzz targets for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)
# Tests that drive real programs, X servers and pipes on a busy machine get one retry; a
# test that fails twice fails the run.
retry=(--repeat until-pass:2)

echo "== format check"
git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

echo "== normal build and tests"
bash scripts/build.sh build/test
ctest --test-dir build/test --output-on-failure -j "$jobs" "${retry[@]}"

echo "== sanitizer build and tests"
bash scripts/build.sh build/asan -DVANTOR_SANITIZE=ON -DVANTOR_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" "${retry[@]}"

echo "== fuzz targets"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
