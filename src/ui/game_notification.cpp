// Notification cards and their sliding containers.
#include "ui/game_notification.h"

#include "app/game_application.h"
#include "app/sound_effect_player.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/math_helpers.h"
#include "graphics/shaders.h"
#include "kos_color.h"
#include "ui/model_icon.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// ---- Card ----

bool GameNotification::HitTest() {
    // The mouse is in card coordinates with the origin at the centre: a 500 x 100 card is hit for
    // |x| < 250 and |y| < 50. The container uses this to hold its display time while the pointer
    // rests on the card.
    const koMath::Vector mouse = GetLocalMousePosition();
    return std::fabs(mouse.x) < Width * 0.5f && std::fabs(mouse.y) < Height * 0.5f;
}

void GameNotification::OnInitialize() {
    ScreenSpace = true;
    HoverCursor = 2; // the plain arrow
    PressCursor = 2;
}

void GameNotification::Process(float dt) {
    if (!PlaySound || SoundPlayed) {
        return;
    }
    // Latched before the asset is checked, so a card without a sound is also done after one pass.
    // A muted card returns earlier and leaves the latch open.
    SoundPlayed = true;
    if (SoundAsset != nullptr && app->soundEffects != nullptr) {
        app->soundEffects->Play(SoundAsset, kSoundVolume, true);
    }
}

void GameNotification::Update(float dt) {
    if (IconSprite != nullptr) {
        const float s = Height * 0.5f;
        IconSprite->transform.scale = {s, s, s, s};
        IconSprite->transform.dirty = true;
        // The icon's centre lies an eighth of the width in from the left edge, at x = -200 on a
        // card 500 px wide.
        IconSprite->transform.SetPosition({-Width * 0.5f + Width / 8.0f, 0.0f, 0.0f, 1.0f});
    }
    // Leaves the left quarter to the icon: on a 500 x 100 card the text runs from x = -125 to 250.
    TextRect = {-Width * 0.25f, -Height * 0.5f, Width * 0.5f, Height * 0.5f};
}

void GameNotification::Render() {
    const float opacity = ((parent != nullptr) ? parent->GetEffectiveOpacity() : 1.0f) * Opacity;
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry != nullptr) {
        const koMath::Vector fill{0.0f, 0.0f, 0.0f, 0.7f};
        geometry->StartShape();
        // The background is one vertical line from the bottom edge to the top, as thick as the
        // card is wide.
        geometry->GenerateLine({fill, fill, fill, 0.0f, -Height * 0.5f, 0.0f, Height * 0.5f, 0.0f, Width, 1, false});
        geometry->GenerateFrame({0.0f, 0.0f, Width, Height, 1.0f, app->GetColor(2)});
        DrawWidgetShape(this, geometry->EndShape(), opacity, kLayer, Shaders::kUiStageFlags);
    }

    const koMath::Vector tint = app->GetColor(2);
    GeometryTextRenderer* text = GetUiTextRenderer();
    if (text != nullptr) {
        const koMath::Vector color{0.9f * tint.x, 0.9f * tint.y, 0.9f * tint.z, 0.9f * opacity * tint.w};
        const float size = 0.175f * Height;
        const float middle = TextRect.CenterY();
        // The title starts at mid-height and the text one title size below it: on a card 100 px
        // high, at y = 0 and y = -17.5, with the text at half size, 8.75.
        const koMath::Vector titleAt = transform.LocalToWorld({TextRect.x0, middle, 0.0f, 1.0f});
        const koMath::Vector textAt = transform.LocalToWorld({TextRect.x0, -(middle + size), 0.0f, 1.0f});
        // The text renderer is shared, so its layer is put back after drawing; otherwise later
        // text would land on the card's layer.
        const int32_t savedLayer = text->TextLayer;
        text->TextLayer = kLayer;
        text->Color = koColor::LinearToSrgbPacked(color);
        text->Size = size;
        text->CursorX = titleAt.x;
        text->CursorY = titleAt.y;
        text->DrawString(Title);
        // The second line wraps inside the card, its first line where a single line stands: a cause or a path
        // can be longer than the card is wide.
        const float textSize = size * 0.5f;
        text->Size = textSize;
        const koMath::Vector boxLow = transform.LocalToWorld({TextRect.x0, TextRect.y0, 0.0f, 1.0f});
        // The right edge is pulled in by one text size to keep wrapped lines off the frame.
        const koMath::Vector boxHigh = transform.LocalToWorld({TextRect.x1 - textSize, 0.0f, 0.0f, 1.0f});
        text->DrawWrapped(Text, {boxLow.x, boxLow.y, boxHigh.x, textAt.y + textSize}, false);
        text->TextLayer = savedLayer;
    }
    if (IconSprite != nullptr) {
        IconSprite->TintColor = {0.9f * tint.x, 0.9f * tint.y, 0.9f * tint.z, tint.w};
    }
}

// ---- Container ----

float GameNotificationContainer::CardWidth(int screenWidth) {
    // A 1920 px screen gives 384, raised to 450; 2400 gives 480; 3840 gives 768, cut to 500.
    return std::min(std::max(0.2f * static_cast<float>(screenWidth), 450.0f), 500.0f);
}

void GameNotificationContainer::OnInitialize() {
    Card = AddChild<GameNotification>();
    Slide.Configure(SpringFollower::Bounded(1.0, 0.5, 0.0, 1.0));
    // Target 1 starts the slide-in; Process later sets it to 0 to send the card out.
    Slide.target = 1.0;
}

void GameNotificationContainer::Update(float dt) {
    const float screenHeight = static_cast<float>(app->GetScreenHeight());
    // Whole-pixel edges: each edge is rounded, then the size taken between them.
    const float halfWidth = CardWidth(app->GetScreenWidth()) * 0.5f;
    // Halves round away from zero, so a width of 451 becomes 226 + 226 = 452 and the card stays
    // symmetric about its centre.
    const float width = std::round(halfWidth) - std::round(-halfWidth);
    const float height = std::round(kCardHeight * 0.5f) - std::round(-kCardHeight * 0.5f);
    Card->Width = width;
    Card->Height = height;
    const koMath::Vector shown =
        SnapToPixelCenter({0.0f, screenHeight * 0.5f - (height * 0.5f + kTopMargin), 0.0f, 1.0f});
    // The hidden centre is 1.1 heights above the screen edge, which leaves the card's lower edge
    // 0.6 heights clear of it. On a 1080 px screen the centre travels between 650 and about 440.
    const float hiddenY = screenHeight * 0.5f + 1.1f * height;
    const float s = static_cast<float>(Slide.position);
    Card->transform.SetPosition({shown.x, (1.0f - s) * hiddenY + s * shown.y, 0.0f, 1.0f});
}

void GameNotificationContainer::Process(float dt) {
    Slide.Update(dt);
    // Time counts only while the card is practically at rest in place, so neither slide uses up
    // the duration. Hovering pauses the count but does not restart it.
    if (Slide.position > 0.99) {
        if (!Card->HitTest()) {
            Elapsed += dt;
        }
        if (Elapsed >= Duration) {
            Slide.target = 0.0;
        }
    }
    // A card that has not yet slid in is also near 0. The elapsed time tells the two apart;
    // without that test the container would delete itself on its first frame.
    if (Elapsed != 0.0f && Slide.position < 0.01) {
        Delete(); // with the card and its icon; the parent purges its list
    }
}
