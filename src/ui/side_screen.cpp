// Side screens of the pause menu: fade, panel and title.
#include "ui/side_screen.h"

#include "app/game_application.h"
#include "ui/menu_layout.h"
#include "ui/text_label.h"

// Fades a side screen in and out and places its panel and title. InitializeScreen replaces the
// constructor's provisional fade range with 0..1 and creates Title. Update and Render dereference
// Title, so a screen that overrides OnInitialize has to call InitializeScreen before its first
// frame.
SideScreen::SideScreen(bool staysOpen) : StaysOpen(staysOpen) {
    OpenAmount.Init(0.0f, 0.5f, -FLT_MAX, FLT_MAX);
}

void SideScreen::InitializeScreen(std::string_view title) {
    OpenAmount.Init(0.0f, 0.05f, 0.0f, 1.0f);
    Title = AddChild<TextLabel>();
    Title->SetText(title);
}

void SideScreen::OnInitialize() {
    InitializeScreen({});
}

void SideScreen::Update(float dt) {
    OpenAmount.Update(dt, IsOpen ? 1.0f : 0.0f);
    Opacity = OpenAmount.value;
    const Bounds panel{-Width / 2, -Height / 2, Width / 2, Height / 2};
    ContentRect = panel.VerticalSlice(0.0f, 0.9f);
    const float t = GetEffectiveSizeScale();
    Title->TextRenderer = app->GetUiTextRenderer();
    Title->SetTextHeight(GetTitleHeight());
    // With Height 600 the title sits at y = -300 + 540 = 240, where the content area ends.
    Title->transform.SetPosition({-Width / 2 + 20.0f * t, -Height / 2 + 0.9f * Height, 0.0f, 1.0f});
}

void SideScreen::Render() {
    DrawMenuPanel(this, Width, Height);
    Title->Opacity = 0.95f;
    Title->Color = app->GetColor(2);
}
