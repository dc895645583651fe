// A writer thread feeds a looping source at its write cursor while an output thread mixes it and the main
// thread creates, releases and reaps other sources. Run under TSan to check the locking. The output thread
// mixes a period only once the writer has covered it (a fake clock), so the expected output is exact.
#include "audio_test_support.h"

#include <atomic>
#include <thread>

namespace {

using ThreadedAudioTest = NullAudioFixture;

TEST_F(ThreadedAudioTest, ThreadedWriterAndMixerAgreeOnEverySample) {
    constexpr int32_t kRing = 4096;
    constexpr int32_t kChunk = 1000;             // not a divisor of the ring: writes wrap at every offset
    constexpr int32_t kPeriod = koNullAudioDevice::kPeriodFrames;
    constexpr int64_t kTotal = 40 * kRing;       // frames the output consumes
    const auto value = [](int64_t n) { return static_cast<int16_t>(n % 30011 - 15000); };

    koAudioSource* source = NewStream(kRing);
    ASSERT_EQ(source->SetMode(koAudioSource::kModeLoop), 0);
    int32_t start = 0;
    ASSERT_TRUE(source->GetCurrentWritePosition(&start));
    ASSERT_EQ(start, kPeriod);

    std::atomic<int64_t> written{kPeriod};       // ring frames up to here hold their final values (0 at first)
    std::atomic<int64_t> played{0};
    std::atomic<bool> failed{false};
    std::vector<int16_t> out(static_cast<std::size_t>(kTotal));

    std::thread writer([&] {
        std::vector<int16_t> chunk(kChunk);
        while (written.load() < kTotal + kPeriod && !failed.load()) {
            const int64_t from = written.load();
            if (from + kChunk > played.load() + kRing) {
                std::this_thread::yield();       // would overwrite frames not yet played
                continue;
            }
            int32_t cursor = 0;
            failed = failed || !source->GetCurrentWritePosition(&cursor);
            for (int32_t i = 0; i < kChunk; ++i) {
                chunk[static_cast<std::size_t>(i)] = value(from + i);
            }
            void* data1 = nullptr;
            void* data2 = nullptr;
            int32_t length1 = 0;
            int32_t length2 = 0;
            if (source->LockBufferSegment(static_cast<int32_t>(from % kRing), kChunk, &data1, &length1, &data2,
                                          &length2) != 0) {
                failed = true;
                return;
            }
            std::copy(chunk.begin(), chunk.begin() + length1, static_cast<int16_t*>(data1));
            std::copy(chunk.begin() + length1, chunk.end(), static_cast<int16_t*>(data2));
            failed = failed || source->UnlockBufferSegment(data1, length1, data2, length2) != 0;
            written.store(from + kChunk);
        }
    });
    std::thread output([&] {
        for (int64_t at = 0; at < kTotal && !failed.load(); at += kPeriod) {
            while (written.load() < at + kPeriod && !failed.load()) {
                std::this_thread::yield();
            }
            device->Pump(out.data() + at, kPeriod);
            played.store(at + kPeriod);
        }
    });
    // Meanwhile the main thread plays, releases and reaps short voices on the same device.
    while (played.load() < kTotal && !failed.load()) {
        koAudioSource* voice = NewStream(64);
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(voice->SetVolume(0.0f), 0);
        ASSERT_EQ(voice->SetMode(koAudioSource::kModeOnce), 0);
        voice->SetReleaseAcknowledged();
        ASSERT_EQ(device->DestroySource(voice), 0);
        ASSERT_EQ(system.Update(), 0);
    }
    writer.join();
    output.join();
    ASSERT_FALSE(failed.load());
    EXPECT_EQ(device->GetSourceCount(), 1);
    for (int64_t n = 0; n < kTotal; ++n) {
        ASSERT_EQ(out[static_cast<std::size_t>(n)], n < kPeriod ? 0 : value(n)) << n;
    }
}

} // namespace
