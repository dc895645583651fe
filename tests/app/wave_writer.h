// Writes mono 16-bit 44,100 Hz samples as a RIFF wave file, for tests that make sound assets or keep what a
// device played. Test thread only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A wave file's path in the test temporary folder, unique to this process: CTest runs each test case as its own
// process, in parallel, and a shared name lets one case rewrite the file while another reads it.
inline std::string TempWavePath(const std::string& stem) {
    const std::string name = stem + "_" + std::to_string(::getpid()) + ".wav";
    return (std::filesystem::path(::testing::TempDir()) / name).string();
}

inline bool WriteWave(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream file(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    u32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);         // PCM
    u16(1);         // mono
    u32(44100);     // Hz
    u32(44100 * 2); // bytes per second
    u16(2);         // bytes per frame
    u16(16);        // bits
    file.write("data", 4);
    u32(dataBytes);
    file.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
    return static_cast<bool>(file);
}
