// Constants shared by the engine model's source files: physical constants, and the mechanism dimensions that
// both the mechanism and the steam circuit use. Header-only, any thread.
#pragma once

namespace varnholt {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr double kMolarMassWater = 0.01801528;          // kg/mol
constexpr double kWaterHeatCapacity = 4184.0;           // J/(kg K)
constexpr double kReferenceTemperature = 298.15;        // K, zero of the water's energy
constexpr double kSedimentDensity = 2159.9999999999995; // kg/m^3
constexpr double kFootPound = 1.355817456;              // N m per ft lbf
constexpr double kTwentyPsi = 137895.09579019158;       // Pa

// Boiler limits the thermodynamic step keeps, also the envelope of a loaded save.
constexpr double kFireboxHeatPerKelvin = 717.5062666683847; // J/(m^3 K)
constexpr double kFireboxHeatMaximum = 7012296.370090123;   // J/m^3
constexpr double kCoolestWater = -24.999000000000024;       // K relative to 298.15 (273.151 K)
constexpr double kHottestWater = 275.0;                     // K relative to 298.15 (573.15 K)
constexpr double kFillLimit = 0.998;                        // share of the vessel water and sediment may fill
// Lightest sediment with a temperature of its own. Below about 2e-15 kg the per-sample exchange with the water, the
// steam, the wall and the flame overshoots its heat capacity and its temperature runs away; a boiler flushed with
// clean water and boiled dry precipitates that little. A picogram is far above it: lighter sediment is a film at the
// water's temperature, and a loaded save's lighter sediment is none.
constexpr double kLightestHeatedSediment = 1e-12; // kg
// Smallest steam space the boiler keeps, well below the 0.2 % that overflow leaves above a full vessel.
constexpr double kMinimumSteamSpace = 1e-7; // m^3
constexpr double kFuelEnergy = 5.03e7;      // J/kg, the burner's fuel
// Limits of the gauges' slow trends, which the step clamps them to.
constexpr double kPressureTrendLimit = 1723.6886973773946;      // Pa/s (0.25 psi/s)
constexpr double kTemperatureTrendLimit = 0.25;                 // K/s
constexpr double kWaterVolumeTrendLimit = 1.666666666666667e-8; // m^3/s
// The ambient pressure the engine takes, from a near vacuum to four atmospheres; also a loaded save's envelope.
constexpr double kLowestAmbientPressure = 10.1325;   // Pa
constexpr double kHighestAmbientPressure = 405300.0; // Pa

// Fastest crank: the speed gauge's top of 7000 rpm, far above the governor (700 rpm, 4000 in demon mode).
constexpr double kFastestCrank = 733.038285; // rad/s

// Strongest burner fitted: the engine's own, also the campaign's best.
constexpr double kStrongestBurner = 1000.0; // W
// Fastest fuel burn: the strongest burner at full heat, tripled in demon mode; the smoothed fuel rate never passes it.
constexpr double kFastestFuelRate = 3.0 * kStrongestBurner / kFuelEnergy; // kg/s
// Longest a running total or the exhaust's wait for a revolution counts: a thousand years of simulated time.
constexpr double kLongestRun = 3.15576e10; // s

constexpr double kCrankCentreX = 0.134453;        // m
constexpr double kCrankCentreY = -0.0344;         // m
constexpr double kStroke = 0.019;                 // m
constexpr double kBoreRadius = 0.00714862;        // m
constexpr double kPistonTopAbovePin = 0.00725737; // m, piston top above the piston pin
constexpr double kValveAnchor = 0.011166;         // m, valve joint on the slide valve
constexpr double kGaugeZero = 0.01985;            // m, vessel height that the level gauges read as 0
constexpr double kValveFaceHeight = 0.027521;     // m, height of the slide valve's face

} // namespace varnholt
