// The gear sticks as the whole game draws them (run under xvfb-run): in the generator sandbox and in the campaign
// the range stick's H pattern and the splitter's pattern show with their gate labels (1 to 6; D, S1, S2, S3), in
// front of the transmission case. The frames are kept as <build>/shifter_<mode>.png for a look, and a second one
// with the pointer over the splitter, which shows the TRANSMISSION read-out (in the sandbox beside GENERATOR SPEED,
// pinned), as <build>/shifter_<mode>_readout.png.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "../app/game_session.h"
#include "../app/player_input.h"
#include "../app/window_readback.h"
#include "app/game_application.h"
#include "app/startup_config.h"
#include "campaign/generator_dlc.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "generator/gear_shift.h"
#include "generator/generator_sandbox_game_mode.h"
#include "generator/generator_sandbox_visualization.h"
#include "ui/pause_menu.h"
#include "ui/readout.h"

namespace {

struct Sticks {
    GearShift* range = nullptr;
    GearShift* splitter = nullptr;
    Readout* transmission = nullptr;
};

Sticks FindSticks(GameApplication* app) {
    if (auto* sandbox = dynamic_cast<GeneratorSandboxGameMode*>(app->GetCurrentMode())) {
        if (sandbox->GetPanel() != nullptr) {
            return {sandbox->GetPanel()->rangeStick, sandbox->GetPanel()->splitterStick,
                    sandbox->GetPanel()->transmissionReadout};
        }
    }
    if (auto* campaign = dynamic_cast<campaign::GeneratorDlc*>(app->GetCurrentMode())) {
        if (campaign->GetCampaignScene() != nullptr) {
            return {campaign->GetCampaignScene()->gearStick, campaign->GetCampaignScene()->splitterStick,
                    campaign->GetCampaignScene()->transmissionReadout};
        }
    }
    return {};
}

// Lets the scene settle for a few frames once the sticks exist, then keeps the frame; then points at the splitter
// and keeps the frame once the TRANSMISSION read-out has faded in, and closes.
class ShotScript : public GameObject {
public:
    void Update(float) override {
        sticks = FindSticks(app);
        if (++waited > 2000) {
            app->RequestClose();
            return;
        }
        if (sticks.range == nullptr || ++frames < 20) {
            return;
        }
        if (!shot.rgba.empty()) {
            if (sticks.transmission->GetVisibility() > 0.999f) {
                readoutShot = ReadFrontBuffer(app);
                app->RequestClose();
            }
            return;
        }
        shot = ReadFrontBuffer(app);
        for (int i = 0; i < 2; ++i) {
            GearShift* stick = i == 0 ? sticks.range : sticks.splitter;
            // Gate labels sit past the gates' ends; measured at the first column's upper and lower labels and at
            // the slot's middle, in client pixels.
            const float labelY = static_cast<float>(stick->patternHeight / 2.0 + 0.0038);
            const float column = static_cast<float>(0.001 - stick->patternWidth / 2.0);
            player::ClientPoint(app, stick, column, labelY, &labels[i][0][0], &labels[i][0][1]);
            player::ClientPoint(app, stick, column, -labelY, &labels[i][1][0], &labels[i][1][1]);
            player::ClientPoint(app, stick, static_cast<float>(-stick->patternWidth / 2.0 - 0.006), 0.0f,
                                &corner[i][0][0], &corner[i][0][1]);
            player::ClientPoint(app, stick, static_cast<float>(stick->patternWidth / 2.0 + 0.006),
                                static_cast<float>(stick->patternHeight / 2.0 + 0.006), &corner[i][1][0],
                                &corner[i][1][1]);
        }
        player::MoveTo(app, sticks.splitter, 0.0f, 0.0f);
        if (auto* sandbox = dynamic_cast<GeneratorSandboxGameMode*>(app->GetCurrentMode())) {
            sandbox->GetPanel()->speedReadout->Pinned = true;
        }
    }
    Sticks sticks;
    int frames = 0;
    int waited = 0;
    Screenshot shot;
    Screenshot readoutShot;
    int labels[2][2][2] = {}; // [range, splitter][upper, lower][x, y]
    int corner[2][2][2] = {}; // [range, splitter][one corner, the other][x, y]
};

// Pixels in a small box around a client point that differ clearly from the box's darkest colour: ink of a label.
int BrightPixels(const Screenshot& shot, int cx, int cy, int half) {
    int darkest = 255 * 3;
    int bright = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = std::max(cy - half, 0); y <= std::min(cy + half, shot.height - 1); ++y) {
            for (int x = std::max(cx - half, 0); x <= std::min(cx + half, shot.width - 1); ++x) {
                const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
                const int sum = p[0] + p[1] + p[2];
                if (pass == 0) {
                    darkest = std::min(darkest, sum);
                } else if (sum > darkest + 150) {
                    ++bright;
                }
            }
        }
    }
    return bright;
}

