// The main menu: the game-mode table, the selector's layout, selection and links, the pages and the tabs.
//
// Sections: game-mode table and text helpers | ModeSelector | GameModeScreen | GameModeButton
#include "ui/mode_selector.h"

#include "app/game_application.h"
#include "app/game_mode.h"
#include "campaign_ui/generator_visualization.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "kos_color.h"
#include "scene/cylinder_visualization.h"
#include "scene/grid_object.h"
#include "scene/static_object.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"
#include "ui/grid_layout.h"
#include "ui/label_button.h"
#include "ui/menu_layout.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <numbers>

// Last: its free function Transform hides the transform class from the headers above.
#include "graphics/geometry_math.h"

// ---------------------------------------------------------------------------------------------------------------
// Game-mode table and text helpers
// ---------------------------------------------------------------------------------------------------------------

namespace {

// FindGameModeInfo uses an id as an index, so each row must stand at the position given by its id.
// The order of the rows is also the order of the pages and tabs, and OnInitialize attaches the
// previews to pages 0, 1 and 2 by position.
constexpr std::array<GameModeInfo, 3> kGameModes = {{
    {0, "Steam Engine", "Pelmorrow",
     "The original Varnholt game. Manage your boiler settings and explore the complex thermodynamics of steam "
     "engines!",
     "", nullptr},
    {1, "Urban Wirevale", "Pelmorrow",
     "Cogsbury needs your help! The town's mayor, Oberic, has hired you to operate the new steam engine and provide "
     "power to his growing municipality. Run the steam engine as efficiently as possible while managing the town's "
     "(sometimes complex) politics to grow Cogsbury into a metropolis.",
     "VIDEO TUTORIAL", WebPages::kCampaignTutorial},
    {2, "Wirevale Sandbox", "Pelmorrow",
     "Power an AC generator with your steam engine to measure efficiency and the steam engine's power and speed "
     "characteristics.",
     "", nullptr},
}};

constexpr std::string_view kHeadlineFirst = "VARN";
constexpr std::string_view kHeadlineSecond = "HOLT";
constexpr std::string_view kMakerLine = "PELMORROW INTERACTIVE";
constexpr std::string_view kWelcome =
    "Welcome to Varnholt, a physically realistic simulation of a miniature steam engine. All engine sounds in this "
    "application are procedurally generated in real-time using a physically-based fluid simulation.";

// One bit for each link. They are ORed into the application's linkMask, so following a second link
// keeps the bit of the first.
constexpr uint32_t kDiscordBit = 1;
constexpr uint32_t kYoutubeBit = 2;
constexpr uint32_t kPatreonBit = 4;

constexpr int32_t kUiLayer = 100;
constexpr int32_t kPreviewLayer = kMenuPanelLayer + 1; // added to the previews' sprite layers
constexpr float kFadeSeconds = 0.5f;
constexpr double kPreviewTimeScale = 0.05; // the engine preview runs at a twentieth of real time
constexpr float kPreviewMechanismScale = 0.9f;
constexpr float kTowerScale = 1.8f;
constexpr float kGeneratorPreviewScale = 1.25f;
constexpr double kGeneratorPreviewRpm = 60.0; // the picture's rotor turns once a second

Bounds Rounded(const Bounds& r) {
    return {std::round(r.x0), std::round(r.y0), std::round(r.x1), std::round(r.y1)};
}

int32_t CurrentModeId(const GameApplication* app) {
    const GameMode* mode = app->GetCurrentMode();
    return mode != nullptr ? mode->GetId() : ModeSelector::kNoMode;
}

koMath::Vector WithAlpha(koMath::Vector color, float factor) {
    color.w *= factor;
    return color;
}

// A plain node made a child of `parent`.
GameObject* AddNode(GameObject* parent) {
    return parent->AddChild<GameObject>();
}

// A page's preview node. Its sprites draw at their own layers plus the node's, so that they come above the pause
// menu's opaque backdrop (layer 99) that the main menu stands on; at their own layers alone the backdrop hid them.
GameObject* AddPreviewNode(GameModeScreen* page) {
    GameObject* node = AddNode(page);
    node->Layer = kPreviewLayer;
    return node;
}

} // namespace

// An id outside 0 to 2 gives null, which callers use as the test for a mode without a menu page.
// The pointer refers to the constant table and stays valid for the whole run.
const GameModeInfo* FindGameModeInfo(int32_t id) {
    return (id >= 0 && id < static_cast<int32_t>(kGameModes.size())) ? &kGameModes[static_cast<size_t>(id)] : nullptr;
}

