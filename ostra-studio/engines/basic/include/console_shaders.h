// The shader stage that draws the UI renderer's batch: screen-space quads sampling the font atlas, over the
// picture of the earlier stages. Main thread only.
#pragma once

#include "kos_math.h"
#include "kos_object.h"

#include <cstdint>

class koInputLayout;
class koRenderTarget;
class koShaderProgram;
class koTexture;

namespace obasic {

class ShaderSet;
class ShaderStage;

class ConsoleShaders : public koObject {
public:
    // "DefaultUiShaders::ObjectData", per object, slot 1.
    struct ObjectData {
        float multiplier[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float textureRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    };
    static_assert(sizeof(ObjectData) == 32, "constant-buffer layout");

    // "DefaultUiShaders::ScreenData", per stage, slot 0. Matrices stored transposed.
    struct ScreenData {
        koMath::Matrix view;
        koMath::Matrix projection;
        koMath::Vector eye;
        float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float depthRange[2] = {10.0f, 100.0f};
        float reserved[2] = {0.0f, 0.0f};
    };
    static_assert(sizeof(ScreenData) == 176, "constant-buffer layout");

    static constexpr int32_t kFlagBit = 3;

    ConsoleShaders() : koObject("CONSOLE_SHADERS") {}
    virtual ~ConsoleShaders() = default;

    // Adds the stage "ConsoleShaders::Main" to set, drawing into target without clearing.
    int Initialize(ShaderSet* set, koRenderTarget* target, koShaderProgram* consoleProgram,
                   koInputLayout* consoleLayout);
    void SetScreenSize(float width, float height);
    void Update(); // recomputes the screen data for the screen size
    void SetTexture(koTexture* texture);
    uint64_t GetFlags() const; // 0 before Initialize

    ObjectData objectData;
    ScreenData screenData;
    koInputLayout* inputLayout = nullptr;
    koShaderProgram* program = nullptr;
    float screenWidth = 1.0f; // px
    float screenHeight = 1.0f;
    int32_t textureInputIndex = 0;
    ShaderStage* stage = nullptr; // owned by the set
};

} // namespace obasic
