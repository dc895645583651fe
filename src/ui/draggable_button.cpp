// The draggable list bar.
#include "ui/draggable_button.h"

#include "ui/button.h"

#include <algorithm>

namespace {
// The position p on an axis of old limit `oldLimit` carried over to the new limit.
float Remap(float p, float oldLimit, float newLimit, float defaultFraction) {
    const float f = (oldLimit == 0.0f) ? defaultFraction : std::clamp((p + oldLimit) / (2.0f * oldLimit), 0.0f, 1.0f);
    return (2.0f * f - 1.0f) * newLimit;
}
} // namespace

void DraggableButton::OnInitialize() {
    HandleButton = AddChild<Button>();
    HandleButton->HitShape = Button::kRectangle;
}

void DraggableButton::Update(float dt) {
    HandleButton->Width = HandleWidth;
    HandleButton->Height = HandleHeight;
}

void DraggableButton::Process(float dt) {
    const koMath::Vector offset = HandleButton->GetDragOffset();
    koMath::Vector p = transform.position;
    p.x += offset.x;
    p.y += offset.y;
    if (!HandleButton->Held) {
        p.x = std::clamp(p.x, -LimitX, LimitX);
        p.y = std::clamp(p.y, -LimitY, LimitY);
    }
    transform.SetPosition(p);
    HandleButton->ResetPressPosition();
}

void DraggableButton::SetLimits(float limitX, float limitY, bool keepPosition) {
    // A negative or NaN limit (a track shorter than the bar) pins the axis at 0.
    const float newX = std::max(0.0f, limitX);
    const float newY = std::max(0.0f, limitY);
    if (!keepPosition) {
        koMath::Vector p = transform.position;
        p.x = Remap(p.x, LimitX, newX, DefaultFraction);
        p.y = Remap(p.y, LimitY, newY, DefaultFraction);
        transform.SetPosition(p);
    }
    LimitX = newX;
    LimitY = newY;
}

koMath::Vector DraggableButton::GetClampedPosition() const {
    return {std::clamp(transform.position.x, -LimitX, LimitX), std::clamp(transform.position.y, -LimitY, LimitY), 0.0f,
            1.0f};
}
