// Layout steps of the pause menu and its screens.
#include "ui/menu_layout.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "ui/label_button.h"
#include "ui/text_label.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cmath>

// Each edge is rounded by itself, so boxes that share an edge still meet, but a width can change:
// 0.4 to 10.6 becomes 0 to 11.
Bounds RoundEdges(const Bounds& bounds) {
    return {std::round(bounds.x0), std::round(bounds.y0), std::round(bounds.x1), std::round(bounds.y1)};
}

// The slope is zero at both ends, so a fade starts and stops softly. For x = 0.25 the result is
// about 0.104.
float SmootherStep01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

bool IsNearZeroOrOne(double value) {
    return std::fabs(value) <= 0.01 || std::fabs(value - 1.0) <= 0.01;
}

void PlaceLabelInBox(TextLabel* label, const Bounds& box) {
    label->transform.SetPosition({box.x0, box.y0, 0.0f, 1.0f});
    if (label->BoxWidth != box.Width() || label->BoxHeight != box.Height()) {
        label->BoxWidth = box.Width();
        label->BoxHeight = box.Height();
        label->Relayout = true;
    }
}

// HitButton is read without a null test, so the button must have been initialised.
bool IsClicked(const LabelButton& button) {
    return button.HitButton->Clicked && !button.Disabled;
}

void DrawMenuPanel(GameObject* object, float width, float height) {
    GeometryGenerator* geometry = object->GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    const koMath::Vector shade{0.0f, 0.0f, 0.0f, 0.7f};
    geometry->StartShape();
    // The fill is one vertical line as thick as the panel is wide; the frame is added after it in
    // the same shape.
    geometry->GenerateLine({shade, shade, shade, 0.0f, -height / 2, 0.0f, height / 2, 0.0f, width, 1, false});
    geometry->GenerateFrame({0.0f, 0.0f, width, height, 1.0f, object->app->GetColor(2)});
    DrawWidgetShape(object, geometry->EndShape(), object->GetEffectiveOpacity(), kMenuPanelLayer,
                    object->app->shaders.GetUiStageFlags());
}
