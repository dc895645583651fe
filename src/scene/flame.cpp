// Flame tongues.
#include "scene/flame.h"

#include "app/game_application.h"
#include "app/math_constants.h"
#include "scene/static_object.h"

#include <algorithm>

namespace {


} // namespace

// Animates a fixed pool of tongue sprites that are reused instead of being created and destroyed.
// Initialisation has to come first, since every later step goes through the sprite pointers.
// Process moves the intensity towards its target and then lets Animate advance each tongue, which
// calls Restart for those that have risen past Top. The intensity sets the height, size and
// opacity of the whole flame.
void Flame::OnInitialize() {
    for (StaticObject*& tongue : tongues) {
        tongue = AddStaticObject(this, {"AnimatedFlame", 0.85f, 10});
    }
}

void Flame::Process(float dt) {
    // The step is limited to 0.5 * dt, so going from 0 to 1 takes two seconds. This runs before
    // the pause check, so the intensity keeps following even while the tongues stand still.
    intensity += std::clamp(targetIntensity - intensity, -kMaxRate * dt, kMaxRate * dt);
    if (!app->IsModePaused()) {
        Animate(dt, false);
    }
}

float Flame::Top() const {
    return 0.03f * intensity + 0.01f * (1.0f - intensity);
}

void Flame::Restart(int i, bool anywhere, float top) {
    Transform& t = tongues[i]->transform;
    const float I = intensity;
    const float y = anywhere ? static_cast<float>(Uniform(-0.01, top)) : -0.01f;
    const double f = 0.007 * I + 0.005 * (1.0 - I);
    // The mean of two uniform draws favours the middle, so tongues crowd around the centre and
    // thin out towards +-f.
    const float x = static_cast<float>((Uniform(-f, f) + Uniform(-f, f)) / 2.0);
    const double d = 0.5 * (1.0 - I) + I;
    // Speeds are drawn only here, so a change of intensity reaches a tongue's motion at its next
    // restart.
    riseSpeed[i] = static_cast<float>(Uniform(0.05, 0.1) * d);
    spinAngle[i] = static_cast<float>(Uniform(0.0, kTwoPi));
    spinRate[i] = static_cast<float>(Uniform(4.0, 6.0) * d);
    t.SetPosition({x, y, 0.0f, 1.0f});
}

void Flame::Animate(float dt, bool restart) {
    const koMath::Vector outer = transform.LocalToWorldBounds({-1.0f, -0.00131f, 1.0f, 0.035f});
    const koMath::Vector inner = transform.LocalToWorldBounds({-1.0f, 0.01619f, 1.0f, 0.03f});
    const float top = Top();
    const float fadeIn = std::clamp(intensity / 0.1f, 0.0f, 1.0f);
    const float size = 0.6f * (1.0f - intensity) + intensity;
    for (int i = 0; i < kTongues; ++i) {
        Transform& t = tongues[i]->transform;
        t.SetPosition({t.position.x, t.position.y + dt * riseSpeed[i], 0.0f, 1.0f});
        spinAngle[i] += dt * spinRate[i];
        if (t.position.y > top || restart) {
            Restart(i, restart, top);
        }
        tongues[i]->InnerClip = inner;
        tongues[i]->OuterClip = outer;
        // The flat tongue turns about its vertical axis.
        if (t.angleY != spinAngle[i]) {
            t.angleY = spinAngle[i];
            t.dirty = true;
        }
        // k runs from 0 at the origin or below to 1 at the top. At full intensity, y = 0.015 with
        // top 0.03 gives k = 0.5, scale 1.5 and opacity 0.5.
        const float k = top > 0.0f ? std::clamp(t.position.y / top, 0.0f, 1.0f) : 1.0f;
        const float scale = (0.5f * k + 2.5f * (1.0f - k)) * size;
        t.scale = {scale, scale, scale, scale};
        t.dirty = true;
        tongues[i]->Opacity = (1.0f - k) * fadeIn;
    }
}
