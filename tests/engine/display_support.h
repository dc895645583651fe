// What the display tests share: whether a display is there, ending a frame with leak checks paused (Mesa's buffer
// swap keeps blocks in a driver module it later unloads, with no stack to suppress them by), and a test stage
// set drawing into an off-screen target that the tests read back. Main thread.
#pragma once

#include "kos_device.h"
#include "kos_render_target.h"
#include "ostra_engine.h"
#include "standard_shader_data.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace display_support {

inline bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           (driver != nullptr && std::strcmp(driver, "offscreen") == 0);
}

// Opens the engine's window on the OpenGL back end with the shaders of the build tree (buildDirectory/shaders)
// and the console off; the engine's code.
inline int OpenOpenGlWindow(OstraEngine& engine, const wchar_t* title, int width, int height,
                            const std::wstring& buildDirectory) {
    const std::wstring shaderDirectory = buildDirectory + L"/shaders";
    engine.consoleEnabled = false;
    OstraEngine::WindowSettings settings;
    settings.title = title;
    settings.width = width;
    settings.height = height;
    settings.graphicsApi = koDevice::kApiOpenGL;
    settings.shaderSourceDirectory = shaderDirectory.c_str();
    return engine.CreateGameWindow(settings);
}

inline int EndFrameWithoutLeakChecks(OstraEngine& engine) {
    if (__lsan_disable != nullptr) {
        __lsan_disable();
    }
    const int code = engine.EndFrame();
    if (__lsan_enable != nullptr) {
        __lsan_enable();
    }
    return code;
}

// An off-screen target cleared dark blue, drawn by a first stage with the standard constant buffers (a pixel
// camera, y up from the screen centre; objects red), and the window's own target as the last stage, so that
// frames present. Stages added between Open and Finish run between the two.
struct TestStages {
    // Makes the target, the set and its first stage; the first failing code.
    int Open(OstraEngine& engine, int width, int height) {
        object.baseColor[1] = 0.0f;
        object.baseColor[2] = 0.0f;
        screen.SetPixelCamera(static_cast<float>(width), static_cast<float>(height));
        int code = engine.device->CreateOffScreenRenderTarget(&target, width, height, koRenderTarget::kFormatRgba8,
                                                              true, false);
        obasic::ShaderStage* stage = nullptr;
        code = (code != 0) ? code : engine.InitializeShaderSet(&set);
        code = (code != 0) ? code : set.NewStage("Test::Main", &stage);
        if (code != 0) {
            return code;
        }
        stage->renderTargets[0] = target;
        stage->SetClearColor(0.0f, 0.0f, 0.5f, 1.0f);
        code = stage->NewConstantBuffer("Test::ScreenData", 0, obasic::ShaderStage::kBindPerStage, &screen, nullptr);
        return (code != 0) ? code
                           : stage->NewConstantBuffer("Test::ObjectData", 1, obasic::ShaderStage::kBindPerObject,
                                                      &object, nullptr);
    }

    // Adds the presenting stage and hands the set to the engine.
    int Finish(OstraEngine& engine) {
        obasic::ShaderStage* screenStage = nullptr;
        const int code = set.NewStage("Test::Screen", &screenStage);
        if (code != 0) {
            return code;
        }
        screenStage->renderTargets[0] = engine.mainRenderTarget;
        screenStage->flagBit = 7;
        engine.shaderSet = &set;
        return 0;
    }

    // Takes the set back from the engine and releases the target and the set.
    int Close(OstraEngine& engine) {
        engine.device->DestroyRenderTarget(&target);
        engine.shaderSet = nullptr;
        return set.Destroy();
    }

    koRenderTarget* target = nullptr;
    obasic::ShaderSet set;
    obasic::StandardScreenData screen;
    obasic::StandardObjectData object; // the per-object data of every draw
};

} // namespace display_support
