// The antagonist's script: his letters, the attacks on the sky from his compound, the heat wave and his
// surrender. Simulation thread only.
#include "campaign/npc_antagonist.h"

#include <algorithm>

#include "app/serializer.h"
#include "campaign/npc_mayor.h"
#include "campaign/npc_script_support.h"

namespace campaign::wvdlc {

namespace {

// By town level 0..4: the chance of an attack, its demand event's scale and the device's activity.
constexpr double kAttackChance[] = {0.0, 0.5, 0.75, 0.9, 1.0};
constexpr double kAttackScale[] = {0.0, 0.1, 0.25, 0.5, 0.8};
constexpr double kDeviceTarget[] = {0.0, 0.4, 0.75, 1.0, 1.0};

constexpr int32_t kWarningLetter = 4096;  // from the anonymous sender
constexpr int32_t kAnonymousNotes = 4097; // from the anonymous sender
constexpr int32_t kSurrenderLetter = 2051;
constexpr double kHeatWaveDelay = 21600.0; // game s after his last threat is delivered
constexpr double kMayorHeatWaveDelay = 10800.0;

} // namespace

Feodor::Feodor(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
               GeneratorDlcSimulation* simulation)
    : Npc(id, regardQuarters, wakeHour, sleepHour, moodWeight, simulation) {}

bool Feodor::HandleEvent(NpcEvent& event, bool forced) {
    CityState& town = simulation->city.state;
    const PlotCoordinate compound = town.FindPlotOfKind(kCompoundKind);
    switch (event.type) {
    case kMissionStarted:
        if (event.Tag() != 1032) {
            return true;
        }
        // He answers the attack a full day after it began.
        if (!forced && event.delay > -kSecondsPerDay) {
            return false;
        }
        if (compound != kInvalidCoordinate) {
            town.events.Add(kEventDevice, town.clock, kSecondsPerDay, 0.2, compound);
        }
        town.deviceTarget = 1.0;
        PushEvent(kDeviceOff, kSecondsPerDay);
        return true;
    case kMissionCompleted:
        switch (event.Tag()) {
        case 12:
            QueueLetter({kWarningLetter, 0, 0, 43200.0});
            break;
        case 257:
            QueueLetter({2048, 0, 0, 57600.0});
            break;
        case 513:
            QueueLetter({2049, 0, 0, 57600.0});
            break;
        case 769:
            QueueLetter({2050, 0, 0, 57600.0});
            break;
        default:
            break;
        }
        return true;
    case kLetterDelivered:
        if (event.LetterId() == 2049 && compound != kInvalidCoordinate) {
            town.SetPlotLevel(compound, 1);
        } else if (event.LetterId() == 2050) {
            PushEvent(kSkyAttack, 0.0);
            PushEvent(kHeatWave, kHeatWaveDelay);
        }
        return true;
    case kResumed:
        PushEventUnique(kSkyAttack, UntilThirdMidnight());
        return true;
    case kSkyAttack:
        AttackSky();
        PushEvent(kSkyAttack, UntilThirdMidnight());
        return true;
    case kDeviceOff:
        town.deviceTarget = 0.0;
        return true;
    case kHeatWave:
        town.forcedSummer = true;
        PushEventFor(*simulation, GeneratorDlcSimulation::kOberic, Oberic::kHeatWaveBegun, kMayorHeatWaveDelay);
        return true;
    case kDefeat:
        QueueLetter({kSurrenderLetter, 0, 0, 28800.0});
        town.forcedSummer = false;
        town.deviceTarget = 0.0;
        defeated = true;
        return true;
    default:
        return true;
    }
}

// The bigger the town, the likelier and stronger the attack: the device over the compound disturbs the sky and
// draws power for half a day (a full day at level 3).
void Feodor::AttackSky() {
    CityState& town = simulation->city.state;
    const size_t level = std::min<uint64_t>(town.radius, 4);
    const double p = kAttackChance[level];
    if (p <= 0.0) {
        return;
    }
    const double u = simulation->city.layoutRandom.Uniform();
    if (p < u || defeated || Progress()->IsMissionRunning(1032)) {
        return;
    }
    const double duration = level == 3 ? kSecondsPerDay : 43200.0;
    if (level <= 1) {
        QueueLetter({kAnonymousNotes, 0, 0, 0.0});
    }
    const PlotCoordinate compound = town.FindPlotOfKind(kCompoundKind);
    if (compound != kInvalidCoordinate) {
        town.events.Add(kEventDevice, town.clock, duration - 3600.0, kAttackScale[level], compound);
    }
    town.deviceTarget = kDeviceTarget[level];
    PushEvent(kDeviceOff, duration);
}

double Feodor::UntilThirdMidnight() const {
    const double clock = simulation->city.state.clock;
    return MidnightOf(clock) + 3.0 * kSecondsPerDay - clock;
}

void Feodor::OnTick(double /*gameSeconds*/) {
    AdjustRelationship(-1.0);
}

void Feodor::SerializeExtra(Serializer* archive) {
    bool wasDefeated = defeated;
    {
        Serializer::VersionGate gate(archive, 81);
        archive->SerializeBool(wasDefeated);
    }
    if (archive->IsReading() && !archive->HasFailed()) {
        defeated = wasDefeated;
    }
}

} // namespace campaign::wvdlc
