// The steam-engine model: one simulation extension owning the mechanism (eight bodies on the host's solver),
// the steam circuit (six gas volumes joined by ten orifices), the boiler with its water, sediment, burner,
// feed pump and damage, the whistle, the starter motor, the sound synthesised from all of them, and the two
// snapshot channels to the interface.
// Simulation thread, except the channels' interface sides and construction and destruction (main thread,
// while the model is not attached).
//
// Sections: mechanism types, parameters, the model class (interface, mechanism, controls, boiler, steam
// circuit, channels). Implementation: varnholt.cpp (construction, resets, attach, input and state),
// varnholt_mechanism.cpp (pre-physics step), varnholt_sample_step.cpp (per-sample step),
// varnholt_thermodynamics.cpp (boiler), varnholt_steam_circuit.cpp (gas lanes), varnholt_audio.cpp (sound),
// varnholt_serialize.cpp (save section); varnholt_constants.h.
#pragma once

#include <array>
#include <cstdint>

#include "scs/clutch_constraint.h"
#include "scs/fixed_position_constraint.h"
#include "scs/fixed_rotation_constraint.h"
#include "scs/force_generator.h"
#include "scs/line_constraint.h"
#include "scs/link_constraint.h"
#include "scs/rigid_body.h"
#include "scs/rigid_body_system.h"
#include "scs/rotation_friction_constraint.h"
#include "simulation/boiler_geometry.h"
#include "simulation/energy_statistic.h"
#include "simulation/engine_input.h"
#include "simulation/engine_sound.h"
#include "simulation/engine_state.h"
#include "simulation/feed_pump.h"
#include "simulation/followers.h"
#include "simulation/gas_system.h"
#include "simulation/simulation_extension.h"
#include "simulation/snapshot_queue.h"
#include "simulation/starter_motor.h"
#include "simulation/uniform_stream.h"

class CommonControlsExtension;
class SimulationHost;

// ============================================================================================================
// Mechanism types
// ============================================================================================================

// Gas pressure on the piston: F_y = A * (p_ambient - p_cylinder) - ramp(v) * sign(v) * N * mu, at the piston
// centre. The cylinder pressure is E / (f/2 * V), 0 for an empty or zero volume, capped at 2500 psi.
class CylinderForceGenerator : public qor_scs::ForceGenerator {
public:
    void Apply(qor_scs::SystemState* state) override;
    // F_y (N) on the piston moving at `velocity` m/s.
    double Force(double velocity) const;

    qor_scs::RigidBody* piston = nullptr;
    double normalForce = 0.0;          // N
    double pistonArea = 0.0;           // m^2
    double ambientPressure = 101325.0; // Pa
    double frictionCoefficient = 0.0;
    const GasSystem* cylinderGas = nullptr;
};

// Coulomb friction of the piston in its bore: one row on the piston's vertical velocity, holding it still until
// the needed force exceeds the limit.
class PistonFrictionConstraint : public qor_scs::Constraint {
public:
    PistonFrictionConstraint();
    void Calculate(qor_scs::ConstraintOutput* output, qor_scs::SystemState* state) override;

    double frictionLimit = 0.0; // N
};

// One damped resonator of the whistle.
struct WhistleResonator {
    double displacement = 0.0;
    double velocity = 0.0;
    double mass = 0.0;
    double damping = 0.0;
    double stiffness = 0.0;
    double level = 0.0;
    double forceGain = 0.0;
};

// ============================================================================================================
// Parameters the campaign's upgrades and the generator modes write between steps
// ============================================================================================================

struct EngineParameters {
    double ambientTemperature = 298.15;   // K
    double ambientPressure = 101325.0;    // Pa
    double feedWaterTemperature = 298.15; // K
    double valveLeakMultiplier = 1.0;
    double boilerInsulation = 0.95;          // 0..0.99
    double burstRating = 2068426.4368528735; // Pa gauge (300 psi)
    double flywheelMass = 10.0;              // kg
    double pistonMass = 0.004;               // kg
    double exhaustSizeFactor = 1.0;          // 0.4..1.5
    double burnerPower = 1000.0;             // W
    double filterCaptureFraction = 0.9;
    double filterCapacity = 0.0; // kg
    double pumpFlowFactor = 1.0;
    double feedMineralContent = 0.0;   // kg of minerals per kg of feed water
    double damageTemperature = 773.15; // K
    double wearTemperature = 373.15;   // K
    double damageRate = 0.0001;        // integrity per kelvin-second
    double sealClearanceFactor = 1.0;
    double pistonFrictionCoefficient = 0.1;
    double pistonExtraMass = 0.004; // kg, moving mass only
    double sealWearRate = 0.0;
    double burnerRiseTime = 0.005; // s
    double burnerFallTime = 0.005; // s
    // Scales the boiler's wall losses as the insulation leaves them (so better insulation cuts this share too):
    // each 0.01 adds a tenth to them. 0 leaves the walls' own losses.
    double heatLossCoefficient = 0.0;
    double waterReserve = 0.0; // kg of water the drain leaves in the boiler
};

