// The pause menu: tree, per-frame logic and layout, backdrop.
//
// Sections: tree | layout | frame | backdrop
#include "ui/pause_menu.h"

#include "app/game_application.h"
#include "app/game_mode.h"
#include "graphics/geometry_generator.h"
#include "kos_key_codes.h"
#include "ui/confirmation_screen.h"
#include "ui/controls_screen.h"
#include "ui/credits_screen.h"
#include "ui/label_button.h"
#include "ui/menu_layout.h"
#include "ui/mode_selector.h"
#include "ui/pause_main_screen.h"
#include "ui/settings_screen.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int32_t kNoModeId = 3;

// The screen's place in the list is the index it is opened by, so the order of these calls
// matters.
void AddConfirmation(GameObject* page, const char* title, const char* message, const char* action,
                     std::vector<SideScreen*>* screens) {
    auto* screen = page->AddChild<ConfirmationScreen>();
    screen->Title->SetText(title);
    screen->Message->SetText(message);
    screen->ActionCaption = action;
    screens->push_back(screen);
}

} // namespace

// ---- Tree ----

PauseMenu::PauseMenu() {
    Visibility.Init(0.0f, 0.5f, -FLT_MAX, FLT_MAX);
}

void PauseMenu::OnInitialize() {
    // The menu is used while the application is paused, so its own fades, layout and clicks have
    // to go on then.
    RunsWhilePaused = true;
    ScreenSpace = true;
    Visibility.Init(1.0f, 0.1f, 0.0f, 1.0f);

    MainScreen = AddChild<PauseMainScreen>();
    MainMenu = AddChild<ModeSelector>();
    Credits = AddChild<CreditsScreen>();

    // The order of the four additions must match kSettings, kControls, kGameReset and kExit,
    // because OpenSideScreen indexes this list and HandleRequests compares it with those
    // constants.
    SideScreens.push_back(MainScreen->AddChild<SettingsScreen>());
    SideScreens.push_back(MainScreen->AddChild<ControlsScreen>());
    AddConfirmation(MainScreen, "GAME RESET",
                    "This will reset the current game mode to its initial state and all progress will be lost. "
                    "Your Steam achievements and stats will not be affected.",
                    "RESET", &SideScreens);
    AddConfirmation(MainScreen, "EXIT",
                    "You are about to exit Varnholt. Your progress is saved and you can pick up where you left off "
                    "later.",
                    "EXIT", &SideScreens);
    // The button pointers are copied here, so the page must have created its buttons before this
    // point.
    SideScreenButtons = {{MainScreen->SettingsButton, kSettings},
                         {MainScreen->ControlsButton, kControls},
                         {MainScreen->ResetButton, kGameReset},
                         {MainScreen->ExitButton, kExit}};

    SlideOpen.Configure(SpringFollower::Bounded(14.706067, 0.1, 0.0, 1.0, 0.0));
    SlideOpen.target = 0.0;
    MainMenuFade.Reset(true, 1.5f);
    CreditsFade.Reset(false, 2.0f);
    // This follower holds a pixel offset rather than a fraction, hence no practical bounds: it
    // grows with the screen index and the page height.
    StackScroll.Configure(SpringFollower::Bounded(1.5, 0.5, -DBL_MAX, DBL_MAX, 1.0));
}

// An index outside the list gives null, so callers need to test only the pointer.
SideScreen* PauseMenu::GetOpenSideScreen() const {
    if (OpenSideScreen < 0 || OpenSideScreen >= static_cast<int32_t>(SideScreens.size())) {
        return nullptr;
    }
    return SideScreens[static_cast<size_t>(OpenSideScreen)];
}

// ---- Layout ----

Bounds PauseMenu::PanelRect(float screenWidth, float screenHeight) {
    const Bounds screen{-screenWidth / 2, -screenHeight / 2, screenWidth / 2, screenHeight / 2};
    // A 2560 x 1440 screen gives 512 x 576 px here, before the minimum and the height cap are
    // applied.
    Bounds panel = screen.HorizontalSlice(0.4f, 0.6f).VerticalSlice(0.3f, 0.7f);
    const float half = kPanelMinimum / 2;
    panel = {std::min(panel.x0, -half), std::min(panel.y0, -half), std::max(panel.x1, half), std::max(panel.y1, half)};
    return panel.FitHeight(0.0f, kPanelMaxHeight, AnchorCenter);
}

float PauseMenu::FitScale(float screenWidth, float screenHeight) {
    const Bounds panel = PanelRect(screenWidth, screenHeight);
    const Bounds screen{-screenWidth / 2, -screenHeight / 2, screenWidth / 2, screenHeight / 2};
    const Bounds available = screen.Inset(kScreenMargin, kScreenMargin);
    // The floor of 1 px keeps the divisions below valid when the window is smaller than its
    // margins.
    const float availableWidth = std::max(available.Width(), 1.0f);
    const float availableHeight = std::max(available.Height(), 1.0f);
    const float groupWidth = kGroupWidth * panel.Width();
    if (groupWidth <= availableWidth && panel.Height() <= availableHeight) {
        return 1.0f;
    }
    // The tighter direction decides. A group 1500 px wide with 1200 px available has a ratio of
    // 1.25 and gives 0.8; a height ratio of 1.1 is then covered too. At least one ratio exceeds 1
    // here, so the result stays below 1.
    return 1.0f / std::max(groupWidth / availableWidth, panel.Height() / availableHeight);
}

