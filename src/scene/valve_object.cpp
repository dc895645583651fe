// Gate valve motion and drawing.
#include "scene/valve_object.h"

#include "app/game_application.h"
#include "app/math_constants.h"
#include "asset_manager.h"
#include "graphics/shaders.h"
#include "scene/follower_setup.h"
#include "scene/static_object.h"

#include <cfloat>

namespace {

// Poses and draws a valve from the damped position of its opening follower. Update turns that
// position into a gate transform and a grip matrix, and Render then draws the handle, the gate cut
// off at this height, and the grips. SetStyle has to come after OnInitialize, which would
// otherwise put the default gate model back.
constexpr float kGateVisibleBelow = -0.0014532099f; // m, valve-local: the body hides the gate above this line

} // namespace

void ValveObject::OnInitialize() {
    gateModel = FindSpriteModel(app, "ThrottleGate");
    handleModel = FindSpriteModel(app, "ThrottleValveHandle");
    gripsModel = FindSpriteModel(app, "ValveGrips");
    gateTransform.parent = &transform;
    SetUpUnitFollower(&openingFollower, 100.0, 100.0, 0.0);
}

void ValveObject::SetStyle(const ValveStyle& style) {
    gateModel = FindSpriteModel(app, style.gateModel);
    SetRotation(&transform, style.rotation);
    openHeight = style.openHeight;
    closedHeight = style.closedHeight;
}

float ValveObject::GetGateHeight() const {
    const auto p = static_cast<float>(openingFollower.position);
    // With the default heights a position of 0.5 gives about -0.00306 m; a position beyond 0..1
    // extrapolates, as nothing is clamped here.
    return (1.0f - p) * closedHeight + p * openHeight;
}

void ValveObject::Update(float dt) {
    const auto p = static_cast<float>(openingFollower.position);
    gateTransform.SetPosition({0.0f, closedHeight + (openHeight - closedHeight) * p, 0.0f, 1.0f});
    // 10 pi rad is five turns over the full opening. The pose uses the position from before this
    // call's follower step.
    gripsMatrix = koMath::RotationTransform({0.0f, 1.0f, 0.0f, 0.0f}, static_cast<float>(p * 10.0 * kPi));
    openingFollower.Update(dt);
}

void ValveObject::Render() {
    Shaders* shaders = &app->shaders;
    const uint64_t stage = shaders->GetMainStageFlags();
    const koMath::Vector color = ShadeColor(app, 0.85f);
    auto draw = [&](const obasic::SceneObjectAsset* asset, const koMath::Matrix& world) {
        if (asset == nullptr || asset->model == nullptr) {
            return;
        }
        shaders->SetObjectTransform(world);
        shaders->SetBaseColor(color.x, color.y, color.z, color.w);
        app->engine.DrawModel(stage, asset->model, 3);
    };
    const koMath::Matrix world = transform.GetWorldMatrix();
    draw(handleModel, world);
    const koMath::Vector clip = transform.LocalToWorldBounds({-100.0f, -100.0f, 100.0f, kGateVisibleBelow});
    // The bounds hold both minima first, while the clip call takes the two x limits and then the
    // two y limits.
    shaders->SetClipRects(clip.x, clip.z, clip.y, clip.w);
    draw(gateModel, gateTransform.GetWorldMatrix());
    // Without this reset the grips would be cut at the gate's line too.
    shaders->SetClipRects(-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX);
    draw(gripsModel, koMath::MatMult(world, gripsMatrix));
}
