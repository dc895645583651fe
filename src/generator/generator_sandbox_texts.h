// Texts and picture choices of the generator sandbox's control panel, computed from plain values so that they
// can be checked without a scene. Main thread (pure functions).
#pragma once

#include <cstdint>
#include <string>

struct GeneratorSnapshot;

namespace GeneratorSandboxTexts {

// Unit texts in the game's character set: the degree sign and the middle dot are single bytes.
inline constexpr const char* kDegreesCelsius = " \xB0"
                                               "C";
inline constexpr const char* kNewtonMetres = " N\xB7"
                                             "M";
inline constexpr double kRadPerSecondPerRpm = 0.104719755;
inline constexpr double kGaugeFullScaleRpm = 1200.0;
inline constexpr double kNeedleStartAngle = 3.8397243543877777; // rad, 220 degrees at 0 rpm
inline constexpr double kNeedleEndAngle = -0.6981317007977778;  // rad, -40 degrees at full scale
inline constexpr double kEngagedThreshold = 0.2;                // a stick deeper than this is in gear
inline constexpr double kClutchSlipThreshold = 0.99;            // below this the coupling is shown slipping

// Below 1000 J in whole joules, below a million in KJ with 3 decimals, else in MJ with 6 decimals.
std::string FormatEnergy(double joules);
// "GEAR n 1:r" with the ratio to 2 significant digits while both sticks are in gear, else "NEUTRAL".
std::string TransmissionText(const GeneratorSnapshot& generator);
// The splitter's and the range's lines: their ratio and, while slipping, the clutch engagement.
std::string TransmissionDetail(const GeneratorSnapshot& generator);
// POWER values: watts with 3 decimals; the efficiency (0..1) as a percentage with 3 decimals.
std::string PowerText(double watts);
std::string EfficiencyText(double efficiency);
// Generator speed read-out: rpm with 2 decimals.
std::string SpeedText(double rpm);
// The speed gauge's needle target (0..1 of full scale) and angle (rad) at a needle position s.
double NeedleTarget(double rpm);
double NeedleAngle(double position);

// Sprite variants of the engine scene for the panel's settings.
int32_t InsulationLevel(double insulation);   // 0..3
int32_t FlywheelLevel(double flywheelMassKg); // 0..3
int32_t ExhaustLevel(double exhaustFlow);     // 0..4 (4: closed)

} // namespace GeneratorSandboxTexts
