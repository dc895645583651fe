// The main menu on the interface harness: layout scale and fit, opening on the running mode's page (also at
// start-up, before any mode exists), START and RESUME, the link buttons and the link mask, the clock text and the
// engine preview's private host, the generator preview turning.
#include "ui_harness.h"

#include "app/game_mode_manager.h"
#include "campaign_ui/generator_visualization.h"
#include "simulation/demon_mode_messages.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"
#include "ui/label_button.h"
#include "ui/mode_selector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// File-level because RecordPage is a free function with no object of its own to write to. The list
// outlives a fixture, so SetUp empties it and no test sees the addresses of the one before.
std::vector<std::string> openedPages;
void RecordPage(const char* address) {
    // The vector holds std::string, so the text is copied here and the list does not depend on how
    // long the address pointer stays valid.
    openedPages.push_back(address);
}

class ModeSelectorTest : public ::testing::Test {
protected:
    // The opener is replaced before the first frame, so a link clicked in a test is recorded
    // instead of opened. The one step lets the menu lay itself out and select the harness mode's
    // page; the tests start from that state.
    void SetUp() override {
        openedPages.clear();
        menu = h.Create<ModeSelector>();
        menu->PageOpener = RecordPage;
        h.Step();
    }

    // Presses and releases the pointer over the button's centre, polling the selector's return flag in the frame
    // of the click.
    bool Click(LabelButton* button) {
        // The button's own origin with w = 1 gives its centre in screen pixels; MoveMouse takes
        // whole pixels, hence the rounding.
        const koMath::Vector p = button->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
        h.MoveMouse(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
        // Hover, press and release each get their own frame, so the button sees the pointer arrive
        // before it goes down.
        h.Step();
        h.PressMouse();
        h.Step();
        h.ReleaseMouse();
        bool returned = false;
        // The flag is reported once, so it has to be read inside the very frame that handles the
        // release. The result tells whether the click asked to close the menu, which a tab's
        // click, for example, does not.
        h.StepWith([&] { returned = menu->WasReturnClicked(); });
        return returned;
    }

    // Makes the menu look at the running mode again, which it does not do while it stays visible
    // once it has a mode. The hidden frame is needed: setting and clearing the flag without a step
    // between would show the menu no change.
    void ShowAfterHidden() {
        menu->Hidden = true;
        h.Step();
        menu->Hidden = false;
        h.Step();
    }

    uitest::UiHarness h;
    ModeSelector* menu = nullptr;
};

TEST(ModeSelectorScale, ShrinksBelowTheReferenceScreenAndNeverGrows) {
    struct Case {
        float width, height, scale;
    };
    // The scale is the smaller of width / 2560 and height / 1440, at most 1. For 1280 x 800 these
    // are 0.5 and 0.556, so the width decides; for 2560 x 720 they are 1 and 0.5, so the height
    // does; 3840 x 2160 would give 1.5 and is held at 1.
    const Case cases[] = {
        {1920, 1080, 0.75f}, {2560, 1440, 1.0f}, {3840, 2160, 1.0f}, {1280, 800, 0.5f}, {2560, 720, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ModeSelector::LayoutScaleFor(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

TEST_F(ModeSelectorTest, HeaderFooterAndButtonsFitTheScreen) {
    // Rectangles count from the window's centre with y upwards, so the top edge is at 1440 / 2 =
    // 720 and the header's lower edge at 720 - 45 = 675. The footer ends at -720 + 216 = -504.
    h.window.Resize(2560, 1440);
    h.Step();
    EXPECT_FLOAT_EQ(menu->SizeScale, 1.0f);
    EXPECT_EQ(menu->HeaderRect, (Bounds{-1280, 675, 1280, 720})) << "45 px under the top edge";
    EXPECT_EQ(menu->FooterRect, (Bounds{-1280, -720, 1280, -504})) << "the lowest 216 px";
    EXPECT_EQ(menu->ClockRect, (Bounds{-1280, 685, -980, 710})) << "three of ten columns of a 1000 px row";
    EXPECT_FLOAT_EQ(menu->ReturnButton->Width, 190.0f);
    // The button takes the two columns after the clock, from -980 to -780: the centre is -880, and
    // a width of 190 leaves 5 px free on either side.
    EXPECT_FLOAT_EQ(menu->ReturnButton->transform.position.x, -880.0f);

    // At scale 0.75 the header is 33.75 px high, so its lower edge falls on 540 - 33.75 = 506.25
    // and is rounded to 506.
    h.window.Resize(1920, 1080);
    h.Step();
    EXPECT_FLOAT_EQ(menu->SizeScale, 0.75f);
    EXPECT_EQ(menu->HeaderRect, (Bounds{-960, 506, 960, 540})) << "45 x 0.75 px, rounded";
    EXPECT_FLOAT_EQ(menu->ClockRect.Width(), 300.0f) << "the 1000 px row limit is not scaled";
}

TEST_F(ModeSelectorTest, OpensOnTheRunningModesPageWithoutSliding) {
    // SetUp has already opened the menu on mode 0, so the new id counts only after the menu has
    // been hidden and shown again.
    h.mode.id = 1;
    ShowAfterHidden();
    EXPECT_EQ(menu->SelectedModeId, 1);
    // Compared exactly after a single visible frame: the position must be set to the page outright
    // with no speed left, since a slide would still be on its way.
    EXPECT_EQ(menu->ScrollPosition.position, 1.0);
    EXPECT_EQ(menu->ScrollPosition.velocity, 0.0);
    EXPECT_FLOAT_EQ(menu->Pages[1]->Opacity, 1.0f);
    EXPECT_FLOAT_EQ(menu->Pages[0]->Opacity, 0.0f);
    EXPECT_EQ(menu->Pages[0]->ActionButton->Caption, "START");
    EXPECT_EQ(menu->Pages[1]->ActionButton->Caption, "RESUME");
    EXPECT_EQ(menu->Pages[2]->ActionButton->Caption, "START");
    // The tab markers fade rather than jump, so they get 60 frames to reach their end values.
    h.Step(60);
    const float active[] = {menu->Tabs[0]->ActiveFade.value, menu->Tabs[1]->ActiveFade.value,
                            menu->Tabs[2]->ActiveFade.value};
    EXPECT_FLOAT_EQ(active[0], 0.0f);
    EXPECT_FLOAT_EQ(active[1], 1.0f) << "the ACTIVE GAME marker stands over the running mode's tab only";
    EXPECT_FLOAT_EQ(active[2], 0.0f);
    EXPECT_EQ(menu->Tabs[1]->Label->Caption, "URBAN WIREVALE");
}

TEST_F(ModeSelectorTest, StartUpWithoutAModeShowsAPageAndAdoptsTheFirstMode) {
    // The mode is taken away before a second menu is made, because the fixture's own menu has
    // already adopted mode 0 and could not show the start-up case.
    h.app.currentMode = nullptr;
    auto* early = h.Create<ModeSelector>();
    h.Step();
    // The highest opacity over the pages is tested, so the check does not depend on which page the
    // menu picks when there is no mode.
    float shown = 0.0f;
    for (GameModeScreen* page : early->Pages) {
        shown = std::max(shown, page->Opacity);
    }
    EXPECT_FLOAT_EQ(shown, 1.0f) << "some page is visible before any mode exists";
    EXPECT_EQ(early->Pages[0]->ActionButton->Caption, "START");

    h.mode.id = 2;
    h.app.currentMode = &h.mode;
    h.Step();
    EXPECT_EQ(early->SelectedModeId, 2) << "the first mode is adopted although the menu is visible";
    EXPECT_EQ(early->ScrollPosition.position, 2.0);
    EXPECT_FLOAT_EQ(early->Pages[2]->Opacity, 1.0f);
    EXPECT_EQ(early->Pages[2]->ActionButton->Caption, "RESUME");

    // Once adopted, a mode change while visible leaves the shown page and its caption alone.
    h.mode.id = 0;
    // The menu has stayed visible since it adopted mode 2, so the id 0 set above must not pull the
    // page away from the player.
    h.Step();
    EXPECT_EQ(early->SelectedModeId, 2);
    EXPECT_EQ(early->Pages[2]->ActionButton->Caption, "RESUME");
}

TEST_F(ModeSelectorTest, ResumeOnlyClosesAndStartChangesTheMode) {
    // Each factory notes its id and returns no mode, so the list tells which changes were asked
    // for. The lambdas hold a reference to this local list, which is why the manager is reset
    // before the test ends.
    std::vector<int32_t> created;
    h.app.gameModes = std::make_unique<GameModeManager>();
    h.app.gameModes->Bind(&h.app);
    for (int32_t id = 0; id < 3; ++id) {
        h.app.gameModes->SetFactory(id, [&created, id]() -> std::unique_ptr<GameMode> {
            created.push_back(id);
            return nullptr;
        });
    }

    EXPECT_EQ(menu->Pages[0]->ActionButton->Caption, "RESUME");
    // Click returns the return flag, so true means that the button also closes the menu. The
    // harness mode has id 0, which makes page 0 the one with RESUME.
    EXPECT_TRUE(Click(menu->Pages[0]->ActionButton));
    EXPECT_FALSE(menu->WasReturnClicked()) << "reported once";
    EXPECT_TRUE(created.empty()) << "RESUME changes no mode";

    // A tab changes the selection at once but leaves the menu open; the scroll position follows
    // over the next frames.
    EXPECT_FALSE(Click(menu->Tabs[2]->Label));
    EXPECT_EQ(menu->SelectedModeId, 2);
    h.Step(300); // the pages slide and cross-fade
    EXPECT_NEAR(menu->ScrollPosition.position, 2.0, 1e-3);
    EXPECT_EQ(menu->Pages[2]->ActionButton->Caption, "START");
    EXPECT_TRUE(Click(menu->Pages[2]->ActionButton));
    // The whole list is compared, so a second request for the mode, or one from the tab click
    // before, would fail here too.
    EXPECT_EQ(created, std::vector<int32_t>{2});
    EXPECT_TRUE(Click(menu->ReturnButton)) << "RETURN TO GAME";
    h.app.gameModes.reset();
}

TEST_F(ModeSelectorTest, LinksOpenOnePagePerFrameAndFillTheMask) {
    h.app.host = std::make_unique<SimulationHost>();
    // The reference points into the host's channel, so the host may be reset only after the last
    // use of the queue.
    MessageQueue& outgoing = h.app.host->GetChannel().PendingInput().messages;
    auto clickInOneFrame = [&](std::initializer_list<LabelButton*> buttons) {
        for (LabelButton* button : buttons) {
            // The click flag is set directly because one pointer cannot click two buttons in the
            // same frame.
            button->HitButton->Clicked = true;
        }
        h.Step();
    };

    clickInOneFrame({menu->DiscordButton, menu->YoutubeButton});
    EXPECT_EQ(openedPages, std::vector<std::string>{WebPages::kCommunity}) << "the first clicked link wins";
    // The link that lost leaves no trace either: the mask has the community bit alone, and no
    // message was posted for the video channel.
    EXPECT_EQ(h.app.linkMask, 1u);
    EXPECT_EQ(outgoing.Count(), 0);

    h.app.linkMask = 0;
    // One link per frame, since a second one in the same frame would be dropped. The Patreon
    // button is clicked twice: its bit must stay set, where a toggled bit would be cleared again
    // and the mask would not reach 7 = 1 + 2 + 4.
    clickInOneFrame({menu->PatreonButton});
    clickInOneFrame({menu->YoutubeButton});
    clickInOneFrame({menu->PatreonButton});
    clickInOneFrame({menu->DiscordButton});
    EXPECT_EQ(h.app.linkMask, 7u);
    ASSERT_EQ(outgoing.Count(), 1) << "the video channel also asks to leave demon mode";
    // A popped message belongs to the caller, so the test deletes it after looking at its type.
    Message* message = outgoing.Pop();
    EXPECT_NE(dynamic_cast<ExitDemonModeMessage*>(message), nullptr);
    delete message;

    openedPages.clear();
    // Page 0's link button is hidden and gets a click flag as well; still the campaign tutorial is
    // the one page opened.
    clickInOneFrame({menu->Pages[1]->LinkButton, menu->Pages[0]->LinkButton});
    EXPECT_EQ(openedPages, std::vector<std::string>{WebPages::kCampaignTutorial});
    h.app.host.reset();
}

TEST_F(ModeSelectorTest, OnlyTheCampaignPageHasALinkButtonBesideItsAction) {
    EXPECT_TRUE(menu->Pages[0]->LinkButton->Hidden);
    EXPECT_TRUE(menu->Pages[2]->LinkButton->Hidden);
    const LabelButton* link = menu->Pages[1]->LinkButton;
    const LabelButton* action = menu->Pages[1]->ActionButton;
    EXPECT_FALSE(link->Hidden);
    EXPECT_EQ(link->Caption, "VIDEO TUTORIAL");
    // Positions are centres, so half a width is taken off or added to reach the facing edges. The
    // link button stands on the left, and a swapped order would give a negative gap.
    const float gap =
        (action->transform.position.x - action->Width / 2) - (link->transform.position.x + link->Width / 2);
    EXPECT_FLOAT_EQ(gap, 10.0f);
    EXPECT_FLOAT_EQ(link->transform.position.y, action->transform.position.y);
}

// A button's box in its parent's frame.
Bounds BoxOf(const LabelButton* button) {
    const float x = button->transform.position.x;
    const float y = button->transform.position.y;
    return {x - button->Width / 2, y - button->Height / 2, x + button->Width / 2, y + button->Height / 2};
}

bool Overlap(const Bounds& a, const Bounds& b) {
    // The comparisons are strict, so boxes that share an edge do not overlap: x from 0 to 10 and
    // from 10 to 20 fails at 10 < 10. This lets areas of the layout touch.
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// At the smallest window the layout tests use, at 1280 x 720 and at 1920 x 1080: header, footer, tabs and pages
// keep apart, and on every page the title, author line and buttons keep apart inside the page.
TEST_F(ModeSelectorTest, NoTwoBoxesOverlapFromTheSmallestWindowUp) {
    const struct {
        int width, height;
    } windows[] = {{640, 360}, {1280, 720}, {1920, 1080}};
    for (const auto& window : windows) {
        h.window.Resize(window.width, window.height);
        // The layout follows the new window size in the next frame, so the boxes are read only
        // after this step.
        h.Step();
        SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height));
        struct Box {
            std::string name;
            Bounds box;
        };
        // Holds the boxes that are there whichever page is shown. They are tested against every
        // page and, at the end, against each other; the pages are not tested against one another.
        std::vector<Box> screen = {{"header", menu->HeaderRect}, {"footer", menu->FooterRect}};
        for (size_t i = 0; i < menu->Tabs.size(); ++i) {
            screen.push_back({"tab " + std::to_string(i), menu->Tabs[i]->TabRect});
        }
        for (const GameModeScreen* page : menu->Pages) {
            const std::string mode = " of page " + std::to_string(page->ModeId);
            for (size_t i = 0; i < screen.size(); ++i) {
                EXPECT_FALSE(Overlap(screen[i].box, page->PageRect)) << screen[i].name << " and the page" << mode;
            }
            // The description's box reaches down behind the buttons (its text runs from the top, a few lines), so
            // it is checked against the title and the author line only.
            EXPECT_FALSE(Overlap(page->DescriptionRect, page->TitleRect)) << "description and title" << mode;
            EXPECT_FALSE(Overlap(page->DescriptionRect, page->AuthorRect)) << "description and author" << mode;
            std::vector<Box> boxes = {{"title", page->TitleRect},
                                      {"author line", page->AuthorRect},
                                      {"action button", BoxOf(page->ActionButton)}};
            // A hidden link button is left out, so its box is free to lie anywhere.
            if (!page->LinkButton->Hidden) {
                boxes.push_back({"link button", BoxOf(page->LinkButton)});
            }
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Bounds& b = boxes[i].box;
                // The limits are inclusive: a box may lie against the page's edge but not reach
                // past it.
                EXPECT_TRUE(b.x0 >= page->PageRect.x0 && b.x1 <= page->PageRect.x1 && b.y0 >= page->PageRect.y0 &&
                            b.y1 <= page->PageRect.y1)
                    << boxes[i].name << mode << " inside its page";
                // Starting at i + 1 visits each pair once and never compares a box with itself.
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    EXPECT_FALSE(Overlap(b, boxes[j].box)) << boxes[i].name << " and " << boxes[j].name << mode;
                }
            }
        }
        for (size_t i = 0; i < screen.size(); ++i) {
            for (size_t j = i + 1; j < screen.size(); ++j) {
                EXPECT_FALSE(Overlap(screen[i].box, screen[j].box)) << screen[i].name << " and " << screen[j].name;
            }
        }
    }
}

TEST(ModeSelectorText, ClockAndCaptionsInCapitals) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so month 2 is March. Hour 15 becomes 03 PM
    // on the 12-hour clock, and single digits get a leading zero.
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 2;
    time.tm_hour = 15;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(FormatMenuClock(time), "MAR 02, 2024 03:05:09 PM");
    // A hex escape takes in every hex digit that follows it. Here it ends at the t, but a letter
    // from a to f in that place would become part of the escape.
    EXPECT_EQ(ToUpperAscii("Urban \xE9tude 3b"), "URBAN \xE9TUDE 3B") << "bytes above 127 stay as they are";
    // The known ids are 0 to 2; one past either end gives null rather than a neighbouring entry.
    EXPECT_EQ(FindGameModeInfo(3), nullptr);
    EXPECT_EQ(FindGameModeInfo(-1), nullptr);
}

TEST_F(ModeSelectorTest, EnginePreviewIsSilentAndRunsOnlyWhileShown) {
    ASSERT_NE(menu->PreviewHost, nullptr);
    EXPECT_EQ(menu->PreviewHost->GetSynthesizer(), nullptr) << "no audio output, no synthesiser";
    const uint64_t before = menu->PreviewHost->GetTargetClock();
    // The clock counts nanoseconds, hence the factor 1e-9. At 60 frames a second, 600 frames are
    // 10 s, so the preview host advances by 0.5 s.
    h.Step(600);
    const uint64_t shown = menu->PreviewHost->GetTargetClock();
    EXPECT_NEAR(static_cast<double>(shown - before) * 1e-9, 600 * uitest::UiHarness::kFrame * 0.05, 1e-6)
        << "a twentieth of real time";
    // After so many frames an untaken queue would have grown long; at most one waiting entry shows
    // that it is emptied as the frames run.
    EXPECT_LE(menu->PreviewHost->GetChannel().OutputQueue().PendingCount(), 1u) << "the host's output is taken";
    EXPECT_LE(menu->PreviewEngine->stateChannel.PendingCount(), 1u);
    EXPECT_GT(menu->PreviewEngine->stateChannel.InterpolatedRecord().engineSpeed, 0.0)
        << "the starter turns the preview engine";

    menu->Hidden = true;
    // Compared exactly with the value read before hiding, so not even the first hidden frame may
    // advance the clock.
    h.Step(60);
    EXPECT_EQ(menu->PreviewHost->GetTargetClock(), shown);
}

TEST_F(ModeSelectorTest, GeneratorPreviewTurnsOnceASecondAtFullBlurWhileShown) {
    GeneratorVisualization* generator = menu->GeneratorPreview;
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->transform.scale.x, 1.25f);
    const double before = generator->RotorAngle;
    h.Step(15);
    // The angle wraps within a turn, so the plain difference can be off by a full one: from 6.0 to
    // 1.288 it is -4.712, and the remainder turns this into 1.571, a quarter turn. This works for
    // less than half a turn, so the number of frames must stay small.
    const double turned = std::remainder(generator->RotorAngle - before, 2.0 * std::numbers::pi);
    EXPECT_NEAR(turned, 15 * uitest::UiHarness::kFrame * 2.0 * std::numbers::pi, 1e-6) << "a quarter turn";
    EXPECT_EQ(generator->Speed, 60.0);
    EXPECT_LT(std::abs(generator->RotorAngle), 2.0 * std::numbers::pi) << "the angle is kept within a turn";

    menu->Hidden = true;
    // Read after hiding but before the next frame, so the equality below covers every hidden
    // frame.
    const double hidden = generator->RotorAngle;
    h.Step(10);
    EXPECT_EQ(generator->RotorAngle, hidden);
}

} // namespace
