// Steam puff motion and the force field.
#include "scene/steam_particle.h"

#include "app/game_application.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Moves steam puffs through the combined push of jets, wind and buoyancy. Spawn resets a puff and
// runs its first part-frame through Process, which cuts frame time into fixed steps. Each step
// asks the force field for a force, then updates velocity and position. Absorb only shifts target
// mass between puffs, and later steps move the actual mass towards it until an emptied puff dies.
constexpr float kSphere = 4.18879f; // 4/3 pi
constexpr double kSphereExact = 4.188790329622343;

float Dot4(const koMath::Vector& a, const koMath::Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float Uniform() {
    return koMath::UniformRandom(1.0f);
}

} // namespace

// ---- Force field ----

void SteamParticleForceField::SetEmitterCount(int n) {
    emitters.assign(static_cast<size_t>(std::max(n, 0)), SteamEmitter{});
    wind.Init(0.0f, 500.0f, -FLT_MAX, FLT_MAX);
}

// Each jet pushes along the direction from its nozzle, with g = 1 / (165.4 f d + 1) and c = max(u . D, 0):
// F += s 29.69 g^2 c^4 u. The wind pushes along x and buoyancy lifts.
koMath::Vector SteamParticleForceField::ForceAt(koMath::Vector point, int64_t k, bool inside) const {
    koMath::Vector force{};
    for (size_t i = 0; i < emitters.size(); ++i) {
        const SteamEmitter& e = emitters[i];
        const koMath::Vector r = point - e.position;
        const float d = std::sqrt(Dot4(r, r));
        // At the nozzle itself the offset has no direction, so the jet's axis stands in and the
        // division by zero is avoided.
        const koMath::Vector u = d > 0.0f ? (1.0f / d) * r : e.direction;
        // Points behind the nozzle get 0 and feel no push. The fourth power below narrows the jet:
        // 60 degrees off the axis c is 0.5 and the factor only 0.0625.
        const float c = std::max(Dot4(u, e.direction), 0.0f);
        // With falloff 1 and a distance of 0.01 m, g is 1 / 2.654, about 0.377, so the squared
        // factor is about 0.14.
        const float g = (static_cast<int64_t>(i) == k && inside) ? 1.0f : 1.0f / (165.4f * e.falloff * d + 1.0f);
        force = force + (e.strength * 29.69f * g * g * c * c * c * c) * u;
    }
    return force + koMath::Vector{kWindGain * wind.value, kBuoyancy, 0.0f, 0.0f};
}

void SteamParticleForceField::Process(float dt) {
    wind.Update(dt, Uniform() - 0.5f);
}

// ---- Particle ----

void SteamParticle::Spawn(float volume, float newMass, float spinScale, float frameTime, koMath::Vector nozzleBox,
                          int64_t index) {
    dead = false;
    stepped = false;
    absorbed = false;
    fade = 1.0f;
    mergeCooldown = 0.05f;
    fadeIn = 0.0f;
    emitterIndex = index;
    // Radius of a sphere with this volume; a negative volume counts as 0. The next line scales it
    // by a random 1 to 2, so 0.01 m becomes 0.01 to 0.02 m.
    const double size = std::cbrt(std::max(static_cast<double>(volume), 0.0) / kSphereExact);
    radius = static_cast<float>((1.0 + Uniform()) * size);
    drawnRadius = radius;
    mass = newMass;
    targetMass = newMass;
    spinRate = (Uniform() - 0.5f) * 0.5f * spinScale;
    accumulator = 0.0f;
    growthRate = (Uniform() + 1.0f) * 0.09f;
    // The results of these two draws are dropped, but removing the calls would shift the random
    // values that follow.
    Uniform();
    Uniform();
    variety = Uniform();
    velocity = {};
    transform.angleZ = Uniform() * 6.283185307179586;
    transform.dirty = true;
    box = nozzleBox;
    insideBox = true;
    // Must come last: Process returns at once for a dead puff and steps with the values set above.
    Process(Uniform() * frameTime);
}

