// The small text box beside a gauge, tank or engine part: a title, a value line, an optional second value line
// and a hint line, with a leader line to its anchor on the drawing. Hidden until the anchor is hovered or the box
// is pinned with a click; the shown values refresh four times a second so fast numbers stay readable; holding R
// over a resettable box for a second raises a reset request for the owner. Boxes may follow a master box. Owners
// write the public fields and poll ResetRequested. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "simulation/followers.h"

#include <cfloat>
#include <cstdint>
#include <string>

class Button;
class TextLabel;

class Readout : public GameObject {
public:
    static constexpr float kUnsetGap = -FLT_MAX; // LineGapRadius not set: the line stops at DotRadius

    void BeginFrame() override; // drops last frame's hover request
    void OnInitialize() override;
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;     // the leader line
    void LateRender() override; // the hover request becomes Hovered for the next frame

    // Sets Pinned and opens or closes the box at once, without the fade.
    void SetPinned(bool pinned);
    // The end of the Master chain (this box without a master).
    const Readout& Root() const;
    float GetPinnedVisibility() const { return Root().PinnedVisibility.value; }
    float GetHoverVisibility() const { return Root().HoverVisibility.value; }
    float GetVisibility() const;
    float GetBounce() const { return static_cast<float>(Root().Bounce.position); }

    std::string Title;
    std::string Value;                // written by the owner
    std::string DisplayedValue;       // Value as of the last refresh
    std::string SecondValue;          // written by the owner
    std::string DisplayedSecondValue; // the second value line exists only while this is not empty
    std::string Hint = "HOLD [R] TO RESET";
    SmoothedValue PinnedVisibility;
    SmoothedValue HoverVisibility;
    bool HoverShown = false;      // the anchor was hovered recently
    float HoverLinger = 0.0f;     // s left of HoverShown after the hover ended
    float HoverLingerTime = 0.0f; // s
    SpringFollower Bounce;        // size bounce of the text and line
    koMath::Vector Offset{};      // x, y: where the text block starts
    koMath::Vector ElbowOffset{}; // x, y: bend of the leader line from the anchor, with UseElbow
    koMath::Vector Anchor{};      // x, y: where the leader line runs to; the hit disc sits here
    Button* HitButton = nullptr;
    float DotRadius = 0.025f;
    float LineGapRadius = kUnsetGap; // distance from the anchor where the line stops
    float LeaderLength = 0.0025f;
    float TextSize = 0.0025f;
    float HitMargin = 0.25f;
    float RefreshTimer = 0.0f;     // s since the last refresh
    float RefreshInterval = 0.25f; // s
    float FastRefreshTime = 0.0f;  // s of refreshing every frame left
    float Side = 1.0f;             // +1 or -1
    float HoldProgress = 0.0f;     // 0..1 of the R hold
    bool ResetRequested = false;   // the owner reads and clears it
    bool Pinned = false;
    bool Disabled = false; // can neither show nor be clicked
    bool Hovered = false;  // the previous frame's hover request
    bool ForceShown = false;
    bool HoverRequest = false; // the owner's request this frame to treat the box as hovered
    bool ShowLeaderLine = true;
    bool HoldToReset = false; // shows the hint and takes the R hold
    bool HoldAllowed = true;
    bool UseElbow = false;
    bool Clickable = true;
    bool RefreshNow = true; // copy the values at the next Process
    int32_t TitleLines = 1;
    int32_t ValueLines = 1;
    int32_t SecondValueLines = 1;
    Readout* Master = nullptr; // not owned
    TextLabel* TitleLabel = nullptr;
    TextLabel* ValueLabel = nullptr;
    TextLabel* SecondValueLabel = nullptr;
    TextLabel* HintLabel = nullptr;

private:
    float TextDirection() const; // +1: the text runs right of Offset, -1: left
    float Brightness() const;
};
