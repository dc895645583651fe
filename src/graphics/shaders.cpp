// The game's stages (main, interface, and the steam puffs' own when there is a target for them), their constant
// buffers, the cameras and the per-object drawing state. Main thread only.
#include "graphics/shaders.h"

#include "kos_error_system.h"
#include "shader_stage.h"

#include <cmath>

namespace {

// Sets up the render stages and fills the records behind their constant buffers. Initialize makes
// the stages and passes each through SetUpStage, which ties it to a target, a flag bit and member
// records by address. After that the camera setters fill the screen records, and the object
// setters edit the one objectData that the stages share, so state set for one draw stays until it
// is changed or reset. The smoke and main stages share mainScreenData, so one main camera serves
// both.
constexpr float kNearPlane = 0.001f;
constexpr float kFarPlane = 500.0f;
constexpr float kEyeDistance = 10.0f; // world units in front of the plane z = 0

// min - margin and max + margin, leaving the unbounded values exactly as they are.
float Widen(float bound, float margin) {
    // The caller signs the margin: a minimum of 2 with -0.00001 becomes 1.99999. Unbounded sides
    // are recognised by exact equality.
    return (bound == FLT_MAX || bound == -FLT_MAX) ? bound : bound + margin;
}

// The order is min x, max x, min y, max y, as the clip fields expect, unlike Transform's
// rectangles, which put both minimums first.
void SetRect(float* rect, float minX, float maxX, float minY, float maxY) {
    rect[0] = minX;
    rect[1] = maxX;
    rect[2] = minY;
    rect[3] = maxY;
}

void SetCamera(ScreenData* screen, float width, float height, koMath::Vector eye, koMath::Vector target) {
    // Both matrices are transposed to suit ScreenData, whereas objectData.transform is stored
    // untransposed.
    screen->projection = koMath::Transpose(koMath::OrthographicProjection(width, height, kNearPlane, kFarPlane));
    screen->camera = koMath::Transpose(koMath::CameraTarget(eye, target, koMath::LoadVector3(0, 1, 0, 0)));
    screen->eye[0] = eye.x;
    screen->eye[1] = eye.y;
    screen->eye[2] = eye.z;
    screen->eye[3] = eye.w;
}

} // namespace

Shaders::Shaders() {
    // Starts textured, overriding the field's default of 1; ResetObjectState goes back to 1, which
    // is untextured.
    objectData.modeA = 0.0f;
}

int Shaders::Initialize(obasic::ShaderSet* set, koRenderTarget* mainTarget, koRenderTarget* uiTarget,
                        koShaderProgram* setStandardProgram, koShaderProgram* setInstancedProgram,
                        koInputLayout* setStandardLayout, koInputLayout* setInstancedLayout,
                        koRenderTarget* smokeTarget) {
    int code = koResult::kSuccess;
    if (smokeTarget != nullptr) {
        code = set->NewStage("ShaderStage::Smoke", &smokeStage);
        if (code == koResult::kSuccess) {
            // Bit 2 must match kSmokeStageFlags; it does not follow creation order, since this
            // stage is made first.
            code = SetUpStage(smokeStage, 2, smokeTarget, true, &mainScreenData);
        }
        if (code != koResult::kSuccess) {
            return code;
        }
        smokeStage->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f); // nothing gathered yet: transparent
        smokeStage->skipWhenUnused = true; // read only by the overlay queued with the puffs
    }
    code = set->NewStage("ShaderStage::Main", &mainStage);
    if (code != koResult::kSuccess) {
        return code;
    }
    code = set->NewStage("ShaderStage::UI", &uiStage);
    if (code != koResult::kSuccess) {
        return code;
    }
    standardProgram = setStandardProgram;
    instancedProgram = setInstancedProgram;
    standardLayout = setStandardLayout;
    instancedLayout = setInstancedLayout;
    code = SetUpStage(mainStage, 0, mainTarget, true, &mainScreenData);
    // The interface is drawn over the world, so its stage does not clear.
    return (code != koResult::kSuccess) ? code : SetUpStage(uiStage, 1, uiTarget, false, &uiScreenData);
}

