#!/usr/bin/env bash
# Sets up, builds and replays the bundled demo match in the viewer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build" -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF
if [ -x "$root/build/bin/vantorscope" ] && [ -f "$root/samples/demo.trace" ]; then
  exec "$root/build/bin/vantorscope" "$root/samples/demo.trace" "$@"
fi
echo "Built: $(ls "$root/build/bin" | tr '\n' ' ')"
