// Spring followers: substep counts, limits and bounce, end stops, odd time steps and saving.
#include "simulation/followers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/serializer.h"

namespace {

// Exercises three followers that chase a target in fixed substeps, whatever time step the caller
// passes. Update adds the step to a leftover time and spends it in whole substeps, so the tests
// look at both the motion and the leftover. Each type is also fed zero, negative, NaN, infinite
// and huge steps, after which its state must stay finite. The spring and damped followers differ
// when the time equals exactly one substep: the first steps, the second waits for more.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A follower with no spring whose velocity grows by force * h each substep, so the velocity counts substeps.
SpringFollower CountingFollower() {
    SpringFollower follower;
    SpringFollower::Settings settings;
    // Limits this wide keep clamping and bouncing out of the count: even 500 substeps move the
    // follower only about 250 units.
    settings.lowerLimit = -1e12;
    settings.upperLimit = 1e12;
    settings.speedLimit = 1e12;
    follower.Configure(settings);
    follower.force = 500.0; // one unit of velocity per substep at 500 substeps/s
    return follower;
}

} // namespace

TEST(SpringFollower, SubstepsFollowTheAccumulatedTime) {
    const struct {
        double dt;
        int calls;
        // A range, because 0.002 has no exact binary form: 0.1 s is nominally 50 substeps, but
        // rounding may leave the last one just short.
        double minSteps, maxSteps;
    } cases[] = {
        {0.001, 1, 0, 0},     // below one substep nothing moves
        {0.001, 2, 1, 1},     // the second call reaches 0.002 s
        {0.1, 1, 49, 50},     //
        {1.0, 1, 499, 500},   // one second is the most kept
        {5.0, 1, 499, 500},   // clamped to 1 s, not 2500 substeps
        {kInf, 1, 499, 500},  //
        {1e300, 1, 499, 500}, //
        {0.0, 3, 0, 0},       //
        {-1.0, 1, 0, 0},      // negative and NaN steps add no time
        {kNaN, 1, 0, 0},      //
    };
    for (const auto& c : cases) {
        SpringFollower follower = CountingFollower();
        for (int i = 0; i < c.calls; ++i) {
            follower.Update(c.dt);
        }
        EXPECT_GE(follower.velocity, c.minSteps) << c.dt;
        EXPECT_LE(follower.velocity, c.maxSteps) << c.dt;
        EXPECT_TRUE(std::isfinite(follower.leftoverTime) && follower.leftoverTime >= 0.0) << c.dt;
    }
    // Stepping once leaves the accumulated time alone.
    SpringFollower follower = CountingFollower();
    follower.Update(0.001);
    // Step runs one substep without looking at the leftover, so the velocity becomes 1 while the
    // 0.001 s already gathered stays for the next Update.
    follower.Step();
    EXPECT_EQ(follower.velocity, 1.0);
    EXPECT_EQ(follower.leftoverTime, 0.001);
    // A negative leftover (only a damaged save holds one) does not stall the follower.
    SpringFollower restored = CountingFollower();
    restored.leftoverTime = -1e300;
    // Added to -1e300, 0.002 s would vanish and no substep would ever come due; the expected
    // single step means the negative leftover counts as zero.
    restored.Update(0.002);
    EXPECT_EQ(restored.velocity, 1.0);
}

TEST(SpringFollower, BounceAtTheUpperLimit) {
    for (double bounce : {0.0, 0.5, 1.0}) {
        SpringFollower follower;
        SpringFollower::Settings settings;
        settings.position = 0.99;
        settings.velocity = 10.0;
        settings.lowerLimit = 0.0;
        settings.upperLimit = 1.0;
        settings.bounce = bounce;
        settings.speedLimit = 100.0;
        follower.Configure(settings);
        // One substep of 0.002 s would carry the follower from 0.99 to 1.01, so it is set back to
        // 1.0 and its velocity turned round, scaled by the bounce: 0.5 turns 10 into -5.
        follower.Step();
        EXPECT_EQ(follower.position, 1.0);
        EXPECT_DOUBLE_EQ(follower.velocity, -bounce * 10.0) << bounce;
    }
}

TEST(SpringFollower, ConvergesToItsTargetAndAnUnconfiguredOneStaysAtZero) {
    SpringFollower follower;
    SpringFollower::Settings settings;
    settings.frequency = 5.0;
    settings.lowerLimit = -10.0;
    settings.upperLimit = 10.0;
    settings.speedLimit = 1000.0;
    follower.Configure(settings);
    EXPECT_DOUBLE_EQ(follower.stiffness, std::pow(2 * M_PI * 5.0, 2));
    // Dividing by 0.5 gives twice the angular frequency, which is critical damping for a unit
    // mass: the follower settles without swinging past its target.
    EXPECT_DOUBLE_EQ(follower.dampingCoefficient, 2 * M_PI * 5.0 / 0.5);
    follower.target = 3.0;
    // 120 updates make 2 s, ten periods at 5 Hz; 1/60 s is no whole number of substeps, so the
    // leftover is carried between calls.
    for (int i = 0; i < 120; ++i) {
        follower.Update(1.0 / 60.0);
    }
    EXPECT_NEAR(follower.position, 3.0, 1e-3);

    SpringFollower unconfigured;
    unconfigured.target = 5.0;
    // A target and a frequency are not enough to move a follower that was never configured.
    unconfigured.SetFrequency(10.0);
    unconfigured.Update(1.0);
    EXPECT_EQ(unconfigured.position, 0.0);
}

