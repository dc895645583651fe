// Gauge number texts, needle positions and the read-outs' texts and warnings, from engine states built by hand.
#include "scene/engine_readout_texts.h"
#include "scene/gauge_dials.h"
#include "scene/gauge_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks functions that turn physical quantities in SI units into gauge texts, dial positions and
// needle angles, and those that turn an EngineState into a read-out's value, second value and
// emphasis. Inputs are mostly written as a displayed number times a unit factor, so the expected
// result can be read off the row. Needle checks run in two steps: a quantity becomes a position on
// the dial, and DialAngle or RateDialAngle turns that into radians. Read-out tests start from
// AmbientState and change only the fields they need.
constexpr double kAmbient = 101325.0;            // Pa
constexpr double kDegree = 0.017453292519943295; // rad

// FormatGaugePressure appends to the string it is given, so this helper hands it an empty one.
std::string Pressure(double p, double p0) {
    std::string text;
    FormatGaugePressure(p, p0, &text);
    return text;
}

TEST(GaugeFormat, PressuresAreRelativeToAmbient) {
    // Very close to ambient the text is a bare 0 PSI; from somewhere between 0.001 and 0.002 PSI
    // on it has two decimals, even if they are zeros. Below ambient the unit changes to inches of
    // mercury and the minus sign is dropped, as VACUUM already tells the direction.
    const struct {
        double gaugePa;
        const char* text;
    } cases[] = {
        {0.0, "0 PSI"},
        {0.0005 * kPascalPerPsi, "0 PSI"},
        {-0.0009 * kPascalPerPsi, "0 PSI"},
        {0.002 * kPascalPerPsi, "0.00 PSI"},
        {1.0 * kPascalPerPsi, "1.00 PSI"},
        {123.456 * kPascalPerPsi, "123.46 PSI"},
        {-10.0 * kPascalPerInHg, "10.00 IN HG (VACUUM)"},
        {-0.002 * kPascalPerPsi, "0.00 IN HG (VACUUM)"},
    };
    for (const auto& c : cases) {
        // The function takes absolute pressures, so ambient is added here and subtracted again
        // inside.
        EXPECT_EQ(Pressure(kAmbient + c.gaugePa, kAmbient), c.text) << c.gaugePa << " Pa";
    }
    // Text already in the string must survive, since the read-outs put a label in front of the
    // number.
    std::string appended = "MARKER ";
    FormatGaugePressure(kAmbient + kPascalPerPsi, kAmbient, &appended);
    EXPECT_EQ(appended, "MARKER 1.00 PSI");
}

