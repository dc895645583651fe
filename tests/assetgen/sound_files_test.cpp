// The generated sounds, read back through the game's own wave reader: every row of the sound table has its file
// in the game's format, as long as its use needs, free of clipping and DC, and the looped ones join seamlessly.
#include "app/sound_table.h"
#include "generated_assets.h"
#include "kos_wave_file.h"
#include "ui/credits_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Sounds the game starts in loop mode: the landscape's ambience and the town's event music.
bool IsLoop(std::string_view name) {
    return name.find("Loop") != std::string_view::npos || name == "ConcertMusic_01" || name == "AuldLangSyne_01" ||
           name == "SportsEvent_01";
}

struct LengthRange {
    double minSeconds;
    double maxSeconds;
};

// How long a sound may be for where the game plays it.
LengthRange ExpectedLength(const SoundTableRow& row) {
    const std::string_view name = row.name;
    if (name == "EndCreditsMusic_01") {
        // Plays once per showing of the credits and must last until they close.
        return {CreditsScreen::kFinishTime, CreditsScreen::kFinishTime + 15.0};
    }
    if (IsLoop(name)) {
        return {15.0, 90.0}; // long enough that the repetition is not noticed
    }
    if (row.group <= 5) {
        return {0.02, 0.6}; // button press, pause menu, confirm, click, hover, refusal: immediate feedback
    }
    if (row.group != kNoGroup) {
        return {0.1, 1.5}; // page flips, money, signature
    }
    return {0.2, 5.0}; // events and notifications
}

struct Samples {
    koAudioParameters parameters;
    std::vector<int16_t> values;
};

// The file as the game loads it; fails the test when the reader refuses it.
Samples Read(const SoundTableRow& row) {
    Samples samples;
    koRiffWaveFile file;
    const std::string path = generated_assets::Directory() + row.file;
    EXPECT_EQ(file.OpenFile(path), koAudioFileResult::kSuccess) << path;
    if (!file.IsOpen()) {
        return samples;
    }
    samples.parameters = file.GetParameters();
    if (samples.parameters == kStreamAudioParameters) {
        samples.values.resize(file.GetSampleCount());
        EXPECT_EQ(file.ReadSamples(0, file.GetSampleCount(), samples.values.data()), koAudioFileResult::kSuccess);
    }
    file.CloseFile();
    return samples;
}

TEST(SoundFilesTest, EveryTableSoundIsInTheGameFormatLongEnoughAndClean) {
    for (const SoundTableRow& row : kSoundTable) {
        SCOPED_TRACE(row.name);
        const Samples samples = Read(row);
        ASSERT_EQ(samples.parameters, kStreamAudioParameters) << "mono, 16-bit, 44,100 Hz";
        const std::vector<int16_t>& s = samples.values;
        const double seconds = static_cast<double>(s.size()) / kStreamAudioParameters.sampleRate;
        const LengthRange range = ExpectedLength(row);
        EXPECT_GE(seconds, range.minSeconds);
        EXPECT_LE(seconds, range.maxSeconds);

        int peak = 0;
        int64_t sum = 0;
        for (const int16_t v : s) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            sum += v;
        }
        EXPECT_LT(peak, 32767) << "clips";
        EXPECT_GT(peak, 32768 / 2) << "normalised, not near-silent";
        const double mean = static_cast<double>(sum) / static_cast<double>(s.size()) / 32768.0;
        EXPECT_LT(std::abs(mean), 0.002) << "DC offset";
    }
}

TEST(SoundFilesTest, LoopsJoinWithoutAStepLargerThanAnyInside) {
    int loops = 0;
    for (const SoundTableRow& row : kSoundTable) {
        if (!IsLoop(row.name)) {
            continue;
        }
        SCOPED_TRACE(row.name);
        ++loops;
        const std::vector<int16_t> s = Read(row).values;
        ASSERT_GT(s.size(), 2u);
        int largestStep = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
        // The loop was cut where the wave crosses zero upward: it ends below zero and starts at or above it.
        EXPECT_LE(s.back(), 0);
        EXPECT_GE(s.front(), 0);
    }
    EXPECT_EQ(loops, 7);
}

} // namespace
