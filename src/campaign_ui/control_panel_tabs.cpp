/*
 * Turns one simulation snapshot into three captioned lists and writes what the player has seen
 * back into the staging input. Process picks the selected tab from the buttons and eases the tab
 * weights. Update then marks news as seen, feeds the viewers, lays out captions and lists, handles
 * clicks and finally rebuilds the rows through RefreshLists. Render needs the underlines that
 * LayoutCaptions stores and blends them by the same weights. The viewers follow the lists'
 * ClickedId, so clearing that id is how a viewer gets closed, on the next Update.
 */
#include "campaign_ui/control_panel_tabs.h"

#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/mailbox.h"
#include "campaign/part_catalogue.h"
#include "campaign_ui/city_builder.h"
#include "campaign_ui/letter_contents.h"
#include "campaign_ui/letter_viewer.h"
#include "campaign_ui/part_viewer.h"
#include "campaign_ui/stats_viewer.h"
#include "campaign_ui/tab_text.h"
#include "graphics/geometry_generator.h"
#include "graphics/math_helpers.h"
#include "ui/button.h"
#include "ui/scrollable_list.h"
#include "ui/text_label.h"
#include "ui/tutorial_arrow.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace campaign {

namespace {

constexpr int32_t kTabShapeLayer = 30;
constexpr const char* kCaptions[Tabs::kTabCount] = {"TASKS", "MAILBOX", "MARKETPLACE"};
// Each caption grows away from the point LayoutCaptions anchors it to: TASKS rightwards from the
// left edge, MAILBOX both ways from its centre, MARKETPLACE leftwards from the right edge.
constexpr int32_t kCaptionLayouts[Tabs::kTabCount] = {TextLabel::kSingleLine, TextLabel::kCentered,
                                                      TextLabel::kRightAligned};

// Multiplies the alpha instead of replacing it, so a colour that is already translucent keeps its
// proportion: alpha 0.5 with a = 0.5 gives 0.25.
koMath::Vector TabWithAlpha(koMath::Vector c, float a) {
    return {c.x, c.y, c.z, c.w * a};
}

// The caption's laid-out extent in the tabs' frame.
Bounds CaptionBounds(const TextLabel& caption) {
    // LaidOutBounds counts in text heights, so it is scaled before the caption's position is
    // added. With p.x = -0.01, h = 0.002 and x from 0 to 5, the caption spans -0.01 to 0.
    const float h = caption.TextHeight;
    const koMath::Vector& p = caption.transform.position;
    const Bounds& b = caption.LaidOutBounds;
    return {p.x + b.x0 * h, p.y + b.y0 * h, p.x + b.x1 * h, p.y + b.y1 * h};
}

// Gathers what PartStatusText needs for one marketplace row. If no level is owned,
// highestOwnedLevel keeps the default of PartListState.
campaign_ui::PartListState PartStatus(const PartState& part, const PartCatalogueEntry& entry, int32_t seenCard) {
    campaign_ui::PartListState s;
    s.repairing = part.repairing;
    s.workInProgress = part.installing;
    s.service = entry.isService;
    s.installedLevel = part.installedLevel;
    s.availableLevel = part.availableLevel;
    // Levels are scanned from the top, so the first hit is the highest: owned = {true, true,
    // false, true} gives 3. The signed cast makes an empty vector start at -1 and skip the loop,
    // where an unsigned size would wrap.
    for (int32_t level = static_cast<int32_t>(part.owned.size()) - 1; level >= 0; --level) {
        if (part.owned[level]) {
            s.highestOwnedLevel = level;
            break;
        }
    }
    s.seenCardLevel = seenCard;
    return s;
}

} // namespace

// Gives the weight a defined state as soon as the slot exists; OnInitialize sets it up again with
// 0.1 in place of 0.5.
Tabs::TabSlot::TabSlot() {
    selection.Init(0.0f, 0.5f, -FLT_MAX, FLT_MAX);
}

