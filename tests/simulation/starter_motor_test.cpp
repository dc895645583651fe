// Starter motor: when it engages, the 0.1 s lockout between engaging and letting go, the cut-out under load,
// the preview drive, a sound buffer that no sample rate can overrun, and the rest it settles into when let go.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "simulation/starter_motor.h"

namespace {

constexpr double kSampleStep = 1.0 / 44100.0; // s

// The direction follows d_k = c (1 - 0.99^k); the gear engages once |d| reaches 0.1.
int ExpectedEngageStep(double command) {
    double direction = 0.0;
    for (int k = 1; k < 100000; ++k) {
        direction = 0.99 * direction + 0.01 * command;
        if (std::fabs(direction) >= 0.1) {
            return k;
        }
    }
    return -1;
}

} // namespace

// Outside the unnamed namespace: the tests derive from it, and a unity batch would warn of their linkage.
struct StarterFixture : ::testing::Test {
    StarterFixture() { starter.Initialize(&crank, 44100); }

    // Steps until the gear's state differs from `engaged`; returns the number of steps, or -1 after `limit`.
    int StepsUntilEngaged(bool engaged, int limit) {
        for (int i = 1; i <= limit; ++i) {
            starter.Step(kSampleStep);
            if (starter.IsEngaged() == engaged) {
                return i;
            }
        }
        return -1;
    }

    qor_scs::RigidBody crank;
    StarterMotor starter;
};

TEST_F(StarterFixture, EngagesWhenTheSmoothedCommandPassesATenth) {
    struct Case {
        double command;
        int steps; // -1: never
        double torqueSign;
    };
    const Case cases[] = {
        {0.05, -1, 0.0},
        {0.2, 69, 1.0}, // not the "about 11" of a full command: 0.2 (1 - 0.99^k) >= 0.1 needs k = 69
        {1.0, 11, 1.0},
        {-1.0, 11, -1.0},
    };
    for (const Case& c : cases) {
        starter.Initialize(&crank, 44100);
        starter.command = c.command;
        EXPECT_EQ(ExpectedEngageStep(c.command), c.steps) << c.command;
        EXPECT_EQ(StepsUntilEngaged(true, 2000), c.steps) << c.command;
        if (c.steps > 0) {
            EXPECT_EQ(starter.torqueFollower.target, c.torqueSign * 0.00027116349120000005);
            EXPECT_EQ(starter.pinionFriction.maximumTorque, 0.0) << "the engaged pinion runs free";
        }
    }
}

TEST_F(StarterFixture, EngagingAndLettingGoWaitForEachOther) {
    starter.command = 1.0;
    ASSERT_EQ(StepsUntilEngaged(true, 100), 11);
    starter.command = 0.0;
    // The direction falls below 0.1 within about 230 samples, but the gear holds for the 0.1 s lockout.
    const int letGo = StepsUntilEngaged(false, 10000);
    EXPECT_NEAR(letGo, 4410, 2);
    EXPECT_NEAR(starter.pinionFriction.maximumTorque, 0.00027116349120000005, 1e-18);

    starter.command = 1.0;
    const int again = StepsUntilEngaged(true, 10000);
    EXPECT_NEAR(again, 4410, 2) << "re-engaging waits for the lockout as well";
}

TEST_F(StarterFixture, HeavyLoadCutsTheStarterOut) {
    starter.command = 1.0;
    ASSERT_EQ(StepsUntilEngaged(true, 100), 11);
    int steps = 0;
    while (starter.IsEngaged() && steps < 44100) {
        starter.gear.torque[0][0] = 0.5; // N m, clamped to 0.1 ft lbf
        starter.Step(kSampleStep);
        ++steps;
    }
    EXPECT_FALSE(starter.IsEngaged());
    EXPECT_GT(starter.smoothedLoad, 0.02711634912);
    EXPECT_EQ(starter.direction, 0.0);
    EXPECT_EQ(starter.drive.torque, 0.0);
}

TEST_F(StarterFixture, PreviewHoldsItsSpeed) {
    starter.previewDrive = 1;
    starter.previewSpeed = 0.2; // 209.43951 rad/s
    for (const auto& [speed, torque] : {std::pair{100.0, 0.4}, std::pair{209.0, 0.4}, std::pair{210.0, -0.4}}) {
        starter.body.angularVelocity = speed;
        starter.Step(kSampleStep);
        EXPECT_EQ(starter.drive.torque, torque) << speed;
        EXPECT_TRUE(starter.IsEngaged());
    }
}

TEST_F(StarterFixture, NoSampleRateOverrunsTheSoundBuffer) {
    struct Case {
        int32_t rate;
        bool steps;
    };
    const Case cases[] = {{44100, true}, {22050, true},  {1000, true},  {1, true},
                          {0, false},    {-8000, false}, {96000, false}};
    for (const Case& c : cases) {
        starter.Initialize(&crank, 44100);
        starter.SetSampleRate(c.rate);
        starter.previewSpeed = 0.125;
        starter.command = 1.0;
        starter.Step(kSampleStep);
        EXPECT_EQ(starter.previewSpeed, 0.125) << "the member after the buffer is untouched at " << c.rate;
        EXPECT_EQ(starter.direction != 0.0, c.steps) << c.rate;
    }
}

// Let go, the clunks and whines ring down; within seconds the starter falls exactly silent and stays so, and from
// there the command engages it after the same eleven samples as a fresh starter.
TEST_F(StarterFixture, FallsSilentAfterLettingGoAndWakesLikeAFreshOne) {
    starter.command = 1.0;
    ASSERT_EQ(StepsUntilEngaged(true, 100), 11);
    for (int i = 0; i < 2000; ++i) {
        starter.Step(kSampleStep);
    }
    starter.command = 0.0;
    ASSERT_GT(StepsUntilEngaged(false, 10000), 0);
    int silentFrom = -1;
    for (int i = 0; i < 10 * 44100 && silentFrom < 0; ++i) {
        starter.Step(kSampleStep);
        if (starter.samples[0] == 0.0 && starter.whine[0].position == 0.0 && starter.crackle.position == 0.0) {
            silentFrom = i;
        }
    }
    ASSERT_GE(silentFrom, 0) << "still sounding 10 s after letting go";
    for (int i = 0; i < 1000; ++i) {
        starter.Step(kSampleStep);
        ASSERT_EQ(starter.samples[0], 0.0);
        ASSERT_EQ(starter.drive.torque, 0.0);
    }
    starter.command = 1.0;
    EXPECT_EQ(StepsUntilEngaged(true, 100), ExpectedEngageStep(1.0));
}

// The crackle draws its random value whenever a commutator segment passes, moving or not; a resting starter
// spends the same draws, so the crackle it makes after waking is the one it would have made.
TEST_F(StarterFixture, RestingSpendsTheCracklesDrawsAsTheFullStepDoes) {
    struct Case {
        double angle;  // rad of the rotor
        int drawsPer;  // draws a sample
    };
    for (const Case& c : {Case{0.3, 1}, Case{0.0, 0}}) {
        starter.Initialize(&crank, 44100);
        starter.random.seed(5489u);
        starter.body.angle = c.angle;
        constexpr int kSamples = 500;
        for (int i = 0; i < kSamples; ++i) {
            starter.Step(kSampleStep);
        }
        std::mt19937_64 expected{5489u};
        expected.discard(static_cast<unsigned long long>(kSamples * c.drawsPer));
        EXPECT_TRUE(starter.random == expected) << c.angle;
        EXPECT_EQ(starter.samples[0], 0.0) << c.angle;
    }
}
