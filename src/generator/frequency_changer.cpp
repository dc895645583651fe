// The frequency changer's step, saving and snapshot.
//
// With f the generator's frequency, f_top its band top (70 Hz) and L the limit:
//   exit blend  b = clamp((L + 10 - f) / 10, 0, 1) for f >= f_top, else 0   (1 up to L, 0 from L + 10)
//   entry ramp  g = clamp((f - 40) / 10, 0, 1) - clamp(2 (f - 70), 0, 1)     (0 below 40, 1 from 50 to 70)
//   output frequency = ((1 - g) f + 60 g) (1 - b) + 60 b
// The voltage is the generator's up to f_top, 120 V from f_top to L, and blends back to the generator's over
// the 10 Hz above L.
#include "generator/frequency_changer.h"

#include "app/serializer.h"
#include "generator/generator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int32_t kStateVersion = 70;
constexpr int32_t kFlagsVersion = 93;
constexpr double kEntryStart = 40.0;       // Hz
constexpr double kEntryWidth = 10.0;       // Hz
constexpr double kBandTopRampSlope = 2.0;  // per Hz: the ramp falls to 0 over 0.5 Hz above 70 Hz
constexpr double kBandTopRampStart = 70.0; // Hz

double GeneratorVoltage(const Generator& generator) {
    return generator.VoltageAtSpeed(std::abs(generator.filteredSpeed));
}

} // namespace

void FrequencyChanger::SetLimit(double hz) {
    limit = std::isnan(hz) ? kDefaultLimit : std::clamp(hz, kMinimumLimit, kMaximumLimit);
}

void FrequencyChanger::Update() {
    if (generator == nullptr) {
        return;
    }
    const double f = generator->Frequency();
    const double top = generator->BandTopFrequency();
    const double b = (f >= top) ? std::clamp((limit + kExitBlendWidth - f) / kExitBlendWidth, 0.0, 1.0) : 0.0;
    const double g = std::clamp((f - kEntryStart) / kEntryWidth, 0.0, 1.0) -
                     std::clamp(kBandTopRampSlope * (f - kBandTopRampStart), 0.0, 1.0);
    outputFrequency = ((1.0 - g) * f + g * kGridFrequency) * (1.0 - b) + kGridFrequency * b;
    smoothedOutputFrequency =
        (1.0 - smoothingCoefficient) * smoothedOutputFrequency + smoothingCoefficient * outputFrequency;

    converting = 0;
    overLimit = 0;
    outOfRange = 0;
    if (f <= top) {
        outputVoltage = GeneratorVoltage(*generator);
    } else if (f <= limit) {
        outputVoltage = kGridVoltage;
        converting = 1;
    } else {
        outputVoltage = GeneratorVoltage(*generator) * (1.0 - b) + kGridVoltage * b;
        converting = 1;
        overLimit = 1;
        outOfRange = (b == 0.0) ? 1 : 0;
    }
}

void FrequencyChanger::Serialize(Serializer& archive) {
    Serializer::VersionGate state(archive, kStateVersion);
    archive.SerializeDouble(outputFrequency, 0.0, -DBL_MAX, DBL_MAX);
    archive.SerializeDouble(smoothedOutputFrequency, 0.0, -DBL_MAX, DBL_MAX);
    // A save can never widen the window past the part range or invert it.
    archive.SerializeDouble(limit, kDefaultLimit, kMinimumLimit, kMaximumLimit);
    archive.SerializeDouble(outputVoltage, 0.0, -DBL_MAX, DBL_MAX);
    Serializer::VersionGate flags(archive, kFlagsVersion);
    archive.SerializeBool(converting);
    archive.SerializeBool(overLimit);
    archive.SerializeBool(outOfRange);
}

void FrequencyChanger::FillSnapshot(FrequencyChangerSnapshot& snapshot) const {
    snapshot.limitFrequency = limit;
    snapshot.outputVoltage = outputVoltage;
    snapshot.outputFrequency = smoothedOutputFrequency;
    snapshot.converting = converting;
    snapshot.overLimit = overLimit;
    snapshot.outOfRange = outOfRange;
    if (generator == nullptr) {
        snapshot.generatorVoltage = 0.0;
        snapshot.generatorFrequency = 0.0;
        snapshot.generatorPower = 0.0;
        snapshot.outputPower = 0.0;
        return;
    }
    snapshot.generatorVoltage = GeneratorVoltage(*generator);
    snapshot.generatorFrequency = generator->Frequency();
    snapshot.generatorPower = generator->smoothedPower;
    snapshot.outputPower =
        (snapshot.generatorVoltage != 0.0) ? snapshot.generatorPower * outputVoltage / snapshot.generatorVoltage : 0.0;
}
