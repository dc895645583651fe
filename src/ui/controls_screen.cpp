// Controls side screen: the binding table, its columns and the layout.
#include "ui/controls_screen.h"

#include "app/game_application.h"
#include "app/game_mode.h"
#include "app/settings.h"
#include "ui/menu_layout.h"
#include "ui/text_label.h"

namespace {

// Shows the key bindings as a column of keys and a column of actions, next to a help text about
// the mouse. RebuildList gets the rows from BuildRows, joins them into one string per label and
// remembers the mode and trackpad setting they were built for. Update places and styles the
// labels, then calls RebuildList, so a change of mode or setting shows up without the owner doing
// anything.
constexpr int32_t kCampaignId = 1;
constexpr int32_t kGeneratorSandboxId = 2;
// Counted from zero in the base table, where "[ESC]" is row 0 and "[8]" is row 15. Adding or
// removing a row before this point means changing the index too.
constexpr size_t kPriceRowIndex = 16; // right after the "[8]" row

constexpr const char* kMouseHelp =
    "Most valves, levers and other controls in Varnholt can be adjusted with the mouse.\n\n"
    "LINEAR controls are adjusted with either vertical or horizontal mouse motion (depending on the control).\n\n"
    "RADIAL controls are identified by a partial ring around a fixed center point. These require mouse motion "
    "that orbits the center point.\n\n"
    "For all controls, [SHIFT] can be used to make the adjustment more precise and [CTRL] to make the adjustment "
    "faster.\n\n"
    "Digital gauge readouts can be PINNED by clicking [LMB] on them.";

} // namespace

// The result depends on the two arguments alone, which is why RebuildList can skip its work when
// neither has changed. A new condition here also needs a remembered value there.
std::vector<KeyActionPair> ControlsScreen::BuildRows(int32_t modeId, bool trackpad) {
    std::vector<KeyActionPair> rows = {
        {"[ESC]", "PAUSE"},
        {"[LMB]", "USE CONTROL"},
        {trackpad ? "[ALT] + [LMB] + DRAG" : "[RMB] + DRAG", "CAMERA PAN"},
        {trackpad ? "[RMB] OR [MMB]" : "[MMB]", "RESET CAMERA VIEW"},
        {"[C]", "NEXT CAMERA VIEW"},
        {"[X]", "PREVIOUS CAMERA VIEW"},
        {"[SPACE]", "STARTER"},
        {"[UP]", "BLOW STEAM WHISTLE "},
        {"[1]", "USE HEAT CONTROL"},
        {"[2]", "USE REVERSER CONTROL"},
        {"[3]", "USE WATER CONTROL"},
        {"[4]", "USE BRAKE STOP CONTROL"},
        {"[5]", "USE PRV CONTROL"},
        {"[6]", "USE HEAT OFFSET CONTROL"},
        {"[7]", "USE THROTTLE CONTROL"},
        {"[8]", "USE WHISTLE CONTROL"},
        {"[SCROLL]", "ZOOM"},
        {"[SCROLL]", "ADJUST CONTROL UP/DOWN"},
        {"[W]", "ADJUST CONTROL UP"},
        {"[S]", "ADJUST CONTROL DOWN"},
        {"HOLD [SHIFT]", "FINE ADJUSTMENT MODE"},
        {"HOLD [CTRL]", "FAST ADJUSTMENT MODE"},
        {"[F]", "TOGGLE FULLSCREEN"},
        {"[E]", "SHOW/HIDE ALL CONTROLS"},
    };
    if (modeId == kCampaignId || modeId == kGeneratorSandboxId) {
        rows.push_back({"[J]", "PAUSE (SIMULATION ONLY)"});
    }
    // The "[J]" row was appended at the end, so it does not shift the insertion index. The
    // campaign gets 26 rows, the generator sandbox 25 and other modes the base 24.
    if (modeId == kCampaignId) {
        rows.insert(rows.begin() + kPriceRowIndex, {"[9]", "USE PRICE CONTROL"});
    }
    return rows;
}

