// The generated engine art laid out as the steam-engine scene places it, drawn on a real window (run under
// xvfb-run) through the game's shaders: the mechanism, tank, valves and pump by their own scene objects, posed by a
// cranked engine model; the gauges, pipes and burner sprites at their places in the scene. The frame is written to
// <build>/engine_art_display.png, and a close view of the mechanism to engine_art_mechanism.png, for a look; the test
// checks that the parts show where they are put. The interface pictures are laid out far off in the same window
// (one window a process) and kept as interface_art_display.png. Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"
#include "../simulation/engine_rig.h"

#include "app/color_palette.h"
#include "scene/cylinder_visualization.h"
#include "scene/engine_io.h"
#include "scene/flame.h"
#include "scene/static_object.h"
#include "scene/tank_object.h"
#include "scene/valve_object.h"
#include "scene/water_pump_visualization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280; // px
constexpr int kHeight = 800;
constexpr float kViewWidth = 0.36f; // m across the frame
constexpr float kCentreX = 0.055f;  // m, where the camera looks
constexpr float kCentreY = -0.008f;
constexpr float kSheetX = 10.0f; // m, where the interface pictures are laid out, far from the engine

class EngineArtDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        Open(kWidth, kHeight, L"engine art display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.activePalette = ColorPalette::Light();
        obasic::AssetManager& assets = app.engine.assetManager;
        assets.engine = &app.engine;
        const std::wstring pack = std::filesystem::path(VNH_BUILD_DIR "/assets/assets").wstring();
        ASSERT_EQ(assets.LoadSceneFile(pack.c_str(), true, false), 0);
        app.currentMode = &mode;
        app.paused = false;
    }

    // Where a scene point shows in the frame (pixels from the top left).
    static int Column(float x) { return static_cast<int>(kWidth / 2 + (x - kCentreX) / kViewWidth * kWidth); }
    static int Row(float y) { return static_cast<int>(kHeight / 2 - (y - kCentreY) / kViewWidth * kWidth); }

    // A few frames looking at (x, y) across width metres; the last is read back and kept as <build>/<png>.
    std::vector<uint8_t> DrawFrames(float x, float y, float viewWidth, const char* png) {
        const float clear[3] = {0.93f, 0.93f, 0.9f};
        return DrawWorldFrames(15, x, y, viewWidth, clear, png);
    }

    void CheckInterfacePictures();

    apptest::PausableMode mode;
};

StaticObject* Sprite(GameObject* parent, const char* name, float shade, int32_t layer, float x = 0.0f, float y = 0.0f,
                     float angle = 0.0f) {
    return AddStaticObject(parent, {name, shade, layer, {x, y, 0.0f, 1.0f}, angle});
}

// A gauge body or face with its needles turned to the given readings (0 at the scale's start, 1 at its end).
void Needle(GameObject* face, const char* name, int32_t layer, float x, float y, float reading) {
    const float angle = (1.0f - reading) * 3.8397243f - reading * 0.6981317f;
    Sprite(face, name, 0.85f, layer, x, y, angle);
}

