// The extension every game mode runs beside its models: listener position, paused state, the demon-mode
// blend, statistics gathered by the engine model and two sets of free values. Its operations run on the
// simulation thread; the game mode writes the input queue's pending record and reads the state queue's
// interpolated record on the main thread.
#pragma once

#include <cstdint>

#include "simulation/common_controls_input.h"
#include "simulation/common_controls_state.h"
#include "simulation/filters.h"
#include "simulation/simulation_extension.h"
#include "simulation/snapshot_queue.h"

class alignas(64) CommonControlsExtension : public SimulationExtension {
public:
    static constexpr double kListenerCutoffHz = 100.0;
    static constexpr double kStartingMinimumPressurePa = 101325.0;

    void Serialize(Serializer* archive) override;
    void Attach(SimulationHost* host) override;
    void AudioSampleStep(double dt, double fraction) override;
    void PublishState(uint64_t t) override;
    void ConsumeInput(uint64_t t) override;

    SnapshotQueue<CommonControlsInput>& InputQueue() { return inputQueue; }
    SnapshotQueue<CommonControlsState>& StateQueue() { return stateQueue; }

    double demonBlend = 0.0;     // follows the demon flag with a time constant of about 1 s
    uint8_t demonFlag = 0;       // set and cleared by the demon-mode messages
    double listenerView[4] = {}; // the interpolated input's view, copied at every state tick
    double inputValues[CommonControlsInput::kValueCount] = {}; // read by the engine model
    double stateValues[CommonControlsState::kValueCount] = {}; // written by the engine model
    OnePoleFilter listenerFilters[3];                          // centre x, centre y, distance at the audio rate
    // Written by the engine model:
    uint8_t whistleFlag = 0;                             // latched to 1
    double minimumPressure = kStartingMinimumPressurePa; // Pa, lowest seen
    double maximumSpeed = 0.0;                           // rad/s, largest absolute speed seen
    int32_t revolutions = 0;                             // since the last state tick
    double waterBoiled = 0.0;                            // since the last state tick
    uint8_t startsPaused = 0;                            // the campaign and the generator sandbox set 1
    SimulationHost* host = nullptr;

private:
    SnapshotQueue<CommonControlsInput> inputQueue;
    SnapshotQueue<CommonControlsState> stateQueue;
};