// Smoothed (current) control values that the per-sample step moves toward the targets.
struct SmoothedControls {
    double brake = 0.0;
    double brakeStop = 0.0;
    double throttle = 1.0;
    double heat = 0.0;
    double whistle = 0.0;
    double starter = 0.0;
    double waterInlet = 0.0;
    double drain = 0.0;
    double reverser = 0.0;
    double whistleVoicing = 0.0;
    double reliefSetting = 0.0;
    double overflow = 0.0; // the overflow flag with a one-second memory
};

class alignas(64) Varnholt : public SimulationExtension {
public:
    enum Body : int {
        kPiston = 0,
        kConnectingRod,
        kCrank,
        kRadiusLink,
        kEccentricRod,
        kValveRod,
        kSlideValve,
        kSheave,
        kBodyCount,
    };
    enum Link : int {
        kCrankPin = 0,
        kPistonPin,
        kEccentric,
        kRadiusJoint,
        kValveRodJoint,
        kValveJoint,
        kLinkCount,
    };
    enum Volume : int {
        kBoilerSteam = 0,
        kSteamPipe,
        kCylinder,
        kAtmosphere,
        kWhistleChamber,
        kExhaust,
        kVolumeCount,
    };
    enum Lane : int {
        kLaneThrottle = 0,
        kLaneAdmission,
        kLaneExhaustPort,
        kLaneBlowBy,
        kLaneRelief,
        kLaneWhistleInlet,
        kLaneWhistleOutlet,
        kLaneDrain,
        kLaneExhaustOutlet,
        kLaneBurst,
        kLaneCount,
    };
    static constexpr int kWhistleResonatorCount = 5;

    Varnholt();
    ~Varnholt() override;
    Varnholt(const Varnholt&) = delete;
    Varnholt& operator=(const Varnholt&) = delete;

    // --- SimulationExtension (simulation thread) ---
    void Serialize(Serializer* archive) override;
    void Attach(SimulationHost* host) override;
    void Detach(SimulationHost* host) override;
    // Registers the mechanism with a rigid-body system in its fixed order (bodies, constraints, the cylinder
    // force, the piston friction); the starter motor's objects follow it. DetachFrom removes them in the same
    // order.
    void AttachTo(qor_scs::RigidBodySystem* system);
    void DetachFrom(qor_scs::RigidBodySystem* system);
    void BeforePhysicsStep(double dt) override;                // dt in s (1/4900)
    void AudioSampleStep(double dt, double fraction) override; // dt in s (1/44100), fraction of the physics step
    void RenderAudio(double* channels, const double* listener) override;
    void PublishState(uint64_t t) override; // t in simulated ns
    void ConsumeInput(uint64_t t) override; // t in simulated ns

    // --- Boiler queries and operations (simulation thread; also used by the campaign and generator modes) ---
    double WaterMass() const;                        // kg
    double WaterVolume() const;                      // m^3
    double WaterEnergyAt(double temperatureK) const; // J relative to 298.15 K
    double WaterTemperature() const;                 // K
    void SetWaterTemperature(double temperatureK);
    static double WaterVaporPressure(double temperatureK); // Pa
    double SedimentVolume() const;                         // m^3
    double BoilerFillVolume() const;                       // m^3
    bool RemoveSediment(double massKg);                    // true when no sediment is left
    void ClearDissolvedSolids();
    double BurstPressure() const; // Pa gauge; 0 once burst
    void UpdateWaterLevels();
    double BoilerPressure() const;      // Pa; ambient 101325 when the steam space holds no gas
    double SteamSpaceVolume() const;    // m^3, what the boiler leaves to its steam (never below 1e-7)
    double VesselCapacity() const;      // m^3, vessel and top pipe
    double MaximumSedimentMass() const; // kg, sediment filling the share of the vessel water may fill
    double DemonBlend() const;          // 0..1, 0 without common controls
    bool IsDamageOn() const { return damageForced != 0 || mortality != 0; }

    // One audio sample of boiler and steam circuit; pistonPosition is the piston top's world y (m).
    void ThermodynamicStep(double dt, double pistonPosition);

