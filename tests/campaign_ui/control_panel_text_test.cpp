// The control panel's read-out texts: approval, temperature, weather thresholds, calendar and clock, and the
// mailbox and marketplace list texts.
#include <gtest/gtest.h>

#include <limits>

#include "campaign_ui/calendar_text.h"
#include "campaign_ui/control_panel_text.h"
#include "campaign_ui/tab_text.h"

namespace campaign_ui {
namespace {

// Feeds the text functions plain numbers and compares the strings they return, with no rig, no
// window and no state shared between the tests. Many inputs sit on or just beside a point where
// the text changes, such as a rounding step, a weather threshold or midnight, and the weather and
// calendar tests add NaN.
constexpr double kDay = 86400.0; // game s
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(ControlPanelText, ApprovalAndMoneyPerKwh) {
    // The share becomes a whole percentage: 0.004 is 0.4, which rounds to 0 and shows as dashes,
    // while -0.006 rounds to -1.
    EXPECT_EQ(ApprovalText(0.004), "--");
    EXPECT_EQ(ApprovalText(-0.006), "-1");
    EXPECT_EQ(ApprovalText(0.5), "+50");
    EXPECT_EQ(ApprovalText(-0.005), "-1"); // half away from zero
    // From 10 up the text stops at the limit, so 12 and 10 read alike.
    EXPECT_EQ(FuelCostText(12.0), "> $10.0000");
    EXPECT_EQ(FuelCostText(10.0), "> $10.0000");
    EXPECT_EQ(FuelCostText(9.99994), "$9.9999");
    EXPECT_EQ(FuelCostText(0.0), "$0.0000");
    EXPECT_EQ(PerKwhText(0.12346), "$0.1235");
}

TEST(ControlPanelText, Temperatures) {
    // The literal is split after the degree sign because C and F are hexadecimal digits and would
    // be read as part of the escape.
    EXPECT_EQ(TemperatureText(273.15), "0 \xB0"
                                       "C / 32 \xB0"
                                       "F");
    // Both scales come from the unrounded kelvin: 26.85 C is 80.33 F and shows 80, whereas the
    // rounded 27 C would give 81.
    EXPECT_EQ(TemperatureText(300.0), "27 \xB0"
                                      "C / 80 \xB0"
                                      "F");
    EXPECT_EQ(TemperatureText(253.15), "-20 \xB0"
                                       "C / -4 \xB0"
                                       "F");
}

TEST(ControlPanelText, WeatherThresholds) {
    struct Case {
        double precipitation, celsius, demon;
        const char* text;
    };
    // The values 0.01 and 0.15 themselves already take the wetter text. The noted e matches
    // celsius / 3: 2 / 3 = 0.67 gives the mix, 0.5 / 3 = 0.17 snow alone.
    const Case cases[] = {
        {0.0, 20.0, 0.0, "CLEAR"},          {0.0099, 20.0, 0.0, "CLEAR"},
        {0.01, 20.0, 0.0, "PARTLY CLOUDY"}, {0.1499, 20.0, 0.0, "PARTLY CLOUDY"},
        {0.15, 20.0, 0.0, "LIGHT RAIN"},    {0.2, 2.0, 0.0, "LIGHT RAIN AND SNOW"}, // e = 0.67
        {0.2, 0.5, 0.0, "LIGHT SNOW"},                                              // e = 0.17
        {0.2, -10.0, 0.0, "LIGHT SNOW"},    {0.5, 20.0, 0.0, "RAIN"},
        {0.9, 1.5, 0.0, "RAIN AND SNOW"},   {0.9, -1.0, 0.0, "SNOW"},
        {0.0, 20.0, 0.51, "GRIM HEAT"},     {0.0, 20.0, 0.5, "CLEAR"}, // the demon texts take a blend above one half
        {0.05, 20.0, 1.0, "EVIL VAPOR"},    {0.3, -5.0, 1.0, "SMOLDERING ASH"},
        {0.7, 40.0, 1.0, "HOT EMBERS"},     {kNan, 20.0, 0.0, "CLEAR"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(WeatherConditionText(c.precipitation, c.celsius + 273.15, c.demon), c.text)
            << c.precipitation << " " << c.celsius;
    }
}

TEST(CalendarText, DatesAndClock) {
    // A season has 5 days and a year 20. Day 27 is 7 days into year 2, so the season is 7 / 5 = 1,
    // SUMMER, and the day 7 % 5 + 1 = 3.
    EXPECT_EQ(CalendarDateText(0.0), "SPRING / DAY 1 / YEAR 1");
    EXPECT_EQ(CalendarDateText(19 * kDay + 0.5 * kDay), "WINTER / DAY 5 / YEAR 1");
    EXPECT_EQ(CalendarDateText(20 * kDay), "SPRING / DAY 1 / YEAR 2");
    EXPECT_EQ(CalendarDateText(27 * kDay + 3600.0), "SUMMER / DAY 3 / YEAR 2");
    EXPECT_EQ(CalendarDateText(20 * kDay - 1.0), "WINTER / DAY 5 / YEAR 1");
    // Before the start the days count back through the previous year, never into a season that does not exist.
    EXPECT_EQ(CalendarDateText(-1.0), "WINTER / DAY 5 / YEAR 0");
    // Rounding down, day -21 falls in the year that starts at day -40, at offset 19: the fifth day
    // of WINTER in YEAR -1.
    EXPECT_EQ(CalendarDateText(-21 * kDay), "WINTER / DAY 5 / YEAR -1");
    EXPECT_EQ(CalendarDateText(kNan), "SPRING / DAY 1 / YEAR 1");
    EXPECT_FALSE(CalendarDateText(std::numeric_limits<double>::infinity()).empty());

    EXPECT_EQ(ClockText(13.5), "01:30 PM");
    EXPECT_EQ(ClockText(0.25), "12:15 AM");
    EXPECT_EQ(ClockText(12.0), "12:00 PM");
    // Minutes are cut off, not rounded: 9.999 h is 59.94 minutes past nine and must not show as
    // ten o'clock.
    EXPECT_EQ(ClockText(9.999), "09:59 AM");
    EXPECT_EQ(ClockText(23.99999), "11:59 PM");
    EXPECT_EQ(ClockText(24.0), "12:00 AM"); // the end of the day is the next midnight
    EXPECT_EQ(ClockText(-1.0), "11:00 PM");
    EXPECT_EQ(ClockText(kNan), "12:00 AM");

    EXPECT_EQ(LetterDateLine(0), "Spring 1, 1\n");
    EXPECT_EQ(LetterDateLine(19), "Winter 5, 1\n");
    EXPECT_EQ(LetterDateLine(20), "Spring 1, 2\n");
    EXPECT_EQ(LetterDateLine(23), "Spring 4, 2\n");
}

TEST(TabText, ShortNamesIconsAndPartStatus) {
    // The index is the sender; 0, 9 and the -1 below give an empty name.
    const char* expected[] = {"", "OB", "MP", "TB", "FD", "OO", "RWO", "QOR", "??", ""};
    for (int32_t sender = 0; sender <= 9; ++sender) {
        EXPECT_STREQ(SenderShortName(sender), expected[sender]);
    }
    EXPECT_STREQ(SenderShortName(-1), "");
    // The arguments are cancelled, failed and done, in order of precedence.
    EXPECT_EQ(TaskIcon(false, true, true), kIconFailedTask); // failed wins over done
    EXPECT_EQ(TaskIcon(true, true, false), kIconOpenTask);   // cancelled wins over failed
    EXPECT_EQ(TaskIcon(false, false, true), kIconFinishedTask);

    struct Case {
        PartListState part;
        const char* text;
    };
    // Fields not named keep the defaults of PartListState. An owned level above the installed one
    // reads as purchased. The PAID row and the last row differ only in seenCardLevel, so an unseen
    // level wins over payment.
    const Case cases[] = {
        {{.repairing = true, .workInProgress = true}, "REPAIRING"},
        {{.workInProgress = true, .availableLevel = 2, .highestOwnedLevel = 2}, "INSTALLING"},
        {{.installedLevel = 0, .availableLevel = 1, .highestOwnedLevel = 1}, "UPGRADE PURCHASED"},
        {{.availableLevel = 1, .seenCardLevel = 0}, "NEW PARTS"},
        {{.availableLevel = 1, .seenCardLevel = 1}, "UPGRADE AVAILABLE"},
        {{.installedLevel = 1, .availableLevel = 1, .highestOwnedLevel = 1, .seenCardLevel = 1}, ""},
        // The service part: never INSTALLING or UPGRADE texts, but IN PROGRESS and PAID.
        {{.workInProgress = true, .service = true, .highestOwnedLevel = 0}, "IN PROGRESS"},
        {{.service = true, .availableLevel = 1, .highestOwnedLevel = 0, .seenCardLevel = 1}, "PAID"},
        {{.service = true, .availableLevel = 1, .seenCardLevel = 1}, ""},
        {{.service = true, .availableLevel = 1, .highestOwnedLevel = 0, .seenCardLevel = 0}, "NEW PARTS"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(PartStatusText(cases[i].part), cases[i].text) << "case " << i;
    }
}

} // namespace
} // namespace campaign_ui
