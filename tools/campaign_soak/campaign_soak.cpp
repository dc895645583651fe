// Soak run of the whole campaign on real supply: the scripted player of the headless tests answers the letters
// (the difficulty given, the training accepted or refused), lays and renews the cables, builds, buys and fits the
// upgrades the advice letters recommend when the money allows (booking a planned outage for work that stops the
// engine), runs the engine and shifts the gears through the controls (down under a heavy load, up under a light
// one), with the town's clock at the only pace the game offers. No developer flag is set. Prints "MISSION <id> day
// <d>" as each mission ends ("FAILED <id> day <d>" when it failed), a line on the town every game day, and ends with
// "VICTORY day <d>" or the reason it stopped; exits 0 only on victory.
//
// With --save <directory> it writes the game's own campaign save there every few game days and when it stops
// (interrupted too), one file per day reached and the latest as the game names it; with --resume <file> it goes on
// from such a save as a player who saved and continued would (the difficulty and the training's answer given then
// matter only for letters not yet answered).
//
// Usage: build/tools/campaign_soak/campaign_soak [difficulty 0..3, default 0] [refuse] [game-day limit, default 400]
//        [--save <directory>] [--resume <file>]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "campaign/generator_dlc.h"
#include "campaign_checkpoint.h"
#include "campaign_player.h"
#include "campaign_rig.h"

namespace {

constexpr int32_t kAttackMission = 1032;   // won: the campaign's victory
constexpr double kChunk = 2.0;             // simulated s between progress reports
constexpr double kStatusDays = 1.0;        // game days between lines on the town
constexpr double kRpm = 0.104719755;       // rad/s
constexpr double kPsi = 6894.757293168361; // Pa
constexpr double kSaveDays = 2.0;          // game days between saves

volatile std::sig_atomic_t interrupted = 0; // set by SIGINT or SIGTERM: the run stops and saves

void Interrupt(int) {
    interrupted = 1;
}

struct Options {
    int32_t difficulty = 0;
    bool refuse = false;
    double dayLimit = 400.0;
    std::string saveDirectory; // empty: no saves
    std::string resumeFile;    // empty: a new campaign
};

// The positional arguments in order, the options anywhere. False on a malformed line.
bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--save" || arg == "--resume") && i + 1 < argc) {
            (arg == "--save" ? options.saveDirectory : options.resumeFile) = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    options.difficulty = positional.size() > 0 ? std::atoi(positional[0].c_str()) : 0;
    options.refuse = positional.size() > 1 && positional[1] == "refuse";
    options.dayLimit = positional.size() > 2 ? std::atof(positional[2].c_str()) : 400.0;
    return options.difficulty >= 0 && options.difficulty <= 3;
}

// The save of the day reached, and the same as the latest under the game's own file name.
void SaveCheckpoint(campaign::CampaignRig& rig, const std::string& directory, double day) {
    char name[64];
    std::snprintf(name, sizeof name, "day%06.2f.dat", day);
    for (const std::string& file : {directory + "/" + name, directory + "/" + campaign::GeneratorDlc::kSaveFileName}) {
        if (!campaign::CampaignCheckpoint::Write(rig, file)) {
            std::printf("SAVE FAILED %s\n", file.c_str());
            return;
        }
    }
    std::printf("SAVED day %.2f as %s/%s\n", day, directory.c_str(), name);
}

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
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: campaign_soak [difficulty 0..3] [refuse] [day limit] [--save <directory>] "
                             "[--resume <file>]\n");
        return 2;
    }
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
    const auto started = std::chrono::steady_clock::now();
    const auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    campaign::CampaignRig rig(false);
    campaign::CampaignPlayer player(rig);
    player.difficulty = options.difficulty;
    player.refuseTraining = options.refuse;
    player.autoBuild = true;
    player.buyUpgrades = true;
    player.shiftGears = true;
    campaign::GeneratorDlcSimulation& sim = rig.Simulation();
    // Every campaign of the same town starts at the same clock: a resumed one counts its days from there too.
    const double startClock = player.GameClock();
    const auto day = [&] { return (player.GameClock() - startClock) / 86400.0; };
    if (!options.resumeFile.empty() && !campaign::CampaignCheckpoint::Read(rig, options.resumeFile)) {
        return 2;
    }
    rig.Attach();
    std::error_code made;
    if (!options.saveDirectory.empty() && !std::filesystem::create_directories(options.saveDirectory, made) && made) {
        std::fprintf(stderr, "%s: cannot be made\n", options.saveDirectory.c_str());
        return 2;
    }
    // Missions reported as ended, by their place in the story's own list, which only grows: a tag the story repeats
    // (a test of The Device) is reported each time, failed ones too.
    std::vector<bool> reported;
    const auto endedMissions = [&](const char* lead) {
        const auto& missions = sim.progress->missions;
        reported.resize(missions.size(), false);
        for (size_t i = 0; i < missions.size(); ++i) {
            const campaign::Mission* mission = missions[i].get();
            if (reported[i] || mission == nullptr || !mission->done) {
                continue;
            }
            reported[i] = true;
            if (lead != nullptr) {
                std::printf("%s %d day %.2f (wall %.0f s)\n", mission->failed ? "FAILED" : lead, mission->tag, day(),
                            wall());
            } else {
                std::printf(mission->failed ? " %d(failed)" : " %d", mission->tag);
            }
        }
    };
    if (options.resumeFile.empty()) {
        std::printf("difficulty %d, training %s\n", options.difficulty, options.refuse ? "refused" : "accepted");
    } else {
        player.Resume();
        std::printf("resumed from %s at day %.2f: difficulty %d, population %.0f, balance %.0f; ended",
                    options.resumeFile.c_str(), day(), sim.difficulty, sim.city.state.population,
                    sim.city.state.balance);
        endedMissions(nullptr);
        std::printf("\n");
    }

    double nextStatus = std::ceil(day() / kStatusDays) * kStatusDays;
    double nextSave = std::floor(day() / kSaveDays) * kSaveDays + kSaveDays;
    uint8_t wasPowered = sim.powered;
    while (!player.MissionFinished(kAttackMission) && day() < options.dayLimit && interrupted == 0) {
        player.Play(kChunk);
        endedMissions("MISSION");
        if (day() >= nextStatus || sim.powered != wasPowered) {
            PrintStatus(sim, *rig.engine, day(), wall());
            if (day() >= nextStatus) {
                nextStatus += kStatusDays;
            }
            wasPowered = sim.powered;
        }
        if (!options.saveDirectory.empty() && day() >= nextSave) {
            SaveCheckpoint(rig, options.saveDirectory, day());
            nextSave += kSaveDays;
        }
        std::fflush(stdout);
    }
    if (!options.saveDirectory.empty()) {
        SaveCheckpoint(rig, options.saveDirectory, day());
    }

    if (player.MissionFinished(kAttackMission)) {
        std::printf("VICTORY day %.2f (wall %.0f s)\n", day(), wall());
        return 0;
    }
    std::printf("STOPPED day %.2f (wall %.0f s): %s at population %.0f, balance %.0f\n", day(), wall(),
                interrupted != 0 ? "interrupted" : "game-day limit reached", sim.city.state.population,
                sim.city.state.balance);
    return 1;
}