// ---- Frame ----

void PauseMenu::OpenOrClose(int32_t index, float stackStep) {
    if (OpenSideScreen == kNoSideScreen) {
        // From none the stack jumps to the chosen screen; only the page slides.
        StackScroll.velocity = 0.0;
        StackScroll.position = StackScroll.target = -index * static_cast<double>(stackStep);
    }
    // Choosing the open screen again closes it. Choosing another one while a screen is open skips
    // the jump above, so the stack scrolls from one to the other.
    OpenSideScreen = (index == OpenSideScreen) ? static_cast<int32_t>(kNoSideScreen) : index;
    if (SideScreen* open = GetOpenSideScreen()) {
        open->OnOpen();
    }
}

// The followers advance first, then the layout uses their values, and HandleRequests runs before
// the opacities are written. A fade target set there therefore moves its fade from the next frame
// on.
void PauseMenu::Update(float dt) {
    Visibility.Update(dt, VisibleTarget ? 1.0f : 0.0f);
    SlideOpen.Update(dt);
    StackScroll.Update(dt);
    MainMenuFade.Update(dt);
    CreditsFade.Update(dt);
    Opacity = Visibility.value;

    if (SideScreen* open = GetOpenSideScreen(); open != nullptr && open->WasCancelClicked()) {
        OpenSideScreen = kNoSideScreen;
    }

    // The page, scaled so that it and a side screen twice its width fit beside each other.
    const float screenWidth = static_cast<float>(app->GetScreenWidth());
    const float screenHeight = static_cast<float>(app->GetScreenHeight());
    const float a = FitScale(screenWidth, screenHeight);
    const Bounds unscaled = PanelRect(screenWidth, screenHeight);
    const float cx = unscaled.CenterX();
    const float cy = unscaled.CenterY();
    // The edges are scaled about the panel's own centre and then rounded, so the page size and all
    // distances derived from it start from whole pixels.
    const Bounds panel = RoundEdges({cx + (unscaled.x0 - cx) * a, cy + (unscaled.y0 - cy) * a,
                                     cx + (unscaled.x1 - cx) * a, cy + (unscaled.y1 - cy) * a});
    const float pageWidth = panel.Width();   // J
    const float pageHeight = panel.Height(); // I
    const float gap = 20.0f * a;             // S
    const float stackStep = gap + pageHeight;

    // The page rises into place as the menu fades in and moves two page heights up while the main menu shows;
    // with a side screen open it shifts left so that page, gap and screen are centred together.
    const float v = Visibility.value;
    const float m = SmootherStep01(MainMenuFade.value);
    const float y = -(1.0f - v) * gap * (1.0f - m) + 2.0f * pageHeight * m;
    const koMath::Vector centred = SnapToPixelCenter({0.0f, y, 0.0f, 1.0f});
    // With a 400 px page and a 20 px gap this is 200 - 610 = -410: the page spans -610 to -210 and
    // the 800 px side screen -190 to 610, which is symmetric about the screen centre.
    const koMath::Vector shifted = SnapToPixelCenter({pageWidth / 2 - (gap + 3.0f * pageWidth) / 2, y, 0.0f, 1.0f});
    const float o = static_cast<float>(SlideOpen.position);
    // Both end positions are snapped before blending, so the page rests on the pixel grid at
    // either end of the slide. Their y is the same, so the slide changes only x.
    MainScreen->transform.SetPosition(
        {o * shifted.x + (1.0f - o) * centred.x, (1.0f - o) * centred.y + o * shifted.y, 0.0f, 1.0f});
    MainScreen->Silent = !(IsNearZeroOrOne(SlideOpen.position) && IsNearZeroOrOne(m));
    MainScreen->SizeScale = a;
    MainScreen->Width = pageWidth;
    MainScreen->Height = pageHeight;
    // Two page heights below the page's centred position: once the page has moved up by that much,
    // the main menu sits at the screen centre.
    MainMenu->transform.SetPosition({centred.x, centred.y - 2.0f * pageHeight, 0.0f, 1.0f});
    MainMenu->Silent = !IsNearZeroOrOne(m);

    for (SideScreenButton& entry : SideScreenButtons) {
        if (entry.button->HitButton->ClickLatched) {
            // The latch has to be cleared here, or the same click would toggle the screen again on
            // the next frame.
            entry.button->HitButton->ClickLatched = false;
            OpenOrClose(entry.index, stackStep);
        }
    }
    if (OpenSideScreen != kNoSideScreen) {
        // Recomputed each frame because stackStep follows the window size.
        StackScroll.target = -OpenSideScreen * static_cast<double>(stackStep);
        SlideOpen.target = 1.0;
    } else {
        // The stack's target is left alone, so a closing screen stays level with the page while it
        // slides back.
        SlideOpen.target = 0.0;
    }
    const float screenX = std::round(pageWidth / 2 + gap + pageWidth);
    for (size_t i = 0; i < SideScreens.size(); ++i) {
        SideScreen* screen = SideScreens[i];
        screen->IsOpen = static_cast<int32_t>(i) == OpenSideScreen;
        screen->Width = 2.0f * pageWidth;
        screen->Height = pageHeight;
        // Positions are relative to the page. With a step of 520 px and screen 2 open the scroll
        // rests at -1040, so screen 2 lands at y = -1040 + 1040 = 0 and screen 1 at 520, one step
        // above.
        screen->transform.SetPosition(
            {screenX, -static_cast<float>(i) * stackStep - static_cast<float>(StackScroll.position), 0.0f, 1.0f});
    }

    HandleRequests();

    const float c = SmootherStep01(CreditsFade.value);
    const float f = MainMenuFade.value;
    MainScreen->Opacity = 1.0f - f;
    // Squaring keeps the incoming page faint at first: halfway through the fade the PAUSED page is
    // at 0.5 and the main menu at 0.25. The last factor fades the menu out under the credits.
    MainMenu->Opacity = f * f * (1.0f - c);
    Credits->Opacity = c * c;

    // Confirmations close once the page has faded out; settings and controls are there again at the next pause.
    const SideScreen* open = GetOpenSideScreen();
    if (open != nullptr && !open->StaysOpen && MainScreen->GetEffectiveOpacity() < 0.05f) {
        OpenSideScreen = kNoSideScreen;
    }
}

