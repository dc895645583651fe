// The generator sandbox's simulation extension.
//
// Sections: binding and requests | input step | audio step | state and saving
#include "generator/generator_sandbox_simulation.h"

#include <algorithm>
#include <cfloat>

#include "app/serializer.h"
#include "scs/optimized_nsv_rigid_body_system.h"
#include "simulation/engine_input.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

namespace {

// Runs the test bench around the engine and the generator. The input step copies the panel's
// interpolated settings into generator, engine and controller; the audio step advances the
// electrical model, sums the energies behind the efficiency figure and lets enabled feedback loops
// take over controls; PublishState sends the results back. Bind must come first, since the other
// steps use the engine pointer and the generator coupling it sets up. The rated power has two
// writers, the panel's excitation and the load loop, and loadAccess decides between them.
constexpr double kDisplayPowerCutoff = 0.5;        // Hz
constexpr double kDisplayEfficiencyCutoff = 100.0; // Hz
constexpr double kPressureCutoff = 0.5;            // Hz

// Controller loops in the order of the input's switches they follow.
constexpr int kLoopCount = FeedbackController::kLoopCount;

// States in which the panel's excitation may set the rated power. The panel writes 0, so its value
// normally passes.
bool IsInteractive(int32_t state) {
    return state == 0 || state == 1 || state == 8;
}

double FlywheelEnergy(const Varnholt& engine) {
    const qor_scs::RigidBody& crank = engine.bodies[Varnholt::kCrank];
    return 0.5 * crank.inertia * crank.angularVelocity * crank.angularVelocity;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Binding and requests
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxSimulation::Bind(GameMode* owner, Varnholt* engineModel) {
    mode = owner;
    engine = engineModel;
    fuelTotal = engine->fuelBurned;
    generator.Attach(&engine->bodies[Varnholt::kCrank]);

    ambientPressure = kStandardPressure;
    pressureFilter.SetCutoff(kPressureCutoff);
    // Filling the stages makes the filter start at standard pressure instead of climbing to it.
    // This has to precede ForceEngineValues below, which writes the filter's output into the
    // engine.
    std::fill(std::begin(pressureFilter.stage), std::end(pressureFilter.stage), kStandardPressure);
    powerFilter.SetCutoff(kDisplayPowerCutoff);
    efficiencyFilter.SetCutoff(kDisplayEfficiencyCutoff);

    controller.Setup(engine, &generator, FeedbackController::kSamplesPerUpdate);
    ForceEngineValues();

    // Cold boiler: its steam space refilled with air and the vapour of water at
    // 25 degrees, the water at 25.
    GasSystem& steam = engine->volumes[Varnholt::kBoilerSteam];
    // Share of vapour in the mixture, its partial pressure over the total: about 3.2 kPa in 101.3
    // kPa gives 0.03 vapour and 0.97 air.
    const double vapour = Varnholt::WaterVaporPressure(kColdStartTemperature) / kStandardPressure;
    steam.Initialize(steam.Pressure(), steam.volume, kColdStartTemperature, {1.0 - vapour, vapour}, 5);
    engine->SetWaterTemperature(kColdStartTemperature);

    for (int slot = kSlotHeat; slot <= kSlotBrake; ++slot) {
        engine->controlStates[slot] = 0;
    }
}

double GeneratorSandboxSimulation::StoredEnergyNow() const {
    return FlywheelEnergy(*engine) + generator.KineticEnergy();
}

// Takes the energy already in the flywheel and rotor as the baseline, so that motion from before
// the reset is not counted as output.
void GeneratorSandboxSimulation::ResetEfficiency() {
    inputEnergy = 0.0;
    outputEnergy = 0.0;
    energyBaseline = StoredEnergyNow();
}

void GeneratorSandboxSimulation::CleanBoiler() {
    engine->RemoveSediment(engine->sedimentMass);
    engine->ClearDissolvedSolids();
}

// Called from Bind and again at each audio sample, so a different value written to one of these
// parameters elsewhere lasts one sample at most.
void GeneratorSandboxSimulation::ForceEngineValues() {
    EngineParameters& p = engine->parameters;
    p.burnerRiseTime = kHeaterTimeConstant;
    p.burnerFallTime = kHeaterTimeConstant;
    p.burstRating = kBurstRating;
    p.damageTemperature = kDamageTemperature;
    p.wearTemperature = kWearTemperature;
    p.damageRate = kDamageRate;
    // The filtered pressure, not the panel's, so that a jump of the setting reaches the engine
    // gradually.
    p.ambientPressure = pressureFilter.Output();
}

void GeneratorSandboxSimulation::Attach(SimulationHost* host) {
    generator.AddToSystem(host->GetRigidBodySystem());
}

// Must run before the engine goes away, because the generator's couplings refer to its crank body.
void GeneratorSandboxSimulation::Detach(SimulationHost* host) {
    generator.RemoveFromSystem(host->GetRigidBodySystem());
}

// ---------------------------------------------------------------------------------------------------------------
// Input step
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxSimulation::PublishInput(uint64_t t) {
    channel.PublishInput(t);
}

void GeneratorSandboxSimulation::ConsumeInput(uint64_t t) {
    channel.ConsumeInput(t);
    const GeneratorSandboxInput& input = channel.CurrentInput();

    generator.SetRangeGear(input.rangeGear);
    // The torque limit grows with the cube of the engagement: half engagement at a capacity of 1 N
    // m transmits at most 0.125 N m.
    generator.SetRangeEngagement(input.rangeEngagement);
    generator.SetSplitterGear(input.splitterGear);
    generator.SetSplitterEngagement(input.splitterEngagement);
    generator.clutchCapacity = input.clutchCapacity;

    ApplyEngineSettings(input);
    ambientPressure = input.ambientPressure;
    generator.SetRotorMass(input.rotorMass);

    // While the load loop drives the rated power, the panel's excitation is ignored; otherwise the
    // two would overwrite each other.
    if (loadAccess != kDrivenState && IsInteractive(input.excitationAccess)) {
        // Excitation 0 still leaves the minimum power, not zero, so the load stays connected; 0.5
        // gives 10.00005 W.
        ratedPower = kMinimumRatedPower * (1.0 - input.excitation) + kMaximumRatedPower * input.excitation;
    }
    ApplyControllerSwitches(input);
    controller.responsiveness = input.responsiveness;
    controller.smoothing = input.smoothing;
}

// Leaves out the ambient pressure on purpose: ConsumeInput stores that as the pressure filter's
// target, and ForceEngineValues passes it on.
void GeneratorSandboxSimulation::ApplyEngineSettings(const GeneratorSandboxInput& input) {
    EngineParameters& p = engine->parameters;
    p.feedWaterTemperature = input.feedWaterTemperature;
    p.feedMineralContent = input.feedWaterContamination;
    p.ambientTemperature = input.ambientTemperature;
    engine->damageForced = input.damageEnabled;
    // Scales the panel's 0..1 to a factor of 0..10, so the default 0.1 means a factor of 1. The
    // valve leakage below works the same way.
    p.sealClearanceFactor = 10.0 * input.blowby;
    p.boilerInsulation = input.insulation;
    p.valveLeakMultiplier = 10.0 * input.valveLeakage;
    p.flywheelMass = input.flywheelMass;
    p.pistonFrictionCoefficient = input.pistonFriction;
    p.pistonMass = input.pistonMass;
    p.exhaustSizeFactor = input.exhaustFlow;
}

void GeneratorSandboxSimulation::ApplyControllerSwitches(const GeneratorSandboxInput& input) {
    masterEnable = input.masterEnable;
    // Listed in the controller's loop order, not the input's, because the index below also
    // addresses the controller's arrays. A switch in the wrong place would enable another loop.
    const uint8_t switches[kLoopCount] = {
        input.waterTemperatureLoop, input.steamPressureLoop,  input.inletFlowLoop,
        input.waterLevelLoop,       input.reverserEngineLoop, input.reverserGeneratorLoop,
        input.brakeGeneratorLoop,   input.dynamometerLoop,    input.brakeEngineLoop,
    };
    for (int loop = 0; loop < kLoopCount; ++loop) {
        const uint8_t on = switches[loop] != 0 ? 1 : 0;
        // Marks a loop only on the change from off to on, so the old state must be compared before
        // the new one is stored. A loop that stays on is not marked again.
        if (on != 0 && controller.enabled[loop] == 0) {
            controller.switchedOn[loop] = 1;
        }
        controller.enabled[loop] = on;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Audio step
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxSimulation::AudioSampleStep(double dt, double fraction) {
    unstepped = 0;
    // Uses the load resistance set at the end of the previous sample's work, and comes before the
    // filters and energy sums that read the smoothed power.
    generator.UpdateElectrical(dt);
    // From R = V^2 / P: at 120 V, 20 W needs 14400 / 20 = 720 ohm. Zero power gives 0, which the
    // generator takes as no load.
    generator.loadResistance = ratedPower != 0.0 ? kRatedVoltageSquared / ratedPower : 0.0;
    fuelTotal = engine->fuelBurned;

    pressureFilter.Process(ambientPressure);
    powerFilter.Process(generator.smoothedPower);

    inputEnergy += engine->fuelRate * kFuelEnergyPerKg * dt;
    outputEnergy += dt * generator.smoothedPower;
    // Needed fresh for the ratio below. With a baseline of 5 J, 9 J now stored, 6 J delivered and
    // 100 J burnt, the efficiency is (9 + 6 - 5) / 100 = 0.1.
    storedEnergy = StoredEnergyNow();
    // Kinetic energy gained since the reset counts as useful output; before any
    // fuel burnt the bench reads 1.
    const double efficiency =
        inputEnergy == 0.0 ? 1.0 : std::clamp((storedEnergy + outputEnergy - energyBaseline) / inputEnergy, 0.0, 1.0);
    efficiencyFilter.Process(efficiency);

    ForceEngineValues();
    // The controller runs before ApplyTakeOver, which reads the loop outputs. A rated power set
    // there reaches the load resistance at the next sample.
    controller.AudioSampleStep();
    ApplyTakeOver();
}

// Works in two passes: first it marks each control as driven or free, then it writes targets for
// the driven ones. A free control keeps its target, so switching a loop off hands the control back
// where the loop left it.
void GeneratorSandboxSimulation::ApplyTakeOver() {
    using Loop = FeedbackController::Loop;
    const auto held = [this](Loop first, Loop second) {
        return masterEnable != 0 && (controller.enabled[first] != 0 || controller.enabled[second] != 0);
    };
    // The first enabled loop of a pair drives the control; neither enabled gives
    // 0.
    const auto output = [this](Loop first, Loop second) {
        // The master switch is not tested here; the calls below are made only for controls already
        // marked as driven, which includes that test.
        if (controller.enabled[first] != 0) {
            return controller.loops[first].output;
        }
        return controller.enabled[second] != 0 ? controller.loops[second].output : 0.0;
    };
    int32_t* states = engine->controlStates;
    states[kSlotHeat] = held(Loop::kHeatByTemperature, Loop::kHeatByPressure) ? kDrivenState : 0;
    states[kSlotWater] = held(Loop::kPumpByFlow, Loop::kPumpByLevel) ? kDrivenState : 0;
    states[kSlotBrake] = held(Loop::kBrakeByGenerator, Loop::kBrakeBySpeed) ? kDrivenState : 0;
    states[kSlotReverser] = held(Loop::kReverserBySpeed, Loop::kReverserByGenerator) ? kDrivenState : 0;
    loadAccess = masterEnable != 0 && controller.enabled[Loop::kLoadByRotorSpeed] != 0 ? kDrivenState : 0;

    EngineControls& target = engine->target;
    if (states[kSlotBrake] == kDrivenState) {
        // Never below the brake's stop, which the player keeps.
        const double brake = std::clamp(output(Loop::kBrakeByGenerator, Loop::kBrakeBySpeed), 0.0, 1.0);
        // With a loop output of 0.2 and the stop at 0.5, the brake goes to 0.5.
        target.brake = std::min(std::max(brake, target.brakeStop), 1.0);
    }
    if (states[kSlotReverser] == kDrivenState) {
        target.reverser = std::clamp(output(Loop::kReverserBySpeed, Loop::kReverserByGenerator), -1.0, 1.0);
    }
    if (states[kSlotHeat] == kDrivenState) {
        target.heat = std::clamp(output(Loop::kHeatByTemperature, Loop::kHeatByPressure), 0.0, 1.0);
    }
    if (states[kSlotWater] == kDrivenState) {
        // Here the argument order matters, unlike in held: with both pump loops on, the water
        // level wins over the inlet flow.
        target.waterInlet = std::clamp(output(Loop::kPumpByLevel, Loop::kPumpByFlow), 0.0, 1.0);
    }
    if (loadAccess == kDrivenState) {
        // Unlike the panel's excitation, a loop output of 0 gives exactly 0 W, which disconnects
        // the load.
        ratedPower = kMaximumRatedPower * std::clamp(controller.loops[Loop::kLoadByRotorSpeed].output, 0.0, 1.0);
    }
}

void GeneratorSandboxSimulation::RenderAudio(double* channels, const double* listener) {
    generator.RenderAudio(&channels[0], kAudioTimeStep, listener);
}

// ---------------------------------------------------------------------------------------------------------------
// State and saving
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxSimulation::PublishState(uint64_t t) {
    GeneratorSandboxSnapshot& s = channel.StagingState();
    generator.FillSnapshot(&s.generator);
    BodyPose::FromRigidBody(&s.enginePose, engine->bodies[Varnholt::kCrank]);
    s.rotorSpeed = std::abs(generator.rotor.angularVelocity);
    s.efficiency = efficiencyFilter.Output();
    s.outputPower = powerFilter.Output();
    s.ratedPower = ratedPower;
    s.inputEnergy = inputEnergy;
    s.outputEnergy = outputEnergy;
    s.storedEnergy = storedEnergy;
    s.loadAccess = loadAccess;
    // Inverse of the mapping in ConsumeInput: 10.00005 W reads as 0.5. The clamp is needed because
    // the load loop can set 0 W, below the minimum.
    s.excitationLevel =
        std::clamp((ratedPower - kMinimumRatedPower) / (kMaximumRatedPower - kMinimumRatedPower), 0.0, 1.0);
    // If the queue is full this record is dropped; the next call fills in current values again, so
    // nothing has to be retried.
    channel.PublishState(t);
}

void GeneratorSandboxSimulation::Serialize(Serializer* archive) {
    constexpr double kUnbounded = DBL_MAX;
    generator.Serialize(archive);
    archive->SerializeDouble(fuelTotal, 0.0, -kUnbounded, kUnbounded);
    archive->SerializeDouble(ambientPressure, kStandardPressure, 10132.5, 405300.0);
    pressureFilter.Serialize(archive);
    archive->SerializeDouble(ratedPower, kMinimumRatedPower, kMinimumRatedPower, kMaximumRatedPower);
    // The display filters are stored twice; a reader restores each from its first
    // record, then its second.
    powerFilter.Serialize(archive);
    efficiencyFilter.Serialize(archive);
    powerFilter.Serialize(archive);
    efficiencyFilter.Serialize(archive);
    // Keeps eight bytes of the layout that no member here uses; without it the fields after them
    // would be read from the wrong place.
    archive->Skip(8);
    archive->SerializeBool(masterEnable);
    controller.Serialize(*archive);
    {
        Serializer::VersionGate gate(archive, 73);
        for (double* energy : {&inputEnergy, &outputEnergy, &storedEnergy, &energyBaseline}) {
            archive->SerializeDouble(*energy, 0.0, -kUnbounded, kUnbounded);
        }
    }
    {
        Serializer::VersionGate gate(archive, 99);
        archive->SerializeBool(unstepped);
    }
    // Saves the record the simulation is working with. After a load the mode copies it to the
    // staging input, so the panel continues from the same settings.
    channel.CurrentInput().Serialize(*archive);
    if (archive->IsReading()) {
        BoundLoadedState();
    }
}

// The filter's stages are written into the engine every step (ForceEngineValues), past the engine's own envelope:
// a loaded one is held to the ambient pressures the engine takes. The energy counters are shown and summed every
// step: a loaded one holds no more than the fastest burn puts in over the longest run the engine counts.
void GeneratorSandboxSimulation::BoundLoadedState() {
    // Bounds the stages and not just the output, since a stray value in an early stage would move
    // on to the later ones.
    for (double& stage : pressureFilter.stage) {
        stage = std::clamp(stage, varnholt::kLowestAmbientPressure, varnholt::kHighestAmbientPressure);
    }
    // Rate in kg/s times J/kg times seconds gives joules. The limit applies in both directions
    // because the baseline and the counters are signed.
    constexpr double kMostEnergy = varnholt::kFastestFuelRate * kFuelEnergyPerKg * varnholt::kLongestRun; // J
    for (double* energy : {&inputEnergy, &outputEnergy, &storedEnergy, &energyBaseline}) {
        *energy = std::clamp(*energy, -kMostEnergy, kMostEnergy);
    }
}
