// Main side of the demon-mode requests: an accepted one is recorded for the achievements.
#include "simulation/demon_mode_messages.h"

#include "app/game_application.h"

bool EnterDemonModeMessage::ApplyMainSide(GameApplication* app) {
    if (accepted) {
        app->SetDemonModeEntered();
    }
    return true;
}

bool ExitDemonModeMessage::ApplyMainSide(GameApplication* app) {
    if (accepted) {
        app->SetDemonModeExited();
    }
    return true;
}
