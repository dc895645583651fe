// Platform-neutral engine window: the stored rectangles, state and style, and the handler notifications.
// Main thread only.
#include "kos_window.h"

#include "kos_error_system.h"
#include "kos_gl_surface.h"
#include "kos_monitor.h"

#include <cmath>

namespace {
// Passed to RaiseError next to __LINE__, so a reported code can be traced to the call that raised
// it.
constexpr const char* kWindowSourceFile = "kos_window";
} // namespace

// Handler and window point at each other, so whichever is destroyed first clears the other's
// pointer. This is the handler's half; a handler attached to no window has nothing to undo.
koWindowEventHandler::~koWindowEventHandler() {
    if (window != nullptr) {
        window->eventHandler = nullptr;
    }
}

koWindow::koWindow(int32_t platform) : koWindowSystemObject("WINDOW", platform) {}

// Detaches the handler so that its window pointer does not outlive this object. The handler itself
// is not deleted here.
koWindow::~koWindow() {
    AttachEventHandler(nullptr);
}

// Takes the window's rectangle from the monitor's origin and physical size, or kUnset for all four
// values when there is no monitor, then runs the long overload with a visible state and an opaque
// black background.
int koWindow::InitializeWindow(koWindow* parent, const std::string& newTitle, int newStyle, koMonitor* newMonitor) {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const int originX = (newMonitor != nullptr) ? newMonitor->originX : kUnset;
    const int originY = (newMonitor != nullptr) ? newMonitor->originY : kUnset;
    const int sizeX = (newMonitor != nullptr) ? newMonitor->physicalWidth : kUnset;
    const int sizeY = (newMonitor != nullptr) ? newMonitor->physicalHeight : kUnset;
    const int code = InitializeWindow(parent, newTitle, newStyle, originX, originY, sizeX, sizeY, newMonitor,
                                      koWindowState::Visible, black);
    return koErrorSystem::GetInstance().RaiseError(code, __LINE__, this, kWindowSourceFile);
}

int koWindow::InitializeWindow(koWindow* parent, const std::string& newTitle, int newStyle, int newX, int newY,
                               int newWidth, int newHeight, koMonitor* newMonitor, int newState, const float* color) {
    // The qualified call runs this class's SetTitle even if a derived class overrides it, so only
    // the stored text changes here.
    koWindow::SetTitle(newTitle);
    // The current and the windowed rectangle start out equal whatever the style; they part once
    // the window is moved or resized in a style other than Windowed.
    x = windowedX = newX;
    y = windowedY = newY;
    width = windowedWidth = newWidth;
    height = windowedHeight = newHeight;
    style = newStyle;
    state = newState;
    monitor = newMonitor;
    // A null color keeps the background already stored; otherwise four floats are read.
    if (color != nullptr) {
        for (int i = 0; i < 4; ++i) {
            backgroundColor[i] = color[i];
        }
    }
    return koErrorSystem::GetInstance().RaiseError(0, __LINE__, this, kWindowSourceFile);
}

void koWindow::Close() {
    if (state == koWindowState::Closed) {
        return;
    }
    // The state changes before the handler is told, so a handler that calls Close again returns at
    // the check above and is notified once.
    state = koWindowState::Closed;
    if (eventHandler != nullptr) {
        eventHandler->OnCloseWindow();
    }
}

// Stores the state without telling the handler. After Closed is set this way, Close returns early
// and OnCloseWindow is not sent.
void koWindow::SetState(int newState) {
    state = newState;
}

int koWindow::GetState() const {
    return state;
}

// The new size is stored before the handler runs, so a handler that reads the window sees the new
// values.
void koWindow::SetSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    if (eventHandler != nullptr) {
        eventHandler->OnResizeWindow(newWidth, newHeight);
    }
    // Runs after the notification and also records the size as the windowed one when the style is
    // Windowed.
    SetWindowSize(newWidth, newHeight);
}

// Follows the same order as SetSize: store, notify, then let SetWindowPosition update the windowed
// position.
void koWindow::SetLocation(int newX, int newY) {
    x = newX;
    y = newY;
    if (eventHandler != nullptr) {
        eventHandler->OnMoveWindow(newX, newY);
    }
    SetWindowPosition(newX, newY);
}

