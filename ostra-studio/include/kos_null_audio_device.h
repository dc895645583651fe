// An audio system with no sound hardware under it, for headless tests: a configurable list of devices whose
// mixers run only when the test pumps them, so the test's clock drives the play cursors. Any one thread may pump
// a device while another uses its sources, as with a real output.
#pragma once

#include "kos_audio_system.h"

#include <atomic>
#include <cstdint>

class koNullAudioDevice final : public koAudioDevice {
public:
    static constexpr int32_t kPeriodFrames = 256;

    explicit koNullAudioDevice(int32_t api) : koAudioDevice(api) {}

    // Consumes frames as an output would: mixes them into out and advances the play cursors. Answers false,
    // leaving out untouched, while the device is not connected.
    bool Pump(int16_t* out, int32_t frames);

private:
    friend class koNullAudioSystem;
    std::atomic<bool> open{false};
};

class koNullAudioSystem final : public koAudioSystem {
public:
    // deviceCount devices, the first the default output; 0 behaves like a machine without sound.
    explicit koNullAudioSystem(int32_t deviceCount = 1);

    // Later enumerations report this many devices.
    void SetDeviceCount(int32_t count) { deviceCount = count; }
    // Opening any device fails from now on (while set).
    void SetOpenFailure(bool fail) { openFails = fail; }

protected:
    int ListDevices() override;
    koAudioDevice* NewDevice() override;
    int OpenDevice(koAudioDevice* device, koWindow* window) override;
    void CloseDevice(koAudioDevice* device) override;

private:
    int32_t deviceCount;
    bool openFails = false;
};
