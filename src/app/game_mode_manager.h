// Creates game modes by id, keeps the program file ("vnh_program.dat", the current mode's id), carries out a mode
// change (create, optionally restore and upgrade the save, hand over to the simulation host) and handles the host's
// attach and detach messages. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_mode.h"

class GameApplication;
class Serializer;

class GameModeManager final : public GameModeMessageHandler {
public:
    static constexpr const char* kProgramFileName = "vnh_program.dat"; // cloud storage
    static constexpr const char* kProgramTag = "GMMDMNGER";
    static constexpr int32_t kModeCount = 3; // ids 0, 1, 2
    static constexpr int32_t kNoModeId = 3;  // the stored id's upper bound, read as "none"
    using Factory = std::function<std::unique_ptr<GameMode>()>;

    // Stores the application and fills the available ids in the main menu's order.
    void Bind(GameApplication* application);
    bool IsModeAvailable(int32_t id) const;
    // Makes a mode the application's current mode (the attach handler does).
    void SetCurrentMode(GameMode* mode);
    GameMode* GetCurrentMode() const;
    const std::vector<int32_t>& GetAvailableModes() const { return availableModes; }

    // Installs how mode `id` (0..2) is made; CreateGameMode gives null for an id without one.
    void SetFactory(int32_t id, Factory factory);
    // A new, unbound mode whose attach and detach messages come back to this manager; null for an unknown id.
    std::unique_ptr<GameMode> CreateGameMode(int32_t id);

    // The program file, in the archive's direction. Reading (or a new archive at start-up) starts the stored mode
    // when it differs from the current one (never once the application is closed); an unknown, missing or
    // unreadable id means mode 0.
    void Serialize(Serializer& archive);
    // Creates mode `id`, with `load` restores its save (older saves upgraded one version at a time), and posts
    // it to the simulation host. False when nothing was posted (unknown id).
    bool ChangeGameMode(int32_t id, bool load);
    // A manual load: a fresh mode of the archive's kind reads the archive (already filled with the file's
    // bytes) and is posted. False, with a notice for the player, when the file is no readable mode save or its
    // read failed part-way; the current mode is then left as it is.
    bool LoadGameMode(Serializer& archive);
    // Messages for the player (refused saves), each said once; the application shows and clears them.
    std::vector<std::string> TakeNotices();

    // The host's messages, main thread.
    void OnGameModeAttached(GameMode* mode) override;
    void OnGameModeDetached(GameMode* mode) override;

private:
    enum class SaveRead { kRead, kRefused };
    // Reads a save into the mode: every version below the current one is read and written back one version
    // newer (UpgradeArchive), then the final read and OnLoaded. A version outside 1..current, a damaged header or
    // another mode's save is refused and the mode keeps its constructed state; a read that fails part-way is
    // refused without OnLoaded, and the half-read mode must not be used.
    SaveRead ReadSave(GameMode& mode, Serializer& archive);
    // The bound mode goes to the host in a ChangeModeMessage; the message and then the host own it.
    void Post(std::unique_ptr<GameMode> mode);

    GameApplication* app = nullptr;
    std::vector<int32_t> availableModes;
    Factory factories[kModeCount];
    std::vector<std::string> notices;
};
