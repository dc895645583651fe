// What the engine parts model reads from and writes to the machine it upgrades: the steam engine, the generator
// and the frequency changer. The campaign simulation implements it over its engine model, generator and converter;
// tests implement it with a fake. Simulation thread only.
#pragma once

#include <cstdint>

namespace campaign {

// Readings the checklist conditions are judged from, refreshed once per step.
struct PlantReadings {
    double crankSpeed = 0.0;          // rad/s
    double rotorSpeed = 0.0;          // rad/s, generator rotor
    double gasEnergy = 0.0;           // J, internal energy of the boiler gas
    double gasDegreesOfFreedom = 5.0; // of the boiler gas
    double gasVolume = 0.0;           // m^3
    double gasMoles = 0.0;            // mol
    double waterTemperature = 293.15; // K
    double waterVolume = 0.0;         // m^3, boiler water
    double burnerOutput = 0.0;        // W, present heat output
    double throttleClosure = 1.0;     // 1 closed
    double reverser = 0.0;            // -1..1
    double brakeRelease = 0.0;        // brake-stop reading, 0 full stop
    double waterValve = 0.0;          // feed-water valve 0..1
    double gearEngagementA = 0.0;     // generator's two gear couplings, 0..1
    double gearEngagementB = 0.0;
    bool converterActive = false; // the frequency changer is converting
};

// The engine model's part-dependent parameters. The model writes the effects of installed levels here and reads
// back what the engine wears down (integrity, rupture, seal condition, filter load, sediment). Names follow the
// engine model's parameter record where the two meet.
struct EnginePartParameters {
    double boilerInsulation = 0.0;
    double burstRating = 0.0;       // Pa gauge
    double damageTemperature = 0.0; // K
    double wearTemperature = 0.0;   // K
    double damageRate = 0.0;
    double boilerIntegrity = 1.0; // 0..1
    bool ruptureEvent = false;
    bool ruptured = false;
    double burnerPower = 0.0;    // W
    double burnerRiseTime = 0.0; // simulated s
    double burnerFallTime = 0.0; // simulated s
    double flywheelMass = 0.0;   // kg
    double pistonFrictionCoefficient = 0.0;
    double sealCondition = 1.0;   // 0..1
    double sealWearRate = 0.0;    // the level's durability grade; the engine wears by the coefficient
    double sealCoefficient = 0.0; // engine wear per unit of friction work
    double sealLeak = 0.0;
    double waterSupplyPressure = 0.0; // Pa
    double filterCaptureFraction = 0.0;
    double filterCapacity = 0.0; // kg
    double filterLoad = 0.0;     // kg
    double pumpFlowFactor = 1.0;
    double exhaustSizeFactor = 1.0;
    double sedimentMass = 0.0; // kg in the boiler
};

// Controls that work on a part can lock. Locking or unlocking puts the control at its safe value: reverser 0,
// heat 0, closed-throttle 1, brake stop 1, water valve 0; the transmission lock holds the gear sticks.
enum class PartControl : int32_t { Reverser, Heat, Throttle, BrakeStop, Transmission, WaterValve, Count };

class PartsPlant {
public:
    virtual ~PartsPlant() = default;

    virtual PlantReadings Readings() const = 0;
    virtual EnginePartParameters& Engine() = 0;
    virtual void SetRotorMass(double kg) = 0;
    virtual void SetClutchCapacity(double newtonMetres) = 0;
    virtual void SetConverterLimit(double hertz) = 0;
    virtual void SetControlLock(PartControl control, bool locked) = 0;
};

// The campaign simulation's side of the parts model: the game speed and the messages to the interface.
class PartsOwner {
public:
    virtual ~PartsOwner() = default;

    virtual double GameSpeed() const = 0; // town's speed factor, 1 in play
    virtual void PostPartInstalled(int32_t part, int32_t installedLevel) = 0;
    virtual void PostPartPurchaseTransaction(int32_t part, int32_t level, double amount) = 0;
    virtual void PostTransactionRejection(double amount) = 0;
};

} // namespace campaign
