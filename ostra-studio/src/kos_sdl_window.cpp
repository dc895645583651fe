// An engine window on the SDL desktop: creation for OpenGL, style switching with desktop fullscreen, state,
// placement in client coordinates, and the OpenGL surface callbacks. Main thread only.
#include "kos_sdl_window.h"
#include "kos_window_icon.h"

#include "kos_error_system.h"
#include "kos_gl_surface.h"
#include "kos_sdl_window_system.h"

#include <SDL.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>

namespace {

// Keeps an SDL window and its OpenGL context in step with the style, state and placement held by
// the base koWindow. InitializeWindow chooses a style and rectangle from the surveyed monitors and
// opens the native window. GetGLSurface makes the context on first use and hands out the free
// functions below as callbacks, with the window itself as their opaque handle. The setters pass a
// change to the base class first and then to SDL. sdlWindow is null before a successful
// InitializeWindow and again after Close, so methods test it before they touch SDL.
constexpr const char* kSdlWindowSourceFile = "kos_sdl_window";

// OpenGL 4.3 core, 24-bit depth, 8-bit stencil, double buffered, never a multisampled visual. Set before the
// window is created (X11 picks the visual then) and again before the context is made.
void SetGLAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

// The cast checks nothing and adjusts nothing, so the handle must have been made from a
// koSdlWindow pointer, as GetGLSurface does with this.
koSdlWindow* FromHandle(void* handle) {
    return static_cast<koSdlWindow*>(handle);
}

// Both parts are tested because SDL takes a null context as a request to release the current one
// and reports success. A surface used after Close therefore gets false here. The koSdlWindow
// object itself must still exist.
bool MakeCurrent(void* handle) {
    koSdlWindow* window = FromHandle(handle);
    return window->GetSdlWindow() != nullptr && window->GetGLContext() != nullptr &&
           SDL_GL_MakeCurrent(window->GetSdlWindow(), window->GetGLContext()) == 0;
}

void SwapBuffers(void* handle) {
    if (SDL_Window* sdlWindow = FromHandle(handle)->GetSdlWindow()) {
        SDL_GL_SwapWindow(sdlWindow);
    }
}

// The size is in pixels, as a GL viewport needs it, while GetWidth and GetHeight use window units.
// Without a native window both values are 0, and either pointer may be null.
void GetDrawableSize(void* handle, int* width, int* height) {
    int drawableWidth = 0;
    int drawableHeight = 0;
    if (SDL_Window* sdlWindow = FromHandle(handle)->GetSdlWindow()) {
        SDL_GL_GetDrawableSize(sdlWindow, &drawableWidth, &drawableHeight);
    }
    if (width != nullptr) {
        *width = drawableWidth;
    }
    if (height != nullptr) {
        *height = drawableHeight;
    }
}

// SDL applies the interval to the context current on the calling thread, so MakeCurrent has to
// come first. An interval the driver does not support gives false.
bool SetSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

bool IsUnset(int value) {
    return value == koWindow::kUnset;
}

// The centred value carries the display in its low bits: kUnset on display 1 becomes 0x2FFF0001. A
// set coordinate passes through unchanged.
int SdlPosition(int value, int displayIndex) {
    return IsUnset(value) ? static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex)) : value;
}

// A window extent (px): kUnset or a non-positive request gives the default, kept within the monitor when known.
int ResolveExtent(int requested, int defaultExtent, int monitorExtent) {
    // Only the default is fitted to the monitor. With a default of 1280 and a monitor of 1024,
    // kUnset gives 1024, but a request of 3000 stays 3000. A monitor extent of 0 means unknown and
    // gives the full 1280.
    if (!IsUnset(requested) && requested > 0) {
        return requested;
    }
    return (monitorExtent > 0) ? std::min(defaultExtent, monitorExtent) : defaultExtent;
}

} // namespace

// InitializeWindow uses the owner without a null test, so it must be valid by then.
koSdlWindow::koSdlWindow(koSdlWindowSystem* owner) : koWindow(kPlatformSdlDesktop), windowSystem(owner) {}

// DestroyNative clears what it frees, so after an earlier Close this call has nothing left to do.
koSdlWindow::~koSdlWindow() {
    DestroyNative();
}

