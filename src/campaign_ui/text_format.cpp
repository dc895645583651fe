// Number formatters of the campaign panels. Pure functions; any thread.
#include "campaign_ui/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace campaign_ui {

namespace {

// The largest whole magnitude written; exact as a double and well inside int64_t.
constexpr double kMaxWhole = 9.0e18;
constexpr double kFormatSecondsPerDay = 86400.0;
constexpr double kSecondsPerHour = 3600.0;

// NaN is caught before the clamp because std::clamp hands a NaN straight back, and casting that to
// int64_t is undefined.
double SaturateWhole(double value) {
    if (std::isnan(value)) {
        return 0.0;
    }
    return std::clamp(value, -kMaxWhole, kMaxWhole);
}

// Zero for negative or NaN durations, saturated above.
double DurationSeconds(double seconds) {
    // A NaN fails the comparison and so takes the zero branch along with negative durations.
    return (seconds > 0.0) ? std::min(seconds, kMaxWhole) : 0.0;
}

} // namespace

std::string FormatGrouped(int64_t value, std::string_view separator) {
    // The magnitude as unsigned, so the most negative value has one too.
    uint64_t magnitude = (value < 0) ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string groups;
    // Peels three digits at a time off the low end, so groups grows leftwards: 1005000 gives
    // ",000", then ",005,000", and the 1 left over is written unpadded.
    while (magnitude >= 1000) {
        const std::string group = std::to_string(magnitude % 1000);
        groups.insert(0, std::string(separator) + std::string(3 - group.size(), '0') + group);
        magnitude /= 1000;
    }
    return (value < 0 ? "-" : "") + std::to_string(magnitude) + groups;
}

int64_t TruncateToWhole(double value) {
    return static_cast<int64_t>(std::trunc(SaturateWhole(value)));
}

int64_t RoundToWhole(double value) {
    return static_cast<int64_t>(std::round(SaturateWhole(value)));
}

std::string FormatFixed(double value, int32_t decimals) {
    // 64 characters are ample: the longest result is a sign, 19 whole digits, the point and 9
    // decimals, so the conversion cannot run out of room.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), SaturateWhole(value), std::chars_format::fixed,
                                      std::clamp(decimals, 0, 9));
    std::string written(text, result.ptr);
    // True when only zeros, the point and a sign were written: -0.00001 with four decimals comes
    // out as "-0.0000" and loses its minus.
    const bool readsZero = written.find_first_not_of("-0.") == std::string::npos;
    if (readsZero && !written.empty() && written.front() == '-') {
        written.erase(0, 1);
    }
    return written;
}

std::string FormatMoney(double amountDollars, bool showPlus, bool showCents) {
    // Rounding to cents comes before the sign is chosen, so -0.004 becomes 0 cents and reads as $0
    // without a minus. The product is saturated again inside RoundToWhole, which caps amounts at
    // 9e16 dollars.
    const int64_t cents = RoundToWhole(SaturateWhole(amountDollars) * 100.0);
    std::string text = (cents < 0) ? "-" : (showPlus && cents != 0) ? "+" : "";
    const int64_t magnitude = (cents < 0) ? -cents : cents; // cents is within +-9e18, so this cannot overflow
    text += "$" + FormatGrouped(magnitude / 100, ",");
    if (showCents) {
        text += "." + FormatTwoDigits(magnitude % 100);
    }
    return text;
}

std::string FormatHoursMinutes(double seconds) {
    const double s = DurationSeconds(seconds);
    // Exactly two days still reads 48H 00M; 2.5 days rounds to 3 DAYS.
    if (s > 2.0 * kFormatSecondsPerDay) {
        return std::to_string(RoundToWhole(s / kFormatSecondsPerDay)) + " DAYS";
    }
    const int64_t hours = static_cast<int64_t>(s / kSecondsPerHour);
    const int64_t minutes = static_cast<int64_t>(std::fmod(s, kSecondsPerHour) / 60.0);
    return std::to_string(hours) + "H " + FormatTwoDigits(minutes) + "M";
}

std::string FormatDuration(double seconds) {
    const double s = DurationSeconds(seconds);
    // The remainders come from fmod, which is exact, so hours stay within 0..23 and minutes within 0..59 even
    // where s is too large for the subtraction of whole days to keep its fraction.
    const int64_t days = static_cast<int64_t>(s / kFormatSecondsPerDay);
    // For 273600 s, 3 days leave 14400 s, which is 4 hours.
    const int64_t hours = static_cast<int64_t>(std::fmod(s, kFormatSecondsPerDay) / kSecondsPerHour);
    const int64_t minutes = static_cast<int64_t>(std::fmod(s, kSecondsPerHour) / 60.0);
    return std::to_string(days) + "D " + FormatTwoDigits(hours) + "H " + FormatTwoDigits(minutes) + "M";
}

std::string FormatScaledUnits(double value, std::span<const std::string_view> unitNames, std::string_view separator,
                              int32_t minSteps, int32_t maxSteps) {
    const int32_t lastUnit = unitNames.empty() ? 0 : static_cast<int32_t>(unitNames.size()) - 1;
    int32_t steps = 0;
    // minSteps applies even to small values and takes precedence over maxSteps; lastUnit bounds
    // both, keeping the index valid. With minSteps 0, 2500000 is divided once and written as 2500
    // with the second unit. Negative values never pass the size test, so only minSteps scales
    // them.
    while (steps < lastUnit && ((value > 1.0e6 && steps < maxSteps) || steps < minSteps)) {
        value /= 1000.0;
        ++steps;
    }
    const std::string_view unit = unitNames.empty() ? std::string_view() : unitNames[steps];
    return FormatGrouped(TruncateToWhole(value), separator) + " " + std::string(unit);
}

std::string FormatTwoDigits(int64_t value) {
    std::string text = std::to_string(value);
    // The minus counts as a character, so -5 stays "-5".
    return (text.size() < 2) ? "0" + text : text;
}

std::string FormatSignedInt(int64_t n) {
    if (n == 0) {
        return "--";
    }
    // Only the plus is added here, since FormatGrouped writes the minus itself.
    return (n > 0 ? "+" : "") + FormatGrouped(n, "");
}

std::string FormatPrice(double x, bool isSigned) {
    const double v = SaturateWhole(x);
    const char* sign = "";
    if (isSigned && v <= -0.00005) {
        sign = "-";
    } else if (isSigned && v >= 0.00005) {
        sign = "+";
    }
    // The magnitude is formatted without its sign because the sign was chosen above; an unsigned
    // negative price therefore shows as positive.
    return sign + std::string("$") + FormatFixed(std::fabs(v), 4);
}

} // namespace campaign_ui
