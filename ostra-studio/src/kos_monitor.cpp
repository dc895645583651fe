// Display records of the window system. Main thread only.
#include "kos_monitor.h"

#include "kos_window_text.h"

void koMonitor::SetDeviceName(const char* utf8Name) {
    koUtf8ToWide(utf8Name, deviceName, kDeviceNameCapacity);
}
