// The SDL output under the mixer, captured with SDL's disk driver (which paces itself in real time, so each test
// plays well under a second), and the start without any audio driver.
#include "kos_audio_system.h"
#include "kos_sdl_audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each test gets a system connected to an output that writes to a file, plays something, and then
// calls Capture to close that output and read the samples back. The device pointer must not be
// used after Capture.
class AudioSdlDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the files of tests running at the same time apart.
        capturePath = ::testing::TempDir() + "vnh_audio_capture_" + std::to_string(getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
        // Both variables must be set before the system starts the SDL output, since SDL looks them
        // up when it picks the driver and opens the file.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capturePath.c_str(), 1);
        ASSERT_EQ(koAudioSystem::CreateAudioSystem(&system, kAudioApiSdl), 0);
        ASSERT_EQ(system->EnumerateDevices(), 0);
        ASSERT_EQ(system->ConnectDefaultDevice(nullptr, &device), 0);
    }

    void TearDown() override {
        // The system goes first, so that a test which failed before Capture has its output closed
        // before the file is removed.
        koAudioSystem::DestroyAudioSystem(&system);
        std::remove(capturePath.c_str());
    }

    // Closes the output (which flushes the capture) and reads it back as 16-bit samples.
    std::vector<int16_t> Capture() {
        EXPECT_EQ(system->DisconnectDevice(device), 0);
        std::ifstream file(capturePath, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // Whole samples only: the division drops an odd trailing byte, and the copy below is
        // limited to the same size.
        std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * sizeof(int16_t)),
                  reinterpret_cast<char*>(samples.data()));
        return samples;
    }

    std::string capturePath;
    koAudioSystem* system = nullptr;
    koAudioDevice* device = nullptr;
};

// Skips the silence captured before the source starts. It relies on the signal's first sample not
// being zero, which holds for both signals here (8000 and -9950). An all-silent capture returns
// its size, which the callers' length checks then reject.
std::size_t FirstNonZero(const std::vector<int16_t>& samples) {
    std::size_t i = 0;
    while (i < samples.size() && samples[i] == 0) {
        ++i;
    }
    return i;
}

TEST_F(AudioSdlDiskTest, OnceToneComesOutAtItsLevelAndLength) {
    constexpr int32_t kToneFrames = 4410;        // 0.1 s
    constexpr int16_t kAmplitude = 8000;
    std::vector<int16_t> tone(kToneFrames);
    for (int32_t i = 0; i < kToneFrames; ++i) {
        tone[static_cast<std::size_t>(i)] = (i / 50) % 2 == 0 ? kAmplitude : -kAmplitude;   // 441 Hz square
    }
    koAudioBuffer* buffer = nullptr;
    ASSERT_EQ(system->CreateAudioBuffer(kStreamAudioParameters, kToneFrames, &buffer), 0);
    ASSERT_EQ(buffer->EditBuffer(tone.data()), 0);
    koAudioSource* source = nullptr;
    ASSERT_EQ(device->CreateSourceFromBuffer(buffer, &source), 0);
    ASSERT_EQ(source->SetVolume(0.5f), 0);       // -602 hundredths of a dB: 0.50003
    ASSERT_EQ(source->SetMode(koAudioSource::kModeOnce), 0);
    // The output runs on its own in real time, so the test polls for the end. The deadline turns a
    // source that never stops into a failure and not a hang.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
    while (source->GetMode() != koAudioSource::kModeStopped && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(source->GetMode(), koAudioSource::kModeStopped);

    const std::vector<int16_t> out = Capture();
    const std::size_t start = FirstNonZero(out);
    // Guards the indexing below and also fails when the tone is cut short or missing.
    ASSERT_LE(start + kToneFrames, out.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(kToneFrames); ++i) {
        // 8000 * 0.50003 = 4000.2, which rounds to 4000, so half the input is exact despite the
        // rounded attenuation.
        ASSERT_EQ(out[start + i], tone[i] / 2) << i;
    }
    for (std::size_t i = start + kToneFrames; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0) << i;
    }
}

