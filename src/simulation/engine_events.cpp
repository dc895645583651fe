// Boiler repair and top-speed reset messages. Made on the main thread; the simulation side runs on the
// simulation thread.
#include "simulation/engine_events.h"

#include "scs/optimized_nsv_rigid_body_system.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"

// The engine must be alive here because its body array is indexed; a null engine leaves both
// pointers null, which AttachedModel treats as not attached.
EngineModelMessage::EngineModelMessage(Varnholt* engine)
    : model(engine), crank(engine != nullptr ? &engine->bodies[Varnholt::kCrank] : nullptr) {}

Varnholt* EngineModelMessage::AttachedModel(SimulationHost* host) const {
    const qor_scs::RigidBodySystem* system = host->GetRigidBodySystem();
    if (crank == nullptr || system == nullptr) {
        return nullptr;
    }
    // Pointers are only compared, so the cost is one pass over the host's bodies and no field of
    // the engine is read before a match.
    for (int i = 0; i < system->GetRigidBodyCount(); ++i) {
        if (system->GetRigidBody(i) == crank) {
            return model;
        }
    }
    return nullptr;
}

bool RepairEngineEvent::ApplySimulationSide(SimulationHost* host) {
    if (Varnholt* engine = AttachedModel(host)) {
        engine->boilerIntegrity = 1.0;
        engine->burstIntensity = 0.0;
        engine->burst = 0;
    }
    // The result is true even when no attached model was found, so a repair for a detached engine
    // simply changes nothing.
    return true;
}

bool ResetMaxSpeedEvent::ApplySimulationSide(SimulationHost* host) {
    if (Varnholt* engine = AttachedModel(host)) {
        engine->maximumSpeed = 0.0;
    }
    return true;
}
