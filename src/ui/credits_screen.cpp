// The rolling end credits.
//
// Sections: table | frame | music
#include "ui/credits_screen.h"

#include "app/game_application.h"
#include "app/sound_effect_player.h"
#include "asset_manager.h"
#include "ui/text_label.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr float kLineGap = 8.0f;                     // reference px added to a text line's size to advance the cursor
constexpr float kSupporterRow = 24.0f;               // reference px per row of two supporters
constexpr float kSupporterColumn = 200.0f;           // reference px from the centre to each supporter column
constexpr float kFadeMargin = 100.0f;                // px
constexpr const char* kMusic = "EndCreditsMusic_01"; // played once per showing

// Smootherstep of x in 0..1.
float S(float x) {
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}
float S01(float x) {
    // The clamp is needed because the polynomial runs away outside its range: S(2) would give 8 *
    // 4 = 32, not 1.
    return S(std::clamp(x, 0.0f, 1.0f));
}

std::string Numbered(const char* prefix, int32_t number, int width) {
    char text[32];
    // The width pads with zeros, so "TESTER", 7 and width 2 give "TESTER 07". Text beyond 31
    // characters would be cut off.
    std::snprintf(text, sizeof(text), "%s %0*d", prefix, width, static_cast<int>(number));
    return text;
}
} // namespace

// ---- Table ----

void CreditsScreen::AddText(std::string text, float size, float x) {
    // The cursor moves down first, so Y is the lower end of the line's slot: the opening line of
    // size 32 lands at -40 and the next, of size 64, at -112.
    ContentHeight -= size + kLineGap;
    Lines.push_back({size, x, ContentHeight, false, std::move(text)});
}

void CreditsScreen::AddSpacer(float height) {
    ContentHeight -= height;
    Lines.push_back({height, 0.0f, ContentHeight, true, {}});
}

// The structure, sizes and counts are fixed; the names are placeholders of the same shape.
void CreditsScreen::BuildTable() {
    // The 32 spare places cover the 21 headings, single names and spacers around the two numbered
    // lists, so the table is filled without reallocating.
    Lines.reserve(static_cast<size_t>(kTesterCount + kSupporterCount + 32));
    ContentHeight = 0.0f;
    AddText("THE", 32.0f);
    AddText("VARNHOLT", 64.0f);
    AddText("A PLACEHOLDER WORKSHOP PRODUCTION", 12.0f);
    AddSpacer(100.0f);
    AddText("CREATED BY", 30.0f);
    AddSpacer(4.0f);
    AddText("THE CREATOR", 20.0f);
    AddSpacer(8.0f);
    AddText("ALSO KNOWN AS THE ENGINEER", 8.0f);
    AddSpacer(100.0f);
    AddText("GAME TESTING", 24.0f);
    AddSpacer(8.0f);
    for (int32_t i = 1; i <= kTesterCount; ++i) {
        AddText(Numbered("TESTER", i, 2), 16.0f);
    }
    AddSpacer(100.0f);
    AddText("ADDITIONAL DEVELOPMENT", 24.0f);
    AddSpacer(8.0f);
    AddText("THE DEVELOPER", 16.0f);
    AddSpacer(100.0f);
    AddText("PROJECT SUPPORTERS", 24.0f);
    AddSpacer(8.0f);
    for (int32_t i = 0; i < kSupporterCount; ++i) {
        // Pairs share a row: the cursor moves before each even-numbered name.
        if (i % 2 == 0) {
            // AddText would move the cursor for each name, so this loop places its lines itself.
            // Names 0 and 1 share a y and name 2 stands 24 lower; 2442 names make 1221 rows, or
            // 29304 reference px.
            ContentHeight -= kSupporterRow;
        }
        const float x = (i % 2 == 0) ? -kSupporterColumn : kSupporterColumn;
        Lines.push_back({16.0f, x, ContentHeight, false, Numbered("SUPPORTER", i + 1, 4)});
    }
    AddSpacer(50.0f);
    AddText("MMXXVI", 64.0f);
}

void CreditsScreen::OnInitialize() {
    ScrollFrame.parent = &transform;
    ScrollFrame.dirty = true;
    for (int32_t i = 0; i < kLabelCount; ++i) {
        TextLabel* label = AddChild<TextLabel>();
        // The label stays a child of the screen, but its transform hangs from the frame, so a
        // line's X and Y can be used as its position unchanged and one move of the frame scrolls
        // them all.
        label->transform.parent = &ScrollFrame;
        label->transform.dirty = true;
        label->LayoutMode = TextLabel::kCentered;
        label->SetTextHeight(12.0f);
        label->SetText("VARNHOLT");
        label->Hidden = true;
        LabelPool.push_back(label);
    }
    BuildTable();
    ThankYouLabel = AddChild<TextLabel>();
    ThankYouLabel->Opacity = 0.0f;
    ThankYouLabel->LayoutMode = TextLabel::kCentered;
    ThankYouLabel->SetText("... and thank you for playing!");
    ThankYouLabel->SetTextHeight(48.0f);
    ThankYouLabel->transform.SetPosition({0.0f, -32.0f, 0.0f, 1.0f});
}

