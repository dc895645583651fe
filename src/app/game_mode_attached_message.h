// Posted by the simulation host (simulation thread) when it has attached a mode; applied on the main thread.
#pragma once

#include "simulation/message.h"

class GameMode;

class GameModeAttachedMessage : public Message {
public:
    GameModeAttachedMessage(GameMode* attachedMode, bool modeUnstepped)
        : mode(attachedMode), unstepped(modeUnstepped) {}

    // Main thread: the mode's message handler makes it current and builds its scene.
    bool ApplyMainSide(GameApplication* app) override;

    GameMode* mode;
    bool unstepped; // the mode's IsUnstepped when it was attached
};
