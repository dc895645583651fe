// Test helper: keeps the OpenGL driver libraries loaded for the life of the test process. Main thread only.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// The OpenGL driver libraries are unloaded when SDL closes its video; what they allocated for themselves then looks
// leaked to the leak checker. Keeping the loaded ones for the life of the process keeps their roots. Call it once
// a GL context exists.
inline void PinOpenGLDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            const bool driver =
                name != nullptr && (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libGLX_") != nullptr);
            if (driver) {
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}
