#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs missing Debian packages, then configures and builds.
# Usage: tools/setup.sh <build-dir> [extra cmake arguments...]; VNH_BUILD_TARGETS limits what is built.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
buildDir=${1:-"$root/build"}
shift || true

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libepoxy-dev libstb-dev libglu1-mesa-dev libpolyclipping-dev
    xvfb xauth libgl1-mesa-dri
    nodejs npm
)

missing=()
for p in "${packages[@]}"; do
    # npm may come with the machine's own Node.js rather than as a Debian package.
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Fonts come from the npm registry, pinned in tools/package.json.
if [ -f "$root/tools/package.json" ] && [ ! -d "$root/tools/node_modules" ]; then
    (cd "$root/tools" && npm ci --no-audit --no-fund --loglevel=error)
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$buildDir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for t in ${VNH_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$buildDir" -j "$jobs" "${targets[@]}"
