// Calendar texts of the campaign. Pure functions; any thread.
#include "campaign_ui/calendar_text.h"

#include <algorithm>
#include <cmath>

#include "campaign/campaign_math.h"
#include "campaign_ui/text_format.h"

namespace campaign_ui {

namespace {

// Formats game time as dates and clock times. Both date functions reduce their input to a day
// number and share SplitDay, so the control panel and the letters agree on season, day and year.
// The clock text is separate and works on the hour of the day alone.
constexpr double kSecondsPerDay = 86400.0;
constexpr int64_t kDaysPerSeason = 5;
constexpr int64_t kDaysPerYear = 20;

// Floored division and modulo, so days before the start fall into the previous year.
int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so 1 is taken off when there is a remainder and the
    // signs differ: -1 / 20 gives 0, corrected to -1.
    return (a / b) - (((a % b != 0) && ((a < 0) != (b < 0))) ? 1 : 0);
}
int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

// Day of the year 0..19 and year from 1 of a day number.
struct CalendarDay {
    int64_t season;      // 0..3
    int64_t dayOfSeason; // 1..5
    int64_t year;        // from 1
};
CalendarDay SplitDay(int64_t day) {
    const int64_t dayOfYear = FloorMod(day, kDaysPerYear);
    // Day 27 is day 7 of its year: season 1, day 3, year 2. Day -1 becomes season 3, day 5, year
    // 0.
    return {dayOfYear / kDaysPerSeason, dayOfYear % kDaysPerSeason + 1, FloorDiv(day, kDaysPerYear) + 1};
}

} // namespace

std::string CalendarDateText(double clockSeconds) {
    constexpr const char* kSeasons[] = {"SPRING", "SUMMER", "FALL", "WINTER"};
    // Floored before the conversion to a whole number, so second 86399 still belongs to day 0.
    const CalendarDay d = SplitDay(RoundToWhole(std::floor(clockSeconds / kSecondsPerDay)));
    return std::string(kSeasons[d.season]) + " / DAY " + std::to_string(d.dayOfSeason) + " / YEAR " +
           std::to_string(d.year);
}

std::string ClockText(double hourOfDay) {
    const double h = campaign::PositiveMod(std::isfinite(hourOfDay) ? hourOfDay : 0.0, 24.0);
    const int64_t hour = std::min<int64_t>(static_cast<int64_t>(h), 23);
    // Minutes are cut off, not rounded, so 23.999 shows 11:59 PM. The limits of 23 and 59 keep a
    // rounding error from showing hour 24 or minute 60.
    const int64_t minutes = std::min<int64_t>(static_cast<int64_t>((h - static_cast<double>(hour)) * 60.0), 59);
    // Hours 0 and 12 both show as 12: 0.25 is "12:15 AM", 12.25 is "12:15 PM".
    const int64_t shownHour = (hour % 12 == 0) ? 12 : hour % 12;
    return FormatTwoDigits(shownHour) + ":" + FormatTwoDigits(minutes) + (hour >= 12 ? " PM" : " AM");
}

std::string LetterDateLine(int64_t day) {
    constexpr const char* kSeasons[] = {"Spring", "Summer", "Fall", "Winter"};
    const CalendarDay d = SplitDay(day);
    return std::string(kSeasons[d.season]) + " " + std::to_string(d.dayOfSeason) + ", " + std::to_string(d.year) + "\n";
}

} // namespace campaign_ui
