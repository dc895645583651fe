// The engine model's save section "DFLT_ENGINE": the whole running state in a fixed order, read and written by
// the same routine, then the last consumed input. Simulation thread while attached, else main thread; the model
// is not stepped meanwhile.
//
// Safer than the plain archive defaults: where a non-finite value's default would leave the engine dangerous
// (an open throttle, a boiler about to burst, an empty boiler under the burner), the default is the constructed
// value; masses and time constants that divide have positive lower bounds.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "app/serializer.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

using namespace varnholt;

namespace {

constexpr double kMinimumPistonMass = 0.0001; // kg
constexpr double kMinimumFlywheelMass = 0.01; // kg
constexpr double kMinimumBurnerTime = 1e-6;   // s

// The envelope of a loaded save. The archive's ranges are those of the file format; these bounds follow from the
// model itself, so that whatever the archive accepts can be stepped.

// Hottest gas: ten times the hottest firebox (about 9,800 K), the only thing in the model that heats gas.
constexpr double kHottestGas = 10.0 * kFireboxHeatMaximum / kFireboxHeatPerKelvin; // K
// Coldest gas: about a fifth of the coldest ambient air (233 K). Steam expanding in the cylinder cools well below
// the boiler, never below this; moles with less energy per mole than this divide their way to NaN.
constexpr double kColdestGas = 50.0; // K
// Hottest ambient air the engine takes.
constexpr double kHottestAir = 373.15; // K
// Thinnest gas a volume holds: air at the lowest ambient pressure and the hottest ambient air, the thinnest the
// atmosphere that fills every volume ever is. Less gas than that has next to no heat capacity: the burner's and the
// walls' exchange overshoots it by orders of magnitude a step, and its temperature runs away to infinity.
constexpr double kThinnestGas = kLowestAmbientPressure / (kGasConstant * kHottestAir); // mol/m^3
// Densest gas: liquid water filling the volume; no vessel of the model holds more matter than that.
constexpr double kDensestGas = 1000.0 / kMolarMassWater; // mol/m^3
// Every body of the mechanism lies within 0.075 m of the crank centre; one outside 0.1 m tears the mechanism
// apart. The starter's rotor only turns, and a metre bounds where it sits.
constexpr double kMechanismReach = 0.1; // m
constexpr double kRotorReach = 1.0;     // m
// No body's point moves faster than the fastest crank turning the whole reach.
constexpr double kFastestPoint = kFastestCrank * kMechanismReach; // m/s
// Fastest body turn: the starter's rotor, geared to the fastest crank.
constexpr double kFastestTurn = kFastestCrank * StarterMotor::kGearRatio; // rad/s
// Crank angles accumulate turns: beyond 1e9 rad (five months at the governor's speed) the step would lose the
// angle's precision, so such an angle is brought back by whole turns.
constexpr double kLargestAngle = 1e9; // rad
// A body turns far less than half a turn between two steps (0.15 rad at the fastest crank).
constexpr double kLargestTurnPerStep = kPi; // rad
// Fastest water flow in or out: a kilogram a second, over forty times the drain's 20 g/s, the auto-fill's 8 g/s
// and the pump's 5 g/s.
constexpr double kFastestWaterFlow = 1.0; // kg/s
// Strongest boiler: ten times the campaign's strongest (300 psi).
constexpr double kStrongestBoiler = 10.0 * 2068426.4368528735; // Pa
// Fastest wear: integrity lost per kelvin-second, ten thousand times the campaign's fastest (1e-4).
constexpr double kFastestDamage = 1.0; // 1/(K s)
// Largest lane outflow the sound smooths, the range its smoothed copies are saved with.
constexpr double kLargestOutflow = 100.0;

void Unbounded(Serializer* archive, double& value, double defaultValue = 0.0) {
    archive->SerializeDouble(value, defaultValue, -DBL_MAX, DBL_MAX);
}

void Unit(Serializer* archive, double& value, double defaultValue = 0.0) {
    archive->SerializeDouble(value, defaultValue, 0.0, 1.0);
}

void Signed(Serializer* archive, double& value) {
    archive->SerializeDouble(value, 0.0, -1.0, 1.0);
}

void Outflow(Serializer* archive, double& value) {
    archive->SerializeDouble(value, 0.0, -kLargestOutflow, kLargestOutflow);
}

// The eleven smoothed controls, in the same order for the current values and the targets; a throttle that
// cannot be read stays closed.
template <typename Controls> void SerializeControls(Serializer* archive, Controls& c) {
    Unit(archive, c.brake);
    Unit(archive, c.brakeStop);
    Unit(archive, c.throttle, 1.0);
    Unit(archive, c.heat);
    Unit(archive, c.whistle);
    Signed(archive, c.starter);
    Unit(archive, c.waterInlet);
    Unit(archive, c.drain);
    Signed(archive, c.reverser);
    Unit(archive, c.whistleVoicing);
    Unit(archive, c.reliefSetting);
}

double Bounded(double value, double bound) {
    return std::clamp(value, -bound, bound);
}

bool IsWithin(const qor_scs::RigidBody& body, double x, double y, double reach) {
    return std::hypot(body.positionX - x, body.positionY - y) <= reach &&
           std::hypot(body.previousPositionX - x, body.previousPositionY - y) <= reach;
}

void BoundBody(qor_scs::RigidBody& body, double fastestTurn) {
    for (double* velocity : {&body.velocityX, &body.velocityY, &body.previousVelocityX, &body.previousVelocityY}) {
        *velocity = Bounded(*velocity, kFastestPoint);
    }
    body.angularVelocity = Bounded(body.angularVelocity, fastestTurn);
    body.previousAngularVelocity = Bounded(body.previousAngularVelocity, fastestTurn);
    if (std::fabs(body.angle) > kLargestAngle) {
        const double turns = body.angle - std::remainder(body.angle, kTwoPi);
        body.angle -= turns;
        body.previousAngle -= turns;
    }
    body.previousAngle =
        std::clamp(body.previousAngle, body.angle - kLargestTurnPerStep, body.angle + kLargestTurnPerStep);
}

// A gas volume between the sizes it can take, holding no thinner than the thinnest air nor denser than liquid water,
// and with moles no colder than the coldest gas nor hotter than the hottest. No lane writes a volume's flow momentum,
// so the engine's volumes never carry any: a loaded one would only turn into heat, faster and faster as the gas drains
// (its speed is momentum over the mass left), so it is dropped.
void BoundGas(GasSystem& gas, double smallest, double largest) {
    gas.volume = std::clamp(gas.volume, smallest, largest);
    gas.moles = std::clamp(gas.moles, gas.volume * kThinnestGas, gas.volume * kDensestGas);
    const double heatPerKelvin = 0.5 * gas.degreesOfFreedom * gas.moles * kGasConstant;
    gas.energy = std::clamp(gas.energy, heatPerKelvin * kColdestGas, heatPerKelvin * kHottestGas);
    gas.momentumX = 0.0;
    gas.momentumY = 0.0;
}

} // namespace