std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // Compared as unsigned, so bytes above 127 do not become negative. They lie outside a to z
        // and pass through unchanged, which leaves multi-byte UTF-8 characters intact; 'a' (97)
        // becomes 'A' (65).
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'a' && byte <= 'z') {
            c = static_cast<char>(byte - ('a' - 'A'));
        }
    }
    return upper;
}

// strftime returns 0 when the text does not fit the buffer, and the result is then an empty
// string. Upper-casing comes last because the month abbreviation is in mixed case.
std::string FormatMenuClock(const std::tm& time) {
    char text[128] = {};
    // The 12-hour time is spelled out rather than "%r", which the Windows C runtime's strftime does not know.
    if (std::strftime(text, sizeof(text), "%b %d, %Y %I:%M:%S %p", &time) == 0) {
        return {};
    }
    return ToUpperAscii(text);
}

// ---------------------------------------------------------------------------------------------------------------
// ModeSelector
// ---------------------------------------------------------------------------------------------------------------

ModeSelector::ModeSelector() = default;

ModeSelector::~ModeSelector() {
    // The engine is detached while both objects still exist, because the host was given a plain
    // pointer to it; only then are the engine and the host destroyed, in that order. Both are null
    // if OnInitialize did not run.
    if (PreviewHost != nullptr && PreviewEngine != nullptr) {
        PreviewHost->RemoveExtension(PreviewEngine.get());
    }
    PreviewEngine.reset();
    PreviewHost.reset();
}

// The tighter dimension decides, and the scale does not rise above 1. A window of half the
// reference width and the full reference height gives a ratio of 2 and a scale of 0.5; one larger
// than the reference in both directions gives 1. Update passes a size of at least 1 x 1, which
// keeps the divisions finite.
float ModeSelector::LayoutScaleFor(float width, float height) {
    const float ratio = std::max(kReferenceWidth / width, kReferenceHeight / height);
    return ratio <= 1.0f ? 1.0f : 1.0f / ratio;
}

void ModeSelector::OnInitialize() {
    ScreenSpace = true;
    // The two arrays are matched by index: each new button is stored through the member address at
    // the position of its caption. A button added to one needs its caption at the same place in
    // the other.
    LabelButton** buttons[] = {&ReturnButton,  &CreditsButton, &SaveAndExitButton,
                               &DiscordButton, &YoutubeButton, &PatreonButton};
    const char* captions[] = {"RETURN TO GAME", "CREDITS", "SAVE AND EXIT", "DISCORD", "YOUTUBE", "PATREON"};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        LabelButton* button = AddChild<LabelButton>();
        button->Caption = captions[i];
        button->FrameThickness = 1.0f;
        *buttons[i] = button;
    }

    PageContainer = AddNode(this);
    // One page and one tab are made for each table row, in the same order, so Pages[i] and Tabs[i]
    // belong to the same mode. SelectTabs and Update rely on that pairing.
    for (const GameModeInfo& row : kGameModes) {
        auto* page = PageContainer->AddChild<GameModeScreen>();
        page->ModeId = row.id;
        // A first position only; Update spaces the pages by the actual screen width.
        page->transform.SetPosition({static_cast<float>(row.id) * kReferenceWidth, 0.0f, 0.0f, 1.0f});
        Pages.push_back(page);
        auto* tab = AddChild<GameModeButton>();
        tab->SetMode(row.id);
        Tabs.push_back(tab);
    }
    ScrollPosition.Configure({0.0, 0.0, 1.0, 0.5, -DBL_MAX, DBL_MAX, 0.0, DBL_MAX});

    BuildEnginePreview(Pages[0]);
    Pages[1]->Preview = AddPreviewNode(Pages[1]);
    auto* tower = Pages[1]->Preview->AddChild<StaticObject>();
    tower->Model = FindSpriteModel(app, "TransmissionTower");
    tower->transform.scale = {kTowerScale, kTowerScale, kTowerScale, kTowerScale};
    tower->transform.SetPosition({0.0f, -0.048f, 0.0f, 0.0f});
    // The scale is written directly as a field, so the change has to be flagged by hand.
    tower->transform.dirty = true;
    Pages[2]->Preview = AddPreviewNode(Pages[2]);
    GeneratorPreview = Pages[2]->Preview->AddChild<GeneratorVisualization>();
    const float g = kGeneratorPreviewScale;
    GeneratorPreview->transform.scale = {g, g, g, g};
    GeneratorPreview->transform.dirty = true;

    const int32_t current = CurrentModeId(app);
    // A mode already running is adopted at once. Otherwise selectionSettled stays as it is, and
    // Update adopts the first mode that appears.
    if (FindGameModeInfo(current) != nullptr) {
        SelectedModeId = current;
        selectionSettled = true;
    }
    SelectTabs(true);
}

