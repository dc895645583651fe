// The software mixer behind every audio device: a table of sources that the output thread mixes into mono
// 16-bit samples at 44,100 Hz, and the source that it plays. The output thread calls Mix; source users lock and
// write from their own thread. Critical sections are short: the table lock is held for one mix (or one table
// change), a source's lock for one source's share of a mix or for copying one unlocked region into its ring.
#pragma once

#include "kos_audio_source.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class koMixerAudioSource;

class koAudioMixer {
public:
    static constexpr int32_t kSampleRate = 44100;       // Hz, mono, 16-bit
    static constexpr int32_t kDefaultPeriod = 512;      // frames the output takes at once until it says otherwise
    static constexpr int32_t kChunkFrames = 512;        // frames mixed per pass over the table

    koAudioMixer() = default;
    ~koAudioMixer();
    koAudioMixer(const koAudioMixer&) = delete;
    koAudioMixer& operator=(const koAudioMixer&) = delete;

    // Table changes; Remove waits for a mix in progress, after which the mixer never touches the source. Not
    // from the output thread. Add answers false when memory runs out.
    bool Add(koMixerAudioSource* source);
    void Remove(koMixerAudioSource* source);

    // Output thread: mixes frames of every playing source into out, advancing their play cursors.
    void Mix(int16_t* out, int32_t frames);

    // Frames the output consumes per request; the write cursor stays this far ahead of the play cursor.
    void SetPeriod(int32_t frames) { period.store(frames > 0 ? frames : kDefaultPeriod, std::memory_order_relaxed); }
    int32_t GetPeriod() const { return period.load(std::memory_order_relaxed); }

private:
    std::mutex tableMutex;                     // guards voices, voiceCount, voiceCapacity and accumulator
    koMixerAudioSource** voices = nullptr;
    int32_t voiceCount = 0;
    int32_t voiceCapacity = 0;
    float accumulator[kChunkFrames] = {};
    std::atomic<int32_t> period{kDefaultPeriod};
};

class koMixerAudioSource final : public koAudioSource {
public:
    // Registers with mixer at Initialize; leaves it at Destroy or destruction.
    koMixerAudioSource(int32_t api, koAudioMixer* mixer, const koAudioParameters& parameters, int32_t bufferSize);
    ~koMixerAudioSource() override;

    // Allocates a zeroed ring of the buffer size (ownRing) or waits for SetDataBuffer to share a buffer's
    // block. 63 for a format the mixer cannot play, an empty or oversized buffer, or no memory.
    int Initialize(bool ownRing);

    // Output thread, under the mixer's table lock: adds this source's next frames times its gain to
    // accumulator and advances the play cursor.
    void MixInto(float* accumulator, int32_t frames);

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
    static constexpr int kFractionBits = 32;      // the play cursor is fixed point, 32.32 source frames

    float ReadFrame(int64_t frame) const;
    int EnsureOwnRing();
    std::size_t RingBytes() const;
    void ReleaseSharedBuffer();

    koAudioMixer* mixer;
    int32_t frameBytes;
    int32_t sampleBytes;
    bool mono16;                              // one 16-bit channel: the common case, read directly
    uint64_t step;                            // source frames per output frame, 32.32
    uint64_t end;                             // buffer size, 32.32

    std::mutex dataMutex;                     // guards samples, ring contents and the cursor and state writes
    const uint8_t* samples = nullptr;         // what the mixer plays: ring or a shared buffer's block
    std::unique_ptr<uint8_t[]> ring;          // written at unlocks; read by the mixer
    std::unique_ptr<uint8_t[]> staging;       // what locks hand out; the user thread's alone
    koAudioBuffer* sharedBuffer = nullptr;    // the buffer whose block samples points into, if any
    bool registered = false;
    bool destroyed = false;

    std::atomic<uint64_t> position{0};        // play cursor, 32.32 source frames
    std::atomic<int32_t> state{kModeStopped}; // kModeOnce, kModeLoop or kModeStopped
    std::atomic<float> gain{1.0f};            // linear, volume and pan together
};
