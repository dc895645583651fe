// The raw-device record of an input device: the platform's device handle, its device-information block and
// its system name, kept for each physical keyboard, mouse or other device. Main thread only.
#pragma once

#include "kos_input_device.h"

#include <array>
#include <cstdint>
#include <string>

class koRawInputDevice : public koInputDevice {
public:
    static constexpr size_t kDeviceInfoBytes = 32;

    // A device of type other (3) of the input system's platform; the input system sets type, name and index.
    explicit koRawInputDevice(int32_t platform);

    // Binds the record to a physical device: handle, information block and system name (UTF-8) copied.
    void Bind(void* handle, const std::array<uint8_t, kDeviceInfoBytes>& info, const std::string& name);

    void* GetRawHandle() const { return rawHandle; }
    const std::array<uint8_t, kDeviceInfoBytes>& GetDeviceInfo() const { return deviceInfo; }
    const std::string& GetSystemName() const { return systemName; }

private:
    void* rawHandle = nullptr;                          // null until bound
    std::array<uint8_t, kDeviceInfoBytes> deviceInfo{}; // zero until bound
    std::string systemName;                             // empty until bound
};
