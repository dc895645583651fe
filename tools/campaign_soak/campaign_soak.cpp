// Soak run of the whole campaign on real supply: the scripted player of the headless tests answers the letters
// (the difficulty given, the training accepted or refused), lays and renews the cables, builds, buys and fits the
// upgrades the advice letters recommend when the money allows (booking a planned outage for work that stops the
// engine), runs the engine and shifts the gears through the controls (down under a heavy load, up under a light
// one), with the town's clock at the only pace the game offers. No developer flag is set. Prints "MISSION <id> day
// <d>" as each mission finishes, a line on the town every game day, and ends with "VICTORY day <d>" or the reason it
// stopped; exits 0 only on victory.
//
// Usage: build/tools/campaign_soak/campaign_soak [difficulty 0..3, default 0] [refuse] [game-day limit, default 400]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <set>

#include "campaign_player.h"
#include "campaign_rig.h"

namespace {

constexpr int32_t kAttackMission = 1032;   // won: the campaign's victory
constexpr double kChunk = 2.0;             // simulated s between progress reports
constexpr double kStatusDays = 1.0;        // game days between lines on the town
constexpr double kRpm = 0.104719755;       // rad/s
constexpr double kPsi = 6894.757293168361; // Pa

template <typename A> double Sum(const A& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// Health of the weakest cable, a missing one counting as 0.
double WeakestCable(const campaign::GeneratorDlcSimulation& sim) {
    double weakest = 2.0;
    for (const campaign::Cable& cable : sim.cables) {
        weakest = std::min(weakest, cable.connected ? cable.health : 0.0);
    }
    return weakest;
}

// One line on the town and its supply: the demand in town and engine watts, what the generator and the converter
// give, the boiler, and the parts that set what the engine can do.
void PrintStatus(const campaign::GeneratorDlcSimulation& sim, const Varnholt& engine, double day, double wall) {
    const campaign::CityState& town = sim.city.state;
    const auto level = [&](int32_t part) { return sim.parts->parts[static_cast<size_t>(part)].installedLevel; };
    std::printf(
        "day %.2f wall %.0f s: population %.0f, balance %.0f, air %.1f C, powered %d, demand %.0f W (engine %.3f W), "
        "generator %.1f Hz %.3f W, grid %.1f V, boiler %.1f psi %.1f cc integrity %.2f (bursts at %.0f psi) "
        "seal %.2f, levels insulation %d structure %d burner %d water %d seal %d rotor %d flywheel %d exhaust %d "
        "clutch %d changer %d; last 24 h revenue %.0f fuel %.0f, "
        "price %.3f $/kWh, heat %.2f, weakest cable %.2f; crank %.0f rpm, rotor %.0f rpm, gear %d/%.1f splitter "
        "%d/%.1f, reverser %.2f; approval %.2f (power %.2f, price %.2f, townsfolk %.2f)\n",
        day, wall, town.population, town.balance, town.ambientTemperature - 273.15, sim.powered, town.demand,
        sim.ScalePrice(town.demand), sim.generator.Frequency(), sim.generator.smoothedPower, sim.GridVoltage(),
        (campaign::BoilerGasPressure(engine) - campaign::AmbientPressure(engine)) / kPsi,
        engine.BoilerFillVolume() * 1e6, engine.boilerIntegrity, engine.BurstPressure() / kPsi,
        engine.pistonSealCondition, level(campaign::kPartBoilerInsulation), level(campaign::kPartBoilerStructure),
        level(campaign::kPartBurner), level(campaign::kPartWater), level(campaign::kPartPistonSeal),
        level(campaign::kPartGeneratorRotor), level(campaign::kPartFlywheel), level(campaign::kPartExhaust),
        level(campaign::kPartClutch), level(campaign::kPartFrequencyChanger), Sum(sim.historyRevenue),
        Sum(sim.historyFuelCost), sim.marketPrice * 3.6e6, engine.current.heat, WeakestCable(sim),
        std::fabs(engine.bodies[Varnholt::kCrank].angularVelocity) / kRpm,
        std::fabs(sim.generator.rotor.angularVelocity) / kRpm, sim.generator.rangeGear, sim.generator.rangeEngagement,
        sim.generator.splitterGear, sim.generator.splitterEngagement, engine.current.reverser, town.mood.approval,
        town.mood.powerMood, town.mood.priceMood, town.mood.townsfolkMood);
}

} // namespace

int main(int argc, char** argv) {
    const int32_t difficulty = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool refuse = argc > 2 && std::strcmp(argv[2], "refuse") == 0;
    const double dayLimit = argc > 3 ? std::atof(argv[3]) : 400.0;
    if (difficulty < 0 || difficulty > 3) {
        std::fprintf(stderr, "difficulty must be 0 (EASY) to 3 (EXPERT)\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    campaign::CampaignRig rig;
    campaign::CampaignPlayer player(rig);
    player.difficulty = difficulty;
    player.refuseTraining = refuse;
    player.autoBuild = true;
    player.buyUpgrades = true;
    player.shiftGears = true;
    campaign::GeneratorDlcSimulation& sim = rig.Simulation();
    const double startClock = player.GameClock();
    const auto day = [&] { return (player.GameClock() - startClock) / 86400.0; };
    std::printf("difficulty %d, training %s\n", difficulty, refuse ? "refused" : "accepted");

    std::set<int32_t> finished;
    double nextStatus = 0.0;
    uint8_t wasPowered = sim.powered;
    while (!player.MissionFinished(kAttackMission) && day() < dayLimit) {
        player.Play(kChunk);
        for (int32_t tag : player.startedMissions) {
            if (!finished.count(tag) && player.MissionFinished(tag)) {
                finished.insert(tag);
                std::printf("MISSION %d day %.2f (wall %.0f s)\n", tag, day(), wall());
            }
        }
        if (day() >= nextStatus || sim.powered != wasPowered) {
            PrintStatus(sim, *rig.engine, day(), wall());
            if (day() >= nextStatus) {
                nextStatus += kStatusDays;
            }
            wasPowered = sim.powered;
        }
        std::fflush(stdout);
    }

    if (player.MissionFinished(kAttackMission)) {
        std::printf("VICTORY day %.2f (wall %.0f s)\n", day(), wall());
        return 0;
    }
    std::printf("STOPPED day %.2f (wall %.0f s): game-day limit reached at population %.0f, balance %.0f\n", day(),
                wall(), sim.city.state.population, sim.city.state.balance);
    return 1;
}