void SteamParticle::Absorb(SteamParticle* other) {
    targetMass += other->targetMass;
    mergeCooldown += 0.05f;
    other->targetMass = 0.0f;
    other->absorbed = true;
}

float SteamParticle::Density() const {
    const float volume = kSphere * radius * radius * radius;
    const float density = volume > 0.0f ? mass / volume : 0.0f;
    return std::isfinite(density) ? density : 0.0f;
}

void SteamParticle::Step() {
    // Stops at exactly 0, which the pool's merge test compares against.
    mergeCooldown = std::max(0.0f, mergeCooldown - kStep);
    const float a = Uniform();
    const float b = Uniform();
    wander = koMath::Vector{0.0001f * (a - 0.5f), 0.0001f * (b - 0.5f), 0.0f, 0.0f} + 0.9999f * wander;
    // Mass moves by at most 1.5e-9 a step, so a merge shows gradually. With a target of 0 it lands
    // on exactly 0, which Process takes as the puff's end.
    mass += std::clamp(targetMass - mass, -1.5e-9f, 1.5e-9f);
    // Growth slows linearly with size: half speed at 0.05 m, none from 0.1 m on.
    radius += (1.0f - std::clamp(radius / 0.1f, 0.0f, 1.0f)) * growthRate * kStep;
    const float boxWidth = box.z - box.x;
    const float reach = insideBox && boxWidth <= radius ? boxWidth : radius;
    drawnRadius = 0.5f * drawnRadius + 0.5f * reach;

    const koMath::Vector force =
        forceField != nullptr ? forceField->ForceAt(transform.position, emitterIndex, insideBox) : koMath::Vector{};
    const koMath::Vector v = velocity + kStep * force;
    // The limits keep the wander factor below between 0.1473 and 1.473 times the speed, however
    // small or large the puff is.
    const float volume = std::clamp(kSphere * radius * radius * radius, 1e-5f, 1e-4f);
    const float speed = std::sqrt(Dot4(v, v));
    velocity = v + (0.00001473f / volume * speed) * wander;
    // Drag is taken per step, not per second, so its strength depends on kStep. Under buoyancy
    // alone the rise settles near 0.03 m/s.
    velocity = velocity - 0.02048f * velocity;

    if (insideBox) {
        const koMath::Vector p = transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
        const bool empty = box.z - box.x == 0.0f || box.w - box.y == 0.0f;
        if (empty || p.x < box.x || p.x > box.z || p.y < box.y || p.y > box.w) {
            // Nothing but Spawn sets this again, so a puff that has left its nozzle box stays
            // free.
            insideBox = false;
        } else {
            // Reversing the sideways speed on each step makes it largely cancel out, so a confined
            // puff mainly moves along y.
            velocity.x = -velocity.x;
        }
    }
    const koMath::Vector position = transform.position + kStep * velocity;
    transform.SetPosition({position.x, position.y, position.z, 1.0f});
    transform.angleZ += kStep * spinRate;
    transform.dirty = true;
}

// A frame of more than a second simulates one second; a non-finite frame adds no time.
void SteamParticle::Process(float dt) {
    if (dead || app->IsModePaused()) {
        return;
    }
    const float step = std::isfinite(dt) ? dt : 0.0f;
    fadeIn = std::clamp(fadeIn + 10.0f * step, 0.0f, 1.0f);
    // The remainder below one step carries over: a 16.5 ms frame runs about 16 steps and leaves
    // about 0.5 ms.
    accumulator = std::clamp(accumulator + step, 0.0f, 1.0f);
    while (accumulator >= kStep) {
        Step();
        accumulator -= kStep;
    }
    accumulator = std::max(accumulator, 0.0f);
    stepped = true;
    if (transform.position.y > 1.0f || mass <= 0.0f || fade <= 0.0f) {
        dead = true;
        stepped = false;
    }
    // A large or thin puff fades from 1 to 0 in half a second. The end-of-life test above has
    // already run, so it dies on the next call.
    if (radius > 0.05f || Density() < 0.0001f) {
        fade = std::max(0.0f, fade - 2.0f * step);
    }
}
