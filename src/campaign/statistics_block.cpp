// Saved form of the campaign statistics.
#include "campaign/statistics_block.h"

#include <cfloat>

#include "app/serializer.h"

namespace campaign {

// Reads and writes the statistics through one fixed sequence of archive calls, so moving or
// inserting a field would misread existing saves.
void StatisticsBlock::Serialize(Serializer& archive) {
    const auto value = [&archive](double& v) { archive.SerializeDouble(v, 0.0, -DBL_MAX, DBL_MAX); };
    for (double& total : money) {
        value(total);
    }
    archive.Skip(8);
    value(energyServed);
    value(fuelEnergy);
    value(efficiency);
    value(feedWater);
    archive.SerializeInt32(unplannedOutages, INT32_MIN, INT32_MAX);
    value(unplannedOutageTime);
    archive.SerializeInt32(plannedOutages, INT32_MIN, INT32_MAX);
    value(plannedOutageTime);
    value(poweredTime);
    // The gate stays in force until the function returns, so a field appended after it also falls
    // under version 85.
    Serializer::VersionGate gate(archive, 85);
    value(lastUpdateClock);
}

} // namespace campaign