TEST_F(EngineArtDisplayTest, EngineSceneAndInterfacePicturesShowWhereTheyArePut) {
    // The model's mechanism a little way into a turn, the reverser forward.
    EngineRig rig;
    rig.Input().reverser = 1.0;
    rig.Crank(0.12, 0.5);
    EngineInput input = rig.model->inputChannel.PendingRecord();
    EngineState state;
    BodyPose* poses[8] = {&state.piston,       &state.connectingRod, &state.crank,      &state.radiusLink,
                          &state.eccentricRod, &state.valveRod,      &state.slideValve, &state.sheave};
    for (int i = 0; i < 8; ++i) {
        BodyPose::FromRigidBody(poses[i], rig.model->bodies[i]);
    }
    state.reverserAngle = rig.model->reverserAngle;
    const EngineIo io = {&input, &state};

    GameObject* scene = new GameObject();
    app.AddObject(scene);
    scene->Initialize(&app);
    CylinderVisualization* mechanism = scene->AddChild<CylinderVisualization>();
    mechanism->Build(io);

    for (const char* name : {"TankPosts", "TankRings", "TankSpout"}) {
        Sprite(scene, name, 0.85f, 10);
    }
    Sprite(scene, "Floor", 0.85f, 0);
    Sprite(scene, "WaterLevel3", 0.85f, 0);
    scene->AddChild<TankObject>();

    GameObject* pressure = Sprite(scene, "GaugeBody", 0.85f, 10, 0.0f, 0.0612671f);
    Sprite(pressure, "PressureGaugeFace", 0.85f, 10);
    Needle(pressure, "GaugeNeedle", 12, 0.0f, 0.0f, 0.4f);
    Needle(pressure, "RateOfChangeNeedle", 11, -0.0121448f, 0.0f, 0.4f);
    StaticObject* marker = Sprite(pressure, "GaugeTargetLarge", 0.85f, 11, 0.0f, 0.0f, 0.6f);
    Sprite(marker, "GaugeTargetLarge_Outline", 0.0f, 11);
    GameObject* steam = Sprite(scene, "SteamTempGaugeFace", 0.85f, 10, 0.0417228f, 0.0527899f);
    Needle(steam, "SteamTempGaugeNeedle", 11, 0.0f, 0.0f, 0.3f);
    Sprite(Sprite(scene, "TemperatureProbe", 0.85f, 9, -0.0248204f, 0.0112037f, 0.634994415107f),
           "TemperatureProbe_Lines", 0.0f, 9);
    GameObject* water = Sprite(scene, "GaugeBody", 0.85f, 10, -0.0422994f, 0.0341073f);
    Sprite(water, "TemperatureGaugeFace", 0.85f, 10);
    Needle(water, "GaugeNeedle", 12, 0.0f, 0.0f, 0.25f);
    Needle(water, "RateOfChangeNeedle", 11, -0.0121448f, 0.0f, 0.5f);
    GameObject* level = Sprite(scene, "WaterLevelGaugeFace", 0.85f, 10, -0.0857146f, 0.005f);
    Needle(level, "WaterGaugeNeedle", 12, 0.0f, 0.0124079f, 0.5f);
    Needle(level, "WaterGaugeNeedle", 12, 0.0f, -0.014094f, 0.5f);
    Needle(level, "RateOfChangeNeedle", 11, 0.0f, 0.00241325f, 0.5f);
    StaticObject* levelMarker = Sprite(level, "GaugeTargetWater", 0.85f, 11, 0.0f, 0.0124079f, 1.2f);
    Sprite(levelMarker, "GaugeTargetWater_Outline", 0.0f, 11);
    GameObject* rpm = Sprite(scene, "RpmGaugeBody", 0.85f, 10, 0.184442f, 0.0527899f);
    Sprite(rpm, "RpmGaugeBodyDark", 0.65f, 6);
    Sprite(rpm, "Rpm", 0.85f, 6);
    Sprite(rpm, "RpmGaugeOutline", 0.0f, 6);
    Needle(rpm, "RpmGaugeNeedle", 12, 0.0f, 0.0f, 0.2f);
    StaticObject* speedMarker = Sprite(rpm, "GaugeTargetSpeed", 0.85f, 11, 0.0f, 0.0f, 0.3f);
    Sprite(speedMarker, "GaugeTargetSpeed_Outline", 0.0f, 11);

    // Water up to 5 mm above the gauge zero, sediment on the bottom.
    StaticObject* waterSprite = Sprite(scene, "Water", 0.65f, 5);
    waterSprite->OuterClip.w = waterSprite->InnerClip.w = 0.005f - 0.0198f;
    StaticObject* sediment = Sprite(scene, "Water", 0.85f, 5);
    sediment->OuterClip.w = sediment->InnerClip.w = -0.017f;

    GameObject* burner = scene->AddChild<GameObject>();
    burner->transform.SetPosition({0.0f, -0.0554377f, 0.0f, 1.0f});
    Flame* flame = burner->AddChild<Flame>();
    flame->targetIntensity = flame->intensity = 0.8f;
    flame->Animate(0.0f, true);
    Sprite(burner, "HeatingElement", 0.85f, 10);

    ValveObject* relief = scene->AddChild<ValveObject>();
    relief->SetStyle({1.5707964, "BlowOffValveGate", -0.00322974f, -0.00530709f});
    relief->transform.SetPosition({-0.0125681f, 0.0235743f, 0.0f, 1.0f});
    Sprite(relief, "BlowOffValve", 0.85f, 3, 0.0f, -0.0075557795f);
    ValveObject* throttle = scene->AddChild<ValveObject>();
    throttle->transform.SetPosition({0.00482568f, 0.0351691f, 0.0f, 1.0f});
    throttle->SetOpeningTarget(1.0);
    Sprite(scene, "SteamWhistleHandle", 0.85f, 3, 0.0641749f, 0.0366748f);
    Sprite(scene, "SteamWhistle", 0.85f, 3, 0.0631116f, 0.0422472f);
    Sprite(scene, "SteamWhistleOutline", 0.0f, 4, 0.0631116f, 0.0422472f);
    Sprite(scene, "Hose", 0.85f, 4, 0.00872734f, 0.0310581f);
    Sprite(Sprite(scene, "WaterPipe", 0.85f, 6), "WaterFilterSensor_WithoutFilter", 0.85f, 6);
    Sprite(scene, "WaterPipeLines", 0.0f, 6);
    Sprite(scene, "TankPostShadow", 0.0f, 6);
    Sprite(scene, "WaterOverflowArrow", 0.85f, 6);
    Sprite(scene, "WaterOverflowBall", 0.85f, 6, -0.00517197f, 0.0199764f);
    WaterPumpVisualization* pump = scene->AddChild<WaterPumpVisualization>();
    pump->Build(io);

    // The whole scene, then a close look at the mechanism.
    const struct {
        float x, y, width; // m
        const char* png;
    } views[2] = {{kCentreX, kCentreY, kViewWidth, "engine_art_display.png"},
                  {0.16f, 0.0f, 0.14f, "engine_art_mechanism.png"}};
    std::vector<uint8_t> pixels;
    for (int view = 1; view >= 0; --view) {
        pixels = DrawFrames(views[view].x, views[view].y, views[view].width, views[view].png);
    }

    // Drawn where the scene puts them: the crank's bearing pin, the flywheel's rim, the boiler's wall at
    // mid-height, the pressure gauge's bezel and the speed gauge's dark bezel inside its rim (under the dial).
    const uint8_t clear[3] = {237, 237, 230};
    const auto drawn = [&](float x, float y) {
        const uint8_t* p = &pixels[4 * (static_cast<size_t>(Row(y)) * kWidth + Column(x))];
        return std::abs(p[0] - clear[0]) + std::abs(p[1] - clear[1]) + std::abs(p[2] - clear[2]) > 30;
    };
    const koMath::Vector crank = mechanism->GetCrankshaftPosition();
    EXPECT_TRUE(drawn(crank.x, crank.y)) << "crank";
    EXPECT_TRUE(drawn(crank.x - 0.039f, crank.y)) << "flywheel rim";
    EXPECT_TRUE(drawn(-0.0392f, -0.0008f)) << "boiler wall";
    EXPECT_TRUE(drawn(0.0f, 0.0612671f + 0.0152f)) << "pressure gauge bezel";
    EXPECT_TRUE(drawn(0.184442f, 0.0527899f - 0.0121f)) << "speed gauge bezel";
    EXPECT_FALSE(drawn(0.0f, 0.0f)) << "the boiler's empty steam space shows the background";

    // One window per test process: the interface pictures are drawn in the same one.
    CheckInterfacePictures();
}