// Plays a generated saw for 300 ms while topping up the ring, then checks the capture for
// continuity. Any lost, repeated or silent stretch shows up as a wrong step between neighbouring
// samples.
TEST_F(AudioSdlDiskTest, LoopFedAtItsWriteCursorPlaysWithoutGaps) {
    // Half a second at 44100 Hz; the lead below is about 186 ms of it, which covers the short
    // sleeps between feeds.
    constexpr int32_t kRing = 22050;
    constexpr int32_t kLead = 8192;              // frames kept written ahead of the write cursor
    // Climbs from -9950 to 9950 in steps of 100 and then drops by 19900. It passes from -50 to 50
    // without touching 0, so a zero in the capture is never part of the signal.
    const auto saw = [](int64_t n) { return static_cast<int16_t>((n % 200) * 100 - 9950); };
    koAudioSource* source = nullptr;
    ASSERT_EQ(device->CreateSource(kStreamAudioParameters, kRing, &source), 0);

    int64_t written = 0;
    int32_t writePosition = 0;
    // Writing starts at the write cursor and not at 0, because frames before that cursor may
    // already be committed to playback.
    ASSERT_TRUE(source->GetCurrentWritePosition(&writePosition));
    // Locks the range, which comes back as two pieces when it crosses the ring's end, and fills
    // them in order. The sample counter runs on across pieces and calls, so the saw has no seam
    // there.
    const auto feed = [&](int32_t frames) {
        void* data[2] = {};
        int32_t lengths[2] = {};
        ASSERT_EQ(source->LockBufferSegment(writePosition, frames, &data[0], &lengths[0], &data[1], &lengths[1]), 0);
        for (int r = 0; r < 2; ++r) {
            for (int32_t i = 0; i < lengths[r]; ++i) {
                static_cast<int16_t*>(data[r])[i] = saw(written++);
            }
        }
        ASSERT_EQ(source->UnlockBufferSegment(data[0], lengths[0], data[1], lengths[1]), 0);
        writePosition = (writePosition + frames) % kRing;
    };
    // The lead is written before playback starts, so the first frames played are already signal.
    feed(kLead);
    ASSERT_EQ(source->SetMode(koAudioSource::kModeLoop), 0);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < end) {
        int32_t cursor = 0;
        ASSERT_TRUE(source->GetCurrentWritePosition(&cursor));
        // Adding the ring length keeps the distance positive after a wrap: position 100 and cursor
        // 22000 give 150. A cursor 10 frames past the writer gives 22040, far above the lead,
        // which is how an overrun is noticed.
        const int32_t ahead = (writePosition - cursor + kRing) % kRing;
        ASSERT_LE(ahead, kLead) << "the play cursor overtook the writer";
        if (ahead < kLead) {
            feed(kLead - ahead);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(source->SetMode(koAudioSource::kModeStopped), 0);

    const std::vector<int16_t> out = Capture();
    std::size_t first = FirstNonZero(out);
    std::size_t last = out.size();
    // Drops the silence after the stop, so that the steps are checked within the signal alone.
    while (last > first && out[last - 1] == 0) {
        --last;
    }
    ASSERT_GE(last - first, 8820u) << "less than 0.2 s came out";
    for (std::size_t i = first + 1; i < last; ++i) {
        const int step = out[i] - out[i - 1];
        ASSERT_TRUE(step == 100 || step == -19900) << "gap at " << i << ": " << out[i - 1] << " -> " << out[i];
    }
}

TEST(AudioSdlTest, WithoutAnAudioDriverTheSystemStartsSilent) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from getenv may not survive the setenv below. A
    // variable that was unset comes back as "dummy".
    const std::string restore = (previous != nullptr) ? previous : "dummy";
    setenv("SDL_AUDIODRIVER", "vnh_no_such_driver", 1);
    koAudioSystem* system = nullptr;
    // Creating the system succeeds even though the named driver does not exist. The lack of a
    // device shows up later, as code 64 and null pointers from the calls that need one.
    ASSERT_EQ(koAudioSystem::CreateAudioSystem(&system, kAudioApiSdl), 0);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->EnumerateDevices(), 64);
    EXPECT_EQ(system->GetPrimaryDevice(), nullptr);
    koAudioDevice* device = nullptr;
    EXPECT_EQ(system->ConnectDefaultDevice(nullptr, &device), 64);
    EXPECT_EQ(device, nullptr);
    // Destroying must work without a device ever having been connected, and it also clears the
    // caller's pointer.
    EXPECT_EQ(koAudioSystem::DestroyAudioSystem(&system), 0);
    EXPECT_EQ(system, nullptr);
    setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
}

} // namespace
