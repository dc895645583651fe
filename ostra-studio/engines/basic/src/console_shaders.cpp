// The console stage: its screen and object constant buffers and the font texture input. Main thread only.
#include "console_shaders.h"

#include "kos_error_system.h"
#include "shader_set.h"

namespace obasic {

// Sets up a scene stage that draws console text over the existing picture, since it does not clear
// its target. The screen constants bind once per stage and the object constants per draw.
// Initialize must succeed first, because it creates the stage and the texture input that
// SetTexture binds to; a failure returns at once. SetScreenSize only stores the size, and Update
// turns it into matrices, so a new size shows after the next Update.
int ConsoleShaders::Initialize(ShaderSet* set, koRenderTarget* target, koShaderProgram* consoleProgram,
                               koInputLayout* consoleLayout) {
    int code = set->NewStage("ConsoleShaders::Main", &stage);
    if (code != koResult::kSuccess) {
        return code;
    }
    program = consoleProgram;
    inputLayout = consoleLayout;
    stage->renderTargets[0] = target;
    stage->type = ShaderStage::kTypeScene;
    stage->flagBit = kFlagBit;
    stage->clear = false;
    code =
        stage->NewConstantBuffer("DefaultUiShaders::ScreenData", 0, ShaderStage::kBindPerStage, &screenData, nullptr);
    if (code != koResult::kSuccess) {
        return code;
    }
    code =
        stage->NewConstantBuffer("DefaultUiShaders::ObjectData", 1, ShaderStage::kBindPerObject, &objectData, nullptr);
    if (code != koResult::kSuccess) {
        return code;
    }
    return stage->AddTextureInput(0, &textureInputIndex);
}

void ConsoleShaders::SetScreenSize(float width, float height) {
    screenWidth = width;
    screenHeight = height;
}

void ConsoleShaders::Update() {
    // The eye looks at the origin from 10 units away, inside the 0.001 to 500 depth range, so text
    // at z 0 is not clipped.
    const koMath::Vector eye = koMath::LoadVector3(0.0f, 0.0f, 10.0f, 1.0f);
    const koMath::Matrix projection = koMath::OrthographicProjection(screenWidth, screenHeight, 0.001f, 500.0f);
    const koMath::Matrix view = koMath::CameraTarget(eye, koMath::LoadVector3(0.0f, 0.0f, 0.0f, 1.0f),
                                                     koMath::LoadVector3(0.0f, 1.0f, 0.0f, 0.0f));
    screenData.projection = koMath::Transpose(projection);
    screenData.view = koMath::Transpose(view);
    screenData.eye = eye;
}

void ConsoleShaders::SetTexture(koTexture* texture) {
    if (stage != nullptr) {
        stage->BindTexture(texture, textureInputIndex);
    }
}

// Without a stage this gives 0, a mask that selects no stage.
uint64_t ConsoleShaders::GetFlags() const {
    return (stage != nullptr) ? stage->GetFlags() : 0;
}

} // namespace obasic
