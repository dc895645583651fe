// The game's entry point: options, the display check (Linux), start-up, the frame loop and shutdown. Exits 0 after a
// normal close (window, Ctrl+C, SIGTERM or the frame limit), 1 when start-up failed, 2 for a bad command line.
#include "app/game_application.h"

#ifndef _WIN32
#include <SDL2/SDL.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

// Sanitizer builds only: the OpenGL driver libraries are unloaded when the window closes, and what they allocated
// for themselves then shows as leaked, with no module left to name in a suppression. Keeping them loaded for the
// life of the process keeps those blocks reachable, so that a leak report names only the program's own leaks.
void PinGraphicsDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name != nullptr &&
                (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libGLX_") != nullptr ||
                 std::strstr(name, "libEGL_") != nullptr)) {
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace
#endif

int main(int argc, char** argv) {
    StartupOptions options;
    std::string error;
    if (!ParseStartupOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "varnholt: %s\n%s", error.c_str(), StartupUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(StartupUsage(), stdout);
        return 0;
    }
#ifndef _WIN32 // Windows always has its desktop, and no off-screen video driver to ask for
    if (options.offscreen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (!HasDisplay()) {
        // Without this check the window would open on an invisible off-screen surface and run for nothing.
        ShowStartupMessage({"Varnholt failed to start",
                            "No display found: set DISPLAY (X11) or WAYLAND_DISPLAY, or run with --offscreen."});
        return 1;
    }
    // Ctrl+C and SIGTERM arrive as a quit event, which closes the window and runs the close sequence.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
#endif

    auto app = std::make_unique<GameApplication>();
    const bool started = app->Initialize(options);
#if defined(__SANITIZE_ADDRESS__)
    PinGraphicsDrivers();
#endif
    if (started) {
        app->Run();
    }
    app->Shutdown();
    return started ? 0 : 1;
}
