// Everything the campaign's interface shows: one time-stamped record filled by the campaign simulation every
// state tick (simulation thread) and read, interpolated at render time, on the main thread. Money in $, times in
// game s, power in town W, energy in town J.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "campaign/city_snapshot.h"
#include "campaign/letter.h"
#include "campaign/parts_model.h"
#include "campaign/statistics_block.h"
#include "campaign/task.h"
#include "generator/frequency_changer.h"
#include "generator/generator_snapshot.h"
#include "simulation/body_pose.h"

namespace campaign {

// One power-line cable as the interface sees it.
struct SnapshotCable {
    bool connected = false;
    double temperature = 0.0; // K
    double health = 0.0;      // 0..2; snapped at 0
};

struct GeneratorDlcSnapshot {
    static constexpr int32_t kCableCount = 6;

    double appliedPrice = 0.0;        // $/J the town charged in its latest update
    double marketPrice = 0.0;         // $/J
    double averageCostPerJoule = 0.0; // fuel $ per J delivered over the last 72 history slots
    double currentCostPerJoule = 0.0; // fuel $ per J at the present burn against the 24 h forecast
    double profit24h = 0.0;           // revenue minus fuel cost over the last 24 game hours
    double profitChange = 0.0;        // change of profit24h at the last slot change
    double generatorSpeed = 0.0;      // rad/s, |rotor angular velocity|
    double fuelCostRate = 0.0;        // $ per simulated s
    double gridVoltage = 0.0;         // V
    double fuelPricePerKg = 0.0;      // $
    double billTimer = 0.0;           // game s since the last fuel bill
    double fuelSinceBill = 0.0;       // kg
    double runningCostPerJoule = 0.0; // $/J at the present burn and output
    double deliveredPower = 0.0;      // town W out of the frequency changer
    bool gridConnected = false;
    bool tripped = false;
    bool outage = false; // tripped after having been powered
    int32_t difficulty = 4;
    int32_t gearAccess = 0; // interaction states of the campaign controls
    int32_t cableAccess = 0;
    int32_t priceAccess = 0;
    int32_t storyAccess = 0;
    bool canScheduleOutage = false;
    bool outagePlanned = false;
    bool outageInProgress = false;
    double outageEndsIn = 0.0;   // game s
    double outageStartsIn = 0.0; // game s
    double outageCooldown = 0.0; // game s
    bool storyFlag = false;      // demolition available in the city view
    double runOutForecast = 0.0; // game s until the generator falls below 500 rpm
    StatisticsBlock statistics;
    StatisticsBlock finalStatistics;
    BodyPose crankPose; // the engine's crank-and-flywheel body
    CitySnapshot city;
    GeneratorSnapshot generator;
    FrequencyChangerSnapshot converter;
    std::vector<Letter> letters; // the Mailbox, oldest first
    std::vector<TaskListEntry> tasks;
    PartsSnapshot parts;
    bool mailboxAttention = false;
    bool storyFlagB = false; // hint arrows on the cables
    bool storyFlagC = false; // warning marks on the cable slots
    bool marketplaceAttention = false;
    std::array<SnapshotCable, kCableCount> cables{}; // rows 0..2 and 3..5

    // The record at weight x (0 gives a): the marked values blend linearly, the city and generator by their own
    // rules, the converter's five leading values linearly, everything else from b when x >= 0.5, else from a.
    // The lists are copied from the nearer record unless `out` is that record.
    static void Interpolate(double x, const GeneratorDlcSnapshot& a, const GeneratorDlcSnapshot& b,
                            GeneratorDlcSnapshot* out);
    // The snapshot queue's interpolation hook.
    static void Lerp(double x, const GeneratorDlcSnapshot& a, const GeneratorDlcSnapshot& b,
                     GeneratorDlcSnapshot* out) {
        Interpolate(x, a, b, out);
    }
};

} // namespace campaign
