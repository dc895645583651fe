// The input system on the SDL desktop: SDL keyboard and mouse events feed the virtual keyboard and mouse as the
// window's key and mouse messages would. No device registration exists on this platform. Main thread only.
#pragma once

#include "kos_input_system.h"

union SDL_Event;

class koSdlInputSystem : public koInputSystem {
public:
    koSdlInputSystem() : koInputSystem(kPlatformSdlDesktop) {}

    int RegisterDevices() override; // nothing to register: 0

    // Keys: scancode -> virtual key (sides collapsed) -> key code. Mouse: client px with y down, screen position
    // = window position + client position, 120 wheel units per notch. Other events are ignored.
    void ProcessEvent(const SDL_Event& event);
};