Tabs::Tabs() = default;

// Builds the child widgets. The buttons have to exist before the arrows, because each arrow takes
// a button's transform as its parent.
void Tabs::OnInitialize() {
    for (int32_t i = 0; i < kTabCount; ++i) {
        TabSlot& slot = slots[i];
        slot.selection.Init(0.0f, 0.1f, -FLT_MAX, FLT_MAX);
        slot.button = AddChild<Button>();
        slot.list = AddChild<ScrollableList>();
        slot.caption = AddChild<TextLabel>();
        slot.caption->SetText(kCaptions[i]);
        slot.caption->LayoutMode = kCaptionLayouts[i];
        slot.caption->Relayout = true;
    }
    selectedTab = kTasks;
    // Value and target both start at 1, so the first frame shows TASKS chosen without an animation
    // and the weights that Render divides by already sum to 1.
    slots[kTasks].selection.value = 1.0f;
    slots[kTasks].selection.target = 1.0f;
    mailboxArrow = AddChild<TutorialArrow>();
    marketplaceArrow = AddChild<TutorialArrow>();
    for (auto [arrow, tab] : {std::pair{mailboxArrow, kMailbox}, std::pair{marketplaceArrow, kMarketplace}}) {
        // The arrows are children of the tabs but hang on a button's transform, so they follow the
        // button whenever LayoutCaptions moves it. The parent is assigned directly, hence the
        // explicit dirty flag.
        arrow->transform.parent = &slots[tab].button->transform;
        arrow->transform.dirty = true;
        arrow->SetScale(kArrowSize);
    }
}

void Tabs::SetSize(float width, float height) {
    // A NaN or infinite size counts as 0 too, which keeps such values out of every position
    // derived from rect.
    const float w = std::isfinite(width) ? std::max(width, 0.0f) : 0.0f;
    const float h = std::isfinite(height) ? std::max(height, 0.0f) : 0.0f;
    rect = {-w / 2, -h / 2, w / 2, h / 2};
}

void Tabs::SetColors(const koMath::Vector& text, const koMath::Vector& dim) {
    textColor = text;
    dimColor = dim;
}

// An index outside the three tabs leaves the selection as it is. The shown list changes on the
// next Update and the underline slides over as Process eases the weights.
void Tabs::SelectTab(int32_t tab) {
    if (tab >= 0 && tab < kTabCount) {
        selectedTab = tab;
    }
}

void Tabs::ClearViewerSelections() {
    slots[kMailbox].list->ClickedId = kNoSelection;
    slots[kMarketplace].list->ClickedId = kNoSelection;
}

// Null without a mode or a channel, so callers must test it. The pointer leads into the channel's
// current state and is fetched anew for each use rather than stored.
const GeneratorDlcSnapshot* Tabs::Snapshot() const {
    GeneratorDlcChannel* channel = mode != nullptr ? mode->GetChannel() : nullptr;
    return channel != nullptr ? &channel->CurrentState() : nullptr;
}

// The writable record in which the seen markers are kept; null under the same conditions as
// Snapshot.
GeneratorDlcInput* Tabs::Input() const {
    GeneratorDlcChannel* channel = mode != nullptr ? mode->GetChannel() : nullptr;
    return channel != nullptr ? &channel->StagingInput() : nullptr;
}

std::string Tabs::LetterEntryTitle(uint64_t letterWord) {
    const Letter letter(letterWord);
    const char* title = "";
    const char* body = "";
    campaign_ui::GetLetterContent(letter.Id(), letter.Variant(), &title, &body);
    // The title is tested because appending a null character pointer to a std::string is
    // undefined; a letter without one shows the sender and the colon alone.
    return std::string(campaign_ui::SenderShortName(letter.Sender())) + ": " + (title != nullptr ? title : "");
}

