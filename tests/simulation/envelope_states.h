// Engine states at the edges of a loaded save's envelope, planted into a model before the game's writer saves it,
// for the envelope tables of the engine sandbox and the campaign. Test thread only.
#pragma once

#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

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
