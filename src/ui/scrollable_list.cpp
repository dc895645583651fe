// The scrollable list: staging by id, layout, scrolling, hit testing and drawing.
//
// Sections: entries | staging | input | frame | drawing
#include "ui/scrollable_list.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/math_helpers.h"
#include "ui/button.h"
#include "ui/draggable_button.h"
#include "ui/label_button.h"
#include "ui/model_icon.h"
#include "ui/text_label.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cmath>

namespace {
// The position in this table is the IconKind value: OnInitialize loads name i into IconModels[i],
// so reordering the names changes the icon of existing kinds. Kind 5, for example, draws
// "IconPart".
constexpr const char* kIconNames[ScrollableListEntry::kIconKinds] = {
    "IconUnreadLetter",       "IconReadLetter", "IconTaskIncomplete", "IconTaskCompleteInverted",
    "IconTaskFailedInverted", "IconPart",       "IconService"};
constexpr float kColumnSize = 0.004f; // scroll column width and arrow height before snapping

float AsAmount(bool on) {
    return on ? 1.0f : 0.0f;
}

void Snap(SmoothedValue* value) {
    value->value = value->target;
}
} // namespace

// ---- Entries ----

void ScrollableListEntry::ResetAnimation() {
    HoverAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);
    DimAmount.Init(0.0f, 0.2f, 0.0f, 1.0f);
    SelectAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);
    AppearAmount.Init(0.0f, 0.3f, 0.0f, 1.0f);
    AccentAmount.Init(0.0f, 0.2f, 0.0f, 1.0f);
    // RefreshTargets leaves this target alone, so it has to be set here for Process to fade the
    // entry in from 0.
    AppearAmount.target = 1.0f;
}

// ---- Staging ----

ScrollableListEntry* ScrollableList::FindIn(const std::vector<ScrollableListEntry*>& list, int32_t id) const {
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const ScrollableListEntry* e) { return e->Id == id; });
    return (found != list.end()) ? *found : nullptr;
}

// Searches the committed list, so an id that is staged but not yet committed is found only if it
// was already shown.
ScrollableListEntry* ScrollableList::FindEntry(int32_t id) const {
    return FindIn(Entries, id);
}

// Looks for the id among the staged entries, then the shown ones; failing both, it takes a pooled
// entry or makes a new one. The pool is not searched by id, so an id that was dropped by a commit
// and comes back counts as new and fades in again.
bool ScrollableList::AddOrUpdateEntry(std::string_view title, bool dimmed, bool accented, int32_t id, int32_t iconKind,
                                      std::string_view subtitle) {
    // An id already staged in this pass is updated again rather than staged twice: one entry may appear only
    // once, or committing would show it twice and later pool it twice.
    ScrollableListEntry* entry = FindIn(StagedEntries, id);
    // Noted before the lookups below fill in entry, because afterwards a staged entry could not be
    // told from one that still has to be pushed.
    const bool staged = entry != nullptr;
    bool created = false;
    if (entry == nullptr) {
        entry = FindEntry(id);
    }
    if (entry == nullptr) {
        if (EntryPool.empty()) {
            // storage owns the entries; the other lists hold plain pointers, which stay valid when
            // storage grows because each entry is its own allocation.
            storage.push_back(std::make_unique<ScrollableListEntry>());
            entry = storage.back().get();
        } else {
            entry = EntryPool.front();
            EntryPool.pop_front();
        }
        entry->Id = id;
        // A pooled entry still carries the amounts of its last use, which would otherwise show as
        // a leftover highlight or a missing fade-in.
        entry->ResetAnimation();
        created = true;
    }
    // For an id already on show this writes to the very object in Entries, so the new text and
    // flags take effect without waiting for the commit.
    entry->Title = title;
    entry->Subtitle = subtitle;
    entry->Dimmed = dimmed;
    entry->Accented = accented;
    entry->IconKind = iconKind;
    if (!staged) {
        StagedEntries.push_back(entry);
    }
    return created;
}

// Comparing pointers is enough to find the dropped entries, since a restaged id keeps its object.
// They must be pooled before Entries is overwritten, or they could not be reused.
void ScrollableList::CommitEntries(bool snap) {
    for (ScrollableListEntry* entry : Entries) {
        if (std::find(StagedEntries.begin(), StagedEntries.end(), entry) == StagedEntries.end()) {
            EntryPool.push_back(entry);
        }
    }
    Entries = StagedEntries;
    if (snap || IsHidden()) {
        // Targets are brought up to date first; otherwise the snap would land on the states of the
        // previous refresh.
        RefreshTargets();
        for (ScrollableListEntry* entry : Entries) {
            Snap(&entry->HoverAmount);
            Snap(&entry->DimAmount);
            Snap(&entry->SelectAmount);
            Snap(&entry->AppearAmount);
            Snap(&entry->AccentAmount);
        }
    }
}