    // Advances the five whistle resonators by one sample, driven by the whistle chamber's pressure.
    void WhistleStep();

    // --- Channels (interface side: PendingRecord of the input, InterpolatedRecord of the state) ---
    SnapshotQueue<EngineInput> inputChannel;
    SnapshotQueue<EngineState> stateChannel;

    // --- Mechanism ---
    qor_scs::RigidBody bodies[kBodyCount];
    CylinderForceGenerator cylinderForce;
    qor_scs::ClutchConstraint clutch;
    qor_scs::FixedPositionConstraint crankBearing;
    PistonFrictionConstraint pistonFriction;
    qor_scs::FixedPositionConstraint reverserPivot;
    qor_scs::FixedPositionConstraint sheaveBearing;
    qor_scs::FixedRotationConstraint valveRotationLock;
    qor_scs::RotationFrictionConstraint crankFriction;
    qor_scs::LineConstraint pistonGuide;
    qor_scs::LineConstraint valveGuide;
    qor_scs::LinkConstraint links[kLinkCount];

    double lastTimeStep = 0.0;            // s, dt of the latest pre-step
    double reverserAngle = 0.0;           // rad, from the current reverser at the latest pre-step
    double slideValveVelocity[2] = {};    // m/s, x velocity at the previous and the latest pre-step
    double jointLoads[6] = {};            // N: signed piston side force, then five joint-force magnitudes
    int32_t revolutions = 0;              // total
    int32_t lastWrapDirection = 1;        // +1 or -1
    int32_t revolutionsNotHandedOver = 0; // for the statistics
    double lastCrankAngle = 0.0;          // rad in [0, 2 pi)

    // --- Engine parameters and controls ---
    EngineParameters parameters;
    EngineControls target; // taken from the input (gated per slot)
    SmoothedControls current;
    int32_t controlStates[kControlSlotCount] = {};     // interaction state the model imposes per control
    uint8_t hiddenFlags[kControlSlotCount] = {};       // publish the control as hidden
    CommonControlsExtension* commonControls = nullptr; // set by the game mode; null in the menu preview

    // --- Boiler ---
    BoilerGeometry boiler;
    FeedPump feedPump;
    BoilerExchange exchange;                        // rates of the latest thermodynamic step
    double waterMoles = 0.11101687012358397;        // mol
    double waterEnergy = 0.0;                       // J relative to 298.15 K
    double waterLevel = 0.0;                        // m, top of water plus sediment
    double sedimentLevel = 0.0;                     // m
    double sedimentMass = 0.0;                      // kg
    double dissolvedMinerals = 0.0;                 // kg
    double sedimentTemperature = 298.15;            // K
    double filterLoad = 0.0;                        // kg
    double fireboxHeatContent = 213924.49340717887; // J per m^3 of firebox
    double fuelBurned = 0.0;                        // kg
    EnergyStatistic energy;                         // since the model was made or loaded; not saved
    double fuelRate = 0.0;                          // kg/s, smoothed
    double boilingRate = 0.0;                       // mol/s
    double condensationRate = 0.0;                  // mol/s
    double boilerIntegrity = 1.0;                   // 0..1
    uint8_t burst = 0;
    double burstIntensity = 0.0;      // 1 at bursting, decaying
    uint8_t damageForced = 0;         // the campaign's damage switch
    uint8_t mortality = 0;            // input flag 0
    uint8_t autoFill = 0;             // input flag 1
    double waterInflow = 0.0;         // m^3/s, smoothed
    double waterFed = 0.0;            // kg
    double waterLost = 0.0;           // m^3 evaporated in the current sample
    double pumpWaterFlow = 0.0;       // kg/s
    double overflowFlag = 0.0;        // 1 for a sample in which water overflowed
    double overflowRate = 0.0;        // kg/s
    double pressureTrend = 0.0;       // Pa/s
    double temperatureTrend = 0.0;    // K/s
    double waterVolumeTrend = 0.0;    // m^3/s
    double pistonSealCondition = 1.0; // 0..1

