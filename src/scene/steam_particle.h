// Steam puffs and the force field that drives them: each puff grows, drifts, wanders, merges and fades in fixed
// 1 ms steps; the field holds the jets at the steam outlets, a slowly wandering wind and a constant buoyancy.
// Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "kos_math.h"

#include <cstdint>
#include <vector>

// One jet: a nozzle position, a unit axis and a strength (the outlet's flow).
struct SteamEmitter {
    float strength = 0.0f;
    float falloff = 1.0f;
    koMath::Vector direction{1.0f, 0.0f, 0.0f, 0.0f};
    koMath::Vector position{0.0f, 0.0f, 0.0f, 1.0f};
};

class SteamParticleForceField : public GameObject {
public:
    static constexpr float kBuoyancy = 0.6221f; // m/s^2 per unit mass, upwards
    static constexpr float kWindGain = 2894.0f;

    // n default emitters; the wind back to 0 with a 500 s time constant, unbounded.
    void SetEmitterCount(int n);
    // Force per unit mass at a point; a puff inside its own nozzle's box (index k) feels its jet undiminished.
    koMath::Vector ForceAt(koMath::Vector point, int64_t k, bool inside) const;
    void Process(float dt) override; // the wind wanders around 0

    SmoothedValue wind;
    std::vector<SteamEmitter> emitters;
};

class SteamParticle : public GameObject {
public:
    static constexpr float kStep = 0.001f; // s

    // Revives the puff at its current position (the caller placed it at the nozzle) with a volume (m^3) and a
    // mass, then runs it for a random part of the frame so the puffs of one frame spread along their path.
    void Spawn(float volume, float mass, float spinScale, float frameTime, koMath::Vector nozzleBox,
               int64_t emitterIndex);
    // Takes the other puff's target mass; the other empties gradually and dies.
    void Absorb(SteamParticle* other);
    // Mass per volume of the drawn sphere; 0 for a puff without volume or with a non-finite value.
    float Density() const;
    void Process(float dt) override;

    float variety = 0.0f;     // 0..1, scales the drawn opacity and size
    float radius = 0.0f;      // m
    float drawnRadius = 0.0f; // m
    float mass = 0.0f;
    float targetMass = 0.0f;
    float spinRate = 0.0f;    // rad/s
    float accumulator = 0.0f; // s not yet stepped, 0..1
    float growthRate = 0.0f;  // m/s
    koMath::Vector box{};     // min x, min y, max x, max y of the nozzle; zero size releases the puff at once
    koMath::Vector wander{};
    koMath::Vector velocity{}; // m/s
    float fade = 1.0f;
    float mergeCooldown = 0.0f; // s
    float fadeIn = 0.0f;
    bool insideBox = true;
    bool absorbed = false;
    bool dead = false;
    bool stepped = false; // only stepped puffs are drawn
    SteamParticleForceField* forceField = nullptr;
    int64_t emitterIndex = 0;

private:
    void Step();
};