// Reads the button clicks. If two buttons report a click in one frame, the one with the higher
// index wins.
void Tabs::Process(float dt) {
    for (int32_t i = 0; i < kTabCount; ++i) {
        Button* button = slots[i].button;
        if (button->Clicked) {
            selectedTab = i;
            app->PlaySound(UiSoundGroup::kPress, 1.0f);
        }
        if (button->HoverEntered) {
            app->PlaySound(UiSoundGroup::kHover, 1.0f);
        }
    }
    // Runs as a second loop so that all weights ease towards the final selection. In the loop
    // above, a click on tab 2 would come after tab 0 had already been eased towards the old
    // choice.
    for (int32_t i = 0; i < kTabCount; ++i) {
        slots[i].selection.Update(dt, i == selectedTab ? 1.0f : 0.0f);
    }
}

// Lights a tab whose newest content differs from the seen marker. Tasks and letters are judged by
// their last element alone, so this relies on new ones being appended at the back.
void Tabs::UpdateAttention(const GeneratorDlcSnapshot& s, const GeneratorDlcInput& input) {
    const bool newTask = !s.tasks.empty() && static_cast<uint32_t>(s.tasks.back().id) != input.seenTaskId;
    const bool newLetter =
        !s.letters.empty() && static_cast<int32_t>(s.letters.back().Sequence()) != input.seenLetterSequence;
    bool newParts = false;
    for (int32_t i = 0; i < kPartCount; ++i) {
        // One changed level anywhere is enough. The test is inequality, so a level that dropped
        // below its marker lights the tab as well.
        newParts = newParts || input.seenPartLevels[i] != s.parts.parts[i].availableLevel;
    }
    slots[kTasks].button->InteractionState = newTask ? 1 : 0;
    slots[kMailbox].button->InteractionState = newLetter ? 1 : 0;
    slots[kMarketplace].button->InteractionState = newParts ? 1 : 0;
}

// Counts the newest content of the open tab as seen. An empty list leaves its marker alone, since
// back() must not be called on an empty container.
void Tabs::MarkSelectedTabSeen(const GeneratorDlcSnapshot& s, GeneratorDlcInput* input) {
    switch (selectedTab) {
    case kTasks:
        if (!s.tasks.empty()) {
            input->seenTaskId = static_cast<uint32_t>(s.tasks.back().id);
        }
        break;
    case kMailbox:
        if (!s.letters.empty()) {
            input->seenLetterSequence = static_cast<int32_t>(s.letters.back().Sequence());
        }
        break;
    // The marketplace. Having the tab open marks the available levels of all parts as seen, but a
    // part's card level is marked just for the part that is selected.
    default: {
        for (int32_t i = 0; i < kPartCount; ++i) {
            input->seenPartLevels[i] = s.parts.parts[i].availableLevel;
        }
        const int32_t part = slots[kMarketplace].list->ClickedId;
        // ClickedId serves as an array index here, so kNoSelection (-1) and anything past the last
        // part must be kept out.
        if (part >= 0 && part < kPartCount) {
            input->seenCardLevels[part] = s.parts.parts[part].availableLevel;
        }
        break;
    }
    }
}

// Hands the chosen letter and part to their viewers and hides the statistics behind them.
void Tabs::SwitchViewers(const GeneratorDlcSnapshot& s) {
    // Stays at its default when no letter is selected or the selected one is gone; an Id of 0 is
    // treated as no letter below and in Update.
    Letter shownLetter;
    ScrollableList* mailbox = slots[kMailbox].list;
    // The selection can outlive its row, so it counts only while the list still holds that entry.
    if (mailbox->FindEntry(mailbox->ClickedId) != nullptr) {
        if (const Letter* found = Mailbox::FindLetter(s.letters, static_cast<uint32_t>(mailbox->ClickedId))) {
            shownLetter = *found;
        }
    }
    ScrollableList* market = slots[kMarketplace].list;
    const int32_t part =
        market->FindEntry(market->ClickedId) != nullptr ? market->ClickedId : wvdlc::PartViewer::kNoPart;
    if (views.letters != nullptr) {
        views.letters->SetLetter(shownLetter);
    }
    if (views.parts != nullptr) {
        views.parts->SelectPart(part, true, false);
    }
    // Statistics are only ever hidden here; closing a letter or a part does not bring them back.
    if ((shownLetter.Id() != 0 || part != wvdlc::PartViewer::kNoPart) && views.stats != nullptr) {
        views.stats->SetHidden(true);
    }
}

