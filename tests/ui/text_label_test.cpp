// Text labels: layout only on change, which height changes re-lay out, a zero height, anchor offsets, the timed
// label's countdown and fitting the boxed label.
#include "ui/text_label.h"
#include "ui_harness.h"

#include <gtest/gtest.h>

namespace {

// A glyph no layout produces: while it stays in a label's list, the label has not been laid out again.
constexpr int16_t kMarker = '#';

// Appended at the back because StillMarked looks only at the last item. The marker is drawn like a
// real glyph until a layout drops it or the test pops it.
void Mark(TextLabel* label) {
    GlyphInstance marker;
    marker.character = kMarker;
    label->Instances.items.push_back(marker);
}

// An empty list counts as unmarked, and the check also has to come first because back() on an
// empty list is undefined.
bool StillMarked(const TextLabel* label) {
    return !label->Instances.items.empty() && label->Instances.items.back().character == kMarker;
}

struct TextLabelFixture : ::testing::Test {
    // Create only queues the label, so the mode, box and text are all in place before the first
    // Step can lay it out. Callers may still change fields such as WordWrap or the height before
    // that Step.
    TextLabel* MakeLabel(int32_t mode, const char* text) {
        TextLabel* label = ui.Create<TextLabel>();
        label->LayoutMode = mode;
        label->BoxWidth = 0.05f;
        label->BoxHeight = 0.02f;
        label->SetText(text);
        return label;
    }
    uitest::UiHarness ui;
};

TEST_F(TextLabelFixture, SameTextTwiceLaysOutOnce) {
    TextLabel* label = MakeLabel(TextLabel::kSingleLine, "AB");
    ui.Step();
    ASSERT_EQ(label->Instances.items.size(), 2u);
    Mark(label);
    label->SetText("AB");
    // Two frames, so that a layout put off to a later frame would also remove the marker.
    ui.Step(2);
    EXPECT_TRUE(StillMarked(label));
    label->SetText("ABC");
    ui.Step();
    EXPECT_EQ(label->Instances.items.size(), 3u);
}

TEST_F(TextLabelFixture, HeightChangesRelayOutOnlyWhereTheWrapWidthDependsOnThem) {
    struct Case {
        const char* what;
        int32_t mode;
        bool wordWrap;
        bool relaidOut;
    };
    // Only the wrapped and justified cases expect a new layout. Plain centred, right-aligned and
    // single-line text keeps its glyph list and must still be drawn larger. Ragged wrap is the
    // single-line mode with WordWrap on.
    const Case cases[] = {{"centred lines", TextLabel::kCentered, false, false},
                          {"right-aligned lines", TextLabel::kRightAligned, false, false},
                          {"single line", TextLabel::kSingleLine, false, false},
                          {"ragged wrap", TextLabel::kSingleLine, true, true},
                          {"justified", TextLabel::kJustified, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextLabel* label = MakeLabel(c.mode, "AB CD");
        label->WordWrap = c.wordWrap;
        ui.Step();
        // Read before Mark, while the last drawn glyph still belongs to the text.
        const float before = ui.DrawnGlyphs().back().size;
        Mark(label);
        label->SetTextHeight(2 * label->TextHeight);
        ui.Step();
        EXPECT_EQ(StillMarked(label), !c.relaidOut);
        if (StillMarked(label)) {
            label->Instances.items.pop_back(); // the marker is drawn too; take it back out
        }
        // DrawnGlyphs covers only the last frame, so one more frame without the marker makes
        // back() a text glyph again, comparable with the size read before.
        ui.Step();
        EXPECT_FLOAT_EQ(ui.DrawnGlyphs().back().size, 2 * before) << "the drawn text grows either way";
        // The cases share one harness, and a label left alive would go on writing glyphs into the
        // frame that the next case reads.
        label->Delete();
    }
}

TEST_F(TextLabelFixture, ZeroHeightDrawsNothingAndLaysOutOnceItIsPositive) {
    TextLabel* label = MakeLabel(TextLabel::kCentered, "AB");
    // Set before the first Step, so the zero height meets a label that has never been laid out.
    label->SetTextHeight(0.0f);
    ui.Step();
    EXPECT_TRUE(label->Instances.items.empty());
    EXPECT_TRUE(ui.DrawnGlyphs().empty());
    label->SetTextHeight(0.003f); // a centred label does not ask for a layout on a height change itself
    ui.Step();
    // Two items show that the layout owed since SetText stayed due through the zero-height frame
    // instead of being used up by it.
    EXPECT_EQ(label->Instances.items.size(), 2u);
    EXPECT_EQ(ui.DrawnGlyphs().size(), 2u);
}

TEST_F(TextLabelFixture, AnchorOffsets) {
    TextLabel* label = ui.Create<TextLabel>();
    const float th = label->TextHeight;
    struct Case {
        int32_t mode;
        float boxWidth, boxHeight;
        ::Anchor anchor;
        float x, y;
    };
    // With a zero box the offset is zero whatever the anchor. Otherwise x is the alignment point's
    // distance from the anchor, and y runs from the anchor to the box top, less one text height.
    // Centred in a 0.1 x 0.02 box with a centre anchor: x = 0.05 - 0.05 = 0, y = 0.02 - 0.01 - th
    // = 0.01 - th. The unknown mode 9 leaves out the box height and gives just -th.
    const Case cases[] = {
        {TextLabel::kSingleLine, 0, 0, AnchorCenter, 0, 0},
        {TextLabel::kCentered, 0, 0, AnchorTopRight, 0, 0},
        {TextLabel::kRightAligned, 0, 0, AnchorBottom, 0, 0},
        {TextLabel::kJustified, 0, 0, AnchorLeft, 0, 0},
        {TextLabel::kRightAligned, 0.1f, 0.02f, {0, 0}, 0.1f, 0.02f - th},
        {TextLabel::kCentered, 0.1f, 0.02f, AnchorCenter, 0, 0.01f - th},
        {TextLabel::kSingleLine, 0.1f, 0.02f, AnchorTopRight, -0.1f, -th},
        {TextLabel::kJustified, 0.1f, 0, AnchorRight, -0.1f, 0} /* no height: the first line is not lowered */,
        {9, 0.1f, 0.02f, {0, 0}, 0, -th},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", box " << c.boxWidth << " x " << c.boxHeight);
        label->LayoutMode = c.mode;
        label->BoxWidth = c.boxWidth;
        label->BoxHeight = c.boxHeight;
        label->Anchor = c.anchor;
        const koMath::Vector offset = label->GetAnchorOffset();
        // An absolute tolerance, because several expected values are zero and EXPECT_FLOAT_EQ
        // would reject a tiny rounding residue there.
        EXPECT_NEAR(offset.x, c.x, 1e-7f);
        EXPECT_NEAR(offset.y, c.y, 1e-7f);
    }
}

TEST_F(TextLabelFixture, TimedLabelIsDueAtOnceThenOncePerPeriod) {
    auto* timed = ui.Create<TimedUpdateLabel>();
    ASSERT_NE(timed->ChildLabel, nullptr);
    EXPECT_EQ(timed->ChildLabel->parent, timed);
    // Half of a 1/60 s period: after the label is consumed in frame 0, one step is too short and
    // the second makes it due again, hence frames 0, 2 and 4.
    const float half = 1.0f / 120.0f;
    std::vector<bool> due;
    for (int frame = 0; frame < 5; ++frame) {
        ui.Step(1, half);
        due.push_back(timed->IsDue());
        if (timed->IsDue()) {
            timed->Armed = false; // consumed: the owner rewrites the text
        }
    }
    EXPECT_EQ(due, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(TextLabelFixture, BoxedLabelFitsToARectangle) {
    auto* label = ui.Create<Label>();
    // The rectangle runs from (0, 0) to (0.02, 0.004). The last argument raises the height to
    // 0.01, but the position stays at the rectangle's own centre, (0.01, 0.002), so the taller box
    // overhangs it equally above and below.
    label->FitToRect({0.0f, 0.0f, 0.02f, 0.004f}, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(label->Width, 0.02f);
    EXPECT_FLOAT_EQ(label->Height, 0.01f) << "the minimum beats the rectangle";
    EXPECT_FLOAT_EQ(label->TextSize, 0.0035f);
    EXPECT_FLOAT_EQ(label->transform.position.x, 0.01f);
    EXPECT_FLOAT_EQ(label->transform.position.y, 0.002f);
    label->Text = "AB";
    ui.Step();
    EXPECT_EQ(ui.DrawnGlyphs().size(), 2u);
    EXPECT_EQ(ui.QueuedDraws(kDefaultDrawLayer), 3) << "box and outline as one shape, one draw per glyph";
}

} // namespace
