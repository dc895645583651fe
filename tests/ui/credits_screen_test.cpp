// The rolling credits on the headless harness: the table's structure, the label pool, the timing of the roll
// and the closing message, scaling with the screen height, and the restart after hiding.
#include "ui_harness.h"

#include "ui/credits_screen.h"
#include "ui/text_label.h"

#include <algorithm>

namespace {

using uitest::UiHarness;

class CreditsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        credits = h.Create<CreditsScreen>();
        credits->ScreenSpace = true;
    }
    // Runs the roll to the given time in frames of 0.1 s.
    void RunTo(float seconds) {
        while (credits->Time + 0.05f < seconds) {
            h.Step(1, 0.1f);
        }
    }
    bool AnyLineVisible() const {
        return std::any_of(credits->ActiveLabels.begin(), credits->ActiveLabels.end(),
                           [](const TextLabel* label) { return label->Opacity > 0.0f; });
    }

    UiHarness h;
    CreditsScreen* credits = nullptr;
};

TEST_F(CreditsScreenTest, TableHasTheFixedStructureAndSpacersTakeNoLabels) {
    const auto textLines = std::count_if(credits->Lines.begin(), credits->Lines.end(),
                                         [](const CreditLine& line) { return !line.IsSpacer; });
    EXPECT_EQ(textLines, 11 + CreditsScreen::kTesterCount + CreditsScreen::kSupporterCount);
    EXPECT_EQ(credits->ContentHeight, -31372.0f);
    // Supporters: pairs on one row, even names on the left.
    const CreditLine* supporters = &credits->Lines[credits->Lines.size() - 2 - CreditsScreen::kSupporterCount];
    EXPECT_EQ(supporters[0].X, -200.0f);
    EXPECT_EQ(supporters[1].X, 200.0f);
    EXPECT_EQ(supporters[0].Y, supporters[1].Y);
    EXPECT_EQ(supporters[2].Y, supporters[0].Y - 24.0f);

    h.Step();
    ASSERT_EQ(credits->ActiveLabels.size(), static_cast<size_t>(CreditsScreen::kLabelCount));
    EXPECT_TRUE(credits->LabelPool.empty());
    for (const TextLabel* label : credits->ActiveLabels) {
        EXPECT_FALSE(label->Text.empty());
    }
    EXPECT_EQ(credits->ActiveLabels.front()->Text, "THE");
}

TEST_F(CreditsScreenTest, RollEndsWithTheClosingMessageAndRestartsWhenShownAgain) {
    RunTo(60.0f);
    EXPECT_TRUE(AnyLineVisible());
    EXPECT_GT(credits->NextLine, 1000u) << "labels are recycled as lines leave the top";
    RunTo(150.0f);
    EXPECT_FALSE(AnyLineVisible()) << "only the closing message is left";
    EXPECT_NEAR(credits->ThankYouLabel->Opacity, 1.0f, 1e-6f);
    EXPECT_FALSE(credits->IsFinished());
    RunTo(153.9f);
    EXPECT_FALSE(credits->IsFinished());
    RunTo(154.05f);
    EXPECT_TRUE(credits->IsFinished());

    credits->Hidden = true;
    h.Step();
    EXPECT_EQ(credits->Time, 0.0f);
    EXPECT_TRUE(credits->ActiveLabels.empty());
    EXPECT_EQ(credits->LabelPool.size(), static_cast<size_t>(CreditsScreen::kLabelCount));
    credits->Hidden = false;
    h.Step();
    EXPECT_FALSE(credits->IsFinished());
    EXPECT_EQ(credits->ActiveLabels.front()->Text, "THE") << "every showing starts from the top";
}

TEST_F(CreditsScreenTest, LinesScaleWithTheScreenHeightAndTheRollKeepsItsLength) {
    h.window.OnResizeWindow(3840, 2160);
    h.Step();
    EXPECT_EQ(credits->ScrollFrame.scale.y, 2.0f);
    EXPECT_EQ(credits->ThankYouLabel->transform.scale.y, 1.0f) << "the closing message is not scaled";
    RunTo(144.0f);
    // The end of the table has reached the screen's centre.
    const float endY = credits->ScrollFrame.position.y + credits->ContentHeight * 2.0f;
    EXPECT_NEAR(endY, 0.0f, 30.0f);
}

} // namespace
