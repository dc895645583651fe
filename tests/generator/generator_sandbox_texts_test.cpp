// Texts and picture choices of the generator sandbox's control panel.
#include <gtest/gtest.h>

#include "generator/generator_sandbox_texts.h"
#include "generator/generator_snapshot.h"

namespace {

namespace Texts = GeneratorSandboxTexts;

TEST(GeneratorSandboxTexts, EnergyChangesUnitAtAThousandAndAMillionJoules) {
    struct Case {
        double joules;
        const char* text;
    };
    // Joules are shown whole, KJ with three decimals and MJ with six. There is no larger unit, so
    // 1e9 J still reads as 1000 MJ.
    const Case cases[] = {
        {0.0, "0 J"},
        {999.0, "999 J"},
        {999.4, "999 J"},
        {1234.0, "1.234 KJ"},
        {999999.0, "999.999 KJ"},
        {2500000.0, "2.500000 MJ"},
        {1e9, "1000.000000 MJ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Texts::FormatEnergy(c.joules), c.text) << c.joules;
    }
}

// Builds a snapshot in first gear with the given engagements. The total ratio must stay the
// product of range and splitter, here 17/35 * 1 = 0.4857, which is shown as 1:0.49.
GeneratorSnapshot InGear(double rangeEngagement, double splitterEngagement) {
    GeneratorSnapshot g;
    g.gearIndex = 0;
    g.rangeGear = 1;
    g.splitterGear = 1;
    g.rangeEngagement = rangeEngagement;
    g.splitterEngagement = splitterEngagement;
    g.rangeRatio = 17.0 / 35.0;
    g.splitterStep = 1.0;
    g.transmissionRatio = g.rangeRatio * g.splitterStep;
    return g;
}

TEST(GeneratorSandboxTexts, TransmissionShowsTheGearOnlyWithBothSticksInAGate) {
    struct Case {
        double range;
        double splitter;
        const char* text;
        const char* detail;
    };
    // A stick at 0.2 still counts as neutral and one at 0.21 as in gear. Between that and nearly
    // full engagement the detail adds the clutch share, 50% for 0.5, but 0.995 already reads as
    // fully engaged.
    const Case cases[] = {
        {0.0, 0.0, "NEUTRAL", "SPLITTER NEUTRAL\nRANGE NEUTRAL"},
        {1.0, 1.0, "GEAR 1 1:0.49", "SPLITTER: 1:1\nRANGE: 1:0.49"},
        {1.0, 0.2, "NEUTRAL", "SPLITTER NEUTRAL\nRANGE: 1:0.49"},
        {0.5, 1.0, "GEAR 1 1:0.49", "SPLITTER: 1:1\nRANGE: 1:0.49 CLUTCH 50%"},
        {0.995, 0.21, "GEAR 1 1:0.49", "SPLITTER: 1:1 CLUTCH 21%\nRANGE: 1:0.49"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const GeneratorSnapshot g = InGear(c.range, c.splitter);
        EXPECT_EQ(Texts::TransmissionText(g), c.text);
        EXPECT_EQ(Texts::TransmissionDetail(g), c.detail);
    }
    GeneratorSnapshot top = InGear(1.0, 1.0);
    // The index counts from zero, so 23 is gear 24. The range ratio is 7.972, shown as 8, and
    // times 1.525 it gives 12.157, shown as 12: ratios keep two significant digits.
    top.gearIndex = 23;
    top.rangeRatio = 16.4130859375 * 17.0 / 35.0;
    top.splitterStep = 1.525;
    top.transmissionRatio = top.rangeRatio * top.splitterStep;
    EXPECT_EQ(Texts::TransmissionText(top), "GEAR 24 1:12");
    EXPECT_EQ(Texts::TransmissionDetail(top), "SPLITTER: 1:1.5\nRANGE: 1:8");
}

TEST(GeneratorSandboxTexts, TheSpeedNeedleSweepsFrom220DegreesAndStopsAtFullScale) {
    // In radians these are 220 and -40 degrees, a sweep of 260 degrees.
    EXPECT_DOUBLE_EQ(Texts::NeedleAngle(0.0), 3.8397243543877777);
    EXPECT_DOUBLE_EQ(Texts::NeedleAngle(1.0), -0.6981317007977778);
    EXPECT_EQ(Texts::NeedleTarget(0.0), 0.0);
    // 600 RPM at half scale puts full scale at 1200. Values outside are held at the ends, and NaN
    // goes to zero and not on into the needle's motion.
    EXPECT_EQ(Texts::NeedleTarget(600.0), 0.5);
    EXPECT_EQ(Texts::NeedleTarget(5000.0), 1.0);
    EXPECT_EQ(Texts::NeedleTarget(-10.0), 0.0);
    EXPECT_EQ(Texts::NeedleTarget(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(Texts::SpeedText(612.345), "612.35 RPM");
    EXPECT_EQ(Texts::PowerText(1.5), "1.500 W");
    EXPECT_EQ(Texts::EfficiencyText(0.123456), "12.346%");
}

TEST(GeneratorSandboxTexts, EnginePicturesChangeAtTheirThresholds) {
    struct Case {
        double value;
        int32_t insulation;
        int32_t flywheel;
        int32_t exhaust;
    };
    // One value is fed to all three functions to keep the table short. Insulation changes at
    // exactly 0.25, 0.5 and 0.75, while the exhaust still shows 2 at 1.5 and changes only above
    // it.
    const Case cases[] = {
        {0.0, 0, 0, 4}, {0.24, 0, 0, 0}, {0.25, 1, 0, 0}, {0.5, 2, 0, 1},  {0.75, 3, 0, 1}, {1.0, 3, 0, 2},
        {1.5, 3, 0, 2}, {1.51, 3, 0, 3}, {2.5, 3, 1, 3},  {10.0, 3, 2, 3}, {25.0, 3, 3, 3}, {-1.0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Texts::InsulationLevel(c.value), c.insulation);
        EXPECT_EQ(Texts::FlywheelLevel(c.value), c.flywheel);
        EXPECT_EQ(Texts::ExhaustLevel(c.value), c.exhaust);
    }
}

TEST(GeneratorSandboxTexts, UnitTextsUseTheGameCharacterSet) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the C
    // would become part of it.
    EXPECT_EQ(std::string(Texts::kDegreesCelsius), std::string(" \xB0") + "C");
    EXPECT_EQ(std::string(Texts::kNewtonMetres), std::string(" N\xB7") + "M");
}

} // namespace
