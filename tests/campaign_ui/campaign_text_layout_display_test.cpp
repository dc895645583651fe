// The campaign's cards and panel laid out at the size the campaign scene gives them, with the game's fonts, on a
// real window (run under xvfb-run): no two texts of the finances section overlap, a letter's text ends above its
// answer or CLAIM buttons, and a part's description ends above LIFE REMAINING, in a small, a 1280 x 720 and a
// 1920 x 1080 window. The frames are kept as <build>/campaign_text_layout_*_<width>.png for a look.
// Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"

#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/part_catalogue.h"
#include "campaign_ui/control_panel.h"
#include "campaign_ui/generator_dlc_visualization_layout.h"
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_viewer.h"
#include "campaign_ui/part_viewer.h"
#include "simulation/simulation_host.h"
#include "ui/label_button.h"
#include "ui/text_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using campaign::Letter;

// The campaign scene's layout rectangle fills a 16:9 window.
constexpr Bounds kScene = campaign::GeneratorDlc::kLayoutRect;
// The crankshaft's x in the scene's frame, where it puts the city map (and the cards) in the game.
constexpr float kCrankX = 0.0078f;
// TextBox stops a line at its baseline, so the letter and description tests take this share of the
// height off the bottom to cover the tails of lowercase letters.
constexpr float kDescent = 0.25f; // below a baseline, in text heights
// The parameter of the suite: each test body runs once for each size given to
// INSTANTIATE_TEST_SUITE_P at the end.
struct WindowSize {
    int width; // px
    int height;
};

// The scene rectangle is recentred on the origin before the layout is computed, so the rectangles
// that come out match frames drawn with the camera at (0, 0).
campaign::GeneratorDlcLayout SceneLayout() {
    const float halfW = kScene.Width() / 2;
    const float halfH = kScene.Height() / 2;
    return campaign::ComputeGeneratorDlcLayout({-halfW, -halfH, halfW, halfH}, kCrankX);
}

// The comparisons are strict, so boxes that only share an edge do not count as overlapping: with
// a.x1 = 0.5 and b.x0 = 0.5, the test 0.5 < 0.5 is false.
bool Intersect(const Bounds& a, const Bounds& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string Describe(const Bounds& b) {
    return "(" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + ") - (" + std::to_string(b.x1) + ", " +
           std::to_string(b.y1) + ")";
}

// Puts the campaign's views on a window of the parameter's size and measures their texts in world
// units. SetUp opens the window and binds campaignMode, whose snapshot the tests fill by hand;
// Draw then renders the frames, and TextBox, CollectLabels and ButtonBox turn what is shown into
// rectangles to compare.
class CampaignTextLayoutTest : public game_display::GameDisplayTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        OpenWithGameText(GetParam().width, GetParam().height, L"campaign text layout display test");
        // A skip or a fatal failure inside the helper returns only from the helper, so it has to
        // be checked here before the app is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The plain mode is the current one; campaignMode is only bound, as the source of the
        // state that the views read.
        app.currentMode = &mode;
        app.paused = false;
        // The world size of this window's pixels, to which the layout snaps.
        app.cameraScale = kScene.Width() / static_cast<float>(GetParam().width);
        app.uiScale = app.cameraScale;
        app.host = std::make_unique<SimulationHost>();
        app.host->Initialize(nullptr);
        // Bind takes the host's raw pointer, so the host must be created and initialized first.
        campaignMode.Bind(app.host.get(), &app);
    }
    void TearDown() override {
        // The mode is a member of this class and is destroyed before the base class's members, so
        // the app's pointer to it is cleared first.
        app.currentMode = nullptr;
        GameDisplayTest::TearDown();
    }

    // Frames drawn as the game shows the scene in this window, its width across the window, the camera on a world
    // point; kept as <build>/<name>_<width>.png.
    std::vector<uint8_t> Draw(float x, float y, const std::string& name) {
        const float clear[3] = {0.1f, 0.1f, 0.1f};
        const std::string png = name + "_" + std::to_string(GetParam().width) + ".png";
        // The view is as wide as the scene, the same width SetUp divided by the window's pixels,
        // so one pixel covers exactly cameraScale world units.
        return DrawWorldFrames(8, x, y, kScene.Width(), clear, png.c_str());
    }

    // The world rectangle of a label's glyphs: each line from its baseline to one text height above it (the
    // finances' texts are capitals and figures), across the glyphs' advances.
    Bounds TextBox(TextLabel* label) {
        // The glyph instances read below come from this layout; a caller may have changed the text
        // without drawing a frame since.
        label->UpdateLayout();
        const koMath::Vector offset = label->GetAnchorOffset();
        const koMath::Vector origin = label->transform.LocalToWorld({offset.x, offset.y, 0.0f, 1.0f});
        const float h = label->TextHeight;
        // Starts inside out, so the first glyph sets all four sides. A label with no glyphs keeps
        // it this way and intersects nothing.
        Bounds box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const GlyphInstance& glyph : label->Instances.items) {
            const GeometryFont::Glyph* g = font.GetGlyph(static_cast<char>(glyph.character));
            // Positions and widths are in text heights until multiplied by h. A character the font
            // lacks counts as half a text height wide.
            const float advance = g != nullptr ? g->width * glyph.scale * 0.95f : 0.5f;
            box.x0 = std::min(box.x0, origin.x + h * glyph.x);
            box.x1 = std::max(box.x1, origin.x + h * (glyph.x + advance));
            box.y0 = std::min(box.y0, origin.y + h * glyph.y);
            box.y1 = std::max(box.y1, origin.y + h * (glyph.y + 1.0f));
        }
        return box;
    }
    // The shown labels under an object, with text.
    static void CollectLabels(GameObject* object, std::vector<TextLabel*>* out) {
        for (GameObject* child : object->children) {
            // Skipping here also skips everything below the child, so a visible label under a
            // hidden or fully faded parent is not collected.
            if (child->IsHidden() || child->GetEffectiveOpacity() < 0.01f) {
                continue;
            }
            auto* label = dynamic_cast<TextLabel*>(child);
            if (label != nullptr && !label->Text.empty() && label->TextHeight > 0.0f) {
                out->push_back(label);
            }
            // Labels are searched as well as other objects, since a label may have children of its
            // own.
            CollectLabels(child, out);
        }
    }
    // Only the centre goes through the transform; Width and Height are taken as world sizes, so a
    // scale on the button or its parents would not show in the box.
    static Bounds ButtonBox(LabelButton* button) {
        const koMath::Vector centre = button->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
        return {centre.x - button->Width / 2, centre.y - button->Height / 2, centre.x + button->Width / 2,
                centre.y + button->Height / 2};
    }

    apptest::PausableMode mode;
    campaign::GeneratorDlc campaignMode;
};

