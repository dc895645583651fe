#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: installs missing Debian packages, then configures and builds.
# Usage: tools/setup.sh <build-dir> [extra cmake arguments...]; VNH_BUILD_TARGETS limits what is built, and
# VNH_TARGET=windows adds the cross compiler, Wine and what builds FFTW for the Windows build
# (tools/windows_build.sh); VNH_INSTALL_ONLY=1 stops once the packages are installed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Absolute, since the font step below runs npm from tools/ with its cache in the build tree.
buildDir=$(realpath -m "${1:-$root/build}")
shift || true

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libepoxy-dev libstb-dev libglu1-mesa-dev libpolyclipping-dev libfftw3-dev
    xvfb xauth libgl1-mesa-dri
    nodejs npm
)
# A clang build (the fuzz targets) needs the compiler.
[ "${CXX:-}" = clang++ ] && packages+=(clang)
# A full build includes the benchmarks, which set the solver and the convolver beside these reference libraries.
if [ -z "${VNH_BUILD_TARGETS:-}" ] && [ "${VNH_TARGET:-}" != windows ]; then
    packages+=(libbox2d-dev libzita-convolver-dev)
fi
if [ "${VNH_TARGET:-}" = windows ]; then
    packages+=(g++-mingw-w64-x86-64 wine wine64 googletest dpkg-dev make)
fi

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
[ "${VNH_INSTALL_ONLY:-0}" = 1 ] && exit 0

# Fonts come from the npm registry, pinned in tools/package.json. npm keeps its cache in the build tree, so no
# writable home folder is needed; a failed download leaves no half-installed packages behind.
fontPackages="$root/tools/node_modules/@expo-google-fonts"
fontFiles=(
    "$fontPackages/silkscreen/400Regular/Silkscreen_400Regular.ttf"
    "$fontPackages/rubik/800ExtraBold/Rubik_800ExtraBold.ttf"
    "$fontPackages/courier-prime/700Bold/CourierPrime_700Bold.ttf"
)
fontsMissing=0
for f in "${fontFiles[@]}"; do [ -f "$f" ] || fontsMissing=1; done
if [ -f "$root/tools/package.json" ] && [ "$fontsMissing" = 1 ]; then
    mkdir -p "$buildDir/npm-cache"
    if ! (cd "$root/tools" && npm_config_cache="$buildDir/npm-cache" npm ci --no-audit --no-fund \
        --no-update-notifier --loglevel=error); then
        rm -rf "$root/tools/node_modules"
        registry=$(cd "$root/tools" && npm_config_cache="$buildDir/npm-cache" npm config get registry 2>/dev/null || true)
        echo "tools/setup.sh: could not install the fonts from the npm registry ${registry:-}." >&2
        echo "Check the network connection (or the registry and proxy settings of npm) and run this again." >&2
        exit 1
    fi
fi

jobs=${VNH_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S "$root" -B "$buildDir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for t in ${VNH_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$buildDir" -j "$jobs" "${targets[@]}"
