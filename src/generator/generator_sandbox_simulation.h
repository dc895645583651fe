// The generator sandbox's simulation extension: drives a generator from the engine's crankshaft, loads it with a
// resistor set by the player's excitation, counts fuel energy in and electrical and stored energy out for an
// efficiency, applies the panel's engine settings and runs the feedback controller, whose loops may take over
// the engine's heat, pump, reverser and brake and the generator's load. Simulation thread only, except
// PublishInput and destruction (main thread); the panel talks to it through the channel and two messages.
#pragma once

#include <cstdint>

#include "generator/feedback_controller.h"
#include "generator/generator.h"
#include "generator/generator_sandbox_channel.h"
#include "simulation/filters.h"
#include "simulation/simulation_extension.h"

class GameMode;
class Varnholt;

class alignas(64) GeneratorSandboxSimulation final : public SimulationExtension {
public:
    static constexpr double kFuelEnergyPerKg = 5.03e7;            // J/kg
    static constexpr double kStandardPressure = 101325.0;         // Pa
    static constexpr double kColdStartTemperature = 298.15;       // K
    static constexpr double kHeaterTimeConstant = 1800.0 / 400.0; // s, rise and fall
    static constexpr double kBurstRating = 1103160.7663215327;    // Pa gauge (160 psi)
    static constexpr double kDamageTemperature = 773.15;          // K, full integrity loss above
    static constexpr double kWearTemperature = 373.15;            // K, a hundredth of it above
    static constexpr double kDamageRate = 0.0001;                 // integrity per kelvin-second
    static constexpr double kMinimumRatedPower = 0.0001;          // W, excitation 0
    static constexpr double kMaximumRatedPower = 20.0;            // W, excitation 1
    static constexpr double kRatedVoltageSquared = 14400.0;       // V^2: R = 120^2 / P
    static constexpr int32_t kDrivenState = 4;                    // access state of a control automation holds

    // Main thread, once, before the first Attach: binds to the owning mode and its engine model (both must
    // outlive the extension) and cold-starts the engine for the sandbox.
    void Bind(GameMode* owner, Varnholt* engineModel);
    // Input and output energy to 0, the stored energy now becomes the baseline.
    void ResetEfficiency();
    // All boiler sediment and dissolved minerals removed.
    void CleanBoiler();
    // The sandbox's fixed engine settings (heater times, burst rating, damage limits) and the filtered
    // ambient pressure.
    void ForceEngineValues();
    void BoundLoadedState(); // after reading a save
    // Flywheel plus rotor kinetic energy, J.
    double StoredEnergyNow() const;

    // ---- SimulationExtension ----
    void PublishInput(uint64_t t) override; // main thread
    void Serialize(Serializer* archive) override;
    void Attach(SimulationHost* host) override;
    void Detach(SimulationHost* host) override;
    void AudioSampleStep(double dt, double fraction) override;
    void RenderAudio(double* channels, const double* listener) override;
    void PublishState(uint64_t t) override;
    void ConsumeInput(uint64_t t) override;

    GeneratorSandboxChannel& GetChannel() { return channel; }

    Generator generator;
    double fuelTotal = 0.0;         // kg burnt by the engine, copied every sample
    double inputEnergy = 0.0;       // J of fuel since the last efficiency reset
    double outputEnergy = 0.0;      // J delivered since the last efficiency reset
    double storedEnergy = 0.0;      // J, flywheel and rotor, every sample
    double energyBaseline = 0.0;    // J stored at the last efficiency reset
    double ambientPressure = 0.0;   // Pa, the player's
    OnePoleFilter pressureFilter;   // 0.5 Hz: the ambient pressure given to the engine
    OnePoleFilter powerFilter;      // 0.5 Hz: the generator's power for display
    OnePoleFilter efficiencyFilter; // 100 Hz: the efficiency for display
    double ratedPower = 0.0;        // W drawn by the load at 120 V; 0 = no load
    GeneratorSandboxChannel channel;
    Varnholt* engine = nullptr; // not owned
    GameMode* mode = nullptr;   // not owned
    FeedbackController controller;
    uint8_t masterEnable = 0;
    int32_t loadAccess = 0; // 4 while the dynamometer loop drives the load
    uint8_t unstepped = 1;  // until the first audio sample

private:
    void ApplyEngineSettings(const GeneratorSandboxInput& input);
    void ApplyControllerSwitches(const GeneratorSandboxInput& input);
    // Access states from the master switch and the loop switches, then the driven controls' values.
    void ApplyTakeOver();
};
