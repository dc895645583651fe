#!/usr/bin/env bash
# FFTW for the Windows build: Debian packages no mingw build of it, so its Debian source package is fetched
# through a private apt source list (the machine's own lists stay untouched) and the single-precision static
# library is cross-compiled into <dir>/install. Does nothing when that library exists.
# Usage: tools/windows_fftw.sh <dir>; VNH_JOBS sets the parallelism.
set -euo pipefail
dir=$(mkdir -p "${1:?usage: tools/windows_fftw.sh <dir>}" && cd "$1" && pwd)
jobs=${VNH_JOBS:-$(nproc 2>/dev/null || echo 2)}
install="$dir/install"
[ -f "$install/lib/libfftw3f.a" ] && exit 0

if [ ! -x "$dir/source/fftw3/configure" ]; then
    apt="$dir/apt"
    rm -rf "$dir/source"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/source"
    echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
    aptOptions=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root" -qq)
    apt-get "${aptOptions[@]}" update
    (cd "$dir/source" && apt-get "${aptOptions[@]}" source --download-only fftw3 &&
        dpkg-source -x --no-check ./*.dsc fftw3 >/dev/null)
fi

# Only the library and its header: the game links nothing else, so FFTW's benchmark, tests, wisdom tools and
# manual are not built (the folders the library is made of, then the library itself; a SUBDIRS override would
# reach the sub-makes too), and nothing tracks header changes in this one-off build.
build="$dir/build"
rm -rf "$build"
mkdir -p "$build"
(
    cd "$build"
    "$dir/source/fftw3/configure" --host=x86_64-w64-mingw32 --prefix="$install" --enable-float --enable-sse2 \
        --with-our-malloc --disable-fortran --disable-shared --enable-static --disable-doc --disable-threads \
        --disable-openmp --disable-dependency-tracking CC=x86_64-w64-mingw32-gcc-posix >/dev/null
    for sub in support kernel simd-support dft rdft reodft api; do make -C "$sub" -j "$jobs" >/dev/null; done
    make -j "$jobs" libfftw3f.la >/dev/null
    make install-exec-am install-data-am >/dev/null
    make -C api install-includeHEADERS >/dev/null
)
