// Confirmation screens: the panel's layout at a known size, the default action caption and the two answers.
#include "menu_test_support.h"
#include "ui/confirmation_screen.h"
#include "ui/text_label.h"

#include <gtest/gtest.h>

namespace {

using uitest::SideScreenRig;

TEST(ConfirmationScreen, LaysOutA400By500PanelAtScaleOne) {
    SideScreenRig<ConfirmationScreen> rig(400.0f, 500.0f);
    ConfirmationScreen* s = rig.screen;
    EXPECT_EQ(s->ContentRect, (Bounds{-200.0f, -250.0f, 200.0f, 200.0f}));
    EXPECT_FLOAT_EQ(s->Title->TextHeight, 25.0f);
    EXPECT_FLOAT_EQ(s->Title->transform.position.x, -180.0f) << "20 px in from the left edge";
    EXPECT_FLOAT_EQ(s->Title->transform.position.y, 200.0f) << "50 px below the top";
    // Cells 200..300 and 300..400 px from the left edge, right edges moved in by 20, band 90 px high.
    EXPECT_FLOAT_EQ(s->CancelButton->Width, 80.0f);
    EXPECT_FLOAT_EQ(s->CancelButton->Height, 50.0f);
    EXPECT_FLOAT_EQ(s->CancelButton->transform.position.x, 40.0f);
    EXPECT_FLOAT_EQ(s->ActionButton->Width, 80.0f);
    EXPECT_FLOAT_EQ(s->ActionButton->transform.position.x, 140.0f);
    EXPECT_FLOAT_EQ(s->ActionButton->transform.position.y, -205.0f);
    EXPECT_EQ(s->ActionButton->Caption, "EXIT") << "the caption when the owner sets none";
    EXPECT_FLOAT_EQ(s->Message->TextHeight, 18.75f);
}

TEST(ConfirmationScreen, ReportsTheClickedAnswerButNeverADisabledAction) {
    SideScreenRig<ConfirmationScreen> rig;
    ConfirmationScreen* s = rig.screen;
    bool cancelled = false;
    bool confirmed = false;
    // A click on the button, the answers polled in the frame of the release, while the flags are up.
    auto click = [&](LabelButton* button) {
        cancelled = false;
        confirmed = false;
        uitest::PointAt(rig.ui, button);
        rig.ui.PressMouse();
        rig.ui.Step();
        rig.ui.ReleaseMouse();
        rig.ui.StepWith([&] {
            cancelled = cancelled || s->WasCancelClicked();
            confirmed = confirmed || s->WasConfirmClicked();
        });
    };
    click(s->CancelButton);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(confirmed);

    s->ActionButton->Disabled = true;
    click(s->ActionButton);
    EXPECT_FALSE(confirmed);
    EXPECT_FALSE(cancelled);

    s->ActionButton->Disabled = false;
    click(s->ActionButton);
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(cancelled);
}

} // namespace