void Tabs::LayoutCaptions() {
    const float h = textHeight;
    // MAILBOX comes last because it is centred in the gap between the other two, whose extents are
    // known only once they are placed and laid out. A left caption ending at -0.03 and a right one
    // starting at 0.01 put it at -0.01.
    for (int32_t order : {kTasks, kMarketplace, kMailbox}) {
        TextLabel* caption = slots[order].caption;
        caption->SetTextHeight(h);
        if (order == kTasks) {
            caption->transform.SetPosition(PlanePoint(rect.x0, rect.y1 - 1.5f * h));
        } else if (order == kMarketplace) {
            caption->transform.SetPosition(PlanePoint(rect.x1, rect.y1 - 1.5f * h));
        } else {
            const float left = CaptionBounds(*slots[kTasks].caption).x1;
            const float right = CaptionBounds(*slots[kMarketplace].caption).x0;
            caption->transform.SetPosition(PlanePoint((left + right) / 2, rect.y1 - 1.5f * h));
        }
        caption->UpdateLayout();
    }
    float total = 0.0f;
    for (const TabSlot& slot : slots) {
        total += slot.selection.value;
    }
    for (TabSlot& slot : slots) {
        // The weights are normalised because they need not sum to 1 while two tabs are easing in
        // opposite directions.
        const float w = total > 0.0f ? slot.selection.value / total : 0.0f;
        const Button& button = *slot.button;
        const float hl = button.HighlightAmount.value;
        // The blends build on each other and their order matters. A highlight first dims the
        // caption to a tenth of its alpha, then hover and the pulse pull it towards the text
        // colour. The tab weight comes last, so a fully chosen tab shows exactly textColor
        // whatever the others did.
        koMath::Vector colour = TabWithAlpha(dimColor, 1.0f - 0.9f * hl);
        colour = LerpColor(colour, textColor, 0.5f * button.HoverAmount.value);
        colour = LerpColor(colour, textColor, button.GetHighlightPulse() * hl);
        colour = LerpColor(colour, textColor, w);
        slot.caption->Color = colour;

        const Bounds b = CaptionBounds(*slot.caption);
        // A negative inset grows the box: the clickable area reaches half a text height beyond the
        // caption on all sides.
        const Bounds hit = b.Inset(-h / 2, -h / 2);
        slot.button->Width = hit.Width();
        slot.button->Height = hit.Height();
        slot.button->transform.SetPosition(PlanePoint(hit.CenterX(), hit.CenterY()));
        const float thickness = 0.05f * b.Height();
        // One text height below the caption's centre. Render reads this line's ends and centre, so
        // captions must be laid out before it draws.
        const float y = b.CenterY() - h;
        slot.underline = {b.x0, y - thickness / 2, b.x1, y + thickness / 2};
    }
}

// Takes ownership of the message, so callers can pass a new object directly: it is either deleted
// here or handed to the application, and must not be touched afterwards.
void Tabs::Post(Message* message) {
    if (app == nullptr || mode == nullptr) {
        delete message;
        return;
    }
    app->PostToSimulation(message);
}

