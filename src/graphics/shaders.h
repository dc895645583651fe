// The game's shader set-up: the world ("main") and interface ("UI") stages every game draw goes through, the
// steam puffs' half-size stage, their constant-buffer records, the cameras, and the per-object drawing state that
// each queued draw captures. Main thread only.
//
// Sections: constant-buffer layouts | Shaders
#pragma once

#include "kos_math.h"
#include "shader_set.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>

class koInputLayout;
class koRenderTarget;
class koShaderProgram;
class koTexture;

// ---- Constant-buffer layouts (std140 in shaders/glsl/ostra_engine_shader.*; the meaning of each word is told
// there) ----

// A scene light: position (x, y, height above the plane, 1) and value (RGB strength, 1).
struct SceneLight {
    float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(SceneLight) == 32, "constant-buffer layout");

// Slot 0, one copy per stage.
struct ScreenData {
    static constexpr int32_t kLightCount = 8;

    koMath::Matrix camera = koMath::LoadIdentity();     // view, stored transposed
    koMath::Matrix projection = koMath::LoadIdentity(); // stored transposed
    float eye[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float background[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // main: palette colour 1, every frame
    float reserved0 = 16000.0f;
    float reserved1 = 16001.0f;
    float dim = 0.0f;       // 0..1 blend toward the background colour
    float exposure = 1.0f;  // unlit brightness
    float lightGain = 1.0f; // strength of the scene lights
    float unused[3] = {};
    SceneLight lights[kLightCount]; // the first with height <= 0 ends the list: it and those after it are off
};
static_assert(sizeof(ScreenData) == 448, "constant-buffer layout");
static_assert(offsetof(ScreenData, eye) == 128 && offsetof(ScreenData, background) == 144, "constant-buffer layout");
static_assert(offsetof(ScreenData, reserved0) == 160 && offsetof(ScreenData, dim) == 168, "constant-buffer layout");
static_assert(offsetof(ScreenData, exposure) == 172 && offsetof(ScreenData, lightGain) == 176,
              "constant-buffer layout");
static_assert(offsetof(ScreenData, lights) == 192, "constant-buffer layout");

// Slot 1, one copy shared by the stages, snapshotted by every queued draw.
struct ObjectData {
    koMath::Matrix transform = koMath::LoadIdentity(); // rows of the column-vector matrix, not transposed
    float multiplier[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float baseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float clip[4] = {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX}; // min x, max x, min y, max y (world units)
    float innerClip[4] = {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX};
    float modeA = 1.0f; // 0: textured
    float modeB = 0.0f; // 1: the texture is an alpha mask (smoke sprites)
    float modeC = 0.0f; // 1: times the vertex colour (generated geometry)
    float modeD = 1.0f; // exposure multiplier
    float reserved[4] = {};
};
static_assert(sizeof(ObjectData) == 160, "constant-buffer layout");
static_assert(offsetof(ObjectData, baseColor) == 80 && offsetof(ObjectData, clip) == 96, "constant-buffer layout");
static_assert(offsetof(ObjectData, innerClip) == 112 && offsetof(ObjectData, modeA) == 128, "constant-buffer layout");
static_assert(offsetof(ObjectData, modeD) == 140 && offsetof(ObjectData, reserved) == 144, "constant-buffer layout");

// Slot 3, one copy shared by the stages; set once and never changed.
struct LightingData {
    struct Record {
        float a[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float b[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float direction[4] = {0.0f, 0.0f, -1.0f, 1.0f};
        float c = 0.0f;
        float d = 0.0f;
        int32_t enabled = 1;
        uint32_t pad = 0;
    };
    Record records[32];
    float tail[4] = {};
};
static_assert(sizeof(LightingData::Record) == 64 && sizeof(LightingData) == 2064, "constant-buffer layout");

// ---- Shaders ----

class Shaders : public obasic::ShaderBase {
public:
    static constexpr uint64_t kMainStageFlags = uint64_t{1} << 0;
    static constexpr uint64_t kUiStageFlags = uint64_t{1} << 1;
    static constexpr uint64_t kSmokeStageFlags = uint64_t{1} << 2;
    static constexpr float kClipMargin = 0.00001f; // world units SetClipRects widens the outer rectangle by

    Shaders();

    int Configure() override { return 0; }
    void SetObjectTransform(const koMath::Matrix& transform) override { objectData.transform = transform; }
    void OnFrame() override {}

    // Creates both stages and their constant buffers in the set and keeps the programs and layouts (not owned).
    // With a smoke target, a smoke stage comes first: it gathers the steam puffs there (cleared to transparent,
    // the main camera) before the main stage lays them over the scene; without one, the puffs are drawn straight
    // into the main stage. The engine's code of the first stage or buffer that cannot be made, else 0.
    int Initialize(obasic::ShaderSet* set, koRenderTarget* mainTarget, koRenderTarget* uiTarget,
                   koShaderProgram* setStandardProgram, koShaderProgram* setInstancedProgram,
                   koInputLayout* setStandardLayout, koInputLayout* setInstancedLayout,
                   koRenderTarget* smokeTarget = nullptr);

    // ---- Cameras (every frame) ----

    void SetUiCamera(float width, float height); // px; origin at the screen centre, y up
    // World units; looks at the camera position from 10 units in front, the eye turned by angle (rad) about y.
    void SetMainCamera(float viewWidth, float viewHeight, float angle);

    // ---- Object state: every draw queued afterwards captures it ----

    void ResetObjectState();
    void ResetColorAndClip();
    void ResetClipRects();
    void SetBaseColor(float r, float g, float b, float a);
    void SetClipRect(float minX, float maxX, float minY, float maxY);
    void SetInnerClipRect(float minX, float maxX, float minY, float maxY);
    // Inner rectangle exactly these; the outer one kClipMargin wider on each bounded side.
    void SetClipRects(float minX, float maxX, float minY, float maxY);
    void SetModeA(bool textured) { objectData.modeA = textured ? 0.0f : 1.0f; }
    void SetModeB(float value) { objectData.modeB = value; }
    void SetModeC(float value) { objectData.modeC = value; }
    void SetTexture(koTexture* texture); // every stage
    void SetClearColor(float r, float g, float b, float a);
    uint64_t GetMainStageFlags() const { return kMainStageFlags; }
    uint64_t GetUiStageFlags() const { return kUiStageFlags; }

    // ---- Records the application, the backdrop and the renderers read and write ----

    ScreenData mainScreenData;
    ScreenData uiScreenData;
    ObjectData objectData;
    float cameraPosition[4] = {};             // world units: (camera x, camera y, 0, 0), written every frame
    obasic::ShaderStage* mainStage = nullptr; // owned by the shader set
    obasic::ShaderStage* uiStage = nullptr;
    obasic::ShaderStage* smokeStage = nullptr;  // null without a smoke target
    koShaderProgram* standardProgram = nullptr; // generated geometry
    koShaderProgram* instancedProgram = nullptr;
    koInputLayout* standardLayout = nullptr;
    koInputLayout* instancedLayout = nullptr;
    int32_t textureInput = 0; // index of the texture input of every stage
    LightingData lightingData;

private:
    // Flag bit, target, clearing, a texture input and the three constant buffers of one stage.
    int SetUpStage(obasic::ShaderStage* stage, int32_t flagBit, koRenderTarget* target, bool clear, ScreenData* screen);
};
