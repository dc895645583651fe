// The town as the interface sees it: display values computed from the town at one moment, then a full copy of
// its state. Filled on the simulation thread at each state publication; read on the main thread from the
// campaign channel's records, which are copied, never shared.
#pragma once

#include "campaign/city_state.h"

namespace campaign {

struct CitySnapshot {
    // The snapshot at fraction x (0 earlier .. 1 later) between two: values blend linearly, the hour and the
    // season position take the short way across midnight and the turn of the year, the building cost jumps at
    // the middle and the state copy is always the later one's. `out` may be either input.
    static void Interpolate(double x, const CitySnapshot& earlier, const CitySnapshot& later, CitySnapshot& out);

    double balance = 0.0;            // $
    double demand = 0.0;             // W the active residents draw now
    double population = 0.0;         // residents
    double day = 0.0;                // fractional day number
    double season = 0.0;             // season position 0..4 (0 mid-spring), wrapping
    double hour = 0.0;               // 0..24
    double ambientTemperature = 0.0; // K
    double cloudLevel = 0.0;         // 0 clear .. 1 overcast with precipitation
    double todayIncome = 0.0;        // $
    double todayNet = 0.0;           // $
    double demandPerResident = 0.0;  // W
    double townsfolkMood = 0.0;
    double priceMood = 0.0;
    double powerMood = 0.0;
    double approval = 0.0;
    double capacity = 0.0;         // residents the developed plots hold
    double consumptionRatio = 0.0; // 0..1 active share of the residents
    double buildingCost = 0.0;     // $ of the next building
    double deviceLevel = 0.0;      // 0..1
    double summerBlend = 0.0;      // 0..1
    double baseDemandFactor = 0.0; // special events' factor on the residents' demand
    CityState state;
};

} // namespace campaign
