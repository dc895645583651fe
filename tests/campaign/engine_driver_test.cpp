// The pressure the scripted players work the boiler up to: short of what the boiler, as worn as it is, bursts at
// and of what the feed pump can push water in against, and above the old fixed 60 psi once both the stronger
// boiler and the stronger pump are fitted.
#include <gtest/gtest.h>

#include "engine_driver.h"

namespace campaign {
namespace {

constexpr double kPsi = 6894.757293168361; // Pa

struct CeilingCase {
    const char* what;
    double burstPsi;  // gauge, as worn as the boiler is
    double supplyPsi; // the feed pump's pressure
    double ceilingPsi;
};

TEST(EngineDriverTest, TheBoilerIsWorkedUpToAFifthShortOfItsBurstAndBelowThePumpsReach) {
    const CeilingCase cases[] = {
        {"new pot metal boiler, 100 psi pump: the old 60 psi", 75.0, 100.0, 60.0},
        {"pot metal boiler worn to 0.76 (bursts at 61.8 psi)", 61.8, 100.0, 49.44},
        {"first boiler level, 100 psi pump: the pump's reach", 125.0, 100.0, 90.0},
        {"first boiler level, 200 psi pump: the boiler's rating", 125.0, 200.0, 100.0},
        {"second boiler level, 200 psi pump", 225.0, 200.0, 180.0},
        {"the starting 50 psi pump", 125.0, 50.0, 40.0},
        {"a burst boiler", 0.0, 300.0, 0.0},
    };
    for (const CeilingCase& c : cases) {
        EngineReading reading;
        reading.burstPressure = c.burstPsi * kPsi;
        reading.supplyPressure = c.supplyPsi * kPsi;
        EXPECT_NEAR(EngineDriver::CeilingPressure(reading) / kPsi, c.ceilingPsi, 0.01) << c.what;
        // The start's aim never passes the ceiling either.
        EXPECT_LE(EngineDriver::AimPressure(reading, EngineDriver::kWorkingPressure),
                  EngineDriver::CeilingPressure(reading))
            << c.what;
    }
}

} // namespace
} // namespace campaign
