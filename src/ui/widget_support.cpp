// Shared pieces of the interface widgets.
#include "ui/widget_support.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/shaders.h"

#include "kos_key_codes.h"

#include <algorithm>
#include <cctype>
#include <cfloat>

// The classification functions take an unsigned char value: a byte above 127 passed as a negative char is
// undefined behaviour.
int32_t KeyCodeForCharacter(char character) {
    const auto byte = static_cast<unsigned char>(character);
    // Must come before the classification: in some locales isalpha accepts bytes above 127, and
    // their distance from 'A' would give a meaningless key code.
    if (byte > 127) {
        return kNoHotKey;
    }
    if (std::isdigit(byte)) {
        return koKey::kDigit0 + (byte - '0');
    }
    if (std::isalpha(byte)) {
        // Relies on the letter codes being consecutive, as the digit codes above must be: 'c' and
        // 'C' both give kA + 2.
        return koKey::kA + (std::toupper(byte) - 'A');
    }
    return kNoHotKey;
}

bool IsInputBlocked(const GameObject& object) {
    // The walk starts at the object itself and ends after the root, whose parent is null.
    for (const GameObject* o = &object; o != nullptr; o = o->parent) {
        if (o->InputBlocked) {
            return true;
        }
    }
    return false;
}

bool AreHoverSoundsMuted(const GameObject& object) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent) {
        if (o->Silent) {
            return true;
        }
    }
    return false;
}

GeometryTextRenderer* ChooseTextRenderer(const GameObject& object, GeometryTextRenderer* chosen) {
    if (chosen != nullptr) {
        return chosen;
    }
    return object.IsScreenSpace() ? object.GetUiTextRenderer() : object.GetTextRenderer();
}

uint64_t GetStageFlags(const GameObject& object) {
    return object.IsScreenSpace() ? Shaders::kUiStageFlags : object.app->shaders.GetMainStageFlags();
}

float GetCaptionHeight(float textSize, float pressAmount, float disabledAmount) {
    // Blends from 1.1 at rest to 1 when fully pressed: a pressAmount of 0.4 gives 1.1 x 0.6 + 0.4
    // = 1.06.
    const float enabledScale = 1.1f * (1.0f - pressAmount) + pressAmount;
    // At a disabledAmount of 1 the press term drops out, so a disabled caption does not react to
    // being held.
    return textSize * (enabledScale * (1.0f - disabledAmount) + disabledAmount);
}

void ConfigureShake(SpringFollower* shake, double frequencyHz) {
    shake->Configure(SpringFollower::Bounded(frequencyHz, 1.5, -DBL_MAX, DBL_MAX));
}

// The text size follows the height after it was raised, not the cell's: a cell 0.01 high with a
// minimum of 0.02 and a textScale of 1 gives 0.007. The position still uses the cell's own centre,
// so a box raised to its minimums extends beyond the cell equally on both sides.
void FitBoxToRect(GameObject* object, const WidgetBox& box, const Bounds& bounds, float minWidth, float minHeight,
                  float textScale) {
    *box.width = std::max(bounds.Width(), minWidth);
    *box.height = std::max(bounds.Height(), minHeight);
    *box.textSize = 0.35f * *box.height * textScale;
    object->transform.SetPosition({bounds.CenterX(), bounds.CenterY(), 0.0f, 1.0f});
}

void DrawWidgetShape(GameObject* object, const ShapeRange& shape, float alpha, int32_t layer, uint64_t stageFlags) {
    GameApplication* app = object->app;
    Shaders& shaders = app->shaders;
    // The reset comes before the setters, so that nothing set for the previously drawn object
    // carries over and the values below stay in force for the draw.
    shaders.ResetObjectState();
    shaders.SetObjectTransform(object->transform.GetWorldMatrix());
    shaders.SetBaseColor(1.0f, 1.0f, 1.0f, alpha);
    shaders.SetModeC(1.0f);
    app->DrawModelWithStage(static_cast<uint32_t>(shape.firstIndex), static_cast<uint32_t>(shape.baseVertex),
                            static_cast<uint32_t>(shape.indexCount), layer, stageFlags);
}
