// The campaign panels' number formatters: the worked examples and inputs no panel should ever get.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "campaign_ui/text_format.h"

namespace campaign_ui {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::string_view kEnergyUnits[] = {"KWH", "MWH"};

struct Case {
    std::string written;
    const char* expected;
};

void ExpectAll(const std::vector<Case>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].written, cases[i].expected) << "case " << i;
    }
}

TEST(TextFormat, WorkedExamples) {
    ExpectAll({
        {FormatGrouped(1005, ","), "1,005"},
        {FormatGrouped(1234567, ","), "1,234,567"},
        {FormatGrouped(0, ","), "0"},
        {FormatGrouped(1000000, " "), "1 000 000"},
        {FormatMoney(1234.5, false, true), "$1,234.50"},
        {FormatMoney(-0.5, false, true), "-$0.50"},
        {FormatMoney(300, true, false), "+$300"},
        {FormatMoney(0.0, true, true), "$0.00"},    // zero has no plus
        {FormatMoney(-0.004, true, true), "$0.00"}, // rounds to zero cents: no sign
        {FormatMoney(12.5, true, true), "+$12.50"},
        {FormatMoney(1000.0, false, false), "$1,000"},
        {FormatHoursMinutes(5400), "1H 30M"},
        {FormatHoursMinutes(3599), "0H 59M"},
        {FormatHoursMinutes(172800), "48H 00M"}, // exactly two days is not above two days
        {FormatHoursMinutes(259200), "3 DAYS"},
        {FormatHoursMinutes(172801), "2 DAYS"},
        {FormatDuration(273600), "3D 04H 00M"},
        {FormatDuration(0), "0D 00H 00M"},
        {FormatDuration(86399.9), "0D 23H 59M"},
        {FormatScaledUnits(2500000, kEnergyUnits, ",", 0, 1), "2,500 MWH"},
        {FormatScaledUnits(999999.9, kEnergyUnits, ",", 0, 1), "999,999 KWH"},
        {FormatScaledUnits(5.0e12, kEnergyUnits, ",", 0, 1), "5,000,000,000 MWH"}, // stops at maxSteps
        {FormatScaledUnits(1500, kEnergyUnits, ",", 1, 1), "1 MWH"},               // minSteps forces a step
        {FormatSignedInt(0), "--"},
        {FormatSignedInt(50), "+50"},
        {FormatSignedInt(-1), "-1"},
        {FormatPrice(0.00004, true), "$0.0000"},
        {FormatPrice(-0.05, true), "-$0.0500"},
        {FormatPrice(0.1, true), "+$0.1000"},
        {FormatPrice(-0.05, false), "$0.0500"},
        {FormatFixed(-0.00001, 4), "0.0000"}, // no "-0.0000"
        {FormatFixed(26.5, 0), "26"},
    });
}

// Negative, NaN, infinite and huge inputs give readable text; under the sanitizers they also prove that no
// conversion to an integer goes out of range.
TEST(TextFormat, OutOfRangeInputsStayDefined) {
    ExpectAll({
        {FormatGrouped(-1234567, ","), "-1,234,567"},
        {FormatGrouped(std::numeric_limits<int64_t>::min(), ","), "-9,223,372,036,854,775,808"},
        {FormatGrouped(std::numeric_limits<int64_t>::max(), ""), "9223372036854775807"},
        {FormatMoney(kNan, true, true), "$0.00"},
        {FormatMoney(kInf, false, false), "$90,000,000,000,000,000"},
        {FormatMoney(-kInf, false, false), "-$90,000,000,000,000,000"},
        {FormatMoney(1.0e300, false, true), "$90,000,000,000,000,000.00"},
        {FormatHoursMinutes(-60), "0H 00M"},
        {FormatHoursMinutes(kNan), "0H 00M"},
        {FormatHoursMinutes(kInf), "104166666666667 DAYS"},
        {FormatDuration(-1), "0D 00H 00M"},
        {FormatDuration(kNan), "0D 00H 00M"},
        {FormatDuration(1.0e300), "104166666666666D 16H 00M"},
        {FormatScaledUnits(-2500000, kEnergyUnits, ",", 0, 1), "-2,500,000 KWH"},
        {FormatScaledUnits(kNan, kEnergyUnits, ",", 0, 1), "0 KWH"},
        {FormatScaledUnits(kInf, kEnergyUnits, ",", 0, 1), "9,000,000,000,000,000,000 MWH"},
        {FormatScaledUnits(3.0e9, kEnergyUnits, ",", 0, 5), "3,000,000 MWH"}, // steps stop at the last unit
        {FormatScaledUnits(3.0e9, {}, ",", 0, 5), "3,000,000,000 "},
        {FormatSignedInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {FormatPrice(kNan, true), "$0.0000"},
        {FormatPrice(-kInf, true), "-$9000000000000000000.0000"},
        {FormatFixed(kInf, 2), "9000000000000000000.00"},
    });
    EXPECT_EQ(TruncateToWhole(-2.7), -2);
    EXPECT_EQ(RoundToWhole(-2.5), -3); // halves away from zero
    EXPECT_EQ(RoundToWhole(kNan), 0);
}

} // namespace
} // namespace campaign_ui
