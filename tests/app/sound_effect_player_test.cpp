// The sound-effect voices on the hardware-free audio system: the pool limit, interface group cooldowns, the
// pause fade of simulation sounds, held records, and device changes.
#include "app/sound_effect_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui_sounds.h"
#include "audio_asset.h"
#include "kos_null_audio_device.h"

namespace {

// Exercises SoundEffectPlayer on a null audio system with two devices, so playback moves on only
// when a test pumps a device or updates the player. The player asks its host for the current
// device, the pause flag and the simulation volume; tests change those fields, call Update and
// then read the voice slots. Voices and playback records are counted separately, because a record
// handed to a caller outlives its voice until the caller releases it. The last tests switch
// devices and check that voices, records and sources all return to zero.
struct FakeApplication final : SoundEffectHost {
    koAudioDevice* GetCurrentAudioDevice() override { return device; }
    bool IsPaused() override { return paused; }
    float GetSimulationVolume() override { return simulationVolume; }
    koAudioDevice* device = nullptr;
    bool paused = false;
    float simulationVolume = 1.0f;
};

class SoundEffectPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system.EnumerateDevices(), 0);
        ASSERT_EQ(system.ConnectDefaultDevice(nullptr, &first), 0);
        second = system.GetAudioDevice(1);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(system.ConnectDevice(second, nullptr), 0);
        // The length matters later: FinishedSoundGoesBackToItsOwnDevice pumps 4410 + 512 frames to
        // run past the end of this tone.
        const std::vector<int16_t> tone(4410, 1000);
        ASSERT_EQ(system.CreateAudioBuffer(kStreamAudioParameters, 4410, &asset.buffer), 0);
        ASSERT_EQ(asset.buffer->EditBuffer(tone.data()), 0);
        application.device = first;
        player.Initialize(SoundEffectPlayer::kVoiceCount, &application);
    }
    // GoogleTest calls this even after a fatal failure in SetUp, and one test releases the player
    // itself, so Release has to cope with a player that was never initialised or is already
    // released.
    void TearDown() override { player.Release(); }

    // dt-long frames for seconds.
    void RunFrames(float seconds, float dt = 1.0f / 60.0f) {
        // Updates once for each t below seconds, so 0.5 s at 1/60 s is about 30 updates; rounding
        // in the float sum can add one.
        for (float t = 0.0f; t < seconds; t += dt) {
            player.Update(dt);
        }
    }
    // Lets the device play frames of every source.
    void Pump(koAudioDevice* device, int32_t frames) {
        // One sample per frame, which is enough only for single-channel output.
        std::vector<int16_t> out(static_cast<size_t>(frames));
        static_cast<koNullAudioDevice*>(device)->Pump(out.data(), frames);
    }

    koNullAudioSystem system{2};
    koAudioDevice* first = nullptr;
    koAudioDevice* second = nullptr;
    obasic::AudioAsset asset;
    FakeApplication application;
    // Declared last and so destroyed first, while the host, the asset and the audio system it uses
    // still exist.
    SoundEffectPlayer player;
};

TEST_F(SoundEffectPlayerTest, FullPoolDropsFurtherSounds) {
    // No Update runs inside the loop, so no voice is given back and the next request meets a full
    // pool.
    for (int32_t i = 0; i < 128; ++i) {
        ASSERT_TRUE(player.Play(&asset, 3.0f, false)) << i;
    }
    EXPECT_EQ(player.GetVoice(0).source->GetVolume(), 1.0f) << "louder than full plays at full level";
    SoundPlayback* record = nullptr;
    EXPECT_FALSE(player.Play(&asset, 1.0f, false, &record));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(player.GetPlaybackCount(), 128);
    obasic::AudioAsset silent; // its file was missing: no buffer
    player.Release();
    EXPECT_FALSE(player.Play(&silent, 1.0f, false));
    application.device = nullptr;
    EXPECT_FALSE(player.Play(&asset, 1.0f, false)) << "no device, no sound";
}

TEST_F(SoundEffectPlayerTest, GroupPlaysOnlyAfterItsCooldown) {
    struct Case {
        float sinceLast; // s
        bool plays;
    };
    // The pair 0.04 and 0.06 brackets the cooldown. It also runs from construction, so a group
    // asked for at 0 s is refused although it has never played.
    for (const Case& c : {Case{0.0f, false}, Case{0.04f, false}, Case{0.06f, true}}) {
        UiSounds sounds;
        sounds.AddVariant(3, &asset);
        sounds.Advance(c.sinceLast);
        EXPECT_EQ(sounds.Play(3, 1.0f, false, player), c.plays) << c.sinceLast << " s after start-up";
    }
    UiSounds sounds;
    sounds.AddVariant(3, &asset);
    sounds.Advance(1.0f);
    EXPECT_TRUE(sounds.Play(3, 1.0f, false, player));
    EXPECT_FALSE(sounds.Play(3, 1.0f, false, player)) << "twice in one frame plays once";
    EXPECT_FALSE(sounds.Play(9, 1.0f, false, player)) << "no such group";
    sounds.Advance(0.06f);
    EXPECT_TRUE(sounds.Play(3, 1.0f, false, player));
    EXPECT_FALSE(sounds.Play(5, 1.0f, false, player)) << "an empty group stays silent";
}

