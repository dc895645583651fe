// What every sprite of the game shares, so that a widget can lay out and colour one without knowing its kind
// (a label button's icon is a pack icon in menus, a scene sprite on the campaign's cards): the tint toward a
// colour and the layer offset. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "kos_math.h"

#include <cstdint>

// The colour a sprite's shade picks: palette colour 1 + (colour 2 - colour 1) shade.
koMath::Vector ShadeColor(const GameApplication* app, float shade);

class TintedSprite : public GameObject {
public:
    // Puts the sprite's draws on that layer, whatever the layers up its chain add.
    void SetDrawLayer(int32_t layer) { SpriteLayer = layer - GetEffectiveLayer(); }

    koMath::Vector TintColor{1.0f, 1.0f, 1.0f, 1.0f}; // linear RGBA
    float TintWeight = 0.0f;                          // 0 the sprite's own shade .. 1 TintColor
    int32_t SpriteLayer = 0;                          // added to the effective layer
};
