// The simulation host: paces itself to real time, steps the rigid-body system and every simulation extension
// 4,900 times per simulated second with nine audio samples after each step, feeds the synthesiser, exchanges
// input and state with the main thread through its channel every 1/600 s and swaps game modes without a
// click. Runs on the simulation thread (RunIteration) or on the thread that owns a silent, hand-stepped host
// (Advance). The main thread only reads the atomic clocks and uses its side of the channel.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/filters.h"
#include "simulation/host_channel.h"
#include "simulation/monotonic_clock.h"

namespace qor_scs {
class OptimizedNsvRigidBodySystem;
class GaussSeidelSleSolver;
} // namespace qor_scs

class GameMode;
class HostAudioOutput;
class SimulationExtension;
class Synthesizer;

class alignas(64) SimulationHost {
public:
    static constexpr int32_t kSampleRate = 44100; // Hz
    static constexpr int32_t kSamplesPerStep = 9;
    static constexpr int32_t kStepsPerPass = 30;
    static constexpr double kStepSeconds = 1.0 / 4900.0;
    static constexpr double kStatePeriodSeconds = 1.0 / 600.0;
    static constexpr int32_t kStepTimeRingSize = 1024;
    static constexpr int32_t kFullThreshold = kStepsPerPass * kSamplesPerStep; // free input samples
    static constexpr uint64_t kMaxRealTimePerUpdateNs = 100'000'000;

    SimulationHost();
    ~SimulationHost();
    SimulationHost(const SimulationHost&) = delete;
    SimulationHost& operator=(const SimulationHost&) = delete;

    // Creates the rigid-body system and, with an audio output, the synthesiser. Null: a silent host.
    void Initialize(HostAudioOutput* audioOutput);
    // Deletes the rigid-body system and the synthesiser (stopping its worker if it still runs).
    void Destroy();

    // Simulation thread. Extensions are not owned.
    void AddExtension(SimulationExtension* extension);    // appends, then Attach
    void RemoveExtension(SimulationExtension* extension); // removes keeping order, then Detach; unknown: ignored
    // Makes the mode pending; a different mode already pending goes back to the main thread in a
    // GameModeDetachedMessage.
    void RequestGameMode(GameMode* mode);
    // Swaps in the pending mode once the mode fade is exactly 0; true when it did.
    bool ApplyPendingGameMode();
    // One pacing pass: up to 30 physics steps when behind the target clock.
    void RunIteration();
    // Clock time (ns) until the next pass has something to do: 0 while the simulation is behind its target;
    // ahead of it, until the scaled real time carries the target past the simulated time (at least the 1 ms
    // pacing interval, at most one pass, about 6.1 ms); with a full synthesiser, the pacing interval.
    int64_t NanosecondsToNextPass();
    // The simulation thread between passes: a timed wait on the clock for NanosecondsToNextPass, so an idle or
    // paused host sleeps instead of polling the clock and the audio device.
    void WaitForNextPass();
    // Simulation thread, at shutdown: pauses and keeps running passes until the run fade is 0 and the audio
    // output has played everything out, or until `timeoutNs` of clock time have passed (a stalled synthesiser
    // or device must not hold up the exit). True when it faded out in time.
    bool FadeOutForShutdown(int64_t timeoutNs);
    // Hand-stepped host: target clock += seconds, step up to it, then one state tick.
    void Advance(double seconds);
    // A state tick without stepping.
    void Synchronize();
    // Last real time = now; the simulation thread calls it when it starts.
    void ResetClock();
    // The audio output: up to `count` finished samples; clears the flag; returns how many were read.
    int32_t ReadAudio(int32_t count, int16_t* samples, uint8_t* flag);

    // Main thread, at start-up and when the window closes (after the simulation thread has been joined).
    void StartAudioRenderingThread();
    void EndAudioRenderingThread();

    bool IsPaused() const { return pausedByApplication != 0 || pausedByControls != 0; }

    // c * 10^9 / 44,100 ns in whole numbers, exact for every 64-bit sample count.
    static constexpr uint64_t SimulatedTimeNs(uint64_t sampleCount) {
        return (sampleCount / 441) * 10'000'000 + ((sampleCount % 441) * 10'000'000) / 441;
    }
    uint64_t GetSimulatedTime() const { return SimulatedTimeNs(GetSampleCount()); } // ns, any thread
    uint64_t GetSampleCount() const { return sampleCounter.load(std::memory_order_acquire); }
    uint64_t GetTargetClock() const { return targetClock.load(std::memory_order_acquire); } // ns, any thread
    double GetSpeedFactor() const { return speedFactor.load(std::memory_order_relaxed); }
    void SetSpeedFactor(double factor) { speedFactor.store(factor, std::memory_order_relaxed); } // audio output

    HostChannel& GetChannel() { return channel; }
    qor_scs::OptimizedNsvRigidBodySystem* GetRigidBodySystem() { return rigidBodySystem.get(); }
    Synthesizer* GetSynthesizer() { return synthesizer.get(); }
    GameMode* GetCurrentMode() const { return currentMode; }
    // Simulation thread: the attached extensions in stepping order.
    const std::vector<SimulationExtension*>& GetExtensions() const { return extensions; }
    GameMode* GetPendingMode() const { return pendingMode; }
    double GetModeFade() const { return modeFade; }
    double GetStepTimeMean() const { return stepTimeMean; } // s, at the last state tick
    double GetStepTimeMinimum() const { return stepTimeMinimum; }
    double GetStepTimeMaximum() const { return stepTimeMaximum; }
    // Not owned; null restores the steady clock. Set before the simulation thread starts.
    void SetClock(MonotonicClock* monotonicClock);

    // Written by the simulation thread's loop and by the common controls.
    uint8_t pausedByApplication = 0;
    uint8_t pausedByControls = 0;
    double runFade = 1.0;                // 0..1, pause envelope
    std::array<double, 4> listener = {}; // x, y, distance, w relative to the engine

private:
    void Step();
    void RenderAudioSample();
    // Moves the output's samples to the device and applies its clock correction.
    void UpdateAudioOutput(bool behind);
    void ProcessInput();
    void ProcessOutput();
    void UpdateStepTimeStatistics();
    void RecordStepTime(double seconds);

    GameMode* pendingMode = nullptr;
    GameMode* currentMode = nullptr;
    double modeFade = 0.0; // 0..1, gain envelope of mode switches
    std::unique_ptr<qor_scs::OptimizedNsvRigidBodySystem> rigidBodySystem;
    std::unique_ptr<qor_scs::GaussSeidelSleSolver> sleSolver;
    std::unique_ptr<Synthesizer> synthesizer;
    HostChannel channel;
    std::atomic<double> speedFactor{1.0};
    std::atomic<uint64_t> targetClock{0};   // ns
    std::atomic<uint64_t> sampleCounter{0}; // audio samples stepped
    int64_t lastRealTime = 0;               // ns
    double stateTimer = 0.0;                // s to the next state tick
    std::vector<SimulationExtension*> extensions;
    OnePoleFilter listenerFilters[2];
    HostAudioOutput* audioOutput = nullptr;
    std::array<double, kStepTimeRingSize> stepTimes = {}; // s, real duration of recent steps
    int32_t stepTimeStart = 0;
    int32_t stepTimeCount = 0;
    double stepTimeMean = 0.0;
    double stepTimeMinimum = 0.0;
    double stepTimeMaximum = 0.0;
    SteadyMonotonicClock steadyClock;
    MonotonicClock* clock = &steadyClock;
};