// Order matters here: the host is initialised before the engine is added to it, the input is
// published before the synchronisation, and a state is read before the mechanism is built on
// pointers to the engine's records. Those records live inside PreviewEngine.
void ModeSelector::BuildEnginePreview(GameModeScreen* page) {
    page->Preview = AddPreviewNode(page);
    // A host of its own without an audio output: no synthesiser, no worker thread; Process steps it by hand.
    PreviewHost = std::make_unique<SimulationHost>();
    PreviewHost->Initialize(nullptr);
    PreviewEngine = std::make_unique<Varnholt>();
    PreviewHost->AddExtension(PreviewEngine.get());
    // The starter is what sets the preview turning; it is the only input written here.
    PreviewEngine->inputChannel.PendingRecord().starter = 1.0;
    PreviewEngine->inputChannel.Publish(0);
    PreviewHost->Synchronize();
    ReadPreviewState();

    auto* mechanism = page->Preview->AddChild<CylinderVisualization>();
    const float k = kPreviewMechanismScale;
    mechanism->transform.scale = {k, k, k, k};
    mechanism->transform.dirty = true;
    mechanism->Build({&PreviewEngine->inputChannel.PendingRecord(), &PreviewEngine->stateChannel.InterpolatedRecord()});
    // The crankshaft's offset is measured with the mechanism at the node's origin and its scale
    // already set, then negated. A crank found at (0.01, -0.02, 0) moves the mechanism to (-0.01,
    // 0.02, 0), which brings the crank to the origin. Measuring after a move would include that
    // move in the offset.
    mechanism->transform.SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
    // Centre the crankshaft on the preview node's origin.
    const koMath::Vector crank = page->Preview->transform.WorldToLocal(mechanism->GetCrankshaftPosition());
    mechanism->transform.SetPosition({-crank.x, -crank.y, -crank.z, 1.0f});
}

void ModeSelector::ReadPreviewState() {
    const uint64_t t = PreviewHost->GetTargetClock();
    PreviewEngine->stateChannel.Consume(t);
    // Nobody reads the host's own output here: take it so its queue never fills, and drop what it carried.
    HostChannel& channel = PreviewHost->GetChannel();
    channel.ConsumeOutput(t);
    HostOutputEntry& output = channel.InterpolatedOutput();
    // A popped message belongs to this loop, which disposes of it and then deletes it; null means
    // that the queue is empty.
    while (Message* message = output.messages.Pop()) {
        message->Dispose();
        delete message;
    }
    output.pacing.Clear();
}

// Gives every tab its fade target and scrolls to the index of the selected one. If no tab has the
// selected mode, the scroll target keeps its last value. With snap the fades and the scroll jump
// to their targets; without it they get there over the following frames.
void ModeSelector::SelectTabs(bool snap) {
    for (size_t i = 0; i < Tabs.size(); ++i) {
        GameModeButton* tab = Tabs[i];
        tab->SelectedFade.target = tab->ModeId == SelectedModeId;
        if (tab->SelectedFade.target) {
            ScrollPosition.target = static_cast<double>(i);
        }
        if (snap) {
            tab->SelectedFade.value = tab->SelectedFade.target ? 1.0f : 0.0f;
        }
    }
    if (snap) {
        ScrollPosition.position = ScrollPosition.target;
        // Speed left over from an earlier scroll would carry the pages away from the target they
        // were just put on.
        ScrollPosition.velocity = 0.0;
    }
}

