// The frequency changer: the grid's frequency and voltage across the generator's frequencies, the flags, the
// part limit's range and the saved state's version gates.
#include "generator/frequency_changer.h"

#include "generator/generator.h"
#include "serializer_round_trip.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Rotor speed (rad/s) at which the generator's frequency is f (Hz): 60 Hz at the band's centre.
double SpeedForFrequency(double f) {
    return f / 60.0 * (Generator::kBandLow + Generator::kBandHigh) / 2.0;
}

struct Row {
    double generatorFrequency; // Hz
    double outputFrequency;    // Hz after settling
    double voltageShare;       // of 120 V in the output voltage; the rest is the generator's own voltage
    bool converting;
    bool overLimit;
    bool outOfRange;
};

TEST(FrequencyChangerTest, SettledOutputAcrossTheWindowWithLimit90) {
    const Row rows[] = {
        {30.0, 30.0, 0.0, false, false, false}, // below the entry ramp: the generator passes through
        {45.0, 52.5, 0.0, false, false, false}, // halfway up the entry ramp
        {60.0, 60.0, 0.0, false, false, false}, // inside the generator's own band (its voltage is 120 V)
        {70.25, 60.0, 1.0, true, false, false}, // just above the band top: the converter supplies 120 V
        {80.0, 60.0, 1.0, true, false, false},  {95.0, 77.5, 0.5, true, true, false}, // halfway through the exit blend
        {100.0, 100.0, 0.0, true, true, true}, // 10 Hz above the limit: no help at all
        {130.0, 130.0, 0.0, true, true, true},
    };
    for (const Row& row : rows) {
        Generator generator;
        generator.filteredSpeed = SpeedForFrequency(row.generatorFrequency);
        FrequencyChanger changer;
        changer.generator = &generator;
        for (int i = 0; i < 44100; ++i) { // one second: many times the 10 Hz smoothing's time constant
            changer.Update();
        }
        const double own = generator.VoltageAtSpeed(generator.filteredSpeed);
        SCOPED_TRACE(row.generatorFrequency);
        EXPECT_NEAR(changer.smoothedOutputFrequency, row.outputFrequency, 1e-9);
        EXPECT_NEAR(changer.outputVoltage, own * (1.0 - row.voltageShare) + 120.0 * row.voltageShare, 1e-9);
        EXPECT_EQ(changer.converting != 0, row.converting);
        EXPECT_EQ(changer.overLimit != 0, row.overLimit);
        EXPECT_EQ(changer.outOfRange != 0, row.outOfRange);

        FrequencyChangerSnapshot snapshot;
        generator.smoothedPower = 1000.0;
        changer.FillSnapshot(snapshot);
        EXPECT_DOUBLE_EQ(snapshot.limitFrequency, 90.0);
        EXPECT_DOUBLE_EQ(snapshot.generatorVoltage, own);
        EXPECT_DOUBLE_EQ(snapshot.outputFrequency, changer.smoothedOutputFrequency);
        EXPECT_NEAR(snapshot.generatorFrequency, row.generatorFrequency, 1e-9);
        EXPECT_NEAR(snapshot.outputPower, 1000.0 * changer.outputVoltage / own, 1e-9);
        EXPECT_EQ(snapshot.converting, changer.converting);
        EXPECT_EQ(snapshot.outOfRange, changer.outOfRange);
    }
}

TEST(FrequencyChangerTest, StandingGeneratorGivesNoOutputPowerAndNoGeneratorDoesNothing) {
    Generator generator; // at rest: 0 V
    FrequencyChanger changer;
    changer.generator = &generator;
    changer.Update();
    FrequencyChangerSnapshot snapshot;
    generator.smoothedPower = 5.0;
    changer.FillSnapshot(snapshot);
    EXPECT_EQ(snapshot.generatorVoltage, 0.0);
    EXPECT_EQ(snapshot.outputPower, 0.0); // no division by the zero voltage

    FrequencyChanger alone;
    alone.outputVoltage = 7.0;
    alone.Update();
    alone.FillSnapshot(snapshot);
    EXPECT_EQ(alone.outputVoltage, 7.0);
    EXPECT_EQ(snapshot.generatorPower, 0.0);
    EXPECT_EQ(snapshot.outputPower, 0.0);
}

