// Interpolation and saved form of the generator sandbox's input record.
#include "generator/generator_sandbox_input.h"

#include "app/serializer.h"

#include <cfloat>

// Blends two panel records into the one the simulation reads, and moves a record to or from a
// save. Lerp follows two rules: continuous settings mix linearly, while switches and gear numbers
// jump at the midpoint. Serialize runs the same sequence of calls for saving and loading, so that
// sequence is the file layout. A new field needs a line in both methods, and in Serialize a
// version gate as well, so that older files still line up.
void GeneratorSandboxInput::Lerp(double x, const GeneratorSandboxInput& a, const GeneratorSandboxInput& b,
                                 GeneratorSandboxInput* out) {
    // Gives from at x = 0 and to at x = 1; a rotor mass going from 2.5 to 4.5 kg reads 3.0 at x =
    // 0.25.
    const auto blend = [x](double from, double to) { return (1.0 - x) * from + x * to; };
    out->rotorMass = blend(a.rotorMass, b.rotorMass);
    out->excitation = blend(a.excitation, b.excitation);
    out->clutchCapacity = blend(a.clutchCapacity, b.clutchCapacity);
    out->feedWaterTemperature = blend(a.feedWaterTemperature, b.feedWaterTemperature);
    out->feedWaterContamination = blend(a.feedWaterContamination, b.feedWaterContamination);
    out->ambientTemperature = blend(a.ambientTemperature, b.ambientTemperature);
    out->ambientPressure = blend(a.ambientPressure, b.ambientPressure);
    out->blowby = blend(a.blowby, b.blowby);
    out->insulation = blend(a.insulation, b.insulation);
    out->valveLeakage = blend(a.valveLeakage, b.valveLeakage);
    out->flywheelMass = blend(a.flywheelMass, b.flywheelMass);
    out->pistonFriction = blend(a.pistonFriction, b.pistonFriction);
    out->pistonMass = blend(a.pistonMass, b.pistonMass);
    out->exhaustFlow = blend(a.exhaustFlow, b.exhaustFlow);
    out->responsiveness = blend(a.responsiveness, b.responsiveness);
    out->smoothing = blend(a.smoothing, b.smoothing);
    out->rangeEngagement = blend(a.rangeEngagement, b.rangeEngagement);
    out->splitterEngagement = blend(a.splitterEngagement, b.splitterEngagement);

    // A mix of gear 1 and gear 3 would pass through gear 2, which was not selected, so these
    // fields are taken whole from one record. The tie at x = 0.5 goes to b.
    const GeneratorSandboxInput& nearer = x >= 0.5 ? b : a;
    out->damageEnabled = nearer.damageEnabled;
    out->masterEnable = nearer.masterEnable;
    out->waterLevelLoop = nearer.waterLevelLoop;
    out->inletFlowLoop = nearer.inletFlowLoop;
    out->waterTemperatureLoop = nearer.waterTemperatureLoop;
    out->steamPressureLoop = nearer.steamPressureLoop;
    out->reverserEngineLoop = nearer.reverserEngineLoop;
    out->reverserGeneratorLoop = nearer.reverserGeneratorLoop;
    out->brakeGeneratorLoop = nearer.brakeGeneratorLoop;
    out->brakeEngineLoop = nearer.brakeEngineLoop;
    out->dynamometerLoop = nearer.dynamometerLoop;
    out->rangeGear = nearer.rangeGear;
    out->splitterGear = nearer.splitterGear;
    out->speedReadoutPinned = nearer.speedReadoutPinned;
    out->excitationAccess = nearer.excitationAccess;
}

// The order differs from the struct's and must stay as it is, since no field names are passed with
// the values. The second argument of the doubles repeats the default in the header; change the two
// together.
void GeneratorSandboxInput::Serialize(Serializer& archive) {
    constexpr double kUnbounded = DBL_MAX;
    archive.SerializeDouble(rangeEngagement, 0.0, -kUnbounded, kUnbounded);
    archive.SerializeInt32(rangeGear, INT32_MIN, INT32_MAX);
    archive.SerializeInt32(splitterGear, INT32_MIN, INT32_MAX);
    archive.SerializeDouble(splitterEngagement, 0.0, -kUnbounded, kUnbounded);
    archive.SerializeBool(speedReadoutPinned);
    {
        // The braces end the gate right after its field. The fields that follow are not tied to
        // version 60 and must stay outside.
        Serializer::VersionGate gate(archive, 60);
        archive.SerializeDouble(clutchCapacity, 1.0, 0.0, 10.0);
    }
    archive.SerializeDouble(rotorMass, 2.5, 0.1, 1000.0);
    archive.SerializeDouble(excitation, 0.0, 0.0, 1.0);
    archive.SerializeDouble(feedWaterTemperature, 298.15, 273.15, 373.15);
    {
        Serializer::VersionGate gate(archive, 74);
        archive.SerializeDouble(feedWaterContamination, 0.0, 0.0, 0.1);
    }
    archive.SerializeDouble(ambientTemperature, 298.15, 233.15, 373.15);
    archive.SerializeDouble(ambientPressure, 101325.0, 10132.5, 405300.0);
    archive.SerializeDouble(pistonFriction, 0.1, 0.0, 2.0);
    archive.SerializeBool(damageEnabled);
    archive.SerializeDouble(blowby, 0.1, 0.0, 1.0);
    archive.SerializeDouble(valveLeakage, 0.1, 0.0, 1.0);
    archive.SerializeDouble(insulation, 0.95, 0.0, 1.0);
    archive.SerializeDouble(flywheelMass, 5.0, 0.5, 100.0);
    archive.SerializeDouble(pistonMass, 0.002, 0.002, 0.1);
    archive.SerializeDouble(exhaustFlow, 1.0, 0.0, 2.0);
    // These eight switches need no gate and form one run; the other two follow on their own
    // because their gates carry different versions.
    for (uint8_t* loop : {&masterEnable, &waterLevelLoop, &inletFlowLoop, &waterTemperatureLoop, &steamPressureLoop,
                          &reverserEngineLoop, &reverserGeneratorLoop, &brakeGeneratorLoop}) {
        archive.SerializeBool(*loop);
    }
    {
        Serializer::VersionGate gate(archive, 102);
        archive.SerializeBool(brakeEngineLoop);
    }
    {
        Serializer::VersionGate gate(archive, 98);
        archive.SerializeBool(dynamometerLoop);
    }
    archive.SerializeDouble(responsiveness, 1.0, 0.0, 10.0);
    archive.SerializeDouble(smoothing, 1.0, 0.0, 10.0);
    {
        Serializer::VersionGate gate(archive, 98);
        // Widened to 64 bits in the file: a negative state travels as its two's-complement pattern.
        uint64_t access = static_cast<uint64_t>(static_cast<int64_t>(excitationAccess));
        // For example, -1 travels as 2^64 - 1, and the casts below turn that back into -1. The
        // bounds span the full unsigned range so that such patterns fit.
        archive.SerializeUInt64(access, 0, UINT64_MAX);
        excitationAccess = static_cast<int32_t>(static_cast<int64_t>(access));
    }
}
