// Texts and picture choices of the generator sandbox's control panel.
#include "generator/generator_sandbox_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "generator/generator_snapshot.h"

namespace GeneratorSandboxTexts {

namespace {

// Turns the panel's plain numbers into strings, a needle position and angle, and picture numbers.
// The formatters share Printf, which cuts a text at 63 characters. Both transmission texts use the
// same ratio format and engaged threshold, so they agree on when a stick is neutral.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "1:" and the ratio to 2 significant digits, e.g. "1:0.49".
std::string Ratio(double ratio) {
    return "1:" + Printf("%.2g", ratio);
}

std::string StickLine(const char* name, const char* neutral, double engagement, double ratio) {
    // Written as a negated comparison so that a NaN engagement also reads as neutral.
    if (!(engagement > kEngagedThreshold)) {
        return neutral;
    }
    std::string line = std::string(name) + Ratio(ratio);
    if (engagement < kClutchSlipThreshold) {
        line += " CLUTCH " + Printf("%.0f", engagement * 100.0) + "%";
    }
    return line;
}

} // namespace

std::string FormatEnergy(double joules) {
    // The unit is chosen before rounding, so 999.7 prints as "1000 J"; negative energies stay in
    // joules whatever their size.
    if (joules < 1000.0) {
        return Printf("%.0f", joules) + " J";
    }
    if (joules < 1000000.0) {
        return Printf("%.3f", joules / 1000.0) + " KJ";
    }
    return Printf("%.6f", joules / 1000000.0) + " MJ";
}

std::string TransmissionText(const GeneratorSnapshot& g) {
    if (g.rangeEngagement > kEngagedThreshold && g.splitterEngagement > kEngagedThreshold) {
        return "GEAR " + std::to_string(g.gearIndex + 1) + " " + Ratio(g.transmissionRatio);
    }
    return "NEUTRAL";
}

std::string TransmissionDetail(const GeneratorSnapshot& g) {
    return StickLine("SPLITTER: ", "SPLITTER NEUTRAL", g.splitterEngagement, g.splitterStep) + "\n" +
           StickLine("RANGE: ", "RANGE NEUTRAL", g.rangeEngagement, g.rangeRatio);
}

std::string PowerText(double watts) {
    return Printf("%.3f", watts) + " W";
}

std::string EfficiencyText(double efficiency) {
    return Printf("%.3f", efficiency * 100.0) + "%";
}

std::string SpeedText(double rpm) {
    return Printf("%.2f", rpm) + " RPM";
}

double NeedleTarget(double rpm) {
    const double s = rpm / kGaugeFullScaleRpm;
    // 600 rpm gives 0.5 and 1500 rpm stops at 1; a speed that is not finite rests the needle at 0.
    return std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : 0.0;
}

double NeedleAngle(double position) {
    // The angle falls as speed rises: position 0.5 gives about 1.571 rad, 90 degrees.
    return (1.0 - position) * kNeedleStartAngle + position * kNeedleEndAngle;
}

int32_t InsulationLevel(double insulation) {
    return insulation < 0.25 ? 0 : insulation < 0.5 ? 1 : insulation < 0.75 ? 2 : 3;
}

int32_t FlywheelLevel(double flywheelMassKg) {
    return flywheelMassKg < 2.5 ? 0 : flywheelMassKg < 10.0 ? 1 : flywheelMassKg < 25.0 ? 2 : 3;
}

int32_t ExhaustLevel(double exhaustFlow) {
    if (exhaustFlow <= 0.0) {
        return 4;
    }
    // Exactly 1.5 still belongs to level 2, while 0.5 and 1.0 start the next level.
    return exhaustFlow < 0.5 ? 0 : exhaustFlow < 1.0 ? 1 : exhaustFlow <= 1.5 ? 2 : 3;
}

} // namespace GeneratorSandboxTexts
