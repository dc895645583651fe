// The on/off switch of settings screens and panels: a square at the left whose inner square fades in while on,
// an optional outline and fill around the whole control, and a caption right of the square. A click flips the
// state, also while disabled; a disabled press only shakes the caption. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "simulation/followers.h"
#include "ui/bounds.h"
#include "ui/button.h"
#include "ui/text_label.h"

#include <string_view>

class Toggle : public GameObject {
public:
    void OnInitialize() override; // the hit button, the shake, the amount and the caption
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;

    // As LabelButton::FitToRect.
    void FitToRect(const Bounds& bounds, float minWidth, float minHeight, float textScale);
    void SetLabel(std::string_view text) { CaptionLabel->SetText(text); }
    // The indicator jumps to the state On now holds, without the fade (after an owner imposed a state).
    void SnapAnimation();

    // The parts of the control in its local space: the indicator box, inset from the left square by a quarter of
    // the height in whole line thicknesses, and the caption area right of the square; both moved left by that
    // inset when there is no outline.
    struct Layout {
        Bounds indicator;
        Bounds caption;
    };
    Layout GetLayout() const;

    SmoothedValue OnAmount;      // follows On
    SpringFollower Shake;        // horizontal caption offset, local units
    Button* HitButton = nullptr; // child
    float Width = 0.0f;          // control centred on the origin, local units
    float Height = 0.0f;
    float TextSize = 0.0025f; // caption height at rest
    float FrameThickness = 0.0001f;
    bool Disabled = false;
    bool On = false;
    bool DrawFill = true;
    bool DrawFrame = true;
    bool Plain = false;                // text-and-outline style that brightens on hover (used without the fill)
    TextLabel* CaptionLabel = nullptr; // child
};
