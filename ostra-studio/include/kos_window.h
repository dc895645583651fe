// Platform-neutral engine window, its event handler and the window enumerations. Main thread only.
// Positions and sizes are client-area values in pixels everywhere: what a window reports is what it accepts.
#pragma once

#include "kos_object.h"

#include <climits>
#include <cstdint>
#include <string>

struct koGLSurface;
class koMonitor;
class koWindow;

// Window states, plain ints as the settings store them.
struct koWindowState {
    enum : int32_t { Visible = 0, Hidden = 1, Maximized = 2, Minimized = 3, Closed = 4 };
};

// Window styles: Windowed has a title bar and sizing frame, Fullscreen covers the window's monitor (desktop
// fullscreen, never a display-mode change), Borderless is frameless at its present place.
struct koWindowStyle {
    enum : int32_t { Windowed = 0, Fullscreen = 1, Borderless = 2, Uninitialized = 3 };
};

// Cursor shapes; every other value shows the arrow.
struct koCursorShape {
    enum : int32_t { Hand = 0, Move = 1, Arrow = 2, UpArrow = 3, Pin = 4, Help = 5, Forbidden = 6, Count = 7 };
};

// Told of what happens to the window it is attached to. All notifications arrive on the main thread, from
// inside the window system's message pump or from the window operation that caused them.
class koWindowEventHandler : public koObject {
public:
    koWindowEventHandler() : koObject("WINDOW_EVENT_HANDLER") {}
    virtual ~koWindowEventHandler(); // detaches itself from its window

    virtual void OnStartMoveResize() {}
    virtual void OnEndMoveResize() {}
    virtual void OnMoveWindow(int x, int y) {}
    virtual void OnResizeWindow(int width, int height) {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnCloseWindow() {}

    koWindow* GetWindow() const { return window; } // null when detached

private:
    friend class koWindow;
    koWindow* window = nullptr;
};

class koWindow : public koWindowSystemObject {
public:
    static constexpr int kUnset = INT_MAX;        // x, y, width or height left to the system to choose
    static constexpr int kMaxCreateExtent = 8000; // px; cap on the width and height a window is opened with

    explicit koWindow(int32_t platform);
    ~koWindow() override;

    // Opens the window covering the monitor's origin and physical size, Visible, black background.
    virtual int InitializeWindow(koWindow* parent, const std::string& title, int style, koMonitor* monitor);
    // Opens the window. x, y, width and height are client values; kUnset lets the system choose. color is linear
    // RGBA (four floats) or null for opaque black.
    virtual int InitializeWindow(koWindow* parent, const std::string& title, int style, int x, int y, int width,
                                 int height, koMonitor* monitor, int state, const float* color);
    // Closes the window once: the state becomes Closed and the handler hears OnCloseWindow exactly once, however
    // often and by whatever path the close is requested. The window stays in the window system's list.
    virtual void Close();
    virtual void SetState(int state);
    virtual int GetState() const;
    virtual void CaptureMouse() {}
    virtual void ReleaseMouse() {}
    virtual int GetWidth() const { return width; }   // client px
    virtual int GetHeight() const { return height; } // client px
    // Screen point (px, y down) to client point with y measured upward from the client area's bottom edge.
    virtual void ScreenToLocal(int* x, int* y) const {}
    bool IsActive() const { return active; }
    virtual bool IsVisible() const { return false; }
    virtual void Resize(int newWidth, int newHeight) { SetSize(newWidth, newHeight); }
    virtual void SetSize(int newWidth, int newHeight);
    virtual void SetLocation(int newX, int newY);
    virtual void SetTitle(const std::string& newTitle); // UTF-8, any length
    virtual void OnMoveResizeStart();
    virtual void OnMoveResizeEnd();
    // false when the style is already set; true otherwise (0, 1 and 2 are stored, other values ignored).
    virtual bool SetWindowStyle(int newStyle);
    virtual void SetWindowSize(int newWidth, int newHeight);
    virtual void SetWindowPosition(int newX, int newY);
    // The smallest client size (px) the window can be made, by the user or by SetWindowSize; 0 x 0 (the
    // default) leaves it to the system. Takes effect on the open window and on one opened later.
    virtual void SetMinimumSize(int minWidth, int minHeight);
    int GetMinimumWidth() const { return minimumWidth; } // client px
    int GetMinimumHeight() const { return minimumHeight; }
    // Fills the OpenGL surface record of this window (creating its context on the first call). The base has no
    // OpenGL and reports 9; a null record is 1. The callbacks stay valid while the window is open.
    virtual int GetGLSurface(koGLSurface* surface);
    // The platform's own window handle (HWND on Windows), for graphics devices that present into the window
    // themselves; null where there is none.
    virtual void* GetNativeHandle() const { return nullptr; }

    void AttachEventHandler(koWindowEventHandler* handler);
    koWindowEventHandler* GetEventHandler() const { return eventHandler; }
    int GetScaledWidth() const; // GetWidth times the horizontal scale, rounded
    int GetScaledHeight() const;
    bool IsOpen() const { return state != koWindowState::Closed; }

    // Notifications delivered by the window system's message pump.
    void OnActivate();
    void OnDeactivate();
    void OnCloseWindow(); // a close request: runs Close
    void OnMoveWindow(int newX, int newY);
    void OnResizeWindow(int newWidth, int newHeight);

    int GetX() const { return x; } // client position as last known (screen px)
    int GetY() const { return y; }
    int GetStoredWidth() const { return width; } // client size as last known (px)
    int GetStoredHeight() const { return height; }
    int GetWindowedX() const { return windowedX; } // the rectangle Windowed style returns to
    int GetWindowedY() const { return windowedY; }
    int GetWindowedWidth() const { return windowedWidth; }
    int GetWindowedHeight() const { return windowedHeight; }
    int GetStyle() const { return style; }
    int GetStoredState() const { return state; }
    const std::string& GetTitle() const { return title; } // UTF-8; valid until the next SetTitle
    koMonitor* GetMonitor() const { return monitor; }
    void SetMonitor(koMonitor* newMonitor) { monitor = newMonitor; } // a record of the window system, not owned
    bool IsMovingOrSizing() const { return movingOrSizing; }
    const float* GetBackgroundColor() const { return backgroundColor; } // linear RGBA
    float GetHorizontalScale() const { return horizontalScale; }
    float GetVerticalScale() const { return verticalScale; }

protected:
    int width = 0;
    int height = 0;
    int minimumWidth = 0; // client px; 0: no minimum
    int minimumHeight = 0;
    int x = 0;
    int y = 0;
    int windowedWidth = 0;
    int windowedHeight = 0;
    int windowedX = 0;
    int windowedY = 0;
    std::string title; // UTF-8
    int state = koWindowState::Hidden;
    int style = koWindowStyle::Uninitialized;
    koMonitor* monitor = nullptr;
    bool active = true; // the window has the keyboard focus
    bool movingOrSizing = false;
    float horizontalScale = 1.0f;
    float verticalScale = 1.0f;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    koWindowEventHandler* eventHandler = nullptr; // not owned

private:
    friend class koWindowEventHandler;
};