TEST(FrequencyChangerTest, LimitStaysInsideThePartRange) {
    FrequencyChanger changer;
    const double cases[][2] = {{75.0, 75.0},
                               {120.0, 120.0},
                               {200.0, 120.0},
                               {10.0, 70.0},
                               {-1.0, 70.0},
                               {std::numeric_limits<double>::quiet_NaN(), 90.0},
                               {std::numeric_limits<double>::infinity(), 120.0}};
    for (const auto& c : cases) {
        changer.SetLimit(c[0]);
        EXPECT_DOUBLE_EQ(changer.limit, c[1]) << c[0];
    }
}

TEST(FrequencyChangerTest, SaveRoundTripClampsTheLimitAndHonoursVersionGates) {
    FrequencyChanger saved;
    saved.outputFrequency = 61.0;
    saved.smoothedOutputFrequency = 60.5;
    saved.SetLimit(80.0);
    saved.outputVoltage = 119.0;
    saved.converting = 1;
    saved.overLimit = 1;
    saved.outOfRange = 1;

    FrequencyChanger loaded;
    ASSERT_TRUE(gentest::RoundTrip(
        Serializer::kCurrentVersion, [&](Serializer& a) { saved.Serialize(a); },
        [&](Serializer& a) { loaded.Serialize(a); }));
    EXPECT_EQ(loaded.outputFrequency, 61.0);
    EXPECT_EQ(loaded.smoothedOutputFrequency, 60.5);
    EXPECT_EQ(loaded.limit, 80.0);
    EXPECT_EQ(loaded.outputVoltage, 119.0);
    EXPECT_EQ(loaded.converting + loaded.overLimit + loaded.outOfRange, 3);

    // Before version 93 the flags were not saved; before 70 nothing was.
    FrequencyChanger older;
    older.overLimit = 1;
    ASSERT_TRUE(gentest::RoundTrip(
        92, [&](Serializer& a) { saved.Serialize(a); }, [&](Serializer& a) { older.Serialize(a); }));
    EXPECT_EQ(older.limit, 80.0);
    EXPECT_EQ(older.converting, 0);
    EXPECT_EQ(older.overLimit, 1);

    FrequencyChanger oldest;
    oldest.outputVoltage = 3.0;
    oldest.SetLimit(120.0);
    ASSERT_TRUE(gentest::RoundTrip(
        69, [&](Serializer& a) { saved.Serialize(a); }, [&](Serializer& a) { oldest.Serialize(a); }));
    EXPECT_EQ(oldest.outputVoltage, 3.0);
    EXPECT_EQ(oldest.limit, 120.0);
    EXPECT_EQ(oldest.outputFrequency, 0.0);
}

TEST(FrequencyChangerTest, CorruptLimitInASaveIsClampedOrDefaulted) {
    // A file whose limit field lies outside the part range, or is not a number.
    const double stored[][2] = {
        {0.0, 70.0}, {-50.0, 70.0}, {1e6, 120.0}, {std::numeric_limits<double>::quiet_NaN(), 90.0}};
    for (const auto& s : stored) {
        FrequencyChanger loaded;
        ASSERT_TRUE(gentest::RoundTrip(
            Serializer::kCurrentVersion,
            [&](Serializer& a) {
                double frequency = 60.0, smoothed = 60.0, limit = s[0], voltage = 120.0;
                a.SerializeDouble(frequency, 0.0, -DBL_MAX, DBL_MAX);
                a.SerializeDouble(smoothed, 0.0, -DBL_MAX, DBL_MAX);
                a.SerializeBytes(&limit, sizeof limit); // raw, as a damaged or foreign file may hold it
                a.SerializeDouble(voltage, 0.0, -DBL_MAX, DBL_MAX);
                uint8_t flag = 0;
                a.SerializeBool(flag);
                a.SerializeBool(flag);
                a.SerializeBool(flag);
            },
            [&](Serializer& a) { loaded.Serialize(a); }));
        EXPECT_EQ(loaded.limit, s[1]) << s[0];
    }
}

} // namespace
