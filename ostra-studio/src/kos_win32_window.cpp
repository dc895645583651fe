// An engine window on Windows: creation in the shared window class, style switching, state and placement in
// client coordinates. Main thread only.
#include "kos_win32_window.h"

#include "kos_color.h"
#include "kos_error_system.h"
#include "kos_gl_surface.h"
#include "kos_text_encoding.h"
#include "kos_wgl_context.h"
#include "kos_win32_window_system.h"
#include "kos_window_icon.h"

#include <windows.h>

#include <dwmapi.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <string>

// Creates, shows, restyles and destroys one native window, and lends it out as an OpenGL drawing
// surface. InitializeWindow comes first: it checks the request, lets the base class record it,
// registers the shared class and stores the new handle that the other operations work on. Callers
// give client rectangles, and OuterRect converts them to the outer rectangles that the system
// calls take. GetGLSurface borrows a device context that stays with the window until
// DestroyNative, which both Close and the destructor run. Size and state are asked of the system,
// so changes made by the user are seen.
LRESULT CALLBACK koWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr const char* kWin32WindowSourceFile = "kos_windows_window";
constexpr const wchar_t* kWindowClass = L"GAME_ENGINE_WINDOW";
constexpr DWORD kImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE

// None of these styles contains WS_VISIBLE, so a new window starts hidden and appears through the
// ShowWindow calls in InitializeWindow.
DWORD StyleBits(int style) {
    switch (style) {
    case koWindowStyle::Windowed:
        return WS_OVERLAPPEDWINDOW;
    case koWindowStyle::Fullscreen:
    case koWindowStyle::Borderless:
        return WS_POPUP;
    default:
        return 0;
    }
}

int ShowCommand(int state) {
    switch (state) {
    case koWindowState::Hidden:
    case koWindowState::Closed:
        return SW_HIDE;
    case koWindowState::Maximized:
        return SW_SHOWMAXIMIZED;
    case koWindowState::Minimized:
        return SW_MINIMIZE;
    default:
        return SW_SHOWNORMAL;
    }
}

// The outer rectangle of a window of the given style whose client area is (x, y, width, height).
RECT OuterRect(int style, int x, int y, int width, int height) {
    RECT rect = {x, y, x + width, y + height};
    // The other styles have no frame, so their outer and client rectangles are the same. With a
    // frame, left and top move outwards and can go negative, so callers must take right - left as
    // the width, not right alone. FALSE means there is no menu bar to allow for.
    if (style == koWindowStyle::Windowed) {
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    }
    return rect;
}

bool IsUnset(int value) {
    return value == koWindow::kUnset;
}

// The surface callbacks get back the pointer that GetGLSurface stored. A cast from void* makes no
// adjustment between base and derived class, so the stored pointer must have been a
// koWindowsWindow*.
koWindowsWindow* FromSurface(void* window) {
    return static_cast<koWindowsWindow*>(window);
}

} // namespace

koWindowsWindow::koWindowsWindow(koWindowsWindowSystem* owner) : koWindow(kPlatformWindows), windowSystem(owner) {}

// After Close the handle is already null and this does nothing, so the native window is not
// destroyed twice.
koWindowsWindow::~koWindowsWindow() {
    DestroyNative();
}

void koWindowsWindow::GetMinimumTrackSize(long* outerWidth, long* outerHeight) const {
    *outerWidth = 0;
    *outerHeight = 0;
    // Each limit works alone, and 0 means none. With a minimum width of 640 and no minimum height,
    // the outer width is 640 plus the frame and the outer height stays 0, which leaves the
    // system's own limit in force in WM_GETMINMAXINFO.
    if (minimumWidth > 0 || minimumHeight > 0) {
        const RECT outer = OuterRect(style, 0, 0, minimumWidth, minimumHeight);
        *outerWidth = (minimumWidth > 0) ? outer.right - outer.left : 0;
        *outerHeight = (minimumHeight > 0) ? outer.bottom - outer.top : 0;
    }
}

