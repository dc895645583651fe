// What the display tests of the game's drawing share: a real window (run under xvfb-run), the game's stages
// drawing into an off-screen target that is read back, the application's instanced program over 16-byte
// instances, and the shared geometry buffers, wired into an application the way its start-up does. Skipped
// without a display. Main thread.
#pragma once

#include "../engine/display_support.h"

#include "app/game_application.h"
#include "graphics/geometry_font.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/instance_buffer.h"
#include "graphics/shaders.h"
#include "kos_device.h"
#include "kos_render_geometry_format.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace game_display {

class GameDisplayTest : public ::testing::Test {
protected:
    // Opens a window of width x height px with both game stages drawing into one off-screen target.
    void Open(int newWidth, int newHeight, const wchar_t* title) {
        if (!display_support::HasDisplay()) {
            GTEST_SKIP() << "no display";
        }
        width = newWidth;
        height = newHeight;
        const std::wstring buildDir = std::filesystem::path(VNH_BUILD_DIR).wstring();
        shaderDir = buildDir + L"/shaders";
        OstraEngine& engine = app.engine;
        ASSERT_EQ(display_support::OpenOpenGlWindow(engine, title, width, height, buildDir), 0);
        device = engine.device;
        ASSERT_NO_FATAL_FAILURE(LoadInstancedProgram());

        ASSERT_EQ(
            device->CreateOffScreenRenderTarget(&target, width, height, koRenderTarget::kFormatRgba8, true, false), 0);
        ASSERT_EQ(engine.InitializeShaderSet(&set), 0);
        ASSERT_EQ(shaders.Initialize(&set, target, target, engine.standardProgram, instancedProgram,
                                     engine.standardInputLayout, instancedLayout),
                  0);
        obasic::ShaderStage* screenStage = nullptr;
        ASSERT_EQ(set.NewStage("Test::Screen", &screenStage), 0);
        screenStage->renderTargets[0] = engine.mainRenderTarget;
        screenStage->flagBit = 7;
        engine.shaderSet = &set;

        geometry.Allocate(60000, 180000);
        ASSERT_EQ(device->CreateVertexBuffer(&app.vertexBuffer, 60000 * 40, nullptr, false), 0);
        ASSERT_EQ(device->CreateIndexBuffer(&app.indexBuffer, 180000 * 2, nullptr, false), 0);
    }

    // The game's text font over a store of instanceCount 16-byte glyph instances, for tests that draw text.
    void LoadTextFont(int64_t instanceCount) {
        ASSERT_EQ(device->CreateVertexBuffer(&gpuInstances, instanceCount * 16, nullptr, false), 0);
        ASSERT_EQ(instances.Initialize(gpuInstances, instanceCount), 0);
        obasic::AssetManager& assets = app.engine.assetManager;
        assets.engine = &app.engine;
        const std::wstring pack = std::filesystem::path(VNH_BUILD_DIR "/assets/font_rubik_extra_bold").wstring();
        ASSERT_EQ(assets.LoadSceneFile(pack.c_str(), true, false), 0);
        ASSERT_GT(font.Load(assets, "rubik_extra_bold", 1.0f, kRubikExtraBoldTables), 100);
    }

    // Open, then the font over instanceCount glyph instances and the renderer object of both slots.
    void OpenWithText(int newWidth, int newHeight, const wchar_t* title, int64_t instanceCount) {
        Open(newWidth, newHeight, title);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        LoadTextFont(instanceCount);
        if (!HasFatalFailure()) {
            InstallTextRenderer();
        }
    }

    // A text renderer object over the font, drawing on the interface stage for both of the application's slots.
    void InstallTextRenderer() {
        auto* renderer = new GeometryTextRenderer();
        app.AddObject(renderer);
        renderer->Initialize(&app);
        renderer->Initialize(&font, &instances, shaders.GetUiStageFlags());
        app.uiTextRenderer = renderer;
        app.textRenderer = renderer;
    }

    // One frame of the object passes (dt in s) on a black screen with the interface camera, drawn and ended.
    void DrawObjectFrame(float dt) {
        OstraEngine& engine = app.engine;
        ASSERT_EQ(engine.StartFrame(), 0);
        geometry.Reset();
        shaders.SetClearColor(0, 0, 0, 1);
        shaders.SetUiCamera(width, height);
        app.ActivatePendingObjects();
        app.BeginObjectFrame();
        app.UpdateObjects(dt);
        app.ProcessObjects(dt);
        app.RenderObjects();
        FinishFrame(&instances);
    }

