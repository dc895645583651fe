// RIFF wave reader: walks the chunks of a wave file, checking every size against the file before use, and
// reads PCM sample frames. One thread per file object.
#include "kos_wave_file.h"

#include "kos_audio_buffer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <sys/types.h>

namespace {

using namespace koAudioFileResult;

constexpr uint16_t kFormatTagPcm = 1;
constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kRiffHeaderBytes = 12;
constexpr uint32_t kPcmFormatBytes = 16; // the fields read from "fmt "; longer chunks keep only these

uint16_t ReadU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t ReadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

bool ReadAt(std::FILE* file, uint64_t offset, void* destination, size_t bytes) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(destination, 1, bytes, file) == bytes;
}

struct PcmFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0; // Hz
    uint16_t blockAlign = 0; // bytes per sample frame
    uint16_t bitsPerSample = 0;

    // Plain PCM whose fields agree with one another: block align = channels x bytes per sample. The rate must
    // also fit the signed field the audio parameters hold it in.
    bool IsConsistentPcm() const {
        return formatTag == kFormatTagPcm && channels > 0 && sampleRate > 0 && sampleRate <= INT32_MAX &&
               bitsPerSample >= 8 && bitsPerSample <= 32 && bitsPerSample % 8 == 0 &&
               blockAlign == channels * (bitsPerSample / 8);
    }
};

struct WaveLayout {
    PcmFormat format;
    bool hasFormat = false;
    uint64_t dataOffset = 0; // bytes from the start of the file
    uint32_t dataBytes = 0;
    bool hasData = false;
};

// Finds the "fmt " and "data" chunks of the RIFF "WAVE" form. Every chunk read or skipped must lie inside
// both the file and the RIFF chunk.
int ReadLayout(std::FILE* file, WaveLayout* layout) {
    if (fseeko(file, 0, SEEK_END) != 0) {
        return kNotWaveFile;
    }
    const off_t fileBytes = ftello(file);
    std::array<uint8_t, kRiffHeaderBytes> riff{};
    if (fileBytes < static_cast<off_t>(kRiffHeaderBytes) || !ReadAt(file, 0, riff.data(), riff.size()) ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return kNotWaveFile;
    }
    const uint64_t riffEnd =
        std::min<uint64_t>(kChunkHeaderBytes + uint64_t{ReadU32(riff.data() + 4)}, static_cast<uint64_t>(fileBytes));
    uint64_t position = kRiffHeaderBytes;
    while (!(layout->hasFormat && layout->hasData)) {
        std::array<uint8_t, kChunkHeaderBytes> header{};
        if (position + kChunkHeaderBytes > riffEnd || !ReadAt(file, position, header.data(), header.size())) {
            return kNotWaveFile;
        }
        const uint32_t chunkBytes = ReadU32(header.data() + 4);
        const uint64_t body = position + kChunkHeaderBytes;
        if (body + chunkBytes > riffEnd) {
            return kNotWaveFile;
        }
        if (std::memcmp(header.data(), "fmt ", 4) == 0 && !layout->hasFormat) {
            std::array<uint8_t, kPcmFormatBytes> fields{};
            if (chunkBytes < kPcmFormatBytes || !ReadAt(file, body, fields.data(), fields.size())) {
                return kNotWaveFile;
            }
            layout->format.formatTag = ReadU16(fields.data());
            layout->format.channels = ReadU16(fields.data() + 2);
            layout->format.sampleRate = ReadU32(fields.data() + 4);
            layout->format.blockAlign = ReadU16(fields.data() + 12);
            layout->format.bitsPerSample = ReadU16(fields.data() + 14);
            layout->hasFormat = true;
        } else if (std::memcmp(header.data(), "data", 4) == 0 && !layout->hasData) {
            layout->dataOffset = body;
            layout->dataBytes = chunkBytes;
            layout->hasData = true;
        }
        position = body + chunkBytes + (chunkBytes & 1u); // chunks are padded to an even size
    }
    if (!layout->format.IsConsistentPcm() || layout->dataBytes < layout->format.blockAlign) {
        return kNotWaveFile;
    }
    return kSuccess;
}

} // namespace

