// Tank frames, cracks and the rupture animation.
#include "scene/tank_object.h"

#include "app/game_application.h"
#include "scene/static_object.h"

#include <algorithm>
#include <cmath>
#include <string>

// Stacks static sprites for the tank and keeps them matched to two upgrade levels, an integrity
// and a rupture flag. OnInitialize has to run before Update, Render and the highlight setter,
// which dereference the sprites it creates. The level setters fill frame tables, and Update later
// picks the entry for the frame time that Process advances, so a new level shows at the next
// Update.
void TankObject::OnInitialize() {
    boiler = AddStaticObject(this, {"", 0.85f, 0});
    insulation = AddStaticObject(this, {"", 0.85f, 0});
    insulation->TintWeight = 0.5f;
    SetBoilerLevel(3);
    SetInsulationLevel(0);
    const char* names[3] = {"Cracks25", "Cracks50", "Cracks75"};
    for (int i = 0; i < 3; ++i) {
        cracks[i] = AddStaticObject(this, {names[i], 0.0f, 0});
        cracks[i]->Hidden = true;
    }
}

void TankObject::LoadFrames(const char* prefix, int32_t level, const obasic::SceneObjectAsset** frames) {
    for (int i = 0; i < kFrames; ++i) {
        frames[i] = FindSpriteModel(app, prefix + std::to_string(level) + "_Raw.001_Frame" + std::to_string(i));
    }
}

void TankObject::SetBoilerLevel(int32_t level) {
    level = std::clamp(level, 0, kLevels - 1);
    // The stored level starts at -1, which no clamped level equals, so the first call loads its
    // frames.
    if (level != boilerLevel) {
        boilerLevel = level;
        LoadFrames("BoilerLevel", level, boilerFrames);
    }
}

void TankObject::SetInsulationLevel(int32_t level) {
    level = std::clamp(level, 0, kLevels - 1);
    if (level != insulationLevel) {
        insulationLevel = level;
        LoadFrames("InsulationLevel", level, insulationFrames);
    }
}

void TankObject::SetInsulationHighlight(bool on) {
    insulation->InteractionState = on ? 8 : 0;
}

int32_t TankObject::CrackIndex(float integrity) {
    // The bounds are strict: 0.5 gives 0, 0.75 gives -1, and so does NaN, which fails all three
    // comparisons.
    if (integrity < 0.25f) {
        return 2;
    }
    if (integrity < 0.5f) {
        return 1;
    }
    return integrity < 0.75f ? 0 : -1;
}

int32_t TankObject::FrameIndex(float frameTime) {
    // Clamping comes before the cast because converting a float outside the int32_t range is
    // undefined; 1.9 gives 1 and 50 gives 2.
    return std::isfinite(frameTime) ? static_cast<int32_t>(std::clamp(frameTime, 0.0f, 2.0f)) : 0;
}

// One step per frame, so a frame of length 0 cannot stall the loop.
void TankObject::Process(float dt) {
    if (wasRuptured && !ruptured) {
        frameTime = 0.0f;
    }
    wasRuptured = ruptured;
    // From 10 on the time stops growing, and FrameIndex holds the last frame until the rupture is
    // cleared.
    if (ruptured && frameTime < 10.0f) {
        frameTime += dt * frameRate;
    }
}

void TankObject::Update(float dt) {
    const int32_t shown = CrackIndex(integrity);
    for (int i = 0; i < 3; ++i) {
        cracks[i]->Hidden = i != shown;
    }
    const int32_t k = FrameIndex(frameTime);
    insulation->Model = insulationFrames[k];
    boiler->Model = boilerFrames[k];
}

void TankObject::Render() {
    insulation->TintColor = app->GetColor(12);
}