void ModeSelector::Update(float dt) {
    ScrollPosition.Update(dt);
    // While hidden the menu follows the running mode, so it opens on that mode's page. Until a mode has been
    // adopted (start-up, before the first mode is attached) it follows it while visible too; with no mode at all
    // it keeps showing its first page rather than hiding every page.
    const bool follow = IsHidden() || !selectionSettled;
    const int32_t current = CurrentModeId(app);
    if (follow && FindGameModeInfo(current) != nullptr) {
        SelectedModeId = current;
        selectionSettled = true;
    }
    // Snapping while the menu follows the running mode keeps page slides and tab fades out of
    // sight, so the menu opens already at rest. Once it is visible and settled, a new selection is
    // animated.
    SelectTabs(follow);

    const auto screenWidth = static_cast<float>(app->GetScreenWidth());
    const auto screenHeight = static_cast<float>(app->GetScreenHeight());
    // The rectangle is centred on the origin, as Render expects, and kept at least one unit wide
    // and high, so a minimised window does not bring a zero size into the divisions of the layout
    // scale.
    const Bounds screen = Bounds{-screenWidth / 2, -screenHeight / 2, screenWidth / 2, screenHeight / 2}
                              .FitWidth(1.0f, FLT_MAX, AnchorCenter)
                              .FitHeight(1.0f, FLT_MAX, AnchorCenter);
    SizeScale = LayoutScaleFor(screen.Width(), screen.Height());
    const float s = GetEffectiveSizeScale();

    HeaderRect = Rounded(screen.VerticalSlice(0.95f, 1.0f).FitHeight(10.0f, 45.0f * s, AnchorTop));
    FooterRect = Rounded(screen.VerticalSlice(0.0f, 0.15f));
    const Bounds& T = HeaderRect;
    const Bounds& B = FooterRect;

    const Bounds headerRow =
        Rounded(T.HorizontalSlice(0.0f, 0.75f).Inset(0.0f, 10.0f * s).FitWidth(0.0f, 1000.0f, AnchorLeft));
    // Ten columns: the clock takes the first three, each button two, and the last stays empty. In
    // a row 1000 wide the clock covers 0 to 300 and the buttons start at 300, 500 and 700, before
    // their side insets.
    const GridLayout headerGrid{10, 1};
    const float c = headerRow.Width() / 10.0f;
    ClockRect = {headerRow.x0, headerRow.y0, headerRow.x0 + 3.0f * c, headerRow.y1};
    const std::pair<LabelButton*, float> headerButtons[] = {
        {ReturnButton, 3.0f}, {CreditsButton, 5.0f}, {SaveAndExitButton, 7.0f}};
    for (const auto& [button, column] : headerButtons) {
        button->FitToRect(Rounded(headerGrid.GetCellRect(headerRow, column, 0.0f, 2.0f).Inset(5.0f * s, 0.0f)), 0.0f,
                          0.0f, 1.0f);
    }

    Bounds links = B.HorizontalSlice(0.85f, 1.0f).Inset(0.0f, 20.0f * s);
    // Here and in the boxes below, min and max stop a margin at the opposite edge, so a very small
    // window gives an empty box rather than an inverted one.
    links.x1 = std::max(links.x0, links.x1 - 20.0f * s);
    links = links.FitHeight(0.0f, 300.0f * s, AnchorCenter);
    const GridLayout linkGrid{1, 3};
    Bounds discord = linkGrid.GetCellRect(links, 0.0f, 0.0f);
    discord.x0 = std::min(discord.x0 + 20.0f * s, discord.x1);
    // The trims differ so that the three buttons come out equal. At s = 1 and full height each
    // cell is 100 high: the outer two lose 10 on their inner side and the middle one 5 on both,
    // leaving three heights of 90 with gaps of 15.
    discord.y0 = std::min(discord.y0 + 10.0f * s, discord.y1);
    Bounds youtube = linkGrid.GetCellRect(links, 0.0f, 1.0f);
    youtube.x0 = std::min(youtube.x0 + 20.0f * s, youtube.x1);
    youtube = youtube.Inset(0.0f, 5.0f * s);
    Bounds patreon = linkGrid.GetCellRect(links, 0.0f, 2.0f);
    patreon.x0 = std::min(patreon.x0 + 20.0f * s, patreon.x1);
    patreon.y1 = std::max(patreon.y1 - 10.0f * s, patreon.y0);
    DiscordButton->FitToRect(Rounded(discord), 0.0f, 0.0f, 1.0f);
    YoutubeButton->FitToRect(Rounded(youtube), 0.0f, 0.0f, 1.0f);
    PatreonButton->FitToRect(Rounded(patreon), 0.0f, 0.0f, 1.0f);

    // Everything between footer and header. The pages take the part from 20 to 80 percent of its
    // height and the tabs are centred in the 20 percent below them.
    const Bounds middle{B.x0, B.y1, T.x1, T.y0};
    const Bounds pageRect = Rounded(middle.VerticalSlice(0.2f, 0.8f));
    Bounds band = middle.HorizontalSlice(0.25f, 0.75f).VerticalSlice(0.0f, 0.2f);
    band = Rounded(band.FitHeight(30.0f * s, 50.0f * s, AnchorCenter));
    const float cellWidth = band.Width() / static_cast<float>(Tabs.size());
    for (size_t i = 0; i < Tabs.size(); ++i) {
        const float x0 = band.x0 + static_cast<float>(i) * cellWidth;
        Tabs[i]->TabRect = Bounds{x0, band.y0, x0 + cellWidth, band.y1}.Inset(10.0f * s, 0.0f);
    }

    const float w = screen.Width();
    // The container moves left by the scroll position times the screen width while page i stands i
    // widths to the right, so page i is centred when the position is i. With a width of 1600 and
    // position 1 the container is at -1600 and page 1 at +1600 within it.
    PageContainer->transform.SetPosition({-static_cast<float>(ScrollPosition.position) * w, 0.0f, 0.0f, 1.0f});
    for (size_t i = 0; i < Pages.size(); ++i) {
        GameModeScreen* page = Pages[i];
        page->PageRect = pageRect;
        page->transform.SetPosition({static_cast<float>(i) * w, 0.0f, 0.0f, 1.0f});
        // A page fades with the tab at its index, whose fade is advanced in
        // GameModeButton::Process.
        page->Opacity = SmootherStep(std::clamp(Tabs[i]->SelectedFade.value, 0.0f, 1.0f));
    }
}

