// The marketplace's card for one engine part: name, level icon, price or ownership, the action button (BUY,
// INSTALL, REPAIR, REPLACE or PERFORM), the level's description and remaining life, one tab per level and the
// checklist of engine conditions that gate work on the part, with READY / NOT READY / work status and a progress
// bar. The marketplace tab chooses the part every frame; the campaign's requests (shownPart, refreshedPart,
// blinkingPart) open, refresh or blink the card. Reads the interpolated snapshot and the part catalogue; sends
// PurchasePart, InstallPart and RepairPart. Main thread.
#pragma once

#include "campaign_ui/card_frame.h"
#include "graphics/blinker.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "graphics/transform.h"
#include "graphics/wrapped_text_fit.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

#include <array>
#include <cstdint>
#include <string>

class Label;
class LabelButton;
class StaticObject;
class TextLabel;

namespace campaign {

class GeneratorDlc;
struct CampaignSceneRequests;
struct GeneratorDlcSnapshot;
struct PartState;

namespace wvdlc {

class PartViewer : public GameObject {
public:
    static constexpr int32_t kNoPart = 15;
    static constexpr int32_t kLevelSlots = 4;
    static constexpr int32_t kChecklistRows = 4;

    struct ChecklistRow {
        int32_t condition = 0; // checklist condition id; 0 none (row hidden)
        TextLabel* label = nullptr;
        SmoothedValue check; // 1 while the condition holds
        Bounds box;          // the check box, local units
    };

    // ---- Frame ----

    ~PartViewer() override;
    void OnInitialize() override;
    // Blinkers, colours, level tab presses, checklist and status fading, life read-out and the action button.
    void Process(float dt) override;
    // Takes the campaign's part-card requests, then lays every child out inside the rectangle; runs every frame,
    // shown or not.
    void Update(float dt) override;
    // Panel, selection bar, separator, check boxes and progress bar.
    void Render() override;

    // ---- Calls of the visualisation, the marketplace tab and the campaign's requests ----

    // The campaign (its snapshot is read, its host gets the messages); selects no part, shows level 0 and starts
    // both blinkers.
    void Bind(GeneratorDlc* campaignMode);
    // The rectangle in local units; any size, zero included.
    void SetBounds(const Bounds& rectangle) { panel = rectangle; }
    const Bounds& GetBounds() const { return panel; }
    // The tab's choice (kNoPart hides the card). A new part turns the page (one page-flip sound) and shows the
    // installed level's card; force rebuilds the card of the same part.
    void SelectPart(int32_t part, bool immediate, bool force);
    // Shows the card of a level (0..3) of the selected part; the level is stored even with no part selected.
    void ShowLevelCard(int32_t level, bool immediate);
    // An accepted purchase: the part and the level bought.
    void ShowPart(int32_t part, int32_t level);
    // Work on the part was accepted or completed: the shown card (whatever level it shows) is rebuilt when the
    // part is selected. The level is the one the work concerned.
    void RefreshIfShown(int32_t part, int32_t level);
    // A work request for the part was refused: the unmet checklist boxes, NOT READY and the status blink four
    // times when the part is selected. The level is the one the request concerned.
    void BlinkIfShown(int32_t part, int32_t level);
    // Takes and clears the part viewer's fields of the campaign's scene requests (shown, refreshed and
    // blinking part cards), acting on each.
    void TakeRequests(CampaignSceneRequests& requests);
    // The close button was clicked this frame (and is not disabled).
    bool WasCloseClicked() const;
    // The action button's world position (where purchase money particles start).
    koMath::Vector GetActionButtonPosition() const;
    // Whether the action on a level of the selected part is possible now.
    bool CanAct(int32_t level) const;

    int32_t GetSelectedPart() const { return selectedPart; }
    int32_t GetShownLevel() const { return shownLevel; }
    int32_t GetLevelCount() const { return levelCount; }

    // Children, created by OnInitialize; not owned (the application's lists own every object).
    CardFrame card; // corner frames and the close button
    LabelButton* actionButton = nullptr;
    StaticObject* icon = nullptr;
    TextLabel* titleLabel = nullptr;
    TextLabel* priceLabel = nullptr;
    TextLabel* descriptionHeader = nullptr;
    TextLabel* descriptionText = nullptr;
    TextLabel* lifeHeader = nullptr;
    TextLabel* lifeValue = nullptr;
    TextLabel* checklistHeader = nullptr;
    TextLabel* lockNote = nullptr;
    Label* notReadyLabel = nullptr;
    Label* statusLabel = nullptr;
    Label* readyLabel = nullptr;
    std::array<LabelButton*, kLevelSlots> levelButtons{};
    std::array<StaticObject*, kLevelSlots> padlocks{};
    std::array<ChecklistRow, kChecklistRows> checklistRows{};
    SmoothedValue readyBlend; // follows the part's checklist being met
    SmoothedValue workBlend;  // follows installing or repairing
    Blinker rejectBlinker;    // four quick pulses after a refusal
    Blinker statusBlinker;    // the work status's steady pulse

private:
    // The campaign's interpolated snapshot; null without a campaign.
    const GeneratorDlcSnapshot* Snapshot() const;
    // The selected part's state in the snapshot; null without a part or a snapshot.
    const PartState* SelectedState() const;
    // Checklist condition 1..12 holds now.
    bool ConditionHolds(int32_t condition) const;
    // The action button's request for the shown level: purchase, installation or repair (or nothing).
    void SendAction();
    // Layout pieces of Update.
    void PlaceChecklist(const Bounds& band, float pixel);
    void PlaceUpperArea(const Bounds& area, float pixel);
    void FitDescription(const Bounds& body);
    void PlaceLevelTabs(const Bounds& band, float pixel, float dt);

    GeneratorDlc* mode = nullptr;
    Transform iconFrame;      // carries the per-part icon offset and scale; parent of the icon
    float iconOffsetY = 0.0f; // per-part icon offset, local units
    // The description's size and spacing, and the text and body box (local units) they were fitted to.
    WrappedTextFit descriptionFit;
    std::string fittedDescription;
    float fittedBodyWidth = -1.0f;
    float fittedBodyHeight = -1.0f;
    int32_t selectedPart = kNoPart;
    int32_t shownLevel = 0;
    int32_t levelCount = 0;
    std::array<SpringFollower, kLevelSlots> levelSprings{};
    Bounds panel;
    Bounds selectionBar;
    Bounds separator;
    Bounds progressBar;
    koMath::Vector unmetColour{};
};

} // namespace wvdlc
} // namespace campaign
