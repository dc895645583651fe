// A small pointer that bobs up and down beside something the player should look at or click. Its owner places
// it, sets the bob, and fades it in and out through Fade's target. Main thread only.
#pragma once

#include "graphics/fader.h"
#include "graphics/game_object.h"

class ModelIcon;

class TutorialArrow : public GameObject {
public:
    static constexpr float kFadeDuration = 0.45f; // s
    static constexpr float kBobRate = 2.0f;       // rad/s: one bob every pi seconds

    void OnInitialize() override; // the sprite; visible at once
    void Process(float dt) override;
    void Update(float dt) override;

    // The sprite's uniform scale; the transform is marked dirty only when it changes.
    void SetScale(float s);

    float BaseOffset = 0.0f;          // lowest point of the bob: y offset from the origin
    float BobAmplitude = 0.005f;      // height of the bob
    float BobPhase = 0.0f;            // rad, within 0..2 pi; phase 0 is the highest point
    Fader Fade;                       // visibility; owners set its target (and its value for an instant change)
    ModelIcon* ArrowSprite = nullptr; // child
};
