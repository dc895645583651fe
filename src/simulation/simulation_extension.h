// Base of every model the simulation host steps (engine model, common controls, generator, campaign).
// PublishInput runs on the main thread; everything else on the thread that steps the host.
#pragma once

#include <cstdint>

class SimulationHost;
class Serializer;

class SimulationExtension {
public:
    // Main thread, by the owning game mode: pushes the current user input, stamped t (ns), into the
    // extension's own input channel.
    virtual void PublishInput(uint64_t t) {}
    // Writes or reads the extension's state: on the simulation thread while attached, else on the main thread.
    virtual void Serialize(Serializer* archive) {}
    // From AddExtension: registers bodies, constraints and force generators with the host's rigid-body system.
    virtual void Attach(SimulationHost* host) {}
    // From RemoveExtension: removes them again.
    virtual void Detach(SimulationHost* host) {}
    // Every physics step, also while the run fade is 0.
    virtual void AfterPhysicsStep() {}
    // Every physics step while the run fade is not 0, before the rigid-body step; dt = 1/4900 s.
    virtual void BeforePhysicsStep(double dt) {}
    // Nine times per physics step while the run fade is not 0: dt = 1/44,100 s, fraction = i/9 for sample i.
    virtual void AudioSampleStep(double dt, double fraction) {}
    // Once per audio sample while both fades are not 0 and a synthesiser exists: adds the extension's sound
    // to the five channels. listener = x, y, distance, w (valid for the call only).
    virtual void RenderAudio(double* channels, const double* listener) {}
    // Every state tick: pushes a state snapshot stamped t (ns).
    virtual void PublishState(uint64_t t) {}
    // Every state tick: takes the input interpolated at t (ns).
    virtual void ConsumeInput(uint64_t t) {}
    virtual ~SimulationExtension() = default;

    int32_t sampleRate = 0; // Hz; the host sets 44,100 before each AudioSampleStep
};
