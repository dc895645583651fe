// Soak run of the whole campaign: the scripted player of the headless tests plays the opening and the training at
// the town's own pace, then the town runs 100 times faster with the grid held powered (the developer flags) until
// the final attack is won or a game-day limit is reached. Prints every mission as it starts and ends with the game
// day and the wall time, and exits 0 only on victory.
//
// Usage: build/tools/campaign_soak/campaign_soak [game-day limit, default 400]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "campaign_player.h"
#include "campaign_rig.h"

namespace {

constexpr int32_t kAttackMission = 1032; // won: the campaign's victory
constexpr int32_t kGeneratorLesson = 13; // the last lesson of the training
constexpr double kOpeningLimit = 900.0;  // simulated s for the opening and the training
constexpr double kChunk = 2.0;           // simulated s between progress reports
constexpr double kStatusDays = 5.0;      // game days between lines on the town

} // namespace

int main(int argc, char** argv) {
    const double dayLimit = argc > 1 ? std::atof(argv[1]) : 400.0;
    const auto started = std::chrono::steady_clock::now();
    const auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    campaign::CampaignRig rig;
    campaign::CampaignPlayer player(rig);
    player.autoBuild = true;
    campaign::GeneratorDlcSimulation& sim = rig.Simulation();
    const double startClock = player.GameClock();
    const auto day = [&] { return (player.GameClock() - startClock) / 86400.0; };

    size_t reported = 0;
    std::set<int32_t> finished;
    const auto report = [&] {
        for (; reported < player.startedMissions.size(); ++reported) {
            std::printf("day %7.2f  wall %8.1f s  mission %d started\n", day(), wall(),
                        player.startedMissions[reported]);
        }
        for (int32_t tag : player.startedMissions) {
            if (!finished.count(tag) && player.MissionFinished(tag)) {
                finished.insert(tag);
                std::printf("day %7.2f  wall %8.1f s  mission %d finished\n", day(), wall(), tag);
            }
        }
        std::fflush(stdout);
    };

    for (double t = 0.0; t < kOpeningLimit && !player.MissionFinished(kGeneratorLesson); t += kChunk) {
        player.Play(kChunk);
        report();
    }
    rig.Input().alwaysPowered = 1;
    double nextStatus = 0.0;
    while (!player.MissionFinished(kAttackMission) && day() < dayLimit) {
        player.Play(kChunk, true);
        report();
        if (day() >= nextStatus) {
            std::printf("day %7.2f  wall %8.1f s  population %.0f, balance %.0f, demand %.0f\n", day(), wall(),
                        sim.city.state.population, sim.city.state.balance, sim.city.state.demand);
            nextStatus += kStatusDays;
        }
    }

    const bool won = player.MissionFinished(kAttackMission);
    std::printf("%s at game day %.2f after %.1f s of wall time (population %.0f, balance %.0f)\n",
                won ? "VICTORY" : "STOPPED", day(), wall(), sim.city.state.population, sim.city.state.balance);
    return won ? 0 : 1;
}
