// Bookkeeping of audio sources through the null backend: the lock table, modes, volume and pan, the deletion
// handshake.
#include "audio_test_support.h"

#include "kos_audio_gain.h"

#include <cmath>
#include <limits>

namespace {

// Exercises a source's bookkeeping by comparing return codes and stored state, with playback
// advanced by pumping frames so that cursor positions are exact. Refused calls are followed by
// reads of the same state, since what a failure leaves behind matters as much as its code. The
// gain conversions are tested on their own as well, because volume and pan meet in the one
// attenuation value that a source reports. Removal takes a flag from the device side and one from
// the owner, and happens in the system's update.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using AudioSourceTest = NullAudioFixture;

TEST_F(AudioSourceTest, SegmentLocksSplitAtTheEndAndRefuseBadRanges) {
    struct Case {
        int32_t offset, length;
        int code, first, second;
    };
    // Columns are offset, length, expected code and the lengths of the two pieces. From 43000
    // there are 1100 frames to the end of 44100, so 4096 splits into 1100 and 2996. An offset
    // equal to the ring length is accepted and puts everything in the second piece, while one
    // frame more is refused.
    const Case cases[] = {
        {43000, 4096, 0, 1100, 2996},
        {0, 44100, 0, 44100, 0},
        {40000, 4100, 0, 4100, 0},
        {44100, 1, 0, 0, 1},
        {0, 0, 1, 0, 0},
        {0, 44101, 11, 0, 0},
        {44101, 1, 11, 0, 0},
        {-1, 10, 11, 0, 0},
        {10, -1, 11, 0, 0},
    };
    koAudioSource* source = NewStream(44100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        void* data1 = nullptr;
        void* data2 = nullptr;
        // A preset that no lock returns, so a successful call that leaves a length unwritten is
        // caught.
        int32_t length1 = -7;
        int32_t length2 = -7;
        ASSERT_EQ(source->LockBufferSegment(c.offset, c.length, &data1, &length1, &data2, &length2), c.code);
        if (c.code == 0) {
            EXPECT_EQ(length1, c.first);
            EXPECT_EQ(length2, c.second);
            EXPECT_EQ(source->UnlockBufferSegment(data1, length1, data2, length2), 0);
        }
        // Holds after an unlock and after a refused lock alike; a refusal that left the lock held
        // would make the next case fail.
        EXPECT_FALSE(source->IsLocked());
    }
}

TEST_F(AudioSourceTest, LockStateCodes) {
    koAudioSource* source = NewStream(44100);
    void* data1 = nullptr;
    void* data2 = nullptr;
    int32_t length1 = 0;
    int32_t length2 = 0;
    // A missing output pointer gives 1 and takes no lock, as the unlock calls that follow report
    // 47, the code for nothing being locked.
    EXPECT_EQ(source->LockBufferSegment(0, 16, nullptr, &length1, &data2, &length2), 1);
    EXPECT_EQ(source->UnlockBufferSegment(nullptr, 0, nullptr, 0), 47);
    EXPECT_EQ(source->UnlockEntireBuffer(nullptr, 0), 47);

    ASSERT_EQ(source->LockBufferSegment(43000, 4096, &data1, &length1, &data2, &length2), 0);
    // One lock at a time: while a segment is held, a second segment and the whole buffer are both
    // refused with 46.
    EXPECT_EQ(source->LockBufferSegment(0, 16, &data1, &length1, &data2, &length2), 46);
    void* whole = nullptr;
    int32_t wholeLength = 0;
    EXPECT_EQ(source->LockEntireBuffer(&whole, &wholeLength), 46);
    // Each piece is checked against the length that was handed out, here 1100 and 2996. One frame
    // too many gives 11 and keeps the lock, so the correct call afterwards still succeeds.
    EXPECT_EQ(source->UnlockBufferSegment(data1, 1101, data2, 0), 11);
    EXPECT_EQ(source->UnlockBufferSegment(data1, 1100, data2, 2997), 11);
    EXPECT_EQ(source->UnlockBufferSegment(data1, 1100, data2, 2996), 0);

    ASSERT_EQ(source->LockEntireBuffer(&whole, &wholeLength), 0);
    EXPECT_EQ(wholeLength, 44100);
    EXPECT_EQ(source->UnlockEntireBuffer(whole, 44101), 11);
    EXPECT_EQ(source->UnlockEntireBuffer(whole, 44100), 0);
}

TEST(AudioGainTest, AttenuationTableClampsBeforeConverting) {
    struct Case {
        float linear;
        int32_t hundredths;
    };
    // Hundredths of a decibel are 2000 * log10(linear): 0.5 gives -602 and 2 gives 602. For 1e-6
    // the formula gives -12000, which is limited to -10000. Zero, negative numbers and NaN count
    // as silence, and the limit has to come before the integer conversion, which is undefined for
    // infinities and NaN.
    const Case cases[] = {
        {1.0f, 0},       {0.5f, -602},       {0.70710677f, -301}, {0.0f, -10000},   {1e-6f, -10000},
        {-1.0f, -10000}, {kNaN, -10000},     {-kInfinity, -10000}, {2.0f, 602},     {kInfinity, 10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(koAudioGain::LinearToAttenuation(c.linear), c.hundredths) << c.linear;
    }
    // The lowest step is exact silence and not the 0.00001 that the decibel formula would give.
    EXPECT_EQ(koAudioGain::AttenuationToLinear(-10000), 0.0f);
    EXPECT_NEAR(koAudioGain::AttenuationToLinear(-602), 0.5f, 1e-4f);
    EXPECT_EQ(koAudioGain::AttenuationToLinear(0), 1.0f);
}

TEST(AudioGainTest, PanLawAtTheEndsAndNearTheRightAngle) {
    struct Case {
        float pan;
        int32_t platformPan;
        float panGain;
    };
    const Case cases[] = {
        {-1.0f, -10000, 1.0f},
        {0.0f, 0, 0.70710677f},
        {1.0f, 10000, 1.0f},
        {0.99999994f, 10000, 1.0f},     // tan of an angle a hair below a right angle
        {-0.99999994f, -10000, 1.0f},
    };
    for (const Case& c : cases) {
        const koAudioGain::PanSetting setting = koAudioGain::PanToPlatform(c.pan);
        EXPECT_EQ(setting.platformPan, c.platformPan) << c.pan;
        EXPECT_NEAR(setting.panGain, c.panGain, 1e-4f) << c.pan;
    }
    // Between centre and end just the direction and range are checked: negative for left, with a
    // gain between the centre's 0.7071 and 1.
    const koAudioGain::PanSetting halfLeft = koAudioGain::PanToPlatform(-0.5f);
    EXPECT_LT(halfLeft.platformPan, 0);
    EXPECT_GT(halfLeft.panGain, 0.7071f);
    EXPECT_LT(halfLeft.panGain, 1.0f);
    // On a mono output a sound panned fully to one side counts half. With the pan gain of 1 at the
    // ends this makes 0.5 overall, against about 0.7071 at the centre.
    EXPECT_EQ(koAudioGain::PanToMonoGain(0), 1.0f);
    EXPECT_EQ(koAudioGain::PanToMonoGain(-10000), 0.5f);
    EXPECT_EQ(koAudioGain::PanToMonoGain(10000), 0.5f);
}

TEST_F(AudioSourceTest, VolumeAndPanCodes) {
    koAudioSource* source = NewStream(64);
    EXPECT_EQ(source->GetAttenuation(), 0);

    // A new source has attenuation 0, yet setting the centre pan explicitly lowers it to -301,
    // because the pan gain of 0.7071 enters the level from then on.
    EXPECT_EQ(source->SetPan(0.0f), 0);
    EXPECT_EQ(source->GetPlatformPan(), 0);
    EXPECT_NEAR(source->GetPanGain(), 0.7071f, 1e-4f);
    EXPECT_EQ(source->GetAttenuation(), -301);

    // A refused pan changes nothing: the stored pan and the platform pan both keep the centre
    // setting.
    for (float bad : {1.5f, -1.0001f, kNaN, kInfinity, -kInfinity}) {
        EXPECT_EQ(source->SetPan(bad), 11) << bad;
        EXPECT_EQ(source->GetPan(), 0.0f);
        EXPECT_EQ(source->GetPlatformPan(), 0);
    }
    // At the end the pan gain is 1, so the attenuation returns to 0 and the checks below see the
    // effect of volume alone.
    EXPECT_EQ(source->SetPan(-1.0f), 0);
    EXPECT_EQ(source->GetPlatformPan(), -10000);
    EXPECT_EQ(source->GetPanGain(), 1.0f);
    EXPECT_EQ(source->GetAttenuation(), 0);

    EXPECT_EQ(source->SetVolume(0.0f), 0);
    EXPECT_EQ(source->GetAttenuation(), -10000);
    EXPECT_EQ(source->SetVolume(0.5f), 0);
    EXPECT_EQ(source->GetAttenuation(), -602);
    // Volumes above 1 would need a positive attenuation and give 8, leaving the level at -602. The
    // requested number is stored all the same, which is why GetVolume later returns infinity; NaN
    // gives 11 and is not stored.
    EXPECT_EQ(source->SetVolume(2.0f), 8);
    EXPECT_EQ(source->SetVolume(kInfinity), 8);
    EXPECT_EQ(source->GetAttenuation(), -602);
    EXPECT_EQ(source->SetVolume(kNaN), 11);
    EXPECT_EQ(source->GetVolume(), kInfinity);
    EXPECT_EQ(source->SetVolume(-kInfinity), 0);
    EXPECT_EQ(source->GetAttenuation(), -10000);
}

TEST_F(AudioSourceTest, ModesAndCursors) {
    koAudioSource* source = NewStream(1000);
    EXPECT_EQ(source->GetMode(), koAudioSource::kModeStopped);
    int32_t play = -1;
    int32_t write = -1;
    ASSERT_TRUE(source->GetCurrentPosition(&play));
    ASSERT_TRUE(source->GetCurrentWritePosition(&write));
    EXPECT_EQ(play, 0);
    // The write cursor runs one device period ahead of the play cursor and wraps with the ring, as
    // the check after seeking to 900 shows.
    EXPECT_EQ(write, koNullAudioDevice::kPeriodFrames);

    // Valid positions run from 0 to length - 1, so the length itself is refused.
    EXPECT_FALSE(source->Seek(1000));
    EXPECT_FALSE(source->Seek(-1));
    EXPECT_TRUE(source->Seek(900));
    ASSERT_TRUE(source->GetCurrentWritePosition(&write));
    EXPECT_EQ(write, (900 + koNullAudioDevice::kPeriodFrames) % 1000);

    EXPECT_EQ(source->SetMode(1), 0);
    EXPECT_EQ(source->GetMode(), koAudioSource::kModeOnce);
    // An unknown mode is accepted with code 0 but leaves the current mode as it was.
    EXPECT_EQ(source->SetMode(7), 0);
    EXPECT_EQ(source->GetMode(), koAudioSource::kModeOnce);
    Pump(50);
    ASSERT_TRUE(source->GetCurrentPosition(&play));
    EXPECT_EQ(play, 950);
    // Just 50 frames remain after position 950, so the source reaches its end inside this pump and
    // stops.
    Pump(100);
    EXPECT_EQ(source->GetMode(), koAudioSource::kModeStopped);

    EXPECT_EQ(source->SetMode(2), 0);
    // Playback starts from 0 again after the finished run, and 1500 frames in a ring of 1000 end
    // at 500.
    Pump(1500);
    EXPECT_EQ(source->GetMode(), koAudioSource::kModeLoop);
    ASSERT_TRUE(source->GetCurrentPosition(&play));
    EXPECT_EQ(play, 500);
    // Mode 3 halts the source without rewinding: the cursor is still 500 after more frames are
    // pumped.
    EXPECT_EQ(source->SetMode(3), 0);
    Pump(10);
    ASSERT_TRUE(source->GetCurrentPosition(&play));
    EXPECT_EQ(play, 500);

    source->Destroy();
    // After Destroy the pointer still answers in this test, but mode changes give 8 and position
    // reads return false.
    EXPECT_EQ(source->SetMode(2), 8);
    EXPECT_FALSE(source->GetCurrentPosition(&play));
    EXPECT_EQ(source->SetDataBuffer(nullptr), 1);
}

TEST_F(AudioSourceTest, HandshakeNeedsBothFlags) {
    koAudioSource* deviceOnly = NewStream(64);
    koAudioSource* ownerOnly = NewStream(64);
    koAudioSource* both = NewStream(64);
    ASSERT_EQ(device->GetSourceCount(), 3);
    // Sets the device's flag on one source and the owner's on the two others. With one flag each,
    // repeated updates must leave all three in the list.
    EXPECT_EQ(device->DestroySource(deviceOnly), 0);
    ownerOnly->SetReleaseAcknowledged();
    both->SetReleaseAcknowledged();
    for (int update = 0; update < 5; ++update) {
        ASSERT_EQ(system.Update(), 0);
        EXPECT_EQ(device->GetSourceCount(), 3);
    }
    EXPECT_EQ(device->DestroySource(both), 0);
    ASSERT_EQ(system.Update(), 0);
    ASSERT_EQ(device->GetSourceCount(), 2);
    for (int32_t i = 0; i < device->GetSourceCount(); ++i) {
        // Compares addresses without looking into the source, which has been removed by now.
        EXPECT_NE(device->GetSource(i), both);
    }
    // The two remaining sources get their flags in opposite orders, and one update removes both,
    // so the order does not matter.
    deviceOnly->SetReleaseAcknowledged();
    EXPECT_EQ(device->DestroySource(ownerOnly), 0);
    ASSERT_EQ(system.Update(), 0);
    EXPECT_EQ(device->GetSourceCount(), 0);

    EXPECT_EQ(device->DestroySource(nullptr), 1);
}

TEST_F(AudioSourceTest, FinishedOnceSourcesStayUntilReleased) {
    koAudioSource* source = NewStream(100);
    ASSERT_EQ(source->SetMode(0), 0);
    Pump(200);
    // Reaching the end is not a release: neither this call nor the update may drop the source,
    // since its owner still holds the pointer and reads the mode through it below.
    EXPECT_EQ(device->ReleaseFinishedSources(), 0);
    ASSERT_EQ(system.Update(), 0);
    ASSERT_EQ(device->GetSourceCount(), 1);
    EXPECT_EQ(source->GetMode(), koAudioSource::kModeStopped);
}

} // namespace