TEST_P(CampaignTextLayoutTest, FinancesTextsKeepApartOnTheScenesPanel) {
    // A reference into the channel's record: what is written here is what the panel reads through
    // campaignMode.
    campaign::GeneratorDlcSnapshot& state = campaignMode.GetChannel()->state.InterpolatedRecord();
    state.profit24h = -1234.5;
    state.profitChange = 12.5;
    state.averageCostPerJoule = 2.0e-8;
    const campaign::GeneratorDlcLayout layout = SceneLayout();
    const Bounds& rect = layout.panelRect;
    auto* panel = new campaign::ControlPanel();
    app.AddObject(panel);
    panel->Initialize(&app);
    panel->Attach(&campaignMode);
    panel->SetSize(rect.Width(), rect.Height());
    // The transform sits at the rectangle's centre, so the panel's own coordinates, including its
    // sections, are relative to that centre and need LocalToWorld below.
    panel->transform.SetPosition({rect.CenterX(), rect.CenterY(), 0.0f, 1.0f});
    panel->Refresh();

    {
        Draw(0.0f, 0.0f, "campaign_text_layout_panel");
        const Bounds local = panel->GetSections().finances;
        // Two opposite corners are enough because the panel is only moved, not rotated.
        const koMath::Vector low = panel->transform.LocalToWorld({local.x0, local.y0, 0.0f, 1.0f});
        const koMath::Vector high = panel->transform.LocalToWorld({local.x1, local.y1, 0.0f, 1.0f});
        const Bounds area{low.x, low.y, high.x, high.y};

        std::vector<TextLabel*> labels;
        CollectLabels(panel, &labels);
        std::vector<std::pair<TextLabel*, Bounds>> finances;
        for (TextLabel* label : labels) {
            if (label->parent == panel->GetStatsButton()) {
                continue; // its caption, checked with the button
            }
            const koMath::Vector at = label->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
            // A label belongs to the section by its origin, not by its box, so a text that starts
            // inside and runs out is still collected and then fails the edge checks.
            if (at.x > area.x0 && at.x < area.x1 && at.y > area.y0 && at.y < area.y1) {
                finances.emplace_back(label, TextBox(label));
            }
        }
        // FINANCES, the funds, three rows of caption, value and unit, and the profit's change.
        ASSERT_GE(finances.size(), 15u);
        const Bounds stats = ButtonBox(panel->GetStatsButton());
        for (size_t i = 0; i < finances.size(); ++i) {
            const auto& [label, box] = finances[i];
            EXPECT_GE(box.y0, area.y0) << label->Text << " " << Describe(box) << " below the finances area";
            EXPECT_LE(box.x1, area.x1) << label->Text << " " << Describe(box);
            EXPECT_FALSE(Intersect(box, stats)) << label->Text << " under STATS";
            // Starting at i + 1 compares each pair once and no label with itself: 15 labels make
            // 105 pairs.
            for (size_t j = i + 1; j < finances.size(); ++j) {
                EXPECT_FALSE(Intersect(box, finances[j].second))
                    << label->Text << " " << Describe(box) << " and " << finances[j].first->Text << " "
                    << Describe(finances[j].second);
            }
        }
    }
}

