// Tinted icons of the asset packs.
#include "ui/model_icon.h"

#include "app/game_application.h"
#include "asset_manager.h"
#include "graphics/math_helpers.h"
#include "graphics/shaders.h"

// Find may return null, yet the icon is still created and returned, so a caller can assign Model
// later, as PauseButton does each frame.
ModelIcon* ModelIcon::AddTo(GameObject* parent, std::string_view model, float shade, float scale) {
    ModelIcon* icon = parent->AddChild<ModelIcon>();
    icon->Model = Find(parent->app, model);
    icon->Shade = shade;
    icon->transform.scale = {scale, scale, scale, scale};
    icon->transform.dirty = true;
    return icon;
}

const obasic::ModelAsset* ModelIcon::Find(GameApplication* application, std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    return application->GetAssets().GetModelAsset(name);
}

koMath::Vector ModelIcon::GetDrawColor() const {
    return LerpColor(ShadeColor(app, Shade), TintColor, TintWeight);
}

void ModelIcon::Render() {
    const float opacity = GetEffectiveOpacity();
    if (Model == nullptr || opacity < 0.001f) {
        return;
    }
    // The screen-space test comes last and wins: a screen-space icon draws in the UI stage even
    // when StageOverride is set.
    uint64_t stage = (StageOverride != 0) ? StageOverride : app->shaders.GetMainStageFlags();
    if (IsScreenSpace()) {
        stage = Shaders::kUiStageFlags;
    }
    const koMath::Vector color = GetDrawColor();
    Shaders& shaders = app->shaders;
    shaders.ResetObjectState();
    shaders.SetObjectTransform(transform.GetWorldMatrix());
    // Opacity scales alpha alone and leaves the colour channels as they are: a colour alpha of 0.8
    // at an effective opacity of 0.5 draws at 0.4.
    shaders.SetBaseColor(color.x, color.y, color.z, color.w * opacity);
    app->engine.DrawModel(stage, Model, GetEffectiveLayer() + SpriteLayer);
}
