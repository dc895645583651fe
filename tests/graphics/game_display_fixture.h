// What the display tests of the game's drawing share: a real window (run under xvfb-run), the game's stages
// drawing into an off-screen target (or, with drawOnScreen, the window's own sRGB-encoded target) that is read
// back, the application's instanced program over its shared 16-byte instances, the shared geometry buffers and the
// text font, wired into an application the way its start-up does, and the frame around the drawing. Skipped
// without a display. Main thread.
#pragma once

#include "../engine/display_support.h"

#include "app/color_palette.h"
#include "app/game_application.h"
#include "graphics/font_tables.h"
#include "graphics/geometry_font.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/shaders.h"
#include "kos_device.h"
#include "kos_render_geometry_format.h"

#include <gtest/gtest.h>

#include "../engine/image_writer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace game_display {

class GameDisplayTest : public ::testing::Test {
protected:
    // Opens a window of width x height px with both game stages drawing into one target: an off-screen one holding
    // linear values, or with drawOnScreen set first the window's own, which holds what the player sees.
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

        if (drawOnScreen) {
            target = engine.mainRenderTarget;
        } else {
            ASSERT_EQ(
                device->CreateOffScreenRenderTarget(&target, width, height, koRenderTarget::kFormatRgba8, true, false),
                0);
        }
        if (gatherSmoke) {
            app.CreateSmokeTarget();
            ASSERT_NE(app.smokeTarget, nullptr);
        }
        ASSERT_EQ(engine.InitializeShaderSet(&set), 0);
        ASSERT_EQ(shaders.Initialize(&set, target, target, engine.standardProgram, instancedProgram,
                                     engine.standardInputLayout, instancedLayout, app.smokeTarget),
                  0);
        if (!drawOnScreen) { // a last stage on the window's target, so that frames present
            obasic::ShaderStage* screenStage = nullptr;
            ASSERT_EQ(set.NewStage("Test::Screen", &screenStage), 0);
            screenStage->renderTargets[0] = engine.mainRenderTarget;
            screenStage->flagBit = 7;
        }
        engine.shaderSet = &set;

