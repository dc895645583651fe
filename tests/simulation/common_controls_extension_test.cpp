// Common controls on a silent, hand-stepped host: demon blend, paused attach, listener smoothing, statistics
// across skipped publishes, and the paused byte after loading.
#include "simulation/common_controls_extension.h"

#include <gtest/gtest.h>

#include "app/serializer.h"
#include "simulation/simulation_host.h"

namespace {

// Steps a silent host by hand and checks what one controls extension does with it. Input is
// written to a queue record, published and taken up by the host's Synchronize; state comes back
// through the state queue, read by StateNow. Attaching is left to the tests, since one sets its
// input first and others use the extension alone.
class CommonControlsTest : public ::testing::Test {
protected:
    void SetUp() override { host.Initialize(nullptr); }
    // The extension is declared after the host, so it is destroyed first; detaching here leaves
    // the host no pointer to it. Tests that never attached it pass through here too.
    void TearDown() override { host.RemoveExtension(controls.get()); }
    const CommonControlsState& StateNow() {
        controls->StateQueue().Consume(host.GetSimulatedTime());
        return controls->StateQueue().InterpolatedRecord();
    }

    SimulationHost host;
    std::unique_ptr<CommonControlsExtension> controls = std::make_unique<CommonControlsExtension>();
};

TEST_F(CommonControlsTest, DemonBlendPasses63PercentAfterAboutOneSecond) {
    host.AddExtension(controls.get());
    controls->demonFlag = 1;
    host.Advance(0.9);
    // A first-order approach with a time constant of 1 s gives 0.593 at 0.9 s, 0.632 at 1.0 s and
    // 0.993 at 5.0 s, which the three bounds bracket.
    EXPECT_LT(StateNow().demonBlend, 0.63);
    host.Advance(0.1);
    EXPECT_GT(StateNow().demonBlend, 0.63);
    EXPECT_EQ(StateNow().demonFlag, 1);
    host.Advance(4.0);
    EXPECT_GT(StateNow().demonBlend, 0.99);
}

TEST_F(CommonControlsTest, AttachedPausedStartsSilentAndStill) {
    // Set directly in the record, without a publish, because the pause must already be there when
    // the extension is attached.
    controls->InputQueue().InterpolatedRecord().paused = 1;
    host.AddExtension(controls.get());
    EXPECT_EQ(host.runFade, 0.0);
    EXPECT_TRUE(host.IsPaused());
    controls->demonFlag = 1;
    host.Advance(0.01);
    EXPECT_EQ(controls->demonBlend, 0.0) << "no audio-sample steps while the run fade is 0";

    controls->InputQueue().PendingRecord().paused = 0;
    ASSERT_TRUE(controls->InputQueue().Publish(host.GetSimulatedTime()));
    host.Synchronize();
    EXPECT_FALSE(host.IsPaused());
    host.Advance(0.01);
    EXPECT_GT(host.runFade, 0.0);
}

TEST_F(CommonControlsTest, ListenerJumpReachesTheHostSmoothly) {
    host.AddExtension(controls.get());
    controls->InputQueue().PendingRecord().listenerView[0] = 10.0;
    controls->InputQueue().PendingRecord().listenerView[2] = 4.0;
    ASSERT_TRUE(controls->InputQueue().Publish(0));
    host.Synchronize();
    // Nine samples are about 0.2 ms. A single first-order lag still under 0.1 percent there would
    // need a time constant above 0.2 s and could not be near 10 after 0.105 s, so the movement has
    // to start gently.
    host.Advance(9.0 / 44100.0);
    EXPECT_GT(host.listener[0], 0.0);
    EXPECT_LT(host.listener[0], 0.01);
    host.Advance(0.005);
    EXPECT_GT(host.listener[0], 1.0);
    EXPECT_LT(host.listener[0], 9.0);
    host.Advance(0.1);
    EXPECT_NEAR(host.listener[0], 10.0, 1e-3);
    EXPECT_NEAR(host.listener[2], 4.0, 1e-3);
    EXPECT_EQ(host.listener[3], 0.0);
}

TEST_F(CommonControlsTest, CountsWaitThroughSkippedPublishesAndAreSummedOnce) {
    for (int32_t i = 0; i < 512; ++i) {
        controls->revolutions = 1;
        controls->waterBoiled = 0.5;
        controls->PublishState(static_cast<uint64_t>(i));
    }
    controls->revolutions = 5;
    controls->waterBoiled = 1.0;
    controls->PublishState(600); // skipped: the counts stay in the pending record
    controls->revolutions = 7;
    // waterBoiled is not set again here, so its 1.0 must have been cleared from the field at 600
    // or it would count twice.
    controls->PublishState(700);
    controls->StateQueue().Consume(1000);
    EXPECT_EQ(controls->StateQueue().InterpolatedRecord().revolutions, 512);
    EXPECT_EQ(controls->StateQueue().InterpolatedRecord().waterBoiled, 256.0);
    // Consuming made room: this publish carries the waiting 5 + 7 = 12 revolutions and 1.0 of
    // water, and the one at 900 must add nothing.
    controls->PublishState(800);
    controls->PublishState(900);
    controls->StateQueue().Consume(1000);
    EXPECT_EQ(controls->StateQueue().InterpolatedRecord().revolutions, 512 + 12);
    EXPECT_EQ(controls->StateQueue().InterpolatedRecord().waterBoiled, 257.0);
}

TEST_F(CommonControlsTest, LoadingTakesThePausedByteFromTheMode) {
    CommonControlsInput& saved = controls->InputQueue().InterpolatedRecord();
    saved.zoom = 1000.0; // clamped to 100
    saved.listenerView[1] = -3.0;
    saved.values[7] = 0.25;
    controls->inputValues[2] = 0.75;
    controls->demonFlag = 1;
    Serializer archive;
    archive.BeginWrite(1, Serializer::kCurrentVersion);
    controls->Serialize(&archive);

    for (const uint8_t startsPaused : {uint8_t{1}, uint8_t{0}}) {
        CommonControlsExtension loaded;
        loaded.startsPaused = startsPaused;
        // Starts as the opposite of the expected value, so the load has to write it. Both passes
        // read the same archive yet expect different results, so the byte cannot come from there.
        loaded.InputQueue().InterpolatedRecord().paused = 1 - startsPaused;
        archive.BeginRead();
        loaded.Serialize(&archive);
        ASSERT_TRUE(archive.IsValid());
        const CommonControlsInput& input = loaded.InputQueue().InterpolatedRecord();
        EXPECT_EQ(input.paused, startsPaused);
        EXPECT_EQ(input.zoom, 100.0);
        EXPECT_EQ(input.listenerView[1], -3.0);
        EXPECT_EQ(input.values[7], 0.25);
        EXPECT_EQ(loaded.inputValues[2], 0.75);
        EXPECT_EQ(loaded.demonFlag, 1);
    }
}

} // namespace