// The letter id with the longest body among those the table holds with this response type.
int32_t LongestLetter(int32_t responseType) {
    // Stays 0 when no letter matches, which the letter test catches with ASSERT_NE. On equal
    // lengths the lowest id wins, as only a strictly longer body replaces it.
    int32_t longest = 0;
    size_t longestLength = 0;
    for (int32_t id = 512; id < 9 * 512; ++id) {
        const char* body = nullptr;
        campaign_ui::GetLetterContent(id, 0, nullptr, &body);
        // A string_view must not be built from a null pointer, so an id without a body counts as
        // length 0 and can never be the longest.
        const size_t length = body != nullptr ? std::string_view(body).size() : 0;
        if (campaign_ui::HasLetterContent(id) && campaign_ui::LetterResponseType(id) == responseType &&
            length > longestLength) {
            longest = id;
            longestLength = length;
        }
    }
    return longest;
}

TEST_P(CampaignTextLayoutTest, LetterTextEndsAboveItsButtonsAndInsideTheCard) {
    struct Case {
        const char* name;
        int32_t id;
        int32_t reward; // hundreds of dollars: shows CLAIM
    };
    // The last two cases use the same letter and differ only in the reward: 12, that is 1200
    // dollars, brings up CLAIM, and 0 leaves the card without buttons.
    const Case cases[] = {
        {"welcome, four answers", 3584, 0},
        {"the longest to accept or reject", LongestLetter(campaign_ui::kResponseAcceptReject), 0},
        {"the longest with a reward to claim", LongestLetter(campaign_ui::kResponseNone), 12},
        {"the longest without buttons", LongestLetter(campaign_ui::kResponseNone), 0},
    };
    const campaign::GeneratorDlcLayout layout = SceneLayout();
    // Centred on the origin, where Draw points the camera, so the card's coordinates are also
    // world coordinates.
    const Bounds card{-layout.columnWidth / 2, -layout.rowHeight / 2, layout.columnWidth / 2, layout.rowHeight / 2};
    campaign::GeneratorDlcSnapshot& state = campaignMode.GetChannel()->state.InterpolatedRecord();
    auto* viewer = new campaign::LetterViewer();
    app.AddObject(viewer);
    viewer->Initialize(&app);
    viewer->SetMode(&campaignMode);
    viewer->SetBounds(card);

    int32_t sequence = 1;
    for (const Case& c : cases) {
        const std::string png = "campaign_text_layout_letter_" + std::to_string(sequence);
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.id, 0);
        // The response type comes from the same table as the text, so the buttons shown are those
        // that belong to this letter.
        Letter letter = Letter::Pack(c.id, 0, 4, c.reward, 3, campaign_ui::LetterResponseType(c.id));
        letter.SetSequence(sequence++);
        state.letters = {letter};
        viewer->SetLetter(letter);
        {
            // Drawn before anything is read, so the buttons' visibility and the text runs belong
            // to this letter and not to the previous case.
            Draw(0.0f, 0.0f, png);

            std::vector<Bounds> buttons;
            for (LabelButton* button :
                 {viewer->GetClaimButton(), viewer->GetAnswerButton(0), viewer->GetAnswerButton(1),
                  viewer->GetAnswerButton(2), viewer->GetAnswerButton(3)}) {
                if (!button->Hidden) {
                    buttons.push_back(ButtonBox(button));
                }
            }
            // Checks both ways: buttons must be absent when there is neither a reward nor an
            // answer to give, and present otherwise. Without it, a missing button would let the
            // overlap check pass.
            EXPECT_EQ(buttons.empty(), c.reward == 0 && campaign_ui::LetterResponseType(c.id) == 0);
            const TextInstanceList& runs = viewer->GetTextRuns();
            // With no glyphs the loop would check nothing and lowest would stay at 1e9, so a card
            // without text must fail here.
            ASSERT_GT(runs.items.size(), 100u);
            float lowest = 1e9f;
            for (const GlyphInstance& glyph : runs.items) {
                lowest = std::min(lowest, glyph.y - kDescent * glyph.scale);
                // Unlike a label's glyphs, these are already in world units, with scale as the
                // text height. At scale 0.004 the box reaches 0.001 below the baseline; the width
                // is a flat 0.6 of the scale, not the font's own.
                const Bounds box{glyph.x, glyph.y - kDescent * glyph.scale, glyph.x + 0.6f * glyph.scale,
                                 glyph.y + glyph.scale};
                for (const Bounds& button : buttons) {
                    // An assertion rather than an expectation, so the first covered glyph ends the
                    // test instead of reporting every glyph of a long letter.
                    ASSERT_FALSE(Intersect(box, button)) << "'" << static_cast<char>(glyph.character) << "' "
                                                         << Describe(box) << " under a button " << Describe(button);
                }
            }
            EXPECT_GE(lowest, card.y0) << "the text runs off the card";
        }
    }
}

