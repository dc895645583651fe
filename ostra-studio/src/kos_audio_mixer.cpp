// The software mixer and its sources. Mix and MixInto run on the output thread; everything else on the source's
// user thread (locks, writes, modes, gains) or the main thread (table changes), each under a short lock.
#include "kos_audio_mixer.h"

#include "kos_audio_buffer.h"
#include "kos_error_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
constexpr int64_t kMaxRingBytes = INT32_MAX;
constexpr float kSampleMin = -32768.0f;
constexpr float kSampleMax = 32767.0f;
constexpr int32_t kTableGrowth = 16;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Mixer

koAudioMixer::~koAudioMixer() {
    delete[] voices;
}

bool koAudioMixer::Add(koMixerAudioSource* source) {
    std::lock_guard<std::mutex> lock(tableMutex);
    if (voiceCount == voiceCapacity) {
        // Capacity grows 0, 16, 48, 112 and so on. When the allocation fails, the old table stays
        // intact and the source is simply not added.
        const int32_t newCapacity = 2 * voiceCapacity + kTableGrowth;
        koMixerAudioSource** grown = new (std::nothrow) koMixerAudioSource*[newCapacity];
        if (grown == nullptr) {
            return false;
        }
        std::copy(voices, voices + voiceCount, grown);
        delete[] voices;
        voices = grown;
        voiceCapacity = newCapacity;
    }
    voices[voiceCount++] = source;
    return true;
}

void koAudioMixer::Remove(koMixerAudioSource* source) {
    // Mix holds the same mutex for its whole run, so once Remove returns the output thread no
    // longer touches the source and its memory can be freed.
    std::lock_guard<std::mutex> lock(tableMutex);
    for (int32_t i = 0; i < voiceCount; ++i) {
        if (voices[i] == source) {
            // The last entry fills the gap. Table order carries no meaning because voices are
            // summed.
            voices[i] = voices[--voiceCount];
            return;
        }
    }
}

