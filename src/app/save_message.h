// Posted by the main thread to save the current mode: the mode serialises itself on the simulation thread between
// two steps, and the main thread stores the archive. Periodic saves hand it to the mode's own save; manual saves
// write it to a chosen path.
#pragma once

#include <memory>
#include <string>

#include "app/serializer.h"
#include "simulation/message.h"

class GameMode;

class SaveMessage : public Message {
public:
    // A periodic save: the archive goes to the mode's own save.
    SaveMessage() = default;
    // A manual save: the archive is written to `targetPath` (a local file) and not to the mode's own save.
    explicit SaveMessage(std::string targetPath) : path(std::move(targetPath)), toPath(true), skipModeSave(true) {}

    // Simulation thread: mode = the host's current mode; when there is one, it is written into the archive
    // (its id as the kind, the current version).
    bool ApplySimulationSide(SimulationHost* host) override;
    // Main thread: stores the archive as the flags say; an archive not handed on is freed.
    bool ApplyMainSide(GameApplication* app) override;

    GameMode* mode = nullptr;
    std::unique_ptr<Serializer> archive = std::make_unique<Serializer>();
    std::string path;
    bool toPath = false;
    bool skipModeSave = false;
};
