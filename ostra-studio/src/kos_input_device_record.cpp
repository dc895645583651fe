// The raw-device record of an input device. Main thread only.
#include "kos_input_device_record.h"

koRawInputDevice::koRawInputDevice(int32_t platform) : koInputDevice(platform) {}

void koRawInputDevice::Bind(void* handle, const std::array<uint8_t, kDeviceInfoBytes>& info, const std::string& name) {
    rawHandle = handle;
    deviceInfo = info;
    systemName = name;
    connected = true;
    unbound = false;
}
