// A hit button that the mouse drags inside limits and that springs back inside them when let go: the bar of a
// scrollable list. Main thread only.
#pragma once

#include "graphics/game_object.h"

class Button;

class DraggableButton : public GameObject {
public:
    void OnInitialize() override;    // the hit button
    void Process(float dt) override; // drag, then clamp while not held
    void Update(float dt) override;  // the hit button's size

    void SetSize(float width, float height) { HandleWidth = width, HandleHeight = height; }
    // New limits. Unless keepPosition, each axis first keeps its place as a fraction of its range: f =
    // DefaultFraction where the old limit was 0, else clamp((p + L) / 2L, 0, 1); the new position is (2f - 1)
    // times the new limit.
    void SetLimits(float limitX, float limitY, bool keepPosition);
    // The position clamped to the limits (what readers use while a drag carries it beyond them). x and y.
    koMath::Vector GetClampedPosition() const;

    Button* HandleButton = nullptr; // child, centred rectangle
    float HandleWidth = 0.0f;       // local units
    float HandleHeight = 0.0f;
    float LimitX = 0.0f; // when not held the position stays within [-LimitX, LimitX] x [-LimitY, LimitY]
    float LimitY = 0.0f;
    float DefaultFraction = 1.0f; // used for an axis whose old limit was 0; 1 = the top or right end
};
