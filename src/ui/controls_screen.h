// The controls side screen: the key and mouse bindings as aligned key and action columns, and a paragraph on
// working the controls with the mouse. The list follows the current game mode and the trackpad setting and is
// rebuilt only when one of them changes. Main thread only.
#pragma once

#include "ui/side_screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TextLabel;

struct KeyActionPair {
    std::string Key;
    std::string Action;
};

class ControlsScreen : public SideScreen {
public:
    static constexpr int32_t kNoModeId = 3;

    ControlsScreen() : SideScreen(true) {}

    void OnInitialize() override;
    void Update(float dt) override;

    // The rows for a game mode id (kNoModeId for none) and trackpad layout, in display order.
    static std::vector<KeyActionPair> BuildRows(int32_t modeId, bool trackpad);
    // Rebuilds the columns when forced or when the current mode or the trackpad setting changed.
    void RebuildList(bool force);

    std::array<TextLabel*, 2> KeyLabels{};    // children; key column of table column 0 and 1
    std::array<TextLabel*, 2> ActionLabels{}; // children
    TextLabel* MouseHelpLabel = nullptr;      // child, word-wrapped
    int32_t LastModeId = kNoModeId;           // what the shown list was built for
    bool LastTrackpad = false;
    std::array<std::string, 2> KeyTexts; // one line per row, each ending in a line feed
    std::array<std::string, 2> ActionTexts;
};
