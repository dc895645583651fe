// The window system on Windows: module instance, display survey, cursor, message pump and the window procedure
// shared by every engine window. Main thread only.
#include "kos_win32_window_system.h"

#include "kos_error_system.h"
#include "kos_raw_input_system.h"
#include "kos_text_encoding.h"
#include "kos_wgl_context.h"
#include "kos_win32_window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

namespace {

// Pumps the thread's messages and routes them to the engine's windows and input system, while
// keeping the lists of windows and monitors and the one OpenGL context the windows share.
// ProcessMessages dispatches to koWindowProcedure, which reaches the window system through its
// singleton, looks the window up by handle, and calls that window's event methods or the input
// handlers. ConnectInstance must run before NewWindow, which refuses to work without a module
// instance. The first window that needs OpenGL creates the context, and later windows are given
// its pixel format.
constexpr const char* kWin32WindowSystemSourceFile = "kos_windows_window_system";

// SurveyMonitors passes its own object through data. Returning TRUE keeps the enumeration going to
// the next display.
BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    reinterpret_cast<koWindowsWindowSystem*>(data)->RecordMonitor(monitor);
    return TRUE;
}

LPCWSTR SystemCursor(int shape) {
    switch (shape) {
    case koCursorShape::Hand:
        return IDC_HAND;
    case koCursorShape::Move:
        return IDC_SIZEALL;
    case koCursorShape::UpArrow:
        return IDC_UPARROW;
    case koCursorShape::Pin:
        return MAKEINTRESOURCEW(32671);
    case koCursorShape::Help:
        return IDC_HELP;
    case koCursorShape::Forbidden:
        return IDC_NO;
    default:
        return IDC_ARROW;
    }
}

// The input system's handlers for the ordinary window messages; false for messages that are not input.
bool DispatchInputMessage(koWindowsInputSystem* input, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        // Bit 31 is set when the key goes up, and bit 30 when it was already down before the
        // message. So 0x40000001 is a held key repeating, and 0xC0000001 is a release, for which
        // repeat is also true.
        const bool up = (static_cast<uint32_t>(lParam) & 0x80000000u) != 0;
        const bool repeat = (static_cast<uint32_t>(lParam) & 0x40000000u) != 0;
        input->OnKeyMessage(static_cast<int>(wParam & 0xFF), !up, repeat);
        // Returning true also keeps the WM_SYSKEY messages from DefWindowProcW, so its own
        // handling of Alt combinations does not run for them.
        return true;
    }
    case WM_MOUSEMOVE: {
        POINT screen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // This reads where the cursor is now, which may be later than the message. If it fails,
        // the message's client point is converted instead. The coordinates are signed, since a
        // window that has captured the mouse can get points left of or above its client area.
        if (GetCursorPos(&screen) == 0) {
            ClientToScreen(window, &screen);
        }
        input->OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), screen.x, screen.y);
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
        int button = 0;
        if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) {
            button = 1;
        } else if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP) {
            button = 2;
        }
        input->OnMouseButton(button, down);
        return true;
    }
    case WM_MOUSEWHEEL:
        // The delta is passed on unscaled and signed: one ordinary wheel notch is 120, positive
        // when turned away from the user.
        input->OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    default:
        return false;
    }
}

} // namespace