void ModeSelector::Process(float dt) {
    GeneratorPreview->Speed = kGeneratorPreviewRpm;
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // The angle is wrapped to one turn, so it does not lose precision as it grows. At 60 rpm a
    // step of 0.25 s adds a quarter turn.
    GeneratorPreview->RotorAngle =
        std::fmod(GeneratorPreview->RotorAngle + kGeneratorPreviewRpm / 60.0 * kTurn * dt, kTurn);
    // A frame of 0.02 s advances the engine by 0.001 s. The state is read straight after each
    // step, which also empties the host's output.
    PreviewHost->Advance(kPreviewTimeScale * dt);
    ReadPreviewState();

    for (GameModeButton* tab : Tabs) {
        if (IsClicked(tab->Label)) {
            // A tab click only changes the page shown; the running mode stays until that page's
            // action button is clicked. The next SelectTabs call turns the new id into fades and a
            // scroll target.
            SelectedModeId = tab->ModeId;
            selectionSettled = true;
        }
    }

    // The chain opens at most one of the three footer links in a frame.
    if (IsClicked(DiscordButton)) {
        OpenPage(WebPages::kCommunity);
        app->linkMask |= kDiscordBit;
    } else if (IsClicked(YoutubeButton)) {
        OpenPage(WebPages::kVideoChannel);
        app->linkMask |= kYoutubeBit;
        RequestDemonModeExit(app);
    } else if (IsClicked(PatreonButton)) {
        OpenPage(WebPages::kMembership);
        app->linkMask |= kPatreonBit;
    }

    for (GameModeScreen* page : Pages) {
        if (IsClicked(page->ActionButton)) {
            // Set for START and RESUME alike, so both make WasReturnClicked report true and the
            // owner can close the menu. The mode is changed only if the page's mode is not the one
            // already running.
            ModeStarted = true;
            if (page->ModeId != CurrentModeId(app)) {
                app->ChangeGameMode(page->ModeId, true);
            }
        }
        const GameModeInfo* row = FindGameModeInfo(page->ModeId);
        if (IsClicked(page->LinkButton) && row != nullptr && row->extraLink != nullptr) {
            OpenPage(row->extraLink);
        }
    }
}

// Without an opener the click opens nothing.
void ModeSelector::OpenPage(const char* address) const {
    if (PageOpener != nullptr) {
        PageOpener(address);
    }
}

// Inside this class the name hides the free IsClicked of the layout helpers. This one takes a
// pointer and treats null as not clicked. Disabled has to be tested because the hit button reports
// input on disabled buttons too.
bool ModeSelector::IsClicked(const LabelButton* button) {
    return button != nullptr && button->HitButton->Clicked && !button->Disabled;
}

// Reading clears ModeStarted, so a started mode is reported to one caller only. Poll this once per
// frame and keep the answer if it is needed twice.
bool ModeSelector::WasReturnClicked() {
    const bool clicked = IsClicked(ReturnButton) || ModeStarted;
    ModeStarted = false;
    return clicked;
}