        geometry.Allocate(GameApplication::kVertexCapacity, GameApplication::kIndexCapacity);
        ASSERT_EQ(device->CreateVertexBuffer(&app.vertexBuffer,
                                             GameApplication::kVertexCapacity * GameApplication::kVertexStride, nullptr,
                                             false),
                  0);
        ASSERT_EQ(device->CreateIndexBuffer(&app.indexBuffer, GameApplication::kIndexCapacity * 2, nullptr, false), 0);
        ASSERT_EQ(device->CreateVertexBuffer(&app.instanceGpuBuffer,
                                             GameApplication::kInstanceCapacity * GameApplication::kInstanceStride,
                                             nullptr, false),
                  0);
        ASSERT_EQ(app.instanceBuffer.Initialize(app.instanceGpuBuffer, GameApplication::kInstanceCapacity), 0);
        app.engine.assetManager.engine = &app.engine;
    }

    // Loads the pack <build>/assets/<name> onto the GPU.
    void LoadPack(const char* name) {
        const std::wstring pack = std::filesystem::path(std::string(VNH_BUILD_DIR "/assets/") + name).wstring();
        ASSERT_EQ(app.engine.assetManager.LoadSceneFile(pack.c_str(), true, false), 0);
    }

    // The game's text font from its pack, into `font`.
    void LoadTextFont() {
        ASSERT_NO_FATAL_FAILURE(LoadPack("font_rubik_extra_bold"));
        ASSERT_GT(font.Load(app.engine.assetManager, "rubik_extra_bold", 1.0f, kRubikExtraBoldTables), 100);
    }

    // A renderer of `font` over the shared instances, queued and initialised as start-up makes them.
    GeometryTextRenderer* AddTextRenderer(uint64_t stageMask) {
        auto* renderer = new GeometryTextRenderer();
        app.AddObject(renderer);
        renderer->Initialize(&app);
        renderer->Initialize(&font, &app.instanceBuffer, stageMask);
        return renderer;
    }

    // The monospaced font from its pack into `monoFont`, and the application's monospaced renderer of it on the
    // main stage, as start-up makes it (the letters' typewriter text).
    void AddMonoTextRenderer() {
        ASSERT_NO_FATAL_FAILURE(LoadPack("font_courier_prime_bold"));
        ASSERT_GT(monoFont.Load(app.engine.assetManager, "courier_prime_bold", 1.0f, kCourierPrimeBoldTables), 50);
        auto* mono = new GeometryTextRenderer();
        app.AddObject(mono);
        mono->Initialize(&app);
        mono->Initialize(&monoFont, &app.instanceBuffer, shaders.GetMainStageFlags());
        app.monoTextRenderer = mono;
    }

    // The light palette and the game's two art packs, "assets" and "assets_dlc": what the campaign's and the
    // generator's scenes draw with.
    void LoadGameArt() {
        app.activePalette = ColorPalette::Light();
        ASSERT_NO_FATAL_FAILURE(LoadPack("assets"));
        ASSERT_NO_FATAL_FAILURE(LoadPack("assets_dlc"));
    }

    // Open, then the game's art (LoadGameArt). Like Open, check IsSkipped() and HasFatalFailure() after it.
    void OpenWithGameArt(int newWidth, int newHeight, const wchar_t* title) {
        Open(newWidth, newHeight, title);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(LoadGameArt());
    }

    // OpenWithGameArt, then the application's three text renderers as start-up makes them: the text font on the
    // main and the interface stage, the monospaced font on the main stage (what the campaign's cards draw with).
    void OpenWithGameText(int newWidth, int newHeight, const wchar_t* title) {
        OpenWithGameArt(newWidth, newHeight, title);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(LoadTextFont());
        app.textRenderer = AddTextRenderer(shaders.GetMainStageFlags());
        app.uiTextRenderer = AddTextRenderer(shaders.GetUiStageFlags());
        ASSERT_NO_FATAL_FAILURE(AddMonoTextRenderer());
    }

    // Open, then the text font and one renderer of it in both of the application's text slots.
    void OpenWithText(int newWidth, int newHeight, const wchar_t* title) {
        Open(newWidth, newHeight, title);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(LoadTextFont());
        GeometryTextRenderer* renderer = AddTextRenderer(shaders.GetUiStageFlags());
        app.uiTextRenderer = renderer;
        app.textRenderer = renderer;
    }

    // Starts a frame cleared to black, the interface camera over the window and no shapes yet.
    void BeginDrawing() {
        ASSERT_EQ(app.engine.StartFrame(), 0);
        geometry.Reset();
        shaders.SetClearColor(0, 0, 0, 1);
        shaders.SetUiCamera(static_cast<float>(width), static_cast<float>(height));
    }

    // Uploads the frame's instances and shapes as the frame loop does and presents the frame.
    void FinishDrawing() {
        ASSERT_EQ(app.instanceBuffer.Flush(device), 0);
        if (geometry.GetVertexCount() > 0) {
            ASSERT_EQ(device->EditBufferDataRange(app.vertexBuffer, geometry.GetVertices(),
                                                  geometry.GetVertexCount() * GameApplication::kVertexStride, 0),
                      0);
            ASSERT_EQ(
                device->EditBufferDataRange(app.indexBuffer, geometry.GetIndices(), geometry.GetIndexCount() * 2, 0),
                0);
        }
        ASSERT_EQ(display_support::EndFrameWithoutLeakChecks(app.engine), 0);
    }

    // One frame of the object passes (activation, begin-frame, update, process, render and late render).
    void DrawObjectFrame(float dt = 1.0f / 60.0f) {
        ASSERT_NO_FATAL_FAILURE(BeginDrawing());
        app.ActivatePendingObjects();
        app.BeginObjectFrame();
        app.UpdateObjects(dt);
        app.ProcessObjects(dt);
        app.RenderObjects();
        ASSERT_NO_FATAL_FAILURE(FinishDrawing());
    }

    // Runs `frames` frames of the object passes (texts included), each drawn undimmed with the main camera looking at
    // (x, y) across viewWidth world units (the height from the window's shape) on the clear colour (RGB 0..1), and
    // reads the last back, kept as <build>/<pngName>.
    std::vector<uint8_t> DrawWorldFrames(int frames, float x, float y, float viewWidth, const float clear[3],
                                         const char* pngName) {
        for (int frame = 0; frame < frames; ++frame) {
            app.ActivatePendingObjects();
            app.BeginObjectFrame();
            app.UpdateObjects(1.0f / 60.0f);
            app.ProcessObjects(1.0f / 60.0f);
            EXPECT_EQ(app.engine.StartFrame(), 0);
            geometry.Reset();
            shaders.SetClearColor(clear[0], clear[1], clear[2], 1.0f);
            shaders.SetUiCamera(static_cast<float>(width), static_cast<float>(height));
            shaders.cameraPosition[0] = x;
            shaders.cameraPosition[1] = y;
            shaders.SetMainCamera(viewWidth, viewWidth * height / width, 0.0f);
            ScreenData& screen = shaders.mainScreenData;
            screen.dim = 0.0f;
            screen.exposure = 1.0f;
            screen.lightGain = 1.0f;
            shaders.ResetObjectState();
            app.RenderObjects();
            EXPECT_EQ(app.instanceBuffer.Flush(device), 0);
            EXPECT_EQ(device->EditBufferDataRange(app.vertexBuffer, geometry.GetVertices(),
                                                  geometry.GetVertexCount() * GameApplication::kVertexStride, 0),
                      0);
            EXPECT_EQ(
                device->EditBufferDataRange(app.indexBuffer, geometry.GetIndices(), geometry.GetIndexCount() * 2, 0),
                0);
            EXPECT_EQ(display_support::EndFrameWithoutLeakChecks(app.engine), 0);
        }
        return ReadFrame(pngName);
    }

    void TearDown() override {
        if (device == nullptr) {
            return;
        }
        device->DestroyGPUBuffer(&app.vertexBuffer);
        device->DestroyGPUBuffer(&app.indexBuffer);
        device->DestroyGPUBuffer(&app.instanceGpuBuffer);
        device->DestroyInputLayout(&instancedLayout);
        device->DestroyShaderProgram(&instancedProgram, false);
        device->DestroyShader(&instancedShader);
        if (!drawOnScreen) {
            device->DestroyRenderTarget(&target);
        }
        if (app.smokeTarget != nullptr) {
            device->DestroyRenderTarget(&app.smokeTarget);
        }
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
    bool drawOnScreen = false; // set before Open: the stages draw into the window's own target
    bool gatherSmoke = false;  // set before Open: the steam puffs gather in the application's half-size target
    std::wstring shaderDir;
    GameApplication app;
    koDevice* device = nullptr;
    koRenderTarget* target = nullptr;
    obasic::ShaderSet set;
    Shaders& shaders = app.shaders;
    GeometryGenerator& geometry = app.geometry;
    GeometryFont font;     // the text font, once LoadTextFont ran
    GeometryFont monoFont; // the monospaced font, once AddMonoTextRenderer ran
    koShader* instancedShader = nullptr;
    koShaderProgram* instancedProgram = nullptr;
    koInputLayout* instancedLayout = nullptr;
    koRenderGeometryFormat instanceFormat;
};

} // namespace game_display
