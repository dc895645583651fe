// Names, addresses and the plot information panel's texts of the town's plots.
#include <gtest/gtest.h>

#include <limits>

#include "campaign_ui/building_names.h"
#include "campaign_ui/plot_information_text.h"

namespace campaign_ui {
namespace {

// Checks the text functions directly, with no panel, harness or frames: each test passes plain
// values in and compares whole strings. The names depend on kind, level and coordinate, the
// addresses on the coordinate alone, and the plot text joins both with occupancy, rate and cost.
// Plots built here share one price, so the rate line is the same wherever it appears. Odd input
// such as unknown kinds, levels outside the range and extreme coordinates must still give readable
// text.
campaign::Plot MakePlot(int32_t x, int32_t y, int32_t kind, int32_t level, double population = 0.0) {
    campaign::Plot plot;
    plot.coordinate = campaign::PackCoordinate(x, y);
    plot.kind = kind;
    plot.level = static_cast<int16_t>(level);
    plot.population = population;
    plot.acceptedPrice = 1.0e-7; // $/J: 0.36 $/kWh
    return plot;
}

TEST(BuildingNames, NamesAndFallbacks) {
    struct Case {
        int32_t x, y, kind, level;
        const char* name;
    };
    // The variant is (7x + 9y + 1600) mod 4, so (0, 0) gives 0 and (1, 0) gives 1607 mod 4 = 3. In
    // the last row the sum is -522679, whose C++ remainder is -3; only a floored modulo turns that
    // into a valid index, 1.
    const Case cases[] = {
        {0, 0, 256, 0, "SMALL FAMILY HOME"},
        {0, 0, 256, 2, "MANSION"},
        {-2, 3, 1, 0, "LONELY TREE"}, // variant (-14 + 27 + 1600) mod 4 = 1
        {0, 0, 1, 0, "HAPPY TREE"},   // variant 0
        {1, 0, 1, 0, "OAK TREE"},     // variant 3
        {1, 0, 11, 0, "CAMPGROUND"},  // no fourth campground: variant 0
        {0, 0, 273, 2, "BIG BUSINESS INC"},
        {1, 0, 273, 2, "MICROLARGE INDUSTRIAL"},
        {1, 0, 274, 2, "COGSBURY CONVENTION CENTER"}, // variant 3 missing: variant 0
        {0, 0, 1, 2, "HAPPY TREE"},                   // no level 2 names: level 0
        {0, 0, 256, 3, "SMALL FAMILY HOME"},          // unknown level counts as level 0
        {0, 0, 256, -1, "SMALL FAMILY HOME"},
        {0, 0, 300, 1, "VACANT CLEARED LOT"}, // unknown kind: kind 0's names
        {0, 0, 512, 1, "FEODOR'S LAIR"},
        {-5, -5, 278, 1, "???"},
        {-32768, -32767, 1, 0, "LONELY TREE"}, // negative sum: floored variant 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildingName(c.kind, c.level, c.x, c.y), c.name) << c.kind << " " << c.level << " " << c.x;
    }
}

TEST(BuildingNames, EveryKindAndLevelOnTheGridHasAName) {
    for (int32_t kind = 0; kind <= campaign::kCompoundKind; ++kind) {
        // Kind numbers have gaps, and an unknown kind would only test the fallback.
        if (!campaign::IsKnownKind(kind)) {
            continue;
        }
        for (int32_t level = 0; level <= campaign::kTopLevel; ++level) {
            // Steps of 7 modulo 4 pass through all four variants within these columns, so y can
            // stay at 0.
            for (int32_t x = -5; x <= 5; ++x) {
                EXPECT_FALSE(BuildingName(kind, level, x, 0).empty());
                EXPECT_NE(BuildingName(kind, level, x, 0), "GENERIC BUILDING");
            }
        }
    }
}

TEST(BuildingNames, StreetAddresses) {
    EXPECT_EQ(StreetAddress(0, 0), "70 MAIN ST");
    EXPECT_EQ(StreetAddress(-2, 3), "866 GRAVEL RD");
    EXPECT_EQ(StreetAddress(5, 5), "1995 BEARING ST");
    EXPECT_EQ(StreetAddress(-5, -5), "1230 PAPER MILL RD");
    EXPECT_EQ(StreetAddress(3, 6), "0 MAIN ST");                                                  // off the known rows
    // On row 5 the number grows by 78 per column: from x = 5 down to the lowest int32 it falls by
    // 78 * 2147483653 = 167503724934. That is far outside 32 bits, so the product needs a 64-bit
    // type.
    EXPECT_EQ(StreetAddress(std::numeric_limits<int32_t>::min(), 5), "-167503722939 BEARING ST"); // no overflow
    for (int32_t y = -5; y <= 5; ++y) {
        EXPECT_FALSE(StreetName(y).empty());
    }
}

TEST(PlotInformationText, BuildingWithAndWithoutDemolition) {
    // 15.625 people of a capacity of 31.25 are 50%. The 500 passed in is the development cost and
    // must not appear; the demolition price below stays $1,000 whatever it is.
    const PlotInformationText hidden = BuildPlotText(MakePlot(0, 0, 256, 0, 15.625), false, 500.0);
    EXPECT_EQ(hidden.body, "SMALL FAMILY HOME\nTYPE: SMALL DEVELOPMENT\nADDRESS: 70 MAIN ST\nOCCUPANCY: 50%\n"
                           "RATE: $0.3600 / KWH");
    EXPECT_FALSE(hidden.costShown);

    const PlotInformationText shown = BuildPlotText(MakePlot(0, 0, 256, 0, 15.625), true, 500.0);
    EXPECT_TRUE(shown.costShown);
    EXPECT_EQ(shown.costCaption, "DEMOLITION COST");
    EXPECT_EQ(shown.costValue, "$1,000");
    EXPECT_EQ(shown.hint, "[SHIFT] + [LMB] TO DEMOLISH");
}

TEST(PlotInformationText, UndevelopedPlotShowsDevelopmentCost) {
    // The cost shows although demolition is off, since that flag concerns buildings only.
    const PlotInformationText text = BuildPlotText(MakePlot(-2, 3, 1, 0), false, 1300.0);
    EXPECT_EQ(text.body, "LONELY TREE\nTYPE: UNDEVELOPED\nADDRESS: 866 GRAVEL RD\n");
    EXPECT_TRUE(text.costShown);
    EXPECT_EQ(text.costCaption, "DEVELOPMENT COST");
    EXPECT_EQ(text.costValue, "$1,300");
    EXPECT_EQ(text.hint, "[LMB] TO DEVELOP");
}

TEST(PlotInformationText, UnknownLevelReadsAsLevelZero) {
    // A level outside 0..2 names no type, and its occupancy is taken against the smallest capacity rather than a
    // capacity of nothing.
    const PlotInformationText text = BuildPlotText(MakePlot(0, 0, 257, 3, 31.25), false, 0.0);
    EXPECT_NE(text.body.find("TYPE: UNKNOWN\n"), std::string::npos);
    EXPECT_NE(text.body.find("OCCUPANCY: 100%\n"), std::string::npos);
    // These two lines pin the capacities of the higher levels: 62.5 for level 1 and 100 for level
    // 2.
    EXPECT_DOUBLE_EQ(OccupancyPercent(62.5, 1), 100.0);
    EXPECT_DOUBLE_EQ(OccupancyPercent(50.0, 2), 50.0);
}

TEST(PlotInformationText, CityAndOutageLines) {
    // Values are rounded to the nearest whole number: 1234.4 becomes 1234 and 75.6% becomes 76%.
    EXPECT_EQ(BuildCityText(1234.4, 2000.0, 0.756), "POPULATION: 1234\nCAPACITY: 2000\nENERGY USAGE: 76%\n");

    OutageState outage;
    outage.canSchedule = true;
    EXPECT_EQ(OutageStatusText(outage), "NO OUTAGE PLANNED");
    // canSchedule is still true here, so this also checks that a planned outage takes precedence
    // over it.
    outage.planned = true;
    outage.startsIn = 5400.0;
    EXPECT_EQ(OutageStatusText(outage), "PLANNED OUTAGE IN 1H 30M");
    outage = {};
    outage.inProgress = true;
    outage.endsIn = 3599.0;
    EXPECT_EQ(OutageStatusText(outage), "PLANNED OUTAGE TIME REMAINING: 0H 59M");
    // With every flag off the cooldown line is chosen, even though endsIn still holds its old
    // value.
    outage.inProgress = false;
    outage.cooldown = 259200.0;
    EXPECT_EQ(OutageStatusText(outage), "PLANNED OUTAGE WAIT TIME: 3 DAYS");
    EXPECT_STREQ(OutageButtonCaption(true), "CANCEL OUTAGE");
    EXPECT_STREQ(OutageButtonCaption(false), "PLAN OUTAGE T+24H");
}

} // namespace
} // namespace campaign_ui