// In HoveredId and ClickedId, -1 stands for none, so the owner's ids have to differ from -1.
void ScrollableList::RefreshTargets() {
    for (ScrollableListEntry* entry : Entries) {
        entry->SelectAmount.target = AsAmount(entry->Id == ClickedId);
        entry->HoverAmount.target = AsAmount(entry->Id == HoveredId);
        entry->DimAmount.target = AsAmount(entry->Dimmed);
        entry->AccentAmount.target = AsAmount(entry->Accented);
    }
}

// ---- Input ----

int32_t ScrollableList::GetFirstVisibleIndex() const {
    // The scroll position is not stored as an index but derived from the bar. The top of its
    // travel (y = LimitY) gives c = 1 and index 0, the bottom gives the last full page. With 20
    // entries, 8 rows and the bar in the middle, c is 0.5 and the result is 12 * 0.5 = 6.
    const int32_t n = static_cast<int32_t>(Entries.size());
    const float ly = Handle->LimitY;
    const float y = Handle->GetClampedPosition().y;
    float c = std::clamp((y + ly) / (2.0f * ly), 0.0f, 1.0f);
    // When all entries fit, the bar fills the track and LimitY is 0, so the division is 0/0.
    // std::clamp passes NaN through, and lround needs a finite number.
    if (std::isnan(c)) {
        c = 0.0f;
    }
    return static_cast<int32_t>(std::lround(static_cast<float>(std::max(n - VisibleRows, 0)) * (1.0f - c)));
}

void ScrollableList::ScrollBy(int32_t rows) {
    const int32_t hidden = static_cast<int32_t>(Entries.size()) - VisibleRows;
    // Besides having nothing to scroll, this keeps the division by hidden below from dividing by
    // zero.
    if (hidden < 1) {
        return;
    }
    const float ly = Handle->LimitY;
    const koMath::Vector clamped = Handle->GetClampedPosition();
    // One row is 1/hidden of the full travel 2 * ly, and the bar moves down as the index grows.
    // With ly = 0.3 and 12 hidden rows a step is 0.05: from 0.3 the bar goes to 0.25, which
    // GetFirstVisibleIndex reads as index 1.
    const float y = std::clamp(clamped.y - static_cast<float>(rows) * 2.0f * ly / static_cast<float>(hidden), -ly, ly);
    Handle->transform.SetPosition({clamped.x, y, Handle->transform.position.z, Handle->transform.position.w});
}

void ScrollableList::ScrollSteps(int32_t steps) {
    // Small wheel movements add up until they make a whole notch, and the remainder is kept with
    // its sign. Three calls with 50 scroll one row toward the first entry and leave 30.
    WheelAccumulator += steps;
    while (WheelAccumulator >= kWheelNotch) {
        ScrollBy(-1);
        WheelAccumulator -= kWheelNotch;
    }
    while (WheelAccumulator <= -kWheelNotch) {
        ScrollBy(1);
        WheelAccumulator += kWheelNotch;
    }
}

bool ScrollableList::HitTest() {
    const int32_t previous = HoveredId;
    // Cleared up front so that both leaving the rows and pointing at the empty space under the
    // last entry end with no hovered id.
    HoveredId = -1;
    const koMath::Vector mouse = GetLocalMousePosition();
    if (mouse.x < RowsRect.x0 || mouse.x > RowsRect.x1 || mouse.y < RowsRect.y0 || mouse.y > RowsRect.y1) {
        return false;
    }
    const int32_t n = static_cast<int32_t>(Entries.size());
    const int32_t first = GetFirstVisibleIndex();
    const float rowHeight = RowsRect.Height() / static_cast<float>(VisibleRows);
    // Rows count down from the top edge while y grows upward. With rows 0.1 high and the mouse
    // 0.25 below the top, k is 2.
    const float k = std::trunc(std::max(0.0f, RowsRect.y1 - mouse.y) / rowHeight);
    // Tested as a float before the cast: the exact bottom edge gives k = VisibleRows and
    // zero-height rows can give NaN, and both must fail here rather than index Entries.
    if (k < static_cast<float>(std::min(n - first, VisibleRows))) {
        HoveredId = Entries[static_cast<size_t>(first + static_cast<int32_t>(k))]->Id;
        if (HoveredId != previous) {
            app->PlaySound(UiSoundGroup::kHover, 1.0f);
        }
    }
    return true;
}

bool ScrollableList::Release(bool cancelled) {
    // Uses the id left by the last HitTest. A release on empty space therefore reports a click
    // with ClickedId -1, which also removes the current selection.
    ClickedId = HoveredId;
    // Stays set until LateRender clears it, so the owner has to poll before then.
    Clicked = true;
    return true;
}