bool ModeSelector::WasCreditsClicked() const {
    return IsClicked(CreditsButton);
}

bool ModeSelector::WasSaveAndExitClicked() const {
    return IsClicked(SaveAndExitButton);
}

void ModeSelector::Render() {
    const float s = GetEffectiveSizeScale();
    const float b = GetEffectiveOpacity();
    const koMath::Vector c = WithAlpha(app->GetColor(2), b);
    const Bounds& T = HeaderRect;
    const Bounds& B = FooterRect;
    const float xA = B.x0 + 0.25f * B.Width(); // the two vertical rules of the footer
    const float xB = B.x0 + 0.85f * B.Width();

    if (GeometryGenerator* geometry = GetGeometryGenerator()) {
        const koMath::Vector white{1.0f, 1.0f, 1.0f, 1.0f};
        const float m = std::ceil(20.0f * s);
        const float t = std::ceil(10.0f * s);
        auto line = [&](float x0, float y0, float x1, float y1) {
            // The lines are white because the colour and the opacity come from the base colour set
            // before the draw.
            geometry->GenerateLine({white, white, white, x0, y0, x1, y1, 0.0f, 1.0f, 1, false});
        };
        geometry->StartShape();
        // The ends are multiplied by the opacity, so the horizontal rules grow out from the centre
        // as the menu fades in. On a screen from -800 to 800 with a margin of 20, half opacity
        // draws from -380 to 380. This works because x = 0 is the middle of the screen.
        line(b * T.x0 + m, T.y0, b * T.x1 - m, T.y0);
        line(b * T.x0 + m, B.y1, b * T.x1 - m, B.y1);
        line(xA, B.y1 - t, xA, B.y0 + t);
        line(xB, B.y1 - t, xB, B.y0 + t);
        const ShapeRange shape = geometry->EndShape();
        ApplyObjectTransform();
        app->shaders.SetBaseColor(c.x, c.y, c.z, c.w);
        app->shaders.SetModeC(1.0f);
        app->DrawModelWithStage(static_cast<uint32_t>(shape.firstIndex), static_cast<uint32_t>(shape.baseVertex),
                                static_cast<uint32_t>(shape.indexCount), kUiLayer, app->shaders.GetUiStageFlags());
    }

    GeometryTextRenderer* text = GetUiTextRenderer();
    if (text == nullptr) {
        return;
    }
    // The text renderer is shared with other widgets, so the line spacing changed below is put
    // back after the wrapped text.
    const float savedSpacing = text->LineSpacing;
    text->Color = koColor::LinearToSrgbPacked(c);
    auto at = [&](float x, float y) { return transform.LocalToWorld({x, y, 0.0f, 1.0f}); };
    const Bounds K = B.HorizontalSlice(0.0f, 1.0f / 3.0f).Inset(20.0f * s, 20.0f * s);
    // Each line's offset adds its own height and a gap to the line above. At s = 1 the three lines
    // are 48, 36 and 18 high and sit 48, 94 and 132 below the top of the box.
    const float F = 48.0f * s;
    DrawTextAt(kHeadlineFirst, at(K.x0, K.y1 - F), F, text);
    DrawTextAt(kHeadlineSecond, at(K.x0, K.y1 - (1.75f * F + 10.0f * s)), 0.75f * F, text);
    DrawTextAt(kMakerLine, at(K.x0, K.y1 - (2.125f * F + 30.0f * s)), 0.375f * F, text);

    text->LineSpacing = 1.5f;
    text->Size = 0.31875f * F;
    // Normally 20 units stay free beside each rule. When the rules are close together the other
    // terms keep the width from going negative: with s = 1, xA = 0 and xB = 15 the box runs from 5
    // to 10.
    const float boxX0 = std::min(xA + 20.0f * s, xB - 10.0f * s);
    const float boxX1 = std::max(std::max(xB - 20.0f * s, xA + 10.0f * s), boxX0);
    const koMath::Vector box = transform.LocalToWorldBounds({boxX0, B.y0, boxX1, std::max(B.y1 - 20.0f * s, B.y0)});
    text->DrawWrapped(kWelcome, box, true);
    text->LineSpacing = savedSpacing;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two platforms take the same arguments in opposite order; both fill the caller's own
    // structure rather than a shared static one.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // The clock borrows the return button's text size, so it matches the captions beside it, and
    // half of that size is taken off to centre it in the row.
    const float h = ReturnButton->TextSize;
    DrawTextAt(FormatMenuClock(local), at(ClockRect.x0 + 20.0f * s, ClockRect.y0 + 0.5f * ClockRect.Height() - h / 2),
               h, text);
}

