// Posted by the simulation host (simulation thread) when it has attached a mode; applied on the main thread.
#pragma once

#include "simulation/message.h"

class GameMode;

class GameModeAttachedMessage : public Message {
public:
    GameModeAttachedMessage(GameMode* attachedMode, bool modeUnstepped)
        : mode(attachedMode), unstepped(modeUnstepped) {}

    // Main thread: makes the mode current and builds its scene (completed with the application).
    bool ApplyMainSide(GameApplication* app) override;

    GameMode* mode;
    bool unstepped; // the mode's IsUnstepped when it was attached
};
