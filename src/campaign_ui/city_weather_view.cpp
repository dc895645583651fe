/*
 * Moves and draws the weather over the town view: a pool of cloud sprites that is reused, and rain
 * and snow points that keep moving whether or not they are shown. Initialize creates the particle
 * systems, Scatter spreads the points, and SyncCloudCount sizes the cloud pool; MoveClouds and
 * MoveParticles then advance positions by dt. A cloud that leaves on the left stays parked there
 * until one of the lanes sends it in again from the right. Draw moves nothing: it turns the look
 * into opacities, colours and clips and submits the points for the frame.
 */
#include "campaign_ui/city_weather_view.h"

#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "app/random_generator.h"
#include "graphics/instanced_particle_system.h"
#include "kos_color.h"
#include "scene/static_object.h"

namespace campaign {
namespace {

constexpr const char* kCloudModels[3] = {"Cloud_01", "Cloud_02", "Cloud_03"};

// Snow drifts on two angles every town view shares.
float snowAngleA = 0.0f;
float snowAngleB = 0.0f;

float Uniform(RandomGenerator& random) {
    return static_cast<float>(random.Uniform());
}

// The parking line: a cloud at or left of it waits to be sent again.
float ParkingX(const Bounds& view) {
    return -0.75f * view.Width();
}

// Brings a point that left through the bottom or left edge back in at the opposite one. Two edges
// are enough because MoveParticles moves points only down and left for a positive dt. A call adds
// one view size at most, so a step has to stay shorter than the view.
void Wrap(koMath::Vector& p, const Bounds& view) {
    const float w = view.Width();
    const float h = view.Height();
    if (p.y < -0.5f * h) {
        p.y += h;
    }
    if (p.x < -0.5f * w) {
        p.x += w;
    }
}

vnh::InstancedParticleSystem* MakeSystem(GameObject* owner, const char* model) {
    auto* system = owner->AddChild<vnh::InstancedParticleSystem>();
    GameApplication* app = owner->app;
    system->SetBuffers(&app->instanceBuffer, app->GetAssets().GetModelAsset(model));
    system->ParticleLayer = 60;
    return system;
}

} // namespace

void ClipSprite(StaticObject* sprite, koMath::Vector rect) {
    constexpr float m = 1e-5f;
    sprite->InnerClip = rect;
    sprite->OuterClip = {rect.x - m, rect.y - m, rect.z + m, rect.w + m};
}

int32_t WantedCloudCount(float particleEffects) {
    // The count is even: 0.25 gives 2 x 16 = 32, and 0.5 already reaches 64. The negated test
    // below also turns NaN into 0, and limiting as float keeps a huge setting from overflowing the
    // cast.
    const float wanted = 2.0f * std::round(particleEffects * 64.0f);
    if (!(wanted > 0.0f)) {
        return 0;
    }
    return static_cast<int32_t>(std::min(wanted, static_cast<float>(CityWeatherView::kMaxClouds)));
}

int32_t PrecipitationCount(float particleEffects) {
    const float count = std::round(particleEffects * static_cast<float>(CityWeatherView::kParticles));
    if (!(count > 0.0f)) {
        return 0;
    }
    return static_cast<int32_t>(std::min(count, static_cast<float>(CityWeatherView::kParticles)));
}

float RainShare(float temperature, float summerBlend) {
    // At 274.65 K warm is 0.5, and a summer blend of 0.5 halves that to a share of 0.25. clamp
    // lets NaN through, hence the test below.
    const float warm = std::clamp((temperature - 273.15f) / 3.0f, 0.0f, 1.0f);
    return std::isnan(warm) ? 0.0f : (1.0f - summerBlend) * warm;
}

void CityWeatherView::Initialize(GameObject* owner) {
    rainDrops.fill({0.0f, 0.0f, 0.0f, 1.0f});
    snowFlakes.fill({0.0f, 0.0f, 0.0f, 1.0f});
    rain = MakeSystem(owner, "Raindrop");
    snow = MakeSystem(owner, "Snowflake");
}

void CityWeatherView::SyncCloudCount(GameObject* owner, float particleEffects, const Bounds& view,
                                     RandomGenerator& random) {
    const size_t wanted = static_cast<size_t>(WantedCloudCount(particleEffects));
    if (wanted == clouds.size()) {
        return;
    }
    while (clouds.size() < wanted) {
        // x = -1 is on or left of the parking line while the view is at most 4/3 wide, so
        // SpawnCloud finds the new cloud parked.
        clouds.push_back(AddStaticObject(owner, {"Cloud_01", 0.7f, 3, {-1.0f, 0.0f, 0.0f, 1.0f}, 0.0f}));
    }
    while (clouds.size() > wanted) {
        clouds.back()->Delete();
        clouds.pop_back();
    }
    owner->PurgeChildren = true;
    // A fresh sky already has its clouds spread across it.
    for (int32_t round = 0; round < 100; ++round) {
        MoveClouds(1.0f, view, random);
    }
}

void CityWeatherView::MoveClouds(float dt, const Bounds& view, RandomGenerator& random) {
    for (int32_t lane = 0; lane < kLanes; ++lane) {
        const size_t i = static_cast<size_t>(lane);
        laneTimer[i] -= dt;
        // Lanes send clouds in runs, 0.5 to 2 seconds apart. From the fifth turn on, one draw in
        // ten ends the run, adding 15 to 30 seconds of pause and choosing a new height. Waits are
        // added to the negative remainder, so time overshot by a long step is not lost.
        if (laneTimer[i] < 0.0f) {
            SpawnCloud(lane, view, random);
            laneCount[i] += 1;
            const float b = 0.5f + 1.5f * Uniform(random);
            if (random.Next() % 10 != 0 || laneCount[i] < 5) {
                laneTimer[i] += b;
            } else {
                laneCount[i] = 0;
                laneTimer[i] += 15.0f + 15.0f * Uniform(random) + b;
                laneHeight[i] = 0.005f + 0.02f * Uniform(random);
            }
        }
    }
    const float parking = ParkingX(view);
    for (size_t k = 0; k < clouds.size(); ++k) {
        Transform& t = clouds[k]->transform;
        if (t.position.x > parking) {
            koMath::Vector p = t.position;
            p.x -= (0.0025f + 5e-6f * static_cast<float>(k + 1)) * dt;
            t.SetPosition(p);
        }
    }
}

// Reuses the first parked cloud, placing it as far right of the origin as the parking line is left
// of it. With none parked, the lane's turn passes without a cloud, though MoveClouds still counts
// it.
void CityWeatherView::SpawnCloud(int32_t lane, const Bounds& view, RandomGenerator& random) {
    const float parking = ParkingX(view);
    auto parked = std::find_if(clouds.begin(), clouds.end(),
                               [parking](StaticObject* c) { return c->transform.position.x <= parking; });
    if (parked == clouds.end()) {
        return;
    }
    StaticObject* cloud = *parked;
    cloud->transform.SetPosition(
        {0.75f * view.Width(), laneHeight[static_cast<size_t>(lane)] + 0.005f * Uniform(random), 0.0f, 1.0f});
    cloud->transform.angleZ = 0.3f * Uniform(random) - 0.15f;
    const float size = (0.75f + 0.75f * Uniform(random)) * (random.Next() % 5 == 0 ? 0.9375f : 0.75f);
    cloud->transform.scale = {size, size, size, 1.0f};
    cloud->transform.dirty = true;
    cloud->SetModel(kCloudModels[random.Next() % 3]);
}

void CityWeatherView::Scatter(const Bounds& view, RandomGenerator& random) {
    for (int32_t k = 0; k < kParticles; ++k) {
        const koMath::Vector p{view.x0 + view.Width() * Uniform(random), view.y0 + view.Height() * Uniform(random),
                               0.0f, 1.0f};
        rainDrops[static_cast<size_t>(k)] = p;
        snowFlakes[static_cast<size_t>(k)] = p;
    }
}

void CityWeatherView::MoveParticles(float dt, const Bounds& view) {
    const float w = view.Width();
    const float h = view.Height();
    for (int32_t k = 0; k < kParticles; ++k) {
        koMath::Vector& p = rainDrops[static_cast<size_t>(k)];
        // Drop 0 falls 0.025 per second and drop 511 almost 0.075, so the rain does not move as
        // one sheet.
        const float v = (0.5f + static_cast<float>(k) / 512.0f) * dt;
        p.y -= 0.05f * v;
        p.x -= 0.005f * v;
        Wrap(p, view);
    }
    snowAngleA += 0.01f * dt;
    snowAngleB += 0.01f * dt;
    const float a = std::sin(snowAngleA);
    const float b = std::cos(snowAngleB);
    for (int32_t j = 0; j < kParticles; ++j) {
        koMath::Vector& p = snowFlakes[static_cast<size_t>(j)];
        const float u = static_cast<float>(j) / 512.0f;
        // A zero-sized view has no shape to drift through.
        const float d = (w != 0.0f ? p.x / w : 0.0f) + b;
        const float e = (h != 0.0f ? p.y / h : 0.0f) + a;
        const float f = 0.5f + u;
        // The four sines and the two threes keep wobble within 2..10, so with a positive dt a
        // flake never rises. Flake 0 falls 0.002 to 0.01 per second, the last one almost three
        // times as fast.
        const float wobble = std::sin(0.25f + 0.5f * u + 15.0f * d) + std::sin(10.0f * d + f) + 3.0f +
                             std::sin(0.1f + 0.8f * u + 6.0f * e) + std::sin(5.0f * e + f) + 3.0f;
        p.y -= (1.0f + 2.0f * u) * 0.001f * wobble * dt;
        p.x -= (1.0f + 2.0f * u) * 0.0005f * wobble * dt;
        Wrap(p, view);
    }
}

void CityWeatherView::Draw(const WeatherLook& look) {
    for (StaticObject* cloud : clouds) {
        ClipSprite(cloud, look.clip);
        cloud->TintWeight = 1.0f;
        cloud->TintColor = look.cloudColor;
        cloud->Opacity = 0.25f;
    }
    if (rain == nullptr || snow == nullptr) {
        return;
    }
    const koMath::Vector clip{look.clip.x, look.clip.y + 0.005f, look.clip.z, look.clip.w - 0.005f};
    const int32_t count = PrecipitationCount(look.particleEffects);
    const float rainShare = RainShare(look.temperature, look.summerBlend);
    const float shown = 1.0f - look.mapFade;
    // At 274.65 K without summer the share is 0.5, giving rain 0.075 and snow 0.125 of the cloud
    // level. Under full summer the share is 0, so only snow remains, at 0.75, smaller and
    // ember-coloured. A map fade of 1 hides both.
    rain->Opacity = shown * 0.15f * rainShare * look.cloudLevel;
    snow->Opacity =
        shown * (0.25f * (1.0f - look.summerBlend) + 0.75f * look.summerBlend) * (1.0f - rainShare) * look.cloudLevel;
    const koMath::Vector white{1.0f, 1.0f, 1.0f, 1.0f};
    const koMath::Vector ember =
        LerpColor(koMath::Vector{1.0f, 0.0f, 0.0f, 1.0f}, koColor::SrgbiToLinear(248, 192, 119, 255), 0.5f);
    const uint32_t snowColor = koColor::LinearToSrgbPacked(LerpColor(white, ember, look.summerBlend));
    const float snowSize = (1.0f - look.summerBlend) + 0.75f * look.summerBlend;
    for (vnh::InstancedParticleSystem* system : {rain, snow}) {
        system->InnerClipRect = clip;
        system->ClipRect = clip;
    }
    for (int32_t k = 0; k < count; ++k) {
        const size_t i = static_cast<size_t>(k);
        if (rain->Opacity > 0.001f) {
            rain->AddParticleRaw(rainDrops[i], 1.0f, 0xFFFFFFFFu);
        }
        if (snow->Opacity > 0.001f) {
            snow->AddParticleRaw(snowFlakes[i], snowSize, snowColor);
        }
    }
}

} // namespace campaign