// ---- Frame ----

void ScrollableList::OnInitialize() {
    const char* arrowIcons[2] = {"UpArrow", "DownArrow"};
    LabelButton** arrows[2] = {&UpArrow, &DownArrow};
    for (int i = 0; i < 2; ++i) {
        LabelButton* arrow = AddChild<LabelButton>();
        arrow->Caption.clear();
        arrow->DrawFrame = false;
        arrow->DrawFill = false;
        arrow->DrawingLayer = kLayer;
        arrow->Icon = ModelIcon::AddTo(arrow, arrowIcons[i], 0.85f, 1.0f);
        arrow->HitButton->AutoRepeat = true;
        *arrows[i] = arrow;
    }
    track = AddChild<GameObject>();
    // As a child of track the bar has positions relative to the track's centre, which is why its
    // limits are symmetric around 0.
    Handle = track->AddChild<DraggableButton>();
    for (int32_t kind = 0; kind < ScrollableListEntry::kIconKinds; ++kind) {
        IconModels[static_cast<size_t>(kind)] = ModelIcon::Find(app, kIconNames[kind]);
    }
    // RenderRows indexes these three vectors up to VisibleRows, so the count must be set before
    // this runs and not raised later. The objects belong to screen rows and are refilled with
    // whichever entry scrolls into place.
    for (int32_t row = 0; row < VisibleRows; ++row) {
        ModelIcon* icon = AddChild<ModelIcon>();
        icon->SpriteLayer = 100;
        RowIcons.push_back(icon);
        TextLabel* title = AddChild<TextLabel>();
        title->DrawingLayer = 100;
        RowTitles.push_back(title);
        TextLabel* subtitle = AddChild<TextLabel>();
        subtitle->DrawingLayer = 100;
        subtitle->LayoutMode = TextLabel::kRightAligned;
        RowSubtitles.push_back(subtitle);
    }
}

void ScrollableList::Update(float dt) {
    const float pixel = app->uiScale;
    // Rounds the column to whole pixels: with a pixel of 0.0015, 0.004 is 2.67 pixels and becomes
    // 3, or 0.0045.
    const float m = (pixel > 0.0f) ? std::round(kColumnSize / pixel) * pixel : kColumnSize;
    ScrollColumnWidth = m;
    const Bounds& l = ListRect;
    // The max and min calls here keep the rectangles from turning inside out when the list is
    // narrower than the column.
    RowsRect = {l.x0, l.y0, std::max(l.x1 - m, l.x0), std::max(l.y1, l.y0)};
    ScrollColumnRect = {std::min(l.x1 - m, l.x1), std::min(l.y0, l.y1), l.x1, l.y1};
    TrackRect = ScrollColumnRect.Inset(0.0f, m);
    const Bounds& column = ScrollColumnRect;
    UpArrow->FitToRect({column.x0, column.y1 - m, column.x1, column.y1}, 0.0f, 0.0f, 1.0f);
    DownArrow->FitToRect({column.x0, column.y0, column.x1, column.y0 + m}, 0.0f, 0.0f, 1.0f);

    const int32_t n = static_cast<int32_t>(Entries.size());
    const float trackHeight = TrackRect.Height();
    // The bar covers the same share of the track as the visible rows do of the entries: 8 of 20
    // gives 0.4. Taking the larger count caps it at the full track when the entries fit or the
    // list is empty.
    const float barHeight =
        static_cast<float>(VisibleRows) / static_cast<float>(std::max(n, VisibleRows)) * trackHeight;
    Handle->SetSize(m, barHeight);
    Handle->SetLimits(0.0f, (trackHeight - barHeight) / 2.0f, false);
    track->transform.SetPosition({TrackRect.CenterX(), TrackRect.CenterY(), 0.0f, 1.0f});
    RefreshTargets();
}

void ScrollableList::Process(float dt) {
    if (UpArrow->HitButton->Pressed) {
        ScrollBy(-1);
    } else if (DownArrow->HitButton->Pressed) {
        ScrollBy(1);
    }
    for (ScrollableListEntry* entry : Entries) {
        entry->HoverAmount.Update(dt, entry->HoverAmount.target);
        entry->DimAmount.Update(dt, entry->DimAmount.target);
        entry->SelectAmount.Update(dt, entry->SelectAmount.target);
        entry->AppearAmount.Update(dt, entry->AppearAmount.target);
        entry->AccentAmount.Update(dt, entry->AccentAmount.target);
    }
}

void ScrollableList::OnDestroy() {
    // The plain pointers go first, so none of the lists is left pointing at entries that storage
    // has freed.
    Entries.clear();
    StagedEntries.clear();
    EntryPool.clear();
    storage.clear();
}

