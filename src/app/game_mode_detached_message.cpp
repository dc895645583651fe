// Main-thread side of the detach message: the handler of the mode manager that made the mode saves and deletes it.
#include "app/game_mode_detached_message.h"

#include "app/game_mode.h"

bool GameModeDetachedMessage::ApplyMainSide(GameApplication*) {
    if (mode != nullptr && mode->messageHandler != nullptr) {
        GameMode* detached = mode;
        mode = nullptr; // the handler deletes it
        detached->messageHandler->OnGameModeDetached(detached);
    }
    return true;
}
