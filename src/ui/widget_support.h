// What the interface widgets share: the inherited input and hover-sound flags, the sound volume of a widget,
// the caption's renderer and resting size, the shake of a refused press, fitting a box widget to a layout cell
// and drawing a widget's generated shape. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "kos_math.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

#include <cstdint>

class GeometryTextRenderer;
struct ShapeRange;

inline constexpr int32_t kNoHotKey = 151;         // engine key code that is never a key
inline constexpr int32_t kDefaultDrawLayer = 100; // where widgets draw their shapes and captions
inline constexpr float kHoverTint = 0.0622478f;   // share of the text colour in a hovered widget's fill
inline constexpr float kShakeKick = 20.0f;        // shake velocity of a refused press, in text sizes per second

// Interface sound groups.
namespace UiSoundGroup {
inline constexpr int32_t kPress = 0;
inline constexpr int32_t kPauseMenuOpen = 1;
inline constexpr int32_t kConfirm = 2;
inline constexpr int32_t kClick = 3;
inline constexpr int32_t kHover = 4;
inline constexpr int32_t kDisabled = 5;
} // namespace UiSoundGroup

// The engine key code of a letter (either case) or a digit, for hot keys given as characters; kNoHotKey for any
// other byte, those above 127 included.
int32_t KeyCodeForCharacter(char character);

// InputBlocked on the object or an ancestor: buttons below refuse hit tests.
bool IsInputBlocked(const GameObject& object);
// Silent on the object or an ancestor: widgets below play no hover sound.
bool AreHoverSoundsMuted(const GameObject& object);
// The given renderer, else the interface renderer for a screen-space object, else the main-stage one.
GeometryTextRenderer* ChooseTextRenderer(const GameObject& object, GeometryTextRenderer* chosen);
// Stage mask of the object's shapes: the interface stage in screen space, else the main stage.
uint64_t GetStageFlags(const GameObject& object);

// Caption height of a pressable widget: 110 % of textSize at rest, shrinking to 100 % as pressAmount (held x
// hovered, 0..1) rises; a disabled caption (disabledAmount 1) stays at 100 %.
float GetCaptionHeight(float textSize, float pressAmount, float disabledAmount);
// The horizontal caption shake of a refused press: at rest at 0, the given frequency (Hz) and damping 1.5, no
// range limits, no bounce, no speed limit.
void ConfigureShake(SpringFollower* shake, double frequencyHz);

// A box widget fitted to a layout cell: width and height the cell's, raised to the minimums; caption size
// 0.35 x height x textScale; the object centred on the cell (through Transform::SetPosition, z 0, w 1).
struct WidgetBox {
    float* width;
    float* height;
    float* textSize;
};
void FitBoxToRect(GameObject* object, const WidgetBox& box, const Bounds& bounds, float minWidth, float minHeight,
                  float textScale);

// Draws a shape made by the application's geometry generator with the object's world transform, base colour
// (1, 1, 1, alpha) and vertex colours on, in the given layer and stages. Nothing without shaders.
void DrawWidgetShape(GameObject* object, const ShapeRange& shape, float alpha, int32_t layer, uint64_t stageFlags);