void koAudioMixer::Mix(int16_t* out, int32_t frames) {
    // Lock order is tableMutex first, then each source's dataMutex inside MixInto. Calling Add or
    // Remove while holding a dataMutex could therefore deadlock.
    std::lock_guard<std::mutex> lock(tableMutex);
    while (frames > 0) {
        const int32_t chunk = std::min(frames, kChunkFrames);
        std::fill(accumulator, accumulator + chunk, 0.0f);
        for (int32_t v = 0; v < voiceCount; ++v) {
            voices[v]->MixInto(accumulator, chunk);
        }
        for (int32_t i = 0; i < chunk; ++i) {
            // Clamping happens after summing, so two voices at 30000 give 32767 rather than a
            // wrapped negative value.
            out[i] = static_cast<int16_t>(std::lrint(std::clamp(accumulator[i], kSampleMin, kSampleMax)));
        }
        out += chunk;
        frames -= chunk;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Source

koMixerAudioSource::koMixerAudioSource(int32_t api, koAudioMixer* mixer, const koAudioParameters& parameters,
                                       int32_t bufferSize)
    : koAudioSource(api, parameters, bufferSize), mixer(mixer), frameBytes(parameters.GetFrameBytes()),
      sampleBytes(parameters.bitsPerSample / 8), mono16(parameters.channels == 1 && parameters.bitsPerSample == 16),
      step((static_cast<uint64_t>(std::max(parameters.sampleRate, 0)) << kFractionBits) / koAudioMixer::kSampleRate),
      end(static_cast<uint64_t>(std::max(bufferSize, 0)) << kFractionBits) {}

koMixerAudioSource::~koMixerAudioSource() {
    // Does nothing if the source was already destroyed; otherwise it leaves the mixer's table
    // before the members go away.
    koMixerAudioSource::PlatformDestroy();
}

int koMixerAudioSource::Initialize(bool ownRing) {
    const int64_t bytes = static_cast<int64_t>(GetBufferSize()) * frameBytes;
    // A step of zero, from a sample rate of zero or one too low for the fixed-point fraction,
    // would never move the position forward.
    if (!GetParameters().IsPlayable() || GetBufferSize() <= 0 || bytes > kMaxRingBytes || step == 0) {
        return koResult::kSourceBufferCreationFailed;
    }
    if (ownRing && EnsureOwnRing() != koResult::kSuccess) {
        return koResult::kSourceBufferCreationFailed;
    }
    // Registration comes last because Mix can call MixInto immediately afterwards, so a requested
    // ring must already be in place.
    if (!mixer->Add(this)) {
        return koResult::kSourceBufferCreationFailed;
    }
    registered = true;
    return koResult::kSuccess;
}

std::size_t koMixerAudioSource::RingBytes() const {
    return static_cast<std::size_t>(GetBufferSize()) * static_cast<std::size_t>(frameBytes);
}

// Gives the source a ring of its own, holding what it played so far (a shared block, or silence).
int koMixerAudioSource::EnsureOwnRing() {
    if (ring != nullptr) {
        return koResult::kSuccess;
    }
    std::unique_ptr<uint8_t[]> own(new (std::nothrow) uint8_t[RingBytes()]());
    if (own == nullptr) {
        return koResult::kOutOfMemory;
    }
    // Copied without the lock: samples is changed only on the user side, and the output thread
    // merely reads it.
    if (samples != nullptr) {
        std::memcpy(own.get(), samples, RingBytes());
    }
    {
        // MixInto holds dataMutex while it reads through samples, so the pointer never changes in
        // the middle of a chunk.
        std::lock_guard<std::mutex> lock(dataMutex);
        ring = std::move(own);
        samples = ring.get();
    }
    // Must follow the switch of samples; released earlier, the buffer could be destroyed while the
    // mixer still reads its block.
    ReleaseSharedBuffer();
    return koResult::kSuccess;
}

void koMixerAudioSource::ReleaseSharedBuffer() {
    if (sharedBuffer != nullptr) {
        sharedBuffer->RemoveSharer();
        sharedBuffer = nullptr;
    }
}

int koMixerAudioSource::PlatformLock(int32_t offset, int32_t first, int32_t second, void** data1, void** data2) {
    if (destroyed || EnsureOwnRing() != koResult::kSuccess) {
        return koResult::kPlatformCallFailed;
    }
    // The caller writes into this staging copy while the ring keeps playing, and PlatformUnlock
    // publishes the result. The area may wrap: in a 1000-frame ring, offset 900 with first 100 and
    // second 50 covers frames 900 to 999 and 0 to 49.
    if (staging == nullptr) {
        staging.reset(new (std::nothrow) uint8_t[RingBytes()]);
        if (staging == nullptr) {
            return koResult::kPlatformCallFailed;
        }
    }
    // Only this thread writes the ring, so reading it here needs no lock.
    const std::size_t start = static_cast<std::size_t>(offset) * frameBytes;
    // Preloads the area with its present contents, because PlatformUnlock copies all of it back
    // and frames the caller left alone must survive.
    std::memcpy(staging.get() + start, ring.get() + start, static_cast<std::size_t>(first) * frameBytes);
    std::memcpy(staging.get(), ring.get(), static_cast<std::size_t>(second) * frameBytes);
    *data1 = staging.get() + start;
    *data2 = staging.get();
    return koResult::kSuccess;
}

void koMixerAudioSource::PlatformUnlock(int32_t offset, int32_t first, int32_t second) {
    const std::size_t start = static_cast<std::size_t>(offset) * frameBytes;
    // The offset and both lengths must match the preceding PlatformLock, or stale staging bytes
    // would reach the ring.
    std::lock_guard<std::mutex> lock(dataMutex);
    std::memcpy(ring.get() + start, staging.get() + start, static_cast<std::size_t>(first) * frameBytes);
    std::memcpy(ring.get(), staging.get(), static_cast<std::size_t>(second) * frameBytes);
}

int koMixerAudioSource::PlatformSetDataBuffer(koAudioBuffer* buffer) {
    const uint8_t* block = buffer->GetSamples();
    if (destroyed || block == nullptr) {
        return koResult::kInvalidState;
    }
    // The source already plays from this block.
    if (buffer == sharedBuffer) {
        return koResult::kSuccess;
    }
    // A source without a ring of its own plays a buffer of its own format and length straight from its block.
    if (ring == nullptr && buffer->GetParameters() == GetParameters() && buffer->GetSampleCount() == GetBufferSize()) {
        // Counted before the block is published, so koAudioBuffer::Destroy refuses from the moment
        // the mixer can read it. The previous buffer is let go only after samples has left it.
        buffer->AddSharer();
        {
            std::lock_guard<std::mutex> lock(dataMutex);
            samples = block;
        }
        ReleaseSharedBuffer();
        sharedBuffer = buffer;
        return koResult::kSuccess;
    }
    if (EnsureOwnRing() != koResult::kSuccess) {
        return koResult::kOutOfMemory;
    }
    // A longer buffer is cut to the ring, while a shorter one leaves the tail as it was: 1000
    // bytes into a 4000-byte ring keep bytes 1000 to 3999.
    const std::size_t bytes = std::min(RingBytes(), static_cast<std::size_t>(std::max(buffer->GetBufferSize(), 0)));
    std::lock_guard<std::mutex> lock(dataMutex);
    std::memcpy(ring.get(), block, bytes);
    return koResult::kSuccess;
}

int32_t koMixerAudioSource::PlatformGetMode() const {
    return state.load(std::memory_order_acquire);
}

int koMixerAudioSource::PlatformSetMode(int32_t mode) {
    if (destroyed) {
        return koResult::kInvalidState;
    }
    // Waits for a running MixInto, so on return no chunk is still being mixed under the old mode.
    std::lock_guard<std::mutex> lock(dataMutex);
    state.store(mode, std::memory_order_release);
    return koResult::kSuccess;
}

bool koMixerAudioSource::PlatformSeek(int32_t sample) {
    if (destroyed) {
        return false;
    }
    // MixInto stores its own position at the end of a chunk; without the lock that store could
    // overwrite the seek.
    std::lock_guard<std::mutex> lock(dataMutex);
    // The sample must lie inside the buffer, since MixInto reads a frame before it compares the
    // position with the end.
    position.store(static_cast<uint64_t>(sample) << kFractionBits, std::memory_order_relaxed);
    return true;
}

bool koMixerAudioSource::PlatformGetPosition(int32_t* sample, bool write) const {
    *sample = 0;
    if (destroyed) {
        return false;
    }
    uint64_t frame = position.load(std::memory_order_relaxed) >> kFractionBits;
    if (write) {
        const uint64_t lead = static_cast<uint64_t>(mixer->GetPeriod()) * step;
        // The write position runs one mixer period ahead of the play position, rounded up to whole
        // frames. At half the mixer's rate a period of 441 gives 220.5, hence 221; from frame 990
        // of 1000 that wraps to 211.
        frame += (lead + (uint64_t{1} << kFractionBits) - 1) >> kFractionBits;
    }
    *sample = static_cast<int32_t>(frame % static_cast<uint64_t>(GetBufferSize()));
    return true;
}

void koMixerAudioSource::PlatformSetGain(float linear) {
    // MixInto loads the gain once per chunk, so a change is heard from the next chunk on.
    gain.store(linear, std::memory_order_relaxed);
}

void koMixerAudioSource::PlatformDestroy() {
    if (destroyed) {
        return;
    }
    // Leaving the table comes first. After that no MixInto can run on this source, which is why
    // the memory below is freed without dataMutex.
    if (registered) {
        mixer->Remove(this);
        registered = false;
    }
    state.store(kModeStopped, std::memory_order_release);
    samples = nullptr;
    ring.reset();
    staging.reset();
    ReleaseSharedBuffer();
    destroyed = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Mixing

float koMixerAudioSource::ReadFrame(int64_t frame) const {
    // Expects dataMutex held, samples not null and a frame inside the buffer, as MixInto ensures
    // for its calls.
    const uint8_t* p = samples + frame * frameBytes;
    if (mono16) {
        int16_t mono = 0;
        std::memcpy(&mono, p, sizeof(mono));
        return static_cast<float>(mono);
    }
    const int32_t channels = GetParameters().channels;
    float sum = 0.0f;
    for (int32_t c = 0; c < channels; ++c, p += sampleBytes) {
        if (sampleBytes == 1) {
            // 8-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            sum += static_cast<float>((static_cast<int32_t>(p[0]) - 128) * 256);
        } else {
            // Little-endian signed samples; the two most significant bytes carry 16 bits of it.
            const uint16_t top = static_cast<uint16_t>(p[sampleBytes - 2] | (p[sampleBytes - 1] << 8));
            sum += static_cast<float>(static_cast<int16_t>(top));
        }
    }
    // Channels are averaged into one: left 1000 and right 3000 give 2000.
    return sum / static_cast<float>(channels);
}

void koMixerAudioSource::MixInto(float* accumulator, int32_t frames) {
    std::lock_guard<std::mutex> lock(dataMutex);
    const int32_t playing = state.load(std::memory_order_relaxed);
    // Samples is null for a source created without a ring that has not been given a buffer yet.
    if ((playing != kModeOnce && playing != kModeLoop) || samples == nullptr) {
        return;
    }
    const float g = gain.load(std::memory_order_relaxed);
    uint64_t pos = position.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < frames; ++i) {
        // A muted source skips the read but still advances, so it is at the right place when its
        // gain returns.
        if (g != 0.0f) {
            accumulator[i] += g * ReadFrame(static_cast<int64_t>(pos >> kFractionBits));
        }
        // The position is fixed point and its fraction is dropped when reading, without
        // interpolation. At half the mixer's rate the step is half a frame, so each source frame
        // is used twice.
        pos += step;
        if (pos >= end) {
            if (playing == kModeLoop) {
                // The remainder keeps the overshoot, so loops do not drift: 1000.5 in a 1000-frame
                // buffer continues at 0.5. It also copes with a step longer than the buffer.
                pos %= end;
            } else {
                // A single playback stops itself here and rewinds, adding nothing to the rest of
                // the chunk.
                state.store(kModeStopped, std::memory_order_release);
                pos = 0;
                break;
            }
        }
    }
    position.store(pos, std::memory_order_relaxed);
}