TEST(GaugeFormat, FixedAndGroupedNumbers) {
    EXPECT_EQ(FormatFixed(2.345, 2), "2.35"); // 2.345 is stored a little above the half
    // An exact half goes to the even neighbour, zero, and the sign is kept.
    EXPECT_EQ(FormatFixed(-0.5, 0), "-0");
    EXPECT_EQ(FormatFixed(9.49, 0), "9");
    EXPECT_EQ(FormatFixed(1e6, 3), "1000000.000");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2), "inf");
    // 100005 checks that zeros inside a group are kept, giving 100,005 and not 100,5. The largest
    // int32 needs three separators, and a negative value is shown as 0.
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12346, "12,346"},
        {100005, "100,005"},
        {1000000, "1,000,000"},
        {2147483647, "2,147,483,647"},
        {-5, "0"},
    };
    for (const auto& c : cases) {
        std::string text;
        AppendGrouped(c.value, ',', &text);
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST(GaugeDials, NeedleAngles) {
    // The needle sweeps 260 degrees, from 220 at position 0 to -40 at position 1. Ambient pressure
    // sits at an eighth of the dial, 220 - 260 x 0.125 = 187.5, which leaves the part before it
    // for vacuum. Readings outside a dial stop at its ends, but the limit needle stops at ambient
    // and never enters the vacuum part.
    const struct {
        const char* what;
        double position;
        double degrees;
    } cases[] = {
        {"ambient pressure", PressureDialPosition(kAmbient, kAmbient), 187.5},
        {"350 psi", PressureDialPosition(kAmbient + 350.0 * kPascalPerPsi, kAmbient), -40.0},
        {"30 inHg of vacuum", PressureDialPosition(kAmbient - 30.0 * kPascalPerInHg, kAmbient), 220.0},
        {"limit below ambient", LimitDialPosition(kAmbient - 5000.0, kAmbient), 187.5},
        {"limit above 350 psi", LimitDialPosition(kAmbient + 400.0 * kPascalPerPsi, kAmbient), -40.0},
        {"water at 150 C", WaterTemperatureDialPosition(423.15), 90.0},
        {"water frozen", WaterTemperatureDialPosition(200.0), 220.0},
        {"steam at 300 C", SteamTemperatureDialPosition(573.15), 90.0},
        {"80 CC", LevelDialPosition(8e-5), -40.0},
        {"no inflow", FlowDialPosition(0.0), 90.0},
        {"8 CC/min inflow", FlowDialPosition(8.0 * 1.666666666666667e-8), -40.0},
        {"700 rpm", SpeedDialPosition(700.0 * kRadPerSecPerRpm, 0.0), -40.0},
        {"350 rpm", SpeedDialPosition(350.0 * kRadPerSecPerRpm, 0.0), 90.0},
        {"7000 rpm in full demon mode", SpeedDialPosition(7000.0 * kRadPerSecPerRpm, 1.0), -40.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DialAngle(c.position) / kDegree, c.degrees, 1e-3) << c.what;
    }
    // Full scale grows linearly with the demon amount, from 700 to 7000 rpm: at 0.5 it is 700 +
    // 0.5 x 6300 = 3850.
    EXPECT_NEAR(SpeedFullScale(1.0) / kRadPerSecPerRpm, 7000.0, 1e-3);
    EXPECT_NEAR(SpeedFullScale(0.5) / kRadPerSecPerRpm, 3850.0, 1e-3);

    // Rate dials have their own geometry: a steady reading points straight up at 90 degrees,
    // falling values turn the needle left towards 180 and rising ones right towards 0.
    const struct {
        const char* what;
        double position;
        double degrees;
    } rates[] = {
        {"pressure steady", PressureRateDialPosition(0.0), 90.0},
        {"pressure falling 0.25 psi/s", PressureRateDialPosition(-0.25 * kPascalPerPsi), 180.0},
        {"pressure rising 0.25 psi/s", PressureRateDialPosition(0.25 * kPascalPerPsi), 0.0},
        {"water cooling 0.25 K/s", WaterTemperatureRateDialPosition(-0.25), 180.0},
        {"level rising 1 CC/min", LevelRateDialPosition(1.666666666666667e-8), 0.0},
    };
    for (const auto& c : rates) {
        EXPECT_NEAR(RateDialAngle(c.position) / kDegree, c.degrees, 1e-3) << c.what;
    }
    EXPECT_NEAR(WhistleHandleAngle(1.0) / kDegree, -25.7, 1e-3);
}

// A boiler at ambient pressure, hence a gauge reading of zero. damageOn keeps its default, and the
// tests below count on that being off until they set it.
EngineState AmbientState() {
    EngineState s;
    s.ambientPressure = kAmbient;
    s.boilerPressure = kAmbient;
    // Absolute, like the boiler pressure; the read-out subtracts ambient and shows 300 PSI.
    s.burstPressure = kAmbient + 300.0 * kPascalPerPsi;
    // In kelvin: 500 degrees Celsius, the limit for both the steam and the sediment warning.
    s.damageTemperature = 773.15;
    s.filterCaptureFraction = 0.9;
    s.filterRemaining = 1.0;
    return s;
}

TEST(EngineReadoutTexts, BoilerPressureShowsTheLimitOnlyWithDamage) {
    EngineState s = AmbientState();
    // The marker is already relative to ambient, so unlike the boiler and burst pressures it gets
    // no kAmbient.
    s.pressureTarget = 100.0 * kPascalPerPsi;
    ReadoutText text = BoilerPressureText(s);
    EXPECT_EQ(text.value, "0 PSI");
    EXPECT_EQ(text.secondValue, "MARKER 100.00 PSI");
    EXPECT_EQ(text.secondValueLines, 1);

    s.damageOn = 1;
    s.boilerPressure = kAmbient + kPascalPerPsi;
    text = BoilerPressureText(s);
    EXPECT_EQ(text.value, "1.00 PSI");
    // The limit goes above the marker, and secondValueLines has to grow with the added line.
    EXPECT_EQ(text.secondValue, "LIMIT 300.00 PSI\nMARKER 100.00 PSI");
    EXPECT_EQ(text.secondValueLines, 2);
}

TEST(EngineReadoutTexts, ValuesAndMarkers) {
    EngineState s = AmbientState();
    s.waterTemperature = 200.0; // below freezing: shown as 0
    s.waterTemperatureTarget = 373.15;
    // Volumes are in cubic metres: 4.25e-5 x 1e6 = 42.5 CC. The flows below are in cubic metres
    // per second, where 1.6667e-8 is 1 CC per minute.
    s.boilerFillVolume = 4.25e-5;
    s.waterLevelTarget = 1e-5;
    s.waterInflow = -2.0 * 1.666666666666667e-8;
    s.inflowTarget = 3.0 * 1.666666666666667e-8;
    s.engineSpeed = 123.456 * kRadPerSecPerRpm;
    s.maximumSpeed = 400.0 * kRadPerSecPerRpm;
    s.speedTarget = 150.0 * kRadPerSecPerRpm;
    s.sedimentTemperature = 400.0;
    // In kilograms. 1.2345 g is a near tie at three decimals, so the stored binary value decides,
    // and the text ends in 1.234.
    s.sedimentMass = 0.0012345;
    s.boilerGasTemperature = 473.15;
    // The texts are made while this table is initialised, so every field of s has to be set above
    // it. The degree sign stands in a literal of its own because a hex escape takes in all hex
    // digits that follow, and C is one.
    const struct {
        const char* what;
        ReadoutText text;
        const char* value;
        // Compared exactly, including the newline that ends the engine speed and sediment texts.
        const char* secondValue;
    } cases[] = {
        {"water temperature", WaterTemperatureText(s),
         "0.00 \xB0"
         "C",
         "MARKER 100.00 \xB0"
         "C"},
        {"water level", WaterLevelText(s), "42.50 CC", "MARKER 10.00 CC"},
        {"inlet flow (draining)", InletFlowText(s), "-2.00 CC / MIN", "MARKER 3.00 CC / MIN"},
        {"engine speed", EngineSpeedText(s), "123.46 RPM\n(MAX) 400.00 RPM", "MARKER 150.00 RPM\n"},
        {"steam temperature", SteamTemperatureText(s),
         "200.00 \xB0"
         "C",
         ""},
        {"sediment", SedimentText(s),
         "126.85 \xB0"
         "C",
         "MASS 1.234 G\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text.value, c.value) << c.what;
        EXPECT_EQ(c.text.secondValue, c.secondValue) << c.what;
    }
}

TEST(EngineReadoutTexts, TemperatureWarningsNeedDamage) {
    EngineState s = AmbientState();
    // 800 K is 526.85 degrees Celsius, above the 773.15 K limit, yet nothing warns while damage is
    // off.
    s.boilerGasTemperature = 800.0;
    s.sedimentTemperature = 800.0;
    EXPECT_EQ(SteamTemperatureText(s).value, "526.85 \xB0"
                                             "C");
    EXPECT_EQ(SteamTemperatureText(s).emphasis, ReadoutText::Emphasis::Plain);
    EXPECT_EQ(SedimentText(s).emphasis, ReadoutText::Emphasis::Plain);
    // Only the damage switch changes, so the (!!) prefix and the emphasis come from it alone.
    s.damageOn = 1;
    EXPECT_EQ(SteamTemperatureText(s).value, "(!!) 526.85 \xB0"
                                             "C");
    EXPECT_EQ(SteamTemperatureText(s).emphasis, ReadoutText::Emphasis::Warning);
    EXPECT_EQ(SedimentText(s).value, "(!!) 526.85 \xB0"
                                     "C");
    s.boilerGasTemperature = 773.15; // at the limit: no warning yet
    EXPECT_EQ(SteamTemperatureText(s).emphasis, ReadoutText::Emphasis::Plain);
}

TEST(EngineReadoutTexts, HealthContaminationFilterAndSeal) {
    using E = ReadoutText::Emphasis;
    EngineState s = AmbientState();
    // Captures s by reference, so each call leaves its integrity and burst flag behind for the
    // checks that follow.
    const auto health = [&](double integrity, uint8_t burst) {
        s.boilerIntegrity = integrity;
        s.burst = burst;
        return BoilerHealthText(s).value;
    };
    EXPECT_EQ(health(0.87654, 0), "87.65%");
    // The burst flag wins over the integrity, which would otherwise read 50.00%.
    EXPECT_EQ(health(0.5, 1), "RUPTURED");

    // The fraction times a million, rounded and grouped: 0.0123456 becomes 12,346. The warning
    // starts above 0.095, not at it, and NaN is shown as 0 without a warning.
    const struct {
        double contamination;
        const char* text;
        E emphasis;
    } contamination[] = {
        {0.0, "0 PPM", E::Plain},
        {0.0123456, "12,346 PPM", E::Plain},
        {0.0000005, "1 PPM", E::Plain}, // a half rounds away from zero
        {0.095, "95,000 PPM", E::Plain},
        {0.095001, "(!!) 95,001 PPM", E::Warning},
        {1.0, "(!!) 1,000,000 PPM", E::Warning},
        {std::numeric_limits<double>::quiet_NaN(), "0 PPM", E::Plain},
    };
    for (const auto& c : contamination) {
        s.waterContamination = c.contamination;
        const ReadoutText text = ContaminationText(s);
        EXPECT_EQ(text.value, c.text) << c.contamination;
        EXPECT_EQ(text.emphasis, c.emphasis) << c.contamination;
    }

    // A capture fraction of 0 gives NONE and Keep before health is looked at, although 0.01 would
    // otherwise warn. A health of 0.0949 shows as 9% and warns; exactly 0.1 does not.
    const struct {
        double capture, health;
        const char* text;
        E emphasis;
    } filter[] = {
        {0.0, 0.01, "NONE", E::Keep},
        {0.9, 0.0949, "(!!) HEALTH = 9%", E::Warning},
        {0.9, 0.1, "HEALTH = 10%", E::Plain},
        {0.9, 1.0, "HEALTH = 100%", E::Plain},
    };
    for (const auto& c : filter) {
        s.filterCaptureFraction = c.capture;
        s.filterRemaining = c.health;
        const ReadoutText text = WaterFilterText(s);
        EXPECT_EQ(text.value, c.text) << c.health;
        EXPECT_EQ(text.emphasis, c.emphasis) << c.health;
    }

    // The seal is shown with one decimal, so 0.2991 becomes 29.9%. It warns below 0.3, and at
    // exactly 0.3 the prefix is gone.
    s.pistonSealCondition = 0.2991;
    EXPECT_EQ(PistonSealText(s).value, "(!!) HEALTH = 29.9%");
    EXPECT_EQ(PistonSealText(s).emphasis, E::Warning);
    s.pistonSealCondition = 0.3;
    EXPECT_EQ(PistonSealText(s).value, "HEALTH = 30.0%");
}

} // namespace