// Checks the request, lets the base class record it, then translates it into SDL flags and creates
// the window. If the requested rectangle misses the nearest monitor, the style, position and size
// asked for give way to a centred, framed window of default size. The OpenGL context is not made
// here but in GetGLSurface.
int koSdlWindow::InitializeWindow(koWindow* parent, const std::string& newTitle, int newStyle, int newX, int newY,
                                  int newWidth, int newHeight, koMonitor* newMonitor, int newState,
                                  const float* color) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (parent != nullptr && parent->GetPlatform() != platform) {
        return errors.RaiseError(koResult::kIncompatibleObject, __LINE__, this, kSdlWindowSourceFile);
    }
    if (sdlWindow != nullptr) {
        return errors.RaiseError(koResult::kInvalidState, __LINE__, this, kSdlWindowSourceFile); // already open
    }
    // The rectangle in 64 bits, so the kUnset sentinel and large sizes cannot wrap.
    const int64_t left = newX;
    const int64_t top = newY;
    const int64_t right = left + newWidth;
    const int64_t bottom = top + newHeight;
    // With an empty monitor list the search below would return null and every window would count
    // as off screen, so the list is filled first.
    if (windowSystem->GetMonitorCount() == 0) {
        windowSystem->SurveyMonitors();
    }
    const koMonitor* nearest = windowSystem->FindNearestMonitor(left, top, right, bottom);
    bool onScreen = false;
    if (nearest != nullptr) {
        const int64_t monitorLeft = nearest->originX;
        const int64_t monitorTop = nearest->originY;
        const int64_t monitorRight = monitorLeft + nearest->logicalWidth;
        const int64_t monitorBottom = monitorTop + nearest->logicalHeight;
        // Touching edges still count as on screen. For a monitor spanning 0 to 1920, a window with
        // left at 1920 passes and one at 1921 does not.
        onScreen = !(left > monitorRight || right < monitorLeft || top > monitorBottom || bottom < monitorTop);
    }
    // The base class gets the style that is really used, so its style agrees with the SDL flags
    // chosen below.
    const int effectiveStyle = onScreen ? newStyle : static_cast<int>(koWindowStyle::Windowed);
    const int code = koWindow::InitializeWindow(parent, newTitle, effectiveStyle, newX, newY, newWidth, newHeight,
                                                newMonitor, newState, color);
    if (code != koResult::kSuccess) {
        return errors.RaiseError(code, __LINE__, this, kSdlWindowSourceFile);
    }

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (effectiveStyle == koWindowStyle::Windowed) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else if (effectiveStyle == koWindowStyle::Fullscreen) {
        // The desktop variant keeps the current display mode and covers the screen, instead of
        // switching resolution.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else if (effectiveStyle == koWindowStyle::Borderless) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    // Closed opens the window hidden as well. Visible needs no flag, because SDL shows a new
    // window by default.
    if (newState == koWindowState::Hidden || newState == koWindowState::Closed) {
        flags |= SDL_WINDOW_HIDDEN;
    } else if (newState == koWindowState::Maximized) {
        flags |= SDL_WINDOW_MAXIMIZED;
    } else if (newState == koWindowState::Minimized) {
        flags |= SDL_WINDOW_MINIMIZED;
    }
    // The platform test must precede the cast, since only a monitor of this platform is a
    // koSdlMonitor. The index matters just for centred coordinates; otherwise SdlPosition ignores
    // it.
    const int displayIndex = (newMonitor != nullptr && newMonitor->GetPlatform() == platform)
                                 ? static_cast<const koSdlMonitor*>(newMonitor)->displayIndex
                                 : 0;
    const int createX = onScreen ? SdlPosition(newX, displayIndex) : SdlPosition(kUnset, displayIndex);
    const int createY = onScreen ? SdlPosition(newY, displayIndex) : SdlPosition(kUnset, displayIndex);
    // ResolveWidth lets an explicit size through however large it is, so the creation limit is
    // applied to its result. The off-screen case asks for kUnset and so gets the default.
    const int createWidth = onScreen ? std::min(ResolveWidth(newWidth), kMaxCreateExtent) : ResolveWidth(kUnset);
    const int createHeight = onScreen ? std::min(ResolveHeight(newHeight), kMaxCreateExtent) : ResolveHeight(kUnset);

    SetGLAttributes();
    sdlWindow = SDL_CreateWindow(title.c_str(), createX, createY, createWidth, createHeight, flags);
    if (sdlWindow == nullptr) {
        return errors.RaiseError(koResult::kMissingCurrentObject, __LINE__, this, kSdlWindowSourceFile, SDL_GetError());
    }
    // FindWindowById compares this id with the one in an SDL window event to route the event here.
    windowId = SDL_GetWindowID(sdlWindow);
    // SetMinimumSize cannot reach SDL until the window exists, so the stored minimum is applied
    // now.
    SetMinimumSize(minimumWidth, minimumHeight);
    return errors.RaiseError(koResult::kSuccess, __LINE__, this, kSdlWindowSourceFile);
}