unsigned long koWindowsWindow::GetBackgroundColorRef() const {
    auto byte = [this](int channel) {
        return static_cast<uint32_t>(static_cast<int>(koColor::EncodeSrgb(backgroundColor[channel]) * 255.0f)) & 0xFF;
    };
    // A COLORREF keeps red in the lowest byte. Encoded channels of 1.0, 0.5 and 0.0 become 255,
    // 127 (127.5 cut off) and 0, which gives 0x007FFF.
    return byte(0) | (byte(1) << 8) | (byte(2) << 16);
}

int koWindowsWindow::InitializeWindow(koWindow* parent, const std::string& newTitle, int newStyle, int newX, int newY,
                                      int newWidth, int newHeight, koMonitor* newMonitor, int newState,
                                      const float* color) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    // This check is what makes the cast of the parent to koWindowsWindow further down valid.
    if (parent != nullptr && parent->GetPlatform() != platform) {
        return errors.RaiseError(koResult::kIncompatibleObject, __LINE__, this, kWin32WindowSourceFile);
    }
    if (handle != nullptr) {
        return errors.RaiseError(koResult::kInvalidState, __LINE__, this, kWin32WindowSourceFile); // already open
    }
    // The requested rectangle in 64 bits, so the kUnset sentinel and large sizes cannot wrap.
    const int64_t left = newX;
    const int64_t top = newY;
    const int64_t right = left + newWidth;
    const int64_t bottom = top + newHeight;
    // RECT holds 32-bit values. A left edge of 2147483647 with a width of 800 gives a right edge
    // of 2147484447, which is cut back to 2147483647 here, while the overlap test below still uses
    // the full 64-bit sums.
    const RECT request = {static_cast<LONG>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                          static_cast<LONG>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                          static_cast<LONG>(std::clamp<int64_t>(right, INT32_MIN, INT32_MAX)),
                          static_cast<LONG>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX))};
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    bool onScreen = true;
    // The nearest monitor is returned even when the request touches none, so the overlap has to be
    // tested separately. Touching edges count as on screen: with a screen from 0 to 1920, a left
    // edge of 1920 passes and 1921 does not. If the monitor cannot be read, the request is taken
    // as on screen.
    if (GetMonitorInfoW(MonitorFromRect(&request, MONITOR_DEFAULTTONEAREST), &info) != 0) {
        const RECT& screen = info.rcMonitor;
        onScreen = !(left > screen.right || right < screen.left || top > screen.bottom || bottom < screen.top);
    }
    // An off-screen request loses its style as well as its place: it becomes a framed window with
    // the default size, at a position the system picks.
    const int effectiveStyle = onScreen ? newStyle : static_cast<int>(koWindowStyle::Windowed);
    // This must come before the class is registered and the window created, because the members
    // backgroundColor and title are read there. A failure here returns before any native object
    // exists.
    const int code = koWindow::InitializeWindow(parent, newTitle, effectiveStyle, newX, newY, newWidth, newHeight,
                                                newMonitor, newState, color);
    if (code != koResult::kSuccess) {
        return errors.RaiseError(code, __LINE__, this, kWin32WindowSourceFile);
    }

    DWORD styleBits = StyleBits(effectiveStyle);
    if (newState == koWindowState::Maximized) {
        styleBits |= WS_MAXIMIZE;
    } else if (newState == koWindowState::Minimized) {
        styleBits |= WS_MINIMIZE;
    }
    HINSTANCE instance = static_cast<HINSTANCE>(windowSystem->GetModuleInstance());
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    // A device context of its own per window, so that one kept for OpenGL stays valid.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = koWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"IDI_ICON1");
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The class is shared, so its brush has the color of whichever window registered it first.
    // Windows with other colors are still painted correctly, because the window procedure answers
    // WM_ERASEBKGND with the window's own color.
    windowClass.hbrBackground = CreateSolidBrush(GetBackgroundColorRef());
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0) {
        DeleteObject(windowClass.hbrBackground); // the class exists already and keeps its own brush
    }

    // Client values in, outer values to the system; unset or off-screen values are the system's choice.
    const bool systemPlaces = !onScreen || IsUnset(newX) || IsUnset(newY);
    // Unset, zero and negative sizes fall back to the default, and large ones are capped at
    // kMaxCreateExtent. Width and height are decided separately, so one may be the default and the
    // other the caller's.
    const int clientWidth =
        (!onScreen || IsUnset(newWidth) || newWidth <= 0) ? kDefaultWidth : std::min(newWidth, kMaxCreateExtent);
    const int clientHeight =
        (!onScreen || IsUnset(newHeight) || newHeight <= 0) ? kDefaultHeight : std::min(newHeight, kMaxCreateExtent);
    // When the system places the window, 0 stands in for the position so that the unset marker
    // never enters the frame arithmetic. Only the width and height of the result are used then.
    const RECT outer =
        OuterRect(effectiveStyle, systemPlaces ? 0 : newX, systemPlaces ? 0 : newY, clientWidth, clientHeight);
    // One unset coordinate hands both to the system. For the popup styles the system takes
    // CW_USEDEFAULT as 0.
    const int createX = systemPlaces ? CW_USEDEFAULT : static_cast<int>(outer.left);
    const int createY = systemPlaces ? CW_USEDEFAULT : static_cast<int>(outer.top);
    // Without WS_CHILD the parent acts as owner: the new window stays above it and is destroyed
    // along with it.
    HWND parentHandle =
        (parent != nullptr) ? static_cast<HWND>(static_cast<koWindowsWindow*>(parent)->handle) : nullptr;
    const std::wstring wideTitle = koUtf8ToWide(title);
    handle = CreateWindowExW(0, kWindowClass, wideTitle.c_str(), styleBits, createX, createY, outer.right - outer.left,
                             outer.bottom - outer.top, parentHandle, nullptr, instance, nullptr);
    if (handle == nullptr) {
        return errors.RaiseError(koResult::kSuccess, __LINE__, this, kWin32WindowSourceFile);
    }
    const BOOL dark = TRUE;
    // The result is ignored because the dark title bar is cosmetic: a system that does not know
    // the attribute keeps its normal one.
    DwmSetWindowAttribute(static_cast<HWND>(handle), kImmersiveDarkMode, &dark, sizeof(dark));
    // SW_SHOWDEFAULT takes the show command the process was started with, so the second ShowWindow
    // is needed to bring the window into the requested state.
    ShowWindow(static_cast<HWND>(handle), SW_SHOWDEFAULT);
    UpdateWindow(static_cast<HWND>(handle));
    ShowWindow(static_cast<HWND>(handle), ShowCommand(newState));
    x = newX;
    y = newY;
    return errors.RaiseError(koResult::kSuccess, __LINE__, this, kWin32WindowSourceFile);
}

