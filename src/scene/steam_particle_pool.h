// Turns the engine's vented steam into puffs: places the seven outlet jets, spends the steam the model reports
// as pooled puffs within a per-frame budget, merges close puffs and trims the pool to the PARTICLE EFFECTS cap.
// Puffs are recycled, so steady steam allocates nothing. Main thread only.
#pragma once

#include "scene/steam_particle.h"
#include "simulation/engine_state.h"

#include <cstdint>
#include <vector>

class SteamParticlePool {
public:
    static constexpr int kOutlets = kOutletCount;
    static constexpr int kMaxPuffsPerFrame = 256;
    static constexpr float kMaxRate = 2000.0f; // puffs per second at full particle effects
    static constexpr int kMaxPool = 1024;      // puffs at full particle effects

    // Creates the force field as a child of the scene; puffs become the scene's children too.
    void Initialize(GameObject* scene);
    // One frame of emission (dt in s): emitters from the outlets' flows, the vented totals of `state` taken up
    // (and zeroed there), puffs merged and spawned, the pool recycled. `state` is the scene's interpolated copy.
    void EmitSteam(float dt, EngineState* state);
    // A free puff, else a new one below the cap, else the thinnest active puff to reuse in place; null when the
    // cap is 0.
    SteamParticle* AcquireSteamParticle();
    // Finished puffs go to the free list; the pool is trimmed to the cap, free puffs first.
    void RecycleSteamParticles();
    int32_t Cap() const; // PARTICLE EFFECTS x 1024

    float particleEffects = 0.5f; // 0..1, the setting, written by the owner
    SteamParticleForceField* forceField = nullptr;
    std::vector<SteamParticle*> freeParticles;
    std::vector<SteamParticle*> activeParticles;
    double pendingVolume[kOutlets] = {}; // m^3 of steam not yet emitted
    double pendingMass[kOutlets] = {};
    double emitClock = 0.0;    // s of unspent emission budget
    double emissionRate = 0.0; // puffs per second
    int64_t created = 0;       // puffs made over the pool's life

private:
    void PlaceEmitters(const EngineState& state);
    void TakeUpVentedSteam(EngineState* state);
    void MergePuffs();

    GameObject* owner = nullptr;
};
