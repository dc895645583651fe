// Generator drivetrain: electrical model, gear couplings on the solver, saving and the snapshot.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "app/serializer.h"
#include "generator/generator.h"
#include "generator_rig.h"

using generator_test::GeneratorRig;
using generator_test::kRpm;

namespace {

// Steps the electrical model with the rotor held at `w` rad/s long enough for the filtered speed and the
// smoothed power to settle.
void SettleAt(Generator* generator, double w, int samples = 4410) {
    generator->rotor.angularVelocity = w;
    for (int i = 0; i < samples; ++i) {
        generator->UpdateElectrical(Generator::kSampleStep);
    }
}

} // namespace

TEST(GeneratorElectrical, VoltageFrequencyAndPowerOverSpeed) {
    struct Case {
        double rpm;
        double volts;
        double hertz;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0},      {400.0, 96.0, 40.0},  {500.0, 120.0, 50.0},  {600.0, 120.0, 60.0},
        {700.0, 120.0, 70.0}, {800.0, 128.4, 80.0}, {-600.0, 120.0, 60.0}, {-800.0, 128.4, 80.0},
    };
    for (const Case& c : cases) {
        Generator generator;
        generator.Attach(nullptr);
        generator.loadResistance = 10.0;
        SettleAt(&generator, c.rpm * kRpm);
        const double w = std::fabs(c.rpm * kRpm);
        EXPECT_NEAR(generator.VoltageAtSpeed(w), c.volts, 1e-6) << c.rpm << " rpm";
        EXPECT_NEAR(generator.Frequency(), c.hertz, 1e-6) << c.rpm << " rpm";
        GeneratorSnapshot snapshot;
        generator.FillSnapshot(&snapshot);
        EXPECT_NEAR(snapshot.voltage, c.volts, 1e-6) << c.rpm << " rpm";
        // The load draws its rated current at any voltage: P = 120 V / R.
        EXPECT_NEAR(snapshot.power, 12.0 * c.volts, 1e-5) << c.rpm << " rpm";
        EXPECT_DOUBLE_EQ(generator.RatedLoadPower(), 1440.0);
    }
    Generator generator;
    EXPECT_DOUBLE_EQ(generator.VoltageAtSpeed(Generator::kBandLow), 120.0); // exactly 500 rpm is in the band
    EXPECT_NEAR(generator.BandTopFrequency(), 70.0, 1e-6);
}

// No load (0 ohm, and a negative value that would otherwise feed power in) leaves only the bearing drag; a
// load brakes the rotor with P / |w| on top of it and counts the energy.
TEST(GeneratorElectrical, LoadSetsBrakingTorqueAndEnergy) {
    struct Case {
        double ohms;
        double watts;
    };
    for (const Case& c : {Case{0.0, 0.0}, Case{-5.0, 0.0}, Case{10.0, 1440.0}, Case{100.0, 144.0}}) {
        Generator generator;
        generator.Attach(nullptr);
        generator.loadResistance = c.ohms;
        SettleAt(&generator, 600.0 * kRpm);
        const double energyBefore = generator.energy;
        SettleAt(&generator, 600.0 * kRpm, 44100);
        const double torque = c.watts / (600.0 * kRpm) + 0.001;
        EXPECT_NEAR(generator.bearingFriction.maximumTorque, torque, 1e-9) << c.ohms << " ohm";
        EXPECT_NEAR(generator.bearingFriction.minimumTorque, -torque, 1e-9) << c.ohms << " ohm";
        EXPECT_NEAR(generator.energy - energyBefore, c.watts, 1e-6 * c.watts + 1e-12) << c.ohms << " ohm";
        EXPECT_NEAR(generator.smoothedPower, c.watts, 1e-9) << c.ohms << " ohm";
        EXPECT_NEAR(generator.RatedLoadPower(), c.watts, 1e-9) << c.ohms << " ohm";
    }
}

