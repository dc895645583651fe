// The six power-line cables (replacement, heating, wear and snapping) and the player's scheduled outage with its
// reminders and cool-down. Simulation thread only; driven by the campaign step and the bridge's requests.
#include <algorithm>
#include <cmath>

#include "app/random_generator.h"
#include "campaign/campaign_math.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_simulation.h"

namespace campaign {

namespace {

constexpr double kCablePrice = 250.0;          // $
constexpr double kComfortTemperature = 294.15; // K
constexpr double kComfortBand = 20.0;          // K either way before a cable is stressed
constexpr double kStressRange = 30.0;          // K beyond the band to full stress
constexpr double kWearDays = 604800.0;         // game s for a healthy cable to lose health 1 at EXPERT
constexpr double kMaxHealth = 2.0;
constexpr double kOutageLead = 86400.0;      // game s from scheduling to the start
constexpr double kOutageCooldown = 432000.0; // game s from the start to the next scheduling
constexpr double kReminderLead = 3600.0;     // game s

int32_t RowOf(uint64_t slot) {
    return slot < 3 ? 0 : 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Cables
// ---------------------------------------------------------------------------------------------------------------

// A slot outside 0..5 (from a damaged or forged request) changes nothing.
void GeneratorDlcSimulation::ReplaceCable(uint64_t slot) {
    if (slot >= cables.size()) {
        return;
    }
    Cable& cable = cables[slot];
    cable.initial = false;
    // Around 2 within 1..5; the next wear pass that reaches the cable brings it down to at most 2.
    cable.health = SampleBetaInRange(&city.layoutRandom, 2.0, 1.0, 5.0, 0.25);

    const bool wasComplete[2] = {IsRowComplete(0), IsRowComplete(1)};
    cable.connected = true;

    Post(new GeneratorDlcBridge::PowerCableTransactionEvent(-kCablePrice, slot, mode));
    city.AddFunds(-kCablePrice, false, kLedgerRepairs);
    Post(new GeneratorDlcBridge::CableReplaceEvent(slot, mode));
    for (int32_t row = 0; row < 2; ++row) {
        if (IsRowComplete(row) && !wasComplete[row]) {
            Post(new GeneratorDlcBridge::CableRowCompleteEvent(row, mode));
        }
    }
}

// Cables follow the air temperature with a time constant of one simulated second and heat up under overvoltage,
// twice as fast while a cable is missing (the other cables carry more). Connected cables wear slowly, faster
// when too hot or too cold and much faster under overvoltage; the cables laid before the campaign began hold
// the wear pass up at their slot until the player replaces them.
void GeneratorDlcSimulation::UpdateCables(double dt) {
    const double ambient = city.state.ambientTemperature;
    bool allConnected = true;
    for (Cable& cable : cables) {
        if (!cable.connected) {
            cable.temperature = ambient;
            allConnected = false;
        }
        cable.temperature += (ambient - cable.temperature) * dt;
    }

    const double heating = allConnected ? 5.0 : 10.0;
    const double wearTime = kWearDays / (kGameSpeed * city.state.speed); // simulated s
    const double wearScale = DifficultyBlend(0.5, 1.0);
    const double overvoltage = std::max(0.0, GridVoltage() - kGridVoltage);
    for (size_t slot = 0; slot < cables.size(); ++slot) {
        Cable& cable = cables[slot];
        if (!cable.connected) {
            continue;
        }
        const double stress =
            Clamp01((std::fabs(cable.temperature - kComfortTemperature) - kComfortBand) / kStressRange);
        const double u = IsRowComplete(RowOf(slot)) ? overvoltage : 0.0;
        cable.temperature += u * heating * dt;
        if (cable.initial) {
            break;
        }
        const double wear = wearScale * (0.01 * u + 2.0 * stress / wearTime + 1.0 / wearTime) * dt;
        cable.health = std::clamp(cable.health - wear, 0.0, kMaxHealth);
        if (cable.health <= 0.0) {
            Post(new GeneratorDlcBridge::CableSnapEvent(slot, mode));
            cable.connected = false;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Scheduled outage
// ---------------------------------------------------------------------------------------------------------------

void GeneratorDlcSimulation::ToggleScheduledOutage() {
    if (outagePlanned) {
        outagePlanned = false;
        outageStart = kNoOutageStart;
    } else if (outageSchedulingUnlocked && outageCooldown == 0.0) {
        outagePlanned = true;
        outageStart = city.state.clock + kOutageLead;
    }
}

// The outage begins once the clock is inside its window (reminding the player an hour before its end); while it
// is planned, the player is reminded when the clock passes an hour before its start, however far one sample
// moves the clock.
void GeneratorDlcSimulation::UpdateScheduledOutage(double gameDt, double c0, double c1) {
    const auto remind = [this](const char* text, double due) {
        QueueNotification({QueuedNotification::kIconClock, QueuedNotification::kSoundReminder, "REMINDER", text, due});
    };
    const double reminderAt = outageStart - kReminderLead;
    if (outagePlanned && IsInOutageWindow(city.state.clock)) {
        outagePlanned = false;
        outageCooldown = kOutageCooldown;
        outageSchedulingUnlocked = true;
        remind("Scheduled outage ends in 1 hour!", outageStart + kOutageWindow - kReminderLead);
    } else if (outagePlanned && c0 < reminderAt && reminderAt <= c1) {
        remind("Scheduled outage starts in 1 hour!", reminderAt);
    }
    outageCooldown = std::max(0.0, outageCooldown - gameDt);
}

} // namespace campaign
