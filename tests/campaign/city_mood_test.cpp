// The residents' approval: price and supply opinions, the outage penalty and the townspeople's voice.
#include <gtest/gtest.h>

#include "campaign/city_mood.h"

namespace campaign {
namespace {

constexpr double kCheap = 1e-7;    // $/J applied
constexpr double kMarket = 1.2e-7; // $/J, above the applied price
constexpr double kStep = 10.0;     // game s

CityMoodInput Input(bool powered, bool suspended, double townsfolk = 0.0) {
    return CityMoodInput{kStep, powered, suspended, false, 12.0, kMarket, kCheap, townsfolk, 0.25};
}

void RunFor(CityMood& mood, const CityMoodInput& input, double gameSeconds) {
    for (double t = 0.0; t < gameSeconds; t += input.step) {
        mood.Update(input);
    }
}

TEST(CityMood, SuspendedMoodHearsOnlyTheTownspeople) {
    CityMood powered;
    RunFor(powered, Input(true, true, 1.0), 4 * 3600.0);
    EXPECT_EQ(powered.priceMood, 0.0);
    EXPECT_EQ(powered.powerScore, 0.0);
    EXPECT_EQ(powered.powerMood, 0.0);
    EXPECT_GT(powered.approval, 0.2);

    CityMood unpowered;
    RunFor(unpowered, Input(false, true, 1.0), 4 * 3600.0);
    EXPECT_EQ(unpowered.approval, 0.0); // held at or below 0 without power

    CityMood grumbling;
    RunFor(grumbling, Input(true, true, -1.0), 4 * 3600.0);
    EXPECT_LT(grumbling.approval, -0.5);
}

TEST(CityMood, CheapReliablePowerWinsApproval) {
    CityMood mood;
    RunFor(mood, Input(true, false), 12 * 3600.0);
    EXPECT_GT(mood.priceTarget, 0.0);
    EXPECT_GT(mood.priceMood, 0.5);
    EXPECT_GT(mood.powerScore, 0.0);
    EXPECT_GT(mood.approval, 0.5);
    EXPECT_LE(mood.approval, 1.0);

    // An outage turns it: the price opinion no longer helps and the supply score falls.
    RunFor(mood, Input(false, false), 12 * 3600.0);
    EXPECT_LT(mood.approval, 0.0);
    EXPECT_GE(mood.powerScore, -1.0);
}

TEST(CityMood, OutagePenaltyWaitsForThirtyMinutesOfSupply) {
    CityMood mood;
    mood.wasPowered = false;
    RunFor(mood, Input(true, false), 600.0); // power returns for ten game minutes
    EXPECT_TRUE(mood.wasPowered);
    // Set when the power returned (the first step), then counted down.
    EXPECT_NEAR(mood.graceTimer, CityMood::kGraceSeconds - 600.0 + kStep, 1e-9);

    // It fails again: only the slow hourly loss until the grace time is over, then the one-time penalty.
    const double penalty = (0.75 * 0.5 + 0.25 * 1.25) * 0.25;
    double largestDrop = 0.0;
    double dropAtGraceEnd = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double before = mood.powerScore;
        const bool graceLeft = mood.graceTimer > kStep;
        mood.Update(Input(false, false));
        const double drop = before - mood.powerScore;
        if (graceLeft) {
            largestDrop = std::max(largestDrop, drop);
        } else if (dropAtGraceEnd == 0.0) {
            dropAtGraceEnd = drop;
        }
    }
    EXPECT_LT(largestDrop, 0.01);
    EXPECT_NEAR(dropAtGraceEnd, penalty, 0.01);
    EXPECT_FALSE(mood.wasPowered);
}

} // namespace
} // namespace campaign
