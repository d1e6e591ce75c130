#!/usr/bin/env bash
# fuzz.sh [build | run SECONDS | SECONDS]: builds the libFuzzer targets with clang, runs each
# for SECONDS (as many at once as there are processors), or both (a bare SECONDS).
# Each target is seeded from tests/fuzz/corpus/<target>/ and keeps what it finds in a
# working corpus outside the checkout (VANTOR_CACHE_DIR, by default ~/.cache/vantor, folder
# fuzz/), so that later runs go on from there; with VANTOR_NO_CACHE=1 that corpus lies in
# build/fuzz/corpus/ instead.
# A target whose working corpus an earlier run finished without a finding starts by running
# every input of it, so what it found before is checked again at once; it then searches on
# for a quarter of SECONDS (at least 10), since most of what a run finds comes in its first
# seconds from a corpus that has stopped growing. FUZZ_WARM_SECONDS sets that time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build() {
  CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build/fuzz" \
    -DVANTOR_FUZZ=ON -DVANTOR_SANITIZE=ON -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF
}

# run_one FUZZER SECONDS WORK: runs one target; prints its last lines, or its log on failure.
run_one() {
  local fuzzer=$1 seconds=$2 work=$3 name
  name=$(basename "$fuzzer")
  local seeds="$root/tests/fuzz/corpus/$name" corpus="$work/$name"
  if [ -f "$corpus.passed" ]; then
    seconds=${FUZZ_WARM_SECONDS:-$((seconds / 4 > 10 ? seconds / 4 : 10))}
  fi
  rm -f "$corpus.passed"
  mkdir -p "$corpus"
  local args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${args[@]}" \
    -artifact_prefix="$corpus-" >"$corpus.log" 2>&1; then
    echo "-- $name for ${seconds}s"
    tail -n 40 "$corpus.log"
    echo "fuzz: $name failed"
    return 1
  fi
  touch "$corpus.passed"
  echo "-- $name for ${seconds}s: $(tail -n 1 "$corpus.log")"
}

run() {
  local seconds=$1 work
  if [ "${VANTOR_NO_CACHE:-0}" != 1 ]; then
    work=${VANTOR_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantor}/fuzz
  else
    work="$root/build/fuzz/corpus"
  fi
  shopt -s nullglob
  local fuzzers=("$root"/build/fuzz/fuzz/fuzz_*)
  ((${#fuzzers[@]})) || { echo "fuzz: no targets in build/fuzz; run 'fuzz.sh build' first"; return 2; }
  export root
  export -f run_one
  printf '%s\n' "${fuzzers[@]}" |
    xargs -P "$(nproc)" -I{} bash -c 'run_one "$1" "$2" "$3"' _ {} "$seconds" "$work"
}

case ${1:-} in
  build) build ;;
  run) run "${2:?fuzz.sh run SECONDS}" ;;
  '' | *[!0-9]*) echo "usage: fuzz.sh build | run SECONDS | SECONDS"; exit 2 ;;
  *) build && run "$1" ;;
esac