void ControlsScreen::OnInitialize() {
    InitializeScreen("CONTROLS");
    for (size_t column = 0; column < 2; ++column) {
        KeyLabels[column] = AddChild<TextLabel>();
        ActionLabels[column] = AddChild<TextLabel>();
    }
    MouseHelpLabel = AddChild<TextLabel>();
    MouseHelpLabel->LayoutMode = TextLabel::kJustified;
    MouseHelpLabel->WordWrap = true;
    MouseHelpLabel->LineSpacing = 2.0f;
    // Forced because the labels have no text yet, and the remembered values might already equal
    // the current ones.
    RebuildList(true);
}

void ControlsScreen::RebuildList(bool force) {
    const GameMode* mode = app->GetCurrentMode();
    const int32_t id = (mode != nullptr) ? mode->GetId() : kNoModeId;
    // Missing settings count as no trackpad.
    const bool trackpad = app->settings != nullptr && app->settings->trackpadMode != 0;
    if (!force && id == LastModeId && trackpad == LastTrackpad) {
        return;
    }
    LastModeId = id;
    LastTrackpad = trackpad;

    // The right-hand table column is kept as one empty row; the mouse help fills that side of the screen.
    const std::array<std::vector<KeyActionPair>, 2> columns = {BuildRows(id, trackpad), {{"", ""}}};
    for (size_t column = 0; column < 2; ++column) {
        // The strings are members and the loop below appends to them, so old rows would remain
        // without this.
        KeyTexts[column].clear();
        ActionTexts[column].clear();
        for (const KeyActionPair& row : columns[column]) {
            // Each row adds one line break to both strings, so a key and its action share a line
            // number. They line up on screen because both labels also get the same top, bottom and
            // text height; a text that wrapped would push the rows below it out of step.
            KeyTexts[column] += row.Key + "\n";
            ActionTexts[column] += row.Action + "\n";
        }
        KeyLabels[column]->SetText(KeyTexts[column]);
        ActionLabels[column]->SetText(ActionTexts[column]);
    }
    MouseHelpLabel->SetText(kMouseHelp);
}

void ControlsScreen::Update(float dt) {
    SideScreen::Update(dt);
    const float margin = 20.0f * GetEffectiveSizeScale();
    const Bounds inner = ContentRect.Inset(margin, margin);
    // Half the inner width, not a height. For an inner width of 800 it is 400, which gives the
    // keys 140 and the actions 260.
    const float h = inner.Width() / 2;
    const float left = inner.x0;
    const float middle = left + h;
    const float keyWidth = 0.35f * h;
    const float textHeight = 0.425f * GetTitleHeight();
    GeometryTextRenderer* renderer = app->GetUiTextRenderer();

    auto placeColumn = [&](TextLabel* label, float x0, float x1, int paletteIndex) {
        PlaceLabelInBox(label, {x0, inner.y0, x1, inner.y1});
        label->TextRenderer = renderer;
        label->SetTextHeight(textHeight);
        label->Opacity = 0.95f;
        label->Color = app->GetColor(paletteIndex);
    };
    for (size_t column = 0; column < 2; ++column) {
        // The second column lies over the mouse help, which is harmless only while its single row
        // is empty.
        const float x = (column == 0) ? left : middle;
        placeColumn(KeyLabels[column], x, x + keyWidth, 13);
        placeColumn(ActionLabels[column], x + keyWidth, x + h, 2);
    }

    MouseHelpLabel->SetTextHeight(0.45f * GetTitleHeight());
    MouseHelpLabel->Color = app->GetColor(2);
    MouseHelpLabel->Opacity = 0.8f;
    MouseHelpLabel->TextRenderer = renderer;
    PlaceLabelInBox(MouseHelpLabel, {middle, inner.y0, middle + h, inner.y1});

    // Not forced, so it returns early unless the mode or trackpad setting differs from the
    // remembered one.
    RebuildList(false);
}
