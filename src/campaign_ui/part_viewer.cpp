// The part card's children, the choice of part and level, the card's texts, the action rules and the campaign's
// open / refresh / blink requests.
#include "campaign_ui/part_viewer.h"

#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/part_catalogue.h"
#include "campaign_ui/text_format.h"
#include "scene/static_object.h"
#include "ui/label_button.h"
#include "ui/text_label.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace campaign::wvdlc {
namespace {

constexpr float kIconShade = 0.85f;
constexpr float kBodyOpacity = 0.8f;
// Written as a plain value by BlinkIfShown, so a second refusal during the blinking starts the
// count again at four instead of adding to it.
constexpr int32_t kBlinkRequestPulses = 4;

// The icon of each part's levels: model base name (level number appended), scale and vertical offset.
struct PartIcon {
    std::string_view baseName; // empty: the part has no icon
    float scale;
    float offsetY;
};
// Indexed by part number, so the row order has to match the part ids. ShowLevelCard appends the
// shown level to the base name: part 2 at level 3 asks for the model "BurnerLevel3".
constexpr PartIcon kPartIcons[kPartCount] = {
    {"InsulationSymbol", 1.5f, 0.0f},
    {"BoilerSymbol", 1.5f, 0.0f},
    {"BurnerLevel", 0.9f, 0.0f},
    {"FlyWheelInside", 0.35f, 0.0f},
    {"CoilsUpgrade", 1.25f, 0.0f},
    {{}, 1.0f, 0.0f},
    {"PistonRingStore", 1.5f, 0.0f},
    {{}, 1.0f, 0.0f},
    {{}, 1.0f, 0.0f},
    {"WaterUpgrade", 1.5f, 0.0f},
    {"WaterFilterSymbol", 1.5f, 0.0f},
    {"Descaling", 1.75f, 0.0f},
    {"Exhaust", 1.0f, -0.005f},
    {"FrequencyChangerUpgrade", 1.25f, 0.0f},
    {"ClutchStore", 1.5f, 0.0f},
};

// Works on a copy, byte by byte, so the catalogue's own texts stay as they are.
std::string Capitals(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values, which a plain char can hold for bytes above 127.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

std::string PriceText(double dollars) {
    // Serves both purchase prices and repair costs, so a repair that costs exactly 0 also reads
    // "FREE".
    return dollars == 0.0 ? std::string("FREE") : campaign_ui::FormatMoney(dollars, false, false);
}

// Repair reads "REPAIR" while it costs less than a new level, "REPLACE" when it costs the same.
bool IsReplacement(const PartCatalogueEntry& entry, int32_t level) {
    return entry.prices[level] == entry.repairCosts[level];
}

TextLabel* AddLabel(GameObject* parent, float opacity, std::string_view text = {}) {
    TextLabel* label = parent->AddChild<TextLabel>();
    label->Opacity = opacity;
    label->DrawingLayer = kCardLayer;
    label->SetText(text);
    return label;
}

// The Disabled flag changes at once, while DisabledAmount only receives a new target and moves
// there later. With jump the amount is set to the target too, so a freshly opened card does not
// show the change as a fade.
void SetPartButtonDisabled(LabelButton* button, bool disabled, bool jump) {
    button->Disabled = disabled;
    button->DisabledAmount.target = button->DisabledAmount.ClampTarget(disabled ? 1.0f : 0.0f);
    if (jump) {
        button->DisabledAmount.value = button->DisabledAmount.target;
    }
}

// Sets target and value together, which leaves nothing to fade. The clamp comes first so that the
// value also stays within the limits given to Init.
void JumpTo(SmoothedValue& value, float target) {
    value.target = value.ClampTarget(target);
    value.value = value.target;
}

} // namespace

PartViewer::~PartViewer() = default;

// ---- Children ----

void PartViewer::OnInitialize() {
    card.Build(this, kCardLayer);

    titleLabel = AddLabel(this, kCardTextOpacity, "PART VIEWER");
    titleLabel->TextHeight = 0.004f;
    priceLabel = AddLabel(this, kCardTextOpacity);
    actionButton = AddChild<LabelButton>();
    actionButton->Opacity = kCardTextOpacity;
    actionButton->DrawingLayer = kCardLayer;
    descriptionHeader = AddLabel(this, kCardTextOpacity, "DESCRIPTION");
    descriptionText = AddLabel(this, kBodyOpacity);
    descriptionText->WordWrap = true;
    lifeHeader = AddLabel(this, kCardTextOpacity, "LIFE REMAINING");
    lifeValue = AddLabel(this, kCardTextOpacity);
    checklistHeader = AddLabel(this, kCardTextOpacity);
    lockNote = AddLabel(this, kCardTextOpacity, "UNLOCKS AT\n1000 POPULATION");
    lockNote->TextHeight = 0.002f;
    lockNote->LayoutMode = TextLabel::kCentered;

    // The limits are the whole float range, so ClampTarget leaves any ordinary target of these two
    // blends alone, unlike the check boxes below, which are held to 0..1.
    readyBlend.Init(0.0f, 0.1f, -FLT_MAX, FLT_MAX);
    workBlend.Init(0.0f, 0.1f, -FLT_MAX, FLT_MAX);

    for (ChecklistRow& row : checklistRows) {
        row.label = AddLabel(this, kBodyOpacity);
        row.check.Init(0.0f, 0.5f, 0.0f, 1.0f);
    }

    for (Label** label : {&readyLabel, &notReadyLabel, &statusLabel}) {
        *label = AddChild<Label>();
        (*label)->Opacity = kCardTextOpacity;
        (*label)->DrawingLayer = kCardLayer;
        (*label)->UseCustomColors = true;
        (*label)->DrawFill = true;
        (*label)->Centered = true;
    }
    readyLabel->Text = "READY";
    notReadyLabel->Text = "NOT READY";
    statusLabel->Text = "INSTALLING";

    // All four tabs and padlocks are created here whatever the part; SelectPart later fills only
    // the first levelCount of them. Each padlock is a child of its button, not of the card.
    for (int32_t i = 0; i < kLevelSlots; ++i) {
        LabelButton* button = AddChild<LabelButton>();
        button->Opacity = kCardTextOpacity;
        button->DrawingLayer = kCardLayer;
        // Sized to the tab by the layout rather than to the (empty) caption, which would make it a speck.
        padlocks[i] = AddStaticObject(button, {"Padlock", kIconShade, kCardSpriteLayer});
        levelButtons[i] = button;
        levelSprings[i].Configure(SpringFollower::Bounded(2.0, 0.7, 0.0, 1.0));
        levelSprings[i].bounce = 0.5;
    }

    // The frame sits between the card and the icon, so the per-part scale can change without
    // touching the icon's own 0.9. A part scale of 1.5 thus gives 1.5 * 0.9 = 1.35 relative to the
    // card. The parent pointers lead to members of this object, so it must stay at its address
    // while the icon exists.
    iconFrame.parent = &transform;
    iconFrame.dirty = true;
    // Starts without a model name; ShowLevelCard sets the model once a part and a level are known.
    icon = AddStaticObject(this, {{}, kIconShade, kCardLayer});
    icon->transform.parent = &iconFrame;
    icon->transform.scale = {0.9f, 0.9f, 0.9f, 1.0f};
    icon->transform.dirty = true;
    Hidden = true; // no part until the marketplace chooses one
}

// ---- Calls of the visualisation and the marketplace tab ----

void PartViewer::Bind(GeneratorDlc* campaignMode) {
    mode = campaignMode;
    SelectPart(kNoPart, true, false);
    ShowLevelCard(0, true);
    rejectBlinker.sharpness = 0.1f;
    rejectBlinker.lowLevel = 0.0f;
    // The blinker is active from the start but has no pulses to spend until BlinkIfShown grants
    // some. The status blinker below runs without a limit instead.
    rejectBlinker.pulsesLeft = 0;
    rejectBlinker.SetFrequency(10.0f);
    rejectBlinker.active = true;
    statusBlinker.sharpness = 0.9f;
    statusBlinker.lowLevel = 0.0f;
    statusBlinker.pulsesLeft = Blinker::kUnlimited;
    statusBlinker.SetFrequency(2.0f);
    statusBlinker.active = true;
}

const GeneratorDlcSnapshot* PartViewer::Snapshot() const {
    // The pointer leads into the channel's current state, so the methods here ask for it anew on
    // each call and do not keep it.
    return (mode != nullptr && mode->GetChannel() != nullptr) ? &mode->GetChannel()->CurrentState() : nullptr;
}

const PartState* PartViewer::SelectedState() const {
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    // The validity test has to come before the indexing, because selectedPart holds kNoPart while
    // the card is closed.
    return (snapshot != nullptr && IsValidPart(selectedPart)) ? &snapshot->parts.parts[selectedPart] : nullptr;
}

bool PartViewer::ConditionHolds(int32_t condition) const {
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    // Id 0 stands for an empty checklist row and so does not count as holding; without a snapshot
    // no condition holds.
    return snapshot != nullptr && condition > 0 && condition < kConditionCount &&
           snapshot->parts.conditionsMet[condition];
}

void PartViewer::SelectPart(int32_t part, bool immediate, bool force) {
    const int32_t old = selectedPart;
    selectedPart = IsValidPart(part) ? part : kNoPart;
    // Closing counts as a change too: going from part 3 to kNoPart plays the sound, while passing
    // part 3 again on the next frame does not.
    if (selectedPart != old) {
        CardFrame::PlayPageFlip(app);
    }
    Hidden = selectedPart == kNoPart;
    // The tab repeats its choice every frame, so an unchanged part ends here unless force is set.
    // A null titleLabel means that OnInitialize has not yet created the children used below.
    if ((selectedPart == old && !force) || selectedPart == kNoPart || titleLabel == nullptr) {
        return;
    }
    const PartCatalogueEntry& entry = PartCatalogue(selectedPart);
    const PartState* state = SelectedState();
    // A default state takes the place of a missing snapshot, so the card can be built from the
    // catalogue alone.
    const PartState none{};
    const PartState& s = state != nullptr ? *state : none;

    // The clamp keeps the loop below within the four tab slots, and CanAct refuses levels from
    // this count upwards. It must therefore be set before ShowLevelCard runs.
    levelCount = std::clamp(entry.levelCount, 0, kLevelSlots);
    titleLabel->SetText(Capitals(entry.name));
    for (int32_t i = 0; i < levelCount; ++i) {
        // availableLevel is the highest level in stock: with a value of 1, tabs 0 and 1 show their
        // names and tabs 2 and 3 show a padlock with no caption.
        const bool locked = s.availableLevel < i;
        levelButtons[i]->Caption = locked ? std::string() : Capitals(entry.levelNames[i]);
        padlocks[i]->Hidden = !locked;
    }
    for (int32_t slot = 0; slot < kChecklistRows; ++slot) {
        ChecklistRow& row = checklistRows[slot];
        row.condition = entry.conditions[slot];
        row.label->Hidden = row.condition == 0;
        if (row.condition != 0) {
            row.label->SetText(Capitals(PartCondition(row.condition).label));
            // Jumps even when immediate is false, because the row may have just been given another
            // condition and would otherwise fade from the old one's state.
            JumpTo(row.check, ConditionHolds(row.condition) ? 1.0f : 0.0f);
        }
    }
    if (immediate) {
        JumpTo(readyBlend, s.conditionsMet ? 1.0f : 0.0f);
        JumpTo(workBlend, (s.installing || s.repairing) ? 1.0f : 0.0f);
    }
    // A forced rebuild of the same part leaves the level card alone, so ShowPart and
    // RefreshIfShown call ShowLevelCard themselves afterwards.
    if (selectedPart != old) {
        ShowLevelCard(s.installedLevel, immediate);
    }
}

void PartViewer::ShowLevelCard(int32_t level, bool immediate) {
    // Stored before the early return, and clamped so that it can index the per-level arrays here
    // and in SendAction.
    shownLevel = std::clamp(level, 0, kLevelSlots - 1);
    if (selectedPart == kNoPart || titleLabel == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kLevelSlots; ++i) {
        SpringFollower& spring = levelSprings[i];
        // Only the shown level's spring is drawn towards 1, the others towards 0. An immediate
        // change also clears the velocity, since leftover speed would carry the spring away from
        // its new position.
        spring.target = i == shownLevel ? 1.0 : 0.0;
        if (immediate) {
            spring.velocity = 0.0;
            spring.position = std::clamp(spring.target, spring.lowerLimit, spring.upperLimit);
        }
    }

    const PartCatalogueEntry& entry = PartCatalogue(selectedPart);
    const PartState* state = SelectedState();
    const PartState none{};
    const PartState& s = state != nullptr ? *state : none;
    level = shownLevel;

    std::string_view header = "INSTALL CHECKLIST";
    std::string_view action;
    std::string price;
    bool lifeShown = false;
    // Ownership decides first, then service, then whether the level is the installed one. With
    // level 1 installed and level 2 owned, tab 2 reads INSTALL and OWNED, while tab 1 offers a
    // repair or, for a part that cannot be repaired, reads EQUIPPED. SendAction tests the same
    // facts, so the two must be changed together.
    if (s.owned[level]) {
        if (entry.isService) {
            action = "PERFORM";
            price = "PAID";
        } else if (level == s.installedLevel) {
            if (entry.isRepairable) {
                header = "REPAIR CHECKLIST";
                action = IsReplacement(entry, level) ? "REPLACE" : "REPAIR";
                price = PriceText(entry.repairCosts[level]);
            } else {
                action = "INSTALL";
                price = "EQUIPPED";
            }
        } else {
            action = "INSTALL";
            price = "OWNED";
        }
        lifeShown = entry.isRepairable;
    } else {
        action = "BUY";
        price = PriceText(entry.prices[level]);
    }
    std::string_view status = "INSTALLING";
    if (entry.isService) {
        header = "SERVICE CHECKLIST";
        status = "SERVICING";
    } else if (s.repairing) {
        // The status describes the work in progress, not the tab being viewed, so the costs
        // compared are those of the installed level: viewing level 3 during a repair of level 1
        // still compares level 1's figures.
        const int32_t installed = std::clamp(s.installedLevel, 0, kLevelSlots - 1);
        status = IsReplacement(entry, installed) ? "REPLACING" : "REPAIRING";
    }
    checklistHeader->SetText(header);
    actionButton->Caption = action;
    priceLabel->SetText(price);
    lifeHeader->Hidden = !lifeShown;
    lifeValue->Hidden = !lifeShown;
    statusLabel->Text = status;
    SetPartButtonDisabled(actionButton, !CanAct(level), immediate);
    descriptionText->SetText(entry.levelTexts[level]);

    lockNote->SetText("NOT IN STOCK\nMIN POPULATION: " + campaign_ui::FormatGrouped(entry.minPopulation[level], ","));
    // Stock is independent of ownership. The icon and the lock note exclude each other: with
    // availableLevel 1, level 2 shows the note with its minimum population and no icon.
    const bool inStock = s.availableLevel >= level;
    icon->Hidden = !inStock;
    lockNote->Hidden = inStock;

    const PartIcon& art = kPartIcons[selectedPart];
    if (!art.baseName.empty()) {
        icon->SetModel(std::string(art.baseName) + std::to_string(level));
        iconFrame.scale = {art.scale, art.scale, art.scale, 1.0f};
        iconOffsetY = art.offsetY;
        iconFrame.dirty = true;
    }
}

void PartViewer::ShowPart(int32_t part, int32_t level) {
    // For a new part this first shows the installed level; the next call then replaces it with the
    // requested one.
    SelectPart(part, false, true);
    ShowLevelCard(level, false);
}

void PartViewer::RefreshIfShown(int32_t part, int32_t) {
    if (part == selectedPart && selectedPart != kNoPart) {
        // The part is the selected one already, so the forced rebuild plays no sound, and passing
        // shownLevel on keeps the player on the same tab.
        SelectPart(part, false, true);
        ShowLevelCard(shownLevel, false);
    }
}

void PartViewer::BlinkIfShown(int32_t part, int32_t) {
    if (part == selectedPart && selectedPart != kNoPart) {
        rejectBlinker.pulsesLeft = kBlinkRequestPulses;
    }
}

void PartViewer::TakeRequests(CampaignSceneRequests& requests) {
    const CampaignSceneRequests::PartCard none;
    // A negative part means no request. Opening comes first, so a refresh or blink for the part
    // opened in the same call already finds it selected.
    if (requests.shownPart.part >= 0) {
        ShowPart(requests.shownPart.part, requests.shownPart.level);
    }
    if (requests.refreshedPart.part >= 0) {
        RefreshIfShown(requests.refreshedPart.part, requests.refreshedPart.level);
    }
    if (requests.blinkingPart.part >= 0) {
        BlinkIfShown(requests.blinkingPart.part, requests.blinkingPart.level);
    }
    // Cleared even when the request concerned another part, so a refresh or blink for an
    // unselected part is dropped instead of waiting for its card to open.
    requests.shownPart = none;
    requests.refreshedPart = none;
    requests.blinkingPart = none;
}

bool PartViewer::WasCloseClicked() const {
    return card.WasCloseClicked();
}

// The button's origin in the world: its position through the parent's transform (its own position without one).
koMath::Vector PartViewer::GetActionButtonPosition() const {
    // The fourth component of 1 marks a point, so the transform's translation applies. Before
    // OnInitialize the world origin is returned.
    return actionButton != nullptr ? actionButton->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f})
                                   : koMath::Vector{0.0f, 0.0f, 0.0f, 1.0f};
}