void Varnholt::Serialize(Serializer* archive) {
    const EngineParameters constructed;
    EngineParameters& p = parameters;
    archive->Tag("DFLT_ENGINE");
    for (qor_scs::RigidBody& body : bodies) {
        archive->SerializeRigidBody(body);
    }
    Unbounded(archive, fireboxHeatContent, 213924.49340717887);
    archive->SerializeDouble(waterMoles, 0.11101687012358397, 0.0, DBL_MAX);
    Unbounded(archive, waterEnergy);

    // Volumes of fixed size keep it whatever the archive holds, so none can load as an empty divisor.
    const double fixedSizes[3] = {volumes[kSteamPipe].volume, volumes[kAtmosphere].volume,
                                  volumes[kWhistleChamber].volume};
    for (int v : {kBoilerSteam, kSteamPipe, kCylinder, kAtmosphere, kWhistleChamber}) {
        archive->SerializeGasSystem(volumes[v]);
    }
    volumes[kSteamPipe].volume = fixedSizes[0];
    volumes[kAtmosphere].volume = fixedSizes[1];
    volumes[kWhistleChamber].volume = fixedSizes[2];

    SerializeControls(archive, current);
    Unit(archive, current.overflow);
    Unit(archive, target.heatOffset);
    Unbounded(archive, overflowRate);
    SerializeControls(archive, target);
    Unbounded(archive, overflowFlag);
    archive->SerializeDouble(target.pressureTarget, 689475.4789509579, 0.0, 2413164.1763283527);
    archive->SerializeDouble(target.waterTemperatureTarget, 403.15, 273.15, 773.15);
    archive->SerializeDouble(target.waterLevelTarget, 1e-5, 0.0, 0.0001);
    archive->SerializeDouble(target.speedTarget, 0.0, 0.0, 733.038285);

    double* smoothed = sound.smoothedOutflow;
    for (int i = 0; i < EngineSound::kOutflowCount; ++i) {
        Outflow(archive, smoothed[i]);
    }
    for (int i = EngineSound::kOutExhaust; i <= EngineSound::kOutDrain; ++i) {
        Unbounded(archive, sound.outflowMagnitude[i]);
    }
    Unbounded(archive, sound.smoothedCrankSpeed);
    archive->SerializeDouble(p.ambientTemperature, 298.15, 233.15, kHottestAir);
    archive->SerializeDouble(p.ambientPressure, 101325.0, kLowestAmbientPressure, kHighestAmbientPressure);
    archive->SerializeDouble(p.feedWaterTemperature, 298.15, 273.15, 373.15);
    Unbounded(archive, maximumSpeed);
    // The second copies of the smoothed outflows are the same values.
    Outflow(archive, sound.slowExhaustOutflow);
    for (int i = EngineSound::kOutRelief; i < EngineSound::kOutflowCount; ++i) {
        Outflow(archive, smoothed[i]);
    }
    archive->SerializeDouble(p.burnerRiseTime, constructed.burnerRiseTime, kMinimumBurnerTime, DBL_MAX);
    archive->SerializeDouble(p.burnerFallTime, constructed.burnerFallTime, kMinimumBurnerTime, DBL_MAX);
    starter.Serialize(archive);
    feedPump.Serialize(archive);

    archive->SerializeBool(burst);
    Unbounded(archive, burstIntensity);
    Unbounded(archive, boilerIntegrity, 1.0);
    archive->SerializeBool(damageForced);
    Unbounded(archive, p.burstRating, constructed.burstRating);
    Unbounded(archive, p.damageTemperature, constructed.damageTemperature);
    Unbounded(archive, p.wearTemperature, constructed.wearTemperature);
    Unbounded(archive, p.damageRate);
    Unbounded(archive, boilingRate);
    Unbounded(archive, condensationRate);
    Unbounded(archive, allTimeMaximumSpeed);
    archive->SerializeBool(mortality);
    UpdateWaterLevels();

    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        uint64_t state = static_cast<uint64_t>(static_cast<int64_t>(controlStates[slot]));
        archive->SerializeUInt64(state, 0, 8);
        controlStates[slot] = static_cast<int32_t>(state);
        archive->SerializeBool(hiddenFlags[slot]);
    }
    for (double* value : {&exhaustRate, &exhaustRunningSum, &exhaustRunningTime, &exhaustRunningAngle,
                          &exhaustPerRevolution, &exhaustLastCrankAngle, &fuelBurned, &fuelRate, &waterInflow,
                          &pumpWaterFlow, &temperatureTrend, &pressureTrend, &waterVolumeTrend}) {
        Unbounded(archive, *value);
    }
    archive->SerializeInt32(revolutionsNotHandedOver, 0, INT_MAX);
    archive->SerializeInt32(revolutions, 0, INT_MAX);
    archive->SerializeInt32(lastWrapDirection, -1, 1);
    archive->SerializeDouble(lastCrankAngle, 0.0, 0.0, kTwoPi);
    reliefValve.Serialize(archive);

    archive->SerializeDouble(sedimentMass, 0.0, 0.0, 1.0);
    archive->SerializeDouble(sedimentLevel, 0.0, 0.0, 0.05);
    archive->SerializeDouble(dissolvedMinerals, 0.0, 0.0, 0.5);
    archive->SerializeDouble(sedimentTemperature, 298.15, 0.0, 5273.15);
    Unit(archive, p.filterCaptureFraction);
    archive->SerializeDouble(filterLoad, 0.0, 0.0, 0.1);
    archive->SerializeDouble(p.filterCapacity, 0.0, 0.0, 0.1);
    Unit(archive, p.pumpFlowFactor, 1.0);
    Unit(archive, p.feedMineralContent);
    archive->SerializeDouble(p.pistonExtraMass, 0.004, 0.0, 0.1);
    Unit(archive, pistonSealCondition, 1.0);
    archive->SerializeDouble(p.sealWearRate, constructed.sealWearRate, 0.0, 100.0);
    archive->SerializeDouble(p.pistonMass, 0.004, kMinimumPistonMass, 0.2);
    archive->SerializeDouble(p.sealClearanceFactor, 1.0, 0.0, 100.0);
    archive->SerializeDouble(p.valveLeakMultiplier, 1.0, 0.0, 100.0);
    Unit(archive, p.boilerInsulation, 0.95);
    archive->SerializeDouble(p.flywheelMass, 5.0, kMinimumFlywheelMass, 100.0);
    archive->SerializeDouble(p.pistonFrictionCoefficient, 0.0, 0.0, 2.0);
    archive->SerializeDouble(p.exhaustSizeFactor, 1.0, 0.0, 2.0);
    archive->SerializeDouble(p.burnerPower, kStrongestBurner, 0.0, kStrongestBurner);

    for (FlowNoiseSource& source : sound.flows) {
        source.Serialize(archive);
    }
    SerializeSoundFilters(archive);
    {
        Serializer::VersionGate gate(archive, 82);
        Unbounded(archive, waterFed);
    }
    {
        Serializer::VersionGate gate(archive, 69);
        for (int j = 0; j < EngineSound::kJointCount; ++j) {
            sound.mechanismNoise.Serialize(j, archive);
        }
    }
    archive->Tag("DFLT_ENGINE_INPUT");
    EngineInput& input = inputChannel.InterpolatedRecord();
    EngineInput::Serialize(&input, archive);
    archive->Tag("DFLT_ENGINE_INPUT_END");
    // Auto-fill is not a row of its own: a loaded engine takes it from its last input at once, not only at
    // the next state tick.
    autoFill = input.flags[kFlagAutoFill];
    if (archive->IsReading()) {
        BoundLoadedState();
    }
}

