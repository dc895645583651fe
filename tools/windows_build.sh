#!/usr/bin/env bash
# The Windows pass: cross-compiles the platform layer and its tests with mingw-w64 into their own build tree and
# runs them under Wine on an Xvfb display. Usage: tools/windows_build.sh [build-dir] [extra cmake arguments...];
# VNH_BUILD_TARGETS limits what is built, VNH_SKIP_TESTS=1 only builds, VNH_JOBS sets the parallelism.
# VNH_WINDOWS_GAME=1 also builds the game, varnholt.exe, with the assets of the Linux build tree beside it
# (VNH_HOST_BUILD, default build/, which ./test.sh builds first; a tree without them generates them first), and
# runs it under Wine for sixty frames.
# Its simulation needs FFTW: taken from the prefix VNH_WINDOWS_DEPS when that holds it, else cross-compiled into
# the build tree once (tools/windows_fftw.sh; VNH_WINDOWS_FFTW=1 does that without the game).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
buildDir=${1:-"$root/build-windows"}
shift || true
jobs=${VNH_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Packages first; then, for a build that holds the simulation, its FFT library; then the build.
VNH_TARGET=windows VNH_INSTALL_ONLY=1 "$root/tools/setup.sh" "$buildDir"
game=${VNH_WINDOWS_GAME:-0}
deps=${VNH_WINDOWS_DEPS:-"$buildDir/fftw/install"}
if [ "${VNH_WINDOWS_FFTW:-0}" = 1 ] || [ "$game" = 1 ]; then
    if [ ! -f "$deps/lib/libfftw3f.a" ]; then
        "$root/tools/windows_fftw.sh" "$buildDir/fftw"
        deps="$buildDir/fftw/install"
    fi
fi
gameOptions=(-DVNH_WINDOWS_GAME=OFF)
if [ "$game" = 1 ]; then
    hostBuild=${VNH_HOST_BUILD:-"$root/build"}
    if [ ! -f "$hostBuild/assets/assets.koce" ] || [ ! -f "$hostBuild/generated/font_tables.cpp" ]; then
        VNH_BUILD_TARGETS=vnh_assets "$root/tools/setup.sh" "$hostBuild"
    fi
    gameOptions=(-DVNH_WINDOWS_GAME=ON -DVNH_HOST_BUILD:PATH="$hostBuild")
fi

VNH_TARGET=windows "$root/tools/setup.sh" "$buildDir" -DCMAKE_TOOLCHAIN_FILE="$root/tools/mingw-w64-toolchain.cmake" \
    -DVNH_WINDOWS_DEPS:PATH="$deps" "${gameOptions[@]}" "$@"
[ "${VNH_SKIP_TESTS:-0}" = 1 ] && exit 0

# One home folder and Wine prefix for the whole run, made once before the tests (tools/wine_run.sh writes the
# sound settings); the prefix's Wine server stays up for the run, then is stopped and the folder removed.
wineHome=$(mktemp -d "${TMPDIR:-/tmp}/vnh-wine.XXXXXX")
export VNH_WINE_HOME="$wineHome"
cleanUp() {
    HOME="$wineHome" WINEPREFIX="$wineHome/prefix" wineserver -k 2>/dev/null || true
    rm -rf "$wineHome"
}
trap cleanUp EXIT
export LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -e
    export HOME="$VNH_WINE_HOME" WINEPREFIX="$VNH_WINE_HOME/prefix"
    mkdir -p "$WINEPREFIX"
    wineserver -p
    "$1/tools/wine_run.sh" wineboot --init >/dev/null 2>&1
    status=0
    (cd "$2" && ctest --output-on-failure -j "$3" -LE "fuzz|bench" --timeout 600) || status=$?
    wineserver -k || true
    exit $status' _ "$root" "$buildDir" "$jobs"
