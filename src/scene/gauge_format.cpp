// Locale-independent number texts of the engine scene's gauges and read-outs.
#include "scene/gauge_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

void AppendFixed(double x, int decimals, std::string* out) {
    char text[400]; // the widest double in fixed notation (about 310 digits) plus the decimals
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, std::clamp(decimals, 0, 17));
    out->append(text, r.ptr);
}

std::string FormatFixed(double x, int decimals) {
    std::string text;
    AppendFixed(x, decimals, &text);
    return text;
}

void AppendGrouped(int32_t value, char separator, std::string* out) {
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, std::max(value, 0));
    const int count = static_cast<int>(r.ptr - digits);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            out->push_back(separator);
        }
        out->push_back(digits[i]);
    }
}

void FormatGaugePressure(double p, double p0, std::string* out) {
    constexpr double kZeroBand = 6.894754789509578; // Pa, a thousandth of a psi
    if (std::fabs(p - p0) < kZeroBand) {
        out->append("0 PSI");
    } else if (p >= p0) {
        AppendFixed((p - p0) / kPascalPerPsi, 2, out);
        out->append(" PSI");
    } else {
        AppendFixed((p0 - p) / kPascalPerInHg, 2, out);
        out->append(" IN HG (VACUUM)");
    }
}
