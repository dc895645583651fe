// The town view's weather: drifting clouds in three lanes, and rain and snow particles over the view. Part of
// the city view (its children and positions relative to the view's origin). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kos_math.h"
#include "ui/bounds.h"

class GameObject;
class RandomGenerator;
class StaticObject;

namespace vnh {
class InstancedParticleSystem;
}

namespace campaign {

// The sprite clipped to the world rectangle: its inner clip exactly that, its outer one 1e-5 wider.
void ClipSprite(StaticObject* sprite, koMath::Vector rect);
// Clouds for the PARTICLE EFFECTS setting: 2 x round(64 e), 0 when not positive, at most 64.
int32_t WantedCloudCount(float particleEffects);
// Rain drops or snowflakes drawn: round(512 e) clamped to 0..512.
int32_t PrecipitationCount(float particleEffects);
// The share of precipitation that falls as rain: none at 0 C or colder and under the forced summer, all at 3 C.
float RainShare(float temperature, float summerBlend);

struct WeatherLook {
    float mapFade = 0.0f;
    float cloudLevel = 0.0f;
    float temperature = 273.15f; // K
    float summerBlend = 0.0f;
    float particleEffects = 0.5f;
    koMath::Vector cloudColor{1.0f, 1.0f, 1.0f, 1.0f}; // already dimmed
    koMath::Vector clip{0.0f, 0.0f, 0.0f, 0.0f};       // the view in world space
    koMath::Vector origin{0.0f, 0.0f, 0.0f, 1.0f};     // the view's origin in world space
};

class CityWeatherView {
public:
    static constexpr int32_t kParticles = 512;
    static constexpr int32_t kMaxClouds = 64;
    static constexpr int32_t kLanes = 3;

    // The rain and snow systems as children of `owner`.
    void Initialize(GameObject* owner);
    // Adds or deletes clouds to the wanted count; a change prewarms the sky with 100 one-second steps.
    void SyncCloudCount(GameObject* owner, float particleEffects, const Bounds& view, RandomGenerator& random);
    // The lanes' spawning and the clouds' drift.
    void MoveClouds(float dt, const Bounds& view, RandomGenerator& random);
    // Every drop and flake at the same random point of the view.
    void Scatter(const Bounds& view, RandomGenerator& random);
    void MoveParticles(float dt, const Bounds& view);
    // Clouds, rain and snow for this frame.
    void Draw(const WeatherLook& look);

    const std::vector<StaticObject*>& GetClouds() const { return clouds; }
    const std::array<koMath::Vector, kParticles>& GetRain() const { return rainDrops; }
    const std::array<koMath::Vector, kParticles>& GetSnow() const { return snowFlakes; }
    vnh::InstancedParticleSystem* GetRainSystem() const { return rain; }
    vnh::InstancedParticleSystem* GetSnowSystem() const { return snow; }

private:
    void SpawnCloud(int32_t lane, const Bounds& view, RandomGenerator& random);

    std::vector<StaticObject*> clouds;
    std::array<float, kLanes> laneTimer{};
    std::array<float, kLanes> laneHeight{};
    std::array<int32_t, kLanes> laneCount{};
    std::array<koMath::Vector, kParticles> rainDrops{}; // x, y relative to the view's origin
    std::array<koMath::Vector, kParticles> snowFlakes{};
    vnh::InstancedParticleSystem* rain = nullptr;
    vnh::InstancedParticleSystem* snow = nullptr;
};

} // namespace campaign
