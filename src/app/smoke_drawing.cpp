// The steam puffs drawn as soft smoke: one textured square per puff, all in one shape and one draw, gathered in a
// half-size target and laid over the scene where the device can make one.
#include "app/game_application.h"

#include "asset_manager.h"
#include "graphics/game_object.h"
#include "graphics/geometry_math.h"
#include "kos_device.h"
#include "scene/steam_particle.h"
#include "texture_asset.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265359f;
constexpr float kVisibleAlpha = 0.001f;
constexpr float kCursorRadius = 0.02f; // world units: puffs this close to the cursor thin out
constexpr int32_t kSmokeLayer = 32;

constexpr float kOverlayMarginTexels = 2.0f; // bilinear reads reach one smoke texel past the last one drawn

// The part of the screen the puffs' squares cover, in clip space, widened by kOverlayMarginTexels of a target of
// targetWidth x targetHeight and cut to the screen: (x0, y0, x1, y1). False when nothing of it is on screen.
bool PuffScreenPart(const ShapeRange& shape, const ScreenData& screen, int32_t targetWidth, int32_t targetHeight,
                    float part[4]) {
    float x0 = FLT_MAX;
    float y0 = FLT_MAX;
    float x1 = -FLT_MAX;
    float y1 = -FLT_MAX;
    const int32_t vertexCount = shape.indexCount / 6 * 4; // four corners a square
    for (int32_t i = 0; i < vertexCount; ++i) {
        const float* p = shape.firstVertex[i].position;
        const koMath::Vector world = {p[0], p[1], p[2], 1.0f};
        const koMath::Vector clip = koMath::MatMultVec(screen.projection, koMath::MatMultVec(screen.camera, world));
        const float w = (clip.w > 0.0f) ? clip.w : 1.0f;
        x0 = std::min(x0, clip.x / w);
        x1 = std::max(x1, clip.x / w);
        y0 = std::min(y0, clip.y / w);
        y1 = std::max(y1, clip.y / w);
    }
    const float marginX = kOverlayMarginTexels * 2.0f / static_cast<float>(targetWidth);
    const float marginY = kOverlayMarginTexels * 2.0f / static_cast<float>(targetHeight);
    part[0] = std::max(x0 - marginX, -1.0f);
    part[1] = std::max(y0 - marginY, -1.0f);
    part[2] = std::min(x1 + marginX, 1.0f);
    part[3] = std::min(y1 + marginY, 1.0f);
    return part[0] < part[2] && part[1] < part[3];
}

} // namespace

float GameApplication::SmokeAlpha(const SteamParticle& puff, koMath::Vector position, koMath::Vector mouse) {
    const float d = std::hypot(position.x - mouse.x, position.y - mouse.y);
    const float near = 0.25f + 0.75f * SmootherStep(std::clamp((d - kCursorRadius) / kCursorRadius, 0.0f, 1.0f));
    float density = puff.mass / (kPi * puff.radius * puff.radius) * 10000.0f;
    density = std::isfinite(density) ? std::clamp(density, 0.0f, 1.0f) : 0.0f; // no volume: nothing to show
    const float alpha =
        puff.fadeIn * puff.fadeIn * puff.fade * density * 0.3598f * puff.variety * puff.GetEffectiveOpacity() * near;
    return std::isfinite(alpha) ? alpha : 0.0f;
}

void GameApplication::DrawSmoke(const std::vector<SteamParticle*>& puffs) {
    if (puffs.empty()) {
        return;
    }
    const obasic::TextureAsset* smoke = GetAssets().GetTexture("Smoke");
    if (smoke == nullptr) {
        return; // start-up loads it; without it the squares would show as hard grey tiles
    }
    const koMath::Vector mouse = GetMouseWorldPosition(1.0f);
    const float sizeScale = std::clamp(zoom, 0.5f, 1.0f);
    geometry.StartShape();
    for (SteamParticle* puff : puffs) {
        if (!puff->stepped) {
            continue;
        }
        const koMath::Vector position = puff->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
        const float alpha = SmokeAlpha(*puff, position, mouse);
        if (alpha < kVisibleAlpha) {
            continue;
        }
        geometry.GenerateOrientedQuad(
            {puff->transform.GetWorldMatrix(), alpha, sizeScale * puff->drawnRadius, 0.3f + 0.7f * puff->variety});
    }
    const ShapeRange shape = geometry.EndShape();
    if (shape.indexCount == 0) {
        return;
    }
    shaders.ResetObjectState();
    const koMath::Vector& color = GetColor(6);
    shaders.SetBaseColor(color.x, color.y, color.z, color.w);
    shaders.SetTexture(smoke->texture);
    shaders.SetModeA(true);
    shaders.SetModeB(1.0f);
    shaders.SetModeC(1.0f);
    if (shaders.smokeStage == nullptr || smokeTarget == nullptr || engine.mainRenderTarget == nullptr) {
        DrawModel(shape.firstIndex, shape.baseVertex, shape.indexCount, kSmokeLayer);
        return;
    }
    FitSmokeTarget();
    float part[4];
    if (!PuffScreenPart(shape, shaders.mainScreenData, smokeTarget->width, smokeTarget->height, part)) {
        return; // every puff off screen
    }
    DrawModelWithStage(shape.firstIndex, shape.baseVertex, shape.indexCount, kSmokeLayer, Shaders::kSmokeStageFlags,
                       koDevice::kBlendAccumulate);
    // The target is transparent outside the puffs, so it is laid over their part of the screen only.
    geometry.StartShape();
    geometry.GenerateScreenPart(part[0], part[1], part[2], part[3]);
    const ShapeRange overlay = geometry.EndShape();
    if (overlay.indexCount == 0) {
        engine.DrawRenderTarget(shaders.GetMainStageFlags(), smokeTarget, kSmokeLayer); // no room for the part
        return;
    }
    engine.DrawRenderTargetPart(shaders.GetMainStageFlags(), smokeTarget, kSmokeLayer, indexBuffer, vertexBuffer,
                                static_cast<uint32_t>(overlay.firstIndex), static_cast<uint32_t>(overlay.baseVertex));
}

void GameApplication::CreateSmokeTarget() {
    // The puffs are many soft, overlapping squares: gathered at a quarter of the pixels and one sample instead of
    // in the multisampled scene, they cost a small part of what they would. Eight bits a channel with alpha is a
    // format every back end blends (the float target format has no alpha under Direct3D). Without the target
    // they are drawn into the scene.
    if (engine.device == nullptr || engine.mainRenderTarget == nullptr ||
        engine.device->CreateOffScreenRenderTarget(&smokeTarget, SmokeTargetSize(engine.mainRenderTarget->width),
                                                   SmokeTargetSize(engine.mainRenderTarget->height),
                                                   koRenderTarget::kFormatRgba8, true, false) != 0) {
        smokeTarget = nullptr;
    }
}

int32_t GameApplication::SmokeTargetSize(int32_t windowSize) {
    return std::max((windowSize + 1) / 2, 1);
}

void GameApplication::FitSmokeTarget() {
    const int32_t width = SmokeTargetSize(engine.mainRenderTarget->width);
    const int32_t height = SmokeTargetSize(engine.mainRenderTarget->height);
    if (smokeTarget->width != width || smokeTarget->height != height) {
        engine.device->ResizeRenderTarget(smokeTarget, width, height, width, height);
    }
}
