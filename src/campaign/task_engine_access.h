// What the tasks read and set on the campaign's steam engine: a control's setting and its access state, and the
// boiler's gas pressure. Simulation thread only.
#pragma once

#include <cstdint>

#include "simulation/engine_input.h"
#include "simulation/varnholt.h"

namespace campaign {

// Access states a task gives a control or an interface element (the interaction-state values).
enum TaskAccess : int32_t {
    kAccessFree = 0,
    kAccessHinted = 1,
    kAccessLocked = 6, // the engine ignores the interface and keeps the value the simulation set
    kAccessHighlighted = 8,
};

// The control's setting as the player (or a task) last set it.
inline double ControlSetting(const Varnholt& engine, ControlSlot slot) {
    return engine.target.*(kControlSlots[slot].field);
}

inline void SetControlSetting(Varnholt& engine, ControlSlot slot, double value) {
    engine.target.*(kControlSlots[slot].field) = value;
}

inline void SetControlAccess(Varnholt& engine, ControlSlot slot, int32_t access) {
    engine.controlStates[slot] = access;
}

// Pa: stored energy / (degrees of freedom / 2 x volume) of the boiler's steam space; 0 for a zero volume.
inline double BoilerGasPressure(const Varnholt& engine) {
    return engine.volumes[Varnholt::kBoilerSteam].Pressure();
}

inline double AmbientPressure(const Varnholt& engine) {
    return engine.parameters.ambientPressure;
}

} // namespace campaign