    // --- Steam circuit ---
    GasSystem volumes[kVolumeCount];
    double laneFlows[kLaneCount] = {};     // mol moved in the last sample
    double whistleInletArea = 0.0;         // m^2, rated for 0.015
    double whistleOutletArea = 0.0;        // m^2, rated for 0.015
    double admissionOpening = 0.0;         // 0..1
    double exhaustOpening = 0.0;           // 0..1
    double cylinderHeadHeight = 0.024;     // m, world y of the cylinder's closed end
    double exhaustOutflow = 0.0;           // mol per sample (lane 8)
    double reliefOutflow = 0.0;            // (lane 4)
    double whistleOutflow = 0.0;           // (lane 6)
    double drainOutflow = 0.0;             // (lane 7)
    double burstOutflow = 0.0;             // (lane 9)
    double gasEmission[kOutletCount] = {}; // m^3 at atmospheric conditions, until published
    double visibleSteamEmission[kOutletCount] = {};
    double jetSpeed[kOutletCount] = {}; // smoothed
    SpringFollower reliefValve;         // position negative while the valve lifts
    double exhaustRate = 0.0;           // mol/s of the last sample
    double exhaustRunningSum = 0.0;     // mol
    double exhaustRunningTime = 0.0;    // s
    double exhaustRunningAngle = 0.0;   // rad
    double exhaustLastCrankAngle = 0.0; // rad
    double exhaustPerRevolution = 0.0;  // mol/s averaged over the last full revolution
    WhistleResonator whistle[kWhistleResonatorCount];
    double whistleDisplacementLimit = 1e-10;
    double whistleCustomFrequency[kWhistleResonatorCount] = {523.25, 523.25, 523.25, 523.25, 523.25}; // Hz
    double whistleCustomLevel[kWhistleResonatorCount] = {};

    // --- Speeds ---
    double maximumSpeed = 0.0;        // rad/s, cleared by ResetMaxSpeedEvent
    double allTimeMaximumSpeed = 0.0; // rad/s

    // --- Sound, whistle tuning and starter (varnholt_sample_step.cpp, varnholt_audio.cpp) ---
    StarterMotor starter;
    EngineSound sound;
    double previousJointLoads[6] = {};      // jointLoads of the physics step before the latest one
    double blowByArea = 0.0;                // m^2, lane 3 of the latest sample
    double whistleTunedFrequency[kWhistleResonatorCount] = {}; // Hz each resonator is tuned to (0: not yet)

    // Uniform draw in [0, 1) with 53 bits from two 32-bit outputs of the model's generator. Inline: the sound
    // draws about twenty a sample.
    double UniformDraw() { return random(); }
    UniformStream random{5489u};

private:
    void InitializeMechanism();
    // Bodies, gas, water and controls as constructed (the gauge targets are kept).
    void ResetState();
    void ResetBodies();
    void ResetGas();
    void UpdateCrankFriction();
    void CountRevolutions();
    void UpdateValveGear();
    void UpdateMasses();
    void UpdateCylinderForce();
    std::array<qor_scs::Constraint*, 14> MechanismConstraints(); // registration order after the bodies
    void UpdateJointLoads();
    double PistonPinForceOnRod(int row) const; // N, row 0: x, row 1: y

    void UpdateControls(double dt); // smoothing of the current control values, one sample
    void UpdateBurner();
    struct PhaseChange; // saturation state of one sample (varnholt_thermodynamics.cpp)
    static PhaseChange PhaseChangeOf(const GasSystem& steam, double waterT);
    void Boil(double dt, const PhaseChange& c);
    void Condense(double dt, const PhaseChange& c);
    void ApplyBoilerExchange(double dt);
    void UpdateWater(double dt);
    void UpdateDamage(double dt);
    void SteamCircuitStep(double dt, double pistonPosition);
    void RecordEmissions(double dt);
    double CylinderVolumeFor(double pistonPosition) const; // m^3 for the piston top at pistonPosition (m)
    double WhistleOutletFactor() const;                    // 0..2, 0.5 with the resonators at rest
    void UpdateTrends(double dt, double p0, double t0, double w0);
    void FillState(EngineState* state) const;

    // Per-sample step and sound (varnholt_sample_step.cpp, varnholt_audio.cpp).
    void HandOverStatistics();
    void TuneWhistle();
    void FilterPistonAndValve(double fraction);
    void StepNoiseBeforeThermodynamics(double fraction);
    void StepNoiseAfterThermodynamics(double fraction);
    void WearPistonSeal(double dt);
    void SmoothOutflows();
    void RenderFlowSources(double* channels, const double* listener);
    void SerializeSoundFilters(Serializer* archive);
    void BoundLoadedState();    // after reading a save
    void BoundRatesAndTotals(); // after reading a save: rates, smoothed values, running totals, damage limits


    double interpolatedPistonY = 0.0;        // m, of the current sample
    double interpolatedValveX = 0.0;         // m, of the current sample
    double interpolatedPistonVelocity = 0.0; // m/s, of the current sample
};
