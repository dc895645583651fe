// Engine state record: interpolation and the emissions carried across skipped and dropped snapshots.
#include <gtest/gtest.h>

#include <memory>

#include "simulation/engine_state.h"
#include "simulation/snapshot_queue.h"
#include "simulation/varnholt.h"

// Checks how engine state travels from the simulation to its reader. A writer fills the pending
// record and publishes it under a time stamp; a reader consumes up to a time and reads the
// interpolated record. Levels such as pressure can be blended or skipped, but an emission is an
// amount belonging to one snapshot, so it has to be summed over snapshots and kept when a publish
// is refused.
TEST(EngineState, LerpBlendsLinearFieldsAndTakesNearerFieldsFromTheCloserSnapshot) {
    EngineState a;
    EngineState b;
    a.crank.angle = 0.0;
    b.crank.angle = 2.0;
    b.boilerPressure = 200000.0;
    a.boilerPressure = 100000.0;
    b.jetSpeed[kOutletDrain] = 4.0;
    b.maximumSpeed = 50.0;
    b.burst = 1;
    b.controlStates[kSlotHeat] = 6;
    b.gasEmission[0] = 1.0;
    EngineState out;
    out.gasEmission[0] = 7.0;

    EngineState::Lerp(0.5, a, b, &out);
    EXPECT_DOUBLE_EQ(out.crank.angle, 1.0);
    EXPECT_DOUBLE_EQ(out.boilerPressure, 150000.0);
    EXPECT_DOUBLE_EQ(out.jetSpeed[kOutletDrain], 2.0);
    EXPECT_EQ(out.maximumSpeed, 50.0);
    EXPECT_EQ(out.burst, 1);
    EXPECT_EQ(out.controlStates[kSlotHeat], 6);
    EXPECT_EQ(out.gasEmission[0], 7.0) << "emissions are not interpolated";

    // The switch lies at one half: 0.5 took b's values above, while 0.49 must still give a's, so
    // maximumSpeed drops from 50 back to 0.
    EngineState::Lerp(0.49, a, b, &out);
    EXPECT_EQ(out.maximumSpeed, 0.0);
    EXPECT_EQ(out.burst, 0);
    EXPECT_EQ(out.controlStates[kSlotHeat], 0);
}

TEST(EngineState, ReaderCollectsEmissionsOfEverySnapshotItPasses) {
    auto channel = std::make_unique<SnapshotQueue<EngineState>>();
    for (int i = 1; i <= 3; ++i) {
        EngineState& pending = channel->PendingRecord();
        // Assignment gives each snapshot its own amount, so the total has to be formed on the
        // reader's side: 1e-9 + 2e-9 + 3e-9 = 6e-9.
        pending.gasEmission[kOutletExhaust] = 1e-9 * i;
        pending.visibleSteamEmission[kOutletRelief] = 2e-9;
        channel->Publish(static_cast<uint64_t>(i) * 1000);
    }
    channel->Consume(3000);
    const EngineState& seen = channel->InterpolatedRecord();
    EXPECT_NEAR(seen.gasEmission[kOutletExhaust], 6e-9, 1e-20);
    EXPECT_NEAR(seen.visibleSteamEmission[kOutletRelief], 6e-9, 1e-20);
}

TEST(EngineState, EmissionsSurvivePublishesSkippedByAFullChannel) {
    auto model = std::make_unique<Varnholt>();
    const uint32_t limit = SnapshotQueue<EngineState>::kMaxPending;
    for (uint32_t i = 0; i < limit; ++i) {
        model->PublishState(i);
    }
    ASSERT_EQ(model->stateChannel.PendingCount(), limit);
    for (int skipped = 0; skipped < 3; ++skipped) {
        // Set afresh before each refused publish: the pending record must add these up to 3e-9,
        // where overwriting would leave 1e-9.
        model->gasEmission[kOutletExhaust] = 1e-9;
        model->PublishState(limit + skipped);
    }
    EXPECT_EQ(model->stateChannel.PendingCount(), limit) << "the full channel dropped the snapshots";
    EXPECT_NEAR(model->stateChannel.PendingRecord().gasEmission[kOutletExhaust], 3e-9, 1e-20);

    model->stateChannel.Consume(limit); // the interface catches up
    // No emission is set for this publish, so a result of 3e-9 rather than 4e-9 also shows that
    // the model's own amount was cleared once handed over.
    model->PublishState(limit + 10);
    model->stateChannel.Consume(limit + 10);
    EXPECT_NEAR(model->stateChannel.InterpolatedRecord().gasEmission[kOutletExhaust], 3e-9, 1e-20);
    EXPECT_EQ(model->stateChannel.PendingRecord().gasEmission[kOutletExhaust], 0.0) << "cleared once published";
}

TEST(EngineState, HiddenControlsArePublishedAsState6) {
    auto model = std::make_unique<Varnholt>();
    model->controlStates[kSlotThrottle] = 4;
    model->controlStates[kSlotWhistle] = 4;
    // Both controls stand at 4, so only this flag can make their published states differ.
    model->hiddenFlags[kSlotWhistle] = 1;
    model->PublishState(10);
    model->stateChannel.Consume(10);
    const EngineState& state = model->stateChannel.InterpolatedRecord();
    EXPECT_EQ(state.controlStates[kSlotThrottle], 4);
    EXPECT_EQ(state.controlStates[kSlotWhistle], kHiddenControlState);
    EXPECT_NEAR(state.boilerPressure, 101325.0, 1e-6);
    EXPECT_NEAR(state.burstPressure, 101325.0 + 2068426.4368528735, 1e-6);
}