// Brings every loaded value the physics steps with into the envelope the model can step. A save the model wrote
// itself lies inside it and is left exactly as it was.
void Varnholt::BoundLoadedState() {
    // A torn mechanism is put back together at rest; otherwise the sheave turns with the crank and every other
    // body of the mechanism turns slower than it.
    if (!std::all_of(std::begin(bodies), std::end(bodies), [](const qor_scs::RigidBody& body) {
            return IsWithin(body, kCrankCentreX, kCrankCentreY, kMechanismReach);
        })) {
        ResetBodies();
    }
    for (qor_scs::RigidBody& body : bodies) {
        BoundBody(body, kFastestCrank);
    }
    for (double* position : {&starter.body.positionX, &starter.body.positionY, &starter.body.previousPositionX,
                             &starter.body.previousPositionY}) {
        *position = Bounded(*position, kRotorReach);
    }
    BoundBody(starter.body, kFastestTurn);

    fireboxHeatContent =
        std::clamp(fireboxHeatContent, kFireboxHeatPerKelvin * parameters.ambientTemperature, kFireboxHeatMaximum);
    sedimentMass = sedimentMass < kLightestHeatedSediment ? 0.0 : std::min(sedimentMass, MaximumSedimentMass());
    const double roomForWater = std::max(0.0, VesselCapacity() * kFillLimit - SedimentVolume());
    waterMoles = std::clamp(waterMoles, 0.0, roomForWater * 1000.0 / kMolarMassWater);
    const double waterHeatPerKelvin = WaterMass() * kWaterHeatCapacity;
    waterEnergy = std::clamp(waterEnergy, waterHeatPerKelvin * kCoolestWater, waterHeatPerKelvin * kHottestWater);

    // The boiler's steam fills the space the water and the sediment leave, as the step sizes it on every sample; a
    // loaded steam volume of another size is brought to that space as the first sample would bring it (adiabatically)
    // before its gas is bounded. Gas bounded for the size it was saved with would otherwise be bounded for the wrong
    // space: the floor of the least steam space (1e-7 m^3) spread over an empty vessel (8.9e-5 m^3) is nine hundred
    // times thinner than the thinnest air, and runs away. The cylinder's space lies between the volumes the piston
    // sweeps; the other volumes keep their fixed sizes.
    GasSystem& steam = volumes[kBoilerSteam];
    steam.volume = std::clamp(steam.volume, kMinimumSteamSpace, VesselCapacity());
    const double steamSpace = SteamSpaceVolume();
    if (steam.volume != steamSpace) {
        steam.ChangeVolume(steamSpace);
    }
    BoundGas(steam, steamSpace, steamSpace);
    BoundGas(volumes[kCylinder], CylinderVolumeFor(cylinderHeadHeight), CylinderVolumeFor(cylinderHeadHeight - 1.0));
    for (int v : {kSteamPipe, kAtmosphere, kWhistleChamber}) {
        BoundGas(volumes[v], volumes[v].volume, volumes[v].volume);
    }

    // The relief valve travels one unit at most; crossing it within one substep is faster than any lift.
    reliefValve.position = std::clamp(reliefValve.position, -1.0, 0.0);
    reliefValve.velocity = Bounded(reliefValve.velocity, reliefValve.stepRate);
    reliefValve.leftoverTime = std::clamp(reliefValve.leftoverTime, 0.0, 1.0 / reliefValve.stepRate);

    // The pump's switches and inlet are shares; its flow constant is its rating, which nothing raises.
    for (double* share : {&feedPump.drainSwitch, &feedPump.drainState, &feedPump.inletCopy, &feedPump.waterInlet}) {
        *share = std::clamp(*share, 0.0, 1.0);
    }
    feedPump.flowConstant = std::clamp(feedPump.flowConstant, 0.0, FeedPump{}.flowConstant);
    burstIntensity = std::clamp(burstIntensity, 0.0, 1.0);
    // Integrity is a share of the rating: outside 0..1 the burst pressure would jump on the first step.
    boilerIntegrity = std::clamp(boilerIntegrity, 0.0, 1.0);
    BoundRatesAndTotals();
    UpdateWaterLevels();
}

