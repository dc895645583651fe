// The backdrop's bands, view fill and scene lights. Main thread only.
#include "graphics/background.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_math.h"
#include "graphics/shaders.h"

#include <algorithm>

namespace {

constexpr float kMainLightStrength = 0.25147f;
constexpr float kMainLightHeight = 0.110386f; // world units above the plane
constexpr float kUiLightHeight = 900.0f;
constexpr float kUiLightGain = 0.491f;
constexpr float kUiExposureDrop = 0.6f;
// A gap under this many pixels holds none of a pixel's sample points, so the view fill covers the whole screen.
constexpr float kHiddenGapPixels = 1.0f / 64.0f;

// Lights 0 to 3 at centre (+/- dx, +/- dy) in the order (+, +), (-, +), (+, -), (-, -).
void SetFourLights(ScreenData* screen, float cx, float cy, float dx, float dy, float height, float value) {
    const float signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int k = 0; k < 4; ++k) {
        screen->lights[k] = {{cx + signs[k][0] * dx, cy + signs[k][1] * dy, height, 1.0f}, {value, value, value, 1.0f}};
    }
}

} // namespace

void Background::OnInitialize() {
    fader.Reset(false, kFadeInSeconds);
}

void Background::Update(float dt) {
    fader.target = true;
    fader.Update(dt);
}

// The visible world area is VW x VH (camera scale s times the screen in pixels) around the camera; the view
// rectangle w x h = VW / zoom x VH / zoom around the mode's view centre. Each band covers the gap between the two
// on one side, widened by P = two pixels so that no seam shows at the edges; a side where the view rectangle
// reaches past the screen gets none. When the opaque fill covers the whole screen the bands are hidden under it
// and not queued, and the fill is queued as a cover, which the device may draw once per pixel beneath the picture.
void Background::Render() {
    Shaders& shaders = app->shaders;
    GeometryGenerator& geometry = app->geometry;
    const float s = app->cameraScale;
    const float zoom = (app->zoom > 0.0f) ? app->zoom : 1.0f; // no zoom yet: the view fills the screen
    const float cx = app->cameraPosition.x;
    const float cy = app->cameraPosition.y;
    const koMath::Vector view = app->GetViewCenter();
    const float vx = view.x;
    const float vy = view.y;
    const float visibleW = s * static_cast<float>(app->GetScreenWidth());
    const float visibleH = s * static_cast<float>(app->GetScreenHeight());
    const float w = visibleW / zoom;
    const float h = visibleH / zoom;
    const float p = 2.0f * s;
    const koMath::Vector& bandColor = app->GetColor(0);
    const koMath::Vector& fillColor = app->GetColor(1);
    auto line = [&](const koMath::Vector& color, float x0, float y0, float x1, float y1, float width) {
        geometry.GenerateLine({color, color, color, x0, y0, x1, y1, 0.0f, width, 1, false});
    };

    geometry.StartShape();
    const float top = (cy + visibleH / 2) - (vy + h / 2);
    const float bottom = (vy - h / 2) - (cy - visibleH / 2);
    const float left = (vx - w / 2) - (cx - visibleW / 2);
    const float right = (cx + visibleW / 2) - (vx + w / 2);
    const float opacity = GetEffectiveOpacity();
    const bool fillCovers = opacity >= 1.0f && std::max({top, bottom, left, right}) < kHiddenGapPixels * s;
    const float x0 = cx - visibleW / 2 - p;
    const float x1 = cx + visibleW / 2 + p;
    if (top >= 0.0f) {
        line(bandColor, x0, vy + h / 2 + top / 2, x1, vy + h / 2 + top / 2, top + p);
    }
    if (bottom >= 0.0f) {
        line(bandColor, x0, vy - h / 2 - bottom / 2, x1, vy - h / 2 - bottom / 2, bottom + p);
    }
    if (left >= 0.0f) {
        line(bandColor, vx - w / 2 - left / 2, vy + h / 2 + p, vx - w / 2 - left / 2, vy - h / 2 - p, left + p);
    }
    if (right >= 0.0f) {
        line(bandColor, vx + w / 2 + right / 2, vy + h / 2 + p, vx + w / 2 + right / 2, vy - h / 2 - p, right + p);
    }
    const ShapeRange bands = geometry.EndShape();
    geometry.StartShape();
    line(fillColor, vx - w / 2, vy, vx + w / 2, vy, h);
    const ShapeRange fill = geometry.EndShape();

    ApplyObjectTransform();
    if (fillCovers) {
        // A cover's look lies in its object data alone (the engine may keep its picture): its colour too.
        shaders.SetBaseColor(fillColor.x, fillColor.y, fillColor.z, fillColor.w * opacity);
        shaders.SetModeC(0.0f);
        shaders.objectData.modeD = 1.0f;
        app->DrawCover(fill.firstIndex, fill.baseVertex, fill.indexCount, 0);
    } else {
        shaders.SetBaseColor(1.0f, 1.0f, 1.0f, opacity);
        shaders.SetModeC(1.0f);
        // The bands cancel the scene's exposure so that they show their palette colour as it is.
        const float exposure = shaders.mainScreenData.exposure;
        shaders.objectData.modeD = (exposure != 0.0f) ? 1.0f / exposure : 1.0f;
        app->DrawModel(bands.firstIndex, bands.baseVertex, bands.indexCount, 0);
        shaders.objectData.modeD = 1.0f;
        app->DrawModel(fill.firstIndex, fill.baseVertex, fill.indexCount, 0);
    }

    const float fade = SmootherStep(std::clamp(fader.value, 0.0f, 1.0f));
    SetFourLights(&shaders.mainScreenData, vx, vy, w / 4, h / 2, kMainLightHeight, kMainLightStrength * fade);
    shaders.uiScreenData.lightGain = kUiLightGain * fade;
    shaders.uiScreenData.exposure = 1.0f - kUiExposureDrop * fade;
    SetFourLights(&shaders.uiScreenData, vx, vy, visibleW / 4, visibleH / 4, kUiLightHeight, fade);
}
