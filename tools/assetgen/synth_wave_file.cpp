// RIFF wave output: a "fmt " chunk of 16 bytes and one "data" chunk, all fields little-endian.
#include "synth_wave_file.h"

#include "synth_signal.h"

#include <cstdio>

namespace assetgen {

namespace {

void PutU16(std::vector<uint8_t>* bytes, uint32_t value) {
    bytes->push_back(static_cast<uint8_t>(value & 0xFFu));
    bytes->push_back(static_cast<uint8_t>((value >> 8) & 0xFFu));
}

void PutU32(std::vector<uint8_t>* bytes, uint32_t value) {
    PutU16(bytes, value & 0xFFFFu);
    PutU16(bytes, value >> 16);
}

void PutTag(std::vector<uint8_t>* bytes, const char* tag) {
    bytes->insert(bytes->end(), tag, tag + 4);
}

} // namespace

bool WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples) {
    constexpr uint32_t kChannels = 1;
    constexpr uint32_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * kBytesPerSample);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(&bytes, "RIFF");
    PutU32(&bytes, 36 + dataBytes); // the rest of the file after this field
    PutTag(&bytes, "WAVE");
    PutTag(&bytes, "fmt ");
    PutU32(&bytes, 16);
    PutU16(&bytes, 1); // PCM
    PutU16(&bytes, kChannels);
    PutU32(&bytes, kSampleRate);
    PutU32(&bytes, kSampleRate * kChannels * kBytesPerSample); // bytes per second
    PutU16(&bytes, kChannels * kBytesPerSample);               // bytes per sample frame
    PutU16(&bytes, 8 * kBytesPerSample);                       // bits per sample
    PutTag(&bytes, "data");
    PutU32(&bytes, dataBytes);
    for (const int16_t sample : samples) {
        PutU16(&bytes, static_cast<uint16_t>(sample));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = file != nullptr && std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace assetgen
