#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds the project into DIR, with
# warnings as errors unless an option given here says otherwise.
#
# Compiles go through ccache when it is installed, with its cache outside the checkout
# (VANTOR_CACHE_DIR, by default ~/.cache/vantor) and paths taken relative to the source
# folder, so that a second clone in another folder reuses the objects of the first.
# VANTOR_NO_CACHE=1 builds without any cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
launcher=()
if [ "${VANTOR_NO_CACHE:-0}" != 1 ] && command -v ccache >/dev/null; then
  cache=${VANTOR_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantor}
  mkdir -p "$cache/ccache"
  # Debug information names the source files relative to the source folder, and ccache
  # hashes no working folder, so objects do not depend on where the clone lies.
  launcher=("-DCMAKE_C_COMPILER_LAUNCHER=env;CCACHE_DIR=$cache/ccache;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=true;CCACHE_MAXSIZE=5G;ccache"
    "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_DIR=$cache/ccache;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=true;CCACHE_MAXSIZE=5G;ccache")
else
  launcher=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
fi
cmake -S "$root" -B "$dir" -G Ninja -DVANTOR_WERROR=ON "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir"
