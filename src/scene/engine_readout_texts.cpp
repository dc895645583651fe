// Read-out texts of the engine scene.
#include "scene/engine_readout_texts.h"

#include "scene/gauge_dials.h"
#include "scene/gauge_format.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds the strings of the engine read-outs from one EngineState. Each public function fills a
// fresh ReadoutText from the state it is given and keeps nothing between calls, so they can run in
// any order. The formatting helpers append, so prefixes, numbers and units have to be written in
// the order they are read. Texts that pass through SetWarning come out Plain or Warning; the
// others leave the emphasis at Keep.
constexpr double kZeroCelsius = 273.15; // K
constexpr double kCubicMetresPerCc = 1.0000000000000002e-6;
// One CC per minute is 1e-6 m^3 over 60 s, so dividing a flow in m^3/s by this gives CC per
// minute.
constexpr double kCcPerMinute = 1.666666666666667e-8; // m^3/s
// The literal is split because a hex escape takes every hex digit after it: joined up, the C would
// be read as part of the escape.
constexpr const char* kDegreesCelsius = " \xB0"
                                        "C"; // the font's degree glyph is the single byte 0xB0
constexpr const char* kWarning = "(!!) ";

// "x.xx unit", the value floored at 0.
void AppendNonNegative(double x, const char* unit, std::string* out) {
    // A reading just below zero shows "0.00" instead of a negative number; a NaN passes through
    // max unchanged and prints as "nan".
    AppendFixed(std::max(x, 0.0), 2, out);
    out->append(unit);
}

// Starts a value with the warning prefix when `warn`, and sets the emphasis to match.
void SetWarning(bool warn, ReadoutText* text) {
    text->emphasis = warn ? ReadoutText::Emphasis::Warning : ReadoutText::Emphasis::Plain;
    // This assigns rather than appends, so SetWarning has to run before anything else is written
    // to value.
    if (warn) {
        text->value = kWarning;
    }
}

// "x.xx °C", with its warning above the temperature limit while damage is active.
ReadoutText TemperatureText(double kelvin, const EngineState& s) {
    ReadoutText text;
    // The limit is compared in kelvin, before the conversion, and strictly: a temperature exactly
    // at the limit stays plain.
    SetWarning(kelvin > s.damageTemperature && s.damageOn != 0, &text);
    AppendFixed(kelvin - kZeroCelsius, 2, &text.value);
    text.value += kDegreesCelsius;
    return text;
}

// "HEALTH = x%" with its warning below `threshold` (health 0..1).
ReadoutText HealthText(double health, double threshold, int decimals) {
    ReadoutText text;
    SetWarning(health < threshold, &text);
    text.value += "HEALTH = ";
    AppendFixed(health * 100.0, decimals, &text.value);
    text.value += "%";
    return text;
}

} // namespace

ReadoutText BoilerPressureText(const EngineState& s) {
    const double p0 = s.ambientPressure;
    ReadoutText text;
    FormatGaugePressure(s.boilerPressure, p0, &text.value);
    // With damage active the limit takes the first line and the marker moves to a second, so the
    // line count has to be raised along with the newline.
    if (s.damageOn != 0) {
        text.secondValue = "LIMIT ";
        FormatGaugePressure(s.burstPressure, p0, &text.secondValue);
        text.secondValue += "\n";
        text.secondValueLines = 2;
    }
    text.secondValue += "MARKER ";
    // The target is held relative to ambient, while the formatter expects an absolute pressure and
    // subtracts p0 itself; hence p0 is added first.
    FormatGaugePressure(p0 + s.pressureTarget, p0, &text.secondValue);
    return text;
}

ReadoutText WaterTemperatureText(const EngineState& s) {
    ReadoutText text;
    AppendNonNegative(s.waterTemperature - kZeroCelsius, kDegreesCelsius, &text.value);
    text.secondValue = "MARKER ";
    AppendNonNegative(s.waterTemperatureTarget - kZeroCelsius, kDegreesCelsius, &text.secondValue);
    return text;
}

ReadoutText WaterLevelText(const EngineState& s) {
    ReadoutText text;
    AppendNonNegative(s.boilerFillVolume / kCubicMetresPerCc, " CC", &text.value);
    text.secondValue = "MARKER ";
    AppendNonNegative(s.waterLevelTarget / kCubicMetresPerCc, " CC", &text.secondValue);
    return text;
}

ReadoutText InletFlowText(const EngineState& s) {
    ReadoutText text;
    // Unlike its marker, the inflow is not floored, so a negative flow keeps its sign.
    AppendFixed(s.waterInflow / kCcPerMinute, 2, &text.value);
    text.value += " CC / MIN";
    text.secondValue = "MARKER ";
    AppendNonNegative(s.inflowTarget / kCcPerMinute, " CC / MIN", &text.secondValue);
    return text;
}

ReadoutText SteamTemperatureText(const EngineState& s) {
    return TemperatureText(s.boilerGasTemperature, s);
}

ReadoutText EngineSpeedText(const EngineState& s) {
    ReadoutText text;
    AppendFixed(s.engineSpeed / kRadPerSecPerRpm, 2, &text.value);
    text.value += " RPM\n(MAX) ";
    AppendFixed(s.maximumSpeed / kRadPerSecPerRpm, 2, &text.value);
    text.value += " RPM";
    text.secondValue = "MARKER ";
    AppendFixed(s.speedTarget / kRadPerSecPerRpm, 2, &text.secondValue);
    text.secondValue += " RPM\n";
    return text;
}

ReadoutText BoilerHealthText(const EngineState& s) {
    ReadoutText text;
    // The rupture flag takes precedence: once it is set, the remaining integrity is not shown.
    if (s.burst != 0) {
        text.value = "RUPTURED";
    } else {
        AppendFixed(s.boilerIntegrity * 100.0, 2, &text.value);
        text.value += "%";
    }
    return text;
}

ReadoutText SedimentText(const EngineState& s) {
    ReadoutText text = TemperatureText(s.sedimentTemperature, s);
    text.secondValue = "MASS ";
    // Kilograms to grams: 0.0025 gives "MASS 2.500 G".
    AppendFixed(s.sedimentMass / 0.001, 3, &text.secondValue);
    text.secondValue += " G\n";
    return text;
}

ReadoutText ContaminationText(const EngineState& s) {
    ReadoutText text;
    // Tests the raw fraction, before it is clamped: anything above 95,000 PPM warns, while a NaN
    // compares false and stays plain.
    SetWarning(s.waterContamination > 0.095, &text);
    // Parts per million, halves away from zero; held to 0..1 so the count always fits (a non-number reads 0).
    const double fraction = std::isfinite(s.waterContamination) ? std::clamp(s.waterContamination, 0.0, 1.0) : 0.0;
    const double ppm = fraction * 1000000.0;
    // Rounding comes before the cast, which would otherwise truncate: 0.0123456 is 12345.6 ppm and
    // shows as "12,346 PPM".
    AppendGrouped(static_cast<int32_t>(std::round(ppm)), ',', &text.value);
    text.value += " PPM";
    return text;
}

ReadoutText WaterFilterText(const EngineState& s) {
    // The model publishes a capture fraction of 0 when no filter is fitted.
    if (s.filterCaptureFraction == 0.0) {
        ReadoutText text;
        text.value = "NONE";
        return text;
    }
    // The warning looks at the unrounded value, so 0.096 reads "10%" and still carries the prefix.
    return HealthText(s.filterRemaining, 0.1, 0);
}

ReadoutText PistonSealText(const EngineState& s) {
    return HealthText(s.pistonSealCondition, 0.3, 1);
}