void PauseMenu::HandleRequests() {
    if (IsClicked(*MainScreen->ResumeButton)) {
        app->SetPaused(false);
    }
    if (IsClicked(*MainScreen->MainMenuButton)) {
        MainMenuShown = true;
    }
    // The targets are copied after the page's two buttons but before Escape and the main menu's
    // buttons, so a change made further down reaches the fades and the application on the next
    // call.
    CreditsFade.target = CreditsShown;
    MainMenuFade.target = MainMenuShown;
    app->mainMenuShown = MainMenuShown;

    if (SideScreen* open = GetOpenSideScreen(); open != nullptr && open->WasConfirmClicked()) {
        if (OpenSideScreen == kExit) {
            app->RequestClose(); // the window closes after this frame, as on any close
        } else if (OpenSideScreen == kGameReset) {
            const GameMode* mode = app->GetCurrentMode();
            // Requesting the id of the current mode is what restarts it; with no current mode the
            // id for no mode is passed.
            app->ChangeGameMode((mode != nullptr) ? mode->GetId() : kNoModeId, false);
            app->SetPaused(false);
        }
    }
    if (CreditsShown && Credits->IsFinished()) {
        CreditsShown = false;
    }
    // One press leaves one layer: the credits first, then the main menu, and only then does it
    // toggle the pause.
    if (app->engine.ProcessKeyDown(koKey::kEscape)) {
        if (CreditsShown) {
            CreditsShown = false;
        } else if (MainMenuShown) {
            MainMenuShown = false;
        } else {
            app->SetPaused(!app->IsPaused());
        }
    }
    // Nothing of the menu reacts while the game runs, the fade-out included.
    InputBlocked = !app->IsPaused();
    if (MainMenuShown) {
        // This call also reports START and RESUME and clears their latch, so a second call in the
        // same frame would miss them.
        if (MainMenu->WasReturnClicked()) {
            MainMenuShown = false;
        } else if (MainMenu->WasSaveAndExitClicked()) {
            app->RequestClose();
        } else if (MainMenu->WasCreditsClicked()) {
            CreditsShown = true;
        }
    }
}

// ---- Backdrop ----

// Over the scene a translucent black gradient; while the main menu shows it becomes the opaque background colour.
void PauseMenu::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    const float w = static_cast<float>(app->GetScreenWidth());
    const float h = static_cast<float>(app->GetScreenHeight());
    const float m = SmootherStep01(MainMenuFade.value);
    const koMath::Vector background = app->GetColor(1);
    const koMath::Vector top = LerpColor(OverlayTopColor, background, m);
    const koMath::Vector bottom = LerpColor(OverlayBottomColor, background, m);
    geometry->StartShape();
    // One vertical line through the centre, as thick as the screen is wide, fills the whole
    // screen. With the main menu fully shown all three colours equal the background, which leaves
    // a flat fill.
    geometry->GenerateLine({top, LerpColor(top, bottom, 0.5f), bottom, 0.0f, h / 2, 0.0f, -h / 2, 0.0f, w, 1, false});
    DrawWidgetShape(this, geometry->EndShape(), Visibility.value, kMenuPanelLayer, app->shaders.GetUiStageFlags());
}
