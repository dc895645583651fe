// The game's recorded sounds: the table of named wave files with their interface groups and volumes, and their
// loading into the asset manager at start-up. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace obasic {
class AssetManager;
class AudioAsset;
}
struct UiSounds;

struct SoundTableRow {
    const char* name;
    const char* file; // relative to the asset directory
    int32_t group;    // interface group 0..8, or kNoGroup
    float volume;     // the asset's own volume
    bool whenNeeded = false; // read the first time it is asked for (LoadSoundEffect), not at start-up
};

inline constexpr int32_t kNoGroup = 10;

inline constexpr std::array<SoundTableRow, 42> kSoundTable = {{
    {"Shift_01", "sfx/shift_sfx_01.wav", kNoGroup, 1.0f},
    {"ShiftOut_01", "sfx/shift_out_sfx_01.wav", kNoGroup, 1.0f},
    {"PowerlineInstall_01", "sfx/powerline_install_01.wav", kNoGroup, 1.0f},
    {"PowerlineInstall_02", "sfx/powerline_install_02.wav", kNoGroup, 1.0f},
    {"PowerlineInstall_03", "sfx/powerline_install_03.wav", kNoGroup, 1.0f},
    {"PowerlineBreak_01", "sfx/powerline_break_01.wav", kNoGroup, 1.0f},
    {"PowerlineSnip_01", "sfx/powerline_snip_01.wav", kNoGroup, 1.0f},
    {"BoilerRepair_01", "sfx/boiler_repair_01.wav", kNoGroup, 0.5f},
    {"CableRowConnect_01", "sfx/cable_row_connect_01.wav", kNoGroup, 1.0f},
    {"TaskCompleted_01", "sfx/task_completed_01.wav", kNoGroup, 1.0f},
    {"TaskFailed_01", "sfx/task_failed_01.wav", kNoGroup, 1.0f},
    {"NewLetter_01", "sfx/new_letter_01.wav", kNoGroup, 1.0f},
    {"Outage_01", "sfx/power_outage_01.wav", kNoGroup, 1.0f},
    {"PlannedOutage_01", "sfx/planned_power_outage_01.wav", kNoGroup, 1.0f},
    {"Reconnect_01", "sfx/power_reconnect_01.wav", kNoGroup, 1.0f},
    {"PlannedReconnect_01", "sfx/planned_power_reconnect_01.wav", kNoGroup, 1.0f},
    {"Reminder_01", "sfx/reminder.wav", kNoGroup, 1.0f},
    {"ButtonPress_01", "sfx/ratchet_01.wav", 0, 0.3f},
    {"PauseMenuOpen_01", "sfx/slide_open_01.wav", 1, 1.0f},
    {"Confirm_01", "sfx/confirm_01.wav", 2, 1.0f},
    {"ButtonHover_01", "sfx/button_hover_01.wav", 4, 0.05f},
    {"Click_01", "sfx/click_01.wav", 3, 2.0f},
    {"DisabledButton_01", "sfx/disabled_button_01.wav", 5, 1.0f},
    {"RejectedTransaction_01", "sfx/transaction_rejected_01.wav", kNoGroup, 3.0f},
    {"AmbientForestDayLoop_01", "sfx/ambient_forest_day_01_loop.wav", kNoGroup, 1.0f},
    {"AmbientForestNightLoop_01", "sfx/ambient_forest_night_01_loop.wav", kNoGroup, 1.0f},
    {"AmbientCityDayLoop_01", "sfx/ambient_city_day_01_loop.wav", kNoGroup, 1.0f},
    {"AmbientCityNightLoop_01", "sfx/ambient_city_night_01_loop.wav", kNoGroup, 1.0f},
    {"ConcertMusic_01", "sfx/event_music_01.wav", kNoGroup, 1.0f},
    {"AuldLangSyne_01", "sfx/auld_lang_syne.wav", kNoGroup, 1.0f},
    {"SportsEvent_01", "sfx/sports_event_01.wav", kNoGroup, 1.0f},
    {"EndCreditsMusic_01", "sfx/qor_theme_song.wav", kNoGroup, 1.0f, true}, // 14 MB, heard only in the credits
    {"Fireworks_01", "sfx/fireworks_01.wav", kNoGroup, 1.0f},
    {"Fireworks_02", "sfx/fireworks_02.wav", kNoGroup, 1.0f},
    {"Fireworks_03", "sfx/fireworks_03.wav", kNoGroup, 1.0f},
    {"PageFlip_01", "sfx/page_flip_01.wav", 6, 0.25f},
    {"PageFlip_02", "sfx/page_flip_02.wav", 6, 0.25f},
    {"PageFlip_03", "sfx/page_flip_03.wav", 6, 0.25f},
    {"Money_01", "sfx/money_01.wav", 7, 0.25f},
    {"Money_02", "sfx/money_02.wav", 7, 0.25f},
    {"Money_03", "sfx/money_03.wav", 7, 0.25f},
    {"Signature_01", "sfx/signature_01.wav", 8, 0.5f},
}};

// Loads every row but the ones read when needed from assetDirectory + file (plain concatenation) under its name
// and volume, and fills the interface groups. A missing or unreadable file is reported once on standard error, added to *missing when
// given, and its sound stays silent (no asset, no group entry). Other failures (the audio system's, memory)
// return their code at once; otherwise 0.
int LoadSoundEffects(obasic::AssetManager& assets, const std::wstring& assetDirectory, UiSounds* groups,
                     std::vector<std::string>* missing = nullptr);
// The named row's asset: the one loaded, else read now from assetDirectory + file; null (reported on standard
// error) when the name is not in the table or its file cannot be loaded.
obasic::AudioAsset* LoadSoundEffect(obasic::AssetManager& assets, const std::wstring& assetDirectory,
                                    std::string_view name);
