// Loading the sound table: present files fill their named assets and interface groups; missing or unreadable
// ones are reported and stay silent without stopping the load.
#include "app/sound_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/ui_sounds.h"
#include "asset_manager.h"
#include "wave_writer.h"

namespace {

// Checks the sound table and the two ways of loading from it. One test looks at the rows alone;
// the others write small wave files to a temporary directory, load them without an audio engine
// and look the assets up by name. LoadSoundEffects reads the start-up sounds in one pass and can
// fill the interface groups and a list of failures, while LoadSoundEffect fetches a single sound
// on request.
TEST(SoundTable, EveryInterfaceGroupHasOneToThreeVariantsAndNamesAreUnique) {
    int32_t perGroup[UiSounds::kGroupCount] = {};
    std::set<std::string> names;
    for (const SoundTableRow& row : kSoundTable) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Fatal on purpose: the group indexes perGroup just below, and a bad value would write
        // outside the array.
        ASSERT_TRUE(row.group == kNoGroup || (row.group >= 0 && row.group < UiSounds::kGroupCount)) << row.name;
        if (row.group != kNoGroup) {
            perGroup[row.group] += 1;
        }
    }
    for (int32_t g = 0; g < UiSounds::kGroupCount; ++g) {
        EXPECT_GE(perGroup[g], 1) << g;
        EXPECT_LE(perGroup[g], UiSounds::kMaxVariants) << g;
    }
}

TEST(SoundTable, MissingAndBrokenFilesStaySilentAndTheRestLoads) {
    // The process id keeps test runs that share a temporary directory apart.
    const std::filesystem::path directory =
        std::filesystem::path(::testing::TempDir()) / ("vnh_sound_table_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory / "sfx");
    const std::vector<int16_t> click(441, 1000);
    ASSERT_TRUE(WriteWave((directory / "sfx/click_01.wav").string(), click));
    ASSERT_TRUE(WriteWave((directory / "sfx/money_02.wav").string(), click));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream((directory / "sfx/page_flip_01.wav").string()) << "not a wave file";

    obasic::AssetManager assets; // no engine: assets without audio buffers
    UiSounds groups;
    std::vector<std::string> missing;
    const std::wstring root = directory.wstring() + L"/";
    // Returns 0 although most files are absent; failures show up only in the missing list.
    ASSERT_EQ(LoadSoundEffects(assets, root, &groups, &missing), 0);

    // Rows marked whenNeeded are skipped at start-up and so not reported. With 40 rows, one of
    // them marked, the list would hold 40 - 2 - 1 = 37 names, the unreadable file included.
    const auto whenNeeded = std::count_if(kSoundTable.begin(), kSoundTable.end(),
                                          [](const SoundTableRow& row) { return row.whenNeeded; });
    EXPECT_EQ(missing.size(), kSoundTable.size() - 2 - whenNeeded) << "each failed file reported once";
    EXPECT_EQ(std::count(missing.begin(), missing.end(), std::string("sfx/page_flip_01.wav")), 1);
    ASSERT_NE(assets.GetAudioAsset("Click_01"), nullptr);
    EXPECT_EQ(assets.GetAudioAsset("Click_01")->volume, 2.0f);
    EXPECT_EQ(assets.GetAudioAsset("PageFlip_01"), nullptr);
    EXPECT_EQ(groups.counts[3], 1);
    EXPECT_EQ(groups.variants[3][0], assets.GetAudioAsset("Click_01"));
    EXPECT_EQ(groups.counts[7], 1) << "the money group holds the one variant that loaded";
    // The second money sound sits in slot 0: variants are packed in loading order, leaving no gap
    // for one that failed.
    EXPECT_EQ(groups.variants[7][0], assets.GetAudioAsset("Money_02"));
    EXPECT_EQ(groups.counts[6], 0);
    std::filesystem::remove_all(directory);
}

TEST(SoundTable, TheCreditsMusicIsReadWhenFirstAskedForNotAtStartUp) {
    const std::filesystem::path directory =
        std::filesystem::path(::testing::TempDir()) / ("vnh_sound_table_late_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory / "sfx");
    const std::vector<int16_t> tune(441, 1000);
    ASSERT_TRUE(WriteWave((directory / "sfx/qor_theme_song.wav").string(), tune));
    obasic::AssetManager assets;
    const std::wstring root = directory.wstring() + L"/";
    // The groups may be null and the missing list left out.
    ASSERT_EQ(LoadSoundEffects(assets, root, nullptr), 0);
    EXPECT_EQ(assets.GetAudioAsset("EndCreditsMusic_01"), nullptr) << "left out at start-up";

    obasic::AudioAsset* music = LoadSoundEffect(assets, root, "EndCreditsMusic_01");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(LoadSoundEffect(assets, root, "EndCreditsMusic_01"), music) << "read once";
    EXPECT_EQ(LoadSoundEffect(assets, root, "NoSuchSound_01"), nullptr);
    // Unlike the name before it, this one is in the table; only its file is absent from this
    // directory.
    EXPECT_EQ(LoadSoundEffect(assets, root, "Click_01"), nullptr) << "a file that is not there";
    std::filesystem::remove_all(directory);
}

} // namespace