// The rates, smoothed values and running totals the step carries on from, the gauges show and the modes integrate
// (the generator sandbox counts the fuel rate into its input energy every step): each within what the engine
// can make of it.
void Varnholt::BoundRatesAndTotals() {
    fuelRate = std::clamp(fuelRate, 0.0, kFastestFuelRate);
    fuelBurned = std::clamp(fuelBurned, 0.0, kFastestFuelRate * kLongestRun);
    waterFed = std::clamp(waterFed, 0.0, kFastestWaterFlow * kLongestRun);
    for (double* flow : {&pumpWaterFlow, &feedPump.waterFlow, &feedPump.smoothedWaterFlow}) {
        *flow = Bounded(*flow, kFastestWaterFlow);
    }
    waterInflow = Bounded(waterInflow, kFastestWaterFlow / 1000.0);
    // Overflow can spill no more than a whole vessel of water in one sample.
    overflowFlag = std::clamp(overflowFlag, 0.0, 1.0);
    overflowRate = std::clamp(overflowRate, 0.0, VesselCapacity() * 1000.0 / kAudioTimeStep);
    pressureTrend = Bounded(pressureTrend, kPressureTrendLimit);
    temperatureTrend = Bounded(temperatureTrend, kTemperatureTrendLimit);
    waterVolumeTrend = Bounded(waterVolumeTrend, kWaterVolumeTrendLimit);

    for (double* speed : {&maximumSpeed, &allTimeMaximumSpeed, &sound.smoothedCrankSpeed}) {
        *speed = std::clamp(*speed, 0.0, kFastestCrank);
    }
    for (double& magnitude : sound.outflowMagnitude) {
        magnitude = std::clamp(magnitude, 0.0, kLargestOutflow);
    }
    sound.roughness = std::clamp(sound.roughness, 0.0, 1.0);

    // The exhaust per revolution: no lane moves more than the densest cylinder's whole content in one sample, the
    // running angle restarts at each turn, and the crank angle it counts from lies within one step of the crank.
    const double fastestExhaust = CylinderVolumeFor(cylinderHeadHeight - 1.0) * kDensestGas / kAudioTimeStep; // mol/s
    exhaustRate = Bounded(exhaustRate, fastestExhaust);
    exhaustPerRevolution = Bounded(exhaustPerRevolution, fastestExhaust);
    exhaustRunningTime = std::clamp(exhaustRunningTime, 0.0, kLongestRun);
    exhaustRunningSum = Bounded(exhaustRunningSum, fastestExhaust * kLongestRun);
    exhaustRunningAngle = Bounded(exhaustRunningAngle, kTwoPi);
    const double crankAngle = bodies[kCrank].angle;
    exhaustLastCrankAngle =
        std::clamp(exhaustLastCrankAngle, crankAngle - kLargestTurnPerStep, crankAngle + kLargestTurnPerStep);

    // Damage limits: temperatures beyond the hottest gas never trip, ratings beyond the strongest boiler never burst.
    parameters.burstRating = std::clamp(parameters.burstRating, 0.0, kStrongestBoiler);
    parameters.damageTemperature = std::clamp(parameters.damageTemperature, 0.0, kHottestGas);
    parameters.wearTemperature = std::clamp(parameters.wearTemperature, 0.0, kHottestGas);
    parameters.damageRate = std::clamp(parameters.damageRate, 0.0, kFastestDamage);
}

// The sound filters in their archive order. The layout has two noise channels and a high-pass more than this
// model sounds; those slots are written from, and read into, filters at rest.
void Varnholt::SerializeSoundFilters(Serializer* archive) {
    NoiseChannel unusedNoise[2];
    HighPassFilter4 unusedHighPass;
    sound.crankSpeed.Serialize(archive);
    sound.mechanicalNoise.Serialize(archive);
    sound.mechanicalHighPass.Serialize(archive);
    Unbounded(archive, sound.roughness);
    sound.pistonVelocity.Serialize(archive);
    sound.sideForce.Serialize(archive);
    sound.mechanismNoise.Serialize(EngineSound::kCylinderChannel, archive);
    Unbounded(archive, sound.cavityProfile, 1.0);
    sound.cylinderHighPass.Serialize(archive);
    unusedHighPass.Serialize(archive);
    sound.valveNoise.Serialize(archive);
    sound.valveHighPass.Serialize(archive);
    sound.valveVelocity.Serialize(archive);
    unusedNoise[0].Serialize(archive);
    sound.cavityFilter.Serialize(archive);
    sound.jointHighPass.Serialize(archive);
    unusedNoise[1].Serialize(archive);
    sound.SetFixedCutoffs();
}