// The one window procedure of the engine's window class. Messages for a window the window system does not list
// (as during CreateWindowExW, before the handle is stored) go to the default procedure.
LRESULT CALLBACK koWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    koWindowSystem* system = koWindowSystem::GetInstance();
    // The platform check is what makes the cast below valid.
    if (system == nullptr || system->GetPlatform() != kPlatformWindows) {
        return DefWindowProcW(handle, message, wParam, lParam);
    }
    auto* windows = static_cast<koWindowsWindowSystem*>(system);
    koWindowsWindow* window = windows->FindWindowByHandle(handle);
    if (window == nullptr) {
        return DefWindowProcW(handle, message, wParam, lParam);
    }
    // May be null, so the code below tests it before each use.
    auto* input = static_cast<koWindowsInputSystem*>(windows->GetInputSystem());
    // This stands before the switch because most of its cases return at once.
    if (message == WM_MOVE || message == WM_SIZE || message == WM_SETFOCUS || message == WM_KILLFOCUS ||
        message == WM_SHOWWINDOW || message == WM_PAINT) {
        windows->NoteWindowEvent(); // shown, moved, resized, focus or exposed: the next frame is drawn
    }
    switch (message) {
    // DestroyNative clears the stored handle first, so its own WM_DESTROY never gets here. This
    // case serves a window destroyed while its handle is still stored, for example together with
    // its owner.
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
        // The casts keep the sign, since positions left of or above the primary monitor are
        // negative: 0xFF9C is 65436 unsigned but means -100.
        window->OnMoveWindow(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_SIZE:
        // While the user drags the frame, sizes are held back, and WM_EXITSIZEMOVE reports the
        // final one.
        if (!window->IsMovingOrSizing()) {
            window->OnResizeWindow(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        long outerWidth = 0;
        long outerHeight = 0;
        window->GetMinimumTrackSize(&outerWidth, &outerHeight);
        // The system has already filled in its own minimum, and the larger value wins. A system
        // minimum of 136 stays when the window has no limit (0), and becomes 656 when the window
        // asks for 656.
        limits->ptMinTrackSize.x = std::max(limits->ptMinTrackSize.x, outerWidth);
        limits->ptMinTrackSize.y = std::max(limits->ptMinTrackSize.y, outerHeight);
        return 0;
    }
    case WM_SETFOCUS:
        window->OnActivate();
        return 0;
    case WM_KILLFOCUS:
        window->OnDeactivate();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return DefWindowProcW(handle, message, wParam, lParam);
    }
    case WM_CLOSE:
        // The message must not reach DefWindowProcW, which would destroy the native window itself.
        window->OnCloseWindow(); // closes once, telling the handler once
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(handle, &client);
        // The window's own color is used because the class brush is shared by all the windows. The
        // brush has to be deleted after each erase or GDI objects would pile up, and returning 1
        // tells the system that the background is done.
        HBRUSH brush = CreateSolidBrush(window->GetBackgroundColorRef());
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_SETCURSOR:
        // The system asks again as the mouse moves, so the chosen shape has to be set anew each
        // time. Outside the client area the default procedure supplies the resize arrows.
        if (LOWORD(lParam) == HTCLIENT) {
            windows->SetCursorShape(windows->GetCursorShape());
            return 1;
        }
        return DefWindowProcW(handle, message, wParam, lParam);
    // The system uses the low four bits of the command itself, so they are masked off before
    // comparing: 0xF105 becomes 0xF100, which is SC_KEYMENU.
    case WM_SYSCOMMAND:
        // Alt or F10 alone would open the window menu and stall the frame loop.
        if ((wParam & 0xFFF0) == SC_KEYMENU && static_cast<int64_t>(lParam) < 0x10000) {
            return 0;
        }
        return DefWindowProcW(handle, message, wParam, lParam);
    case WM_INPUT:
        // Without backgroundInput, raw input counts only while this window is active.
        if (input != nullptr && (input->backgroundInput || window->IsActive())) {
            return input->ProcessRawInput(reinterpret_cast<void*>(lParam));
        }
        return 0;
    case WM_ENTERSIZEMOVE:
        window->OnMoveResizeStart();
        return 0;
    case WM_EXITSIZEMOVE: {
        RECT client;
        // The size is reported directly, bypassing the test in WM_SIZE, and before
        // OnMoveResizeEnd. It is also reported after a plain move, so the handler may get an
        // unchanged size.
        if (GetClientRect(handle, &client) != 0) {
            window->OnResizeWindow(client.right - client.left, client.bottom - client.top);
        }
        window->OnMoveResizeEnd();
        return 0;
    }
    default:
        break;
    }
    // Input comes after the switch, so messages with a case above that returns never get here.
    // What the input system does not take goes to the default procedure.
    if (input != nullptr && DispatchInputMessage(input, handle, message, wParam, lParam)) {
        return 0;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

koWindowsWindowSystem::koWindowsWindowSystem() : koWindowSystem(kPlatformWindows) {}

koWindowsWindowSystem::~koWindowsWindowSystem() {
    // The order matters: the mouse clip is restored first, then the native windows go, detaching
    // the OpenGL context from their device contexts, and only then is the context deleted.
    ReleaseCursor();
    for (int i = 0; i < windows.GetCount(); ++i) {
        static_cast<koWindowsWindow*>(windows[i])->DestroyNative();
    }
    koWglContext context = {static_cast<HGLRC>(glContext), glPixelFormat};
    koDeleteWglContext(&context);
}

int koWindowsWindowSystem::PrepareOpenGL(void* deviceContext) {
    HDC windowDc = static_cast<HDC>(deviceContext);
    // A context can be made current only on a device context with a matching pixel format, so each
    // later window is given the format chosen for the first.
    if (glContext != nullptr) {
        const koWglContext context = {static_cast<HGLRC>(glContext), glPixelFormat};
        const bool ready = koSetWglPixelFormat(windowDc, context);
        return koErrorSystem::GetInstance().RaiseError(ready ? koResult::kSuccess : koResult::kContextCurrentFailed,
                                                       __LINE__, this, kWin32WindowSystemSourceFile,
                                                       "the window has a pixel format OpenGL cannot draw with");
    }
    koWglContext created;
    std::string reason;
    // Asks for OpenGL 4.3. On failure nothing is stored, so the next call tries to create the
    // context again.
    const int code = koCreateWglContext(windowDc, static_cast<HINSTANCE>(moduleInstance), 4, 3, &created, &reason);
    if (code != koResult::kSuccess) {
        return koErrorSystem::GetInstance().RaiseError(code, __LINE__, this, kWin32WindowSystemSourceFile,
                                                       reason.c_str());
    }
    glContext = created.context;
    glPixelFormat = created.pixelFormat;
    return koResult::kSuccess;
}

// One context serves all the windows, so making it current for one window takes it from the one
// drawn before. Returns false until PrepareOpenGL has created it.
bool koWindowsWindowSystem::MakeOpenGLCurrent(void* deviceContext) const {
    return glContext != nullptr && wglMakeCurrent(static_cast<HDC>(deviceContext), static_cast<HGLRC>(glContext));
}

void koWindowsWindowSystem::ConnectInstance(void* instance) {
    // This has to happen before any window is created or monitor measured, or the system may
    // report scaled coordinates instead of real pixels.
    SetProcessDPIAware();
    // The argument is a pointer to an HINSTANCE, not the handle itself. Null selects the module of
    // the running executable.
    moduleInstance = (instance != nullptr) ? *static_cast<HINSTANCE*>(instance) : GetModuleHandleW(nullptr);
}

// The new object has no native window yet; its InitializeWindow creates one. On failure *out is
// left null, provided out itself is not null.
int koWindowsWindowSystem::NewWindow(koWindow** out) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (out == nullptr) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, this, kWin32WindowSystemSourceFile);
    }
    *out = nullptr;
    if (moduleInstance == nullptr) {
        return errors.RaiseError(koResult::kMissingCurrentObject, __LINE__, this, kWin32WindowSystemSourceFile);
    }
    *out = windows.New<koWindowsWindow>(this);
    return errors.RaiseError((*out != nullptr) ? koResult::kSuccess : koResult::kOutOfMemory, __LINE__, this,
                             kWin32WindowSystemSourceFile);
}

