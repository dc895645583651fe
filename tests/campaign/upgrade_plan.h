// What a careful player buys in the marketplace and when: the levels the assistant's advice letters recommend for
// the town's population, in the order that pays back soonest when the money is short, each once the dealer has it
// in stock and the money covers it with some fuel money to spare.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "campaign/part_catalogue.h"

namespace campaign {

class UpgradePlan {
public:
    using Order = std::array<int32_t, 9>; // every buyable part once, in the order its next level is bought

    // Cheapest effect first: the insulation halves the fuel that only keeps the boiler warm; the seal halves the
    // piston's friction; the flywheel is cheap; the boiler takes more pressure; the clutch passes the torque that
    // pressure gives; the rotor rides through peaks; the burner and the stronger pump only pay once the load needs
    // more steam than the first burner raises.
    static constexpr Order kOrder = {kPartBoilerInsulation, kPartPistonSeal, kPartFlywheel,
                                     kPartBoilerStructure,  kPartClutch,     kPartGeneratorRotor,
                                     kPartBurner,           kPartWater,      kPartExhaust};
    // While the town asks more at its peak than the engine gives in any gear, the parts that raise its power come
    // first: the first clutch slips under what the crank gives at 85 psi, the stronger pump and the stronger boiler
    // together let it work at a higher pressure, the stronger burner keeps it there.
    static constexpr Order kOverloadOrder = {
        kPartClutch,     kPartWater,    kPartBoilerStructure, kPartBurner, kPartBoilerInsulation,
        kPartPistonSeal, kPartFlywheel, kPartGeneratorRotor,  kPartExhaust};

    // The parts whose next level in stock an overloaded town's player buys whatever the advice table says: the
    // pump, the boiler and the burner set the most steam the engine can have, the clutch how much of its torque
    // reaches the generator.
    static bool RaisesPower(int32_t part) {
        return part == kPartWater || part == kPartBoilerStructure || part == kPartBurner || part == kPartClutch;
    }

    // The level the advice letters recommend at `population` residents (their table, raised row by row); the
    // insulation as soon as the dealer stocks it, and the 100 psi water supply together with the stronger burner,
    // whose heat the 50 psi pump would otherwise cap; the 200 and 300 psi supplies with the boilers rated for them;
    // the clutch with the pump that lets the boiler reach the pressure it slips under.
    static int32_t Recommended(int32_t part, double population) {
        struct Row {
            double population;
            std::array<int8_t, kPartCount> levels; // by part id; -1 leaves the level unchanged
        };
        static constexpr Row kRows[] = {
            {0.0, {0, 0, 0, 0, 0, -1, 0, -1, -1, 0, -1, -1, 0, -1, 0}},
            {250.0, {1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
            {300.0, {-1, -1, -1, -1, 1, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1}},
            {400.0, {1, 1, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
            {1200.0, {-1, -1, 1, -1, -1, -1, 2, -1, -1, 1, -1, -1, 1, -1, 1}},
            {2500.0, {-1, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1, 2, -1, -1}},
            {5000.0, {2, 2, 2, -1, -1, -1, 3, -1, -1, 2, -1, -1, -1, -1, 2}},
            {7000.0, {3, 3, 3, 3, 3, -1, 3, -1, -1, 3, -1, -1, 3, -1, -1}},
        };
        int32_t level = 0;
        for (const Row& row : kRows) {
            const int8_t value = row.levels[static_cast<size_t>(part)];
            if (population >= row.population && value >= 0) {
                level = value;
            }
        }
        return std::clamp(level, 0, kPartLevelSlots - 1);
    }
};

} // namespace campaign
