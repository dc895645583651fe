// Steam emission: outlets, budget, merging, spawning and the pool.
#include "scene/steam_particle_pool.h"

#include "app/math_constants.h"

#include <algorithm>
#include <cmath>

namespace {

struct Outlet {
    float x, y;         // emitter position
    double angle;       // rad from straight up, counter-clockwise
    float strength;     // factor on the outlet's flow
    float spread;       // m, puff start spread in x
    koMath::Vector box; // confinement (min x, min y, max x, max y); zero for none
};

// The last outlet (the leak past the piston) starts its puffs at the piston's height.
constexpr Outlet kOutletTable[kOutletCount] = {
    {0.134495f, 0.0312919f, 0.0, 1.0f, 0.0f, {0.132995f, 0.0212919f, 0.135995f, 0.0427919f}},
    {-0.00535349f, 0.0271602f, kPi / 2.0, 1.0f, 0.0f, {}},
    {0.0621277f, 0.0381687f, kPi / 4.0, 1.0f, 0.0f, {}},
    {0.0641277f, 0.0381687f, -kPi / 4.0, 1.0f, 0.0f, {}},
    {-0.0916212f, -0.0555831f, kPi / 2.0, 1.0f, 0.0f, {}},
    {0.02254f, 0.013131f, -kPi / 4.0, 5.0f, 0.0f, {}},
    {0.134495f, 0.025f, kPi, 1.0f, 0.006f, {0.128495f, -0.02f, 0.140495f, 0.0475f}},
};
constexpr int kBlowByOutlet = kOutletBlowBy;

// A vented total as the scene may add it: negative or non-finite values count as nothing.
double Usable(double value) {
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

} // namespace

void SteamParticlePool::Initialize(GameObject* scene) {
    owner = scene;
    forceField = scene->AddChild<SteamParticleForceField>();
    forceField->SetEmitterCount(kOutlets);
    freeParticles.reserve(kMaxPool);
    activeParticles.reserve(kMaxPool);
}

int32_t SteamParticlePool::Cap() const {
    return static_cast<int32_t>(std::clamp(particleEffects, 0.0f, 1.0f) * kMaxPool);
}

void SteamParticlePool::PlaceEmitters(const EngineState& state) {
    for (int j = 0; j < kOutlets; ++j) {
        SteamEmitter& e = forceField->emitters[j];
        e.position = {kOutletTable[j].x, kOutletTable[j].y, 0.0f, 1.0f};
        e.direction = {static_cast<float>(-std::sin(kOutletTable[j].angle)),
                       static_cast<float>(std::cos(kOutletTable[j].angle)), 0.0f, 0.0f};
        e.strength = kOutletTable[j].strength * static_cast<float>(state.jetSpeed[j]);
    }
}

void SteamParticlePool::TakeUpVentedSteam(EngineState* state) {
    for (int j = 0; j < kOutlets; ++j) {
        pendingVolume[j] += Usable(state->gasEmission[j]);
        pendingMass[j] += Usable(state->visibleSteamEmission[j]);
        state->gasEmission[j] = 0.0;
        state->visibleSteamEmission[j] = 0.0;
    }
}

// A puff whose cooldown has run out is absorbed by its nearest live neighbour when they overlap.
void SteamParticlePool::MergePuffs() {
    const size_t n = activeParticles.size();
    for (size_t i = 0; i < n; ++i) {
        SteamParticle* puff = activeParticles[i];
        if (puff->mergeCooldown != 0.0f || puff->absorbed) {
            continue;
        }
        SteamParticle* nearest = nullptr;
        float best = 0.0f;
        for (size_t k = 0; k < n; ++k) {
            SteamParticle* other = activeParticles[k];
            if (k == i || other->absorbed) {
                continue;
            }
            const float dx = other->transform.position.x - puff->transform.position.x;
            const float dy = other->transform.position.y - puff->transform.position.y;
            const float d2 = dx * dx + dy * dy;
            if (nearest == nullptr || d2 < best) {
                nearest = other;
                best = d2;
            }
        }
        if (nearest != nullptr && best < puff->radius * puff->radius + nearest->radius * nearest->radius) {
            nearest->Absorb(puff);
        }
    }
}

// The budget clock is capped at one frame's largest burst, so a quiet spell cannot bank more; with the rate at 0
// the pending steam is dropped rather than kept for ever.
void SteamParticlePool::EmitSteam(float dt, EngineState* state) {
    emissionRate = kMaxRate * std::clamp(particleEffects, 0.0f, 1.0f);
    PlaceEmitters(*state);
    TakeUpVentedSteam(state);
    if (emissionRate <= 0.0) {
        emitClock = 0.0;
        std::fill(std::begin(pendingVolume), std::end(pendingVolume), 0.0);
        std::fill(std::begin(pendingMass), std::end(pendingMass), 0.0);
        RecycleSteamParticles();
        return;
    }
    emitClock = std::min(emitClock + (std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f), kMaxPuffsPerFrame / emissionRate);
    const auto n = static_cast<int64_t>(std::floor(emitClock * emissionRate));
    const int64_t k = std::clamp<int64_t>(n, 0, kMaxPuffsPerFrame);
    double total = 0.0;
    for (double v : pendingVolume) {
        total += v;
    }
    const double share = n > 0 ? total / static_cast<double>(k) : 0.0;

    MergePuffs();

    int64_t spawned = 0;
    for (int j = 0; j < kOutlets; ++j) {
        while (pendingVolume[j] != 0.0 && pendingVolume[j] >= share && spawned < k) {
            const double m = share * pendingMass[j] / pendingVolume[j];
            SteamParticle* puff = AcquireSteamParticle();
            pendingVolume[j] = std::max(pendingVolume[j] - share, 0.0);
            pendingMass[j] = std::max(pendingMass[j] - m, 0.0);
            emitClock -= 1.0 / emissionRate;
            if (puff == nullptr) {
                break;
            }
            ++spawned;
            const float r = koMath::UniformRandom(1.0f);
            const float startY = j == kBlowByOutlet ? static_cast<float>(state->piston.y) + 0.0025f : kOutletTable[j].y;
            puff->transform.SetPosition(
                {kOutletTable[j].x + (2.0f * r - 1.0f) * kOutletTable[j].spread, startY, 0.0f, 1.0f});
            puff->Spawn(static_cast<float>(share * 0.0001), static_cast<float>(m),
                        static_cast<float>(state->jetSpeed[j]), dt, kOutletTable[j].box, j);
        }
    }
    emitClock = std::max(emitClock, 0.0);
    RecycleSteamParticles();
}

SteamParticle* SteamParticlePool::AcquireSteamParticle() {
    if (!freeParticles.empty()) {
        SteamParticle* puff = freeParticles.back();
        freeParticles.pop_back();
        activeParticles.push_back(puff);
        return puff;
    }
    if (static_cast<int64_t>(freeParticles.size() + activeParticles.size()) >= Cap()) {
        SteamParticle* thinnest = nullptr;
        for (SteamParticle* puff : activeParticles) {
            if (thinnest == nullptr || puff->Density() < thinnest->Density()) {
                thinnest = puff;
            }
        }
        return thinnest;
    }
    auto* puff = owner->AddChild<SteamParticle>();
    puff->forceField = forceField;
    ++created;
    activeParticles.push_back(puff);
    return puff;
}

// Trimmed puffs leave their list before they are marked deleted, so no list holds a puff the frame loop frees.
void SteamParticlePool::RecycleSteamParticles() {
    for (size_t i = 0; i < activeParticles.size();) {
        if (activeParticles[i]->dead) {
            freeParticles.push_back(activeParticles[i]);
            activeParticles[i] = activeParticles.back();
            activeParticles.pop_back();
        } else {
            ++i;
        }
    }
    const size_t cap = static_cast<size_t>(Cap());
    while (activeParticles.size() + freeParticles.size() > cap) {
        std::vector<SteamParticle*>& list = freeParticles.empty() ? activeParticles : freeParticles;
        SteamParticle* puff = list.back();
        list.pop_back();
        puff->Delete();
    }
}
