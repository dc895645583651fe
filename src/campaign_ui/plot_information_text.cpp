// Texts of the plot information panel. Pure functions; any thread.
#include "campaign_ui/plot_information_text.h"

#include "campaign_ui/building_names.h"
#include "campaign_ui/text_format.h"

namespace campaign_ui {

namespace {

// One price for all building levels, unlike the development cost, which the caller passes in.
constexpr double kDemolitionCost = 1000.0; // $

} // namespace

const char* DevelopmentType(int32_t level) {
    switch (level) {
    case 0:
        return "SMALL DEVELOPMENT";
    case 1:
        return "MEDIUM DEVELOPMENT";
    case 2:
        return "LARGE DEVELOPMENT";
    default:
        return "UNKNOWN";
    }
}

double OccupancyPercent(double population, int32_t level) {
    // Keeps the lookup within 0 to kTopLevel. The result is not capped, so more residents than the
    // level holds would read above 100.
    const int32_t l = (level >= 0 && level <= campaign::kTopLevel) ? level : 0;
    return population * 100.0 / campaign::PlotCapacity(l);
}

// Expects a real plot, as its coordinate is split into x and y for the name and address. The panel
// calls it only while IsShowingPlot holds.
PlotInformationText BuildPlotText(const campaign::Plot& plot, bool demolitionAvailable, double buildingCost) {
    const int32_t x = campaign::CoordinateX(plot.coordinate);
    const int32_t y = campaign::CoordinateY(plot.coordinate);
    const bool building = campaign::IsDevelopedKind(plot.kind);

    PlotInformationText text;
    text.body = std::string(BuildingName(plot.kind, plot.level, x, y)) + "\n";
    if (building) {
        text.body += std::string("TYPE: ") + DevelopmentType(plot.level);
        // When this is false the caption, value and hint stay empty, and the panel hides their
        // labels.
        text.costShown = demolitionAvailable;
        if (demolitionAvailable) {
            text.costCaption = "DEMOLITION COST";
            text.costValue = FormatMoney(kDemolitionCost, false, false);
            text.hint = "[SHIFT] + [LMB] TO DEMOLISH";
        }
    } else {
        text.body += "TYPE: UNDEVELOPED";
        text.costShown = true;
        text.costCaption = "DEVELOPMENT COST";
        text.costValue = FormatMoney(buildingCost, false, false);
        text.hint = "[LMB] TO DEVELOP";
    }
    text.body += "\nADDRESS: " + StreetAddress(x, y) + "\n";
    if (building) {
        text.body += "OCCUPANCY: " + FormatFixed(OccupancyPercent(plot.population, plot.level), 0) + "%\n";
        // The accepted price is per joule, and a kilowatt-hour is 3,600,000 J: 0.00000005 becomes
        // "$0.1800 / KWH". Four decimals keep small differences in rate visible.
        text.body += "RATE: $" + FormatFixed(plot.acceptedPrice * campaign::kJoulesPerKwh, 4) + " / KWH";
    }
    return text;
}

std::string BuildCityText(double population, double capacity, double consumptionRatio) {
    return "POPULATION: " + FormatFixed(population, 0) + "\nCAPACITY: " + FormatFixed(capacity, 0) +
           "\nENERGY USAGE: " + FormatFixed(consumptionRatio * 100.0, 0) + "%\n";
}

std::string OutageStatusText(const OutageState& outage) {
    // The order decides when several flags are set: a planned outage hides the others, and the
    // wait time is what remains when none is set. The first test matches the button, which offers
    // to cancel whenever an outage is planned.
    if (outage.planned) {
        return "PLANNED OUTAGE IN " + FormatHoursMinutes(outage.startsIn);
    }
    if (outage.canSchedule) {
        return "NO OUTAGE PLANNED";
    }
    if (outage.inProgress) {
        return "PLANNED OUTAGE TIME REMAINING: " + FormatHoursMinutes(outage.endsIn);
    }
    return "PLANNED OUTAGE WAIT TIME: " + FormatHoursMinutes(outage.cooldown);
}

const char* OutageButtonCaption(bool planned) {
    return planned ? "CANCEL OUTAGE" : "PLAN OUTAGE T+24H";
}

} // namespace campaign_ui
