#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (CTest label "fuzz").
# Usage: tools/fuzz.sh [seconds per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVNH_FUZZ=ON \
    -DVNH_FUZZ_SECONDS="$seconds" >/dev/null
targets=$(cd "$build" && ctest -N -L fuzz | awk '/Test +#/ {print $3}')
cmake --build "$build" -j "${VNH_JOBS:-$(nproc)}" $(for t in $targets; do printf -- '--target %s ' "$t"; done)
cd "$build" && ctest --output-on-failure -L fuzz