int koAudioFile::OpenFile(const std::string& path) {
    return open ? kAlreadyOpen : kSuccess;
}

int koAudioFile::CloseFile() {
    return open ? kSuccess : kNotOpen;
}

int koAudioFile::ReadSamples(uint32_t offset, uint32_t count, void* destination) {
    return open ? kSuccess : kNotOpen;
}

void koAudioFile::SetTargetBuffer(koAudioBuffer* buffer) {
    internalBuffer.clear();
    internalBuffer.shrink_to_fit();
    targetBuffer = buffer;
}

int koAudioFile::FillBuffer(uint32_t offset) {
    if (offset > sampleCount) {
        return kBeyondData;
    }
    const uint32_t bytesPerFrame = static_cast<uint32_t>(parameters.GetFrameBytes());
    if (targetBuffer == nullptr) {
        const uint32_t frames = (bytesPerFrame == 0) ? 0 : static_cast<uint32_t>(internalBuffer.size() / bytesPerFrame);
        if (uint64_t{offset} + frames > sampleCount) {
            return kBeyondData;
        }
        return ReadSamples(offset, frames, internalBuffer.data());
    }
    const int32_t frames = targetBuffer->GetSampleCount();
    if (frames < 0 || uint64_t{offset} + static_cast<uint32_t>(frames) > sampleCount) {
        return kBeyondData;
    }
    // The block is read in the file's frame size and copied in the target's: they must agree.
    if (targetBuffer->GetParameters().GetFrameBytes() != static_cast<int32_t>(bytesPerFrame)) {
        return kFormatMismatch;
    }
    // Straight into the target's block when it may be written; a sound of several megabytes then costs one read
    // and no zeroed staging block of its size.
    if (uint8_t* samples = targetBuffer->GetWritableSamples(); samples != nullptr) {
        return ReadSamples(offset, static_cast<uint32_t>(frames), samples);
    }
    std::vector<uint8_t> block(static_cast<size_t>(targetBuffer->GetBufferSize()));
    const int result = ReadSamples(offset, static_cast<uint32_t>(frames), block.data());
    if (result != kSuccess) {
        return result;
    }
    return targetBuffer->EditBuffer(block.data());
}

koRiffWaveFile::~koRiffWaveFile() {
    CloseFile();
}

int koRiffWaveFile::OpenFile(const std::string& path) {
    if (open) {
        return kAlreadyOpen;
    }
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (opened == nullptr) {
        return kOpenFailed;
    }
    WaveLayout layout;
    const int result = ReadLayout(opened, &layout);
    if (result != kSuccess) {
        std::fclose(opened);
        return result;
    }
    parameters.channels = layout.format.channels;
    parameters.sampleRate = static_cast<int32_t>(layout.format.sampleRate);
    parameters.bitsPerSample = layout.format.blockAlign / layout.format.channels * 8;
    sampleCount = layout.dataBytes / layout.format.blockAlign;
    dataOffset = layout.dataOffset;
    file = opened;
    open = true;
    return kSuccess;
}

int koRiffWaveFile::CloseFile() {
    if (!open) {
        return kNotOpen;
    }
    std::fclose(file);
    file = nullptr;
    open = false;
    return kSuccess;
}

int koRiffWaveFile::ReadSamples(uint32_t offset, uint32_t count, void* destination) {
    if (!open) {
        return kNotOpen;
    }
    if (uint64_t{offset} + count > sampleCount) {
        return kBeyondData;
    }
    const uint64_t bytesPerFrame = static_cast<uint64_t>(parameters.GetFrameBytes());
    if (fseeko(file, static_cast<off_t>(dataOffset + offset * bytesPerFrame), SEEK_SET) != 0) {
        return kShortRead;
    }
    const size_t bytes = static_cast<size_t>(count * bytesPerFrame);
    return (std::fread(destination, 1, bytes, file) == bytes) ? kSuccess : kShortRead;
}