TEST_P(CampaignTextLayoutTest, EveryPartDescriptionEndsAboveLifeRemaining) {
    const campaign::GeneratorDlcLayout layout = SceneLayout();
    const Bounds card{-layout.columnWidth / 2, -layout.rowHeight / 2, layout.columnWidth / 2, layout.rowHeight / 2};
    campaign::GeneratorDlcSnapshot& state = campaignMode.GetChannel()->state.InterpolatedRecord();
    auto* viewer = new campaign::wvdlc::PartViewer();
    app.AddObject(viewer);
    viewer->Initialize(&app);
    viewer->Bind(&campaignMode);
    viewer->SetBounds(card);

    int32_t checked = 0;
    {
        for (int32_t part = 0; part < campaign::kPartCount; ++part) {
            const campaign::PartCatalogueEntry& entry = campaign::PartCatalogue(part);
            campaign::PartState& shown = state.parts.parts[part];
            // Levels count from 0, so a part with three levels has 2 as its highest.
            shown.availableLevel = entry.levelCount - 1;
            shown.installedLevel = 0;
            shown.owned = {true, true, true, true};
            for (int32_t level = 0; level < entry.levelCount; ++level) {
                SCOPED_TRACE(std::string(entry.name) + " level " + std::to_string(level));
                // The part is selected before the level, as the level card shown is that of the
                // selected part.
                viewer->SelectPart(part, true, true);
                viewer->ShowLevelCard(level, true);
                app.ActivatePendingObjects();
                // The cards are measured after one update of a sixtieth of a second, without
                // drawing; only the part chosen at the end is kept as a picture.
                app.UpdateObjects(1.0f / 60.0f);
                if (viewer->descriptionText->Text.empty()) {
                    continue;
                }
                const Bounds description = TextBox(viewer->descriptionText);
                const Bounds header = TextBox(viewer->lifeHeader);
                // The lowest baseline less the descent must not fall below the header's top: a
                // baseline at 0.100 with text 0.008 high ends at 0.098.
                EXPECT_GE(description.y0 - kDescent * viewer->descriptionText->TextHeight, header.y1)
                    << "the description " << Describe(description) << " runs into LIFE REMAINING " << Describe(header);
                EXPECT_LE(description.x1, card.x1) << Describe(description);
                ++checked;
            }
        }
    }
    // Cards with an empty description are skipped and not counted, so this keeps the test from
    // passing when hardly any text was measured.
    EXPECT_GT(checked, 20);
    viewer->SelectPart(campaign::kPartBoilerStructure, true, true);
    viewer->ShowLevelCard(1, true);
    Draw(0.0f, 0.0f, "campaign_text_layout_part");
}

// A small window, 1280 x 720 and 1920 x 1080: the layout is the same in world units, the pixel grid differs.
INSTANTIATE_TEST_SUITE_P(Windows, CampaignTextLayoutTest,
                         ::testing::Values(WindowSize{640, 360}, WindowSize{1280, 720}, WindowSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             // Test names allow only letters, digits and underscores, hence the
                             // plain x: 1280x720.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
