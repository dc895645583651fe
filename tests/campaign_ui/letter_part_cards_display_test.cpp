// The letter and part cards drawn through the game's shaders with the game's art and fonts on a real window (run
// under xvfb-run): a letter with answer buttons beside one with a reward, kept as <build>/letter_cards_display.png,
// and a part card kept as <build>/part_card_display.png. The checks find the paper or panel, the letter's ink and
// the buttons where the layout puts them. Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"

#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/part_catalogue.h"
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_viewer.h"
#include "campaign_ui/part_viewer.h"
#include "scene/static_object.h"
#include "simulation/simulation_host.h"
#include "ui/label_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using campaign::Letter;

constexpr int kWidth = 1280; // px
constexpr int kHeight = 800;
constexpr float kViewWidth = 0.26f; // world units across the frame, centred on the origin
constexpr uint8_t kClear[3] = {30, 30, 30};

class LetterPartCardsDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithGameText(kWidth, kHeight, L"letter and part cards display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.currentMode = &mode;
        app.paused = false;
        app.cameraScale = kViewWidth / kWidth;
        app.uiScale = app.cameraScale;
        app.host = std::make_unique<SimulationHost>();
        app.host->Initialize(nullptr);
        campaignMode.Bind(app.host.get(), &app);
    }

    std::vector<uint8_t> DrawFrames(const char* png) {
        const float clear[3] = {kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f};
        return DrawWorldFrames(20, 0.0f, 0.0f, kViewWidth, clear, png);
    }
    // The pixel under a world point.
    const uint8_t* At(const std::vector<uint8_t>& pixels, float x, float y) const {
        const int column = static_cast<int>(kWidth / 2 + x / kViewWidth * kWidth);
        const int row = static_cast<int>(kHeight / 2 - y / kViewWidth * kWidth);
        return &pixels[4 * (static_cast<size_t>(row) * kWidth + column)];
    }
    // The target holds linear colour (the game encodes for the screen only when it presents).
    static int Distance(const uint8_t* p, koMath::Vector linear) {
        const auto channel = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
        return std::abs(p[0] - channel(linear.x)) + std::abs(p[1] - channel(linear.y)) +
               std::abs(p[2] - channel(linear.z));
    }
    // Share of the pixels in a world rectangle within `tolerance` of a colour.
    double ColourShare(const std::vector<uint8_t>& pixels, const Bounds& world, koMath::Vector colour,
                       int tolerance) const {
        int hits = 0;
        int total = 0;
        const int steps = 40;
        for (int i = 0; i < steps; ++i) {
            for (int j = 0; j < steps; ++j) {
                const float x = world.x0 + (world.Width() * (static_cast<float>(i) + 0.5f)) / steps;
                const float y = world.y0 + (world.Height() * (static_cast<float>(j) + 0.5f)) / steps;
                hits += Distance(At(pixels, x, y), colour) <= tolerance ? 1 : 0;
                ++total;
            }
        }
        return static_cast<double>(hits) / total;
    }

    apptest::PausableMode mode;
    campaign::GeneratorDlc campaignMode;
};

// The first letter id the table holds with this response type.
int32_t LetterWithResponse(int32_t responseType) {
    for (int32_t id = 512; id < 9 * 512; ++id) {
        if (campaign_ui::HasLetterContent(id) && campaign_ui::LetterResponseType(id) == responseType) {
            return id;
        }
    }
    return 0;
}