// Afterwards sdlWindow is null, so InitializeWindow no longer refuses the object as already open.
void koSdlWindow::Close() {
    koWindow::Close();
    DestroyNative();
}

void koSdlWindow::SetState(int newState) {
    if (sdlWindow == nullptr) {
        return;
    }
    koWindow::SetState(newState);
    switch (newState) {
    case koWindowState::Visible:
        SDL_ShowWindow(sdlWindow);
        break;
    case koWindowState::Hidden:
        SDL_HideWindow(sdlWindow);
        return;
    case koWindowState::Maximized:
        // The window may be hidden at this point, so it is shown before it is maximised.
        SDL_ShowWindow(sdlWindow);
        SDL_MaximizeWindow(sdlWindow);
        break;
    case koWindowState::Minimized:
        SDL_MinimizeWindow(sdlWindow);
        return;
    // Closed and unknown values go to the base class alone; the native window is destroyed by
    // Close, not here.
    default:
        return;
    }
    // Reached for Visible and Maximized only. Raising also asks for input focus, which a hidden or
    // minimised window should not take.
    SDL_RaiseWindow(sdlWindow);
}

int koSdlWindow::GetState() const {
    if (sdlWindow == nullptr) {
        return koWindowState::Hidden;
    }
    // SDL is asked, not the stored state, because the user can minimise or maximise the window
    // from the desktop. Flags can be set together, so the order decides: a hidden window that is
    // also maximised reports Hidden.
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    if ((flags & SDL_WINDOW_HIDDEN) != 0) {
        return koWindowState::Hidden;
    }
    if ((flags & SDL_WINDOW_MINIMIZED) != 0) {
        return koWindowState::Minimized;
    }
    if ((flags & SDL_WINDOW_MAXIMIZED) != 0) {
        return koWindowState::Maximized;
    }
    return koWindowState::Visible;
}

void koSdlWindow::CaptureMouse() {
    if (sdlWindow != nullptr) {
        // SDL takes no window here. While capture is on, a drag goes on reporting motion after the
        // pointer has left the client area.
        SDL_CaptureMouse(SDL_TRUE);
    }
}

// Needs no native window, so capture can still be dropped after Close.
void koSdlWindow::ReleaseMouse() {
    SDL_CaptureMouse(SDL_FALSE);
}

int koSdlWindow::GetWidth() const {
    int clientWidth = 0;
    if (sdlWindow != nullptr) {
        SDL_GetWindowSize(sdlWindow, &clientWidth, nullptr);
    }
    return clientWidth;
}

int koSdlWindow::GetHeight() const {
    int clientHeight = 0;
    if (sdlWindow != nullptr) {
        SDL_GetWindowSize(sdlWindow, nullptr, &clientHeight);
    }
    return clientHeight;
}

// Converts in place from screen coordinates, with y pointing down, to client coordinates with y
// measured up from the bottom edge. For a window at (100, 50) with a client height of 600, screen
// (150, 70) becomes (50, 580). If either pointer is null nothing is written; without a native
// window the result is (0, 0).
void koSdlWindow::ScreenToLocal(int* screenX, int* screenY) const {
    if (screenX == nullptr || screenY == nullptr) {
        return;
    }
    if (sdlWindow == nullptr) {
        *screenX = 0;
        *screenY = 0;
        return;
    }
    int windowX = 0;
    int windowY = 0;
    SDL_GetWindowPosition(sdlWindow, &windowX, &windowY);
    *screenX -= windowX;
    *screenY = GetHeight() - (*screenY - windowY);
}

