// The campaign mode on a headless application with a hand-driven host (see ../app/mode_rig.h), a notification
// queue and a silent sound-effect player whose started sounds can be counted by asset name. Test thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../app/mode_rig.h"
#include "../app/wave_writer.h"
#include "app/sound_effect_player.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_simulation.h"
#include "kos_null_audio_device.h"
#include "ui/game_notifications.h"

namespace campaigntest {

using campaign::GeneratorDlc;
using campaign::GeneratorDlcSimulation;

struct SilentSoundHost final : SoundEffectHost {
    koAudioDevice* GetCurrentAudioDevice() override { return device; }
    bool IsPaused() override { return false; }
    float GetSimulationVolume() override { return 1.0f; }
    koAudioDevice* device = nullptr;
};

// Every sound the campaign's handlers play by name.
inline const std::vector<std::string>& HandlerSoundNames() {
    static const std::vector<std::string> names = {"BoilerRepair_01",  "RejectedTransaction_01", "Outage_01",
                                                   "PlannedOutage_01", "Reconnect_01",           "PlannedReconnect_01"};
    return names;
}

class CampaignModeRig : public AppRig {
public:
    CampaignModeRig() {
        app.gameModes->SetFactory(GeneratorDlc::kModeId, [] { return std::make_unique<GeneratorDlc>(); });
        app.notifications = &notices;
    }
    ~CampaignModeRig() {
        app.notifications = nullptr;
        if (app.soundEffects != nullptr) {
            app.soundEffects->Release();
            app.soundEffects.reset();
            app.engine.assetManager.Destroy(); // the sound buffers go back to the audio system first
            app.engine.assetManager.engine = nullptr;
            app.engine.audioSystem = nullptr;
        }
    }

    GeneratorDlc* Campaign() const { return dynamic_cast<GeneratorDlc*>(app.currentMode); }
    GeneratorDlcSimulation& Simulation() const { return *Campaign()->GetSimulation(); }
    void StartCampaign(bool load) {
        app.ChangeGameMode(GeneratorDlc::kModeId, load);
        Start();
    }
    // Leaves the current mode for mode `id` the way the frame loop does: fade out, swap on the host, pump.
    void SwitchTo(int32_t id) {
        app.ChangeGameMode(id, false);
        app.SendInput(false);
        while (app.host->GetPendingMode() == nullptr || app.host->GetModeFade() != 0.0) {
            Step(0.005);
        }
        app.host->ApplyPendingGameMode();
        app.host->Synchronize();
        Pump();
    }

    // A request applied on the simulation side right here, as the host's pump does; the result.
    bool ApplyRequest(Message& message) { return message.ApplySimulationSide(app.host.get()); }
    // What the simulation posted since the last call, oldest first, taken off the host's output queue (owned).
    std::vector<std::unique_ptr<Message>> TakePosted() {
        std::vector<std::unique_ptr<Message>> posted;
        MessageQueue& queue = app.host->GetChannel().PendingOutput().messages;
        while (Message* message = queue.Pop()) {
            posted.emplace_back(message);
        }
        return posted;
    }
    template <class T> static int CountOf(const std::vector<std::unique_ptr<Message>>& posted) {
        int count = 0;
        for (const auto& message : posted) {
            count += dynamic_cast<const T*>(message.get()) != nullptr ? 1 : 0;
        }
        return count;
    }

    // A sound-effect player on a null device with every handler sound loaded from a short wave file.
    void EnableSounds() {
        ASSERT_EQ(audio.EnumerateDevices(), 0);
        ASSERT_EQ(audio.ConnectDefaultDevice(nullptr, &soundHost.device), 0);
        app.engine.audioSystem = &audio;
        app.engine.assetManager.engine = &app.engine;
        const std::string wave = dir.File("handler_sound.wav");
        ASSERT_TRUE(WriteWave(wave, std::vector<int16_t>(4410, 1000)));
        const std::wstring widePath(wave.begin(), wave.end());
        for (const std::string& name : HandlerSoundNames()) {
            ASSERT_EQ(app.engine.assetManager.LoadAudioFile(widePath.c_str(), name, 1.0f), 0) << name;
        }
        app.soundEffects = std::make_unique<SoundEffectPlayer>();
        app.soundEffects->Initialize(64, &soundHost);
    }
    // The sounds started so far with the named asset (nothing pumps the device, so each keeps its voice).
    std::vector<const SoundPlayback*> Started(const std::string& name) {
        const obasic::AudioAsset* asset = app.GetAssets().GetAudioAsset(name);
        std::vector<const SoundPlayback*> started;
        for (int i = 0; i < app.soundEffects->GetVoiceCount(); ++i) {
            const SoundVoice& voice = app.soundEffects->GetVoice(i);
            if (voice.inUse && voice.playback != nullptr && voice.playback->asset == asset) {
                started.push_back(voice.playback);
            }
        }
        return started;
    }

    GameNotifications notices; // the application's queue, outside the object tree
    koNullAudioSystem audio{1};
    SilentSoundHost soundHost;
};

} // namespace campaigntest
