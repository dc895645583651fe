// DirectSound 8 under Wine with ALSA's null device: enumeration and connection, sources that play once, loop and
// stop with moving cursors, locks, the platform's volume and pan, buffer sources and the release handshake.
#include "kos_audio_system.h"
#include "kos_ds8_audio_device.h"
#include "kos_ds8_audio_source.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr koAudioParameters kMono16{1, 16, 44100};

// Waits (bounded) for an outcome of the sound output's own clock.
bool WaitFor(const std::function<bool()>& done, int rounds = 400) {
    // The predicate runs before each sleep and once more after the loop. A predicate that ended
    // the loop is therefore asked again at once and must still hold. 400 rounds of 5 ms give an
    // outcome about two seconds to appear.
    for (int i = 0; i < rounds && !done(); ++i) {
        Sleep(5);
    }
    return done();
}

struct DirectSoundFixture : ::testing::Test {
    // Enumeration comes before connection, because the default device is picked from what was
    // found. A failed ASSERT here makes GoogleTest skip the test body, so tests can use device
    // without checking it.
    void SetUp() override {
        ASSERT_EQ(koAudioSystem::CreateAudioSystem(&system, kAudioApiDirectSound8), 0);
        ASSERT_EQ(system->EnumerateDevices(), 0);
        ASSERT_EQ(system->ConnectDefaultDevice(nullptr, &device), 0);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override { koAudioSystem::DestroyAudioSystem(&system); }

    // The downcast holds because the fixture's system was created for DirectSound 8. ASSERT macros
    // need a void function, so a failure here is only recorded and callers check the pointer
    // themselves.
    koDS8AudioSource* NewSource(int32_t frames) {
        koAudioSource* source = nullptr;
        EXPECT_EQ(device->CreateSource(kMono16, frames, &source), 0);
        return static_cast<koDS8AudioSource*>(source);
    }

    koAudioSystem* system = nullptr;
    koAudioDevice* device = nullptr;
};

TEST(DirectSoundSystem, FactoryCodes) {
    // The dummy non-null value is there to be overwritten: the null check after the refused call
    // proves that the factory clears its output on failure.
    koAudioSystem* system = reinterpret_cast<koAudioSystem*>(0x1);
    EXPECT_EQ(koAudioSystem::CreateAudioSystem(nullptr, kAudioApiDirectSound8), 1);
    EXPECT_EQ(koAudioSystem::CreateAudioSystem(&system, kAudioApiNone), 1);
    EXPECT_EQ(system, nullptr);
    ASSERT_EQ(koAudioSystem::CreateAudioSystem(&system, kAudioApiDirectSound8), 0);
    EXPECT_NE(dynamic_cast<koDS8System*>(system), nullptr);
    EXPECT_EQ(koAudioSystem::DestroyAudioSystem(&system), 0);
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(koAudioSystem::DestroyAudioSystem(nullptr), 1);
}

TEST_F(DirectSoundFixture, EnumerationFindsThePrimaryDeviceOnceAndConnectsIt) {
    EXPECT_EQ(device, system->GetPrimaryDevice());
    EXPECT_TRUE(device->IsConnected());
    EXPECT_TRUE(device->IsAvailable());
    EXPECT_FALSE(device->GetDescription().empty());
    EXPECT_NE(static_cast<koDS8Device*>(device)->GetInterface(), nullptr);
    const int32_t count = system->GetDeviceCount();
    ASSERT_EQ(system->EnumerateDevices(), 0); // known devices are found again, not added
    EXPECT_EQ(system->GetDeviceCount(), count);
    EXPECT_EQ(system->GetPrimaryDevice(), device);
}

TEST_F(DirectSoundFixture, LocksWrapAndRefuseMisuse) {
    koDS8AudioSource* source = NewSource(44100);
    ASSERT_NE(source, nullptr);
    void* data1 = nullptr;
    void* data2 = nullptr;
    int32_t length1 = 0;
    int32_t length2 = 0;
    // The segment runs past the end of the 44100-frame buffer: 44100 - 43000 = 1100 frames fit,
    // and the other 4096 - 1100 = 2996 continue from frame 0.
    ASSERT_EQ(source->LockBufferSegment(43000, 4096, &data1, &length1, &data2, &length2), 0);
    EXPECT_EQ(length1, 1100);
    EXPECT_EQ(length2, 2996);
    ASSERT_NE(data1, nullptr);
    ASSERT_NE(data2, nullptr);
    // Lock lengths count frames while memset counts bytes, hence the factor of 2. Different fill
    // values tell the two parts apart later.
    std::memset(data1, 0x11, static_cast<size_t>(length1) * 2);
    std::memset(data2, 0x22, static_cast<size_t>(length2) * 2);
    // Frames 0 to 15 belong to the wrapped part that is still held, and the second lock is refused
    // with 46.
    EXPECT_EQ(source->LockBufferSegment(0, 16, &data1, &length1, &data2, &length2), 46);
    // 1101 is one frame more than the first part has. The refusal must leave the lock in place,
    // since the correct unlock that follows still succeeds; repeating that one gives 47 because
    // nothing is locked any more.
    EXPECT_EQ(source->UnlockBufferSegment(data1, 1101, data2, 0), 11);
    EXPECT_EQ(source->UnlockBufferSegment(data1, 1100, data2, 2996), 0);
    EXPECT_EQ(source->UnlockBufferSegment(data1, 1100, data2, 2996), 47);

    // What was written is in the sound buffer: frame 0 from the wrapped part, the last frame from the first.
    void* whole = nullptr;
    int32_t frames = 0;
    ASSERT_EQ(source->LockEntireBuffer(&whole, &frames), 0);
    ASSERT_EQ(frames, 44100);
    EXPECT_EQ(static_cast<uint8_t*>(whole)[0], 0x22);
    EXPECT_EQ(static_cast<uint8_t*>(whole)[44099 * 2], 0x11);
    // Frame 10000 lies between the two written ranges, 0 to 2995 and 43000 to 44099, so it still
    // has the zero of a new source.
    EXPECT_EQ(static_cast<uint8_t*>(whole)[10000 * 2], 0x00);
    EXPECT_EQ(source->UnlockEntireBuffer(whole, frames), 0);
}

TEST_F(DirectSoundFixture, SourcesLoopStopAndPlayOnceToTheirEnd) {
    koDS8AudioSource* looping = NewSource(4410); // 0.1 s
    ASSERT_NE(looping, nullptr);
    ASSERT_EQ(looping->SetMode(koAudioSource::kModeLoop), 0);
    EXPECT_EQ(looping->GetMode(), koAudioSource::kModeLoop);
    int32_t play = 0;
    int32_t write = 0;
    // The play cursor moves, wraps, and the write cursor stays ahead of it.
    int32_t highest = 0;
    // A wrap shows as a play position below the highest one seen. The peak is kept after the wrap,
    // so the second evaluation in WaitFor still finds the position below it.
    EXPECT_TRUE(WaitFor([&] {
        looping->GetCurrentPosition(&play);
        const bool wrapped = play < highest;
        highest = std::max(highest, play);
        return wrapped;
    }));
    ASSERT_TRUE(looping->GetCurrentWritePosition(&write));
    EXPECT_GE(write, 0);
    EXPECT_LT(write, 4410);
    EXPECT_EQ(looping->GetMode(), koAudioSource::kModeLoop);
    ASSERT_EQ(looping->SetMode(koAudioSource::kModeStopped), 0);
    EXPECT_EQ(looping->GetMode(), koAudioSource::kModeStopped);
    ASSERT_TRUE(looping->GetCurrentPosition(&play));
    // 50 ms is half of the 0.1 s loop. A source that was still running would be about 2205 frames
    // further on, not back at the same position after a full lap.
    Sleep(50);
    int32_t later = -1;
    ASSERT_TRUE(looping->GetCurrentPosition(&later));
    EXPECT_EQ(later, play); // stopped: the position stays

    koDS8AudioSource* once = NewSource(2205); // 50 ms
    ASSERT_EQ(once->SetMode(koAudioSource::kModeOnceAlso), 0);
    EXPECT_EQ(once->GetMode(), koAudioSource::kModeOnce); // a playing once-source reports 0
    EXPECT_TRUE(WaitFor([&] { return once->GetMode() == koAudioSource::kModeStopped; }));

    // The source has stopped by itself, so nothing moves the cursor between the seek and the read.
    // Valid targets are 0 to 2204.
    EXPECT_TRUE(once->Seek(1000));
    ASSERT_TRUE(once->GetCurrentPosition(&play));
    EXPECT_EQ(play, 1000);
    EXPECT_FALSE(once->Seek(2205)); // past the end
}

// Platform values are hundredths of a decibel, 2000 * log10(gain). Centred pan has gain 0.7071,
// which gives -301; before the first SetPan no pan gain applies and the volume reads 0.
TEST_F(DirectSoundFixture, VolumeAndPanReachThePlatform) {
    koDS8AudioSource* source = NewSource(1024);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ReadPlatformVolume(), 0);
    EXPECT_EQ(source->SetPan(0.0f), 0);
    EXPECT_EQ(source->ReadPlatformPan(), 0);
    EXPECT_NEAR(source->GetPanGain(), 0.7071f, 1e-4f);
    EXPECT_EQ(source->ReadPlatformVolume(), -301); // centred: 3 dB under a source never panned
    EXPECT_EQ(source->SetPan(-1.0f), 0);
    EXPECT_EQ(source->ReadPlatformPan(), -10000);
    EXPECT_FLOAT_EQ(source->GetPanGain(), 1.0f);
    // Pan outside -1 to 1 is refused with 11, and the earlier full-left setting stays in force.
    EXPECT_EQ(source->SetPan(1.5f), 11);
    EXPECT_EQ(source->ReadPlatformPan(), -10000);
    // Zero gain has no logarithm, so silence maps to DirectSound's lowest volume, -10000.
    EXPECT_EQ(source->SetVolume(0.0f), 0);
    EXPECT_EQ(source->ReadPlatformVolume(), -10000);
    // Pan is still full left with gain 1, so only the volume counts: 2000 * log10(0.5) is about
    // -602.
    EXPECT_EQ(source->SetVolume(0.5f), 0);
    EXPECT_EQ(source->ReadPlatformVolume(), -602);
}

