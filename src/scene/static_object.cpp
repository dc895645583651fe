// Sprite drawing and creation from model names.
#include "scene/static_object.h"

#include "app/game_application.h"
#include "asset_manager.h"
#include "graphics/math_helpers.h"
#include "graphics/shaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace {

// Draws at or below this alpha are skipped, so a fully faded sprite costs no draw call.
constexpr float kVisibleAlpha = 0.001f;

// Whether the scene object of that name was already reported missing; records it when not.
bool AlreadyReported(std::string_view name) {
    // The set lives as long as the program and stores its own strings, so a caller's view may
    // expire. The first call for a name inserts it and returns false, later calls return true.
    static std::set<std::string, std::less<>> reported;
    return !reported.emplace(name).second;
}

} // namespace

double WrapAngle(double angle) {
    // The result keeps the sign of the input: 7.0 gives about 0.717 and -7.0 gives about -0.717.
    return std::fmod(angle, 6.28318530718);
}

void SetRotation(Transform* transform, double angle) {
    // The comparison is exact, so a sprite at rest keeps its cached matrix while even the smallest
    // turn refreshes it.
    if (transform->angleZ != angle) {
        transform->angleZ = angle;
        transform->dirty = true;
    }
}

const obasic::SceneObjectAsset* FindSpriteModel(GameApplication* app, std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    const obasic::SceneObjectAsset* model = app->GetAssets().GetSceneObject(name);
    if (model == nullptr && !AlreadyReported(name)) {
        std::fprintf(stderr, "The sprite model \"%.*s\" is not in the asset packs; it is not drawn.\n",
                     static_cast<int>(name.size()), name.data());
    }
    return model;
}

StaticObject::DrawAlphas StaticObject::ComputeAlphas(float opacity, float demonBlend, bool hasModel,
                                                     bool hasDemonModel) {
    DrawAlphas alphas;
    // Written as a negated comparison so that a NaN opacity also ends here with both alphas at 0.
    if (!(opacity >= kVisibleAlpha) || (!hasModel && !hasDemonModel)) {
        return alphas;
    }
    // Without a demon model d stays 0 and the normal model keeps the full opacity. With both
    // models, opacity 0.8 and blend 0.25 give 0.6 for the model and 0.2 for the demon model.
    const float d = hasDemonModel ? std::clamp(demonBlend, 0.0f, 1.0f) : 0.0f;
    if (hasModel && (1.0f - d) * opacity > kVisibleAlpha) {
        alphas.model = (1.0f - d) * opacity;
    }
    if (hasDemonModel && d * opacity > kVisibleAlpha) {
        alphas.demon = d * opacity;
    }
    return alphas;
}

void StaticObject::SetModel(std::string_view name) {
    Model = FindSpriteModel(app, name);
    DemonModel = nullptr;
    if (!name.empty()) {
        // Looked up directly and not through FindSpriteModel, because many sprites may lack this
        // variant and its absence must not be reported.
        DemonModel = app->GetAssets().GetSceneObject(std::string(name) + "Evil");
    }
}

double StaticObject::SetPose(const BodyPose& pose) {
    transform.SetPosition({static_cast<float>(pose.x), static_cast<float>(pose.y), 0.0f, 0.0f});
    const double angle = WrapAngle(pose.angle);
    SetRotation(&transform, angle);
    return angle;
}

void StaticObject::Render() {
    const DrawAlphas alphas =
        ComputeAlphas(GetEffectiveOpacity(), app->GetDemonModeFactor(), Model != nullptr, DemonModel != nullptr);
    Shaders* shaders = &app->shaders;
    if (alphas.model == 0.0f && alphas.demon == 0.0f) {
        return;
    }
    // Screen space wins over StageOverride, which counts only for sprites in the world.
    uint64_t stage = shaders->GetMainStageFlags();
    if (IsScreenSpace()) {
        stage = shaders->GetUiStageFlags();
    } else if (StageOverride != 0) {
        stage = StageOverride;
    }
    koMath::Vector color = ShadeColor(app, Shade);
    // The highlight is blended before the tint, so a TintWeight of 1 hides both the shade and the
    // highlight.
    color = LerpColor(color, app->GetColor(13), 0.9f * GetActivePulse() * ActiveAmount.value);
    color = LerpColor(color, TintColor, TintWeight);

    shaders->SetObjectTransform(transform.GetWorldMatrix());
    // The clip vectors hold min x, min y, max x, max y, while the arguments are passed as min x,
    // max x, min y, max y.
    shaders->SetClipRect(OuterClip.x, OuterClip.z, OuterClip.y, OuterClip.w);
    shaders->SetInnerClipRect(InnerClip.x, InnerClip.z, InnerClip.y, InnerClip.w);
    const int32_t layer = (parent != nullptr ? parent->GetEffectiveLayer() : 0) + Layer + SpriteLayer;
    const struct {
        const obasic::SceneObjectAsset* asset;
        float alpha;
    } draws[2] = {{Model, alphas.model}, {DemonModel, alphas.demon}};
    for (const auto& draw : draws) {
        // A positive alpha implies that the asset exists, since ComputeAlphas checked it; its
        // inner model can still be null.
        if (draw.alpha > 0.0f && draw.asset->model != nullptr) {
            shaders->SetBaseColor(color.x, color.y, color.z, color.w * draw.alpha);
            app->engine.DrawModel(stage, draw.asset->model, layer);
        }
    }
}

StaticObject* CreateStaticObjectAt(GameApplication* app, std::string_view model, koMath::Vector position, int32_t layer,
                                   float shade, float scale, float angle) {
    auto* sprite = new StaticObject();
    app->AddObject(sprite);
    // Initialisation precedes SetModel, which finds its models through the sprite's application
    // pointer.
    sprite->Initialize(app);
    sprite->SetModel(model);
    sprite->SpriteLayer = layer;
    sprite->Shade = shade;
    sprite->transform.SetPosition(position);
    if (sprite->transform.scale.x != scale || sprite->transform.scale.y != scale ||
        sprite->transform.scale.z != scale || sprite->transform.scale.w != scale) {
        sprite->transform.scale = {scale, scale, scale, scale};
        sprite->transform.dirty = true;
    }
    SetRotation(&sprite->transform, angle);
    return sprite;
}

StaticObject* AddStaticObject(GameObject* parent, const SpriteDescription& description) {
    StaticObject* sprite = parent->AddChild<StaticObject>();
    sprite->SetModel(description.model);
    sprite->SpriteLayer = description.layer;
    sprite->Shade = description.shade;
    sprite->transform.SetPosition(description.position);
    SetRotation(&sprite->transform, description.angle);
    return sprite;
}