TEST_F(SoundEffectPlayerTest, PauseStopsALoopingSimulationSoundAndResumeLoopsItAgain) {
    application.simulationVolume = 0.5f;
    SoundPlayback* loop = nullptr;
    // The second true marks a simulation sound, which follows the pause and the simulation volume;
    // passing &loop makes the test the record's holder. The expected level is 0.5 * 0.8 = 0.4.
    ASSERT_TRUE(player.Play(&asset, 0.8f, true, &loop, true));
    // Kept as a reference so that the checks below see the same pool slot change, even after the
    // sound has ended.
    const SoundVoice& voice = player.GetVoice(0);
    EXPECT_NEAR(voice.source->GetVolume(), 0.5f * 0.8f, 1e-6f) << "starts at the simulation volume";
    EXPECT_EQ(voice.source->GetMode(), koAudioSource::kModeLoop);

    application.paused = true;
    // One second outlasts the pause fade. The source is then stopped, but pausedStop tells this
    // stop from a finished sound, so the voice and its record are kept.
    RunFrames(1.0f);
    EXPECT_TRUE(voice.inUse);
    EXPECT_TRUE(voice.pausedStop);
    EXPECT_EQ(voice.source->GetMode(), koAudioSource::kModeStopped);
    EXPECT_FALSE(loop->finished);

    application.paused = false;
    RunFrames(0.1f);
    EXPECT_FALSE(voice.pausedStop);
    EXPECT_EQ(voice.source->GetMode(), koAudioSource::kModeLoop);
    // The loop restarts within 0.1 s, but the level needs longer to fade back up; the looser 1e-3
    // tolerance allows for a fade that has only nearly arrived.
    RunFrames(2.0f);
    EXPECT_NEAR(voice.source->GetVolume(), 0.5f * 0.8f, 1e-3f) << "back at the simulation volume";

    // Writing the mode stops nothing by itself; the next Update acts on it, frees the voice and
    // marks the record finished.
    loop->mode = SoundPlayback::kStop; // the holder stops it
    player.Update(1.0f / 60.0f);
    EXPECT_TRUE(loop->finished);
    EXPECT_FALSE(voice.inUse);
    EXPECT_EQ(player.GetPlaybackCount(), 1) << "a held record stays";
    player.ReleasePlayback(loop);
    EXPECT_EQ(player.GetPlaybackCount(), 0);
}

TEST_F(SoundEffectPlayerTest, SoundStartedWhilePausedWaitsSilently) {
    application.paused = true;
    // Play reports success although nothing is heard: the voice is taken and its source stays
    // stopped.
    ASSERT_TRUE(player.Play(&asset, 1.0f, true, nullptr, true));
    const SoundVoice& voice = player.GetVoice(0);
    EXPECT_EQ(voice.source->GetMode(), koAudioSource::kModeStopped);
    RunFrames(0.5f);
    EXPECT_TRUE(voice.inUse) << "kept for the resume";
    ASSERT_TRUE(player.Play(&asset, 1.0f, false));
    EXPECT_EQ(player.GetVoice(1).source->GetMode(), koAudioSource::kModeOnce) << "interface sounds ignore the pause";
}

TEST_F(SoundEffectPlayerTest, FinishedSoundGoesBackToItsOwnDevice) {
    ASSERT_TRUE(player.Play(&asset, 1.0f, false));
    // The sound ends while the host already names another device, so Update must return the source
    // to the device that made it, not to the current one.
    application.device = second; // the engine moved on meanwhile
    Pump(first, 4410 + 512);
    player.Update(1.0f / 60.0f);
    EXPECT_EQ(player.GetVoicesInUse(), 0);
    EXPECT_EQ(player.GetPlaybackCount(), 0);
    system.Update();
    EXPECT_EQ(first->GetSourceCount(), 0) << "freed by the device it played on";
}

TEST_F(SoundEffectPlayerTest, RepeatedDeviceChangesNeverExhaustThePool) {
    // The devices alternate first, second, first. Each round fills the pool with one held loop and
    // 127 unheld sounds, so a single voice left behind by ReleaseVoices would make a later round
    // run out.
    for (int32_t change = 0; change < 3; ++change) {
        koAudioDevice* current = change % 2 == 0 ? first : second;
        application.device = current;
        SoundPlayback* held = nullptr;
        ASSERT_TRUE(player.Play(&asset, 1.0f, true, &held, true)) << change;
        for (int32_t i = 1; i < 128; ++i) {
            ASSERT_TRUE(player.Play(&asset, 1.0f, false)) << "change " << change << ", voice " << i;
        }
        player.ReleaseVoices(current);
        EXPECT_EQ(player.GetVoicesInUse(), 0);
        EXPECT_TRUE(held->finished) << "its holder can tell the sound ended";
        // ReleaseVoices drops the 127 unheld records itself; the held one stays until this call
        // brings the count to 0.
        player.ReleasePlayback(held);
        EXPECT_EQ(player.GetPlaybackCount(), 0);
        system.Update();
        EXPECT_EQ(current->GetSourceCount(), 0);
    }
}

} // namespace
