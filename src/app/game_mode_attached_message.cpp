// Main-thread side of the attach message.
#include "app/game_mode_attached_message.h"

bool GameModeAttachedMessage::ApplyMainSide(GameApplication* app) {
    return true;
}
