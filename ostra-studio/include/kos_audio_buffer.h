// A block of decoded samples held by the audio system (loaded once from a wave file on the main thread) that
// sources play from. Written on the main thread before any source plays it; read by the mixer thread afterwards.
#pragma once

#include "kos_audio_parameters.h"
#include "kos_object.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

class koAudioBuffer : public koAudioSystemObject {
public:
    explicit koAudioBuffer(int32_t api);
    ~koAudioBuffer() override;

    // Stores the format and length and allocates a zeroed block of GetBufferSize() bytes. 1 for a format the
    // mixer cannot play or a negative count, 4 when memory runs out.
    virtual int Initialize(int32_t sampleCount, const koAudioParameters& parameters);
    // Copies GetBufferSize() bytes from data. 1 for null data, 8 without a block.
    virtual int EditBuffer(const void* data);
    // Copies lengthBytes bytes from data into the block from sample frame offset on. 1 for null data, 11 when
    // the range leaves the block, 8 without a block.
    virtual int EditBufferSegment(const void* data, int32_t lengthBytes, int32_t offset);
    // Releases the block. 8 (and nothing released) while sources still play from it.
    virtual int Destroy();
    virtual int32_t GetSampleCount() const { return sampleCount; }
    // Bytes per frame x sample count.
    virtual int32_t GetBufferSize() const { return sampleCount * parameters.GetFrameBytes(); }

    const koAudioParameters& GetParameters() const { return parameters; }
    // The block, null before Initialize and after Destroy. Valid until Destroy.
    const uint8_t* GetSamples() const { return block.get(); }
    // The block for a loader to fill in place (GetBufferSize() bytes), so that a long sound needs no second copy;
    // null before Initialize, after Destroy and while sources play from it. Main thread; valid until Destroy.
    uint8_t* GetWritableSamples() {
        return sharers.load(std::memory_order_acquire) == 0 ? block.get() : nullptr;
    }

    // Deletion handshake of buffers: set once the owner lets it go; buffers are deleted with the system.
    void RequestDeletion() { deletionRequested.exchange(1); }
    bool IsDeletionRequested() const { return deletionRequested.load(std::memory_order_acquire) != 0; }

    // Sources that play straight from the block register here, so the block outlives them. Any thread.
    void AddSharer() { sharers.fetch_add(1, std::memory_order_relaxed); }
    void RemoveSharer() { sharers.fetch_sub(1, std::memory_order_release); }

private:
    std::atomic<uint8_t> deletionRequested{0};
    std::atomic<int32_t> sharers{0};
    koAudioParameters parameters;
    int32_t sampleCount = 0;                 // sample frames
    struct FreeBlock {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    // From calloc: zeroed, yet a block of fresh pages (a long sound) is not written twice, once with zeros and
    // once with the samples.
    std::unique_ptr<uint8_t[], FreeBlock> block;
};
