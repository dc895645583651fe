// The letter card: its children, the per-frame placement and text, the buttons' rules and the paper.
#include "campaign_ui/letter_viewer.h"

#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/mailbox.h"
#include "campaign_ui/letter_composition.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/math_helpers.h"
#include "kos_color.h"
#include "scene/static_object.h"
#include "ui/button.h"
#include "ui/label_button.h"

#include <algorithm>
#include <string>

namespace campaign {
namespace {

constexpr int32_t kSignatureSound = 8;
constexpr float kButtonTextSize = 0.002f;
constexpr float kLetterTextSize = 0.00175f;
constexpr float kLetterLineSpacing = 2.0f;
// A letter too long for its card closes its lines up to this spacing first, then shrinks down to this size.
constexpr float kLetterMinLineSpacing = 1.4f;
constexpr float kLetterMinTextSize = 0.001f;
constexpr float kButtonRowGap = 0.001f; // between the button row's top and the text's last line
constexpr float kCloseSize = 0.005f;    // the close button's square, and its inset from the top-right corner
constexpr float kTextInset = 0.005f;    // text box inside the rectangle
constexpr float kTextMinSize = 0.0025f; // the text box never reaches closer than this to the opposite edge
// Button slots along the bottom edge, right to left.
constexpr float kSlotRightInset = 0.005f;
constexpr float kSlotWidth = 0.015f;
constexpr float kSlotPitch = 0.016f;
constexpr float kSlotBottom = 0.005f;
constexpr float kSlotTop = 0.01f;
constexpr float kPaperShadeBottom = 0.8f;
constexpr koMath::Vector kInkShade{0.35f, 0.35f, 0.35f, 1.0f};

koMath::Vector ScaledColour(const koMath::Vector& colour, const koMath::Vector& factors) {
    return {colour.x * factors.x, colour.y * factors.y, colour.z * factors.z, colour.w * factors.w};
}

struct CardColours {
    koMath::Vector paper;
    koMath::Vector ink;
};

// Paper and ink fade between the light and dark looks with the application's dark-mode blend (smootherstep).
CardColours ComputeColours(const GameApplication* app) {
    const float t = std::clamp(app->GetDarkModeBlend(), 0.0f, 1.0f);
    const float s = t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
    const koMath::Vector& p9 = app->GetColor(9);
    return {LerpColor(p9, app->GetColor(1), s), LerpColor(ScaledColour(p9, kInkShade), app->GetColor(2), s)};
}

// The button's disabled state; on a new letter its fade jumps there instead of fading.
void SetDisabled(LabelButton* button, bool disabled, bool jump) {
    button->Disabled = disabled;
    button->DisabledAmount.target = button->DisabledAmount.ClampTarget(disabled ? 1.0f : 0.0f);
    if (jump) {
        button->DisabledAmount.value = button->DisabledAmount.target;
    }
}

bool WasClicked(const LabelButton* button) {
    return button != nullptr && button->HitButton != nullptr && button->HitButton->Clicked && !button->Disabled;
}

void ConfigureButton(LabelButton* button, GeometryTextRenderer* renderer) {
    button->DrawingLayer = kCardUpperLayer;
    button->TextRenderer = renderer;
    button->UseCustomColors = true;
}

// Shown, visibly opaque and under a shown parent: the button takes a slot.
bool TakesSlot(const LabelButton* button) {
    return !button->Hidden && button->GetEffectiveOpacity() >= 0.001f &&
           (button->parent == nullptr || !button->parent->IsHidden());
}

} // namespace

// ---- Children ----

void LetterViewer::OnInitialize() {
    card.Build(this, kCardUpperLayer);
    GeometryTextRenderer* courier = app->GetMonoTextRenderer();

    claimButton = AddChild<LabelButton>();
    claimButton->Caption.clear();
    ConfigureButton(claimButton, courier);
    claimButton->TextSize = kButtonTextSize;

    for (LabelButton*& button : answerButtons) {
        button = AddChild<LabelButton>();
        ConfigureButton(button, courier);
        button->TextSize = kButtonTextSize;
        button->Hidden = true;
    }
    claimButton->Hidden = true;
    Hidden = true; // the empty letter
}

// ---- The mailbox tab's calls ----

void LetterViewer::SetLetter(Letter newLetter) {
    const bool changed = newLetter.Sequence() != letter.Sequence() || newLetter.Id() != letter.Id();
    if (changed) {
        claimSent = false;
        answerSent = false;
        CardFrame::PlayPageFlip(app);
    }
    letter = newLetter;
    if (claimButton == nullptr) {
        return; // not initialised
    }

    claimButton->Hidden = letter.RewardHundreds() == 0;
    SetDisabled(claimButton, letter.IsClaimed() || claimSent, changed);

    const int32_t responseType = letter.ResponseType();
    const int32_t shownAnswers = campaign_ui::AnswerButtonCount(responseType);
    const bool answerable = letter.IsAwaiting() && !answerSent;
    for (int32_t j = 0; j < kAnswerButtonCount; ++j) {
        LabelButton* button = answerButtons[j];
        button->Hidden = j >= shownAnswers;
        if (changed) {
            button->Caption = campaign_ui::AnswerCaption(responseType, j);
        }
        SetDisabled(button, !answerable, changed);
    }
    if (changed) {
        claimButton->Caption = campaign_ui::ClaimCaption(letter.RewardHundreds());
    }
    Hidden = letter.Id() == 0;
}

bool LetterViewer::WasCloseClicked() const {
    return card.WasCloseClicked();
}

// The button's origin in the world: its position through the parent's transform (its own position without one).
koMath::Vector LetterViewer::GetClaimButtonPosition() const {
    return claimButton != nullptr ? claimButton->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f})
                                  : koMath::Vector{0.0f, 0.0f, 0.0f, 1.0f};
}

