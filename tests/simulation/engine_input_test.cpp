// Engine input record: per-slot gating and clamps in the model's input step, interpolation, archive form.
#include <gtest/gtest.h>

#include "app/serializer.h"
#include "simulation/engine_input.h"
#include "simulation/varnholt.h"

namespace {

// Publishes one input record into the model's channel and lets the model take it.
void Deliver(Varnholt& model, const EngineInput& input) {
    // Replaces the whole pending record, so fields a test leaves alone arrive with their
    // EngineInput defaults.
    model.inputChannel.PendingRecord() = input;
    model.inputChannel.Publish(1000);
    // The time equals the publish time, so the record is due at once and its values arrive as
    // given.
    model.ConsumeInput(1000);
}

} // namespace

TEST(EngineInput, ControlReachesTheModelOnlyWhenBothStatesAreInteractive) {
    const int32_t modelStates[] = {0, 1, 8, 4, 6, 9};
    const int32_t echoedStates[] = {0, 1, 8, 5, 6};
    for (int32_t own : modelStates) {
        for (int32_t echoed : echoedStates) {
            // A fresh model for each of the 30 pairs keeps a heat taken by one pair from showing
            // up as the target of the next.
            auto model = std::make_unique<Varnholt>();
            EngineInput input;
            input.heat = 0.7;
            input.controlStates[kSlotHeat] = echoed;
            model->controlStates[kSlotHeat] = own;
            Deliver(*model, input);
            // The expectation asks IsInteractiveState itself, so the test pins how the two states
            // combine, not which numbers count as interactive.
            const bool taken = IsInteractiveState(own) && IsInteractiveState(echoed);
            EXPECT_EQ(model->target.heat, taken ? 0.7 : 0.0) << "model state " << own << ", echoed " << echoed;
        }
    }
}

TEST(EngineInput, SlotClampsWhenTaken) {
    struct Case {
        // One member pointer picks the field both in the input that is sent and in the model's
        // target that is checked, so a new case needs only a table row.
        double EngineControls::*field;
        double given;
        double expected;
    };
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through;
    // the throttle row demands 0.0 instead. The brake's lower bound is the model's current stop:
    // with 0.5 set below, 0.2 becomes 0.5, while 1.7 is cut to 1.0.
    const Case cases[] = {
        {&EngineControls::heat, 1.5, 1.0},
        {&EngineControls::starter, -3.0, -1.0},
        {&EngineControls::reverser, 0.25, 0.25},
        {&EngineControls::throttle, std::nan(""), 0.0},
        {&EngineControls::brake, 0.2, 0.5}, // below the current brake stop
        {&EngineControls::brake, 1.7, 1.0},
        {&EngineControls::pressureTarget, 5e6, 5e6}, // gauge markers are not clamped
    };
    for (const Case& c : cases) {
        auto model = std::make_unique<Varnholt>();
        model->current.brakeStop = 0.5;
        // The control states stay at their defaults on both sides, and these must pass the gate
        // for the values to arrive.
        EngineInput input;
        input.*(c.field) = c.given;
        Deliver(*model, input);
        EXPECT_EQ(model->target.*(c.field), c.expected) << "given " << c.given;
    }
}

TEST(EngineInput, VoicingAndFlagsBypassTheGates) {
    auto model = std::make_unique<Varnholt>();
    // Puts each slot in the same state, so the voicing cannot get through merely because one slot
    // kept its default.
    for (int32_t& state : model->controlStates) {
        state = 6;
    }
    EngineInput input;
    input.whistleVoicing = 0.4;
    input.flags[kFlagMortality] = 1;
    input.flags[kFlagAutoFill] = 1;
    Deliver(*model, input);
    EXPECT_EQ(model->target.whistleVoicing, 0.4);
    EXPECT_EQ(model->mortality, 1);
    EXPECT_EQ(model->autoFill, 1);
}

