// The window system on the SDL desktop: video start-up, display survey, cursors and the event pump.
// Main thread only.
#include "kos_sdl_window_system.h"

#include "kos_error_system.h"
#include "kos_sdl_input_system.h"
#include "kos_sdl_window.h"
#include "kos_sdl_window_cursors.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

namespace {

// Starts SDL video, keeps the windows, monitors and cursors that depend on it, and pumps the event
// queue. ConnectInstance has to succeed first; until then NewWindow fails and the pump does
// nothing. ProcessMessages sends window events to the koSdlWindow with the matching id, and
// keyboard and mouse events to the input system. SurveyMonitors refreshes the monitor list, which
// FindNearestMonitor searches when a window is placed.
constexpr const char* kSdlWindowSystemSourceFile = "kos_sdl_window_system";

// Distance between two intervals [a0, a1) and [b0, b1), 0 when they overlap or touch.
int64_t Gap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    // For [0, 100) and [150, 200) the differences are 150 - 100 = 50 and 0 - 200 = -200, so the
    // gap is 50.
    return std::max<int64_t>({0, b0 - a1, a0 - b1});
}

int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    // [0, 100) and [80, 200) share 100 - 80 = 20. The floor at 0 matters to FindNearestMonitor:
    // without it, two negative overlaps would multiply to a positive area.
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

} // namespace

koSdlWindowSystem::koSdlWindowSystem() : koWindowSystem(kPlatformSdlDesktop) {}

// The order counts: the grab is released while its window still exists, and windows and cursors go
// before the video subsystem they belong to.
koSdlWindowSystem::~koSdlWindowSystem() {
    ReleaseCursor();
    windows.Clear();
    for (SDL_Cursor*& cursor : cursors) {
        if (cursor != nullptr) {
            SDL_FreeCursor(cursor);
            cursor = nullptr;
        }
    }
    if (videoConnected) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// SDL counts subsystem starts, so a repeated call returns early to match the single quit in the
// destructor. After a failure videoConnected stays false and a later call can try again.
void koSdlWindowSystem::ConnectInstance(void* instance) {
    if (videoConnected) {
        return;
    }
    videoConnected = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (videoConnected) {
        // Typed text comes from the key tables; no input-method composition is wanted.
        SDL_StopTextInput();
    }
}

// The new object stays in the windows list, and the caller gets a pointer to it. It has no native
// window until its InitializeWindow is called. On failure *out is null, provided out itself was
// given.
int koSdlWindowSystem::NewWindow(koWindow** out) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (out == nullptr) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, this, kSdlWindowSystemSourceFile);
    }
    *out = nullptr;
    if (!videoConnected) {
        return errors.RaiseError(koResult::kMissingCurrentObject, __LINE__, this, kSdlWindowSystemSourceFile);
    }
    *out = windows.New<koSdlWindow>(this);
    return errors.RaiseError((*out != nullptr) ? koResult::kSuccess : koResult::kOutOfMemory, __LINE__, this,
                             kSdlWindowSystemSourceFile);
}

void koSdlWindowSystem::SetCursorPosition(int screenX, int screenY) {
    if (videoConnected) {
        SDL_WarpMouseGlobal(screenX, screenY);
    }
}

void koSdlWindowSystem::ConfineCursor(koWindow* window) {
    // While a confinement is active, a further call is ignored, even for another window;
    // ReleaseCursor has to come first. The platform test is what permits the cast below.
    if (cursorConfined || window == nullptr || window->GetPlatform() != platform) {
        return;
    }
    koWindowSystem::ConfineCursor(window);
    auto* sdlWindow = static_cast<koSdlWindow*>(window);
    if (sdlWindow->GetSdlWindow() != nullptr) {
        SDL_SetWindowGrab(sdlWindow->GetSdlWindow(), SDL_TRUE);
        grabbedWindowId = sdlWindow->GetWindowId();
    }
}

void koSdlWindowSystem::ReleaseCursor() {
    if (!cursorConfined) {
        return;
    }
    koWindowSystem::ReleaseCursor();
    // The id is kept rather than the pointer, so if the window was destroyed in the meantime SDL
    // finds nothing and the ungrab is skipped.
    if (SDL_Window* grabbed = (grabbedWindowId != 0) ? SDL_GetWindowFromID(grabbedWindowId) : nullptr) {
        SDL_SetWindowGrab(grabbed, SDL_FALSE);
    }
    grabbedWindowId = 0;
}

