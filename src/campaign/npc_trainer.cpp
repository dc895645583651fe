// The training assistant's script: the training chain, the hand-over of the controls, the advice letters, and
// the controller loops that run the controls the player has not been handed yet.
#include "campaign/npc_trainer.h"

#include <cfloat>

#include "app/serializer.h"
#include "campaign/generator_dlc_simulation.h"

namespace campaign::wvdlc {

MrPellow::MrPellow(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
                   GeneratorDlcSimulation* simulation)
    : Npc(id, regardQuarters, wakeHour, sleepHour, moodWeight, simulation) {
    controller.Setup(simulation != nullptr ? simulation->engine : nullptr,
                     simulation != nullptr ? &simulation->generator : nullptr, FeedbackController::kSamplesPerUpdate);
}

void MrPellow::Update64(double /*realSeconds*/) {}

void MrPellow::OnTick(double /*gameSeconds*/) {}

bool MrPellow::HandleEvent(NpcEvent& /*event*/, bool /*forced*/) {
    return true;
}

// Works on copies so that a failed load leaves the script as it was.
void MrPellow::SerializeExtra(Serializer* archive) {
    FeedbackController savedController = controller;
    bool savedBurnerFault = burnerFaultSeen;
    double savedHold = reverserHold;
    bool savedHoldArmed = reverserHoldArmed;
    double savedForecast = forecastTimer;
    bool savedForecastArmed = forecastTimerArmed;
    double savedPeak = demandPeak;

    savedController.Serialize(*archive);
    archive->SerializeBool(savedBurnerFault);
    archive->SerializeDouble(savedHold, 0.0, 0.0, DBL_MAX);
    archive->SerializeBool(savedHoldArmed);
    archive->SerializeDouble(savedForecast, 0.0, 0.0, DBL_MAX);
    archive->SerializeBool(savedForecastArmed);
    archive->SerializeDouble(savedPeak, 0.0, -DBL_MAX, DBL_MAX);

    if (archive->IsWriting() || archive->HasFailed()) {
        return;
    }
    controller = savedController;
    burnerFaultSeen = savedBurnerFault;
    reverserHold = savedHold;
    reverserHoldArmed = savedHoldArmed;
    forecastTimer = savedForecast;
    forecastTimerArmed = savedForecastArmed;
    demandPeak = savedPeak;
}

} // namespace campaign::wvdlc
