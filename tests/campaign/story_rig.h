// The set-up campaign's seven townspeople with their scripts, driven over game days without the engine model and
// the town stepping: the clock moves in townspeople ticks, and each tick runs one story step and then ticks every
// townsperson, in the order of the campaign step. The test sets the town's and the supply's values the scripts
// read (population, balance, power, temperature, outages) and reads the Mailbox, missions and queues.
#pragma once

#include <cmath>
#include <cstdint>

#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/mission.h"
#include "campaign/npc.h"
#include "campaign_rig.h"

namespace campaign {

class StoryRig {
public:
    static constexpr double kDay = 86400.0;
    static constexpr double kTick = wvdlc::Npc::kTickSeconds;

    StoryRig() = default;

    GeneratorDlcSimulation& Sim() { return rig.Simulation(); }
    CityState& Town() { return rig.Simulation().city.state; }
    CampaignProgress& Progress() { return *rig.Simulation().progress; }
    template <typename T = wvdlc::Npc> T& Person(GeneratorDlcSimulation::NpcIndex index) {
        return static_cast<T&>(*rig.Simulation().npcs[index]);
    }

    double& Clock() { return Town().clock; }
    void SetClock(double day, double hour) { Clock() = day * kDay + hour * 3600.0; }

    // Whole ticks covering `seconds` of game time.
    void Advance(double seconds) {
        const int64_t ticks = std::llround(seconds / kTick);
        for (int64_t i = 0; i < ticks; ++i) {
            Clock() += kTick;
            Progress().Update(kTick);
            for (auto& npc : Sim().npcs) {
                npc->Tick(kTick);
            }
        }
    }

    int32_t Letters(int32_t id) { return Progress().CountLetters(id); }
    Letter* Newest(int32_t id) { return Progress().FindNewestLetter(id); }
    // Answers the newest letter with the id the way the interface's request does.
    void Answer(int32_t id, int32_t answer) {
        if (Letter* letter = Newest(id)) {
            Sim().RespondToLetter(static_cast<int32_t>(letter->Sequence()), answer);
        }
    }
    // Sent by the townsperson and delivered, or still waiting in its pending list.
    bool SentOrPending(GeneratorDlcSimulation::NpcIndex index, int32_t id) {
        return Person(index).HasSentOrPending(id);
    }

    int32_t Missions(int32_t tag) {
        int32_t n = 0;
        for (const auto& mission : Progress().missions) {
            n += mission != nullptr && mission->tag == tag ? 1 : 0;
        }
        return n;
    }
    Mission* NewestMission(int32_t tag) {
        for (auto it = Progress().missions.rbegin(); it != Progress().missions.rend(); ++it) {
            if (*it != nullptr && (*it)->tag == tag) {
                return it->get();
            }
        }
        return nullptr;
    }
    // The queued event of the type (the first), or null.
    wvdlc::NpcEvent* Queued(GeneratorDlcSimulation::NpcIndex index, uint16_t type) {
        for (wvdlc::NpcEvent& event : Person(index).events) {
            if (event.type == type) {
                return &event;
            }
        }
        return nullptr;
    }

    CampaignRig rig{false};
};

} // namespace campaign
