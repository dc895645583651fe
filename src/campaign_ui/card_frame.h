// The look the campaign's cards share (letter, part and statistics viewers): a filled panel with "PostcardFrame"
// sprites at its four corners, a close button at the top-right corner that shows only the
// "IconTaskFailedInverted" sprite, texts and buttons on the card layers, and the page-flip sound whenever the shown
// content changes. A card holds one CardFrame by value, builds it in its OnInitialize, lays it out in its Update
// and adds the panel fill to the one shape it draws in its Render. Main thread only.
#pragma once

#include <cstdint>

#include "kos_math.h"
#include "ui/bounds.h"

class GameApplication;
class GameObject;
class GeometryGenerator;
class LabelButton;
class StaticObject;
struct ShapeRange;

namespace campaign {

inline constexpr int32_t kCardSpriteLayer = 129; // corner frames and the close icon
inline constexpr int32_t kCardLayer = 109;       // the panel's shape, texts and buttons
inline constexpr int32_t kCardUpperLayer = 110;  // texts and buttons drawn over the card's other texts
inline constexpr int32_t kPageFlipSound = 6;     // interface sound group of a changed card
inline constexpr float kCardMargin = 0.005f;     // local units between the panel's edge and its content
inline constexpr float kCardSpriteShade = 0.6f;  // colour blend of the corner frames and the close icon
inline constexpr float kCardTextOpacity = 0.95f; // opacity of the cards' labels and buttons

class CardFrame {
public:
    static constexpr int32_t kCornerCount = 4; // top-left, top-right, bottom-left, bottom-right

    // Creates the corner frames (rotated 0, -pi/2, +pi/2, pi) and the close button (icon only, outline and fill
    // off, own colours, the application's monospaced renderer, drawn at closeButtonLayer) as children of card.
    // Once, from the card's OnInitialize.
    void Build(GameObject* card, int32_t closeButtonLayer);

    // Corner frames at the panel's corners and the close button, kCardMargin square, centred kCardMargin in from
    // the top-right corner. Positions are written only when they change. Nothing before Build.
    void Layout(const Bounds& panel);

    // The close button's icon colour (first) and fill colour (second); the button uses its own colours.
    void SetCloseColors(const koMath::Vector& first, const koMath::Vector& second);

    // The close button was clicked this frame and is not disabled. False before Build.
    bool WasCloseClicked() const;

    // The panel inset by kCardMargin on each side, an edge never closer than half that to the opposite one (a
    // panel narrower than the margins keeps a sliver at its centre instead of turning inside out).
    static Bounds ContentRect(const Bounds& panel);

    // Adds the panel's fill to the shape being generated: a vertical line from the top to the bottom edge as thick
    // as the panel is wide, colour top at the top shading to bottom at the bottom. Nothing for an empty panel.
    static void AppendPanel(GeometryGenerator* geometry, const Bounds& panel, const koMath::Vector& top,
                            const koMath::Vector& bottom);

    // Draws a card's finished shape with the card's world transform at kCardLayer on the main stage, vertex
    // colours on, alpha the card's effective opacity.
    static void DrawShape(GameObject* card, const ShapeRange& shape);

    // The page-flip sound at volume 1.
    static void PlayPageFlip(GameApplication* app);

    // Children, created by Build (owned by the application's lists).
    StaticObject* corners[kCornerCount] = {};
    LabelButton* closeButton = nullptr;
    StaticObject* closeIcon = nullptr;
};

} // namespace campaign
