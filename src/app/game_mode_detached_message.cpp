// Main-thread side of the detach message.
#include "app/game_mode_detached_message.h"

bool GameModeDetachedMessage::ApplyMainSide(GameApplication* app) {
    return true;
}