void koSdlWindowSystem::SetCursorVisible(bool visible) {
    koWindowSystem::SetCursorVisible(visible);
    if (videoConnected) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

koMonitor* koSdlWindowSystem::GetMonitorFromWindow(koWindow* window) {
    // Surveying again picks up displays that were attached or rearranged since the last call.
    SurveyMonitors();
    if (window == nullptr || window->GetPlatform() != platform) {
        return nullptr;
    }
    SDL_Window* sdlWindow = static_cast<koSdlWindow*>(window)->GetSdlWindow();
    if (sdlWindow == nullptr) {
        return nullptr;
    }
    // Monitor i in the list stands for SDL display i, so the display index serves as the list
    // index.
    koMonitor* monitor = GetMonitor(SDL_GetWindowDisplayIndex(sdlWindow));
    return (monitor != nullptr && monitor->found) ? monitor : nullptr;
}

koMonitor* koSdlWindowSystem::NewMonitor() {
    // The count before the addition is the new monitor's position in the list, which keeps it
    // equal to the SDL display index.
    return monitors.New<koSdlMonitor>(monitors.GetCount());
}

int koSdlWindowSystem::SurveyMonitors() {
    koWindowSystem::SurveyMonitors();
    koErrorSystem& errors = koErrorSystem::GetInstance();
    const int displayCount = videoConnected ? SDL_GetNumVideoDisplays() : 0;
    if (displayCount < 1) {
        return errors.RaiseError(koResult::kMonitorEnumerationFailed, __LINE__, this, kSdlWindowSystemSourceFile);
    }
    for (int display = 0; display < displayCount; ++display) {
        // Existing entries are refilled in place, so a koMonitor pointer held by a window survives
        // a new survey.
        koMonitor* monitor = (display < monitors.GetCount()) ? monitors[display] : NewMonitor();
        SDL_Rect bounds;
        if (monitor == nullptr) {
            return errors.RaiseError(koResult::kOutOfMemory, __LINE__, this, kSdlWindowSystemSourceFile);
        }
        // A display without readable bounds is skipped and does not fail the survey; the lines
        // that fill it in and mark it found are not reached.
        if (SDL_GetDisplayBounds(display, &bounds) != 0) {
            continue;
        }
        SDL_DisplayMode mode;
        const bool modeKnown = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0;
        const char* displayName = SDL_GetDisplayName(display);
        monitor->deviceName = (displayName != nullptr) ? displayName : "";
        monitor->originX = bounds.x;
        monitor->originY = bounds.y;
        monitor->logicalWidth = bounds.w;
        monitor->logicalHeight = bounds.h;
        monitor->physicalWidth = modeKnown ? mode.w : bounds.w;
        monitor->physicalHeight = modeKnown ? mode.h : bounds.h;
        // Logical units per physical pixel: a mode 3840 pixels wide shown as 1920 units gives 0.5.
        // When the mode is unknown the bounds serve for both, and the scale is 1.
        monitor->horizontalScale = (monitor->physicalWidth > 0)
                                       ? static_cast<float>(bounds.w) / static_cast<float>(monitor->physicalWidth)
                                       : 1.0f;
        monitor->verticalScale = (monitor->physicalHeight > 0)
                                     ? static_cast<float>(bounds.h) / static_cast<float>(monitor->physicalHeight)
                                     : 1.0f;
        monitor->found = true;
    }
    return errors.RaiseError(koResult::kSuccess, __LINE__, this, kSdlWindowSystemSourceFile);
}

// The largest shared area wins; if no monitor shares any, the smallest squared distance does. With
// monitors at 0 to 1920 and 1920 to 3840 of equal height, a window from 1800 to 2200 covers 120
// columns of the first and 280 of the second, so the second is chosen. Null means no monitor is
// marked found.
koMonitor* koSdlWindowSystem::FindNearestMonitor(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    koMonitor* best = nullptr;
    // Starting below 0 lets the first found monitor be taken even when it shares no area.
    int64_t bestOverlap = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < monitors.GetCount(); ++i) {
        koMonitor* monitor = monitors[i];
        if (!monitor->found) {
            continue;
        }
        const int64_t monitorLeft = monitor->originX;
        const int64_t monitorTop = monitor->originY;
        const int64_t monitorRight = monitorLeft + monitor->logicalWidth;
        const int64_t monitorBottom = monitorTop + monitor->logicalHeight;
        const int64_t overlap =
            Overlap(left, right, monitorLeft, monitorRight) * Overlap(top, bottom, monitorTop, monitorBottom);
        const int64_t gapX = Gap(left, right, monitorLeft, monitorRight);
        const int64_t gapY = Gap(top, bottom, monitorTop, monitorBottom);
        // Gaps can reach 2^32; compare them as doubles so the squares cannot overflow.
        const double distance = static_cast<double>(gapX) * gapX + static_cast<double>(gapY) * gapY;
        // Distance counts only while the best overlap is still 0. On a tie the earlier monitor
        // stays.
        const bool better = (overlap > bestOverlap) || (overlap == 0 && bestOverlap == 0 && distance < bestDistance);
        if (better) {
            best = monitor;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return best;
}

int koSdlWindowSystem::ProcessMessages() {
    SDL_Event event;
    while (videoConnected && SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_WINDOWEVENT:
            NoteWindowEvent();
            DispatchWindowEvent(event.window);
            break;
        case SDL_QUIT:
            // A quit request reaches each window as a close request, just as its own close button
            // would. The count is read again on each pass, so the index stays in range if a
            // handler removes windows.
            for (int i = 0; i < windows.GetCount(); ++i) {
                windows[i]->OnCloseWindow();
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            if (inputSystem != nullptr) {
                // The cast is unchecked, so the input system attached here must be a
                // koSdlInputSystem.
                static_cast<koSdlInputSystem*>(inputSystem)->ProcessEvent(event);
            }
            break;
        default:
            break;
        }
    }
    return koResult::kSuccess;
}

// Sleeps until an event arrives or the time is up, and leaves the handling to ProcessMessages. A
// negative time counts as 0, which only polls; without video the call returns at once.
void koSdlWindowSystem::WaitForMessages(int32_t milliseconds) {
    if (videoConnected) {
        SDL_WaitEventTimeout(nullptr, std::max(milliseconds, 0)); // a null event leaves the event queued
    }
}

void koSdlWindowSystem::SetCursorShape(int shape) {
    koWindowSystem::SetCursorShape(shape);
    // Null means that video is not running or SDL could not make the cursor; the present one then
    // stays.
    if (SDL_Cursor* cursor = GetCursor(shape)) {
        SDL_SetCursor(cursor);
    }
}

koSdlWindow* koSdlWindowSystem::FindWindowById(uint32_t windowId) const {
    for (int i = 0; i < windows.GetCount(); ++i) {
        auto* window = static_cast<koSdlWindow*>(windows[i]);
        // Id 0 marks a window that is not open, so it must not match an event that carries 0.
        if (window->GetWindowId() != 0 && window->GetWindowId() == windowId) {
            return window;
        }
    }
    return nullptr;
}

void koSdlWindowSystem::DispatchWindowEvent(const SDL_WindowEvent& event) {
    koSdlWindow* window = FindWindowById(event.windowID);
    // An event can outlast its window in the queue, so an unknown id is dropped.
    if (window == nullptr) {
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
        window->OnMoveWindow(event.data1, event.data2);
        break;
    // SDL sends this event for size changes made by the program as well as by the user. It is not
    // passed on while the window reports that it is being moved or sized.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!window->IsMovingOrSizing()) {
            window->OnResizeWindow(event.data1, event.data2);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        window->OnActivate();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        window->OnDeactivate();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        window->OnCloseWindow();
        break;
    default:
        break;
    }
}

// Cursors are made on first use and kept in their slot until the destructor frees them, so callers
// must not free the result.
SDL_Cursor* koSdlWindowSystem::GetCursor(int shape) {
    if (!videoConnected) {
        return nullptr;
    }
    // Shapes out of range share the Arrow slot, so they index nothing outside the array and create
    // no extra cursor.
    const int slot = (shape >= 0 && shape < koCursorShape::Count) ? shape : koCursorShape::Arrow;
    // A failed creation leaves the slot null, so the next request tries again.
    if (cursors[slot] == nullptr) {
        cursors[slot] = koCreateSdlCursor(slot);
    }
    return cursors[slot];
}
