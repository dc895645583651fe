// The control panel's TASKS, MAILBOX and MARKETPLACE tabs: a caption button and a list each, one list shown at a
// time under a sliding underline. Choosing a letter opens it in the letter viewer and tells the simulation it
// was read; choosing a part opens the part viewer. The tabs keep the input record's seen markers up to date (so
// a tab's highlight survives a reload), light up a tab when something new arrived, show the attention arrows the
// simulation asks for and tell the simulation when the mailbox or the marketplace is opened. Main thread only.
#pragma once

#include "campaign_ui/control_panel.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "ui/bounds.h"

#include <array>
#include <cstdint>
#include <string>

class Button;
class Message;
class ScrollableList;
class TextLabel;
class TutorialArrow;

namespace campaign {

class GeneratorDlc;
struct GeneratorDlcInput;
struct GeneratorDlcSnapshot;

class Tabs : public GameObject {
public:
    enum Tab : int32_t { kTasks = 0, kMailbox = 1, kMarketplace = 2, kTabCount = 3 };
    static constexpr int32_t kNoSelection = -1;
    static constexpr float kArrowSize = 0.0025f;

    struct TabSlot {
        TabSlot();
        Button* button = nullptr;
        SmoothedValue selection; // 1 while the tab is chosen
        Bounds underline;
        ScrollableList* list = nullptr;
        TextLabel* caption = nullptr;
    };

    Tabs();
    void OnInitialize() override;
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;

    void Attach(GeneratorDlc* newMode) { mode = newMode; }
    void SetViews(const ControlPanelViews& newViews) { views = newViews; }
    // The tabs' rectangle, width x height centred on their origin; negative sizes count as 0.
    void SetSize(float width, float height);
    void SetTextHeight(float height) { textHeight = height; }
    void SetColors(const koMath::Vector& text, const koMath::Vector& dim);
    // Rebuilds the three lists from the snapshot; rescroll jumps their animations and the arrows' fades.
    void RefreshLists(float dt, bool rescroll);
    // Clears the mailbox and marketplace selections, which closes the letter and part viewers.
    void ClearViewerSelections();
    void SelectTab(int32_t tab);

    int32_t GetSelectedTab() const { return selectedTab; }
    const TabSlot& GetSlot(int32_t tab) const { return slots[tab]; }
    TutorialArrow* GetMailboxArrow() const { return mailboxArrow; }
    TutorialArrow* GetMarketplaceArrow() const { return marketplaceArrow; }
    // A letter, a part or the statistics cover the city view (as told to it this frame).
    bool IsCityCovered() const { return cityCovered; }

    // Order of the parts in the marketplace list (parts 5, 7 and 8 are never offered there).
    static constexpr std::array<int32_t, 12> kMarketplaceOrder = {2, 1, 0, 9, 10, 3, 6, 12, 11, 4, 14, 13};
    // The entry text of a letter: the sender's short name, ": " and the letter's title.
    static std::string LetterEntryTitle(uint64_t letterWord);

private:
    const GeneratorDlcSnapshot* Snapshot() const;
    GeneratorDlcInput* Input() const;
    void UpdateAttention(const GeneratorDlcSnapshot& s, const GeneratorDlcInput& input);
    void MarkSelectedTabSeen(const GeneratorDlcSnapshot& s, GeneratorDlcInput* input);
    void SwitchViewers(const GeneratorDlcSnapshot& s);
    void LayoutCaptions();
    // Posts a request to the simulation; without an application or a mode the message is dropped.
    void Post(Message* message);

    Bounds rect;
    std::array<TabSlot, kTabCount> slots;
    int32_t selectedTab = kTasks;
    float textHeight = 0.0f;
    koMath::Vector textColor{1.0f, 1.0f, 1.0f, 1.0f};
    koMath::Vector dimColor{1.0f, 1.0f, 1.0f, 1.0f};
    TutorialArrow* mailboxArrow = nullptr;
    TutorialArrow* marketplaceArrow = nullptr;
    GeneratorDlc* mode = nullptr;
    ControlPanelViews views;
    bool cityCovered = false;
};

} // namespace campaign
