// What the scripted player reads of the money its engine makes or loses: the ledger's last game day of fuel against
// revenue, and what that asks of its spending. Headless campaign runs, simulation thread (the player's own).
//
// A small boiler loses most of its burner's heat through its walls whatever the load, and more so on the harder
// levels, whose fittings leak more: on EXPERT the uninsulated first boiler burnt $6,700 a game day against $5,100 of
// revenue from 281 residents, and with the first insulation $4,800. While fuel outruns revenue, every building only
// deepens the loss until the insulation is fitted, so the money goes to the insulation first, without the fuel
// reserve the other parts keep (the insulation is what stops the loss).
#pragma once

#include <cstddef>

#include "campaign/generator_dlc_simulation.h"
#include "campaign/part_catalogue.h"

namespace campaign {

class FuelEconomy {
public:
    static constexpr double kFill = 1e-5;      // m^3 (10 cc)
    static constexpr double kLeanFill = 7e-6;  // m^3 (7 cc)
    static constexpr double kFullMargin = 1.0; // residents short of the buildings' capacity a full town may be

    explicit FuelEconomy(const GeneratorDlcSimulation& sim) : sim(sim) {}

    // True while the last game day's fuel bill ($) exceeds its revenue ($), both over the ledger's slots in which
    // the town was supplied: a stop for work (with no revenue and little fuel) says nothing of how the engine pays.
    bool Losing() const {
        double fuel = 0.0;
        double revenue = 0.0;
        for (size_t slot = 0; slot < sim.historyEnergy.size(); ++slot) {
            if (sim.historyEnergy[slot] > 0.0) {
                fuel += sim.historyFuelCost[slot];
                revenue += sim.historyRevenue[slot];
            }
        }
        return fuel > revenue;
    }

    // True while the engine loses money and the next level of insulation is not yet owned, once the town has the
    // buildings for the residents at which the dealer stocks it (`capacity`, residents the buildings hold): the
    // money is saved for it, and it is bought as soon as the balance covers its price. A town full short of that
    // number (its residents' count stopped a hair below) builds on.
    bool SavingForInsulation(double capacity) const {
        const PartState& state = sim.parts->parts[static_cast<size_t>(kPartBoilerInsulation)];
        const PartCatalogueEntry& entry = PartCatalogue(kPartBoilerInsulation);
        const int32_t next = state.installedLevel + 1;
        if (!Losing() || next >= entry.levelCount || state.owned[static_cast<size_t>(next)]) {
            return false;
        }
        if (next <= state.availableLevel) {
            return true;
        }
        const double stocked = entry.minPopulation[static_cast<size_t>(next)];
        const double population = sim.city.state.population;
        return capacity >= stocked && (population >= stocked || population < capacity - kFullMargin);
    }

    // True while the engine loses money on a boiler with no insulation fitted: its pressure is not raised ahead of
    // the forecast, only when the load asks for it. Each psi costs about 1.5 % of the fuel there, and on EXPERT the
    // small town's load was carried at 23-27 psi as at 31, for $300 a game day less.
    bool RunsLean() const {
        return Losing() && sim.parts->parts[static_cast<size_t>(kPartBoilerInsulation)].installedLevel == 0;
    }

    // m^3 of water the boiler is held at: while the engine loses money, less than the usual 10 cc, since the
    // water-wetted wall loses heat about twice as fast as the steam-wetted (on EXPERT's first boiler 6 cc burnt 5 %
    // less fuel a game day and 7 cc about 3 %, the engine carrying the town as before); 7 cc stays clear of the 6 cc
    // below which a boiler counts as drained.
    double WaterMark() const { return Losing() ? kLeanFill : kFill; }

private:
    const GeneratorDlcSimulation& sim;
};

} // namespace campaign