void koWindowsWindow::DestroyNative() {
    if (handle == nullptr) {
        return;
    }
    HWND closing = static_cast<HWND>(handle);
    // The handle is cleared before DestroyWindow because that call sends messages at once. The
    // window procedure then no longer finds this window and passes them to the default procedure,
    // so WM_DESTROY posts no quit message and no focus event reaches an object being closed.
    handle = nullptr;
    if (glDeviceContext != nullptr) {
        // The OpenGL context belongs to the window system and outlives this window, so it is
        // detached from the device context before that is given back.
        if (wglGetCurrentDC() == glDeviceContext) {
            wglMakeCurrent(nullptr, nullptr);
        }
        ReleaseDC(closing, static_cast<HDC>(glDeviceContext));
        glDeviceContext = nullptr;
    }
    DestroyWindow(closing);
}

void koWindowsWindow::Close() {
    koWindow::Close();
    DestroyNative();
}

// Without a native window nothing happens, not even the base class's record of the state. A value
// with no case, such as Closed, is recorded by the base class but leads to no ShowWindow call.
void koWindowsWindow::SetState(int newState) {
    HWND window = static_cast<HWND>(handle);
    if (window == nullptr) {
        return;
    }
    koWindow::SetState(newState);
    switch (newState) {
    case koWindowState::Visible:
        ShowWindow(window, SW_SHOW);
        break;
    case koWindowState::Hidden:
        ShowWindow(window, SW_HIDE);
        break;
    case koWindowState::Maximized:
        ShowWindow(window, SW_SHOWMAXIMIZED);
        break;
    case koWindowState::Minimized:
        ShowWindow(window, SW_SHOWMINIMIZED);
        break;
    default:
        break;
    }
    SetForegroundWindow(window);
    UpdateWindow(window);
}