bool PartViewer::CanAct(int32_t level) const {
    const PartState* state = SelectedState();
    if (state == nullptr || level < 0 || level >= levelCount) {
        return false;
    }
    if (level > state->availableLevel) {
        return false;
    }
    // Buying needs only stock, not the checklist: an unowned level 2 with availableLevel 2 passes
    // even with conditions unmet. Once owned, the same level has to meet the conditions below. The
    // player's money is not looked at here.
    if (!state->owned[level]) {
        return true; // it can be bought
    }
    const PartCatalogueEntry& entry = PartCatalogue(selectedPart);
    // The installed level offers nothing but a repair, so it is refused when that repair costs
    // nothing or the part cannot be repaired. A service skips this test because it can be
    // performed again.
    if (!entry.isService && level == state->installedLevel &&
        (entry.repairCosts[level] == 0.0 || !entry.isRepairable)) {
        return false;
    }
    return state->conditionsMet && !state->repairing;
}

void PartViewer::SendAction() {
    const PartState* state = SelectedState();
    // Tested before a message is allocated, so nothing is created that could not be posted.
    if (state == nullptr || app->host == nullptr) {
        return;
    }
    const PartCatalogueEntry& entry = PartCatalogue(selectedPart);
    const int32_t level = shownLevel;
    Message* message = nullptr;
    if (!state->owned[level]) {
        message = new GeneratorDlcBridge::PurchasePart(mode, selectedPart, level);
    } else if (entry.isService || level != state->installedLevel) {
        message = new GeneratorDlcBridge::InstallPart(mode, selectedPart, level);
    } else if (entry.isRepairable) {
        message = new GeneratorDlcBridge::RepairPart(mode, selectedPart, level);
    }
    if (message != nullptr) {
        app->PostToSimulation(message);
    }
}

} // namespace campaign::wvdlc
