// Writing sounds as RIFF wave files: PCM, mono, 16-bit, 44,100 Hz, the format the game's wave reader loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Writes the samples to path; false, with a message on standard error, when the file cannot be written.
bool WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples);

} // namespace assetgen