// Lays the interface pictures out round (kSheetX, 0), far from the engine, and checks each shows in its cell.
void EngineArtDisplayTest::CheckInterfacePictures() {
    // One cell 0.03 wide per picture, scaled to fill about two thirds of it: list and notice icons fill a unit
    // radius, button icons half a unit; the logo, tower and hidden message are drawn at their own size.
    const struct {
        const char* name;
        float scale;
        float dy; // m, to centre pictures whose origin is not their middle
    } pictures[] = {
        {"IconUnreadLetter", 0.01f, 0.0f},
        {"IconReadLetter", 0.01f, 0.0f},
        {"IconTaskIncomplete", 0.01f, 0.0f},
        {"IconTaskCompleteInverted", 0.01f, 0.0f},
        {"IconTaskFailedInverted", 0.01f, 0.0f},
        {"IconPart", 0.01f, 0.0f},
        {"IconService", 0.01f, 0.0f},
        {"IconWarning", 0.01f, 0.0f},
        {"PlayButton", 0.02f, 0.0f},
        {"PauseButtonLerpFrame1", 0.02f, 0.0f},
        {"PauseButtonLerpFrame2", 0.02f, 0.0f},
        {"PauseButton", 0.02f, 0.0f},
        {"UpArrow", 0.02f, 0.0f},
        {"DownArrow", 0.02f, 0.0f},
        {"TutorialArrow", 0.008f, -0.006f},
        {"Logo", 2.0f, 0.0f},
        {"LogoEvil", 2.0f, 0.0f},
        {"TransmissionTower", 0.5f, -0.01f},
        {"Text_1", 0.2f, 0.0f},
        {"Text_2", 0.2f, 0.0f},
    };
    GameObject* sheet = new GameObject();
    app.AddObject(sheet);
    sheet->Initialize(&app);
    constexpr int kColumns = 6;
    constexpr float kCell = 0.03f;
    std::vector<koMath::Vector> centres;
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        const float x = kSheetX + (static_cast<int>(i % kColumns) - 2.5f) * kCell;
        const float y = (1.5f - static_cast<int>(i / kColumns)) * kCell;
        StaticObject* picture = Sprite(sheet, pictures[i].name, 0.0f, 1, x, y + pictures[i].dy);
        EXPECT_NE(picture->Model, nullptr) << pictures[i].name;
        picture->transform.scale = {pictures[i].scale, pictures[i].scale, pictures[i].scale, 1.0f};
        centres.push_back({x, y, 0.0f, 1.0f});
    }
    const std::vector<uint8_t> pixels = DrawFrames(kSheetX, 0.0f, 0.2f, "interface_art_display.png");
    // Every cell shows its picture: dark pixels within a third of a cell of its centre.
    for (std::size_t i = 0; i < centres.size(); ++i) {
        int dark = 0;
        const int cx = static_cast<int>(kWidth / 2 + (centres[i].x - kSheetX) / 0.2f * kWidth);
        const int cy = static_cast<int>(kHeight / 2 - centres[i].y / 0.2f * kWidth);
        const int half = static_cast<int>(kCell / 3.0f / 0.2f * kWidth);
        for (int py = cy - half; py <= cy + half; ++py) {
            for (int px = cx - half; px <= cx + half; ++px) {
                dark += pixels[4 * (static_cast<size_t>(py) * kWidth + px)] < 150 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 40) << pictures[i].name;
    }
}

} // namespace
