// Loading and saving the two settings files through the save manager, and the timer of the periodic save.
// Main thread only.
#pragma once

class SaveManager;
struct Settings;

// Counts frame time towards the periodic save (every 10 s of frames).
class SaveTimer {
public:
    static constexpr double kPeriod = 10.0; // s

    // Adds the frame's length (s). True when a save is due: forced, or 10 s have passed since the last one;
    // the count then starts again.
    bool IsDue(double frameSeconds, bool force);

private:
    double elapsed = 0.0; // s
};

// Start-up: "vnh_settings.dat" from cloud storage and "vnh_local_settings.dat" from the data directory; what is
// missing or unreadable keeps the defaults (an unreadable file is kept aside and the player told).
void LoadSettings(SaveManager& saves, Settings& settings);
// Writes both files: queued (periodic saves) or at once (closing).
void SaveSettings(SaveManager& saves, Settings& settings, bool queued);
