// The player's preferences and the two settings files that hold them. Main thread only.
#pragma once

#include <climits>
#include <cstdint>

class Serializer;

// "vnh_settings.dat" (cloud storage) holds what follows the player between machines; "vnh_local_settings.dat"
// (local disk) what belongs to this machine. One routine reads and writes both.
struct Settings {
    static constexpr const char* kFileName = "vnh_settings.dat";
    static constexpr const char* kLocalFileName = "vnh_local_settings.dat";
    static constexpr int32_t kUnset = INT_MAX; // window position and size not yet known

    // settings file
    uint8_t autohideControls = 1;
    uint8_t reverseValves = 0;
    uint8_t radialControls = 0;
    uint8_t darkMode = 0;        // since version 91
    uint8_t zoomToCursor = 0;    // since version 102
    uint8_t scrollWhenHover = 0; // since version 102
    // local file
    uint8_t fullscreen = 0;
    uint8_t vSync = 1;
    float latency = 0.2f;          // s, audio output latency
    float particleEffects = 0.5f;  // 0..1 quality
    int32_t windowWidth = kUnset;  // px
    int32_t windowHeight = kUnset; // px
    int32_t windowX = kUnset;      // px
    int32_t windowY = kUnset;      // px
    float simulationVolume = 1.0f; // 0..1
    int32_t windowState = 0;       // 0 shown, 1 hidden, 2 maximised, 3 minimised, 4 closed
    float audioQuality = 0.25f;    // 0..1
    // both files (since version 102); the settings file's value wins
    uint8_t trackpadMode = 0;

    // "RESET ALL": every preference back to its default except the simulation volume.
    void ResetToDefaults();
    // Reads or writes both files, local first, as the archives' directions say; an archive that is not valid is
    // left alone. Writing normalises the record in memory (an unset window size becomes 8000). A hidden or closed
    // window state comes back as shown.
    void Serialize(Serializer& settingsArchive, Serializer& localArchive);
};
