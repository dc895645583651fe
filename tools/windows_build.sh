#!/usr/bin/env bash
# The Windows pass: cross-compiles the platform layer and its tests with mingw-w64 into their own build tree and
# runs them under Wine on an Xvfb display. Usage: tools/windows_build.sh [build-dir] [extra cmake arguments...];
# VNH_BUILD_TARGETS limits what is built, VNH_SKIP_TESTS=1 only builds, VNH_JOBS sets the parallelism.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
buildDir=${1:-"$root/build-windows"}
shift || true
jobs=${VNH_JOBS:-$(nproc 2>/dev/null || echo 2)}

VNH_TARGET=windows "$root/tools/setup.sh" "$buildDir" \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/mingw-w64-toolchain.cmake" "$@"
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
