// Calendar texts of the campaign: the control panel's date and clock and the date line of a letter. Five days
// make a season (spring, summer, fall, winter) and twenty a year. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace campaign_ui {

// "SEASON / DAY d / YEAR y" of a game clock in seconds: day number 27 is "SUMMER / DAY 3 / YEAR 2". A clock before
// the start still gives a valid season and day (floored division).
std::string CalendarDateText(double clockSeconds);

// "hh:mm AM" or "hh:mm PM" of an hour of the day (0..24, fractional, wrapped into the day): 13.5 is "01:30 PM".
std::string ClockText(double hourOfDay);

// A letter's date line from its day number: "Spring 4, 2\n" for day 23 (season, day of the season, year).
std::string LetterDateLine(int64_t day);

} // namespace campaign_ui
