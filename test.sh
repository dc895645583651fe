#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (display tests under Xvfb, audio on SDL's
# dummy driver). Where the machine has the cores for it, the threaded tests also run under ThreadSanitizer and
# the suite under AddressSanitizer + UndefinedBehaviorSanitizer first; VNH_SANITIZERS=0 or 1 forces the choice.
# Then the Windows build, the game included, is cross-compiled and its tests run under Wine, the game's own with
# the assets of the Linux build (VNH_WINDOWS=0 skips that pass).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
sanitizers=${VNH_SANITIZERS:-$([ "$jobs" -ge 6 ] && echo 1 || echo 0)}
# On a machine with few cores the build is most of the run: there it builds only what the suite runs and the game
# (the target vnh_suite). The benchmarks and developer tools are compiled where there are the cores for them.
buildTargets=$([ "$jobs" -ge 6 ] || echo vnh_suite)
# The builds here only run the tests: no debug information in the optimised and Windows builds (it is a large part
# of their compile and link time), file and line tables in the sanitizer builds for their stack traces.
# VNH_DEBUG_INFO=full keeps it everywhere.
debugInfo=${VNH_DEBUG_INFO:-none}
debugLines=${VNH_DEBUG_INFO:-lines}

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
runSuite() { # build dir, extra ctest arguments...
    local dir=$1
    shift
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x800x24" \
        ctest --output-on-failure -j "$jobs" -LE 'fuzz|bench' --timeout 600 "$@")
}

VNH_BUILD_TARGETS="$buildTargets" "$root/tools/setup.sh" "$root/build" -DVNH_DEBUG_INFO="$debugInfo"
echo "== Built in ${SECONDS} s${buildTargets:+ (only $buildTargets)}"

if [ "$sanitizers" = 1 ]; then
    echo "== ThreadSanitizer: threaded tests"
    VNH_BUILD_TARGETS="simulation_tests kos_tests app_tests" "$root/tools/setup.sh" "$root/build-tsan" \
        -DVNH_SANITIZE=thread -DVNH_DEBUG_INFO="$debugLines"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" runSuite "$root/build-tsan" -R Threaded
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer: whole suite"
    "$root/tools/setup.sh" "$root/build-asan" -DVNH_SANITIZE=address -DVNH_DEBUG_INFO="$debugLines"
    # The leak checker's tracer can crash at exit while the software renderer's worker threads wind down (the
    # test itself passed): render on the calling thread, and give a test that fails only that way a second run.
    LP_NUM_THREADS=0 ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$root/tools/lsan.supp" \
        runSuite "$root/build-asan" --repeat until-pass:2
    echo "== Fuzz targets: built, not run, so that they cannot stop linking unnoticed (at ${SECONDS} s)"
    CC=clang CXX=clang++ VNH_BUILD_TARGETS="compiled_scene_fuzzer interchange_fuzzer" \
        "$root/tools/setup.sh" "$root/build-fuzz" -DVNH_FUZZ=ON -DVNH_DEBUG_INFO="$debugInfo"
    echo "== Optimised build: whole suite"
else
    echo "(sanitizer passes skipped on $jobs cores; VNH_SANITIZERS=1 runs them)"
fi
runSuite "$root/build"

if [ "${VNH_WINDOWS:-1}" = 1 ]; then
    echo "== Windows build under Wine (at ${SECONDS} s)"
    VNH_WINDOWS_GAME=1 VNH_HOST_BUILD="$root/build" "$root/tools/windows_build.sh" "$root/build-windows" \
        -DVNH_DEBUG_INFO="$debugInfo"
fi
echo "== Done in ${SECONDS} s"
