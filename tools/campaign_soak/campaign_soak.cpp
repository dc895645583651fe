// Soak run of the whole campaign on real supply: the scripted player of the headless tests answers the letters
// (the difficulty given, the training accepted or refused), lays the cables, builds and buys stronger burners when
// the money allows, runs the engine and shifts the gears through the controls, with the town's clock at the only
// pace the game offers. No developer flag is set. Prints "MISSION <id> day <d>" as each mission finishes, a line
// on the town every few game days, and ends with "VICTORY day <d>" or the reason it stopped; exits 0 only on
// victory.
//
// Usage: build/tools/campaign_soak/campaign_soak [difficulty 0..3, default 0] [refuse] [game-day limit, default 400]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "campaign_player.h"
#include "campaign_rig.h"

namespace {

constexpr int32_t kAttackMission = 1032; // won: the campaign's victory
constexpr double kChunk = 2.0;           // simulated s between progress reports
constexpr double kStatusDays = 2.0;      // game days between lines on the town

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
    player.buyBurners = true;
    campaign::GeneratorDlcSimulation& sim = rig.Simulation();
    const double startClock = player.GameClock();
    const auto day = [&] { return (player.GameClock() - startClock) / 86400.0; };
    std::printf("difficulty %d, training %s\n", difficulty, refuse ? "refused" : "accepted");

    std::set<int32_t> finished;
    double nextStatus = 0.0;
    while (!player.MissionFinished(kAttackMission) && day() < dayLimit) {
        player.Play(kChunk);
        for (int32_t tag : player.startedMissions) {
            if (!finished.count(tag) && player.MissionFinished(tag)) {
                finished.insert(tag);
                std::printf("MISSION %d day %.2f (wall %.0f s)\n", tag, day(), wall());
            }
        }
        if (day() >= nextStatus) {
            const campaign::CityState& town = sim.city.state;
            std::printf("day %.2f wall %.0f s: population %.0f, balance %.0f, powered %d, burner level %d\n", day(),
                        wall(), town.population, town.balance, sim.powered,
                        sim.parts->parts[campaign::kPartBurner].installedLevel);
            nextStatus += kStatusDays;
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