bool koSdlWindow::IsVisible() const {
    if (sdlWindow == nullptr) {
        return false;
    }
    // A window covered by others still counts as visible; only hiding or minimising it does not.
    return (SDL_GetWindowFlags(sdlWindow) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void koSdlWindow::SetTitle(const std::string& newTitle) {
    koWindow::SetTitle(newTitle);
    if (sdlWindow != nullptr) {
        SDL_SetWindowTitle(sdlWindow, title.c_str());
    }
}

bool koSdlWindow::SetWindowStyle(int newStyle) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (sdlWindow == nullptr) {
        return false;
    }
    // Fullscreen takes its rectangle from monitor, so a switch to it without one is refused before
    // anything has changed.
    if (newStyle == koWindowStyle::Fullscreen && newStyle != style && monitor == nullptr) {
        errors.RaiseError(koResult::kMissingCurrentObject, __LINE__, this, kSdlWindowSourceFile);
        return false;
    }
    const int previousStyle = style;
    // The base class may refuse the style, so it is asked before any native call and a refusal
    // leaves the window as it was.
    if (!koWindow::SetWindowStyle(newStyle)) {
        return false;
    }
    switch (newStyle) {
    case koWindowStyle::Windowed:
        // SDL does not change the border or resizability of a fullscreen window, so fullscreen has
        // to end first.
        SDL_SetWindowFullscreen(sdlWindow, 0);
        SDL_SetWindowBordered(sdlWindow, SDL_TRUE);
        SDL_SetWindowResizable(sdlWindow, SDL_TRUE);
        // Through the notifying setters, so the handler hears the new client size even when the desktop sends
        // no event for it.
        SetSize(ResolveWidth(windowedWidth), ResolveHeight(windowedHeight));
        SetLocation(windowedX, windowedY);
        // Maximising comes last, so that the rectangle set above is the one the window returns to
        // when the user restores it.
        if (savedMaximized) {
            SDL_MaximizeWindow(sdlWindow);
        }
        break;
    case koWindowStyle::Fullscreen: {
        // The present client rectangle and maximised state are what Windowed returns to.
        SDL_GetWindowPosition(sdlWindow, &windowedX, &windowedY);
        SDL_GetWindowSize(sdlWindow, &windowedWidth, &windowedHeight);
        savedMaximized = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MAXIMIZED) != 0;
        // The maximised state is lifted before the window is placed by hand; savedMaximized brings
        // it back on the return to Windowed.
        if (savedMaximized) {
            SDL_RestoreWindow(sdlWindow);
        }
        // Cover the monitor first: the desktop's fullscreen state then only takes the frame away, and a desktop
        // without a window manager (which ignores that state) still shows the window over the whole monitor.
        SDL_SetWindowPosition(sdlWindow, monitor->originX, monitor->originY);
        SDL_SetWindowSize(sdlWindow, monitor->logicalWidth, monitor->logicalHeight);
        if (SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            // SetWindowSize and SetWindowPosition leave the native window alone while style is
            // Fullscreen, so style must go back for them to keep working after a failure.
            style = previousStyle;
            errors.RaiseError(koResult::kFullscreenFailed, __LINE__, this, kSdlWindowSourceFile, SDL_GetError());
            return false;
        }
        SetLocation(monitor->originX, monitor->originY);
        SetSize(monitor->logicalWidth, monitor->logicalHeight);
        break;
    }
    case koWindowStyle::Borderless:
        // Takes away the frame and leaves size and position to the caller.
        SDL_SetWindowFullscreen(sdlWindow, 0);
        SDL_SetWindowBordered(sdlWindow, SDL_FALSE);
        break;
    default:
        // Other values accepted by the base class succeed without a change to the native window.
        return true;
    }
    // A style change also brings the window up, so a hidden one appears here.
    SDL_ShowWindow(sdlWindow);
    SDL_RaiseWindow(sdlWindow);
    return true;
}

void koSdlWindow::SetWindowSize(int newWidth, int newHeight) {
    if (sdlWindow == nullptr) {
        return;
    }
    koWindow::SetWindowSize(newWidth, newHeight);
    // In fullscreen the new size goes to the base class only, and the native window keeps covering
    // the monitor.
    if (style != koWindowStyle::Fullscreen) {
        SDL_SetWindowSize(sdlWindow, ResolveWidth(newWidth), ResolveHeight(newHeight));
    }
}

