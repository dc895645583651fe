// The generator sandbox's input and state records: interpolation, the channel's back-pressure and the input's
// saved form across archive versions.
#include <gtest/gtest.h>

#include <cstring>

#include "app/serializer.h"
#include "generator/generator_sandbox_channel.h"

namespace {

// The two ends of the interpolation tests. Fields set in neither helper, such as rotorMass, keep
// the same default at both ends, so a blend must return them unchanged.
GeneratorSandboxInput Earlier() {
    GeneratorSandboxInput a;
    a.rangeEngagement = 0.0;
    a.splitterEngagement = 0.2;
    a.rangeGear = 1;
    a.splitterGear = 1;
    a.excitation = 0.0;
    return a;
}

// The gears and switches here differ from those of Earlier, so a wrongly chosen record shows up in
// Discrete. Distinct also starts from this record to get its switches turned on.
GeneratorSandboxInput Later() {
    GeneratorSandboxInput b;
    b.rangeEngagement = 1.0;
    b.splitterEngagement = 0.6;
    b.rangeGear = 2;
    b.splitterGear = 3;
    b.excitation = 1.0;
    b.damageEnabled = 1;
    b.masterEnable = 1;
    b.waterLevelLoop = 1;
    b.inletFlowLoop = 1;
    b.waterTemperatureLoop = 1;
    b.steamPressureLoop = 1;
    b.reverserEngineLoop = 1;
    b.reverserGeneratorLoop = 1;
    b.brakeGeneratorLoop = 1;
    b.brakeEngineLoop = 1;
    b.dynamometerLoop = 1;
    b.speedReadoutPinned = 1;
    b.excitationAccess = 4;
    return b;
}

// Every switch, gear and access state of the record, for comparing which record they came from.
std::vector<int64_t> Discrete(const GeneratorSandboxInput& r) {
    // Widening everything to one integer type lets a single vector comparison cover the whole set.
    // A new switch has to be added here, or the interpolation test won't notice how it is chosen.
    return {r.damageEnabled,        r.masterEnable,       r.waterLevelLoop,     r.inletFlowLoop,
            r.waterTemperatureLoop, r.steamPressureLoop,  r.reverserEngineLoop, r.reverserGeneratorLoop,
            r.brakeGeneratorLoop,   r.brakeEngineLoop,    r.dynamometerLoop,    r.rangeGear,
            r.splitterGear,         r.speedReadoutPinned, r.excitationAccess};
}

TEST(GeneratorSandboxRecordsTest, InputSwitchesAndGearsFollowTheNearerRecordWhileDoublesBlend) {
    const GeneratorSandboxInput a = Earlier();
    const GeneratorSandboxInput b = Later();
    GeneratorSandboxInput out;

    // Just below the middle the earlier record still supplies all switches and gears, while the
    // doubles already move: 0 + 0.49 * (1 - 0) = 0.49.
    GeneratorSandboxInput::Lerp(0.49, a, b, &out);
    EXPECT_EQ(Discrete(out), Discrete(a));
    EXPECT_DOUBLE_EQ(out.rangeEngagement, 0.49);
    EXPECT_DOUBLE_EQ(out.excitation, 0.49);

    // Exactly halfway the tie goes to the later record. The splitter's engagement shows a blend
    // that does not start at zero: 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
    GeneratorSandboxInput::Lerp(0.5, a, b, &out);
    EXPECT_EQ(Discrete(out), Discrete(b));
    EXPECT_DOUBLE_EQ(out.rangeEngagement, 0.5);
    EXPECT_DOUBLE_EQ(out.splitterEngagement, 0.4);
    EXPECT_DOUBLE_EQ(out.rotorMass, 2.5); // equal ends stay put
}

// Record a stays at its defaults, so each blended measurement at 0.5 is half of b's value,
// including those in the nested engine pose and generator records.
TEST(GeneratorSandboxRecordsTest, StateBlendsMeasurementsAndTakesTheLoadAccessFromTheNearerRecord) {
    GeneratorSandboxSnapshot a;
    GeneratorSandboxSnapshot b;
    b.rotorSpeed = 10.0;
    b.efficiency = 0.5;
    b.storedEnergy = 4.0;
    b.enginePose.angle = 2.0;
    b.generator.rotorAngle = 8.0;
    b.generator.rangeGear = 3;
    b.loadAccess = 4;
    GeneratorSandboxSnapshot out;

    GeneratorSandboxSnapshot::Lerp(0.49, a, b, &out);
    EXPECT_EQ(out.loadAccess, 0);
    // The nested generator record keeps the same rule for its gears: 0 below the middle, 3 from
    // the middle on, and no gear in between.
    EXPECT_EQ(out.generator.rangeGear, 0);
    GeneratorSandboxSnapshot::Lerp(0.5, a, b, &out);
    EXPECT_EQ(out.loadAccess, 4);
    EXPECT_EQ(out.generator.rangeGear, 3);
    EXPECT_DOUBLE_EQ(out.rotorSpeed, 5.0);
    EXPECT_DOUBLE_EQ(out.efficiency, 0.25);
    EXPECT_DOUBLE_EQ(out.storedEnergy, 2.0);
    EXPECT_DOUBLE_EQ(out.enginePose.angle, 1.0);
    EXPECT_DOUBLE_EQ(out.generator.rotorAngle, 4.0);
}

TEST(GeneratorSandboxRecordsTest, InputsBeyondFiveHundredTwelvePendingAreDroppedNotQueued) {
    auto channel = std::make_unique<GeneratorSandboxChannel>();
    for (uint64_t i = 0; i < 512; ++i) {
        // The excitation serves as a serial number: input i carries i / 1000, so the value read at
        // the end tells which input arrived last.
        channel->StagingInput().excitation = 0.001 * static_cast<double>(i);
        ASSERT_TRUE(channel->PublishInput(i * 1000));
    }
    // 0.9 lies outside the serial numbers 0 to 0.511, so it would be recognised if the refused
    // input got through.
    channel->StagingInput().excitation = 0.9;
    EXPECT_FALSE(channel->PublishInput(512 * 1000));
    EXPECT_EQ(channel->input.PendingCount(), 512u);

    // The stalled consumer catches up: the dropped input never arrives, the last one queued does.
    channel->ConsumeInput(UINT64_MAX / 2);
    EXPECT_EQ(channel->input.PendingCount(), 0u);
    // The last accepted input has i = 511, hence 0.511. Draining applies the inputs up to the
    // given time, and the newest of them stays current.
    EXPECT_DOUBLE_EQ(channel->CurrentInput().excitation, 0.511);
    // A refusal is not permanent: once the queue has been drained, publishing works again.
    EXPECT_TRUE(channel->PublishInput(513 * 1000));
}

// A record with no field at its default, to tell read values from kept ones.
GeneratorSandboxInput Distinct() {
    GeneratorSandboxInput r = Later();
    r.rotorMass = 40.0;
    r.excitation = 0.25;
    r.clutchCapacity = 7.5;
    r.feedWaterTemperature = 300.0;
    r.feedWaterContamination = 0.05;
    r.ambientTemperature = 250.0;
    r.ambientPressure = 200000.0;
    r.blowby = 0.3;
    r.insulation = 0.4;
    r.valveLeakage = 0.6;
    r.flywheelMass = 12.0;
    r.pistonFriction = 1.5;
    r.pistonMass = 0.05;
    r.exhaustFlow = 1.7;
    r.responsiveness = 3.0;
    r.smoothing = 4.0;
    r.rangeEngagement = 0.8;
    r.splitterEngagement = 0.9;
    r.rangeGear = 5;
    r.splitterGear = 4;
    r.excitationAccess = -2; // widened to 64 bits and narrowed back
    return r;
}

// The contamination and the clutch capacity are left out on purpose. Older versions lack them, so
// the round trip checks them separately against each case's flags.
std::vector<double> Doubles(const GeneratorSandboxInput& r) {
    return {r.rotorMass,      r.excitation,      r.ambientTemperature, r.ambientPressure,
            r.blowby,         r.insulation,      r.valveLeakage,       r.flywheelMass,
            r.pistonFriction, r.pistonMass,      r.exhaustFlow,        r.responsiveness,
            r.smoothing,      r.rangeEngagement, r.splitterEngagement, r.feedWaterTemperature};
}

TEST(GeneratorSandboxRecordsTest, InputRoundTripsAndOlderFilesKeepTheFieldsTheyLack) {
    const GeneratorSandboxInput saved = Distinct();
    struct Case {
        int32_t version;
        bool contamination; // since 74
        bool clutch;        // since 60
        bool dynamometer;   // since 98, with the excitation access
        bool brakeEngine;   // since 102
    };
    // Going down the rows, each version loses one more group of fields: 98 lacks the brake's
    // engine loop, 97 also the dynamometer loop and excitation access, 73 also the contamination,
    // 59 also the clutch capacity.
    const Case cases[] = {
        {102, true, true, true, true},   {98, true, true, true, false},    {97, true, true, false, false},
        {73, false, true, false, false}, {59, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Serialize normalises the record it writes in place, so each case writes a copy and
        // leaves the reference record alone.
        GeneratorSandboxInput written = saved;
        Serializer archive;
        archive.BeginWrite(2, c.version);
        written.Serialize(archive);
        ASSERT_FALSE(archive.HasFailed());

        // Each marker differs from the saved value, for example clutch capacity 2.0 against 7.5
        // and access 7 against -2. A field wrongly read or wrongly skipped therefore fails its
        // comparison.
        GeneratorSandboxInput before; // defaults, and recognisable markers for the gated fields
        before.clutchCapacity = 2.0;
        before.feedWaterContamination = 0.01;
        before.dynamometerLoop = 0;
        before.brakeEngineLoop = 0;
        before.excitationAccess = 7;
        GeneratorSandboxInput loaded = before;
        archive.BeginRead();
        ASSERT_TRUE(archive.IsValid());
        loaded.Serialize(archive);
        ASSERT_FALSE(archive.HasFailed());
        EXPECT_EQ(archive.position, archive.Size()); // nothing left over, nothing missing

        // The comparison is exact: the doubles must survive unrounded, and the values chosen in
        // Distinct must lie within the limits that Serialize enforces.
        EXPECT_EQ(Doubles(loaded), Doubles(saved));
        EXPECT_EQ(loaded.masterEnable, saved.masterEnable);
        EXPECT_EQ(loaded.brakeGeneratorLoop, saved.brakeGeneratorLoop);
        EXPECT_EQ(loaded.rangeGear, saved.rangeGear);
        EXPECT_EQ(loaded.splitterGear, saved.splitterGear);
        EXPECT_EQ(loaded.speedReadoutPinned, saved.speedReadoutPinned);
        EXPECT_EQ(loaded.feedWaterContamination, c.contamination ? saved.feedWaterContamination : 0.01);
        EXPECT_EQ(loaded.clutchCapacity, c.clutch ? saved.clutchCapacity : 2.0);
        EXPECT_EQ(loaded.dynamometerLoop, c.dynamometer ? saved.dynamometerLoop : 0);
        EXPECT_EQ(loaded.excitationAccess, c.dynamometer ? saved.excitationAccess : 7);
        EXPECT_EQ(loaded.brakeEngineLoop, c.brakeEngine ? saved.brakeEngineLoop : 0);
    }
}

TEST(GeneratorSandboxRecordsTest, OutOfRangeAndNonFiniteValuesAreNormalisedAndATruncatedRecordKeepsTheRest) {
    GeneratorSandboxInput wild;
    // A finite value beyond its limit is pulled to that limit, here 1000. Non-finite values get a
    // fixed replacement instead: infinity becomes 0, not the upper end.
    wild.rotorMass = 1e9;
    wild.ambientPressure = 0.0;
    wild.responsiveness = std::numeric_limits<double>::quiet_NaN();
    wild.rangeEngagement = std::numeric_limits<double>::infinity();
    Serializer archive;
    archive.BeginWrite(2, Serializer::kCurrentVersion);
    wild.Serialize(archive);
    // Written values are normalised in place, so the record and the file agree.
    EXPECT_EQ(wild.rotorMass, 1000.0);
    EXPECT_EQ(wild.ambientPressure, 10132.5);
    EXPECT_EQ(wild.responsiveness, 1.0);
    EXPECT_EQ(wild.rangeEngagement, 0.0);

    // Cut the file inside the controller switches: the fields before load, the rest keep their values.
    const size_t full = archive.Size();
    // The cut is counted from the end, so fields appended to the record shift it. It must stay
    // behind rotorMass and ahead of smoothing for the checks below to hold.
    archive.buffer.resize(full - 30);
    GeneratorSandboxInput loaded;
    // A value set before reading; a successful read would have replaced it with the default that
    // was written.
    loaded.smoothing = 6.0;
    archive.BeginRead();
    loaded.Serialize(archive);
    EXPECT_TRUE(archive.HasFailed());
    EXPECT_EQ(loaded.rotorMass, 1000.0);
    EXPECT_EQ(loaded.smoothing, 6.0);
}

} // namespace