koWindowsWindow* koWindowsWindowSystem::FindWindowByHandle(void* handle) const {
    for (int i = 0; i < windows.GetCount(); ++i) {
        auto* window = static_cast<koWindowsWindow*>(windows[i]);
        // Windows that are closed or not yet initialized have a null handle and are skipped, so
        // looking up null finds nothing.
        if (window->GetHandle() != nullptr && window->GetHandle() == handle) {
            return window;
        }
    }
    return nullptr;
}

void koWindowsWindowSystem::SetCursorPosition(int screenX, int screenY) {
    SetCursorPos(screenX, screenY);
}

void koWindowsWindowSystem::ConfineCursor(koWindow* window) {
    // A second call while confined must stop here, or it would save the engine's own clip as the
    // one to restore.
    if (cursorConfined || window == nullptr || window->GetPlatform() != platform) {
        return;
    }
    koWindowSystem::ConfineCursor(window);
    RECT saved;
    if (GetClipCursor(&saved) != 0) {
        savedClip[0] = saved.left;
        savedClip[1] = saved.top;
        savedClip[2] = saved.right;
        savedClip[3] = saved.bottom;
    }
    HWND handle = static_cast<HWND>(static_cast<koWindowsWindow*>(window)->GetHandle());
    RECT client;
    if (handle == nullptr || GetClientRect(handle, &client) == 0) {
        return;
    }
    // ClipCursor wants screen coordinates, so both corners are converted: an 800 by 600 client
    // area at (100, 130) gives (100, 130, 900, 730). The clip is fixed at this moment and does not
    // follow the window if it moves.
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    MapWindowPoints(handle, nullptr, &corners[0], 1);
    MapWindowPoints(handle, nullptr, &corners[1], 1);
    const RECT clip = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    ClipCursor(&clip);
}

void koWindowsWindowSystem::ReleaseCursor() {
    // Without a confinement there is no saved rectangle to restore, so the destructor can call
    // this at any time.
    if (!cursorConfined) {
        return;
    }
    koWindowSystem::ReleaseCursor();
    const RECT clip = {savedClip[0], savedClip[1], savedClip[2], savedClip[3]};
    ClipCursor(&clip);
}

void koWindowsWindowSystem::SetCursorVisible(bool visible) {
    koWindowSystem::SetCursorVisible(visible);
    HCURSOR current = GetCursor();
    // ShowCursor counts: repeat until the count is on the wanted side of zero, whatever was counted before.
    if (visible) {
        // From a count of -2 the calls return -1 and then 0, and the loop ends. At least one call
        // is made, so showing twice raises the count further, and the loop for hiding takes it all
        // back down.
        while (ShowCursor(TRUE) < 0) {
        }
        SetCursor(current);
    } else {
        while (ShowCursor(FALSE) >= 0) {
        }
    }
}

