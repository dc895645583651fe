// Mode factory, program file, mode change with the save upgrade, and the main-thread handlers of the host's mode
// messages.
#include "app/game_mode_manager.h"

#include "app/archive_upgrade.h"
#include "app/change_mode_message.h"
#include "app/game_application.h"
#include "app/mode_view.h"
#include "app/save_manager.h"
#include "app/serializer.h"
#include "simulation/simulation_host.h"

#include <algorithm>
#include <utility>

namespace {

// Why a file could not be read as a mode save, for the player.
std::string RefusalText(const Serializer& archive) {
    if (archive.IsValid() || archive.version <= Serializer::kCurrentVersion) {
        return "The save file is damaged or is not a Varnholt game save; it was not loaded.";
    }
    return "The save file was written by a newer version of Varnholt (format " + std::to_string(archive.version) +
           "); it was not loaded.";
}

} // namespace

void GameModeManager::Bind(GameApplication* application) {
    app = application;
    availableModes = {0, 1, 2};
}

bool GameModeManager::IsModeAvailable(int32_t id) const {
    return std::find(availableModes.begin(), availableModes.end(), id) != availableModes.end();
}

void GameModeManager::SetCurrentMode(GameMode* mode) {
    app->currentMode = mode;
}

GameMode* GameModeManager::GetCurrentMode() const {
    return app->currentMode;
}

void GameModeManager::SetFactory(int32_t id, Factory factory) {
    if (id >= 0 && id < kModeCount) {
        factories[id] = std::move(factory);
    }
}

std::unique_ptr<GameMode> GameModeManager::CreateGameMode(int32_t id) {
    if (id < 0 || id >= kModeCount || !factories[id]) {
        return nullptr;
    }
    std::unique_ptr<GameMode> mode = factories[id]();
    if (mode != nullptr) {
        mode->messageHandler = this;
    }
    return mode;
}

void GameModeManager::Serialize(Serializer& archive) {
    GameMode* current = GetCurrentMode();
    int32_t id = current != nullptr ? current->GetId() : kNoModeId;
    if (id == kNoModeId || !IsModeAvailable(id)) {
        id = 0;
    }
    archive.Tag(kProgramTag);
    if (archive.IsValid()) {
        uint64_t stored = static_cast<uint64_t>(id);
        archive.SerializeUInt64(stored, 0, kNoModeId); // a failed read keeps the id above
        id = IsModeAvailable(static_cast<int32_t>(stored)) ? static_cast<int32_t>(stored) : 0;
    }
    // Once closed nothing is handed to the simulation any more (the final save writes the program file).
    if ((current == nullptr || id != current->GetId()) && !app->IsClosed()) {
        ChangeGameMode(id, true);
    }
}

bool GameModeManager::ChangeGameMode(int32_t id, bool load) {
    std::unique_ptr<GameMode> mode = CreateGameMode(id);
    if (mode == nullptr) {
        return false;
    }
    mode->Bind(app->host.get(), app);
    if (load) {
        Serializer archive;
        if (mode->Load(archive) && ReadSave(*mode, archive) == SaveRead::kRefused) {
            // Kept aside under another name (the player is told), so the fresh mode's first save loses nothing. A
            // read that failed part-way has left the mode half-read: a fresh one takes its place.
            if (mode->GetSaveFileName() != nullptr && app->saveManager != nullptr) {
                app->saveManager->KeepUnreadable(mode->GetSaveFileName(), archive, false);
            }
            mode = CreateGameMode(id);
            mode->Bind(app->host.get(), app);
        }
    }
    Post(std::move(mode));
    return true;
}

bool GameModeManager::LoadGameMode(Serializer& archive) {
    archive.BeginRead();
    std::unique_ptr<GameMode> mode = archive.IsValid() ? CreateGameMode(archive.kind) : nullptr;
    if (mode == nullptr) {
        notices.push_back(RefusalText(archive));
        return false;
    }
    mode->Bind(app->host.get(), app);
    if (ReadSave(*mode, archive) == SaveRead::kRefused) {
        notices.push_back(RefusalText(archive));
        return false;
    }
    Post(std::move(mode));
    return true;
}

std::vector<std::string> GameModeManager::TakeNotices() {
    return std::exchange(notices, {});
}

GameModeManager::SaveRead GameModeManager::ReadSave(GameMode& mode, Serializer& archive) {
    archive.BeginRead();
    if (!archive.IsValid() || archive.kind != mode.GetId()) {
        return SaveRead::kRefused;
    }
    // Older files are lifted one version per pass; a pass that fails ends the upgrade, and the final read and
    // OnLoaded run regardless.
    UpgradeArchive(archive, mode.GetId(), [&mode](Serializer& pass) { mode.Serialize(pass); });
    mode.Serialize(archive);
    // A file cut short or shifted runs out part-way: the fields after that point keep their defaults, so the mode
    // would run half from the file and half fresh.
    if (archive.HasFailed()) {
        return SaveRead::kRefused;
    }
    mode.OnLoaded();
    return SaveRead::kRead;
}

void GameModeManager::Post(std::unique_ptr<GameMode> mode) {
    app->host->GetChannel().PendingInput().messages.Push(new ChangeModeMessage(mode.release()));
}

void GameModeManager::OnGameModeAttached(GameMode* mode) {
    SetCurrentMode(mode);
    mode->ReadState(app->host->GetSimulatedTime());
    mode->CreateObjects();
    mode->SyncObjects();
    // The new mode's view sets the interface's scale at once, not a frame later.
    FollowModeView(*app);
    app->UpdateUiScale();
}

void GameModeManager::OnGameModeDetached(GameMode* mode) {
    std::unique_ptr<GameMode> detached(mode);
    // The attach that follows in the same pump makes the new mode current; nothing may reach the old one before.
    if (GetCurrentMode() == mode) {
        SetCurrentMode(nullptr);
    }
    auto archive = std::make_unique<Serializer>();
    archive->BeginWrite(mode->GetId(), Serializer::kCurrentVersion);
    mode->Serialize(*archive);
    mode->Save(std::move(archive), false);
    mode->DestroyObjects();
}