int koWindowsWindow::GetState() const {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if (handle == nullptr || GetWindowPlacement(static_cast<HWND>(handle), &placement) == 0) {
        return koWindowState::Hidden;
    }
    // Visibility has to be tested apart from the placement, whose show command can still read as
    // normal for a hidden window. A minimized window counts as visible to the system, so it passes
    // this test and is told apart in the switch.
    if (IsWindowVisible(static_cast<HWND>(handle)) == 0) {
        return koWindowState::Hidden;
    }
    switch (placement.showCmd) {
    case SW_HIDE:
        return koWindowState::Hidden;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        return koWindowState::Minimized;
    case SW_SHOWMAXIMIZED:
        return koWindowState::Maximized;
    default:
        return koWindowState::Visible;
    }
}

bool koWindowsWindow::IsVisible() const {
    const int current = GetState();
    return handle != nullptr && current != koWindowState::Hidden && current != koWindowState::Minimized;
}

void koWindowsWindow::CaptureMouse() {
    if (handle != nullptr) {
        SetCapture(static_cast<HWND>(handle));
    }
}

// Releases whatever capture this thread holds, whichever window took it, so no handle is needed.
void koWindowsWindow::ReleaseMouse() {
    ReleaseCapture();
}

int koWindowsWindow::GetWidth() const {
    RECT client;
    if (handle == nullptr || GetClientRect(static_cast<HWND>(handle), &client) == 0) {
        return 0;
    }
    return client.right - client.left;
}

int koWindowsWindow::GetHeight() const {
    RECT client;
    if (handle == nullptr || GetClientRect(static_cast<HWND>(handle), &client) == 0) {
        return 0;
    }
    return client.bottom - client.top;
}

// Converts in place, with y counted upwards from the bottom of the client area. In a client area
// 600 high, a point 100 below the top becomes 500, and the top edge becomes 600. Both values
// become 0 if the conversion fails, and a null pointer leaves the other value untouched.
void koWindowsWindow::ScreenToLocal(int* screenX, int* screenY) const {
    if (screenX == nullptr || screenY == nullptr) {
        return;
    }
    POINT point = {*screenX, *screenY};
    if (handle == nullptr || ScreenToClient(static_cast<HWND>(handle), &point) == 0) {
        *screenX = 0;
        *screenY = 0;
        return;
    }
    *screenX = point.x;
    *screenY = GetHeight() - point.y;
}

void koWindowsWindow::SetTitle(const std::string& newTitle) {
    koWindow::SetTitle(newTitle);
    if (handle != nullptr) {
        SetWindowTextW(static_cast<HWND>(handle), koUtf8ToWide(title).c_str());
    }
}

