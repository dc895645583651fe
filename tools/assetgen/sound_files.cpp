// Sound files: the table from sound names to recipes, and the rendering of all of them. Every recipe is
// independent and seeded by itself, so rendering them on several threads gives the same bytes as one.
#include "sound_files.h"

#include "app/sound_table.h"
#include "sound_recipes.h"
#include "synth_wave_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <thread>

namespace assetgen {

namespace {

// Ties a name of the sound table to the function that renders it. The order of rendering depends
// on seconds, the content of the sound does not.
struct SoundRecipe {
    std::string_view name; // as in the sound table
    // May be called on a worker thread. Recipes that take a variant or flag are wrapped in a
    // lambda that fixes the argument.
    std::function<Signal()> render;
    int seconds = 1; // about how long it lasts: the longest are rendered first, so the threads finish together
};

// Built on the first call and constant afterwards, so pointers to its elements stay valid while
// WriteSoundFiles works with them.
const std::vector<SoundRecipe>& Recipes() {
    static const std::vector<SoundRecipe> recipes = {
        {"Shift_01", ShiftInSound},
        {"ShiftOut_01", ShiftOutSound},
        {"PowerlineInstall_01", [] { return PowerlineInstallSound(0); }},
        {"PowerlineInstall_02", [] { return PowerlineInstallSound(1); }},
        {"PowerlineInstall_03", [] { return PowerlineInstallSound(2); }},
        {"PowerlineBreak_01", PowerlineBreakSound},
        {"PowerlineSnip_01", PowerlineSnipSound},
        {"BoilerRepair_01", BoilerRepairSound},
        {"CableRowConnect_01", CableRowConnectSound},
        {"TaskCompleted_01", TaskCompletedSound},
        {"TaskFailed_01", TaskFailedSound},
        {"NewLetter_01", NewLetterSound},
        {"Outage_01", [] { return OutageSound(false); }},
        {"PlannedOutage_01", [] { return OutageSound(true); }},
        {"Reconnect_01", [] { return ReconnectSound(false); }},
        {"PlannedReconnect_01", [] { return ReconnectSound(true); }},
        {"Reminder_01", ReminderSound},
        {"ButtonPress_01", RatchetSound},
        {"PauseMenuOpen_01", SlideOpenSound},
        {"Confirm_01", ConfirmSound},
        {"ButtonHover_01", HoverSound},
        {"Click_01", ClickSound},
        {"DisabledButton_01", DisabledButtonSound},
        {"RejectedTransaction_01", RejectedTransactionSound},
        {"AmbientForestDayLoop_01", ForestDayLoop, 24},
        {"AmbientForestNightLoop_01", ForestNightLoop, 24},
        {"AmbientCityDayLoop_01", CityDayLoop, 24},
        {"AmbientCityNightLoop_01", CityNightLoop, 24},
        {"ConcertMusic_01", ConcertLoop, 33},
        {"AuldLangSyne_01", NewYearLoop, 50},
        {"SportsEvent_01", SportsEventLoop, 24},
        {"EndCreditsMusic_01", CreditsTheme, 160},
        {"Fireworks_01", [] { return FireworksSound(0); }},
        {"Fireworks_02", [] { return FireworksSound(1); }},
        {"Fireworks_03", [] { return FireworksSound(2); }},
        {"PageFlip_01", [] { return PageFlipSound(0); }},
        {"PageFlip_02", [] { return PageFlipSound(1); }},
        {"PageFlip_03", [] { return PageFlipSound(2); }},
        {"Money_01", [] { return MoneySound(0); }},
        {"Money_02", [] { return MoneySound(1); }},
        {"Money_03", [] { return MoneySound(2); }},
        {"Signature_01", SignatureSound},
    };
    return recipes;
}

// Compares names one by one and returns the first match, or null when there is none.
const SoundRecipe* FindRecipe(std::string_view name) {
    for (const SoundRecipe& recipe : Recipes()) {
        if (recipe.name == name) {
            return &recipe;
        }
    }
    return nullptr;
}

} // namespace

// Works in three stages: find all recipes, render in parallel into memory, then write files and
// manifest lines on the calling thread in table order.
bool WriteSoundFiles(const std::string& directory, std::vector<std::string>* manifest) {
    std::vector<const SoundRecipe*> recipes;
    // All names are resolved before any rendering, so a missing recipe ends the run before a file
    // is written. recipes[i] belongs to kSoundTable[i] from here on.
    for (const SoundTableRow& row : kSoundTable) {
        recipes.push_back(FindRecipe(row.name));
        if (recipes.back() == nullptr) {
            std::fprintf(stderr, "assetgen: no recipe for the sound \"%s\"\n", row.name);
            return false;
        }
    }
    // Only this list of indices is sorted; recipes and rendered keep the table's order, which the
    // writing loop relies on.
    std::vector<std::size_t> order(recipes.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Puts the 160 s credits first, then 50 s, 33 s and the 24 s loops. A long sound started last
    // would leave the other threads idle.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return recipes[a]->seconds > recipes[b]->seconds; });
    // Sized before the threads start. Each thread assigns only to elements it has claimed, so no
    // lock is needed.
    std::vector<std::vector<int16_t>> rendered(recipes.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic increment gives each position to exactly one thread. A thread stops when it
        // draws a number past the end.
        for (std::size_t at = next++; at < order.size(); at = next++) {
            rendered[order[at]] = ToPcm16(recipes[order[at]]->render());
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
    const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread runs work too: a count of 4 starts three threads, a
    // count of 1 none.
    for (unsigned t = 1; t < threadCount; ++t) {
        threads.emplace_back(work);
    }
    work();
    // Needed before rendered is read, and before the locals that work captures by reference go out
    // of scope.
    for (std::thread& thread : threads) {
        thread.join();
    }
    bool ok = true;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        const std::filesystem::path path = std::filesystem::path(directory) / kSoundTable[i].file;
        std::error_code error;
        // The error_code overload reports failure without throwing. Its result is not examined;
        // success is decided by WriteWaveFile below.
        std::filesystem::create_directories(path.parent_path(), error);
        // A failed file gets no manifest line and makes the result false, but the remaining sounds
        // are still written.
        if (!WriteWaveFile(path.string(), rendered[i])) {
            ok = false;
            continue;
        }
        manifest->push_back(std::string("sound ") + kSoundTable[i].name + " " + kSoundTable[i].file);
    }
    return ok;
}

} // namespace assetgen