TEST(SpringFollower, SavesVelocityPositionAndLeftoverTime) {
    SpringFollower follower = CountingFollower();
    // Three substeps of 0.002 s leave about 0.0011 s, so velocity, position and leftover are all
    // nonzero and a field lost in saving would show.
    follower.Update(0.0071);
    Serializer writer;
    writer.BeginWrite(3, 102);
    follower.Serialize(&writer);
    double pair[2] = {1.5, -2.5};
    SerializeDoublePair(pair, &writer);
    // Three doubles for the follower and two for the pair. Settings, target and force are not
    // saved, so an owner has to set them again after loading.
    EXPECT_EQ(writer.buffer.size(), 36u + 5 * 8);

    Serializer reader;
    reader.SetData(writer.buffer.data(), writer.buffer.size());
    reader.BeginRead();
    SpringFollower loaded;
    double loadedPair[2] = {};
    loaded.Serialize(&reader);
    // Read in the order of writing, since the values follow one another in the buffer.
    SerializeDoublePair(loadedPair, &reader);
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(loaded.velocity, follower.velocity);
    EXPECT_EQ(loaded.position, follower.position);
    EXPECT_EQ(loaded.leftoverTime, follower.leftoverTime);
    EXPECT_EQ(loadedPair[0], 1.5);
    EXPECT_EQ(loadedPair[1], -2.5);
}

TEST(SpringFollower2d, LanesFollowTheirOwnTargetsAndSurviveOddSteps) {
    SpringFollower2d follower;
    EXPECT_EQ(follower.position[2], 0.5f);
    SpringFollower2d::Settings settings;
    settings.frequency = 4.0f;
    follower.Configure(settings);
    const float targets[4] = {1.0f, -2.0f, 0.0f, 10.0f};
    for (int lane = 0; lane < 4; ++lane) {
        follower.target[lane] = targets[lane];
    }
    for (int i = 0; i < 100; ++i) {
        follower.Update(0.02f);
    }
    for (int lane = 0; lane < 4; ++lane) {
        // The tolerance grows with the target, from 0.001 at 0 to 0.011 at 10, to suit single
        // precision.
        EXPECT_NEAR(follower.position[lane], targets[lane], 1e-3f * (1.0f + std::fabs(targets[lane]))) << lane;
    }
    // The same follower takes all these steps in turn, so a NaN kept from one would spoil the
    // checks after it.
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     1e30f}) {
        follower.Update(dt);
        for (float p : follower.position) {
            EXPECT_TRUE(std::isfinite(p)) << dt;
        }
        EXPECT_TRUE(std::isfinite(follower.leftoverTime)) << dt;
    }
}

TEST(DampedFollower, StrictSubstepTestStopsAndOddSteps) {
    DampedFollower::Settings settings;
    settings.response = 20.0;
    settings.damping = 5.0;
    settings.stepRate = 100.0;
    settings.speedLimit = 50.0;
    settings.lowerStop = -1.0;
    settings.upperStop = 1.0;

    DampedFollower follower;
    follower.Configure(settings);
    EXPECT_DOUBLE_EQ(follower.stiffness, 400.0 / M_PI);
    follower.target = 0.5;
    // The substep is 1/100 s and the leftover must exceed it: 0.01 alone does nothing, and the
    // next 0.001 brings the total to 0.011 and releases one step.
    EXPECT_EQ(follower.Update(0.01), 0.0); // exactly one substep: no step
    EXPECT_GT(follower.Update(0.001), 0.0);

    // Hitting a stop reverses the velocity fully.
    DampedFollower stopped;
    stopped.Configure(settings);
    stopped.position = 0.95;
    stopped.velocity = 20.0;
    // Enough for one substep, which would carry 0.95 to about 1.15, past the stop. Spring and
    // damping also act on the velocity, so the check asks only for a clear reversal, not exactly
    // -20.
    stopped.Update(0.015);
    EXPECT_EQ(stopped.position, 1.0);
    EXPECT_LT(stopped.velocity, -10.0);

    for (double dt : {0.0, -1.0, kNaN, kInf, 1e300}) {
        DampedFollower odd;
        odd.Configure(settings);
        odd.target = 0.5;
        const double p = odd.Update(dt);
        EXPECT_TRUE(std::isfinite(p) && std::isfinite(odd.leftoverTime)) << dt;
        // At most one second is kept, plus a substep that has not yet come due.
        EXPECT_LE(odd.leftoverTime, 1.0 + 0.01) << dt;
    }
    follower.Reset();
    EXPECT_EQ(follower.position, 0.0);
    EXPECT_EQ(follower.target, 0.0);
}
