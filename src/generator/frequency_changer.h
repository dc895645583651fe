// The converter between the campaign's generator and the town's grid: inside a window of generator frequencies
// it delivers 60 Hz at 120 V, outside it the generator's own frequency and voltage pass through, with blends at
// the window's edges. Simulation thread only.
#pragma once

#include <cstdint>

class Generator;
class Serializer;

// The converter's part of the campaign snapshot. Plain data; its layout is part of the snapshot record.
struct FrequencyChangerSnapshot {
    double limitFrequency = 0.0;     // Hz
    double generatorVoltage = 0.0;   // V, the generator's voltage at its filtered speed
    double outputVoltage = 0.0;      // V
    double generatorFrequency = 0.0; // Hz
    double outputFrequency = 0.0;    // Hz, smoothed
    double generatorPower = 0.0;     // W, the generator's smoothed power
    double outputPower = 0.0;        // W, generator power scaled by output over generator voltage
    uint8_t reserved[8] = {};        // never written
    uint8_t converting = 0;
    uint8_t overLimit = 0;
    uint8_t outOfRange = 0;
};
static_assert(sizeof(FrequencyChangerSnapshot) == 7 * 8 + 8 + 8, "seven doubles, eight reserved bytes, three flags");

class FrequencyChanger {
public:
    static constexpr double kGridFrequency = 60.0;  // Hz
    static constexpr double kGridVoltage = 120.0;   // V
    static constexpr double kDefaultLimit = 90.0;   // Hz
    static constexpr double kMinimumLimit = 70.0;   // Hz: the generator's band top; the window never inverts
    static constexpr double kMaximumLimit = 120.0;  // Hz: the best part level
    static constexpr double kExitBlendWidth = 10.0; // Hz above the limit
    static constexpr double kSmoothingCoefficient = 0.0014227315241205408; // 10 Hz at 44100 Hz

    // One step, once per audio sample right after the generator's electrical step. Reads only the generator;
    // nothing happens without one.
    void Update();
    // Saved state: from version 70 the two frequencies, the limit (clamped to the part range, 90 by default) and
    // the output voltage; from version 93 the three flags. An older save leaves everything as it was.
    void Serialize(Serializer& archive);
    // Copies the state and the generator's figures into the snapshot (generator figures 0 without a generator).
    void FillSnapshot(FrequencyChangerSnapshot& snapshot) const;
    // The upper end of the conversion window (Hz), clamped to kMinimumLimit..kMaximumLimit; a value that is not a
    // number gives kDefaultLimit.
    void SetLimit(double hz);

    double outputVoltage = 0.0;           // V, what the grid receives
    double outputFrequency = 0.0;         // Hz
    double smoothedOutputFrequency = 0.0; // Hz
    double smoothingCoefficient = kSmoothingCoefficient;
    double rate = 44100.0;          // Hz, the rate the coefficient is computed for
    uint8_t converting = 0;         // above the generator's band top: the converter supplies 120 V
    uint8_t overLimit = 0;          // above the limit
    uint8_t outOfRange = 0;         // 10 Hz or more above the limit: the converter no longer helps at all
    double limit = kDefaultLimit;   // Hz, upper end of the conversion window (written through SetLimit)
    Generator* generator = nullptr; // not owned; set by the owner at world set-up
};
