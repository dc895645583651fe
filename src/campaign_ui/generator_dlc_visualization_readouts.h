// The campaign scene's read-out texts, needle targets and the engine-part pictures, computed from plain values so
// that they can be checked without a scene. Main thread (pure functions).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "campaign/parts_model.h"

struct FrequencyChangerSnapshot;
struct GeneratorSnapshot;

namespace campaign {

// MAGICAL ENERGY MULTIPLIER: the frequency changer's output (W, 3 decimals) and the town's power (KW, whole).
std::string MultiplierText(double converterOutputW, double deliveredW);
// FREQUENCY CHANGER: power and frequency in and out, and the share lost (0 while nothing goes in).
std::string ConverterText(const FrequencyChangerSnapshot& converter);
// TRANSMISSION's detail lines: the splitter's step with 2 decimals and the range's ratio to 2 significant digits,
// each with its clutch engagement while the coupling slips, or the stage's NEUTRAL.
std::string TransmissionDetailText(const GeneratorSnapshot& generator);
// The limit needle on the speed gauge's scale, 0..1: a limit of f Hz stands where f x 10 rpm would (600 rpm
// gives 60 Hz on a 1200 rpm scale). Broken values rest at 0.
double LimitNeedleTarget(double limitHz);
// The difficulty logo's model for difficulty 0..3; null for anything else (the logo keeps its model).
const char* DifficultyLogoModel(int32_t difficulty);

// One call of the engine-part pictures: which setter, with which value (a level, or 0/1 for a highlight, or the
// transmission case's interaction state).
enum class PartVisual : int32_t {
    BurnerLevel,
    BurnerHighlight,
    InsulationLevel,
    InsulationHighlight,
    BoilerLevel,
    BoilerHighlight,
    WaterLevelMarker,
    WaterLevelHighlight,
    WaterFilterLevel,
    WaterFilterHighlight,
    FlywheelLevel,
    FlywheelHighlight,
    PistonRingLevel,
    PistonRingHighlight,
    ExhaustLevel,
    ExhaustHighlight,
    FrequencyChangerRating,
    FrequencyChangerHighlight,
    GeneratorHighlight,
    TransmissionCase,
};
struct PartVisualCall {
    PartVisual visual;
    int32_t value;
};
inline constexpr int32_t kPartVisualCalls = 20;
// The calls in the order they are made: a part being installed lights its picture; the boiler, the piston ring
// and the water filter also light while being repaired.
std::array<PartVisualCall, kPartVisualCalls> ComputePartVisuals(const PartsSnapshot& parts);

} // namespace campaign
