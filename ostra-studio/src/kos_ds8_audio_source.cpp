// Sources on DirectSound 8: the sound buffer, its locks, play modes, cursors, volume and pan. Called by the
// source's one user thread (see koAudioSource).
#include "kos_ds8_audio_source.h"

#include "kos_audio_buffer.h"
#include "kos_audio_result.h"

#include <windows.h>

#include <mmsystem.h>

#include <dsound.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* kDs8AudioSourceSourceFile = "kos_ds8_audio_source";
// DirectSound accepts SetVolume, SetPan and SetFrequency only on a buffer created with the
// matching control flag. DSBCAPS_GLOBALFOCUS keeps the sound audible when another window has the
// focus, and DSBCAPS_GETCURRENTPOSITION2 asks for the more accurate play cursor.
constexpr DWORD kBufferFlags =
    DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
} // namespace

koDS8AudioSource::koDS8AudioSource(int32_t api, const koAudioParameters& parameters, int32_t bufferSize)
    : koAudioSource(api, parameters, bufferSize) {}

koDS8AudioSource::~koDS8AudioSource() {
    PlatformDestroy();
}

// GetBufferSize counts frames while DirectSound counts bytes, so sizes are multiplied by the frame
// size: 44100 frames of 4 bytes make a buffer of 176400 bytes. On failure soundBuffer is not left
// pointing at a half-made buffer.
int koDS8AudioSource::CreatePlatformBuffer(IDirectSound8* directSound) {
    const koAudioParameters& format = GetParameters();
    if (directSound == nullptr || GetBufferSize() <= 0 || format.GetFrameBytes() <= 0) {
        return koRaiseAudio(koResult::kSourceBufferCreationFailed, this, kDs8AudioSourceSourceFile);
    }
    WAVEFORMATEX wave = {};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(format.channels);
    wave.nSamplesPerSec = static_cast<DWORD>(format.sampleRate);
    wave.nBlockAlign = static_cast<WORD>(format.GetFrameBytes());
    // For PCM this must be exactly the sample rate times the block size, for example 44100 * 4 =
    // 176400.
    wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
    wave.wBitsPerSample = static_cast<WORD>(format.bitsPerSample);
    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = kBufferFlags;
    description.dwBufferBytes = static_cast<DWORD>(GetBufferSize()) * wave.nBlockAlign;
    description.lpwfxFormat = &wave;
    IDirectSoundBuffer* first = nullptr;
    if (FAILED(directSound->CreateSoundBuffer(&description, &first, nullptr))) {
        return koRaiseAudio(koResult::kSourceBufferCreationFailed, this, kDs8AudioSourceSourceFile);
    }
    // CreateSoundBuffer hands out the older interface, so the newer one is queried from it. The
    // query takes its own reference, which is why first is released whether or not the query
    // succeeded.
    const HRESULT queried = first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&soundBuffer));
    first->Release();
    if (FAILED(queried)) {
        soundBuffer = nullptr;
        return koRaiseAudio(koResult::kSourceBufferCreationFailed, this, kDs8AudioSourceSourceFile);
    }
    return koResult::kSuccess;
}

// Writes *mode on every path, with kModeStopped when there is no buffer or its status can't be
// read. A lost buffer still returns true, so callers that need a valid cursor must test bufferLost
// as well.
bool koDS8AudioSource::RefreshStatus(int32_t* mode) const {
    DWORD status = 0;
    if (soundBuffer == nullptr || FAILED(soundBuffer->GetStatus(&status))) {
        *mode = kModeStopped;
        return false;
    }
    // DirectSound reports a looping buffer as playing too, so the looping bit has to be tested
    // first, or a loop would read as kModeOnce.
    if ((status & DSBSTATUS_LOOPING) != 0) {
        *mode = kModeLoop;
    } else if ((status & DSBSTATUS_PLAYING) != 0) {
        *mode = kModeOnce;
    } else {
        *mode = kModeStopped;
    }
    if ((status & DSBSTATUS_BUFFERLOST) != 0) {
        bufferLost = true;
    }
    // The flag outlives this call: while Restore fails, each later status query tries it again.
    if (bufferLost && SUCCEEDED(soundBuffer->Restore())) {
        bufferLost = false;
    }
    return true;
}

// Offset and lengths are in frames, and second is the part that wraps to the buffer's start. In a
// 1000-frame buffer with 4-byte frames, offset 900, first 100 and second 50 lock 600 bytes from
// byte 3600: 400 bytes in data1 and 200 in data2. PlatformUnlock works out its byte counts from
// first and second, so the caller's split must match the one DirectSound makes.
int koDS8AudioSource::PlatformLock(int32_t offset, int32_t first, int32_t second, void** data1, void** data2) {
    int32_t mode = kModeStopped;
    if (!RefreshStatus(&mode)) {
        return koResult::kPlatformCallFailed;
    }
    const DWORD frameBytes = static_cast<DWORD>(GetParameters().GetFrameBytes());
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    HRESULT result = soundBuffer->Lock(offset * frameBytes, (first + second) * frameBytes, &lockedRegions[0], &bytes1,
                                       &lockedRegions[1], &bytes2, 0);
    // The buffer can be lost between the status query and the lock, so one restore and one more
    // attempt are made here.
    if (result == DSERR_BUFFERLOST && SUCCEEDED(soundBuffer->Restore())) {
        result = soundBuffer->Lock(offset * frameBytes, (first + second) * frameBytes, &lockedRegions[0], &bytes1,
                                   &lockedRegions[1], &bytes2, 0);
    }
    if (FAILED(result)) {
        // A null first region is how PlatformUnlock knows that no lock is held.
        lockedRegions[0] = lockedRegions[1] = nullptr;
        return koResult::kPlatformCallFailed;
    }
    *data1 = lockedRegions[0];
    *data2 = lockedRegions[1];
    return koResult::kSuccess;
}