TEST_F(DirectSoundFixture, BufferSourcesCopyTheSamples) {
    koAudioBuffer* buffer = nullptr;
    ASSERT_EQ(system->CreateAudioBuffer(kMono16, 300, &buffer), 0);
    std::vector<int16_t> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i) {
        // The largest sample is 299 * 100 = 29900, which fits in 16 bits. Each frame has its own
        // value, so a shifted or partial copy would fail the comparison.
        ramp[i] = static_cast<int16_t>(i * 100);
    }
    ASSERT_EQ(buffer->EditBuffer(ramp.data()), 0);
    koAudioSource* source = nullptr;
    ASSERT_EQ(device->CreateSource(buffer, &source), 0);
    EXPECT_EQ(source->GetBufferSize(), 300);
    EXPECT_EQ(source->GetDataBuffer(), buffer);
    void* data = nullptr;
    int32_t frames = 0;
    ASSERT_EQ(source->LockEntireBuffer(&data, &frames), 0);
    EXPECT_EQ(std::memcmp(data, ramp.data(), ramp.size() * sizeof(int16_t)), 0);
    EXPECT_EQ(source->UnlockEntireBuffer(data, frames), 0);
}

// A source is removed during Update once two things have happened in either order: DestroySource
// on the device and SetReleaseAcknowledged on the source.
TEST_F(DirectSoundFixture, SourcesGoOnlyWhenBothSidesLetThemGo) {
    koDS8AudioSource* ownerOnly = NewSource(512);
    koDS8AudioSource* deviceOnly = NewSource(512);
    koDS8AudioSource* both = NewSource(512);
    ASSERT_EQ(device->GetSourceCount(), 3);
    ownerOnly->SetMode(koAudioSource::kModeLoop);
    ownerOnly->SetMode(koAudioSource::kModeStopped);
    ownerOnly->SetReleaseAcknowledged();
    EXPECT_EQ(device->DestroySource(deviceOnly), 0);
    both->SetReleaseAcknowledged();
    EXPECT_EQ(device->DestroySource(both), 0);
    EXPECT_EQ(device->DestroySource(nullptr), 1);
    // Repeated updates show that waiting alone doesn't release a source with one side outstanding.
    // Only the source named both goes, so its pointer must not be used after this loop.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(system->Update(), 0);
    }
    ASSERT_EQ(device->GetSourceCount(), 2);
    EXPECT_TRUE(ownerOnly->HasPlatformBuffer());
    EXPECT_TRUE(deviceOnly->HasPlatformBuffer());
    // Each remaining source now gets the side it lacked, and a single update takes the count from
    // 2 to 0.
    EXPECT_EQ(device->DestroySource(ownerOnly), 0);
    deviceOnly->SetReleaseAcknowledged();
    EXPECT_EQ(system->Update(), 0);
    EXPECT_EQ(device->GetSourceCount(), 0);
}

TEST_F(DirectSoundFixture, DisconnectedDeviceMakesNoSourcesAndStopsItsOwn) {
    koDS8AudioSource* source = NewSource(4410);
    ASSERT_EQ(source->SetMode(koAudioSource::kModeLoop), 0);
    ASSERT_EQ(system->DisconnectDevice(device), 0);
    // Disconnecting takes away the platform buffer but not the source object, which can still be
    // called and is still counted below.
    EXPECT_FALSE(source->HasPlatformBuffer());
    EXPECT_EQ(source->SetMode(koAudioSource::kModeLoop), 8);
    // The starting value 7 shows that a failed position query writes 0 instead of leaving the
    // output alone.
    int32_t play = 7;
    EXPECT_FALSE(source->GetCurrentPosition(&play));
    EXPECT_EQ(play, 0);
    koAudioSource* refused = reinterpret_cast<koAudioSource*>(0x1);
    EXPECT_EQ(device->CreateSource(kMono16, 512, &refused), 63);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(device->GetSourceCount(), 1);
    EXPECT_EQ(system->ConnectDevice(device, nullptr), 0); // and it connects again
    EXPECT_NE(NewSource(512), nullptr);
}

} // namespace
