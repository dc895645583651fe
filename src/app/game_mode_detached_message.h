// Posted by the simulation host (simulation thread) for a mode it detached, or for a pending mode replaced
// before it was attached; applied on the main thread, which saves and deletes the mode.
#pragma once

#include "simulation/message.h"

class GameMode;

class GameModeDetachedMessage : public Message {
public:
    explicit GameModeDetachedMessage(GameMode* detachedMode) : mode(detachedMode) {}

    // Main thread: the mode's message handler saves the mode and deletes it; the pointer is cleared.
    bool ApplyMainSide(GameApplication* app) override;

    GameMode* mode;
};
