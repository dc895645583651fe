// An engine window on Windows: a Win32 window of the shared window class, its style, state and placement
// operations. Positions and sizes are client values both ways, as on every platform. Main thread only.
#pragma once

#include "kos_window.h"

class koWindowsWindowSystem;

class koWindowsWindow : public koWindow {
public:
    static constexpr int kDefaultWidth = 1280; // px, for a size left to the system
    static constexpr int kDefaultHeight = 720;

    explicit koWindowsWindow(koWindowsWindowSystem* owner);
    ~koWindowsWindow() override; // destroys the native window when still open

    using koWindow::InitializeWindow;
    // 6: parent of another platform; 8: already open. A failed CreateWindowExW is not reported: the window then
    // has no handle and its Win32 operations do nothing.
    int InitializeWindow(koWindow* parent, const std::string& title, int style, int x, int y, int width, int height,
                         koMonitor* monitor, int state, const float* color) override;
    void Close() override;
    void SetState(int newState) override;
    int GetState() const override; // from the window placement; never Closed
    void CaptureMouse() override;
    void ReleaseMouse() override;
    int GetWidth() const override; // live client size; 0 without a handle
    int GetHeight() const override;
    void ScreenToLocal(int* screenX, int* screenY) const override;
    bool IsVisible() const override;
    void SetTitle(const std::string& newTitle) override;
    bool SetWindowStyle(int newStyle) override;
    void SetWindowSize(int newWidth, int newHeight) override;
    void SetWindowPosition(int newX, int newY) override;
    // Readies the window for OpenGL (the window system's shared context; the first window makes it). 18: no
    // native window; the window system's code when the context cannot be made.
    int GetGLSurface(koGLSurface* surface) override;

    void* GetHandle() const { return handle; } // HWND; null before creation and after Close
    void* GetNativeHandle() const override { return handle; }
    // The smallest outer size of the window (px, frame included) for its minimum client size; 0 where there is
    // none. Answers WM_GETMINMAXINFO.
    void GetMinimumTrackSize(long* outerWidth, long* outerHeight) const;
    // The window's background colour as a Win32 colour value (sRGB bytes, 0x00BBGGRR).
    unsigned long GetBackgroundColorRef() const;
    // Drops the native window without any notification (the handle is cleared first, so the window procedure
    // no longer finds this window while it is destroyed).
    void DestroyNative();

private:
    koWindowsWindowSystem* windowSystem; // the owner
    void* handle = nullptr;              // HWND
    void* glDeviceContext = nullptr;     // HDC, held from the first GetGLSurface until the window goes
    int savedShowCommand = 5;            // SW_SHOW; the show command Windowed style returns to
};
