// Generator snapshot: clearing and interpolation (main thread, on copies).
#include "generator/generator_snapshot.h"

// Resets a snapshot to its defaults and blends two of them, with discrete gear data taken whole
// from one side and continuous values mixed linearly.
void GeneratorSnapshot::Clear() {
    *this = GeneratorSnapshot{};
}

void GeneratorSnapshot::Interpolate(double x, const GeneratorSnapshot& a, const GeneratorSnapshot& b,
                                    GeneratorSnapshot* out) {
    // Gear numbers and ratios come from the same record, so they always match each other; x = 0.5
    // already picks b.
    const GeneratorSnapshot& step = x >= 0.5 ? b : a;
    const auto lerp = [x](double from, double to) { return (1.0 - x) * from + x * to; };
    // Filled locally and copied last, so an out that aliases a or b is not overwritten mid-blend.
    GeneratorSnapshot result;
    result.gearIndex = step.gearIndex;
    result.rangeGear = step.rangeGear;
    result.splitterGear = step.splitterGear;
    result.rangeRatio = step.rangeRatio;
    result.splitterStep = step.splitterStep;
    result.transmissionRatio = step.transmissionRatio;
    result.rangeEngagement = lerp(a.rangeEngagement, b.rangeEngagement);
    result.splitterEngagement = lerp(a.splitterEngagement, b.splitterEngagement);
    result.energy = lerp(a.energy, b.energy);
    result.power = lerp(a.power, b.power);
    result.voltage = lerp(a.voltage, b.voltage);
    result.rotorAngle = lerp(a.rotorAngle, b.rotorAngle);
    result.splitterSlip = lerp(a.splitterSlip, b.splitterSlip);
    result.rangeSlip = lerp(a.rangeSlip, b.rangeSlip);
    *out = result;
}
