// What the campaign's interface sets continuously: one time-stamped record written on the main thread every
// frame and read, interpolated, by the campaign simulation. The simulation acts on the gears, the price premium
// and the developer flags; the other fields carry interface state (seen-markers, pinned read-outs) so that it is
// saved with the campaign and restored after loading.
#pragma once

#include <array>
#include <cstdint>

#include "campaign/part_catalogue.h"

class Serializer;

namespace campaign {

struct GeneratorDlcInput {
    static constexpr double kMinimumPrice = 2.777777777777778e-8; // $/J, 0.10 $/kWh
    static constexpr double kMaximumPrice = 1.111111111111111e-6; // $/J, 4.00 $/kWh
    static constexpr int32_t kNoLetterSeen = 511;
    static constexpr uint32_t kNoTaskSeen = 0xFFFFFFFFu;

    GeneratorDlcInput();

    double rangeEngagement = 0.0;               // 0..1, range stick depth in its gate
    int32_t rangeGear = 0;                      // range stick position 0..6; the generator takes 1..6
    double splitterEngagement = 0.0;            // 0..1
    int32_t splitterGear = 0;                   // splitter stick position 0..6; the generator takes 1..4
    double pricePerJoule = kMaximumPrice;       // $/J, carried and saved, not used by the simulation
    double pricePremium = 0.0;                  // -1..1: market price + premium x 0.10 $/kWh
    int32_t seenLetterSequence = kNoLetterSeen; // 9-bit sequence of the newest letter seen
    uint32_t seenTaskId = kNoTaskSeen;          // id of the newest task seen
    std::array<uint8_t, 3> pinnedReadouts{};    // generator speed, energy multiplier, frequency changer
    uint8_t approvalDetailsOpen = 0;
    // Developer flags: set by nothing in the game, saved and honoured by the simulation.
    uint8_t fixedAmbient = 0;                         // surroundings stay at 298.15 K
    uint8_t fastTime = 0;                             // campaign time 100 times faster
    uint8_t alwaysPowered = 0;                        // the grid counts as connected at 120 V
    uint8_t developerReserved = 0;                    // the town's occupancy update holds every plot's population
    std::array<int32_t, kPartCount> seenPartLevels{}; // as last seen on the marketplace tab
    std::array<int32_t, kPartCount> seenCardLevels{}; // as last seen on each part card

    // The record at weight x (0 gives a): engagements and prices blend linearly; everything else comes from b
    // when x >= 0.5, else from a.
    static void Interpolate(double x, const GeneratorDlcInput& a, const GeneratorDlcInput& b, GeneratorDlcInput* out);
    // The snapshot queue's interpolation hook.
    static void Lerp(double x, const GeneratorDlcInput& a, const GeneratorDlcInput& b, GeneratorDlcInput* out) {
        Interpolate(x, a, b, out);
    }
    // The saved form, in the archive's direction. Writing clamps a copy, never this record; reading clamps
    // what it reads, and fields an older file lacks keep their values.
    void Serialize(Serializer& archive);
};

} // namespace campaign