// ---- Frame ----

void CreditsScreen::ReturnLabel(TextLabel* label) {
    label->Hidden = true;
    LabelPool.push_back(label);
}

void CreditsScreen::Update(float dt) {
    if (Music != nullptr) {
        // Set again at each update, so the music fades together with the screen.
        Music->volume = GetEffectiveOpacity() * Music->asset->volume;
    }
    const bool hidden = IsHidden();
    // The reset repeats on each hidden update, which is what makes the next showing begin at the
    // first line. Stopping the music also clears the record, so Process can start it afresh.
    if (hidden) {
        NextLine = 0;
        Time = 0.0f;
        StopMusic();
        for (TextLabel* label : ActiveLabels) {
            ReturnLabel(label);
        }
        // ReturnLabel only adds to the pool. Without this clear a label would be in both lists and
        // could be handed out while still counted as active.
        ActiveLabels.clear();
    } else {
        Time += dt;
    }

    const koMath::Vector palette2 = app->GetColor(2);
    ThankYouLabel->Color = palette2;
    // Fades in from 148 to 149 s and out from 152 to 153 s, before IsFinished turns true at 154 s.
    ThankYouLabel->Opacity = S01(Time - 148.0f) - S01(Time - 152.0f);

    const float h = static_cast<float>(app->GetScreenHeight());
    const float scale = (h == 0.0f) ? 1.0f : h / kReferenceHeight;
    ScrollFrame.scale = {scale, scale, scale, scale};
    ScrollFrame.dirty = true;
    // At time 0 this is -800 * scale, below the centre. At 144 s it is -ContentHeight * scale,
    // which puts the end of the table exactly at the centre; after that the roll goes on at the
    // same speed.
    const float frameY = ((-ContentHeight + kStartDepth) * Time / kRollDuration - kStartDepth) * scale;
    ScrollFrame.SetPosition({0.0f, frameY, 0.0f, 1.0f});

    const float top = h / 2 + kFadeMargin;
    size_t kept = 0;
    for (TextLabel* label : ActiveLabels) {
        const float y = frameY + label->transform.position.y * scale;
        label->Color = palette2;
        // On a screen 1080 px high a line fades in between y = -640 and -440, and out between 440
        // and 540. It is therefore invisible well before it passes 640 and its label is recycled.
        label->Opacity =
            S01((y + h / 2 + kFadeMargin) / (2 * kFadeMargin)) - S01((y - (h / 2 - kFadeMargin)) / kFadeMargin);
        if (y > top) {
            ReturnLabel(label);
        } else {
            // Compacts the list in place: kept never overtakes the element being read, and the
            // table order is preserved.
            ActiveLabels[kept++] = label;
        }
    }
    ActiveLabels.resize(kept);

    // Lines must not be handed out while hidden, or the reset above would be undone in the same
    // update.
    if (hidden) {
        return;
    }
    // Lines are taken as soon as labels are free, not when they reach the screen, so they wait
    // below the bottom edge at zero opacity. On a break NextLine still points at the unshown line,
    // which is tried again at the next update.
    for (; NextLine < Lines.size(); ++NextLine) {
        const CreditLine& line = Lines[NextLine];
        if (line.IsSpacer) {
            continue;
        }
        if (LabelPool.empty()) {
            break; // the line waits for a label to scroll off the top
        }
        TextLabel* label = LabelPool.back();
        LabelPool.pop_back();
        ActiveLabels.push_back(label);
        label->Hidden = false;
        label->SetTextHeight(line.TextSize);
        label->transform.SetPosition({line.X, line.Y, 0.0f, 1.0f});
        label->SetText(line.Text);
    }
}

// ---- Music ----

void CreditsScreen::Process(float dt) {
    // Runs every frame, so MusicMissing is what keeps a failed read from being repeated each time.
    if (Music != nullptr || MusicMissing || app->soundEffects == nullptr) {
        return;
    }
    // Read on the first showing: start-up does not load these 14 MB.
    obasic::AudioAsset* music = app->GetSoundWhenNeeded(kMusic);
    MusicMissing = music == nullptr;
    if (music != nullptr) {
        // Play gets the address of Music. Once a record is stored there, the check above prevents
        // a second start and Update can adjust its volume.
        app->soundEffects->Play(music, GetEffectiveOpacity(), false, &Music);
    }
}

void CreditsScreen::StopMusic() {
    if (Music == nullptr) {
        return;
    }
    // The stop has to be written while the record is still held. Clearing the pointer afterwards
    // keeps Update from touching a released record and makes a second call harmless.
    Music->mode = SoundPlayback::kStop;
    app->soundEffects->ReleasePlayback(Music);
    Music = nullptr;
}

void CreditsScreen::OnDestroy() {
    StopMusic();
}
