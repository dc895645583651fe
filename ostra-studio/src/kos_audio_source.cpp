// Bookkeeping of audio sources: lock table, modes, volume and pan. Called by the source's one user thread.
#include "kos_audio_source.h"

#include "kos_audio_buffer.h"
#include "kos_audio_gain.h"
#include "kos_audio_result.h"

#include <cmath>

namespace {
// Guards one playback buffer with a single lock record and turns volume and pan into one mixer
// gain. A lock call checks its arguments, asks the platform for the region and only then records
// offset and lengths; the unlock is checked against that record and clears it, so locks cannot
// nest and SetDataBuffer is refused in between. SetVolume and SetPan store their values and both
// end in ApplyGain, which works from the stored volume, pan gain and platform pan.
constexpr const char* kAudioSourceSourceFile = "kos_audio_source";
} // namespace

koAudioSource::koAudioSource(int32_t api, const koAudioParameters& parameters, int32_t bufferSize)
    : koAudioSystemObject("AUDIO_BUFFER", api), parameters(parameters), bufferSize(bufferSize) {}

int koAudioSource::LockEntireBuffer(void** data, int32_t* length) {
    if (locked) {
        return koRaiseAudio(koResult::kSourceAlreadyLocked, this, kAudioSourceSourceFile);
    }
    if (data == nullptr || length == nullptr) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioSourceSourceFile);
    }
    // A lock from offset 0 over the full size never wraps, so the second region is empty and its
    // pointer is dropped.
    void* unused = nullptr;
    if (PlatformLock(0, bufferSize, 0, data, &unused) != koResult::kSuccess) {
        return koRaiseAudio(koResult::kPlatformCallFailed, this, kAudioSourceSourceFile);
    }
    // Recorded only after the platform call succeeded; a failed lock leaves the source unlocked
    // and free to try again.
    lockOffset = 0;
    firstLength = bufferSize;
    secondLength = 0;
    *length = bufferSize;
    locked = true;
    return koResult::kSuccess;
}

int koAudioSource::UnlockEntireBuffer(void* data, int32_t length) {
    // The whole-buffer lock recorded a secondLength of 0, so the zero passed here meets the range
    // check.
    return UnlockBufferSegment(data, length, nullptr, 0);
}

int koAudioSource::LockBufferSegment(int32_t offset, int32_t length, void** data1, int32_t* length1, void** data2,
                                     int32_t* length2) {
    if (locked) {
        return koRaiseAudio(koResult::kSourceAlreadyLocked, this, kAudioSourceSourceFile);
    }
    if (data1 == nullptr || data2 == nullptr || length1 == nullptr || length2 == nullptr || length == 0) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioSourceSourceFile);
    }
    // An offset equal to bufferSize passes: the first part is then 0 long and the whole length
    // lies at the start of the buffer.
    if (offset < 0 || length < 0 || offset > bufferSize || length > bufferSize) {
        return koRaiseAudio(koResult::kOutOfRange, this, kAudioSourceSourceFile);
    }
    // The buffer is a ring, and what runs past its end continues at the start. With bufferSize
    // 1000, offset 800 and length 300, 800 exceeds 700, so second is 100 and first is 200.
    const int32_t second = (offset > bufferSize - length) ? offset + length - bufferSize : 0;
    const int32_t first = length - second;
    if (PlatformLock(offset, first, second, data1, data2) != koResult::kSuccess) {
        return koRaiseAudio(koResult::kPlatformCallFailed, this, kAudioSourceSourceFile);
    }
    lockOffset = offset;
    firstLength = first;
    secondLength = second;
    *length1 = first;
    *length2 = second;
    locked = true;
    return koResult::kSuccess;
}

int koAudioSource::UnlockBufferSegment(void* data1, int32_t length1, void* data2, int32_t length2) {
    if (!locked) {
        return koRaiseAudio(koResult::kSourceNotLocked, this, kAudioSourceSourceFile);
    }
    // Less than the locked lengths may be handed back, never more. A refusal keeps the lock, so
    // the caller can unlock again with other lengths.
    if (length1 < 0 || length2 < 0 || length1 > firstLength || length2 > secondLength) {
        return koRaiseAudio(koResult::kOutOfRange, this, kAudioSourceSourceFile);
    }
    PlatformUnlock(lockOffset, length1, length2);
    lockOffset = 0;
    firstLength = 0;
    secondLength = 0;
    locked = false;
    return koResult::kSuccess;
}