void koWindowsWindowSystem::SetCursorShape(int shape) {
    koWindowSystem::SetCursorShape(shape);
    // System cursors are shared, so the loaded one must not be destroyed.
    SetCursor(LoadCursorW(nullptr, SystemCursor(shape)));
}

koMonitor* koWindowsWindowSystem::NewMonitor() {
    return monitors.New<koWindowsMonitor>();
}

int koWindowsWindowSystem::SurveyMonitors() {
    koWindowSystem::SurveyMonitors();
    koErrorSystem& errors = koErrorSystem::GetInstance();
    // The callback runs inside this call, so every record is up to date when it returns.
    if (EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, reinterpret_cast<LPARAM>(this)) == 0) {
        return errors.RaiseError(koResult::kMonitorEnumerationFailed, __LINE__, this, kWin32WindowSystemSourceFile);
    }
    return errors.RaiseError(koResult::kSuccess, __LINE__, this, kWin32WindowSystemSourceFile);
}

void koWindowsWindowSystem::RecordMonitor(void* monitorHandle) {
    koWindowsMonitor* record = nullptr;
    // A known display keeps its record, so a window's monitor pointer stays valid and sees the new
    // values after another survey.
    for (int i = 0; i < monitors.GetCount() && record == nullptr; ++i) {
        auto* candidate = static_cast<koWindowsMonitor*>(monitors[i]);
        if (candidate->handle == monitorHandle) {
            record = candidate;
        }
    }
    if (record == nullptr) {
        record = static_cast<koWindowsMonitor*>(NewMonitor());
    }
    MONITORINFOEXW info = {};
    // The size of the extended structure is what tells the system to fill in szDevice, which is
    // needed below to read the display mode.
    info.cbSize = sizeof(info);
    // Returning here leaves found unset by this call, and GetMonitorFromWindow passes over records
    // that are not found.
    if (record == nullptr || GetMonitorInfoW(static_cast<HMONITOR>(monitorHandle), &info) == 0) {
        return;
    }
    record->handle = monitorHandle;
    record->deviceName = koWideToUtf8(info.szDevice);
    record->originX = info.rcMonitor.left;
    record->originY = info.rcMonitor.top;
    record->logicalWidth = info.rcMonitor.right - info.rcMonitor.left;
    record->logicalHeight = info.rcMonitor.bottom - info.rcMonitor.top;
    // A display whose mode cannot be read counts its logical size as physical (scale 1).
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    const bool modeKnown = EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) != 0 &&
                           mode.dmPelsWidth > 0 && mode.dmPelsHeight > 0;
    record->physicalWidth = modeKnown ? static_cast<int>(mode.dmPelsWidth) : record->logicalWidth;
    record->physicalHeight = modeKnown ? static_cast<int>(mode.dmPelsHeight) : record->logicalHeight;
    // The scale is logical size over physical: 1920 logical on 2880 physical pixels gives about
    // 0.67. The test for zero guards the division.
    record->horizontalScale = (record->physicalWidth > 0)
                                  ? static_cast<float>(record->logicalWidth) / static_cast<float>(record->physicalWidth)
                                  : 1.0f;
    record->verticalScale = (record->physicalHeight > 0)
                                ? static_cast<float>(record->logicalHeight) / static_cast<float>(record->physicalHeight)
                                : 1.0f;
    record->found = true;
}

koMonitor* koWindowsWindowSystem::GetMonitorFromWindow(koWindow* window) {
    // The survey runs before the arguments are checked, so the monitor list is refreshed even when
    // the result is null.
    SurveyMonitors();
    if (window == nullptr || window->GetPlatform() != platform) {
        return nullptr;
    }
    HWND handle = static_cast<HWND>(static_cast<koWindowsWindow*>(window)->GetHandle());
    if (handle == nullptr) {
        return nullptr;
    }
    HMONITOR nearest = MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST);
    for (int i = 0; i < monitors.GetCount(); ++i) {
        auto* monitor = static_cast<koWindowsMonitor*>(monitors[i]);
        if (monitor->found && monitor->handle == nearest) {
            return monitor;
        }
    }
    return nullptr;
}

void koWindowsWindowSystem::WaitForMessages(int32_t milliseconds) {
    // A negative time becomes 0. Cast directly, -1 would be 0xFFFFFFFF, which means wait forever.
    const DWORD wait = static_cast<DWORD>(std::max(milliseconds, 0));
    // MWMO_INPUTAVAILABLE makes the call return for messages that were already seen but not
    // removed, which would otherwise be slept through.
    MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

int koWindowsWindowSystem::ProcessMessages() {
    MSG message;
    // Empties the queue for all windows of this thread without waiting. A dispatch can take long:
    // while the user drags or resizes a window, the system runs its own loop inside it and returns
    // when the drag ends.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return koResult::kSuccess;
}
