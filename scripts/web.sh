#!/usr/bin/env bash
# web.sh [DIR [NATIVE_DIR]]: builds the replay's portable core for WebAssembly with Debian's
# emscripten into DIR (default build/web): the libraries platform_core, support, model,
# graphics and viewer_core, and web_core_check linked from them alone, so that a core file
# that needs the OS services or the desktop fails the link. Node then runs the check on the
# sample match; when NATIVE_DIR (default build/test) holds the native web_core_check, both
# must print the same lines.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/web}
native=${2:-$root/build/test}
bash "$root/scripts/setup.sh" web
# Debian's emcc runs its optimizer under node with Debian's modules (acorn), which a node
# installed from elsewhere does not look for in /usr/share/nodejs by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root" -B "$dir" -G Ninja -DVANTOR_WEB=ON -DVANTOR_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir"

trace=$root/samples/demo.trace
frames=(1 100 400 750)
web=$(node "$dir/bin/web_core_check.js" "$trace" "${frames[@]}")
printf '%s\n' "$web"
if [ -x "$native/bin/web_core_check" ]; then
  if [ "$web" != "$("$native/bin/web_core_check" "$trace" "${frames[@]}")" ]; then
    echo "web: the WebAssembly core draws other frames than the native one ($native)" >&2
    exit 1
  fi
  echo "web: the same frames as the native build"
fi
