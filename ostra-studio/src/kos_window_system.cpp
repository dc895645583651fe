// The process's window system: registration, factory, the window and monitor lists and the cursor flags.
// Main thread only.
#include "kos_window_system.h"

#include "kos_error_system.h"
#include "kos_input_system.h"
#ifdef _WIN32
#include "kos_win32_window_system.h"
#else
#include "kos_sdl_window_system.h"
#endif

namespace {
constexpr const char* kWindowSystemSourceFile = "kos_window_system";
// Set by the constructor and cleared by the destructor of the object it names; it does not own
// that object.
koWindowSystem* registeredInstance = nullptr;
} // namespace

int koWindowSystem::CreateWindowSystem(koWindowSystem** out, int platform) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (out == nullptr) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, nullptr, kWindowSystemSourceFile);
    }
    *out = nullptr;
    // From here on *out is already null, so a caller that gets one of the errors below does not
    // hold a stale pointer.
    if (platform != kPlatformNative) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, nullptr, kWindowSystemSourceFile);
    }
    // Checked before anything is constructed, because the constructor itself takes over the
    // registration.
    if (registeredInstance != nullptr) {
        return errors.RaiseError(koResult::kSecondInstance, __LINE__, nullptr, kWindowSystemSourceFile);
    }
#ifdef _WIN32
    *out = new koWindowsWindowSystem();
#else
    *out = new koSdlWindowSystem();
#endif
    return errors.RaiseError(koResult::kSuccess, __LINE__, *out, kWindowSystemSourceFile);
}

// Deletes through the caller's pointer and nulls it, so a repeated call deletes null, which does
// nothing. A null argument also counts as success.
int koWindowSystem::DestroyWindowSystem(koWindowSystem** system) {
    if (system != nullptr) {
        delete *system;
        *system = nullptr;
    }
    return koResult::kSuccess;
}

// Null until a window system has been constructed and again after the registered one is destroyed.
koWindowSystem* koWindowSystem::GetInstance() {
    return registeredInstance;
}

koWindowSystem::koWindowSystem(int32_t platform) : koWindowSystemObject("WINDOW_SYSTEM", platform) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (registeredInstance != nullptr) {
        errors.RaiseError(koResult::kWindowSystemExists, __LINE__, this, kWindowSystemSourceFile);
    }
    registeredInstance = this;
    errors.RaiseError(koResult::kSuccess, __LINE__, this, kWindowSystemSourceFile);
}

koWindowSystem::~koWindowSystem() {
    // The input system points back at this object; the link is cut first so that it does not keep
    // a dangling pointer.
    if (inputSystem != nullptr) {
        inputSystem->windowSystem = nullptr;
    }
    windows.Clear();
    monitors.Clear();
    // Only the registered object clears the registration, so destroying another instance leaves it
    // in place.
    if (registeredInstance == this) {
        registeredInstance = nullptr;
    }
}

void koWindowSystem::ConfineCursor(koWindow* window) {
    cursorConfined = true;
}

// Reads and resets the flag in one step: after a true result, the next call gives false unless the
// flag has been set again in between.
bool koWindowSystem::TakeWindowEvents() {
    const bool seen = windowEventSeen;
    windowEventSeen = false;
    return seen;
}

void koWindowSystem::ReleaseCursor() {
    cursorConfined = false;
}

void koWindowSystem::SetCursorVisible(bool visible) {
    cursorVisible = visible;
}

int koWindowSystem::SurveyMonitors() {
    // Marks each listed monitor as not found, without removing any of them from the list.
    for (int i = 0; i < monitors.GetCount(); ++i) {
        monitors[i]->found = false;
    }
    return koResult::kSuccess;
}

int koWindowSystem::AssignInputSystem(koInputSystem* system) {
    if (system == nullptr) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kInvalidArgument, __LINE__, this,
                                                       kWindowSystemSourceFile);
    }
    // Both systems must be of the same platform. The test comes before any link changes, so a
    // refused system leaves the current pairing intact.
    if (system->GetPlatform() != platform) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kIncompatibleObject, __LINE__, this,
                                                       kWindowSystemSourceFile);
    }
    // The previous input system is told to drop this window system before the new one takes its
    // place. Assigning the same one again skips this step.
    if (inputSystem != nullptr && inputSystem != system) {
        inputSystem->AssignWindowSystem(nullptr);
    }
    system->AssignWindowSystem(this);
    inputSystem = system;
    return koErrorSystem::GetInstance().RaiseError(koResult::kSuccess, __LINE__, this, kWindowSystemSourceFile);
}

// An open window is closed but stays in the list, while one found already closed is removed. The
// index therefore advances only after a close, and the count is read anew on each turn.
void koWindowSystem::CloseAllWindows() {
    int i = 0;
    while (i < windows.GetCount()) {
        koWindow* window = windows[i];
        if (window->IsOpen()) {
            window->Close();
            ++i;
        } else {
            windows.Remove(i, true);
        }
    }
}

// An index outside the list, negative ones included, gives null.
koMonitor* koWindowSystem::GetMonitor(int index) const {
    return (index >= 0 && index < monitors.GetCount()) ? monitors[index] : nullptr;
}

koWindow* koWindowSystem::GetWindow(int index) const {
    return (index >= 0 && index < windows.GetCount()) ? windows[index] : nullptr;
}