void WriteCrop(const Screenshot& shot, const int corners[2][2], const std::string& name) {
    const int x0 = std::clamp(std::min(corners[0][0], corners[1][0]), 0, shot.width - 1);
    const int x1 = std::clamp(std::max(corners[0][0], corners[1][0]), 0, shot.width - 1);
    const int y0 = std::clamp(std::min(corners[0][1], corners[1][1]), 0, shot.height - 1);
    const int y1 = std::clamp(std::max(corners[0][1], corners[1][1]), 0, shot.height - 1);
    std::vector<uint8_t> crop;
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = &shot.rgba[(static_cast<size_t>(y) * shot.width + x0) * 4];
        crop.insert(crop.end(), row, row + (x1 - x0 + 1) * 4);
    }
    const std::string png = std::string(VNH_BUILD_DIR) + "/" + name;
    stbi_write_png(png.c_str(), x1 - x0 + 1, y1 - y0 + 1, 4, crop.data(), (x1 - x0 + 1) * 4);
}

class ShifterDisplay : public ::testing::TestWithParam<int32_t> {};

TEST_P(ShifterDisplay, BothPatternsShowTheirGateLabelsInFrontOfTheCase) {
    if (const char* why = WhyTheGameCannotRun()) {
        GTEST_SKIP() << why;
    }
    const FreshDataDirectory data;
    auto* script = new ShotScript();
    auto app = StartGameWithScript(script, GetParam());
    ASSERT_NE(app, nullptr);
    app->pauseMenu->MainMenuShown = false;
    app->SetPaused(false);
    app->Run();
    const std::string name = GetParam() == campaign::GeneratorDlc::kModeId ? "campaign" : "sandbox";
    ASSERT_FALSE(script->shot.rgba.empty()) << "the sticks never appeared";
    const Screenshot shot = script->shot;
    stbi_write_png((std::string(VNH_BUILD_DIR) + "/shifter_" + name + ".png").c_str(), shot.width, shot.height, 4,
                   shot.rgba.data(), shot.width * 4);
    for (int i = 0; i < 2; ++i) {
        WriteCrop(shot, script->corner[i], "shifter_" + name + (i == 0 ? "_range.png" : "_splitter.png"));
        for (int j = 0; j < 2; ++j) {
            EXPECT_GT(BrightPixels(shot, script->labels[i][j][0], script->labels[i][j][1], 4), 3)
                << (i == 0 ? "range" : "splitter") << (j == 0 ? " upper" : " lower") << " label at "
                << script->labels[i][j][0] << ", " << script->labels[i][j][1];
        }
    }
    const Screenshot& hovered = script->readoutShot;
    EXPECT_FALSE(hovered.rgba.empty()) << "the TRANSMISSION read-out never showed with the pointer on the splitter";
    if (!hovered.rgba.empty()) {
        stbi_write_png((std::string(VNH_BUILD_DIR) + "/shifter_" + name + "_readout.png").c_str(), hovered.width,
                       hovered.height, 4, hovered.rgba.data(), hovered.width * 4);
    }
    app->Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Modes, ShifterDisplay,
                         ::testing::Values(GeneratorSandboxGameMode::kModeId, campaign::GeneratorDlc::kModeId));

} // namespace
