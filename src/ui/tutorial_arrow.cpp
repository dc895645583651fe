// The bobbing tutorial pointer.
#include "ui/tutorial_arrow.h"

#include "app/game_application.h"
#include "ui/model_icon.h"

#include <cmath>
#include <numbers>

// Drives a sprite child with a looping phase and a fader: Process advances both, and Update turns
// them into the sprite's height and opacity.
void TutorialArrow::OnInitialize() {
    ArrowSprite = ModelIcon::AddTo(this, "TutorialArrow", 0.85f, 0.035f);
    ArrowSprite->SpriteLayer = 150;
    ArrowSprite->TintWeight = 1.0f;
    Fade.Reset(true, kFadeDuration);
}

void TutorialArrow::SetScale(float s) {
    const koMath::Vector scale{s, s, s, s};
    const koMath::Vector& old = ArrowSprite->transform.scale;
    if (old.x != scale.x || old.y != scale.y || old.z != scale.z || old.w != scale.w) {
        ArrowSprite->transform.scale = scale;
        ArrowSprite->transform.dirty = true;
    }
}

void TutorialArrow::Process(float dt) {
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    // Wrapping at a full turn leaves the cosine unchanged and keeps the float precise over long
    // runs.
    BobPhase = std::fmod(BobPhase + kBobRate * dt, kTurn);
    Fade.Update(dt);
}

void TutorialArrow::Update(float dt) {
    ArrowSprite->TintColor = app->GetColor(4);
    // Squared, so half a fade shows a quarter of the opacity.
    ArrowSprite->Opacity = Fade.value * Fade.value;
    // The cosine is mapped to 0..1: phase 0 adds the whole amplitude, pi/2 half of it, pi nothing.
    const float y = BaseOffset + BobAmplitude * (1.0f + std::cos(BobPhase)) * 0.5f;
    ArrowSprite->transform.SetPosition({0.0f, y, 0.0f, 1.0f});
}