void koWindowsWindow::SetWindowPosition(int newX, int newY) {
    if (handle == nullptr) {
        return;
    }
    koWindow::SetWindowPosition(newX, newY);
    // The zero size does not matter because only left and top are used. With a frame 8 wide at the
    // left and 31 high at the top, a client position of (100, 100) puts the outer corner at (92,
    // 69).
    const RECT outer = OuterRect(style, newX, newY, 0, 0);
    SetWindowPos(static_cast<HWND>(handle), nullptr, outer.left, outer.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

void koWindowsWindow::SetWindowSize(int newWidth, int newHeight) {
    if (handle == nullptr) {
        return;
    }
    koWindow::SetWindowSize(newWidth, newHeight);
    const RECT outer = OuterRect(style, 0, 0, newWidth, newHeight);
    SetWindowPos(static_cast<HWND>(handle), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOMOVE);
}

bool koWindowsWindow::SetWindowStyle(int newStyle) {
    HWND window = static_cast<HWND>(handle);
    if (window == nullptr) {
        return false;
    }
    // Read before the base call, which may replace style. The Fullscreen branch needs the old
    // value to tell whether there is a windowed rectangle to save.
    const int previousStyle = style;
    if (!koWindow::SetWindowStyle(newStyle)) {
        return false;
    }
    if (style != newStyle) {
        return true; // not a style: nothing done
    }
    int showCommand = SW_SHOW;
    if (newStyle == koWindowStyle::Windowed) {
        // The whole style word is replaced, so WS_VISIBLE has to be included or the window would
        // be marked hidden. The system picks up the new frame only through SWP_FRAMECHANGED in the
        // call that follows.
        SetWindowLongPtrW(window, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        const RECT outer = OuterRect(koWindowStyle::Windowed, windowedX, windowedY, windowedWidth, windowedHeight);
        SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER);
        showCommand = savedShowCommand;
    } else if (newStyle == koWindowStyle::Fullscreen) {
        // The client rectangle and show command that Windowed returns to, saved only when leaving Windowed (a
        // switch from Borderless keeps what Windowed had).
        RECT client;
        POINT origin = {0, 0};
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        if (previousStyle == koWindowStyle::Windowed && GetClientRect(window, &client) != 0 &&
            ClientToScreen(window, &origin) != 0) {
            // Position and size are saved as client values, the form OuterRect expects on the way
            // back, so a round trip does not grow the window by its frame.
            windowedX = origin.x;
            windowedY = origin.y;
            windowedWidth = client.right - client.left;
            windowedHeight = client.bottom - client.top;
            if (GetWindowPlacement(window, &placement) != 0) {
                savedShowCommand = static_cast<int>(placement.showCmd);
            }
        }
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        // A monitor already set is kept. Otherwise the one nearest the window is used, and if none
        // is found the window loses its frame but keeps its place and size.
        if (monitor == nullptr) {
            monitor = windowSystem->GetMonitorFromWindow(this);
        }
        if (monitor != nullptr) {
            // Through the virtual operations, so the handler hears the move and the resize.
            SetLocation(monitor->originX, monitor->originY);
            SetSize(monitor->logicalWidth, monitor->logicalHeight);
        }
    } else {
        // The outer rectangle stays as it is, so when a frame disappears the client area grows to
        // fill the space it took.
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    ShowWindow(window, showCommand);
    SetForegroundWindow(window);
    return true;
}

// The device context is fetched on the first call and reused until DestroyNative. After that
// makeCurrent returns false and swapBuffers does nothing, but the surface still points at this
// object and must not be used once the object is gone.
int koWindowsWindow::GetGLSurface(koGLSurface* surface) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (surface == nullptr) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, this, kWin32WindowSourceFile);
    }
    if (handle == nullptr) {
        return errors.RaiseError(koResult::kMissingCurrentObject, __LINE__, this, kWin32WindowSourceFile);
    }
    if (glDeviceContext == nullptr) {
        HDC deviceContext = GetDC(static_cast<HWND>(handle));
        // PrepareOpenGL raises its own error, so its code is passed on without being raised again.
        // The device context is kept only on success, so a later call starts afresh.
        const int code = (deviceContext != nullptr)
                             ? windowSystem->PrepareOpenGL(deviceContext)
                             : errors.RaiseError(koResult::kPlatformCallFailed, __LINE__, this, kWin32WindowSourceFile);
        if (code != koResult::kSuccess) {
            if (deviceContext != nullptr) {
                ReleaseDC(static_cast<HWND>(handle), deviceContext);
            }
            return code;
        }
        glDeviceContext = deviceContext;
    }
    surface->window = this;
    surface->makeCurrent = [](void* window) {
        koWindowsWindow* self = FromSurface(window);
        return self->glDeviceContext != nullptr && self->windowSystem->MakeOpenGLCurrent(self->glDeviceContext);
    };
    surface->swapBuffers = [](void* window) {
        if (void* deviceContext = FromSurface(window)->glDeviceContext) {
            SwapBuffers(static_cast<HDC>(deviceContext));
        }
    };
    surface->getDrawableSize = [](void* window, int* width, int* height) {
        *width = FromSurface(window)->GetWidth();
        *height = FromSurface(window)->GetHeight();
    };
    surface->setSwapInterval = koSetWglSwapInterval;
    return koResult::kSuccess;
}

// A Win32 window keeps the icon its window class was registered with; the file is still read, so that a missing
// or unreadable icon is reported alike on every platform.
int koSetWindowIconFromFile(koWindow* window, const std::string& file) {
    if (window == nullptr) {
        return koResult::kInvalidArgument;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // stbi_info reads just the image header, so a file with a good header but damaged pixel data
    // still passes.
    if (stbi_info(file.c_str(), &width, &height, &channels) == 0) {
        return koResult::kOpenFileFailed;
    }
    return koResult::kSuccess;
}