int Shaders::SetUpStage(obasic::ShaderStage* stage, int32_t flagBit, koRenderTarget* target, bool clear,
                        ScreenData* screen) {
    using obasic::ShaderStage;
    stage->renderTargets[0] = target;
    stage->flagBit = flagBit;
    stage->type = ShaderStage::kTypeScene;
    stage->clear = clear;
    // One index serves every stage in SetTexture, so each stage must add this input at the same
    // place in its order.
    int code = stage->AddTextureInput(0, &textureInput);
    // A buffer the device cannot make ends the set-up with its code, so start-up stops instead of running with a
    // stage that lacks it.
    if (code == koResult::kSuccess) {
        code = stage->NewConstantBuffer("Buffer::ScreenData", 0, ShaderStage::kBindPerStage, screen, nullptr);
    }
    if (code == koResult::kSuccess) {
        // Bound per object, since transform, colour and clip change between draws; the other two
        // records hold for a whole stage.
        code = stage->NewConstantBuffer("Buffer::ObjectData", 1, ShaderStage::kBindPerObject, &objectData, nullptr);
    }
    if (code == koResult::kSuccess) {
        code = stage->NewConstantBuffer("Buffer::LightingData", 3, ShaderStage::kBindPerStage, &lightingData, nullptr);
    }
    return code;
}

void Shaders::SetUiCamera(float width, float height) {
    SetCamera(&uiScreenData, width, height, koMath::LoadVector3(0, 0, kEyeDistance, 1),
              koMath::LoadVector3(0, 0, 0, 1));
}

void Shaders::SetMainCamera(float viewWidth, float viewHeight, float angle) {
    const koMath::Vector c = {cameraPosition[0], cameraPosition[1], cameraPosition[2], cameraPosition[3]};
    // The offset has length 10 at any angle: 0 puts the eye at c + (0, 0, 10), a quarter turn at c
    // + (10, 0, 0). cameraPosition must be current before the call, with w = 0 so that the eye's w
    // comes out as 1.
    const koMath::Vector eye =
        c + koMath::LoadVector3(kEyeDistance * std::sin(angle), 0.0f, kEyeDistance * std::cos(angle), 1.0f);
    SetCamera(&mainScreenData, viewWidth, viewHeight, eye, c + koMath::LoadVector3(0, 0, 0, 1));
}

// Leaves objectData.multiplier and the bound texture as they are, so a caller that changed those
// must restore them itself.
void Shaders::ResetObjectState() {
    ResetColorAndClip();
    SetObjectTransform(koMath::LoadIdentity());
    objectData.modeA = 1.0f;
    objectData.modeB = 0.0f;
    objectData.modeC = 0.0f;
    objectData.modeD = 1.0f;
}

void Shaders::ResetColorAndClip() {
    SetBaseColor(1.0f, 1.0f, 1.0f, 1.0f);
    ResetClipRects();
}

void Shaders::ResetClipRects() {
    SetClipRect(-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX);
    SetInnerClipRect(-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX);
}

void Shaders::SetBaseColor(float r, float g, float b, float a) {
    objectData.baseColor[0] = r;
    objectData.baseColor[1] = g;
    objectData.baseColor[2] = b;
    objectData.baseColor[3] = a;
}

void Shaders::SetClipRect(float minX, float maxX, float minY, float maxY) {
    SetRect(objectData.clip, minX, maxX, minY, maxY);
}

void Shaders::SetInnerClipRect(float minX, float maxX, float minY, float maxY) {
    SetRect(objectData.innerClip, minX, maxX, minY, maxY);
}

void Shaders::SetClipRects(float minX, float maxX, float minY, float maxY) {
    SetInnerClipRect(minX, maxX, minY, maxY);
    SetClipRect(Widen(minX, -kClipMargin), Widen(maxX, kClipMargin), Widen(minY, -kClipMargin),
                Widen(maxY, kClipMargin));
}

void Shaders::SetTexture(koTexture* texture) {
    for (obasic::ShaderStage* stage : {mainStage, uiStage, smokeStage}) {
        if (stage != nullptr) {
            stage->BindTexture(texture, textureInput);
        }
    }
}

void Shaders::SetClearColor(float r, float g, float b, float a) {
    // Only the main stage takes this colour, so the smoke stage stays transparent. Before
    // Initialize the call does nothing and the colour is not remembered.
    if (mainStage != nullptr) {
        mainStage->SetClearColor(r, g, b, a);
    }
}
