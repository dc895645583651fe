// A tinted icon of the asset packs drawn by the interface widgets (list rows, notification cards, the tutorial
// arrow, the pause button's symbol). A name the packs do not hold leaves the icon without a model: it draws
// nothing. Main thread only.
#pragma once

#include "graphics/tinted_sprite.h"
#include "kos_math.h"

#include <cstdint>
#include <string_view>

namespace obasic {
class ModelAsset;
}

class ModelIcon : public TintedSprite {
public:
    // A new icon showing `model` (none when the packs lack it), made a child of `parent` with its transform
    // hanging from the parent's; uniform scale.
    static ModelIcon* AddTo(GameObject* parent, std::string_view model, float shade, float scale);
    // The packs' model of that name, or null (also for an empty name).
    static const obasic::ModelAsset* Find(GameApplication* application, std::string_view name);

    // Shade colour blended toward TintColor by TintWeight, alpha times the effective opacity; nothing without a
    // model or below an opacity of 0.001.
    void Render() override;
    // The colour drawn with: palette colour 1 to 2 by Shade, then toward TintColor by TintWeight.
    koMath::Vector GetDrawColor() const;

    const obasic::ModelAsset* Model = nullptr; // not owned
    float Shade = 1.0f;                        // 0 palette colour 1 .. 1 palette colour 2
    uint64_t StageOverride = 0; // stage mask used instead of the main stage when not 0 (screen space: the UI stage)
};