void Tabs::Update(float dt) {
    for (int32_t i = 0; i < kTabCount; ++i) {
        slots[i].list->Hidden = i != selectedTab;
    }
    const GeneratorDlcSnapshot* s = Snapshot();
    GeneratorDlcInput* input = Input();
    if (s != nullptr && input != nullptr) {
        UpdateAttention(*s, *input);
        MarkSelectedTabSeen(*s, input);
        // Computed again after marking, which takes the highlight off the open tab in the same
        // frame while the other tabs keep theirs.
        UpdateAttention(*s, *input);
        SwitchViewers(*s);
    }

    LayoutCaptions();
    const float h = textHeight;
    // Leaves one text height below the lists and 2.5 above them for the captions. A height of 0.1
    // with h = 0.01 gives lists from -0.04 to 0.025.
    Bounds lists{rect.x0, rect.y0 + h, rect.x1, rect.y1 - 2.5f * h};
    // Below 3.5 text heights the edges would cross; the lists then collapse to zero height at the
    // midpoint instead of getting a negative size.
    if (lists.y1 < lists.y0) {
        lists.y0 = lists.y1 = (lists.y0 + lists.y1) / 2;
    }
    lists = Bounds::FromRect(SnapRectToPixels(lists.ToRect()));
    for (TabSlot& slot : slots) {
        slot.list->SetSize(lists.Width(), lists.Height());
        slot.list->transform.SetPosition(PlanePoint(lists.CenterX(), lists.CenterY()));
        slot.list->RowColour = textColor;
        slot.list->BarColour = TabWithAlpha(textColor, 0.95f);
        slot.list->FrameColour = TabWithAlpha(textColor, 0.5f);
    }

    if (views.stats != nullptr && views.stats->WasCloseClicked()) {
        views.stats->SetHidden(true);
    }
    ScrollableList* mailbox = slots[kMailbox].list;
    ScrollableList* market = slots[kMarketplace].list;
    // Letters and parts exclude each other: opening one clears the other list's selection. The row
    // must still exist, so a stale id posts no read event.
    if (mailbox->Clicked && mailbox->FindEntry(mailbox->ClickedId) != nullptr) {
        Post(new GeneratorDlcBridge::ReadLetterEvent(static_cast<int16_t>(mailbox->ClickedId), mode));
        market->ClickedId = kNoSelection;
    }
    if (market->Clicked && market->FindEntry(market->ClickedId) != nullptr) {
        mailbox->ClickedId = kNoSelection;
    }
    // Closing just drops the selection; SwitchViewers hands the viewer an empty choice on the next
    // Update.
    if (views.letters != nullptr && views.letters->WasCloseClicked()) {
        mailbox->ClickedId = kNoSelection;
    }
    if (views.parts != nullptr && views.parts->WasCloseClicked()) {
        market->ClickedId = kNoSelection;
    }
    // Asks the viewers, not the lists. They were set by SwitchViewers above, so a click handled in
    // this call affects the city from the next Update on.
    const bool letterShown = views.letters != nullptr && views.letters->GetLetter().Id() != 0;
    const bool partShown = views.parts != nullptr && views.parts->GetSelectedPart() != wvdlc::PartViewer::kNoPart;
    const bool statsShown = views.stats != nullptr && !views.stats->Hidden;
    cityCovered = letterShown || partShown || statsShown;
    if (views.city != nullptr) {
        views.city->SetSuspended(cityCovered);
    }
    // Comes last so that the clicks above are matched against the rows the player saw, before they
    // are rebuilt.
    RefreshLists(dt, false);
}

