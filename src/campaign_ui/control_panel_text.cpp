// Texts of the control panel's read-outs. Pure functions; any thread.
#include "campaign_ui/control_panel_text.h"

#include <cmath>

#include "campaign/campaign_math.h"
#include "campaign_ui/text_format.h"

namespace campaign_ui {

namespace {

constexpr double kFreezingK = 273.15;
constexpr const char* kDegreeSign = " \xB0"; // a space and the font's single-byte degree sign

} // namespace

std::string ApprovalText(double component) {
    return FormatSignedInt(RoundToWhole(100.0 * component));
}

std::string TemperatureText(double kelvin) {
    const int64_t celsius = RoundToWhole(kelvin - kFreezingK);
    // Dividing by 5/9 gives the absolute Fahrenheit scale, which 459.67 then shifts: 273.15 K
    // becomes 491.67, then 32. It starts from kelvin so the Celsius rounding does not carry over.
    const int64_t fahrenheit = RoundToWhole(kelvin / 0.5555555555555556 - 459.67);
    return std::to_string(celsius) + kDegreeSign + "C / " + std::to_string(fahrenheit) + kDegreeSign + "F";
}

// Precipitation picks the band and a boundary belongs to the wetter one: exactly 0.15 is already
// light rain or snow. Demon texts ignore the temperature.
const char* WeatherConditionText(double precipitation, double kelvin, double demonBlend) {
    const double e = campaign::Clamp01((kelvin - kFreezingK) / 3.0); // 0 at freezing, 1 from 3 C up
    const bool demon = demonBlend > 0.5;
    if (!(precipitation >= 0.01)) { // NaN reads as dry
        return demon ? "GRIM HEAT" : "CLEAR";
    }
    if (precipitation < 0.15) {
        return demon ? "EVIL VAPOR" : "PARTLY CLOUDY";
    }
    if (precipitation < 0.5) {
        if (demon) {
            return "SMOLDERING ASH";
        }
        // Mixed from 0.75 to 2.25 C: 274.65 K gives e = 0.5, so rain and snow.
        return e > 0.75 ? "LIGHT RAIN" : e < 0.25 ? "LIGHT SNOW" : "LIGHT RAIN AND SNOW";
    }
    if (demon) {
        return "HOT EMBERS";
    }
    return e > 0.75 ? "RAIN" : e < 0.25 ? "SNOW" : "RAIN AND SNOW";
}

std::string PerKwhText(double dollarsPerKwh) {
    return "$" + FormatFixed(dollarsPerKwh, 4);
}

std::string FuelCostText(double dollarsPerKwh) {
    // NaN fails the comparison and is formatted by PerKwhText.
    return dollarsPerKwh >= 10.0 ? "> $10.0000" : PerKwhText(dollarsPerKwh);
}

} // namespace campaign_ui
