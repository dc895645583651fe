// The boiler's feed pump with its drain mode, embedded in the steam-engine model. Simulation thread.
#pragma once

#include <cstdint>

class GasSystem;
class Serializer;
class Varnholt;

struct FeedPump {
    // Binds the pump to the boiler's steam volume and to its model (whose level, sediment and filter it reads).
    void Bind(const GasSystem* boilerSteam, const Varnholt* owner);

    // One step of dt seconds: drain smoothing, delivery against the boiler, flow of the water-inlet setting.
    void Update(double dt);

    // Opening factor 0..1 of the drain lane: drain state times how far the water is below the dip tube.
    double DrainOpening() const;

    // Maximum delivery pressure, then the seven values after it.
    void Serialize(Serializer* archive);

    const GasSystem* boiler = nullptr;
    const Varnholt* model = nullptr;
    double maximumPressure = 1723688.6973773947; // Pa gauge (250 psi)
    double waterFlow = 0.0;                      // kg/s, negative while draining
    double smoothedWaterFlow = 0.0;              // kg/s
    double flowConstant = 0.005;
    double drainSwitch = 0.0; // 0 or 1
    double drainState = 0.0;  // the switch smoothed over 0.01 s
    double inletCopy = 0.0;   // water-inlet setting taken at the latest update
    double waterInlet = 0.0;  // water-inlet setting, 0..1
};
