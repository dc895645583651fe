// The input system on Windows (platform 0): raw input (WM_INPUT) feeds one record per physical keyboard and
// mouse, created when a device first sends data; the window messages feed the virtual keyboard and mouse
// through the base class. Main thread only (inside the window procedure).
#pragma once

#include "kos_input_system.h"

#include <cstdint>
#include <vector>

class koRawInputDevice;

class koWindowsInputSystem : public koInputSystem {
public:
    koWindowsInputSystem() : koInputSystem(kPlatformWindows) {}

    // Raw mice and keyboards for the window system's first window, also while it is in the background; 44 when
    // the system refuses (as it does without a window).
    int RegisterDevices() override;
    // 1: null device; 43: the device list cannot be read. A device no longer listed is disconnected; 0.
    int CheckDeviceStatus(koInputDevice* device) override;
    int CheckAllDevices() override; // as CheckDeviceStatus, for every device from the last to the first

    // Reads one WM_INPUT packet (HRAWINPUT) into its device's record; packets that cannot be read are ignored.
    // Always 0, the window procedure's answer.
    int ProcessRawInput(void* rawInput);

private:
    koRawInputDevice* FindOrBindDevice(void* rawHandle, uint32_t rawType);
    // The listed raw devices as (handle, engine device type) pairs; 43 when the list cannot be read.
    int ReadDeviceList(std::vector<std::pair<void*, int>>* listed);

    std::vector<uint8_t> packet; // receives raw-input packets; grows, never shrinks
};
