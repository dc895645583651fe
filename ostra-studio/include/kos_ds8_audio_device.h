// The audio system and devices on DirectSound 8 (Windows build): the device list from DirectSound's enumeration,
// one DirectSound object per connected device, and sources each owning a sound buffer. Main thread. No Windows
// header here: the interfaces are only named.
#pragma once

#include "kos_audio_system.h"

#include <cstdint>

struct IDirectSound8;

class koDS8Device final : public koAudioDevice {
public:
    explicit koDS8Device(int32_t api) : koAudioDevice(api) {}
    ~koDS8Device() override; // deletes the sources, then releases the DirectSound object

    IDirectSound8* GetInterface() const { return directSound; }

protected:
    // A koDS8AudioSource with a sound buffer of sampleCount frames; 63 when the device is not connected or the
    // buffer cannot be made.
    int NewSource(const koAudioParameters& parameters, int32_t sampleCount, bool ownRing,
                  koAudioSource** source) override;

private:
    friend class koDS8System; // opens and closes the DirectSound object
    IDirectSound8* directSound = nullptr;
};

class koDS8System final : public koAudioSystem {
public:
    koDS8System() : koAudioSystem(kAudioApiDirectSound8) {}
    ~koDS8System() override;

    // Called by DirectSound's enumeration for each output; identity is the device GUID in text, empty for the
    // primary sound driver.
    void OnDeviceListed(const char* identity, const char* description);

protected:
    // 64 when the default playback device is unknown, 60 when the enumeration fails.
    int ListDevices() override;
    koAudioDevice* NewDevice() override;
    // DirectSoundCreate8 for the device (the primary device falls back to the default output once), the priority
    // cooperative level for the window (else the foreground or the desktop window), and a silent warm-up play.
    int OpenDevice(koAudioDevice* device, koWindow* window) override;
    void CloseDevice(koAudioDevice* device) override; // stops the sources' buffers and releases the object
};
