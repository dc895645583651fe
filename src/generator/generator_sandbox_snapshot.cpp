// Interpolation of the generator sandbox's state record.
#include "generator/generator_sandbox_snapshot.h"

// Blends two state records field by field into a third, with x = 0 giving a and x = 1 giving b. x
// is not clamped here, so a value outside 0..1 extrapolates the doubles.
void GeneratorSandboxSnapshot::Lerp(double x, const GeneratorSandboxSnapshot& a, const GeneratorSandboxSnapshot& b,
                                    GeneratorSandboxSnapshot* out) {
    const auto blend = [x](double from, double to) { return (1.0 - x) * from + x * to; };
    out->rotorSpeed = blend(a.rotorSpeed, b.rotorSpeed);
    out->outputPower = blend(a.outputPower, b.outputPower);
    out->ratedPower = blend(a.ratedPower, b.ratedPower);
    out->efficiency = blend(a.efficiency, b.efficiency);
    out->inputEnergy = blend(a.inputEnergy, b.inputEnergy);
    out->outputEnergy = blend(a.outputEnergy, b.outputEnergy);
    out->storedEnergy = blend(a.storedEnergy, b.storedEnergy);
    out->excitationLevel = blend(a.excitationLevel, b.excitationLevel);
    BodyPose::Lerp(x, a.enginePose, b.enginePose, &out->enginePose);
    GeneratorSnapshot::Interpolate(x, a.generator, b.generator, &out->generator);
    // An access state is a code: a blend of 0 and 4 would give numbers that mean something else.
    out->loadAccess = x >= 0.5 ? b.loadAccess : a.loadAccess;
}