// SDL keeps the window at least this size, also when it is sized by SetWindowSize.
void koSdlWindow::SetMinimumSize(int minWidth, int minHeight) {
    koWindow::SetMinimumSize(minWidth, minHeight);
    if (sdlWindow != nullptr) {
        // SDL rejects a minimum below 1, so zero and negative values become 1.
        SDL_SetWindowMinimumSize(sdlWindow, std::max(minimumWidth, 1), std::max(minimumHeight, 1));
    }
}

void koSdlWindow::SetWindowPosition(int newX, int newY) {
    if (sdlWindow == nullptr) {
        return;
    }
    koWindow::SetWindowPosition(newX, newY);
    if (style != koWindowStyle::Fullscreen) {
        // SDL gives -1 when it cannot tell the display, and that would spoil the packed centred
        // position, so display 0 stands in. Otherwise a kUnset coordinate centres the window on
        // the display it is now on.
        const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(sdlWindow));
        SDL_SetWindowPosition(sdlWindow, SdlPosition(newX, displayIndex), SdlPosition(newY, displayIndex));
    }
}

// The first successful call creates the context and later calls reuse it. The surface only
// borrows: it points at this window, which keeps the context and frees it in DestroyNative. A
// later call does not make the context current, so the caller uses makeCurrent for that.
int koSdlWindow::GetGLSurface(koGLSurface* surface) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (surface == nullptr) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, this, kSdlWindowSourceFile);
    }
    if (sdlWindow == nullptr) {
        return errors.RaiseError(koResult::kMissingCurrentObject, __LINE__, this, kSdlWindowSourceFile);
    }
    if (glContext == nullptr) {
        // SDL holds these attributes globally, so values set since the window was created would
        // otherwise shape this context.
        SetGLAttributes();
        glContext = SDL_GL_CreateContext(sdlWindow);
        if (glContext == nullptr) {
            return errors.RaiseError(koResult::kContextCreationFailed, __LINE__, this, kSdlWindowSourceFile,
                                     SDL_GetError());
        }
    }
    surface->window = this;
    surface->makeCurrent = MakeCurrent;
    surface->swapBuffers = SwapBuffers;
    surface->getDrawableSize = GetDrawableSize;
    surface->setSwapInterval = SetSwapInterval;
    return errors.RaiseError(koResult::kSuccess, __LINE__, this, kSdlWindowSourceFile);
}

// The context goes before the window, because detaching it still needs the window handle.
void koSdlWindow::DestroyNative() {
    if (glContext != nullptr) {
        // Detached only if it is the current one, so the current context of another window is not
        // disturbed.
        if (SDL_GL_GetCurrentContext() == glContext) {
            SDL_GL_MakeCurrent(sdlWindow, nullptr);
        }
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    if (sdlWindow != nullptr) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
    // No SDL window has id 0, so events still queued for the destroyed window find no match.
    windowId = 0;
}

int koSdlWindow::ResolveWidth(int requested) const {
    // A missing monitor is passed as 0, which ResolveExtent takes as unknown.
    return ResolveExtent(requested, kDefaultWidth, (monitor != nullptr) ? monitor->logicalWidth : 0);
}

int koSdlWindow::ResolveHeight(int requested) const {
    return ResolveExtent(requested, kDefaultHeight, (monitor != nullptr) ? monitor->logicalHeight : 0);
}

// The result reports whether the image could be loaded. A window without a native SDL window gets
// no icon, yet the call still returns kSuccess.
int koSetWindowIconFromFile(koWindow* window, const std::string& file) {
    if (window == nullptr) {
        return koResult::kInvalidArgument;
    }
    auto* sdl = dynamic_cast<koSdlWindow*>(window);
    SDL_Window* native = sdl != nullptr ? sdl->GetSdlWindow() : nullptr;
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 forces RGBA output whatever the file holds, matching the 32 bits and the w * 4
    // row pitch below: an image 100 pixels wide has 400 bytes per row.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        return koResult::kOpenFileFailed;
    }
    // The surface uses the pixels in place, without a copy, so they are freed after it. SDL makes
    // its own copy of the icon, so both can go once it is set.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr && native != nullptr) {
        SDL_SetWindowIcon(native, icon);
    }
    // SDL_FreeSurface accepts null, so a failed surface needs no separate path.
    SDL_FreeSurface(icon);
    stbi_image_free(pixels);
    return koResult::kSuccess;
}

