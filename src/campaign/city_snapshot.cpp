// Filling the town's snapshot from the running model and blending two snapshots to the render time.
// FillSnapshot runs on the simulation thread; Interpolate on whichever thread reads the records.
#include "campaign/city_snapshot.h"

#include "campaign/campaign_math.h"
#include "campaign/city_model.h"

namespace campaign {

namespace {

double Blend(double x, double a, double b) {
    return (1.0 - x) * a + x * b;
}

// Blends on a circle of the given period, going forward from a to b: a later value below the earlier one has
// wrapped past the period's end.
double BlendWrapped(double x, double a, double b, double period) {
    if (b >= a) {
        return Blend(x, a, b);
    }
    return PositiveMod(Blend(x, a, b + period), period);
}

} // namespace

void CitySnapshot::Interpolate(double x, const CitySnapshot& earlier, const CitySnapshot& later, CitySnapshot& out) {
    // Each output field reads only the same field of the inputs, so `out` may alias either of them.
    double CitySnapshot::*const kLinear[] = {
        &CitySnapshot::balance,
        &CitySnapshot::demand,
        &CitySnapshot::population,
        &CitySnapshot::day,
        &CitySnapshot::ambientTemperature,
        &CitySnapshot::cloudLevel,
        &CitySnapshot::todayIncome,
        &CitySnapshot::todayNet,
        &CitySnapshot::demandPerResident,
        &CitySnapshot::townsfolkMood,
        &CitySnapshot::priceMood,
        &CitySnapshot::powerMood,
        &CitySnapshot::approval,
        &CitySnapshot::capacity,
        &CitySnapshot::consumptionRatio,
        &CitySnapshot::deviceLevel,
        &CitySnapshot::summerBlend,
        &CitySnapshot::baseDemandFactor,
    };
    for (double CitySnapshot::*field : kLinear) {
        out.*field = Blend(x, earlier.*field, later.*field);
    }
    out.hour = BlendWrapped(x, earlier.hour, later.hour, 24.0);
    out.season = BlendWrapped(x, earlier.season, later.season, 4.0);
    out.buildingCost = x >= 0.5 ? later.buildingCost : earlier.buildingCost;
    if (&out != &later) {
        out.state = later.state;
    }
}

void CityModel::FillSnapshot(CitySnapshot& snapshot) const {
    const CityState& s = state;
    // Weather and demand are computed afresh at the present clock rather than read from the last step's values.
    const double temperature = s.AmbientTemperature(s.clock);
    snapshot.balance = s.balance;
    snapshot.demand = s.EnergyDemand(s.clock, s.activePopulation, temperature);
    snapshot.population = s.population;
    snapshot.day = s.clock / DayWeather::kDaySeconds;
    snapshot.season = SeasonPosition(s.clock);
    snapshot.hour = HourOfDay(s.clock);
    snapshot.ambientTemperature = temperature;
    snapshot.cloudLevel = s.CloudLevel(s.clock);
    snapshot.todayIncome = s.todayIncome;
    snapshot.todayNet = s.todayNet;
    snapshot.demandPerResident = s.demandPerResident;
    snapshot.townsfolkMood = s.mood.townsfolkMood;
    snapshot.priceMood = s.mood.priceMood;
    snapshot.powerMood = s.mood.powerMood;
    snapshot.approval = s.mood.approval;
    snapshot.capacity = s.Capacity();
    snapshot.consumptionRatio = ConsumptionRatio();
    snapshot.buildingCost = BuildingCost();
    snapshot.deviceLevel = s.deviceLevel;
    snapshot.summerBlend = s.summerBlend;
    snapshot.baseDemandFactor = s.events.BaseDemandFactor(s.clock);
    // Assignment reuses the snapshot's containers once they have grown to the town's size.
    snapshot.state = s;
}

} // namespace campaign
