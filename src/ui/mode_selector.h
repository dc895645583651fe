// The main menu: one page per game mode (title, author line, description, a live preview and a START or RESUME
// button) sliding side by side behind a row of tabs, with a header (clock, RETURN TO GAME, CREDITS, SAVE AND
// EXIT) and a footer (headline, welcome text, three link buttons). The pause menu owns it and fades it in and
// out; layout is in screen pixels around the screen centre. Main thread only.
#pragma once

#include "graphics/fader.h"
#include "graphics/game_object.h"
#include "simulation/followers.h"
#include "ui/bounds.h"
#include "ui/web_page.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GeneratorVisualization;
class LabelButton;
class SimulationHost;
class Varnholt;

// One row of the static game-mode table; row i has mode id i.
struct GameModeInfo {
    int32_t id = 0;
    std::string_view title;
    std::string_view author;
    std::string_view description;
    std::string_view extraCaption;   // empty: the page has no extra link button
    const char* extraLink = nullptr; // address the extra button opens; null: none
};

// The table row of a mode id; null for an id outside the table (3, no mode).
const GameModeInfo* FindGameModeInfo(int32_t id);
// Letters a to z raised to capitals byte by byte, every other byte unchanged (the C locale's toupper).
std::string ToUpperAscii(std::string_view text);
// The menu's clock text for a local time: "%b %d, %Y %r" in capitals, e.g. "MAR 02, 2024 03:05:09 PM".
std::string FormatMenuClock(const std::tm& time);

// The page of one mode.
class GameModeScreen : public GameObject {
public:
    void OnInitialize() override; // the action and link buttons
    void Update(float dt) override;
    void Render() override;

    int32_t ModeId = 3;                  // 3: no mode yet
    LabelButton* ActionButton = nullptr; // START or RESUME
    LabelButton* LinkButton = nullptr;   // the row's extra link; hidden without one
    GameObject* Preview = nullptr;       // node the page's live preview hangs from
    Bounds PageRect;                     // px, written by the selector
    Bounds TitleRect;
    Bounds AuthorRect;
    Bounds DescriptionRect;

private:
    int32_t captionModeId = 3; // the running mode when the action caption was chosen
};

// The tab of one mode, with the selection rule and the "ACTIVE GAME" marker of the running mode.
class GameModeButton : public GameObject {
public:
    void OnInitialize() override; // the label and both fades
    void Update(float dt) override;
    void Process(float dt) override;
    void Render() override;

    // Stores the id; the label's caption becomes the table title of that id in capitals.
    void SetMode(int32_t id);

    Bounds TabRect; // px, written by the selector
    Bounds LabelRect;
    LabelButton* Label = nullptr;
    int32_t ModeId = 3;
    Fader SelectedFade; // the tab's page is the selected one
    Fader ActiveFade;   // the tab's mode is the running one
};

class ModeSelector : public GameObject {
public:
    static constexpr int32_t kNoMode = 3;
    static constexpr float kReferenceWidth = 2560.0f; // px: the layout keeps its full size from here up
    static constexpr float kReferenceHeight = 1440.0f;

    ModeSelector();
    ~ModeSelector() override; // releases the preview host and its engine

    void OnInitialize() override; // buttons, pages, tabs and previews, once
    void Update(float dt) override;
    void Process(float dt) override;
    void Render() override;

    // RETURN TO GAME clicked this frame (and enabled), or START/RESUME clicked since the last call; clears the
    // latter.
    bool WasReturnClicked();
    bool WasCreditsClicked() const;     // CREDITS clicked this frame and enabled
    bool WasSaveAndExitClicked() const; // SAVE AND EXIT clicked this frame and enabled

    // The own layout scale for a screen rectangle of w x h px: 1 from 2560 x 1440 up, else the fitting ratio.
    static float LayoutScaleFor(float width, float height);

    int32_t SelectedModeId = 0;
    GameObject* PageContainer = nullptr;
    std::vector<GameModeButton*> Tabs;
    std::vector<GameModeScreen*> Pages;
    SpringFollower ScrollPosition;               // page index shown; its target is the selected tab's index
    std::unique_ptr<SimulationHost> PreviewHost; // silent, stepped on the main thread in Process
    std::unique_ptr<Varnholt> PreviewEngine;     // the engine model that host steps
    GeneratorVisualization* GeneratorPreview = nullptr;
    Bounds HeaderRect; // px, computed by Update, read by Render
    Bounds FooterRect;
    Bounds ClockRect;
    LabelButton* ReturnButton = nullptr;
    LabelButton* CreditsButton = nullptr;
    LabelButton* SaveAndExitButton = nullptr;
    LabelButton* DiscordButton = nullptr;
    LabelButton* YoutubeButton = nullptr;
    LabelButton* PatreonButton = nullptr;
    bool ModeStarted = false; // START or RESUME clicked; cleared by WasReturnClicked
    WebPageOpener PageOpener = OpenWebPage;

private:
    // Page 0's preview: a silent host of its own stepping an engine with the starter on, and its mechanism.
    void BuildEnginePreview(GameModeScreen* page);
    // The preview engine's state at the host's clock; the host's own output is taken and dropped.
    void ReadPreviewState();
    // Each tab's selected flag from the selected id, the scroll target from the selected tab; with snap the
    // fades and the scroll jump there.
    void SelectTabs(bool snap);
    void OpenPage(const char* address) const;
    // The button's hit button reported a click this frame and the button is not disabled.
    static bool IsClicked(const LabelButton* button);

    bool selectionSettled = false; // the selection has taken a running mode or a tab click
};