void koDS8AudioSource::PlatformUnlock(int32_t offset, int32_t first, int32_t second) {
    if (soundBuffer == nullptr || lockedRegions[0] == nullptr) {
        return;
    }
    const DWORD frameBytes = static_cast<DWORD>(GetParameters().GetFrameBytes());
    // The pointers must be the ones Lock returned. Without a wrap the second region is null and
    // its length is zero.
    soundBuffer->Unlock(lockedRegions[0], first * frameBytes, lockedRegions[1], second * frameBytes);
    lockedRegions[0] = lockedRegions[1] = nullptr;
}

// Locks the whole buffer from frame 0, so nothing wraps and data1 alone covers it. The source's
// size is in frames and is converted, while the data buffer's size is used as bytes.
int koDS8AudioSource::PlatformSetDataBuffer(koAudioBuffer* buffer) {
    if (soundBuffer == nullptr || buffer->GetSamples() == nullptr) {
        return koResult::kInvalidState;
    }
    void* data1 = nullptr;
    void* data2 = nullptr;
    if (PlatformLock(0, GetBufferSize(), 0, &data1, &data2) != koResult::kSuccess) {
        return koResult::kPlatformCallFailed;
    }
    const size_t capacity = static_cast<size_t>(GetBufferSize()) * GetParameters().GetFrameBytes();
    // Data longer than the sound buffer is cut, and shorter data is followed by zeros so that no
    // earlier samples remain. With room for 4000 bytes and 3000 given, 3000 are copied and 1000
    // cleared.
    const size_t bytes = std::min(capacity, static_cast<size_t>(buffer->GetBufferSize()));
    std::memcpy(data1, buffer->GetSamples(), bytes);
    std::memset(static_cast<uint8_t*>(data1) + bytes, 0, capacity - bytes);
    PlatformUnlock(0, GetBufferSize(), 0);
    return koResult::kSuccess;
}

int32_t koDS8AudioSource::PlatformGetMode() const {
    int32_t mode = kModeStopped;
    // The result can be ignored because a failed query has already set the mode to stopped.
    RefreshStatus(&mode);
    return mode;
}

int koDS8AudioSource::PlatformSetMode(int32_t mode) {
    int32_t current = kModeStopped;
    // Besides checking that the buffer exists, this gives a lost buffer its chance to be restored
    // before Play is called.
    if (!RefreshStatus(&current)) {
        return koResult::kInvalidState;
    }
    HRESULT result = S_OK;
    if (mode == kModeOnce) {
        // Play starts from the current cursor and Stop leaves the cursor where it is, so stopping
        // and playing again resumes rather than restarts.
        result = soundBuffer->Play(0, 0, 0);
    } else if (mode == kModeLoop) {
        result = soundBuffer->Play(0, 0, DSBPLAY_LOOPING);
    } else if (mode == kModeStopped) {
        result = soundBuffer->Stop();
    }
    return SUCCEEDED(result) ? koResult::kSuccess : koResult::kInvalidState;
}

bool koDS8AudioSource::PlatformSeek(int32_t sample) {
    int32_t mode = kModeStopped;
    if (!RefreshStatus(&mode) || bufferLost) {
        return false;
    }
    const DWORD frameBytes = static_cast<DWORD>(GetParameters().GetFrameBytes());
    // The cursor is set in bytes: frame 1000 with 4-byte frames is byte 4000.
    return SUCCEEDED(soundBuffer->SetCurrentPosition(static_cast<DWORD>(sample) * frameBytes));
}

// Reports the write cursor or the play cursor as a whole frame, rounding down. On failure *sample
// is 0, so the return value is needed to tell that from the start of the buffer.
bool koDS8AudioSource::PlatformGetPosition(int32_t* sample, bool write) const {
    *sample = 0;
    int32_t mode = kModeStopped;
    if (!RefreshStatus(&mode) || bufferLost) {
        return false;
    }
    DWORD play = 0;
    DWORD writeCursor = 0;
    if (FAILED(soundBuffer->GetCurrentPosition(&play, &writeCursor))) {
        return false;
    }
    const DWORD frameBytes = static_cast<DWORD>(GetParameters().GetFrameBytes());
    *sample = static_cast<int32_t>((write ? writeCursor : play) / frameBytes);
    return true;
}

// DirectSound applies the level and pan itself: the attenuation and platform pan the bookkeeping settled.
void koDS8AudioSource::PlatformSetGain(float) {
    if (soundBuffer != nullptr) {
        // SetVolume takes hundredths of a decibel, from -10000 up to 0 for full level. SetPan runs
        // from -10000 (left) to 10000 (right).
        soundBuffer->SetVolume(GetAttenuation());
        soundBuffer->SetPan(GetPlatformPan());
    }
}

void koDS8AudioSource::PlatformDestroy() {
    if (soundBuffer == nullptr) {
        return;
    }
    soundBuffer->Stop();
    soundBuffer->Release();
    // Clearing the pointer makes a second call return early, so an explicit destroy followed by
    // the destructor releases the buffer once.
    soundBuffer = nullptr;
    lockedRegions[0] = lockedRegions[1] = nullptr;
}

// A failed read returns 0, which is also what DirectSound reports for full volume.
int32_t koDS8AudioSource::ReadPlatformVolume() const {
    LONG volume = 0;
    return (soundBuffer != nullptr && SUCCEEDED(soundBuffer->GetVolume(&volume))) ? volume : 0;
}

int32_t koDS8AudioSource::ReadPlatformPan() const {
    LONG pan = 0;
    return (soundBuffer != nullptr && SUCCEEDED(soundBuffer->GetPan(&pan))) ? pan : 0;
}
