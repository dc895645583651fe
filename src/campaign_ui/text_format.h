// Number formatters of the campaign panels: grouped integers, money, prices, signed scores, countdowns,
// durations and scaled units. Pure functions; any thread.
//
// Every formatter takes any input: NaN counts as 0, infinities and values beyond about 9e18 (whole units)
// saturate there, so no conversion to an integer is ever out of range.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace campaign_ui {

// The decimal digits of value in groups of three, the separator between groups; the most significant group is
// unpadded, the others zero-padded. A negative value is written with a leading "-". 1005 with "," is "1,005".
std::string FormatGrouped(int64_t value, std::string_view separator);

// value truncated toward zero to a whole number; NaN gives 0 and the result saturates at +-9e18.
int64_t TruncateToWhole(double value);

// value rounded to the nearest whole number, halves away from zero; NaN gives 0, saturating at +-9e18.
int64_t RoundToWhole(double value);

// value in fixed-point notation with the given number of decimals (0..9), without exponent; a result that
// reads as zero has no minus sign. NaN is written as 0, infinities saturate.
std::string FormatFixed(double value, int32_t decimals);

// Dollars rounded to whole cents: "-" when negative, else "+" when showPlus and not zero, then "$", the grouped
// whole dollars and, with showCents, "." and two digits of cents. (1234.5, no, yes) is $1,234.50.
std::string FormatMoney(double amountDollars, bool showPlus, bool showCents);

// Countdown in game seconds: above two days the nearest whole number of days and " DAYS"; otherwise the whole
// hours, "H ", two-digit whole minutes and "M" (5400 s is 1H 30M). A negative or NaN time reads 0H 00M.
std::string FormatHoursMinutes(double seconds);

// Whole days, hours and minutes of a duration in seconds: 273600 s is 3D 04H 00M. A negative or NaN duration
// reads 0D 00H 00M.
std::string FormatDuration(double seconds);

// Divides value by 1000 while it is above 1,000,000 (at most maxSteps times), and at least minSteps times; then
// writes its whole part grouped with the separator, " " and the unit name of the steps taken. The steps never go
// past the last unit name; with no unit names nothing follows the number but the space.
std::string FormatScaledUnits(double value, std::span<const std::string_view> unitNames, std::string_view separator,
                              int32_t minSteps, int32_t maxSteps);

// value written with at least two digits, a leading zero below 10 ("07", "12").
std::string FormatTwoDigits(int64_t value);

// "--" for 0, else the number with its sign ("+50", "-1").
std::string FormatSignedInt(int64_t n);

// A sign, "$" and |x| with four decimals. With isSigned the sign is "-" from x <= -0.00005 and "+" from
// x >= 0.00005 (a value that rounds to zero has none); unsigned prices have no sign at all.
std::string FormatPrice(double x, bool isSigned);

} // namespace campaign_ui