    void TearDown() override {
        if (device == nullptr) {
            return;
        }
        device->DestroyGPUBuffer(&gpuInstances);
        device->DestroyGPUBuffer(&app.vertexBuffer);
        device->DestroyGPUBuffer(&app.indexBuffer);
        device->DestroyInputLayout(&instancedLayout);
        device->DestroyShaderProgram(&instancedProgram, false);
        device->DestroyShader(&instancedShader);
        device->DestroyRenderTarget(&target);
        app.engine.shaderSet = nullptr;
        set.Destroy();
        app.engine.Destroy();
    }

    // The application's instanced vertex shader with the standard pixel shader, over 16-byte instances.
    void LoadInstancedProgram() {
        const std::wstring source = shaderDir + L"/glsl/ostra_engine_shader_instanced.vert";
        ASSERT_EQ(device->CreateVertexShader(&instancedShader, source.c_str(), L"", "VS_STANDARD_INSTANCED", false), 0);
        instanceFormat.AddChannel("TRANSLATION", 0, koRenderGeometryChannel::kTypeFloat2);
        instanceFormat.AddChannel("SCALE", 8, koRenderGeometryChannel::kTypeFloat);
        instanceFormat.AddChannel("COLOR", 12, koRenderGeometryChannel::kTypeUInt);
        ASSERT_EQ(device->CreateInputLayout(&instancedLayout, instancedShader, &app.engine.standardVertexFormat,
                                            &instanceFormat),
                  0);
        ASSERT_EQ(device->CreateShaderProgram(&instancedProgram), 0);
        ASSERT_EQ(device->AttachShader(instancedProgram, instancedShader), 0);
        ASSERT_EQ(device->AttachShader(instancedProgram, app.engine.standardPixelShader), 0);
        ASSERT_EQ(device->LinkProgram(instancedProgram), 0);
    }

    // Reads the target back (RGBA rows from the top) and keeps it as <build>/<pngName> for a look.
    std::vector<uint8_t> ReadFrame(const char* pngName) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        EXPECT_EQ(device->ReadRenderTarget(target, pixels.data()), 0);
        const std::string png = std::string(VNH_BUILD_DIR) + "/" + pngName;
        stbi_write_png(png.c_str(), width, height, 4, pixels.data(), width * 4);
        return pixels;
    }

    // Uploads the frame's generated geometry, and the glyph instances when given, then ends the frame.
    void FinishFrame(InstanceBuffer* instances) {
        if (instances != nullptr) {
            ASSERT_EQ(instances->Flush(device), 0);
        }
        ASSERT_EQ(
            device->EditBufferDataRange(app.vertexBuffer, geometry.GetVertices(), geometry.GetVertexCount() * 40, 0),
            0);
        ASSERT_EQ(device->EditBufferDataRange(app.indexBuffer, geometry.GetIndices(), geometry.GetIndexCount() * 2, 0),
                  0);
        ASSERT_EQ(display_support::EndFrameWithoutLeakChecks(app.engine), 0);
    }

    // Share of the pixels inside rect (min x, min y, max x, max y in px from the window's centre, y up) whose
    // brightest channel reaches `threshold`.
    double LitShare(const std::vector<uint8_t>& pixels, koMath::Vector rect, int threshold) const {
        int hits = 0;
        int total = 0;
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                const float x = px - width / 2 + 0.5f;
                const float y = height / 2 - py - 0.5f;
                if (x < rect.x || x > rect.z || y < rect.y || y > rect.w) {
                    continue;
                }
                const uint8_t* p = &pixels[4 * (static_cast<size_t>(py) * width + px)];
                ++total;
                hits += std::max({p[0], p[1], p[2]}) >= threshold ? 1 : 0;
            }
        }
        return total > 0 ? static_cast<double>(hits) / total : 0.0;
    }

    int width = 0; // px
    int height = 0;
    std::wstring shaderDir;
    GameApplication app;
    koDevice* device = nullptr;
    koRenderTarget* target = nullptr;
    obasic::ShaderSet set;
    Shaders& shaders = app.shaders;
    GeometryGenerator& geometry = app.geometry;
    koShader* instancedShader = nullptr;
    koShaderProgram* instancedProgram = nullptr;
    koInputLayout* instancedLayout = nullptr;
    koRenderGeometryFormat instanceFormat;
    koGPUBuffer* gpuInstances = nullptr; // glyph instances, with LoadTextFont
    InstanceBuffer instances;
    GeometryFont font;
};

} // namespace game_display
