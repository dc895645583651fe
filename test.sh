#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (display tests under Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build="$root/build"
"$root/tools/setup.sh" "$build"

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
jobs=$(nproc 2>/dev/null || echo 2)
cd "$build"
xvfb-run -a -s "-screen 0 1280x800x24" \
    ctest --output-on-failure -j "$jobs" -LE 'fuzz|bench' --timeout 600
