// The controls screen: the key rows of each game mode with and without the trackpad layout, aligned columns, and
// the rebuild when the mode or the applied trackpad setting changes.
#include "menu_test_support.h"
#include "ui/controls_screen.h"
#include "ui/text_label.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the key list of the controls screen twice: first as rows built directly from a mode id
// and a trackpad flag, then as the text of a live screen. The live screen compares the current
// mode and the trackpad setting with what it last showed, so the tests change one of them, run a
// frame and read the texts again. This minimal mode does nothing but carry an id, which is what
// the rows depend on.
class ModeWithId : public GameMode {
public:
    explicit ModeWithId(int32_t id) : GameMode(id, false) {}
    void Attach(SimulationHost*) override {}
    void Detach(SimulationHost*) override {}
};

// Keeps order and duplicates, so counting a key in the result shows whether it is listed more than
// once.
std::vector<std::string> Keys(const std::vector<KeyActionPair>& rows) {
    std::vector<std::string> keys;
    for (const KeyActionPair& row : rows) {
        keys.push_back(row.Key);
    }
    return keys;
}

TEST(ControlsScreen, RowsFollowTheModeAndTheTrackpadLayout) {
    struct Case {
        int32_t modeId;
        size_t rows;
        const char* last;
        bool priceRow;
    };
    // Modes 0 and 3 share the basic 24 rows. Mode 2 adds the pause row for 25, and mode 1 adds
    // both the pause and the price row for 26.
    const Case cases[] = {{0, 24, "[E]", false}, {3, 24, "[E]", false}, {1, 26, "[J]", true}, {2, 25, "[J]", false}};
    for (const Case& c : cases) {
        for (bool trackpad : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.modeId << " trackpad " << trackpad);
            const std::vector<KeyActionPair> rows = ControlsScreen::BuildRows(c.modeId, trackpad);
            // Stops here on a wrong size, because the fixed indexes below would otherwise read
            // past the end.
            ASSERT_EQ(rows.size(), c.rows);
            EXPECT_EQ(rows.front().Key, "[ESC]");
            EXPECT_EQ(rows.back().Key, c.last);
            // The trackpad layout rewords rows 2 and 3 in place and adds none, so the row count is
            // the same for both settings.
            EXPECT_EQ(rows[2].Key, trackpad ? "[ALT] + [LMB] + DRAG" : "[RMB] + DRAG");
            EXPECT_EQ(rows[3].Key, trackpad ? "[RMB] OR [MMB]" : "[MMB]");
            EXPECT_EQ(rows[7].Action, "BLOW STEAM WHISTLE ");
            const std::vector<std::string> keys = Keys(rows);
            EXPECT_EQ(std::count(keys.begin(), keys.end(), "[9]"), c.priceRow ? 1 : 0);
            if (c.priceRow) {
                // The price row is inserted between [8] and [SCROLL], not appended, so rows from
                // 17 on sit one place lower in this mode.
                EXPECT_EQ(rows[15].Key, "[8]");
                EXPECT_EQ(rows[16].Key, "[9]");
                EXPECT_EQ(rows[16].Action, "USE PRICE CONTROL");
                EXPECT_EQ(rows[17].Key, "[SCROLL]");
            }
            // Converting to std::string compares the text; two plain character pointers would
            // compare addresses.
            if (c.last == std::string("[J]")) {
                EXPECT_EQ(rows.back().Action, "PAUSE (SIMULATION ONLY)");
            }
        }
    }
}

TEST(ControlsScreen, ColumnsStayAlignedAndFollowModeAndTrackpadChanges) {
    uitest::SideScreenRig<ControlsScreen> rig;
    ControlsScreen* s = rig.screen;
    // Each row ends in a newline, so the newline count is the row count. Equal counts in the key
    // and action texts keep each action beside its key.
    auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    EXPECT_EQ(s->LastModeId, 0);
    EXPECT_EQ(lines(s->KeyTexts[0]), 24);
    EXPECT_EQ(lines(s->ActionTexts[0]), 24);
    EXPECT_EQ(s->KeyTexts[1], "\n");
    EXPECT_EQ(s->KeyLabels[0]->Text, s->KeyTexts[0]);
    EXPECT_EQ(s->ActionLabels[0]->Text.substr(0, 6), "PAUSE\n");

    ModeWithId campaign(1);
    rig.ui.app.currentMode = &campaign;
    rig.ui.Step();
    EXPECT_EQ(lines(s->KeyTexts[0]), 26);
    EXPECT_EQ(lines(s->ActionTexts[0]), 26);

    rig.record().trackpadMode = 1; // applied on the settings screen
    rig.ui.Step();
    // The searched text spans a newline, so it matches only if both reworded rows are present,
    // adjacent and in this order.
    EXPECT_NE(s->KeyLabels[0]->Text.find("[ALT] + [LMB] + DRAG\n[RMB] OR [MMB]\n"), std::string::npos);
    rig.record().trackpadMode = 0;
    rig.ui.Step();
    EXPECT_NE(s->KeyLabels[0]->Text.find("[RMB] + DRAG\n[MMB]\n"), std::string::npos);

    // With no current mode the screen falls back to id 3 and its 24 rows.
    rig.ui.app.currentMode = nullptr;
    rig.ui.Step();
    EXPECT_EQ(s->LastModeId, 3);
    EXPECT_EQ(lines(s->KeyTexts[0]), 24);
    // campaign is destroyed before rig, being declared later, so the application must not be left
    // pointing at it.
    rig.ui.app.currentMode = &rig.ui.mode; // the harness clears its own mode at the end
}

} // namespace
