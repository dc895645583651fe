// Common controls: record interpolation, listener smoothing, demon blend, statistics publishing and saving
// (simulation thread, and the main thread for Serialize while detached).
#include "simulation/common_controls_extension.h"

#include <algorithm>
#include <limits>

#include "app/serializer.h"
#include "simulation/simulation_host.h"

namespace {

// Moves the shared controls between the snapshot queues and the simulation. ConsumeInput copies
// the interpolated input into plain fields, AudioSampleStep smooths the listener view and the
// demon blend from them sample by sample, and PublishState gathers the results into the pending
// state record. Between two records, continuous values are mixed while flags come from the nearer
// one. The host is null until Attach, so the tick and sample steps test it before writing to it.
double Mix(double x, double a, double b) {
    return a + (b - a) * x;
}

// Returns a reference to one of its arguments, so nothing is copied; a tie at 0.5 goes to the
// newer.
template <typename T> const T& Nearer(double x, const T& older, const T& newer) {
    return x >= 0.5 ? newer : older;
}

} // namespace

void CommonControlsInput::Lerp(double x, const CommonControlsInput& older, const CommonControlsInput& newer,
                               CommonControlsInput* out) {
    out->zoom = Mix(x, older.zoom, newer.zoom);
    for (int32_t i = 0; i < 4; ++i) {
        out->listenerView[i] = Mix(x, older.listenerView[i], newer.listenerView[i]);
    }
    out->paused = Nearer(x, older.paused, newer.paused);
    for (int32_t i = 0; i < kValueCount; ++i) {
        out->values[i] = Mix(x, older.values[i], newer.values[i]);
    }
}

void CommonControlsState::Lerp(double x, const CommonControlsState& older, const CommonControlsState& newer,
                               CommonControlsState* out) {
    out->demonBlend = Mix(x, older.demonBlend, newer.demonBlend);
    // The free values come whole from this record too, unlike those of the input, which are mixed.
    // The two counters are left out because HandOverTo adds them up.
    const CommonControlsState& near = Nearer(x, older, newer);
    out->demonFlag = near.demonFlag;
    out->whistleFlag = near.whistleFlag;
    out->minimumPressure = near.minimumPressure;
    out->maximumSpeed = near.maximumSpeed;
    std::copy(near.values, near.values + kValueCount, out->values);
}

void CommonControlsState::HandOverTo(CommonControlsState* interpolated) const {
    // Adding keeps counts the reader has not yet cleared: records with 3 and 2 revolutions leave
    // 5.
    interpolated->revolutions += revolutions;
    interpolated->waterBoiled += waterBoiled;
}

void CommonControlsExtension::Attach(SimulationHost* simulationHost) {
    host = simulationHost;
    const uint8_t paused = inputQueue.InterpolatedRecord().paused;
    host->pausedByControls = paused;
    host->runFade = paused != 0 ? 0.0 : 1.0; // a mode attached paused starts silent
}

void CommonControlsExtension::ConsumeInput(uint64_t t) {
    inputQueue.Consume(t);
    const CommonControlsInput& input = inputQueue.InterpolatedRecord();
    std::copy(input.listenerView, input.listenerView + 4, listenerView);
    std::copy(input.values, input.values + CommonControlsInput::kValueCount, inputValues);
    if (host != nullptr) {
        host->pausedByControls = input.paused;
    }
}

void CommonControlsExtension::AudioSampleStep(double dt, double fraction) {
    // Backward Euler step of a low-pass with a time constant of 1 s. For a positive dt, k lies
    // between 0 and 1, so the blend cannot overshoot; dt = 0.001 gives k of about 0.000999.
    const double k = dt / (dt + 1.0);
    demonBlend = (1.0 - k) * demonBlend + k * (demonFlag != 0 ? 1.0 : 0.0);
    double filtered[3];
    for (int32_t i = 0; i < 3; ++i) {
        // The view changes in steps at state ticks; filtering it at every sample smooths those
        // steps for the host's listener.
        listenerFilters[i].SetCutoff(kListenerCutoffHz, kAudioTimeStep);
        filtered[i] = listenerFilters[i].Process(listenerView[i]);
    }
    if (host != nullptr) {
        host->listener = {filtered[0], filtered[1], filtered[2], 0.0};
    }
}

void CommonControlsExtension::PublishState(uint64_t t) {
    CommonControlsState& pending = stateQueue.PendingRecord();
    pending.demonBlend = demonBlend;
    pending.demonFlag = demonFlag;
    std::copy(stateValues, stateValues + CommonControlsState::kValueCount, pending.values);
    pending.whistleFlag = whistleFlag;
    pending.minimumPressure = minimumPressure;
    pending.maximumSpeed = maximumSpeed;
    // Counts travel with the next record that is published, so none are lost or counted twice.
    pending.revolutions += revolutions;
    pending.waterBoiled += waterBoiled;
    // Cleared even if publishing fails, because the pending record now holds the counts. With 3
    // revolutions in a failed tick and 2 in the next, the record then published carries 5.
    revolutions = 0;
    waterBoiled = 0.0;
    if (stateQueue.Publish(t)) {
        pending.revolutions = 0;
        pending.waterBoiled = 0.0;
    }
}

void CommonControlsExtension::Serialize(Serializer* archive) {
    constexpr double kHuge = std::numeric_limits<double>::max();
    CommonControlsInput& input = inputQueue.InterpolatedRecord();
    if (archive->IsReading()) {
        // The paused state is not saved: loading sets it from startsPaused, and a later Attach
        // reads it from this record.
        input.paused = startsPaused;
    }
    // Reading and writing share these calls, so their order is the layout of the saved data. The
    // lower limit of 0.01 keeps the zoom above zero.
    archive->SerializeDouble(&input.zoom, 1.0, 0.01, 100.0);
    const double zeroBox[4] = {0.0, 0.0, 0.0, 0.0};
    const double lowBox[4] = {-100.0, -100.0, -100.0, -100.0};
    const double highBox[4] = {100.0, 100.0, 100.0, 100.0};
    archive->SerializeBox(input.listenerView, zeroBox, lowBox, highBox);
    for (double& value : input.values) {
        archive->SerializeDouble(&value, 0.0, 0.0, 1.0);
    }
    archive->SerializeDouble(&demonBlend, 0.0, 0.0, 1.0);
    archive->SerializeBool(&demonFlag);
    for (double& value : listenerView) {
        archive->SerializeDouble(&value, 0.0, -kHuge, kHuge);
    }
    // Saving the filters' memory lets the smoothed listener carry on from where it was after
    // loading.
    for (OnePoleFilter& filter : listenerFilters) {
        filter.Serialize(archive);
    }
    for (double& value : inputValues) {
        archive->SerializeDouble(&value, 0.0, 0.0, 1.0);
    }
}
