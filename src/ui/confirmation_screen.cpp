// Confirmation side screen: layout and the two answers.
#include "ui/confirmation_screen.h"

#include "app/game_application.h"
#include "ui/label_button.h"
#include "ui/menu_layout.h"
#include "ui/text_label.h"

#include <algorithm>

// Builds and lays out a message above two buttons and reports which one was clicked. OnInitialize
// creates the children that the other methods dereference unchecked, so it has to run first.
// Update then recomputes the layout from ContentRect on each call, and Render refreshes the
// caption and the message colour.
void ConfirmationScreen::OnInitialize() {
    InitializeScreen("ARE YOU SURE?");
    ActionButton = AddChild<LabelButton>();
    ActionButton->FrameThickness = 1.0f;
    CancelButton = AddChild<LabelButton>();
    CancelButton->Caption = "CANCEL";
    CancelButton->FrameThickness = 1.0f;
    Message = AddChild<TextLabel>();
    Message->WordWrap = true;
    Message->LayoutMode = TextLabel::kJustified;
    Message->LineSpacing = 1.9f;
}

void ConfirmationScreen::Update(float dt) {
    SideScreen::Update(dt);
    const Bounds& r = ContentRect;
    const float w = r.Width();
    const float h = r.Height();
    const float margin = 20.0f * GetEffectiveSizeScale();

    // The two buttons share the right half of the bottom fifth; each keeps its left edge.
    const Bounds band = r.VerticalSlice(0.0f, 0.2f);
    auto fitButton = [&](LabelButton* button, float left, float right) {
        Bounds cell = Bounds{left, band.y0, right, band.y1}.Inset(0.0f, margin);
        // Trimming only the right side leaves a gap of one margin after each button. If a quarter
        // of the width is 15 and the margin 20, the edge stops at left and the cell has zero width
        // instead of a negative one.
        cell.x1 = std::max(right - margin, left);
        button->FitToRect(RoundEdges(cell), 0.0f, 0.0f, 1.0f);
    };
    fitButton(CancelButton, r.x0 + 0.5f * w, r.x0 + 0.75f * w);
    fitButton(ActionButton, r.x0 + 0.75f * w, r.x1);

    const Bounds across = r.Inset(margin, 0.0f);
    const float bottom = r.y0 + 0.25f * h;
    // With a content height of 40 at scale 1, the top would land at -10, below the bottom at 10,
    // so it is held at 10.
    const float top = std::max(r.y1 - 50.0f * GetEffectiveSizeScale(), bottom);
    PlaceLabelInBox(Message, {across.x0, bottom, across.x1, top});
    Message->TextRenderer = app->GetUiTextRenderer();
    Message->SetTextHeight(0.75f * GetTitleHeight());
}

void ConfirmationScreen::Render() {
    SideScreen::Render();
    ActionButton->Caption = ActionCaption;
    Message->Color = app->GetColor(2);
    Message->Opacity = 0.95f;
}

bool ConfirmationScreen::WasCancelClicked() {
    return IsClicked(*CancelButton);
}

bool ConfirmationScreen::WasConfirmClicked() {
    return IsClicked(*ActionButton);
}
