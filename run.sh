#!/usr/bin/env bash
# Installs what is missing, builds, generates the assets and starts the game.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build"
"$root/tools/setup.sh" "$build"

if [ -x "$build/varnholt" ]; then
    exec "$build/varnholt"
fi
echo "The game executable is not built yet; running what exists: the solver benchmark."
exec "$build/bench/scs/scs_bench" --benchmark_min_time=0.2