void koWindow::SetTitle(const std::string& newTitle) {
    title = newTitle;
}

void koWindow::OnMoveResizeStart() {
    movingOrSizing = true;
    if (eventHandler != nullptr) {
        eventHandler->OnStartMoveResize();
    }
}

void koWindow::OnMoveResizeEnd() {
    movingOrSizing = false;
    if (eventHandler != nullptr) {
        eventHandler->OnEndMoveResize();
    }
}

bool koWindow::SetWindowStyle(int newStyle) {
    // Asking for the current style returns false, which tells the caller that nothing changed.
    if (newStyle == style) {
        return false;
    }
    if (newStyle == koWindowStyle::Windowed || newStyle == koWindowStyle::Fullscreen ||
        newStyle == koWindowStyle::Borderless) {
        style = newStyle;
    }
    return true;
}

void koWindow::SetWindowSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    // Other styles leave the windowed size alone, so it survives a spell in fullscreen: after 800
    // x 600 windowed, a fullscreen 1920 x 1080 changes width and height while windowedWidth and
    // windowedHeight stay 800 and 600.
    if (style == koWindowStyle::Windowed) {
        windowedWidth = newWidth;
        windowedHeight = newHeight;
    }
}

void koWindow::SetMinimumSize(int minWidth, int minHeight) {
    // Negative minimums become 0. The limits are only stored here; the current size is not
    // adjusted to them.
    minimumWidth = std::max(minWidth, 0);
    minimumHeight = std::max(minHeight, 0);
}

void koWindow::SetWindowPosition(int newX, int newY) {
    x = newX;
    y = newY;
    if (style == koWindowStyle::Windowed) {
        windowedX = newX;
        windowedY = newY;
    }
}

int koWindow::GetGLSurface(koGLSurface* surface) {
    // This class has no surface to give: either way the result is an error code, and the caller's
    // surface is not touched.
    const int code = (surface == nullptr) ? koResult::kInvalidArgument : koResult::kNotSupported;
    return koErrorSystem::GetInstance().RaiseError(code, __LINE__, this, kWindowSourceFile);
}

void koWindow::AttachEventHandler(koWindowEventHandler* handler) {
    // The old handler is released first. When the same handler is attached again, its window
    // pointer is cleared here and set back below.
    if (eventHandler != nullptr) {
        eventHandler->window = nullptr;
    }
    // A handler serves one window: taken from another, that window forgets it (or it would keep a pointer the
    // handler no longer clears when it is destroyed).
    if (handler != nullptr && handler->window != nullptr && handler->window != this) {
        handler->window->eventHandler = nullptr;
    }
    if (handler != nullptr) {
        handler->window = this;
    }
    eventHandler = handler;
}

int koWindow::GetScaledWidth() const {
    // Rounds to the nearest integer, halves away from zero: a width of 801 at scale 1.5 is 1201.5
    // and gives 1202.
    return static_cast<int>(std::lround(static_cast<double>(GetWidth()) * horizontalScale));
}

int koWindow::GetScaledHeight() const {
    return static_cast<int>(std::lround(static_cast<double>(GetHeight()) * verticalScale));
}

void koWindow::OnActivate() {
    active = true;
    if (eventHandler != nullptr) {
        eventHandler->OnActivate();
    }
}

void koWindow::OnDeactivate() {
    active = false;
    if (eventHandler != nullptr) {
        eventHandler->OnDeactivate();
    }
}

void koWindow::OnCloseWindow() {
    Close();
}

// Unlike SetLocation, this does not go through SetWindowPosition, so the windowed position keeps
// its old value even in the Windowed style.
void koWindow::OnMoveWindow(int newX, int newY) {
    x = newX;
    y = newY;
    if (eventHandler != nullptr) {
        eventHandler->OnMoveWindow(newX, newY);
    }
}

// Likewise updates only the current size and leaves the windowed size as it was.
void koWindow::OnResizeWindow(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    if (eventHandler != nullptr) {
        eventHandler->OnResizeWindow(newWidth, newHeight);
    }
}