// ---- Drawing ----

void ScrollableList::RenderRows(int32_t first) {
    GeometryGenerator* geometry = GetGeometryGenerator();
    const int32_t n = static_cast<int32_t>(Entries.size());
    const float h = RowsRect.Height() / static_cast<float>(VisibleRows);
    const float rx0 = RowsRect.x0;
    const float rx1 = RowsRect.x1;
    for (int32_t k = 0; k < VisibleRows; ++k) {
        const auto row = static_cast<size_t>(k);
        const int32_t i = first + k;
        ModelIcon* icon = RowIcons[row];
        TextLabel* title = RowTitles[row];
        TextLabel* subtitle = RowSubtitles[row];
        if (i >= n) {
            icon->Hidden = true;
            title->Hidden = true;
            subtitle->Hidden = true;
            continue;
        }
        const ScrollableListEntry& entry = *Entries[static_cast<size_t>(i)];
        const float yb = RowsRect.y1 - static_cast<float>(k + 1) * h;
        koMath::Vector c = LerpColor(RowColour, app->GetColor(7), entry.AccentAmount.value);
        // Fading in and dimming multiply: a dimmed entry halfway through its fade has 0.5 * 0.5 =
        // 0.25 of the colour's alpha.
        c.w *= entry.AppearAmount.value * (1.0f - 0.5f * entry.DimAmount.value);

        const bool knownKind = entry.IconKind >= 0 && entry.IconKind < ScrollableListEntry::kIconKinds;
        icon->Hidden = false;
        icon->Model = knownKind ? IconModels[static_cast<size_t>(entry.IconKind)] : nullptr;
        icon->transform.SetPosition({rx0 + h / 2, yb + h / 2, 0.0f, 1.0f});
        icon->transform.scale = {h / 2, h / 2, h / 2, h / 2};
        icon->transform.dirty = true;
        icon->TintColor = c;
        icon->TintWeight = 1.0f;

        title->Hidden = false;
        title->transform.SetPosition({rx0 + h, yb + h / 4, 0.0f, 1.0f});
        title->SetTextHeight(h / 2);
        title->SetText(entry.Title);
        title->Color = c;

        subtitle->Hidden = entry.Subtitle.empty();
        subtitle->transform.SetPosition({rx1 - h / 4, yb + 0.275f * h, 0.0f, 1.0f});
        subtitle->SetTextHeight(0.45f * h);
        subtitle->SetText(entry.Subtitle);
        subtitle->Color = {c.x, c.y, c.z, c.w * 0.75f};

        if (geometry != nullptr) {
            koMath::Vector band = RowColour;
            // The hover part gives way as the selection part grows, so the two do not add up:
            // hovered alone is 0.1, selected is 0.25 with or without hover.
            band.w *=
                0.1f * entry.HoverAmount.value * (1.0f - entry.SelectAmount.value) + 0.25f * entry.SelectAmount.value;
            // A horizontal line through the row's middle with thickness h, which fills the whole
            // row.
            geometry->GenerateLine({band, band, band, rx0, yb + h / 2, rx1, yb + h / 2, 0.0f, h, 1, false});
        }
    }
}

void ScrollableList::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry != nullptr) {
        // Opened before RenderRows because the row bands go into the same shape as the frame and
        // bar, which EndShape closes below.
        geometry->StartShape();
    }
    RenderRows(GetFirstVisibleIndex());
    if (geometry != nullptr) {
        const float px = app->uiScale;
        const Bounds& l = ListRect;
        geometry->GenerateFrame({l.CenterX(), l.CenterY(), l.Width(), l.Height(), px, FrameColour});
        geometry->GenerateLine({FrameColour, FrameColour, FrameColour, RowsRect.x1, RowsRect.y1 - px / 2, RowsRect.x1,
                                RowsRect.y0 + px / 2, 0.0f, px, 1, false});
        const Bounds bar = Bounds::FromRect(SnapRectToPixels(TrackRect.HorizontalSlice(0.25f, 0.75f).ToRect()));
        // The bar's position is relative to the track, so the track's centre is added to get list
        // coordinates.
        const float barY = TrackRect.CenterY() + Handle->GetClampedPosition().y;
        const float barHalf = Handle->HandleHeight / 2;
        geometry->GenerateLine({BarColour, BarColour, BarColour, bar.CenterX(), barY - barHalf, bar.CenterX(),
                                barY + barHalf, 0.0f, bar.Width() + px, 1, false});
        DrawWidgetShape(this, geometry->EndShape(), GetEffectiveOpacity(), kLayer, GetStageFlags(*this));
    }
    for (LabelButton* arrow : {UpArrow, DownArrow}) {
        arrow->TextColor = BarColour;
        arrow->UseCustomColors = true;
    }
}
