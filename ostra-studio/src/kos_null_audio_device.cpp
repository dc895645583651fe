// The hardware-free audio system used by headless tests. Main thread, except Pump (the test's output thread).
#include "kos_null_audio_device.h"

#include "kos_error_system.h"

#include <string>

// Stands in for a hardware callback: the caller asks for frames and they are mixed straight into
// out. A closed device returns false and leaves out unwritten.
bool koNullAudioDevice::Pump(int16_t* out, int32_t frames) {
    if (!open.load(std::memory_order_acquire)) {
        return false;
    }
    mixer.Mix(out, frames);
    return true;
}

koNullAudioSystem::koNullAudioSystem(int32_t deviceCount) : koAudioSystem(kAudioApiSdl), deviceCount(deviceCount) {}

// The default is reported first and then again under its own index: a count of 2 gives null-0 as
// default, then null-0 and null-1.
int koNullAudioSystem::ListDevices() {
    if (deviceCount <= 0) {
        return koResult::kNoAudioDevice;
    }
    defaultIdentity = "null-0";
    ReportDevice(defaultIdentity.c_str(), "Null output 0", true);
    for (int32_t i = 0; i < deviceCount; ++i) {
        const std::string name = "null-" + std::to_string(i);
        const std::string description = "Null output " + std::to_string(i);
        ReportDevice(name.c_str(), description.c_str(), false);
    }
    return koResult::kSuccess;
}

koAudioDevice* koNullAudioSystem::NewDevice() {
    return devices.New<koNullAudioDevice>(api);
}

int koNullAudioSystem::OpenDevice(koAudioDevice* device, koWindow*) {
    if (openFails) {
        return koResult::kAudioCreationFailed;
    }
    auto* nullDevice = static_cast<koNullAudioDevice*>(device);
    // The period must be set before open: the release store pairs with Pump's acquire load, so a
    // Pump that sees the device open also sees its period.
    nullDevice->GetMixer().SetPeriod(koNullAudioDevice::kPeriodFrames);
    nullDevice->open.store(true, std::memory_order_release);
    return koResult::kSuccess;
}

void koNullAudioSystem::CloseDevice(koAudioDevice* device) {
    static_cast<koNullAudioDevice*>(device)->open.store(false, std::memory_order_release);
}