TEST_F(LetterPartCardsDisplayTest, LettersWithAnswerButtonsAndAClaimButton) {
    const int32_t question = LetterWithResponse(campaign_ui::kResponseAcceptReject);
    ASSERT_NE(question, 0);
    Letter asking = Letter::Pack(question, 0, 3, 0, 23, campaign_ui::kResponseAcceptReject);
    asking.SetSequence(1);
    Letter paying = Letter::Pack(512, 0, 2, 12, 4, 0);
    paying.SetSequence(2);
    campaignMode.GetChannel()->state.InterpolatedRecord().letters = {asking, paying};

    const Bounds card{-0.06f, -0.05f, 0.0f, 0.05f};
    campaign::LetterViewer* viewers[2] = {};
    const Letter shown[2] = {asking, paying};
    for (int i = 0; i < 2; ++i) {
        viewers[i] = new campaign::LetterViewer();
        app.AddObject(viewers[i]);
        viewers[i]->Initialize(&app);
        viewers[i]->SetMode(&campaignMode);
        viewers[i]->SetBounds(card);
        viewers[i]->transform.SetPosition({-0.0025f + 0.065f * static_cast<float>(i), 0.0f, 0.0f, 1.0f});
        viewers[i]->SetLetter(shown[i]);
    }
    const std::vector<uint8_t> pixels = DrawFrames("letter_cards_display.png");

    const koMath::Vector paper = app.GetColor(9);
    const koMath::Vector ink = {paper.x * 0.35f, paper.y * 0.35f, paper.z * 0.35f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        const float x = viewers[i]->transform.position.x;
        // The paper fills the card (the top shading to 80 % at the bottom) and the text inks its upper part.
        EXPECT_LT(Distance(At(pixels, x - 0.055f, 0.045f), paper), 20) << i;
        EXPECT_GT(ColourShare(pixels, {x - 0.055f, 0.0f, x - 0.005f, 0.045f}, ink, 60), 0.03) << i << ": ink";
        const uint8_t* outside = At(pixels, x + 0.002f, 0.0f);
        EXPECT_LT(std::abs(outside[0] - kClear[0]) + std::abs(outside[1] - kClear[1]), 10) << i << ": outside";
    }
    // The answer buttons of the first letter and the CLAIM button of the second sit on the bottom edge, right.
    for (LabelButton* button :
         {viewers[0]->GetAnswerButton(0), viewers[0]->GetAnswerButton(1), viewers[1]->GetClaimButton()}) {
        ASSERT_FALSE(button->Hidden);
        const koMath::Vector centre = button->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
        const Bounds box{centre.x - button->Width / 2, centre.y - button->Height / 2, centre.x + button->Width / 2,
                         centre.y + button->Height / 2};
        EXPECT_GT(ColourShare(pixels, box, ink, 80), 0.05) << button->Caption << ": outline and caption";
        EXPECT_LT(box.y1, -0.035f) << button->Caption;
    }
}

TEST_F(LetterPartCardsDisplayTest, PartCardOfAnInstalledRepairablePart) {
    campaign::GeneratorDlcSnapshot& state = campaignMode.GetChannel()->state.InterpolatedRecord();
    campaign::PartState& boiler = state.parts.parts[campaign::kPartBoilerStructure];
    boiler.availableLevel = 2;
    boiler.installedLevel = 1;
    boiler.owned = {true, true, false, false};
    boiler.condition[1] = 0.875;
    state.parts.conditionsMet[5] = true; // one of the four conditions holds

    auto* viewer = new campaign::wvdlc::PartViewer();
    app.AddObject(viewer);
    viewer->Initialize(&app);
    viewer->Bind(&campaignMode);
    const Bounds card{-0.12f, -0.075f, 0.12f, 0.075f};
    viewer->SetBounds(card);
    viewer->SelectPart(campaign::kPartBoilerStructure, true, false);
    const std::vector<uint8_t> pixels = DrawFrames("part_card_display.png");

    const koMath::Vector panel = app.GetColor(1);
    const koMath::Vector ink = app.GetColor(2);
    EXPECT_EQ(viewer->actionButton->Caption, "REPAIR");
    EXPECT_EQ(viewer->lifeValue->Text, "87.5%");
    EXPECT_LT(Distance(At(pixels, -0.1f, -0.07f), panel), 20) << "the panel";
    EXPECT_GT(ColourShare(pixels, {-0.115f, 0.06f, 0.0f, 0.07f}, ink, 90), 0.05) << "the title";
    // The level tabs: three shown (the fourth is not in stock yet shows a padlock), the shown level's outlined.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(viewer->levelButtons[i]->Hidden) << i;
    }
    EXPECT_FALSE(viewer->padlocks[3]->Hidden);
    EXPECT_TRUE(viewer->padlocks[1]->Hidden);
    // The separator between the icon cell and the right column is drawn in the ink colour.
    const Bounds inner = campaign::CardFrame::ContentRect(card);
    const float separatorX = inner.x0 + 0.55f * inner.Width();
    const float upperMiddleY = inner.y0 + 0.65f * inner.Height();
    EXPECT_LT(Distance(At(pixels, separatorX, upperMiddleY), LerpColor(panel, ink, 0.8f)), 120) << "separator";
}

} // namespace
