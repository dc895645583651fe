// Where the engine scene's needles point: each gauge value maps to a dial position (0..1 across the dial, kept
// within that by the needle's follower) and a dial position to a needle angle (rad, counter-clockwise from +x).
// Pure functions; any thread.
#pragma once

constexpr double kRadPerSecPerRpm = 0.104719755;
constexpr double kPressureFullScalePa = 2413164.1763283527; // 350 psi gauge
constexpr double kSpeedFullScale = 73.3038285;              // rad/s, 700 rpm outside demon mode

// Main dials: 220 degrees at 0 down to -40 degrees at 1.
double DialAngle(double s);
// Rate dials: 180 degrees at 0, straight up at 0.5, 0 degrees at 1.
double RateDialAngle(double s);
// The whistle handle: 0 at rest, -25.7 degrees fully open.
double WhistleHandleAngle(double s);

// Gauge pressure 0..350 psi on the upper 7/8 of the dial, a vacuum of 30 inHg..0 on the lower 1/8 (Pa).
double PressureDialPosition(double pressurePa, double ambientPa);
// The rupture pressure on the same scale, held to 0..350 psi.
double LimitDialPosition(double rupturePa, double ambientPa);
double PressureRateDialPosition(double paPerSecond);        // +-0.25 psi/s across the dial
double WaterTemperatureDialPosition(double kelvin);         // 0..300 degrees C, clamped
double WaterTemperatureRateDialPosition(double kPerSecond); // +-0.25 K/s across the dial
double SteamTemperatureDialPosition(double kelvin);         // 0..600 degrees C
double LevelDialPosition(double volumeM3);                  // 0..80 CC
double LevelRateDialPosition(double m3PerSecond);           // +-1 CC/min across the dial
double FlowDialPosition(double m3PerSecond);                // +-8 CC/min across the dial, zero straight up
// The speed dial spans 0..700 rpm, widened tenfold as the demon-mode factor (0..1) goes to 1 (rad/s).
double SpeedFullScale(double demonFactor);
double SpeedDialPosition(double speed, double demonFactor);
