// The steam-engine sandbox mode: its scene; the rest is the engine modes' common part.
#include "app/base_game_mode.h"

BaseGameMode::BaseGameMode() : EngineGameMode(kModeId, true, kSaveFileName, kSceneRect) {
    CreateEngine();
    ResetListener(); // the stored zoom keeps the controls' default
}

void BaseGameMode::CreateObjects() {
    CreateGrid();
    RegisterEngineScene();
    BuildEngineScene(nullptr);
    // The camera rests on the scene centre at zoom 1, which is also its home view; SyncObjects then puts it
    // where the player left it.
    CreateCamera({});
}
