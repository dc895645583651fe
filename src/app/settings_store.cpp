// The settings files through the save manager, and the periodic save timer. Main thread only.
#include "app/settings_store.h"

#include <memory>
#include <tuple>

#include "app/save_manager.h"
#include "app/serializer.h"
#include "app/settings.h"

bool SaveTimer::IsDue(double frameSeconds, bool force) {
    elapsed += frameSeconds;
    if (!force && elapsed < kPeriod) {
        return false;
    }
    elapsed = 0.0;
    return true;
}

void LoadSettings(SaveManager& saves, Settings& settings) {
    Serializer settingsArchive;
    Serializer localArchive;
    // A file that is not there leaves the defaults exactly as they are: passing its archive on for writing would
    // normalise the unset window size to 8000 px and open a huge window on a first start.
    for (auto [name, archive, local] : {std::tuple{Settings::kFileName, &settingsArchive, false},
                                        std::tuple{Settings::kLocalFileName, &localArchive, true}}) {
        if (!saves.LoadOrBegin(name, *archive, local, Serializer::kKindOther)) {
            archive->failed = true;
        }
    }
    settings.Serialize(settingsArchive, localArchive);
}

void SaveSettings(SaveManager& saves, Settings& settings, bool queued) {
    auto settingsArchive = std::make_unique<Serializer>();
    auto localArchive = std::make_unique<Serializer>();
    settingsArchive->BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    localArchive->BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    settings.Serialize(*settingsArchive, *localArchive);
    if (queued) {
        saves.QueueSave(Settings::kFileName, std::move(settingsArchive), false);
        saves.QueueSave(Settings::kLocalFileName, std::move(localArchive), true);
    } else {
        saves.Save(Settings::kFileName, *settingsArchive, false);
        saves.Save(Settings::kLocalFileName, *localArchive, true);
    }
}
