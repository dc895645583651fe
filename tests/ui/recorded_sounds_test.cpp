// The recorded sounds of the notification cards and the credits, on the hardware-free audio system: a card's
// sound plays once at its arrival unless muted as a repeat, a missing one plays nothing; the credits music
// starts with the first visible frame, follows the screen's opacity and starts again with every showing.
#include "ui_harness.h"

#include "../app/wave_writer.h"
#include "app/sound_effect_player.h"
#include "kos_null_audio_device.h"
#include "ui/credits_screen.h"
#include "ui/game_notification.h"
#include "ui/game_notifications.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using uitest::UiHarness;

struct HarnessSoundHost final : SoundEffectHost {
    koAudioDevice* GetCurrentAudioDevice() override { return device; }
    bool IsPaused() override { return false; }
    float GetSimulationVolume() override { return 1.0f; }
    koAudioDevice* device = nullptr;
};

class RecordedSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(system.EnumerateDevices(), 0);
        ASSERT_EQ(system.ConnectDefaultDevice(nullptr, &host.device), 0);
        h.app.engine.audioSystem = &system;
        const std::string wave = TempWavePath("ui_recorded_sound");
        ASSERT_TRUE(WriteWave(wave, std::vector<int16_t>(4410, 1000)));
        const std::wstring widePath(wave.begin(), wave.end());
        for (const char* name : {"RejectedTransaction_01", "EndCreditsMusic_01"}) {
            ASSERT_EQ(h.app.engine.assetManager.LoadAudioFile(widePath.c_str(), name, 1.0f), 0) << name;
        }
        h.app.soundEffects = std::make_unique<SoundEffectPlayer>();
        h.app.soundEffects->Initialize(8, &host);
    }
    void TearDown() override {
        // SetUp may have stopped before the player existed.
        if (h.app.soundEffects != nullptr) {
            h.app.soundEffects->Release();
            h.app.soundEffects.reset();
        }
        h.app.engine.audioSystem = nullptr;
    }
    int32_t Playing() const { return h.app.soundEffects->GetVoicesInUse(); }

    koNullAudioSystem system{1};
    HarnessSoundHost host;
    UiHarness h;
};

TEST_F(RecordedSoundsTest, CardSoundPlaysOnceUnlessMutedOrMissing) {
    auto* notifications = h.Create<GameNotifications>();
    NotificationRequest request;
    request.Title = "NO ACCESS";
    request.Sound = "RejectedTransaction_01";
    request.PlaySound = true;
    request.MuteRepeatedSound = true;
    notifications->Post(request);
    request.Title = "AGAIN";
    notifications->Post(request); // muted: same sound as the one before
    request.Title = "ELSEWHERE";
    request.Sound = "NoSuchSound_01";
    request.MuteRepeatedSound = false;
    notifications->Post(request);

    std::vector<int32_t> started; // voices started so far, when each card has been up a second
    for (int card = 0; card < 3; ++card) {
        GameNotificationContainer* current = notifications->Current;
        for (int frame = 0; frame < 600 && notifications->Current == current; ++frame) {
            h.Step();
        }
        h.Step(60);
        started.push_back(Playing()); // nothing pumps the device, so a started sound keeps its voice
    }
    EXPECT_EQ(started, (std::vector<int32_t>{1, 1, 1})) << "only the first card's sound ever started";
    const SoundPlayback* played = h.app.soundEffects->GetVoice(0).playback;
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->volume, GameNotification::kSoundVolume);
    EXPECT_TRUE(played->usesSimulationVolume);
}

TEST_F(RecordedSoundsTest, CreditsMusicFollowsOpacityAndRestartsWithEachShowing) {
    auto* credits = h.Create<CreditsScreen>();
    credits->ScreenSpace = true;
    credits->Hidden = true;
    h.Step(3);
    EXPECT_EQ(credits->Music, nullptr) << "silent while hidden";
    credits->Hidden = false;
    credits->Opacity = 0.5f;
    h.Step(2);
    ASSERT_NE(credits->Music, nullptr);
    EXPECT_EQ(credits->Music->volume, 0.5f);
    SoundPlayback* first = credits->Music;
    credits->Opacity = 0.25f;
    h.Step();
    EXPECT_EQ(first->volume, 0.25f);

    credits->Hidden = true;
    h.Step();
    EXPECT_EQ(credits->Music, nullptr);
    h.app.soundEffects->Update(UiHarness::kFrame);
    EXPECT_EQ(Playing(), 0) << "hiding stops the music";
    credits->Hidden = false;
    h.Step();
    ASSERT_NE(credits->Music, nullptr) << "a new showing starts it again";
    EXPECT_EQ(Playing(), 1);
}

} // namespace
