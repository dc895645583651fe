// Texts of the plot information panel over the city map: the description of a plot or of the whole city, the
// cost column and the planned-outage line. Pure functions; any thread.
#pragma once

#include <string>

#include "campaign/plot.h"

namespace campaign_ui {

// What the panel shows for one plot.
struct PlotInformationText {
    std::string body;        // name, type, address and, for buildings, occupancy and rate
    bool costShown = false;  // whether the right-hand cost column is visible
    std::string costCaption; // "DEVELOPMENT COST" or "DEMOLITION COST" when shown
    std::string costValue;   // the cost in dollars when shown
    std::string hint;        // the mouse hint when shown
};

// The panel's texts for plot. Buildings (kind above 13) offer demolition only when demolitionAvailable;
// undeveloped plots always show buildingCost ($, the price of the next building).
PlotInformationText BuildPlotText(const campaign::Plot& plot, bool demolitionAvailable, double buildingCost);

// "POPULATION: ", "CAPACITY: " and "ENERGY USAGE: " lines of the whole city; consumptionRatio 0..1 is shown in %.
std::string BuildCityText(double population, double capacity, double consumptionRatio);

// The development type of a building level: SMALL, MEDIUM or LARGE DEVELOPMENT for 0..2, else "UNKNOWN".
const char* DevelopmentType(int32_t level);

// Share of a building's residents in % of what its level holds. A level other than 0, 1 or 2 counts as level 0,
// as it does for the building's name.
double OccupancyPercent(double population, int32_t level);

// The outage line of the city panel, from the campaign snapshot's outage fields (game seconds).
struct OutageState {
    bool planned = false;     // an outage is planned
    double startsIn = 0.0;    // s until the planned outage starts
    bool canSchedule = false; // an outage may be planned now
    bool inProgress = false;  // a planned outage is under way
    double endsIn = 0.0;      // s until it ends
    double cooldown = 0.0;    // s until another may be planned
};
std::string OutageStatusText(const OutageState& outage);

// Caption of the outage button: "CANCEL OUTAGE" while one is planned, else "PLAN OUTAGE T+24H".
const char* OutageButtonCaption(bool planned);

} // namespace campaign_ui
