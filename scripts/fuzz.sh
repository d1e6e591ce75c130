#!/usr/bin/env bash
# fuzz.sh SECONDS: builds the libFuzzer targets with clang and runs each for SECONDS,
# seeded from tests/fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build/fuzz" \
  -DVANTOR_FUZZ=ON -DVANTOR_SANITIZE=ON -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF
shopt -s nullglob
for fuzzer in "$root"/build/fuzz/fuzz/fuzz_*; do
  name=$(basename "$fuzzer")
  seeds="$root/tests/fuzz/corpus/$name"
  work="$root/build/fuzz/corpus/$name"
  mkdir -p "$work"
  echo "-- $name for ${seconds}s"
  args=("$work")
  [ -d "$seeds" ] && args+=("$seeds")
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${args[@]}" >"$work.log" 2>&1; then
    tail -n 40 "$work.log"
    echo "fuzz: $name failed"
    exit 1
  fi
  tail -n 2 "$work.log"
done