// ---- Frame ----

void LetterViewer::Update(float) {
    if (claimButton == nullptr) {
        return;
    }
    const Bounds& r = bounds;
    card.Layout(r);

    // Four slots along the bottom edge, slot 0 the rightmost; CLAIM spans slots 0 and 1, the shown answer
    // buttons take the slots from the right in button order.
    Bounds slots[kAnswerButtonCount];
    for (int32_t j = 0; j < kAnswerButtonCount; ++j) {
        const float shift = kSlotPitch * static_cast<float>(j);
        const Bounds slot{r.x1 - kSlotRightInset - kSlotWidth - shift, r.y0 + kSlotBottom,
                          r.x1 - kSlotRightInset - shift, r.y0 + kSlotTop};
        slots[j] = Bounds::FromRect(SnapRectToPixels(slot.ToRect()));
    }
    claimButton->FitToRect({slots[1].x0, slots[1].y0, slots[0].x1, slots[0].y1}, 0.0f, 0.0f, 1.0f);
    int32_t nextSlot = 0;
    bool buttonRowShown = !claimButton->Hidden;
    for (LabelButton* button : answerButtons) {
        buttonRowShown = buttonRowShown || !button->Hidden;
        if (TakesSlot(button)) {
            button->FitToRect(slots[nextSlot++], 0.0f, 0.0f, 1.0f);
        }
    }

    const koMath::Vector world = transform.LocalToWorldBounds(r.ToRect());
    koMath::Vector textBox{
        std::min(world.x + kTextInset, world.z - kTextMinSize), std::min(world.y + kTextInset, world.w - kTextMinSize),
        std::max(world.z - kTextInset, world.x + kTextMinSize), std::max(world.w - kTextInset, world.y + kTextMinSize)};
    // The text ends above the button row while the letter shows buttons, so they never cover its last lines.
    if (buttonRowShown) {
        const float worldScale = (world.w - world.y) / std::max(r.Height(), 1.0e-9f);
        textBox.y = std::min(std::max(textBox.y, world.y + (kSlotTop + kButtonRowGap) * worldScale), textBox.w);
    }

    const GeneratorDlcSnapshot* snapshot =
        (mode != nullptr && mode->GetChannel() != nullptr) ? &mode->GetChannel()->CurrentState() : nullptr;
    text = ComposeText(snapshot);

    const CardColours colours = ComputeColours(app);
    card.SetCloseColors(colours.ink, colours.paper);
    for (LabelButton* button : {claimButton, answerButtons[0], answerButtons[1], answerButtons[2], answerButtons[3]}) {
        button->TextColor = colours.ink;
        button->FillColor = colours.paper;
    }
    textRuns.ClearOwnedPointers();
    if (GeometryTextRenderer* courier = app->GetMonoTextRenderer()) {
        courier->TextLayer = kCardUpperLayer;
        courier->Color = koColor::LinearToSrgbPacked(colours.ink);
        const float boxWidth = textBox.z - textBox.x;
        const float boxHeight = textBox.w - textBox.y;
        if (text != fittedText || boxWidth != fittedWidth || boxHeight != fittedHeight) {
            fit = FitWrappedText(*courier, text, boxWidth, boxHeight, {kLetterTextSize, kLetterLineSpacing},
                                 kLetterMinLineSpacing, kLetterMinTextSize);
            fittedText = text;
            fittedWidth = boxWidth;
            fittedHeight = boxHeight;
        }
        courier->Size = fit.size;
        courier->LineSpacing = fit.lineSpacing;
        courier->DrawWrapped(text, textBox, false, &textRuns);
    }

    if (letter.Id() != 0 && snapshot != nullptr) {
        SendClicks(*snapshot);
    }
}

