// Shared set-up of the audio tests: a null audio system with its primary device connected, and small signal
// helpers. Test thread only.
#pragma once

#include "kos_null_audio_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

class NullAudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system.EnumerateDevices(), 0);
        ASSERT_EQ(system.ConnectDefaultDevice(nullptr, &connected), 0);
        device = static_cast<koNullAudioDevice*>(connected);
    }

    // A stopped streaming source of frames mono 16-bit frames.
    koAudioSource* NewStream(int32_t frames) {
        koAudioSource* source = nullptr;
        EXPECT_EQ(device->CreateSource(kStreamAudioParameters, frames, &source), 0);
        return source;
    }

    // Writes values into source from offset on through a segment lock (wrapping like any writer would).
    static void Write(koAudioSource* source, int32_t offset, const std::vector<int16_t>& values) {
        void* data1 = nullptr;
        void* data2 = nullptr;
        int32_t length1 = 0;
        int32_t length2 = 0;
        ASSERT_EQ(source->LockBufferSegment(offset, static_cast<int32_t>(values.size()), &data1, &length1, &data2,
                                            &length2),
                  0);
        std::copy(values.begin(), values.begin() + length1, static_cast<int16_t*>(data1));
        std::copy(values.begin() + length1, values.end(), static_cast<int16_t*>(data2));
        ASSERT_EQ(source->UnlockBufferSegment(data1, length1, data2, length2), 0);
    }

    std::vector<int16_t> Pump(int32_t frames) {
        std::vector<int16_t> out(static_cast<std::size_t>(frames));
        EXPECT_TRUE(device->Pump(out.data(), frames));
        return out;
    }

    koNullAudioSystem system{1};
    koAudioDevice* connected = nullptr;
    koNullAudioDevice* device = nullptr;
};

// count values starting at first, stepping by step (a ramp that makes positions visible in the output).
inline std::vector<int16_t> Ramp(int32_t count, int32_t first, int32_t step) {
    std::vector<int16_t> values(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<int16_t>(first + i * step);
    }
    return values;
}
