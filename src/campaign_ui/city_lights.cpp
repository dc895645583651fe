/*
 * Turns grid voltage, event slots and the state of the town into light behaviour, searchlight
 * motion and loop volumes. The choosing and computing functions keep no state; SpotlightPair and
 * AmbientSound do. A pair needs Reset before its first Update, because Reset configures the
 * springs and sets the phases. For sound, the result of ComputeAmbientVolumes goes to
 * AmbientSound::Update, which starts loops or changes their volume, and Stop hands them back.
 */
#include "campaign_ui/city_lights.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "app/game_application.h"
#include "app/math_constants.h"
#include "app/random_generator.h"
#include "app/sound_effect_player.h"
#include "asset_manager.h"
#include "campaign_ui/city_sky.h"

namespace campaign {
namespace {

constexpr float kBeamSwing = 0.1f * kPiF; // rad either way

// NaN becomes 0, since std::clamp would pass it through.
float Clamp01(float x) {
    return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
} // namespace

float WrapPhase(float phase) {
    // fmod keeps the sign of its input, so a negative phase needs one turn added: -1 becomes about
    // 5.28.
    phase = std::fmod(phase, kTwoPiF);
    return phase < 0.0f ? phase + kTwoPiF : phase;
}

bool LightRegime::HasFlicker() const {
    return std::isfinite(interval);
}

LightRegime ChooseLightRegime(double volts, int32_t developedCount) {
    constexpr float kNone = std::numeric_limits<float>::infinity();
    // Dividing the interval by this share keeps the flicker rate per developed plot the same: at
    // 240 V it is 0.001 s for a full grid and 0.004 s for a quarter of one.
    const float m = static_cast<float>(std::max(developedCount, 0)) / static_cast<float>(kPlotCount);
    LightRegime r;
    float interval = kNone;
    if (volts > 120.0) {
        const float l = Clamp01(static_cast<float>((volts - 120.0) / 120.0));
        // The third value is a placeholder, as r.interval is set after the branches.
        r = {1.0f, 2.0f + 3.0f * l, 0.0f, 0.5f};
        interval = 1.0f / (500.0f + 500.0f * l);
    } else if (volts > 10.0 && volts < 120.0) {
        // At 60 V l is 0.5, which gives a peak of 0.475, a decay of 0.75 per second and 50.5
        // flickers per second on a full grid.
        const float l = Clamp01(static_cast<float>(volts / 120.0));
        r = {0.95f * l, 1.0f - 0.5f * l, 0.0f, 0.0f};
        interval = 1.0f / (1.0f + 99.0f * l);
    } else if (volts == 120.0) {
        // With no decay each refresh returns a light to the same level, so the quick flickers do
        // not show.
        r = {0.95f, 0.0f, 0.0f, 0.0f};
        interval = 0.001f;
    } else {
        // 10 V or less, or no reading at all: a blackout.
        r = {0.5f, 1.0f, 0.0f, 0.0f};
    }
    // Flickers are shared out among the developed plots; with none there is nothing to flicker.
    r.interval = (interval == kNone || m <= 0.0f) ? kNone : interval / m;
    return r;
}

PlotEvent FindPlotEvent(const SpecialEventSlots& events, double clock, PlotCoordinate plot) {
    PlotEvent found;
    bool matched = false;
    for (const SpecialEventSlot& slot : events.slots) {
        if (slot.kind == kEventNone || slot.venue != plot) {
            continue;
        }
        // Both ends count as running. A cancelled slot can still supply the kind, but leaves on
        // false.
        const bool running = slot.start <= clock && clock <= slot.start + slot.duration;
        if (!matched || running) {
            found.kind = slot.kind;
            found.on = running && !slot.cancelled;
            matched = true;
        }
    }
    return found;
}

// Starts the beams a quarter turn apart and each spring at rest on its target, so nothing jumps on
// the first update. level and active are left as they are.
void SpotlightPair::Reset(RandomGenerator& random) {
    phase[0] = WrapPhase(static_cast<float>(random.Uniform()) * kTwoPiF);
    phase[1] = WrapPhase(phase[0] + 0.5f * kPiF);
    speed = 0.5f + 0.5f * static_cast<float>(random.Uniform());
    for (size_t k = 0; k < beam.size(); ++k) {
        beam[k].Configure(SpringFollower::Bounded(0.5, 0.7, -DBL_MAX, DBL_MAX));
        beam[k].position = beam[k].target = std::sin(phase[k]) * kBeamSwing;
        beam[k].velocity = 0.0;
    }
}

// The two phases advance at different rates, so the beams drift in and out of step.
void SpotlightPair::Update(float dt) {
    phase[0] = WrapPhase(phase[0] + 0.6f * speed * dt);
    phase[1] = WrapPhase(phase[1] + 0.75f * speed * dt);
    for (size_t k = 0; k < beam.size(); ++k) {
        beam[k].target = std::sin(phase[k]) * kBeamSwing;
        beam[k].Update(dt);
    }
    if (dt > 0.0f) {
        // The step fraction stays below 1 for any positive dt, so level cannot overshoot. After
        // active is cleared, a full level needs nearly two minutes to fall below the 0.001 that
        // IsFree asks for.
        level += ((active ? 1.0f : 0.0f) - level) * dt / (dt + kFadeTimeConstant);
    }
}

AmbientVolumes ComputeAmbientVolumes(const AmbientInputs& in) {
    // town rises from 200 to 700 people and city from 700 to 2000, so 1350 people give town 1 and
    // city 0.5.
    const float town = Clamp01((in.population - 200.0f) / 500.0f);
    const float city = Clamp01((in.population - 700.0f) / 1300.0f);
    const float warm = Clamp01((in.temperature - 273.15f) / 3.0f);
    const float cloud = Clamp01(in.cloudLevel);
    // Below freezing this equals the cloud cover. summerBlend cancels the effect of warmth, so at
    // 1 it equals the cloud cover at any temperature.
    const float snowfall = (1.0f - (1.0f - in.summerBlend) * warm) * cloud;
    // Rises between 5 and 6 o'clock and falls between 21 and 22.
    const float day = ClampedSmootherStep(in.hour - 5.0f) - ClampedSmootherStep(in.hour - 21.0f);
    const float winter =
        ClampedSmootherStep(2.0f * (in.season - 2.0f)) - ClampedSmootherStep(2.0f * (in.season - 3.5f));
    const float dry = 1.0f - cloud;
    const float p = Clamp01(in.proximity);

    const float wild = Lerp(1.0f, 0.5f, town) * Lerp(1.0f, 0.1f, city) * (1.0f - winter) * dry * p;
    AmbientVolumes v;
    v.forestDay = wild * day;
    v.forestNight = wild * (1.0f - day);
    v.cityDay = town * Lerp(0.5f, 1.0f, city) * Lerp(1.0f, 0.1f, snowfall) * Lerp(1.0f, 0.5f, cloud) * day * p;
    // Cloud or winter pulls cityNight towards full strength whatever the hour or population; at n
    // = 1 only snowfall and proximity still lower it.
    const float n = std::max(cloud, winter);
    v.cityNight = ((1.0f - n) * (1.0f - day) + n) * (Lerp(0.5f, 1.0f, city) * town * (1.0f - n) + n) *
                  Lerp(1.0f, 0.5f, snowfall) * p;
    return v;
}

float ListeningProximity(float dx, float dy, float dz) {
    // The lower bound avoids division by zero. The result reaches 1 at a distance of about 0.032
    // and is 0.1 at 0.1.
    const float d = std::max(0.01f, std::sqrt(dx * dx + dy * dy + dz * dz));
    return Clamp01(0.001f / (d * d));
}

SoundPlayback* StartLoop(GameApplication* app, const char* name, float volume) {
    if (app == nullptr || app->soundEffects == nullptr) {
        return nullptr;
    }
    SoundPlayback* playback = nullptr;
    if (!app->soundEffects->Play(app->GetAssets().GetAudioAsset(name), volume, true, &playback, true)) {
        return nullptr;
    }
    return playback;
}

void SetLoopVolume(SoundPlayback* loop, float volume) {
    if (loop != nullptr) {
        // Sets the volume afresh instead of scaling the old one, so repeated calls do not add up.
        loop->volume = volume * (loop->asset != nullptr ? loop->asset->volume : 1.0f);
    }
}

// Clears the caller's pointer, so a second call does nothing. Without an app or sound player the
// loop is only marked as stopped.
void StopLoop(GameApplication* app, SoundPlayback*& loop) {
    if (loop == nullptr) {
        return;
    }
    loop->mode = SoundPlayback::kStop;
    if (app != nullptr && app->soundEffects != nullptr) {
        app->soundEffects->ReleasePlayback(loop);
    }
    loop = nullptr;
}

void AmbientSound::Update(GameApplication* app, const AmbientVolumes& volumes) {
    // The order must match kLoopNames.
    const std::array<float, 4> levels = {volumes.forestDay, volumes.cityDay, volumes.forestNight, volumes.cityNight};
    for (size_t k = 0; k < loops.size(); ++k) {
        if (loops[k] == nullptr) {
            // A failed start is tried again on the next update. Once a loop has started, the flag
            // stays set even after Stop, so it is not started a second time.
            if (!started[k]) {
                loops[k] = StartLoop(app, kLoopNames[k], levels[k]);
                started[k] = loops[k] != nullptr;
            }
        } else {
            SetLoopVolume(loops[k], levels[k]);
        }
    }
}

void AmbientSound::Stop(GameApplication* app) {
    for (SoundPlayback*& loop : loops) {
        StopLoop(app, loop);
    }
}

} // namespace campaign
