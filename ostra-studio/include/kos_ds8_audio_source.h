// A source on DirectSound 8: one sound buffer (IDirectSoundBuffer8) of the source's format and length, locked
// and written by the source's user, played once or looped by DirectSound. No Windows header here.
#pragma once

#include "kos_audio_source.h"

#include <cstdint>

struct IDirectSound8;
struct IDirectSoundBuffer8;

class koDS8AudioSource final : public koAudioSource {
public:
    koDS8AudioSource(int32_t api, const koAudioParameters& parameters, int32_t bufferSize);
    ~koDS8AudioSource() override; // stops and releases the sound buffer

    // Creates the sound buffer on the device's DirectSound object; 63 on failure.
    int CreatePlatformBuffer(IDirectSound8* directSound);
    bool HasPlatformBuffer() const { return soundBuffer != nullptr; }
    // The platform's own volume (hundredths of a dB) and pan as applied, for checks; 0 without a buffer.
    int32_t ReadPlatformVolume() const;
    int32_t ReadPlatformPan() const;

protected:
    int PlatformLock(int32_t offset, int32_t first, int32_t second, void** data1, void** data2) override;
    void PlatformUnlock(int32_t offset, int32_t first, int32_t second) override;
    int PlatformSetDataBuffer(koAudioBuffer* buffer) override;
    int32_t PlatformGetMode() const override;
    int PlatformSetMode(int32_t mode) override;
    bool PlatformSeek(int32_t sample) override;
    bool PlatformGetPosition(int32_t* sample, bool write) const override;
    void PlatformSetGain(float linear) override;
    void PlatformDestroy() override;

private:
    // Reads the buffer's status into a mode and restores a lost buffer; false when the status cannot be read.
    bool RefreshStatus(int32_t* mode) const;

    IDirectSoundBuffer8* soundBuffer = nullptr;
    mutable bool bufferLost = false;
    void* lockedRegions[2] = {}; // the addresses of the open lock
};
