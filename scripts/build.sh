#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds the project into DIR, with
# warnings as errors unless an option given here says otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
cmake -S "$root" -B "$dir" -G Ninja -DVANTOR_WERROR=ON "$@" >/dev/null
cmake --build "$dir"
