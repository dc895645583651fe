// Test helper: a frameless window of the Win32 window system drawing with its shared OpenGL 4.3 core context,
// handed to the OpenGL device as a koGLSurface whose buffer swap first runs beforeSwap. Main thread only.
#pragma once

#include "kos_gl_surface.h"
#include "kos_win32_window.h"
#include "kos_win32_window_system.h"

#include <functional>
#include <string>

class GLTestSurface {
public:
    // Opens the window and its context; IsOpen() is false (with Reason()) when there is no OpenGL 4.3.
    GLTestSurface(int width, int height) {
        koWindowSystem* created = nullptr;
        if (koWindowSystem::CreateWindowSystem(&created, kPlatformWindows) != 0) {
            return;
        }
        system = static_cast<koWindowsWindowSystem*>(created);
        system->ConnectInstance(nullptr);
        koWindow* opened = nullptr;
        if (system->SurveyMonitors() != 0 || system->GetMonitorCount() == 0 || system->NewWindow(&opened) != 0) {
            return;
        }
        const float black[4] = {0, 0, 0, 1};
        opened->InitializeWindow(nullptr, "kos test", koWindowStyle::Borderless, 0, 0, width, height,
                                 system->GetMonitor(0), koWindowState::Visible, black);
        window = static_cast<koWindowsWindow*>(opened);
        system->ProcessMessages();
        if (window->GetGLSurface(&windowSurface) != 0) {
            return;
        }
        surface = windowSurface;
        surface.window = this;
        surface.makeCurrent = [](void* self) { return Of(self)->windowSurface.makeCurrent(Of(self)->window); };
        surface.swapBuffers = [](void* self) {
            if (Of(self)->beforeSwap) {
                Of(self)->beforeSwap();
            }
            Of(self)->windowSurface.swapBuffers(Of(self)->window);
        };
        surface.getDrawableSize = [](void* self, int* w, int* h) {
            Of(self)->windowSurface.getDrawableSize(Of(self)->window, w, h);
        };
        open = true;
    }

    ~GLTestSurface() {
        if (system != nullptr) {
            koWindowSystem* doomed = system;
            koWindowSystem::DestroyWindowSystem(&doomed); // closes the window, then deletes the GL context
        }
    }

    GLTestSurface(const GLTestSurface&) = delete;
    GLTestSurface& operator=(const GLTestSurface&) = delete;

    bool IsOpen() const { return open; }
    std::string Reason() const { return "no window with an OpenGL 4.3 core context"; }
    void ProcessMessages() { system->ProcessMessages(); }

    koGLSurface surface;
    std::function<void()> beforeSwap; // runs with the finished frame in the back buffer

private:
    static GLTestSurface* Of(void* self) { return static_cast<GLTestSurface*>(self); }

    koWindowsWindowSystem* system = nullptr;
    koWindowsWindow* window = nullptr;
    koGLSurface windowSurface;
    bool open = false;
};
