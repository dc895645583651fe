// Both sides of the save message.
#include "app/save_message.h"

#include "app/game_application.h"
#include "app/game_mode.h"
#include "app/save_manager.h"
#include "simulation/simulation_host.h"

bool SaveMessage::ApplySimulationSide(SimulationHost* host) {
    mode = host->GetCurrentMode();
    if (mode != nullptr) {
        archive->BeginWrite(mode->GetId(), Serializer::kCurrentVersion);
        mode->Serialize(*archive);
    }
    return true;
}

bool SaveMessage::ApplyMainSide(GameApplication* app) {
    // Without a mode nothing was written: an empty archive must not replace the player's file.
    if (mode == nullptr) {
        archive.reset();
        return true;
    }
    if (toPath && app != nullptr && app->saveManager != nullptr) {
        app->saveManager->Save(path, *archive, true);
    }
    if (!skipModeSave) {
        mode->Save(std::move(archive), false);
    } else {
        archive.reset();
    }
    return true;
}