TEST(EngineInput, LerpBlendsDoublesAndTakesDiscreteValuesFromTheNearerRecord) {
    EngineInput a;
    EngineInput b;
    a.heat = 0.0;
    b.heat = 1.0;
    // Set relative to the default of a, whatever that is: a quarter of the 10 between the records
    // gives the 2.5 expected below.
    b.speedTarget = a.speedTarget + 10.0;
    b.flags[3] = 1;
    b.controlStates[kSlotBrake] = 8;
    EngineInput out;
    EngineInput::Lerp(0.25, a, b, &out);
    EXPECT_DOUBLE_EQ(out.heat, 0.25);
    EXPECT_DOUBLE_EQ(out.speedTarget, a.speedTarget + 2.5);
    EXPECT_EQ(out.flags[3], 0);
    EXPECT_EQ(out.controlStates[kSlotBrake], 0);
    // Exactly half-way counts as nearer to the second record, so the flag and the state switch
    // here while doubles would still be blended.
    EngineInput::Lerp(0.5, a, b, &out);
    EXPECT_EQ(out.flags[3], 1);
    EXPECT_EQ(out.controlStates[kSlotBrake], 8);
}

TEST(EngineInput, ArchiveRoundTripAndVersionGates) {
    EngineInput saved;
    saved.heat = 0.3;
    saved.reverser = -0.5;
    saved.pressureTarget = 1e9;                  // clamped to its range
    saved.waterTemperatureTarget = std::nan(""); // archive default
    // With each flag saved as 1, a flag that loads as 0 shows that the archive version did not
    // carry it.
    for (uint8_t& flag : saved.flags) {
        flag = 1;
    }
    saved.controlStates[kSlotThrottle] = 8;

    // 77 and 78 lie on either side of the gate for flag 9, 94 and 95 on either side of that for
    // flag 11. A version 94 archive, for example, brings back flags 9 and 10 but leaves 11 at 0.
    for (int32_t version : {77, 78, 94, 95, 102}) {
        Serializer writer;
        writer.BeginWrite(0, version);
        // Serialize takes a mutable pointer because the same function also reads, so each version
        // starts from its own copy of the record.
        EngineInput copy = saved;
        EngineInput::Serialize(&copy, &writer);

        Serializer reader;
        reader.SetData(writer.Data(), writer.Size());
        reader.BeginRead();
        EngineInput loaded;
        EngineInput::Serialize(&loaded, &reader);
        ASSERT_FALSE(reader.HasFailed());
        // The reader must end exactly where the writer did; a field gated differently on the two
        // sides would leave bytes over or run past the end.
        EXPECT_EQ(reader.position, writer.Size()) << "version " << version;
        EXPECT_EQ(loaded.heat, 0.3);
        EXPECT_EQ(loaded.reverser, -0.5);
        EXPECT_EQ(loaded.pressureTarget, 2413164.1763283527); // 350 psi of gauge pressure
        EXPECT_EQ(loaded.waterTemperatureTarget, 373.15);
        EXPECT_EQ(loaded.controlStates[kSlotThrottle], 8);
        EXPECT_EQ(loaded.flags[8], 1);
        EXPECT_EQ(loaded.flags[9], version >= 78 ? 1 : 0) << "version " << version;
        EXPECT_EQ(loaded.flags[10], version >= 94 ? 1 : 0) << "version " << version;
        EXPECT_EQ(loaded.flags[11], version >= 95 ? 1 : 0) << "version " << version;
    }
}

// The marker is gauge pressure everywhere: one below one atmosphere (and zero) loads as saved.
TEST(EngineInput, PressureMarkerBelowOneAtmosphereLoadsAsSaved) {
    // Zero is the lowest gauge reading, and 50000 Pa is under one atmosphere. Loading it as
    // absolute pressure and taking off 101325 Pa would give -51325 instead of the saved value.
    for (double marker : {0.0, 50000.0}) {
        Serializer writer;
        writer.BeginWrite(0, Serializer::kCurrentVersion);
        EngineInput saved;
        saved.pressureTarget = marker;
        EngineInput::Serialize(&saved, &writer);

        Serializer reader;
        reader.SetData(writer.Data(), writer.Size());
        reader.BeginRead();
        EngineInput loaded;
        EngineInput::Serialize(&loaded, &reader);
        EXPECT_EQ(loaded.pressureTarget, marker);
    }
}