int koAudioSource::SetDataBuffer(koAudioBuffer* buffer) {
    if (buffer == nullptr) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioSourceSourceFile);
    }
    if (locked) {
        return koRaiseAudio(koResult::kInvalidState, this, kAudioSourceSourceFile);
    }
    const int code = PlatformSetDataBuffer(buffer);
    // On failure dataBuffer keeps naming the buffer set before.
    if (code == koResult::kSuccess) {
        dataBuffer = buffer;
    }
    return koRaiseAudio(code, this, kAudioSourceSourceFile);
}

int32_t koAudioSource::GetMode() {
    mode = PlatformGetMode();
    return mode;
}

int koAudioSource::SetMode(int32_t newMode) {
    // A value outside kModeOnce to kModeStopped is only stored and reported as success; the
    // platform never hears of it, and the next GetMode overwrites it.
    mode = newMode;
    if (newMode < kModeOnce || newMode > kModeStopped) {
        return koResult::kSuccess;
    }
    const int code = PlatformSetMode(newMode == kModeOnceAlso ? kModeOnce : newMode);
    // The mode is read back, so it may differ from newMode: kModeOnceAlso was sent as kModeOnce.
    mode = (code == koResult::kSuccess) ? PlatformGetMode() : kModeUndefined;
    return koRaiseAudio(code, this, kAudioSourceSourceFile);
}

bool koAudioSource::Seek(int32_t sample) {
    // The range test runs first, so PlatformSeek only sees 0 to bufferSize - 1.
    return sample >= 0 && sample < bufferSize && PlatformSeek(sample);
}

bool koAudioSource::GetCurrentPosition(int32_t* sample) {
    return sample != nullptr && PlatformGetPosition(sample, false);
}

bool koAudioSource::GetCurrentWritePosition(int32_t* sample) {
    return sample != nullptr && PlatformGetPosition(sample, true);
}

void koAudioSource::SetPlayPosition(int32_t sample) {
    // The result is dropped: a sample out of range changes nothing and raises nothing.
    Seek(sample);
}

int koAudioSource::SetVolume(float newVolume) {
    if (std::isnan(newVolume)) {
        return koRaiseAudio(koResult::kOutOfRange, this, kAudioSourceSourceFile);
    }
    // Stored before ApplyGain judges the level, so a refused volume still enters the next
    // calculation, such as that of a later SetPan.
    volume = newVolume;
    return koRaiseAudio(ApplyGain(), this, kAudioSourceSourceFile);
}

int koAudioSource::SetPan(float newPan) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(newPan >= -1.0f && newPan <= 1.0f)) {
        return koRaiseAudio(koResult::kOutOfRange, this, kAudioSourceSourceFile);
    }
    pan = newPan;
    const koAudioGain::PanSetting setting = koAudioGain::PanToPlatform(newPan);
    platformPan = setting.platformPan;
    panGain = setting.panGain;
    // The code is ignored on purpose of the contract: a level that is too high does not make
    // SetPan fail.
    ApplyGain();
    return koResult::kSuccess;
}

void koAudioSource::Destroy() {
    PlatformDestroy();
}

// Hands the mixer the gain of the stored volume, pan gain and platform pan. A level above full is refused (8)
// and the previous level stays; the pan still takes effect.
int koAudioSource::ApplyGain() {
    const int32_t wanted = koAudioGain::LinearToAttenuation(panGain * volume);
    const int code = (wanted > koAudioGain::kFullLevel) ? koResult::kInvalidState : koResult::kSuccess;
    if (code == koResult::kSuccess) {
        attenuation = wanted;
    }
    PlatformSetGain(koAudioGain::AttenuationToLinear(attenuation) * koAudioGain::PanToMonoGain(platformPan));
    return code;
}
