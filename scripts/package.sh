#!/usr/bin/env bash
# package.sh [BUILD_DIR]: builds the programs (optimised; the package strips them) in
# BUILD_DIR (build/deb by default) and makes the Debian package vantor_<version>_amd64.deb
# in BUILD_DIR/package; prints the package's path. Install it with: sudo apt install ./build/deb/package/vantor_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/deb}
bash "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_WERROR=OFF \
  -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
rm -rf "$dir/package"
cpack -G DEB -B "$dir/package" --config "$dir/CPackConfig.cmake" >/dev/null
ls "$dir"/package/vantor_*_amd64.deb