TEST(GeneratorCouplings, EngagementSetsCubedLimitAndGearsOutsideTheTableUseTheFirstRatio) {
    Generator generator;
    generator.Attach(nullptr);
    EXPECT_DOUBLE_EQ(generator.SetRangeEngagement(0.5), 0.125);
    EXPECT_DOUBLE_EQ(generator.rangeCoupling.nearRestFactor * generator.rangeCoupling.maximumForce, 0.09375);
    EXPECT_DOUBLE_EQ(generator.rangeCoupling.runningFactor * generator.rangeCoupling.maximumForce, 0.03125);
    generator.clutchCapacity = 4.0; // takes effect with the next engagement call
    EXPECT_DOUBLE_EQ(generator.rangeCoupling.maximumForce, 0.125);
    EXPECT_DOUBLE_EQ(generator.SetRangeEngagement(0.5), 0.5);

    EXPECT_DOUBLE_EQ(generator.SetRangeGear(0), 17.0 / 35.0);
    EXPECT_EQ(generator.rangeGear, 0); // the number is kept as given
    EXPECT_DOUBLE_EQ(generator.SetRangeGear(7), 17.0 / 35.0);
    EXPECT_DOUBLE_EQ(generator.SetSplitterGear(0), 35.0 / 17.0);
    EXPECT_DOUBLE_EQ(generator.SetSplitterGear(5), 35.0 / 17.0);

    // A stick in neutral sits near the centre of its gate: next to no torque passes.
    generator.SetRangeEngagement(0.05);
    generator.SetSplitterEngagement(0.05);
    EXPECT_TRUE(generator.IsDisengaged());
    generator.SetSplitterEngagement(0.2);
    EXPECT_FALSE(generator.IsDisengaged());
    // Engagements outside 0..1 (or not a number) cannot invert or lift the limits.
    EXPECT_DOUBLE_EQ(generator.SetRangeEngagement(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(generator.SetSplitterEngagement(NAN), 0.0);
    EXPECT_DOUBLE_EQ(generator.SetSplitterEngagement(3.0), 4.0);
}

TEST(GeneratorCouplings, AllGearPairsAtFullEngagementFollowTheRatioTable) {
    const double engineSpeed = 4.0; // rad/s: slow enough for the top gears to reach speed within the run
    double previous = 0.0;
    for (int n = 1; n <= 6; ++n) {
        for (int k = 1; k <= 4; ++k) {
            GeneratorRig rig;
            rig.generator.clutchCapacity = 10.0;
            rig.Shift(n, 1.0, k, 1.0);
            rig.Run(3.0, engineSpeed);
            const double expected = std::pow(1.75, n - 1) * (1.0 + 0.175 * (k - 1));
            const double ratio = rig.generator.rotor.angularVelocity / rig.engine.angularVelocity;
            EXPECT_NEAR(ratio, expected, 1e-3 * expected) << "gear " << n << ", splitter " << k;
            EXPECT_GT(ratio, previous) << "gear " << n << ", splitter " << k;
            previous = ratio;

            GeneratorSnapshot snapshot;
            rig.generator.FillSnapshot(&snapshot);
            EXPECT_EQ(snapshot.gearIndex, 4 * (n - 1) + k - 1);
            EXPECT_NEAR(snapshot.transmissionRatio * Generator::kBeltRatio, expected, 1e-12);
            EXPECT_NEAR(snapshot.rangeSlip, 0.0, 1e-3 * expected * engineSpeed);
            EXPECT_NEAR(snapshot.splitterSlip, 0.0, 1e-2);
        }
    }
}

// Half engaged, the range coupling passes at most 0.125 x 0.25 N m while slipping: a heavy load holds the rotor
// well below the geared speed, while the engine side keeps up.
TEST(GeneratorCouplings, HalfEngagedGearSlipsUnderHeavyLoad) {
    GeneratorRig rig;
    rig.Shift(3, 0.5, 1, 1.0);
    rig.generator.loadResistance = 0.5;
    rig.Run(2.0, 20.0);
    GeneratorSnapshot snapshot;
    rig.generator.FillSnapshot(&snapshot);
    const double geared = rig.generator.RangeRatio() * rig.generator.shaft.angularVelocity;
    EXPECT_NEAR(rig.generator.shaft.angularVelocity, rig.generator.SplitterRatio() * 20.0, 0.05);
    EXPECT_LT(rig.generator.rotor.angularVelocity, 0.1 * geared);
    EXPECT_LT(snapshot.rangeSlip, -0.9 * geared);

    // Fully engaged with no load the same gear holds.
    rig.generator.clutchCapacity = 10.0;
    rig.Shift(3, 1.0, 1, 1.0);
    rig.generator.loadResistance = 0.0;
    rig.Run(2.0, 20.0);
    EXPECT_NEAR(rig.generator.rotor.angularVelocity / 20.0, 3.0625, 3e-3);
}

// The light shaft between a heavy flywheel and the rotor is an ill-conditioned chain at the higher ratios: a
// free-running engine shifted up through every gear at full engagement and back down again must only lose
// energy to the slipping couplings and the bearing. The solver's tolerance allows tiny gains (well below 0.1 %
// of the energy at any moment); an unstable chain gains many times its energy.
TEST(GeneratorCouplings, ShiftingThroughEveryGearNeverGainsEnergy) {
    for (double capacity : {1.0, 10.0}) {
        for (double startRpm : {100.0, 400.0, 1500.0, -400.0}) {
            GeneratorRig rig;
            rig.generator.clutchCapacity = capacity;
            rig.engine.angularVelocity = startRpm * kRpm;
            const double start = rig.KineticEnergy();
            double lowest = start;
            for (int pass = 0; pass < 2; ++pass) {
                for (int g = 0; g < 24; ++g) {
                    const int gear = pass == 0 ? g : 23 - g;
                    rig.Shift(gear / 4 + 1, 1.0, gear % 4 + 1, 1.0);
                    for (int step = 0; step < 10; ++step) {
                        rig.Run(0.01);
                        const double now = rig.KineticEnergy();
                        ASSERT_TRUE(std::isfinite(now));
                        ASSERT_LT(now, 1.001 * lowest) << startRpm << " rpm, capacity " << capacity << ", gear "
                                                       << gear + 1 << ", pass " << pass << ", step " << step;
                        lowest = std::min(lowest, now);
                    }
                }
            }
            EXPECT_LT(rig.KineticEnergy(), start);
        }
    }
}

TEST(GeneratorSnapshotFill, BackwardsRotorKeepsSignedSlipAndUnsignedElectrics) {
    Generator generator;
    qor_scs::RigidBody engine;
    generator.Attach(&engine);
    generator.SetRangeGear(2);
    generator.SetSplitterGear(3);
    generator.loadResistance = 20.0;
    SettleAt(&generator, -600.0 * kRpm);
    engine.angularVelocity = -10.0;
    generator.shaft.angularVelocity = -20.0;
    generator.rotor.angle = 100.0;

    GeneratorSnapshot snapshot;
    generator.FillSnapshot(&snapshot);
    EXPECT_EQ(snapshot.gearIndex, 6);
    EXPECT_DOUBLE_EQ(snapshot.splitterStep, 2.7794117647058827 / Generator::kBeltRatio);
    EXPECT_NEAR(snapshot.splitterStep, 1.35, 1e-12);
    EXPECT_DOUBLE_EQ(snapshot.rangeRatio, 1.75 / Generator::kBeltRatio);
    EXPECT_NEAR(snapshot.voltage, 120.0, 1e-9);
    EXPECT_NEAR(snapshot.power, 720.0, 1e-6);
    EXPECT_DOUBLE_EQ(snapshot.rotorAngle, 100.0);
    EXPECT_DOUBLE_EQ(snapshot.splitterSlip, -20.0 + 2.7794117647058827 * 10.0);
    EXPECT_DOUBLE_EQ(snapshot.rangeSlip, -600.0 * kRpm + snapshot.rangeRatio * 20.0);
    EXPECT_NEAR(generator.Frequency(), 60.0, 1e-6);
}

TEST(GeneratorLifecycle, ResetKeepsGearsAndCapacityAndClearsTheRest) {
    GeneratorRig rig;
    rig.generator.clutchCapacity = 3.0;
    rig.Shift(4, 0.8, 2, 0.9);
    rig.generator.loadResistance = 10.0;
    rig.Run(0.5, 30.0);
    ASSERT_GT(rig.generator.energy, 0.0);
    const double filtered = rig.generator.filteredSpeed;

    rig.generator.SetRotorMass(5.0);
    rig.generator.Reset();
    const Generator& g = rig.generator;
    EXPECT_EQ(g.rangeGear, 4);
    EXPECT_EQ(g.splitterGear, 2);
    EXPECT_DOUBLE_EQ(g.rangeEngagement, 0.8);
    EXPECT_DOUBLE_EQ(g.splitterEngagement, 0.9);
    EXPECT_DOUBLE_EQ(g.clutchCapacity, 3.0);
    EXPECT_DOUBLE_EQ(g.filteredSpeed, filtered);
    EXPECT_EQ(g.energy, 0.0);
    EXPECT_EQ(g.smoothedPower, 0.0);
    EXPECT_EQ(g.loadResistance, 0.0);
    EXPECT_EQ(g.rotor.angularVelocity, 0.0);
    EXPECT_EQ(g.shaft.angle, 0.0);
    EXPECT_DOUBLE_EQ(g.rotor.mass, 2.5);
    EXPECT_DOUBLE_EQ(g.rotor.inertia, 2.5 * 0.5 * 0.07 * 0.07);
    EXPECT_EQ(g.rangeCoupling.ratio, 1.0);
    EXPECT_EQ(g.rangeCoupling.maximumForce, 0.0);
    EXPECT_EQ(g.splitterCoupling.runningFactor, 0.25);
    EXPECT_EQ(g.splitterCoupling.nearRestFactor, 0.75);
    EXPECT_EQ(g.bearingFriction.maximumTorque, 0.0);
    EXPECT_EQ(g.noiseGain, 4.0);
    EXPECT_EQ(g.rattle.VoiceCount(), 9u);
}

namespace {

Generator* Loaded(Generator* target, Generator* source, int32_t version) {
    Serializer writer;
    writer.BeginWrite(2, version);
    source->Serialize(&writer);
    Serializer reader;
    reader.SetData(writer.Data(), writer.Size());
    reader.BeginRead();
    target->Serialize(&reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(reader.position, writer.Size());
    return target;
}

} // namespace

TEST(GeneratorSaving, RoundTripAndClutchCapacityFromVersion60) {
    GeneratorRig rig;
    rig.generator.clutchCapacity = 2.0;
    rig.Shift(5, 0.7, 3, 0.6);
    rig.generator.loadResistance = 12.0;
    rig.Run(0.3, 25.0);
    rig.generator.SetRotorMass(4.0);
    const Generator& saved = rig.generator;

    for (int32_t version : {59, 60, Serializer::kCurrentVersion}) {
        Generator loaded;
        loaded.clutchCapacity = 7.0; // what the owner had before loading
        Loaded(&loaded, &rig.generator, version);
        EXPECT_DOUBLE_EQ(loaded.clutchCapacity, version >= 60 ? 2.0 : 7.0) << "version " << version;
        EXPECT_EQ(loaded.rotor.angularVelocity, saved.rotor.angularVelocity);
        EXPECT_EQ(loaded.rotor.angle, saved.rotor.angle);
        EXPECT_EQ(loaded.shaft.angularVelocity, saved.shaft.angularVelocity);
        EXPECT_EQ(loaded.rotor.mass, 4.0);
        EXPECT_DOUBLE_EQ(loaded.rotor.inertia, 4.0 * 0.5 * 0.07 * 0.07);
        EXPECT_EQ(loaded.smoothedPower, saved.smoothedPower);
        EXPECT_EQ(loaded.energy, saved.energy);
        EXPECT_EQ(loaded.noiseGain, saved.noiseGain);
        EXPECT_EQ(loaded.loadResistance, 12.0);
        EXPECT_EQ(loaded.filteredSpeed, saved.filteredSpeed);
        EXPECT_EQ(loaded.rangeGear, 5);
        EXPECT_EQ(loaded.splitterGear, 3);
        EXPECT_EQ(loaded.rangeCoupling.maximumForce, saved.rangeCoupling.maximumForce);
        EXPECT_EQ(loaded.splitterCoupling.maximumForce, saved.splitterCoupling.maximumForce);
        EXPECT_EQ(loaded.rangeCoupling.ratio, saved.rangeCoupling.ratio);
        EXPECT_EQ(loaded.splitterCoupling.ratio, saved.splitterCoupling.ratio);
        EXPECT_EQ(loaded.rangeEngagement, 0.7);
        EXPECT_EQ(loaded.splitterEngagement, 0.6);
        EXPECT_EQ(loaded.reserved, 1.0);
    }

    // A generator saved right after its reset keeps its open couplings.
    Generator fresh;
    fresh.Attach(nullptr);
    Generator loaded;
    Loaded(&loaded, &fresh, Serializer::kCurrentVersion);
    EXPECT_EQ(loaded.rangeCoupling.ratio, 1.0);
    EXPECT_EQ(loaded.splitterCoupling.ratio, 1.0);
    EXPECT_EQ(loaded.rangeCoupling.maximumForce, 0.0);
    EXPECT_TRUE(loaded.IsDisengaged());
}

// A damaged or edited save cannot put a gear outside its gate, invert a friction limit or disable a coupling.
TEST(GeneratorSaving, LoadingClampsWhatTheControlsCouldNotProduce) {
    qor_scs::RigidBody atRest;

    // The archive clamps on writing too, so the file is written field by field in the saved order, unclamped.
    Serializer writer;
    writer.BeginWrite(2, Serializer::kCurrentVersion);
    const auto raw = [&writer](double value) { writer.SerializeDouble(value, value, -DBL_MAX, DBL_MAX); };
    const auto rawInt = [&writer](int32_t value) { writer.SerializeInt32(value, INT32_MIN, INT32_MAX); };
    writer.SerializeRigidBody(atRest); // rotor
    raw(0.0);                          // rotor mass
    raw(0.0);                          // smoothed power
    raw(1.0);                          // reserved
    double notANumber = NAN;
    writer.SerializeBytes(&notANumber, sizeof notANumber); // energy
    raw(4.0);                                              // noise gain
    raw(-3.0);                                             // load resistance
    raw(1e9);                                              // filtered speed
    rawInt(9);                                             // range gear
    raw(-5.0);                                             // range limit
    raw(-1.0);                                             // range ratio
    uint8_t disabled = 1;
    writer.SerializeBool(disabled);
    writer.SerializeRigidBody(atRest); // shaft
    rawInt(-2);                        // splitter gear
    raw(1e6);                          // splitter limit
    raw(100.0);                        // splitter ratio
    writer.SerializeBool(disabled);
    raw(2.0);  // range engagement
    raw(-1.0); // splitter engagement
    raw(50.0); // clutch capacity

    Serializer reader;
    reader.SetData(writer.Data(), writer.Size());
    reader.BeginRead();
    Generator loaded;
    loaded.Attach(nullptr);
    loaded.Serialize(&reader);
    ASSERT_FALSE(reader.HasFailed());
    EXPECT_EQ(loaded.rotor.mass, 0.1);
    EXPECT_GT(loaded.rotor.inertia, 0.0);
    EXPECT_EQ(loaded.loadResistance, 0.0);
    EXPECT_EQ(loaded.filteredSpeed, 10471.9755);
    EXPECT_EQ(loaded.rangeGear, 6);
    EXPECT_EQ(loaded.splitterGear, 1);
    EXPECT_EQ(loaded.rangeCoupling.maximumForce, 0.0);
    EXPECT_EQ(loaded.splitterCoupling.maximumForce, 10.0);
    EXPECT_DOUBLE_EQ(loaded.rangeCoupling.ratio, 17.0 / 35.0);
    EXPECT_DOUBLE_EQ(loaded.splitterCoupling.ratio, 3.1397058823529416);
    EXPECT_EQ(loaded.rangeCoupling.disabled, 0);
    EXPECT_EQ(loaded.splitterCoupling.disabled, 0);
    EXPECT_EQ(loaded.rangeEngagement, 1.0);
    EXPECT_EQ(loaded.splitterEngagement, 0.0);
    EXPECT_EQ(loaded.clutchCapacity, 10.0);
    EXPECT_EQ(loaded.energy, 0.0);
}
