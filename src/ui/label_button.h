// The ordinary drawn button of menus and panels: a framed, optionally filled box with a centred caption over a
// rectangular hit button. It plays the press, hover and disabled sounds and shakes its caption when pressed while
// disabled. Owners poll HitButton's flags. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "graphics/tinted_sprite.h"
#include "simulation/followers.h"
#include "ui/bounds.h"
#include "ui/button.h"
#include "ui/text_label.h"
#include "ui/widget_support.h"

#include <cstdint>
#include <string>

class GeometryTextRenderer;

class LabelButton : public GameObject {
public:
    void OnInitialize() override; // the hit button, the caption and the shake
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;

    // Width and height the rectangle's, raised to the minimums; text size 0.35 x height x textScale; centred on
    // the rectangle.
    void FitToRect(const Bounds& bounds, float minWidth, float minHeight, float textScale);

    SmoothedValue DisabledAmount;                     // follows Disabled
    koMath::Vector TextColor{1.0f, 1.0f, 1.0f, 1.0f}; // with UseCustomColors
    koMath::Vector FillColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool UseCustomColors = false;                 // false: palette colours
    GeometryTextRenderer* TextRenderer = nullptr; // null: chosen by space
    SpringFollower Shake;                         // horizontal caption offset, local units
    Button* HitButton = nullptr;                  // child
    float Width = 0.0f;                           // box centred on the origin, local units
    float Height = 0.0f;
    float TextSize = 0.0025f; // caption height at rest
    float FrameThickness = 0.0001f;
    float FrameAlpha = 1.0f;
    int32_t DrawingLayer = kDefaultDrawLayer; // box, caption and icon
    bool DrawFrame = true;
    bool DrawFill = true;
    bool Disabled = false; // greyed; a press shakes and plays the disabled sound (the hit button still reports it)
    bool Plain = false;    // text-and-outline style that brightens on hover (used without the fill)
    std::string Caption;
    TintedSprite* Icon = nullptr;      // optional sprite placed, layered and coloured like the caption; not owned here
    TextLabel* CaptionLabel = nullptr; // child
    int32_t ClickSound = UiSoundGroup::kPress; // sound group of a press
};
