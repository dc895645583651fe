// A playing sound: a ring of sample frames with a play cursor that the device's mixer advances and a write
// cursor ahead of it, a mode, a volume and a pan. One user thread at a time (the main thread for sound effects,
// the simulation thread for the streamed engine sound) calls its operations while the mixer thread plays it;
// the two deletion flags may be set from any thread. Lengths, offsets and positions are in sample frames.
#pragma once

#include "kos_audio_parameters.h"
#include "kos_object.h"

#include <atomic>
#include <cstdint>

class koAudioBuffer;

class koAudioSource : public koAudioSystemObject {
public:
    enum Mode : int32_t {
        kModeOnce = 0,
        kModeOnceAlso = 1,       // callers may ask for 1; a playing once-source reports 0
        kModeLoop = 2,
        kModeStopped = 3,        // also what a once-source reports when it has played to its end
        kModeUndefined = 4,      // initial, and after a failed mode change
    };

    koAudioSource(int32_t api, const koAudioParameters& parameters, int32_t bufferSize);
    ~koAudioSource() override = default;

    // Locks: the data pointers stay valid until the matching unlock; what is written there reaches the ring at
    // the unlock. 46 when already locked. LockEntireBuffer gives 1 for missing outputs.
    virtual int LockEntireBuffer(void** data, int32_t* length);
    // 47 when not locked; 11 when length is negative or exceeds the locked length.
    virtual int UnlockEntireBuffer(void* data, int32_t length);
    // A segment may wrap past the end: the second region is the part from frame 0 on. 1 for missing outputs or
    // length 0; 11 for a negative value or a length or offset beyond the buffer size.
    virtual int LockBufferSegment(int32_t offset, int32_t length, void** data1, int32_t* length1, void** data2,
                                  int32_t* length2);
    // 47 when not locked; 11 when a length is negative or exceeds its locked length.
    virtual int UnlockBufferSegment(void* data1, int32_t length1, void* data2, int32_t length2);
    // Plays buffer's samples from now on; the buffer must outlive the source. 1 for null, 8 when the source is
    // locked or destroyed or the buffer has no block.
    virtual int SetDataBuffer(koAudioBuffer* buffer);
    // 0 playing once, 2 looping, 3 stopped or played to its end.
    virtual int32_t GetMode();
    // 0 or 1 plays once from the current position, 2 loops, 3 stops (the position stays); other values change
    // nothing. 8 when the source has been destroyed.
    virtual int SetMode(int32_t mode);
    // Moves the play cursor; false for a position outside the buffer.
    virtual bool Seek(int32_t sample);
    // Cursors; false (and 0) when the source has been destroyed.
    virtual bool GetCurrentPosition(int32_t* sample);
    virtual bool GetCurrentWritePosition(int32_t* sample);
    // As Seek without an answer.
    virtual void SetPlayPosition(int32_t sample);
    // Linear amplitude; applied as trunc(2000 log10(pan gain x volume)) hundredths of a dB, floored at -10000.
    // 11 for NaN (nothing changes); 8 when the product exceeds 1 (the volume is kept, the level is not changed).
    virtual int SetVolume(float volume);
    // -1 (left) .. 1 (right); 11 outside that range or NaN, changing nothing.
    virtual int SetPan(float pan);
    // Stops the source and frees its ring; the mixer never touches it afterwards.
    virtual void Destroy();

    bool SetCurrentPosition(int32_t sample) { return Seek(sample); }

    // The two halves of the deletion handshake; the device deletes the source once both are set.
    void SetReleaseAcknowledged() { releaseAcknowledged.exchange(1); }
    void RequestDeletion() { deletionRequested.exchange(1); }
    bool IsReleaseAcknowledged() const { return releaseAcknowledged.load(std::memory_order_acquire) != 0; }
    bool IsDeletionRequested() const { return deletionRequested.load(std::memory_order_acquire) != 0; }

    const koAudioParameters& GetParameters() const { return parameters; }
    int32_t GetBufferSize() const { return bufferSize; }
    koAudioBuffer* GetDataBuffer() const { return dataBuffer; }
    float GetVolume() const { return volume; }
    float GetPan() const { return pan; }
    float GetPanGain() const { return panGain; }
    int32_t GetAttenuation() const { return attenuation; }     // hundredths of a dB
    int32_t GetPlatformPan() const { return platformPan; }     // hundredths of a dB
    bool IsLocked() const { return locked; }

protected:
    // What lies below the bookkeeping. Regions are handed out for [offset, offset + first) and [0, second).
    virtual int PlatformLock(int32_t offset, int32_t first, int32_t second, void** data1, void** data2) = 0;
    virtual void PlatformUnlock(int32_t offset, int32_t first, int32_t second) = 0;
    virtual int PlatformSetDataBuffer(koAudioBuffer* buffer) = 0;
    virtual int32_t PlatformGetMode() const = 0;
    virtual int PlatformSetMode(int32_t mode) = 0;
    virtual bool PlatformSeek(int32_t sample) = 0;
    virtual bool PlatformGetPosition(int32_t* sample, bool write) const = 0;
    virtual void PlatformSetGain(float linear) = 0;
    virtual void PlatformDestroy() = 0;

private:
    int ApplyGain();

    koAudioParameters parameters;
    koAudioBuffer* dataBuffer = nullptr;
    int32_t bufferSize = 0;
    int32_t lockOffset = 0;
    int32_t firstLength = 0;
    int32_t secondLength = 0;
    int32_t mode = kModeUndefined;
    float pan = 0.0f;
    float volume = 1.0f;
    float panGain = 1.0f;
    int32_t attenuation = 0;           // hundredths of a dB, as applied
    int32_t platformPan = 0;           // hundredths of a dB, as applied
    std::atomic<uint8_t> deletionRequested{0};
    std::atomic<uint8_t> releaseAcknowledged{0};
    bool locked = false;
};