// ---------------------------------------------------------------------------------------------------------------
// GameModeScreen
// ---------------------------------------------------------------------------------------------------------------

void GameModeScreen::OnInitialize() {
    ActionButton = AddChild<LabelButton>();
    ActionButton->FrameThickness = 1.0f;
    LinkButton = AddChild<LabelButton>();
    LinkButton->FrameThickness = 1.0f;
    // Stays hidden until Update finds that the page's mode has an extra link.
    LinkButton->Hidden = true;
}

void GameModeScreen::Update(float dt) {
    // The caption changes only out of sight, so the page the player looks at keeps it through a mode change;
    // one made before any mode existed is brought up to date as soon as the first mode is there.
    const int32_t current = CurrentModeId(app);
    const bool captionStale =
        ActionButton->Caption.empty() || (captionModeId == ModeSelector::kNoMode && current != ModeSelector::kNoMode);
    if (IsHidden() || captionStale) {
        ActionButton->Caption = (ModeId == current) ? "RESUME" : "START";
        captionModeId = current;
    }
    const GameModeInfo* row = FindGameModeInfo(ModeId);
    if (row != nullptr && row->extraLink != nullptr) {
        LinkButton->Caption = row->extraCaption;
        LinkButton->Hidden = false;
    } else {
        LinkButton->Hidden = true;
    }

    const float s = GetEffectiveSizeScale();
    // The content is 80 percent of the page wide, held between 1000 and 2000 scaled units. Its
    // left 40 percent is for the preview, the rest for the text and buttons.
    const Bounds C = PageRect.HorizontalSlice(0.1f, 0.9f).FitWidth(1000.0f * s, 2000.0f * s, AnchorCenter);
    const float u = C.Width();
    const float v = C.Height();
    const Bounds column{C.x0 + 0.4f * u, C.y0, C.x1, C.y1};
    // The title is held to the bottom of its band and the author line to the top of the band
    // beneath, so the two stay together when the bands are taller than the text.
    TitleRect = Bounds{column.x0, C.y0 + 0.7f * v, column.x1, C.y0 + v}.FitHeight(0.0f, 75.0f * s, AnchorBottom);
    AuthorRect = Bounds{column.x0, C.y0 + 0.65f * v, column.x1, C.y0 + 0.7f * v}.FitHeight(0.0f, 15.0f * s, AnchorTop);
    DescriptionRect = {column.x0, C.y0, column.x1, C.y0 + 0.6f * v};

    const float boxWidth = 0.25f * (0.6f * u);
    const float boxHeight = 50.0f * s;
    const Bounds action = Rounded({C.x1 - boxWidth, C.y0 + 0.3f * v - boxHeight, C.x1, C.y0 + 0.3f * v});
    ActionButton->FitToRect(action, 0.0f, 0.0f, 1.0f);
    // The shift uses the already rounded width plus a whole number, so the link button's edges
    // stay on whole pixels like the action button's.
    const float shift = action.Width() + 10.0f;
    LinkButton->FitToRect({action.x0 - shift, action.y0, action.x1 - shift, action.y1}, 0.0f, 0.0f, 1.0f);

    if (Preview != nullptr) {
        // The smaller ratio wins, so the preview is sized by whichever dimension is tighter. With
        // v = 288 and u = 1020 both ratios are 2000 and k is 2500.
        const float k = 1.25f * std::min(v / 0.144f, 0.4f * u / 0.204f);
        if (Preview->transform.scale.x != k) {
            Preview->transform.scale = {k, k, 1.0f, 1.0f};
            Preview->transform.dirty = true;
        }
        Preview->transform.SetPosition({C.x0 + 0.2f * u, C.y0 + 0.5f * v, 0.0f, 1.0f});
    }
}

void GameModeScreen::Render() {
    const GameModeInfo* row = FindGameModeInfo(ModeId);
    GeometryTextRenderer* text = GetUiTextRenderer();
    if (row == nullptr || text == nullptr) {
        return;
    }
    const float s = GetEffectiveSizeScale();
    const float savedSpacing = text->LineSpacing;
    text->Color = koColor::LinearToSrgbPacked(WithAlpha(app->GetColor(2), GetEffectiveOpacity()));
    text->LineSpacing = 1.5f;
    const float titleSize = 60.0f * s;
    DrawTextInBox(ToUpperAscii(row->title), TitleRect.ToRect(), titleSize, 0.0f, text);
    DrawTextInBox("BY " + ToUpperAscii(row->author), AuthorRect.ToRect(), 0.25f * titleSize, TitleRect.Height(), text);
    text->Size = 0.2f * titleSize;
    text->DrawWrapped(row->description, transform.LocalToWorldBounds(DescriptionRect.ToRect()), true);
    text->LineSpacing = savedSpacing;
}

