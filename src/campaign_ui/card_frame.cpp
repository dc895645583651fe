// The shared card look: corner sprites, the icon-only close button, the panel fill and the page flip.
#include "campaign_ui/card_frame.h"

#include <numbers>

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "scene/static_object.h"
#include "ui/label_button.h"
#include "ui/widget_support.h"

namespace campaign {

namespace {

// Gives a card its corner sprites, close button and background fill. Build creates the sprites and
// the button as children of the card, and Layout then places them whenever the panel rectangle is
// known. The close button pointer also tells whether Build has run: Layout, SetCloseColors and
// WasCloseClicked do nothing or return false while it is null. The fill goes separately, through
// AppendPanel into a geometry generator and DrawShape to the screen.
constexpr float kHalfTurn = static_cast<float>(std::numbers::pi);
// Corner sprites in the order top-left, top-right, bottom-left, bottom-right: the art is the top-left corner.
constexpr float kCornerAngles[CardFrame::kCornerCount] = {0.0f, -kHalfTurn / 2, kHalfTurn / 2, kHalfTurn};

void PlaceAt(GameObject* object, float x, float y) {
    object->transform.SetPosition({x, y, 0.0f, 1.0f});
}

} // namespace

// Adds new children on each call and overwrites the stored pointers, so call it once per card.
void CardFrame::Build(GameObject* card, int32_t closeButtonLayer) {
    for (int32_t i = 0; i < kCornerCount; ++i) {
        corners[i] = AddStaticObject(card, {"PostcardFrame", kCardSpriteShade, kCardSpriteLayer, {}, kCornerAngles[i]});
    }
    closeButton = card->AddChild<LabelButton>();
    // The icon is a child of the button, not of the card. With the caption, frame and fill turned
    // off below, it is what remains to be seen.
    closeIcon = AddStaticObject(closeButton, {"IconTaskFailedInverted", kCardSpriteShade, kCardSpriteLayer});
    closeButton->Icon = closeIcon;
    closeButton->Caption.clear();
    closeButton->DrawFrame = false;
    closeButton->DrawFill = false;
    closeButton->UseCustomColors = true;
    closeButton->TextRenderer = card->app->GetMonoTextRenderer();
    closeButton->DrawingLayer = closeButtonLayer;
    closeButton->Opacity = kCardTextOpacity;
}

void CardFrame::Layout(const Bounds& panel) {
    if (closeButton == nullptr) {
        return;
    }
    const float cornerX[kCornerCount] = {panel.x0, panel.x1, panel.x0, panel.x1};
    // y1 is the top edge. The order must match kCornerAngles, or a sprite would sit at a corner
    // with the wrong rotation.
    const float cornerY[kCornerCount] = {panel.y1, panel.y1, panel.y0, panel.y0};
    for (int32_t i = 0; i < kCornerCount; ++i) {
        PlaceAt(corners[i], cornerX[i], cornerY[i]);
    }
    const float cx = panel.x1 - kCardMargin;
    const float cy = panel.y1 - kCardMargin;
    const float half = kCardMargin / 2;
    // A square with sides of kCardMargin, centred one margin in from the top right corner. With a
    // margin of 20 and x1 = 100 it spans x from 70 to 90.
    closeButton->FitToRect({cx - half, cy - half, cx + half, cy + half}, 0.0f, 0.0f, 1.0f);
}

void CardFrame::SetCloseColors(const koMath::Vector& first, const koMath::Vector& second) {
    if (closeButton == nullptr) {
        return;
    }
    closeButton->UseCustomColors = true;
    closeButton->TextColor = first;
    closeButton->FillColor = second;
}

bool CardFrame::WasCloseClicked() const {
    // The null test must come first, since a card may be asked before Build. Clicks on a disabled
    // button do not count.
    return closeButton != nullptr && closeButton->HitButton->Clicked && !closeButton->Disabled;
}

Bounds CardFrame::ContentRect(const Bounds& panel) {
    return panel.Inset(kCardMargin, kCardMargin);
}

void CardFrame::AppendPanel(GeometryGenerator* geometry, const Bounds& panel, const koMath::Vector& top,
                            const koMath::Vector& bottom) {
    // Written as a negated test so that NaN sizes are rejected along with empty and inverted
    // panels.
    if (!(panel.Width() > 0.0f && panel.Height() > 0.0f)) {
        return;
    }
    const koMath::Vector middle = LerpColor(top, bottom, 0.5f);
    const float x = panel.CenterX();
    // The fill is a single vertical line down the panel's centre, as thick as the panel is wide.
    // Its colours run from the top end to the bottom end, so the end points must keep that order.
    geometry->GenerateLine({top, middle, bottom, x, panel.y1, x, panel.y0, 0.0f, panel.Width(), 1, false});
}

void CardFrame::DrawShape(GameObject* card, const ShapeRange& shape) {
    // Opacity is read from the card at each draw rather than stored in the shape.
    DrawWidgetShape(card, shape, card->GetEffectiveOpacity(), kCardLayer, card->app->shaders.GetMainStageFlags());
}

void CardFrame::PlayPageFlip(GameApplication* app) {
    app->PlaySound(kPageFlipSound, 1.0f);
}

} // namespace campaign
