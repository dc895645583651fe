// A column of entries (icon, title, optional right-aligned subtitle) shown a fixed number of rows at a time, with
// arrow buttons, a draggable bar, wheel scrolling, hover and click highlights and a fade-in for new entries. The
// owner restages the entries as often as it likes (every frame is normal); entries are matched by id, so they
// keep their animation across restagings. Clicks are polled through Clicked and ClickedId. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "ui/bounds.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DraggableButton;
class LabelButton;
class ModelIcon;
class TextLabel;
namespace obasic {
class ModelAsset;
}

struct ScrollableListEntry {
    static constexpr int32_t kIconKinds = 7; // kinds outside 0..6 show no icon

    // The five amounts at 0 with their time constants; AppearAmount heads for 1.
    void ResetAnimation();

    int32_t IconKind = 0;
    std::string Title;
    std::string Subtitle;       // empty hides it
    int32_t Id = 0;             // the owner's key
    bool Dimmed = false;        // drawn at half opacity
    bool Accented = false;      // tinted toward palette colour 7
    SmoothedValue HoverAmount;  // 1 while hovered
    SmoothedValue DimAmount;    // follows Dimmed
    SmoothedValue SelectAmount; // 1 while it is the clicked one
    SmoothedValue AppearAmount; // fades a new entry in
    SmoothedValue AccentAmount; // follows Accented
};

class ScrollableList : public GameObject {
public:
    static constexpr int32_t kWheelNotch = 120; // wheel units per row
    static constexpr int32_t kLayer = 30;

    bool WantsScroll() override { return HitTest(); }
    void ScrollSteps(int32_t steps) override;
    bool HitTest() override;               // over a row; sets HoveredId, hover sound on a change
    bool Release(bool cancelled) override; // reports the click
    void OnInitialize() override;          // arrows, bar, icon table and the row objects
    void Process(float dt) override;       // arrows, then the entries' animation
    void Update(float dt) override;        // layout and animation targets
    void Render() override;
    void LateRender() override { Clicked = false; }
    void OnDestroy() override;

    // The whole list: a rectangle of that size centred on the origin.
    void SetSize(float width, float height) { ListRect = {-width / 2, -height / 2, width / 2, height / 2}; }
    void BeginEntries() { StagedEntries.clear(); }
    // Stages an entry; true when its id is new. An id staged twice in one pass keeps one entry, updated again.
    bool AddOrUpdateEntry(std::string_view title, bool dimmed, bool accented, int32_t id, int32_t iconKind,
                          std::string_view subtitle);
    // The staged entries become the shown ones; the others wait in the pool. snap (or a hidden list) jumps every
    // animation to its end.
    void CommitEntries(bool snap);
    ScrollableListEntry* FindEntry(int32_t id) const; // a shown entry, or null
    // Index of the first shown entry, from the bar's place.
    int32_t GetFirstVisibleIndex() const;
    // k rows toward the last entry (negative: toward the first); nothing when all entries fit.
    void ScrollBy(int32_t rows);

    DraggableButton* Handle = nullptr; // the bar
    LabelButton* UpArrow = nullptr;
    LabelButton* DownArrow = nullptr;
    Bounds ListRect;
    Bounds RowsRect;
    Bounds ScrollColumnRect;
    Bounds TrackRect;
    koMath::Vector RowColour{1.0f, 1.0f, 1.0f, 1.0f};
    koMath::Vector BarColour{1.0f, 1.0f, 1.0f, 1.0f};
    koMath::Vector FrameColour{1.0f, 1.0f, 1.0f, 1.0f};
    std::deque<ScrollableListEntry*> EntryPool;
    std::vector<ScrollableListEntry*> Entries;
    std::vector<ScrollableListEntry*> StagedEntries;
    std::vector<ModelIcon*> RowIcons;
    std::vector<TextLabel*> RowTitles;
    std::vector<TextLabel*> RowSubtitles;
    std::array<const obasic::ModelAsset*, ScrollableListEntry::kIconKinds> IconModels{};
    float ScrollColumnWidth = 0.004f;
    bool Clicked = false;
    int32_t HoveredId = -1;
    int32_t ClickedId = -1;
    int32_t VisibleRows = 8; // the row objects are made for this count
    int32_t WheelAccumulator = 0;

private:
    void RefreshTargets();
    ScrollableListEntry* FindIn(const std::vector<ScrollableListEntry*>& list, int32_t id) const;
    void RenderRows(int32_t first);

    GameObject* track = nullptr;                               // centred on TrackRect; the bar hangs from it
    std::vector<std::unique_ptr<ScrollableListEntry>> storage; // every entry ever made, shown or pooled
};
