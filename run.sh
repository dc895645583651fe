#!/usr/bin/env bash
# Installs what is missing, builds, generates the assets and starts the game.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build"
"$root/tools/setup.sh" "$build"

if [ -x "$build/varnholt" ]; then
    exec "$build/varnholt" "$@"
fi
echo "The game itself is not built yet; starting the engine demonstration (a window with text; Esc quits)."
exec "$build/tools/engine_demo/engine_demo" "$@"
