// The window system on the SDL desktop (platform 1): SDL displays as monitors, SDL windows, the system and
// drawn cursors, and the event pump that feeds windows and the input system. Main thread only.
// No SDL header here: SDL types are only named.
#pragma once

#include "kos_window_system.h"

#include <cstdint>

struct SDL_Cursor;
struct SDL_WindowEvent;
class koSdlWindow;

// A monitor record that stands for the SDL display of the same number as its place in the list.
class koSdlMonitor : public koMonitor {
public:
    explicit koSdlMonitor(int displayIndex) : koMonitor(kPlatformSdlDesktop), displayIndex(displayIndex) {}

    int displayIndex;
};

class koSdlWindowSystem : public koWindowSystem {
public:
    koSdlWindowSystem();
    ~koSdlWindowSystem() override; // closes native windows, then leaves SDL video

    int NewWindow(koWindow** out) override; // 1: null out; 18: no video (ConnectInstance failed)
    void SetCursorPosition(int screenX, int screenY) override;
    void ConfineCursor(koWindow* window) override; // grabs the mouse into the window
    void ReleaseCursor() override;
    void SetCursorVisible(bool visible) override;
    koMonitor* GetMonitorFromWindow(koWindow* window) override;
    koMonitor* NewMonitor() override;
    int SurveyMonitors() override; // 59 when SDL reports no display
    int ProcessMessages() override;
    void WaitForMessages(int32_t milliseconds) override;
    // Starts SDL video (the handle is not used). Without it NewWindow reports 18 and surveys 59.
    void ConnectInstance(void* instance) override;
    void SetCursorShape(int shape) override;

    bool IsVideoConnected() const { return videoConnected; }
    // The found monitor sharing the most area with the rectangle (desktop px, right and bottom exclusive), or
    // the closest one when none overlaps; null without monitors.
    koMonitor* FindNearestMonitor(int64_t left, int64_t top, int64_t right, int64_t bottom);

private:
    koSdlWindow* FindWindowById(uint32_t windowId) const;
    void DispatchWindowEvent(const SDL_WindowEvent& event);
    SDL_Cursor* GetCursor(int shape);

    bool videoConnected = false;
    uint32_t grabbedWindowId = 0;                   // SDL id of the window holding the confined cursor
    SDL_Cursor* cursors[koCursorShape::Count] = {}; // created on first use
};
