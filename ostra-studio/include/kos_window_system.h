// The one window system of the process: monitors, windows, cursor and the message pump. Main thread only.
#pragma once

#include "kos_dynamic_array.h"
#include "kos_monitor.h"
#include "kos_window.h"

#include <cstdint>

class koInputSystem;

class koWindowSystem : public koWindowSystemObject {
public:
    // Creates the window system of the build's native platform (0 Windows, or 1 the SDL desktop). A null out
    // pointer, or any other platform, is code 1 (the out pointer then holds null); a second window system is code 2.
    static int CreateWindowSystem(koWindowSystem** out, int platform);
    // Deletes the window system (when not null) and sets the pointer to null; always 0.
    static int DestroyWindowSystem(koWindowSystem** system);
    static koWindowSystem* GetInstance(); // the registered window system, or null

    explicit koWindowSystem(int32_t platform);
    // Deletes every window and monitor record and unregisters itself.
    ~koWindowSystem() override;

    virtual int NewWindow(koWindow** out) = 0;
    virtual void SetCursorPosition(int screenX, int screenY) {}
    virtual void ConfineCursor(koWindow* window); // does nothing while already confined
    virtual void ReleaseCursor();
    virtual void SetCursorVisible(bool visible);                   // one call always leaves the cursor shown or hidden
    virtual koMonitor* GetMonitorFromWindow(koWindow* window) = 0; // surveys first; null when none matches
    virtual koMonitor* NewMonitor() = 0;
    // Marks every record as not found; a platform survey then updates the records in place and marks the
    // displays it sees. Records are never deleted before the window system, so window->monitor stays valid.
    virtual int SurveyMonitors();
    virtual int ProcessMessages() = 0; // empties the event queue without blocking; 0
    // Blocks until an event is queued or milliseconds have passed, leaving the event for ProcessMessages. A
    // platform that cannot wait returns at once.
    virtual void WaitForMessages(int32_t milliseconds) {}
    // True when a window event (shown, exposed, moved, resized, focus) arrived since the last call; clears it.
    // A window that was uncovered needs drawing even when its picture did not change.
    bool TakeWindowEvents();
    void NoteWindowEvent() { windowEventSeen = true; } // from the platform's message handling
    virtual void ConnectInstance(void* instance) {}
    virtual void SetCursorShape(int shape) { cursorShape = shape; }

    // Links the input system both ways; code 6 (nothing changes) when its platform differs.
    int AssignInputSystem(koInputSystem* system);
    // Closes every open window (it stays listed) and deletes every window that was already closed.
    void CloseAllWindows();

    int GetMonitorCount() const { return monitors.GetCount(); }
    koMonitor* GetMonitor(int index) const; // null outside 0..count-1
    int GetWindowCount() const { return windows.GetCount(); }
    koWindow* GetWindow(int index) const; // null outside 0..count-1
    koInputSystem* GetInputSystem() const { return inputSystem; }
    int GetCursorShape() const { return cursorShape; }
    bool IsCursorVisible() const { return cursorVisible; }
    bool IsCursorConfined() const { return cursorConfined; }

protected:
    friend class koInputSystem; // clears inputSystem when it is destroyed first

    int cursorShape = koCursorShape::Arrow;
    koDynamicArray<koMonitor> monitors;
    koDynamicArray<koWindow> windows;
    koInputSystem* inputSystem = nullptr; // not owned
    bool cursorVisible = true;
    bool cursorConfined = false;
    bool windowEventSeen = false; // see NoteWindowEvent
};
