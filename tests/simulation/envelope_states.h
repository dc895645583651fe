// Engine states at the edges of a loaded save's envelope, planted into a model before the game's writer saves it, and
// the check that a stepped engine stays physical: for the envelope tables of the engine sandbox, the campaign and the
// generator bench, and the boiler's own tests. Test thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>

#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

// Every gas of the engine finite and physical (no negative or runaway amounts, pressures or temperatures), and the
// sediment's temperature with them: a sediment with next to no heat capacity runs away first, and the steam follows.
inline bool BoilerIsPhysical(const Varnholt& engine) {
    return engine.sedimentTemperature >= 0.0 && engine.sedimentTemperature < 1e5 &&
           std::all_of(std::begin(engine.volumes), std::end(engine.volumes), [](const GasSystem& gas) {
               return gas.moles >= 0.0 && std::isfinite(gas.moles) && std::isfinite(gas.energy) &&
                      gas.Pressure() >= 0.0 && gas.Pressure() < 1e8 && gas.Temperature() >= 0.0 &&
                      gas.Temperature() < 1e5;
           });
}

// Each value at its own bound: the boiler's gas at the floor for the least steam space (the thinnest air, at the
// lowest ambient pressure and the hottest ambient air of 373.15 K) although the vessel holds no water, beside a
// pipe at the densest gas (liquid water's moles), every gas at the coldest (50 K).
inline void PlantGasFloorBesideAnEmptyVessel(Varnholt& m) {
    m.waterMoles = 0.0;
    GasSystem& boiler = m.volumes[Varnholt::kBoilerSteam];
    boiler.volume = varnholt::kMinimumSteamSpace;
    boiler.moles = boiler.volume * varnholt::kLowestAmbientPressure / (kGasConstant * 373.15);
    GasSystem& pipe = m.volumes[Varnholt::kSteamPipe];
    pipe.moles = pipe.volume * 1000.0 / varnholt::kMolarMassWater;
    for (int v = 0; v < Varnholt::kExhaust; ++v) {
        GasSystem& gas = m.volumes[v];
        gas.energy = 0.5 * gas.degreesOfFreedom * gas.moles * kGasConstant * 50.0;
    }
}

// A trace of water (not none: without water nothing is dissolved) holding a trace of minerals over a bare bottom, in
// a boiler without insulation. The minerals lie far past what the water holds, so the first sample precipitates them
// all, as a sediment far lighter than any the loader keeps.
inline void PlantMineralsInATraceOfWater(Varnholt& m) {
    m.waterMoles = 2.6e-23;
    m.dissolvedMinerals = 8.2e-16;
    m.sedimentMass = 0.0;
    m.parameters.boilerInsulation = 0.0;
}

// The lightest sediment a save keeps, at the archive's coldest, in a trace of water in a boiler without insulation:
// the least heat capacity of its own the loader leaves a sediment.
inline void PlantLightestSedimentColdInATraceOfWater(Varnholt& m) {
    m.waterMoles = 2.6e-23;
    m.sedimentMass = varnholt::kLightestHeatedSediment;
    m.sedimentTemperature = 0.0;
    m.parameters.boilerInsulation = 0.0;
}
