// The window system on Windows (platform 0): monitors from the desktop's display list, Win32 windows sharing one
// window procedure, the cursor and the message pump. Main thread only. No Windows header here: handles are
// carried as opaque pointers.
#pragma once

#include "kos_window_system.h"

class koWindowsWindow;

// A monitor record bound to one display handle (HMONITOR).
class koWindowsMonitor : public koMonitor {
public:
    koWindowsMonitor() : koMonitor(kPlatformWindows) {}

    void* handle = nullptr; // HMONITOR
};

class koWindowsWindowSystem : public koWindowSystem {
public:
    koWindowsWindowSystem();
    ~koWindowsWindowSystem() override; // releases the cursor clip, destroys the native windows and the GL context

    int NewWindow(koWindow** out) override; // 1: null out; 18: no module instance connected
    void SetCursorPosition(int screenX, int screenY) override;
    void ConfineCursor(koWindow* window) override; // clips the cursor to the window's client area
    void ReleaseCursor() override;                 // restores the clip saved by ConfineCursor
    void SetCursorVisible(bool visible) override;  // one call always leaves the cursor shown or hidden
    koMonitor* GetMonitorFromWindow(koWindow* window) override;
    koMonitor* NewMonitor() override;
    int SurveyMonitors() override; // 59 when the display list cannot be read
    int ProcessMessages() override;
    void WaitForMessages(int32_t milliseconds) override;
    // Makes the process DPI aware and keeps the module instance (HINSTANCE) read through the pointer; a null
    // pointer connects the executable's own module.
    void ConnectInstance(void* instance) override;
    void SetCursorShape(int shape) override;

    void* GetModuleInstance() const { return moduleInstance; }
    koWindowsWindow* FindWindowByHandle(void* handle) const; // null when no window has that HWND
    // Updates (or adds) the record of one display; called for each display during a survey.
    void RecordMonitor(void* monitorHandle);
    // Readies a window's device context (HDC) for OpenGL: the first call makes the OpenGL 4.3 core context that
    // every window of the system draws with, later calls give the window the same pixel format. 0 or the code.
    int PrepareOpenGL(void* deviceContext);
    // Makes the shared OpenGL context current on the device context; false without a context or on failure.
    bool MakeOpenGLCurrent(void* deviceContext) const;

private:
    void* moduleInstance = nullptr; // HINSTANCE
    void* glContext = nullptr;      // HGLRC, deleted with the window system
    int glPixelFormat = 0;
    int savedClip[4] = {}; // left, top, right, bottom of the clip before ConfineCursor
};
