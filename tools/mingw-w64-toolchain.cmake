# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads, so std::thread works). Programs are
# linked statically, so Wine needs none of the compiler's DLLs; tests and build-time tools run through
# tools/wine_run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VNH_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VNH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VNH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VNH_MINGW_TRIPLE}-windres)

# VNH_WINDOWS_DEPS: the prefix of libraries cross-compiled for the build (tools/windows_fftw.sh). pkg-config
# looks only there, never at the machine's own Linux packages.
set(VNH_WINDOWS_DEPS "" CACHE PATH "Prefix of libraries cross-compiled for the Windows build")
set(CMAKE_FIND_ROOT_PATH /usr/${VNH_MINGW_TRIPLE} ${VNH_WINDOWS_DEPS})
# The compiler checks read this file again in the same process without the prefix: they must not clear the
# search path that the build's own reading set.
if(VNH_WINDOWS_DEPS)
    set(ENV{PKG_CONFIG_LIBDIR} "${VNH_WINDOWS_DEPS}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
