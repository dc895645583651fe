// The PAUSED page: buttons, title and panel.
#include "ui/pause_main_screen.h"

#include "app/game_application.h"
#include "ui/grid_layout.h"
#include "ui/label_button.h"
#include "ui/menu_layout.h"
#include "ui/text_label.h"

#include <algorithm>

void PauseMainScreen::OnInitialize() {
    LabelButton** buttons[] = {&ResumeButton,   &MainMenuButton, &SettingsButton,
                               &ControlsButton, &ResetButton,    &ExitButton};
    const char* captions[] = {"RESUME", "MAIN MENU", "SETTINGS", "CONTROLS", "RESET", "EXIT"};
    // Member addresses and captions are paired by index, and the bound counts the buttons alone,
    // so both arrays must keep the same order and length.
    for (size_t i = 0; i < std::size(buttons); ++i) {
        LabelButton* button = AddChild<LabelButton>();
        button->Caption = captions[i];
        button->FrameThickness = 1.0f;
        *buttons[i] = button;
    }
    ResumeButton->ClickSound = kSilentSoundGroup;
    Title = AddChild<TextLabel>();
    Title->SetText("PAUSED");
    Title->LayoutMode = TextLabel::kCentered;
}

void PauseMainScreen::Update(float dt) {
    const float t = GetEffectiveSizeScale();
    const Bounds page{-Width / 2, -Height / 2, Width / 2, Height / 2};
    Bounds area = page.VerticalSlice(0.0f, 0.75f);
    area.y0 = std::min(area.y0 + 10.0f * t, area.y1);
    const GridLayout rows{1, 5};

    // The null entry keeps row 2 free for the two half-width buttons placed below.
    LabelButton* fullRows[] = {ResumeButton, MainMenuButton, nullptr, ResetButton, ExitButton};
    for (int32_t row = 0; row < 5; ++row) {
        if (fullRows[row] != nullptr) {
            const Bounds cell = rows.GetCellRect(area, 0.0f, static_cast<float>(row)).Inset(20.0f * t, 10.0f * t);
            fullRows[row]->FitToRect(RoundEdges(cell), 200.0f * t, 20.0f * t, 1.0f);
        }
    }
    // SETTINGS and CONTROLS share the middle row, 20 px apart.
    const Bounds shared = rows.GetCellRect(area, 0.0f, 2.0f).Inset(0.0f, 10.0f * t);
    const float mid = shared.CenterX();
    Bounds settings = shared;
    // At scale 1 a row from -200 to 200 gives SETTINGS -180 to -10 and CONTROLS 10 to 180. The min
    // and max calls matter on a very narrow page: both rectangles then shrink to zero width at the
    // middle instead of turning inside out.
    settings.x0 = std::min(shared.x0 + 20.0f * t, mid);
    settings.x1 = std::max(mid - 10.0f * t, settings.x0);
    Bounds controls = shared;
    controls.x1 = std::max(shared.x1 - 20.0f * t, mid);
    controls.x0 = std::min(mid + 10.0f * t, controls.x1);
    SettingsButton->FitToRect(RoundEdges(settings), 100.0f * t, 20.0f * t, 1.0f);
    ControlsButton->FitToRect(RoundEdges(controls), 100.0f * t, 20.0f * t, 1.0f);

    const Bounds band = page.VerticalSlice(0.75f, 1.0f);
    Title->TextRenderer = app->GetUiTextRenderer();
    Title->SetTextHeight(band.Height() / 2);
    // Lowering the position by a quarter of the band is half the text height: in a 100 px band the
    // text is 50 px high and is placed 25 px below the centre.
    Title->transform.SetPosition({band.CenterX(), band.CenterY() - band.Height() / 4, 0.0f, 1.0f});
}

void PauseMainScreen::Render() {
    DrawMenuPanel(this, Width, Height);
    // The palette is read again on each draw, so a changed colour reaches the title without any
    // notification.
    Title->Color = app->GetColor(2);
    Title->Opacity = 0.95f;
}
