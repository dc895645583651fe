// Decoded sample blocks of the audio system. Main thread; the mixer thread only reads a finished block.
#include "kos_audio_buffer.h"

#include "kos_audio_result.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kAudioBufferSourceFile = "kos_audio_buffer";
// Keeps a block's size within int32_t, the type EditBufferSegment takes for its length.
constexpr int64_t kMaxBlockBytes = INT32_MAX;
} // namespace

koAudioBuffer::koAudioBuffer(int32_t api) : koAudioSystemObject("koAudioBuffer", api) {}

koAudioBuffer::~koAudioBuffer() = default;

int koAudioBuffer::Initialize(int32_t count, const koAudioParameters& format) {
    // Widened before multiplying, so an oversized request is rejected instead of wrapping:
    // 600,000,000 frames of 4 bytes make 2,400,000,000, above the limit.
    const int64_t bytes = static_cast<int64_t>(count) * format.GetFrameBytes();
    if (!format.IsPlayable() || count < 0 || bytes > kMaxBlockBytes) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioBufferSourceFile);
    }
    std::unique_ptr<uint8_t[], FreeBlock> newBlock(
        static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(bytes), 1)));
    // calloc may return null for a size of zero, so null counts as failure only when bytes were
    // asked for. Up to here no member has changed, and a failed call leaves the former block and
    // format in place.
    if (newBlock == nullptr && bytes > 0) {
        return koRaiseAudio(koResult::kOutOfMemory, this, kAudioBufferSourceFile);
    }
    block = std::move(newBlock);
    parameters = format;
    sampleCount = count;
    return koResult::kSuccess;
}

int koAudioBuffer::EditBuffer(const void* data) {
    return EditBufferSegment(data, GetBufferSize(), 0);
}

int koAudioBuffer::EditBufferSegment(const void* data, int32_t lengthBytes, int32_t offset) {
    if (data == nullptr) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioBufferSourceFile);
    }
    if (block == nullptr) {
        return koRaiseAudio(koResult::kInvalidState, this, kAudioBufferSourceFile);
    }
    // The offset counts frames while the length counts bytes: offset 10 with 4-byte frames starts
    // at byte 40.
    const int64_t start = static_cast<int64_t>(offset) * parameters.GetFrameBytes();
    if (offset < 0 || lengthBytes < 0 || start + lengthBytes > GetBufferSize()) {
        return koRaiseAudio(koResult::kOutOfRange, this, kAudioBufferSourceFile);
    }
    std::memcpy(block.get() + start, data, static_cast<std::size_t>(lengthBytes));
    return koResult::kSuccess;
}

int koAudioBuffer::Destroy() {
    // Mixer sources that play straight from this block count as sharers, and freeing it would
    // leave the output thread reading released memory.
    if (sharers.load(std::memory_order_acquire) != 0) {
        return koRaiseAudio(koResult::kInvalidState, this, kAudioBufferSourceFile);
    }
    block.reset();
    return koResult::kSuccess;
}
