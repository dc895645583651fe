// One notification on screen: the card with its icon, title and text, and the container that slides it down
// from the top edge, keeps it for two seconds of un-hovered time and slides it back up. Both run only while the
// game runs (a card shown during a pause waits, frozen). Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

#include <string>

class ModelIcon;
namespace obasic {
class AudioAsset;
}

class GameNotification : public GameObject {
public:
    static constexpr float kSoundVolume = 0.3f;
    static constexpr int32_t kLayer = 97;

    bool HitTest() override; // the pointer lies strictly inside the card
    void OnInitialize() override;
    void Process(float dt) override; // the sound, once
    void Update(float dt) override;  // icon and text layout
    void Render() override;

    float Width = 0.0f; // px, set by the container every frame
    float Height = 0.0f;
    std::string Title = "Notification";
    std::string Text = "Notification description.";
    obasic::AudioAsset* SoundAsset = nullptr; // not owned; none plays nothing
    ModelIcon* IconSprite = nullptr;          // child; its model may be missing
    Bounds TextRect;                          // area of the two lines, card coordinates
    bool SoundPlayed = false;
    bool PlaySound = true;
};

class GameNotificationContainer : public GameObject {
public:
    static constexpr float kCardHeight = 100.0f; // px
    static constexpr float kTopMargin = 50.0f;   // px from the top edge of the screen to the card

    void OnInitialize() override;    // the card, sliding in at once
    void Process(float dt) override; // slide, display time, deletion
    void Update(float dt) override;  // the card's size and place

    // The card's width on a screen of that width: a fifth of it, kept within 450..500 px.
    static float CardWidth(int screenWidth);

    SpringFollower Slide; // 0 hidden above the screen, 1 shown
    GameNotification* Card = nullptr;
    float Elapsed = 0.0f;  // s of un-hovered display time
    float Duration = 2.0f; // s
};
