// Texts of the control panel's read-outs: approval scores, temperatures, the weather condition and the per-kWh
// money values. Pure functions; any thread. Text uses the game font's bytes
// (the degree sign is the single byte 0xB0).
#pragma once

#include <string>

namespace campaign_ui {

// An approval component c (-1..1) as a signed score of 100 c rounded half away from zero: "+50", "-1" or "--".
std::string ApprovalText(double component);

// "C \xB0C / F \xB0F" of a temperature in kelvin, each rounded half away from zero: 300 K is "27 \xB0C / 80 \xB0F".
std::string TemperatureText(double kelvin);

// The weather condition from the precipitation level (0..1), the temperature (K) and the demon-mode blend (0..1);
// a demon blend above 0.5 gives the demon texts.
const char* WeatherConditionText(double precipitation, double kelvin, double demonBlend);

// "$" and a value per kWh with four decimals.
std::string PerKwhText(double dollarsPerKwh);

// The fuel cost per kWh as PerKwhText, or "> $10.0000" from $10 up.
std::string FuelCostText(double dollarsPerKwh);

} // namespace campaign_ui
