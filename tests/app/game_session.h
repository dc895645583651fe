// The whole game started for a test on a display, with a script object in its tree that runs while paused too.
// Main thread.
#pragma once

#include <cstdlib>
#include <memory>

#include "app/game_application.h"
#include "app/startup_config.h"
#include "graphics/game_object.h"
#include "temp_directory.h"

// Why the whole game cannot run here in real time (a sanitizer build, no display), or null when it can.
inline const char* WhyTheGameCannotRun() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return "a sanitizer build cannot run the game in real time";
#else
    return HasDisplay() ? nullptr : "no display";
#endif
}

// The game's data directory pointed at a fresh folder of this process for as long as the object lives.
struct FreshDataDirectory {
    FreshDataDirectory() { setenv("XDG_DATA_HOME", dir.path.c_str(), 1); }
    TempDirectory dir;
};

// The initialised game with the script added (owned by the game's tree), or null when start-up failed.
inline std::unique_ptr<GameApplication> StartGameWithScript(GameObject* script, int32_t modeId = -1) {
    auto app = std::make_unique<GameApplication>();
    if (!app->Initialize(StartupOptions{})) {
        delete script;
        return nullptr;
    }
    if (modeId >= 0) {
        app->ChangeGameMode(modeId, true);
    }
    script->RunsWhilePaused = true;
    app->AddObject(script);
    script->Initialize(app.get());
    return app;
}
