// The main thread's side of the exchange with the simulation (message pump, input publish, the two pauses), the
// mode change and periodic saving it drives, and the close sequence.
#include "app/game_application.h"

#include "app/save_message.h"
#include "app/serializer.h"
#include "ui/widget_support.h"

#include <algorithm>

namespace {

constexpr uint64_t kInputLeadNs = 20'000'000; // input is stamped 20 ms ahead of the simulation
constexpr double kSaveInterval = 10.0;        // s of frame time between periodic saves

// 0..1; a value that is not above 0, or not a number, is 0.
double ClampSetting(float value) {
    return value > 0.0f ? std::min(static_cast<double>(value), 1.0) : 0.0;
}

} // namespace

void GameApplication::PumpMessages() {
    if (closed) {
        return;
    }
    if (currentMode != nullptr) {
        currentMode->ReadState(renderTime);
    }
    HostChannel& channel = host->GetChannel();
    channel.ConsumeOutput(renderTime);
    MessageQueue& incoming = channel.InterpolatedOutput().messages;
    while (Message* message = incoming.Pop()) {
        RouteMessage(message, message->ApplyMainSide(this), &channel.PendingInput().messages);
    }
}

void GameApplication::SendInput(bool immediate) {
    if (closed) {
        return;
    }
    const uint64_t t = host->GetSimulatedTime() + (immediate ? 0 : kInputLeadNs);
    if (currentMode != nullptr) {
        currentMode->PublishInput(t);
    }
    HostChannel& channel = host->GetChannel();
    channel.PendingInput().volume = ClampSetting(settings->simulationVolume);
    channel.PendingInput().audioQuality = ClampSetting(settings->audioQuality);
    channel.PublishInput(t);
}

void GameApplication::PostToSimulation(Message* message) {
    host->GetChannel().PendingInput().messages.Push(message);
}

void GameApplication::SetPaused(bool pause) {
    paused = pause;
    runState.paused.exchange(pause ? 1 : 0);
    if (pause) {
        PlaySound(UiSoundGroup::kPauseMenuOpen, 1.0f);
    } else {
        PlaySound(UiSoundGroup::kConfirm, 0.5f);
    }
}

void GameApplication::SetModePaused(bool pause) {
    if (currentMode != nullptr) {
        currentMode->SetPaused(pause);
    }
}

bool GameApplication::ChangeGameMode(int32_t id, bool load) {
    return gameModes->ChangeGameMode(id, load);
}

void GameApplication::Save(bool force, bool queued) {
    if (queued && closed) {
        return; // the final saves have been written; nothing may start a save worker any more
    }
    if (!force) {
        saveTimer += engine.GetFrameLength();
        if (saveTimer < kSaveInterval) {
            return;
        }
    }
    saveTimer = 0.0;
    auto settingsArchive = std::make_unique<Serializer>();
    auto localArchive = std::make_unique<Serializer>();
    auto programArchive = std::make_unique<Serializer>();
    settingsArchive->BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    localArchive->BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    programArchive->BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    gameModes->Serialize(*programArchive);
    settings->Serialize(*settingsArchive, *localArchive);
    if (queued) {
        saveManager->QueueSave(GameModeManager::kProgramFileName, std::move(programArchive), false);
        saveManager->QueueSave(Settings::kFileName, std::move(settingsArchive), false);
        saveManager->QueueSave(Settings::kLocalFileName, std::move(localArchive), true);
        if (currentMode != nullptr) {
            PostToSimulation(new SaveMessage()); // the mode is written between two simulation steps
        }
        return;
    }
    saveManager->Save(GameModeManager::kProgramFileName, *programArchive, false);
    saveManager->Save(Settings::kFileName, *settingsArchive, false);
    saveManager->Save(Settings::kLocalFileName, *localArchive, true);
    if (currentMode != nullptr) {
        auto archive = std::make_unique<Serializer>();
        archive->BeginWrite(currentMode->GetId(), Serializer::kCurrentVersion);
        currentMode->Serialize(*archive);
        currentMode->Save(std::move(archive), true);
    }
}

void GameApplication::StartSimulationThread() {
    if (!closed && !simulationThread.joinable()) {
        simulationThread = std::jthread(SimulationThreadMain, this);
    }
}

void GameApplication::Close() {
    if (closed) {
        return;
    }
    closed = true;
    runState.running.exchange(0);
    runState.paused.exchange(0);
    if (simulationThread.joinable()) {
        // The thread ends after its bounded fade-out drain. Should it still be waiting in a pass hand-off well after
        // that, stopping the worker makes that wait return, so the join below cannot wait on a sleeping thread.
        if (!runState.WaitForEnd(kCloseWaitLimit) && host != nullptr) {
            host->EndAudioRenderingThread();
        }
        simulationThread.join();
    }
    if (host != nullptr) {
        host->EndAudioRenderingThread();
    }
    if (saveManager != nullptr) {
        saveManager->JoinWorkers();
        Save(true, false);
    }
}
