// Loading the sound table: at start-up, and the sounds read when needed (main thread).
#include "app/sound_table.h"

#include <cstdio>

#include "app/ui_sounds.h"
#include "asset_manager.h"
#include "kos_error_system.h"

namespace {

// Loads the row's file under its name and volume; a file that cannot be read is reported on standard error.
int LoadRow(obasic::AssetManager& assets, const std::wstring& assetDirectory, const SoundTableRow& row) {
    // The range constructor widens the file name one char at a time, with no decoding, so names in
    // kSoundTable must stay plain ASCII.
    const std::wstring path =
        assetDirectory + std::wstring(row.file, row.file + std::char_traits<char>::length(row.file));
    const int code = assets.LoadAudioFile(path.c_str(), row.name, row.volume);
    if (code == koResult::kOpenFileFailed) {
        std::fprintf(stderr, "Sound effect \"%s\" could not be read; it stays silent.\n", row.file);
    }
    return code;
}

} // namespace

int LoadSoundEffects(obasic::AssetManager& assets, const std::wstring& assetDirectory, UiSounds* groups,
                     std::vector<std::string>* missing) {
    for (const SoundTableRow& row : kSoundTable) {
        if (row.whenNeeded) {
            continue;
        }
        const int code = LoadRow(assets, assetDirectory, row);
        // One unreadable file costs only its own sound: the loop goes on to the next row, while
        // any other failure code ends the whole load.
        if (code == koResult::kOpenFileFailed) {
            if (missing != nullptr) {
                missing->push_back(row.file);
            }
            continue;
        }
        if (code != koResult::kSuccess) {
            return code;
        }
        // Rows that share a group become variants of it: the three PageFlip rows all join group 6.
        // kNoGroup (10) lies outside 0..8 and must not reach AddVariant.
        if (groups != nullptr && row.group != kNoGroup) {
            groups->AddVariant(row.group, assets.GetAudioAsset(row.name));
        }
    }
    return koResult::kSuccess;
}

obasic::AudioAsset* LoadSoundEffect(obasic::AssetManager& assets, const std::wstring& assetDirectory,
                                    std::string_view name) {
    if (obasic::AudioAsset* loaded = assets.GetAudioAsset(name)) {
        return loaded;
    }
    // The search ignores whenNeeded, so a row whose file could not be read at start-up is tried
    // again here on each request.
    for (const SoundTableRow& row : kSoundTable) {
        if (name == row.name) {
            return LoadRow(assets, assetDirectory, row) == koResult::kSuccess ? assets.GetAudioAsset(name) : nullptr;
        }
    }
    // A string_view need not end in a null, so the precision passed to %.*s bounds the print.
    std::fprintf(stderr, "There is no sound effect \"%.*s\".\n", static_cast<int>(name.size()), name.data());
    return nullptr;
}