std::string LetterViewer::ComposeText(const GeneratorDlcSnapshot* snapshot) const {
    campaign_ui::FinalStatistics statistics;
    int32_t difficulty = 4; // not chosen
    if (snapshot != nullptr) {
        const StatisticsBlock& frozen = snapshot->finalStatistics;
        statistics.timePlayedS = frozen.lastUpdateClock;
        statistics.efficiency = frozen.efficiency;
        statistics.energyServedJ = frozen.energyServed;
        statistics.unplannedOutages = frozen.unplannedOutages;
        statistics.unplannedOutageTimeS = frozen.unplannedOutageTime;
        for (double total : frozen.money) {
            statistics.fundsDollars += total;
        }
        difficulty = snapshot->difficulty;
    }
    const campaign_ui::LetterFields fields{letter.Id(), letter.Variant(), letter.Mood(), letter.Day()};
    return campaign_ui::ComposeLetterText(fields, difficulty, statistics);
}

void LetterViewer::SendClicks(const GeneratorDlcSnapshot& snapshot) {
    const Letter* live = Mailbox::FindLetter(snapshot.letters, letter.Sequence());
    const auto sequence = static_cast<int16_t>(letter.Sequence());
    if (WasClicked(claimButton) && live != nullptr && !live->IsClaimed()) {
        app->PlaySound(kSignatureSound, 1.0f);
        Send(new GeneratorDlcBridge::ClaimLetterRewardEvent(sequence, mode));
        claimSent = true;
        SetDisabled(claimButton, true, false); // at once, not only from the tab's next SetLetter
    }
    for (int32_t j = 0; j < kAnswerButtonCount; ++j) {
        if (!WasClicked(answerButtons[j])) {
            continue;
        }
        if (live != nullptr && live->IsAwaiting()) {
            app->PlaySound(kSignatureSound, 1.0f);
            const int32_t answer = campaign_ui::AnswerValue(live->ResponseType(), j);
            Send(new GeneratorDlcBridge::RespondToLetterMessage(sequence, answer, mode));
            answerSent = true;
            for (LabelButton* button : answerButtons) {
                SetDisabled(button, true, false);
            }
        }
        break; // only the first clicked button counts
    }
}

void LetterViewer::Send(Message* message) {
    if (app->host != nullptr) {
        app->PostToSimulation(message);
    } else {
        delete message; // no simulation to take it (the interface runs alone)
    }
}

void LetterViewer::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    const CardColours colours = ComputeColours(app);
    const koMath::Vector bottom =
        ScaledColour(colours.paper, {kPaperShadeBottom, kPaperShadeBottom, kPaperShadeBottom, 1});
    geometry->StartShape();
    CardFrame::AppendPanel(geometry, bounds, colours.paper, bottom);
    CardFrame::DrawShape(this, geometry->EndShape());
    if (GeometryTextRenderer* courier = app->GetMonoTextRenderer()) {
        courier->AddGlyphInstances(textRuns, 0.0f, 0.0f, 1.0f);
    }
}

} // namespace campaign
