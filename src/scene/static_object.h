// The textured sprite the scenes are built from: one model of the asset packs, cross-faded to its "Evil" variant
// as the demon-mode blend rises, plus the helpers that create sprites from a model name. Main thread only.
#pragma once

#include "graphics/tinted_sprite.h"
#include "kos_math.h"
#include "simulation/body_pose.h"

#include <cfloat>
#include <cstdint>
#include <string_view>

namespace obasic {
class SceneObjectAsset;
}

class StaticObject : public TintedSprite {
public:
    // Alphas of the two draws (0 = not drawn).
    struct DrawAlphas {
        float model = 0.0f;
        float demon = 0.0f;
    };
    // For effective opacity e and demon blend d (0..1): the model at (1 - d) e and the demon model at d e, each
    // only when present and above 0.001; nothing below an opacity of 0.001. A sprite without a demon model
    // ignores the blend.
    static DrawAlphas ComputeAlphas(float opacity, float demonBlend, bool hasModel, bool hasDemonModel);

    void Render() override;

    // Looks up the model named `name` and its demon model `name` + "Evil"; an empty name clears both. A missing
    // model is reported once per name and draws nothing.
    void SetModel(std::string_view name);
    // Position (x, y) in single precision, rotation = the angle reduced by a full turn keeping its sign; returns
    // that rotation.
    double SetPose(const BodyPose& pose);

    koMath::Vector InnerClip{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX}; // min x, min y, max x, max y (world)
    koMath::Vector OuterClip{-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};
    float Shade = 1.0f;                                   // 0 palette colour 1 (outlines) .. 1 palette colour 2
    const obasic::SceneObjectAsset* Model = nullptr;      // drawn normally; not owned
    const obasic::SceneObjectAsset* DemonModel = nullptr; // drawn in demon mode; not owned
    uint64_t StageOverride = 0;                           // stage mask used instead of the main stage when not 0
};

// What AddStaticObject makes: model name, shade, layer, position and angle (rad); scale 1.
struct SpriteDescription {
    std::string_view model;
    float shade = 1.0f;
    int32_t layer = 0;
    koMath::Vector position{0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
};

// The pack's scene object of that name, or null; a missing name other than "" is reported once.
const obasic::SceneObjectAsset* FindSpriteModel(GameApplication* app, std::string_view name);
// A sprite queued and initialised with the application, linked to no parent.
StaticObject* CreateStaticObjectAt(GameApplication* app, std::string_view model, koMath::Vector position, int32_t layer,
                                   float shade, float scale, float angle);
// A sprite made a child of `parent` (transform linked), scale 1.
StaticObject* AddStaticObject(GameObject* parent, const SpriteDescription& description);
// Rotation about z, marking the transform dirty only when it changes.
void SetRotation(Transform* transform, double angle);
// An angle reduced with a floating-point remainder by 6.28318530718, keeping its sign.
double WrapAngle(double angle);
