// One display of the desktop as the window system last surveyed it. Main thread only.
// A record keeps its address for the window system's whole life: surveys update records in place.
#pragma once

#include "kos_object.h"

#include <cstdint>

class koMonitor : public koWindowSystemObject {
public:
    static constexpr int kDeviceNameCapacity = 32; // characters including the terminator

    explicit koMonitor(int32_t platform) : koWindowSystemObject("DISPLAY_MONITOR", platform) {}
    ~koMonitor() override = default;

    // Copies a UTF-8 name, cut to 31 characters.
    void SetDeviceName(const char* utf8Name);

    wchar_t deviceName[kDeviceNameCapacity] = {};
    int originX = 0; // top-left corner in desktop coordinates (px)
    int originY = 0;
    int physicalWidth = 0; // px of the current display mode
    int physicalHeight = 0;
    int logicalWidth = 0; // size of the monitor rectangle as the desktop reports it
    int logicalHeight = 0;
    float horizontalScale = 1.0f; // logical width / physical width
    float verticalScale = 1.0f;
    bool found = false; // the last survey reported this monitor
};
