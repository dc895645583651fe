// Main-thread side of the attach message: handed to the handler of the mode manager that made the mode.
#include "app/game_mode_attached_message.h"

#include "app/game_mode.h"

bool GameModeAttachedMessage::ApplyMainSide(GameApplication*) {
    if (mode != nullptr && mode->messageHandler != nullptr) {
        mode->messageHandler->OnGameModeAttached(mode);
    }
    return true;
}