void Tabs::RefreshLists(float, bool rescroll) {
    // The open requests are posted before the snapshot is tested, so they do not depend on one
    // being available.
    if (slots[kMailbox].button->Clicked) {
        Post(new GeneratorDlcBridge::InteractMailbox(mode));
    }
    if (slots[kMarketplace].button->Clicked) {
        Post(new GeneratorDlcBridge::InteractMarketplace(mode));
    }
    const GeneratorDlcSnapshot* s = Snapshot();
    if (s == nullptr) {
        return;
    }
    // An arrow points at a tab the player still has to open, so it goes away once that tab is
    // selected, even while the simulation keeps asking.
    const bool mailArrow = s->mailboxAttention && selectedTab != kMailbox;
    const bool marketArrow = s->marketplaceAttention && selectedTab != kMarketplace;
    for (auto [arrow, on] : {std::pair{mailboxArrow, mailArrow}, std::pair{marketplaceArrow, marketArrow}}) {
        arrow->Fade.target = on;
        if (rescroll) {
            arrow->Fade.value = on ? 1.0f : 0.0f;
        }
    }

    ScrollableList* tasks = slots[kTasks].list;
    tasks->BeginEntries();
    // Walked backwards to put the newest task, at the back of the snapshot, first in the list.
    for (auto it = s->tasks.rbegin(); it != s->tasks.rend(); ++it) {
        tasks->AddOrUpdateEntry(it->text != nullptr ? it->text : "", it->done != 0, it->failed != 0, it->id,
                                campaign_ui::TaskIcon(it->cancelled != 0, it->failed != 0, it->done != 0), "");
    }
    tasks->CommitEntries(rescroll);

    ScrollableList* mailbox = slots[kMailbox].list;
    mailbox->BeginEntries();
    for (auto it = s->letters.rbegin(); it != s->letters.rend(); ++it) {
        // The sequence number is the row's id; SwitchViewers uses it to find the letter again and
        // Update sends it in the read event.
        mailbox->AddOrUpdateEntry(LetterEntryTitle(it->word), it->IsRead(), false, static_cast<int32_t>(it->Sequence()),
                                  it->IsRead() ? campaign_ui::kIconReadLetter : campaign_ui::kIconUnreadLetter, "");
    }
    mailbox->CommitEntries(rescroll);

    const GeneratorDlcInput* input = Input();
    ScrollableList* market = slots[kMarketplace].list;
    market->BeginEntries();
    for (int32_t part : kMarketplaceOrder) {
        const PartState& state = s->parts.parts[part];
        const PartCatalogueEntry& entry = PartCatalogue(part);
        // Without an input record the level counts as 0, so a part with an available level of 1 or
        // more shows as new.
        const int32_t seenCard = input != nullptr ? input->seenCardLevels[part] : 0;
        const std::string name(entry.name);
        // The part's own index is the row id, which is why ClickedId can go straight to SelectPart
        // and seenCardLevels. A card seen at level 1 with level 2 available is not marked as done.
        market->AddOrUpdateEntry(name, seenCard >= state.availableLevel, false, part,
                                 entry.isService ? campaign_ui::kIconService : campaign_ui::kIconEnginePart,
                                 campaign_ui::PartStatusText(PartStatus(state, entry, seenCard)));
    }
    market->CommitEntries(rescroll);
}

void Tabs::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    float total = 0.0f;
    for (const TabSlot& slot : slots) {
        total += slot.selection.value;
    }
    // Written as a negation so that a NaN sum is rejected along with 0 before the division below.
    if (!(total > 0.0f)) {
        return;
    }
    koMath::Vector left{};
    koMath::Vector right{};
    for (const TabSlot& slot : slots) {
        // Each end of the line is the weighted mean of the three underlines, which makes it slide
        // and stretch between tabs. Weights 0.25 and 0.75 on left ends at -0.1 and 0 give -0.025.
        const float w = slot.selection.value / total;
        const koMath::Vector l = SnapPointToPixels(PlanePoint(slot.underline.x0, slot.underline.CenterY()));
        const koMath::Vector r = SnapPointToPixels(PlanePoint(slot.underline.x1, slot.underline.CenterY()));
        left.x += w * l.x;
        left.y += w * l.y;
        right.x += w * r.x;
        right.y += w * r.y;
    }
    const float pixel = app->uiScale;
    const float thickness = pixel + app->SnapSizeEven(0.13f * textHeight, 1);
    geometry->StartShape();
    geometry->GenerateLine({textColor, textColor, textColor, left.x - pixel / 2, left.y, right.x + pixel / 2, right.y,
                            0.0f, thickness, 1, false});
    DrawWidgetShape(this, geometry->EndShape(), GetEffectiveOpacity(), kTabShapeLayer, GetStageFlags(*this));
}

} // namespace campaign
