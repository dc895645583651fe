// The SDL output under the mixer: one mono 16-bit 44,100 Hz output stream per connected device, whose callback
// (on SDL's audio thread) runs the device's mixer. Main thread, except the callback. Includes no SDL header.
#pragma once

#include "kos_audio_system.h"

#include <cstdint>

class koSdlAudioDevice final : public koAudioDevice {
public:
    explicit koSdlAudioDevice(int32_t api) : koAudioDevice(api) {}
    ~koSdlAudioDevice() override;          // closes the stream before the sources go

    // Opens the stream on the device named identity (the default output when empty); false on failure.
    bool Open(const char* name);
    void Close();
    bool IsOpen() const { return streamId != 0; }

private:
    uint32_t streamId = 0;                 // SDL audio device id, 0 when closed
};

class koSdlAudioSystem final : public koAudioSystem {
public:
    static constexpr int32_t kPeriodFrames = 512;   // frames per callback (about 11.6 ms)

    // Starts SDL's audio subsystem; when that fails the system works on with no devices.
    koSdlAudioSystem();
    ~koSdlAudioSystem() override;

    bool HasAudio() const { return audioStarted; }

protected:
    int ListDevices() override;
    koAudioDevice* NewDevice() override;
    int OpenDevice(koAudioDevice* device, koWindow* window) override;
    void CloseDevice(koAudioDevice* device) override;

private:
    bool audioStarted = false;
};
