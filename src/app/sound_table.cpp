// Loading the sound table (main thread, start-up).
#include "app/sound_table.h"

#include <cstdio>

#include "app/ui_sounds.h"
#include "asset_manager.h"
#include "kos_error_system.h"

int LoadSoundEffects(obasic::AssetManager& assets, const std::wstring& assetDirectory, UiSounds* groups,
                     std::vector<std::string>* missing) {
    for (const SoundTableRow& row : kSoundTable) {
        const std::wstring path =
            assetDirectory + std::wstring(row.file, row.file + std::char_traits<char>::length(row.file));
        const int code = assets.LoadAudioFile(path.c_str(), row.name, row.volume);
        if (code == koResult::kOpenFileFailed) {
            std::fprintf(stderr, "Sound effect \"%s\" could not be read; it stays silent.\n", row.file);
            if (missing != nullptr) {
                missing->push_back(row.file);
            }
            continue;
        }
        if (code != koResult::kSuccess) {
            return code;
        }
        if (groups != nullptr && row.group != kNoGroup) {
            groups->AddVariant(row.group, assets.GetAudioAsset(row.name));
        }
    }
    return koResult::kSuccess;
}