// ---------------------------------------------------------------------------------------------------------------
// GameModeButton
// ---------------------------------------------------------------------------------------------------------------

void GameModeButton::OnInitialize() {
    Label = AddChild<LabelButton>();
    Label->FrameThickness = 1.0f;
    SelectedFade.Reset(false, kFadeSeconds);
    ActiveFade.Reset(false, kFadeSeconds);
}

// Label must exist already, so this is called after the button has been added to its parent. An id
// without a table row gives an empty caption.
void GameModeButton::SetMode(int32_t id) {
    ModeId = id;
    const GameModeInfo* row = FindGameModeInfo(id);
    std::string caption = row != nullptr ? ToUpperAscii(row->title) : std::string();
    if (Label->Caption != caption) {
        Label->Caption = std::move(caption);
    }
}

void GameModeButton::Update(float dt) {
    LabelRect = Rounded(TabRect.VerticalSlice(0.0f, 0.75f));
    Label->FitToRect(LabelRect, 0.0f, 0.0f, 1.0f);
    // This fade follows the running mode, while SelectedFade follows the page on show, so one tab
    // can be marked active and another selected.
    ActiveFade.target = CurrentModeId(app) == ModeId;
}

void GameModeButton::Process(float dt) {
    SelectedFade.Update(dt);
    ActiveFade.Update(dt);
}

void GameModeButton::Render() {
    const float d = std::round(Label->Height / 4.0f);
    const koMath::Vector c = app->GetColor(2);
    const koMath::Vector white{1.0f, 1.0f, 1.0f, 1.0f};
    // Below this the bar and its text would be practically invisible, so both are left out; the
    // rule under the tab is still drawn, with the alpha of SelectedFade.
    const bool active = ActiveFade.value >= 0.001f;
    if (GeometryGenerator* geometry = GetGeometryGenerator()) {
        geometry->StartShape();
        const float ruleY = LabelRect.y0 - 5.5f;
        geometry->GenerateLine({WithAlpha(c, SelectedFade.value), WithAlpha(c, SelectedFade.value),
                                WithAlpha(c, SelectedFade.value), TabRect.x0 - 0.5f, ruleY, TabRect.x1 + 0.5f, ruleY,
                                0.0f, 2.0f, 1, false});
        if (active) {
            // The line is 2d thick and centred d + 3.5 above the label. For a label 32 high d is
            // 8, and the bar reaches from 3.5 to 19.5 above its top edge.
            const float barY = LabelRect.y1 + d + 3.5f;
            const koMath::Vector bar = WithAlpha(c, ActiveFade.value);
            geometry->GenerateLine(
                {bar, bar, bar, TabRect.x0 - 0.5f, barY, TabRect.x1 + 0.5f, barY, 0.0f, 2.0f * d, 1, false});
        }
        const ShapeRange shape = geometry->EndShape();
        ApplyObjectTransform();
        // White here, since the lines carry their own colours and fades; the base colour adds only
        // the tab's opacity.
        app->shaders.SetBaseColor(white.x, white.y, white.z, GetEffectiveOpacity());
        app->shaders.SetModeC(1.0f);
        app->DrawModelWithStage(static_cast<uint32_t>(shape.firstIndex), static_cast<uint32_t>(shape.baseVertex),
                                static_cast<uint32_t>(shape.indexCount), kUiLayer, app->shaders.GetUiStageFlags());
    }
    GeometryTextRenderer* text = GetUiTextRenderer();
    if (active && text != nullptr) {
        // Palette colour 1 on a bar of colour 2, the reverse of an ordinary button's text and
        // fill, and it fades together with the bar.
        text->Color = koColor::LinearToSrgbPacked(WithAlpha(app->GetColor(1), ActiveFade.value));
        DrawTextAt("ACTIVE GAME",
                   transform.LocalToWorld({LabelRect.x0 + 3.0f + d / 2, LabelRect.y1 + 3.0f + d / 2, 0.0f, 1.0f}), d,
                   text);
    }
}
