// Small steps shared by the pause menu and its screens: whole-pixel edges, the smootherstep of a fade, placing a
// wrapped label in a box, reading a button's click and drawing a menu panel. Main thread only.
#pragma once

#include "ui/bounds.h"

#include <cstdint>

class GameObject;
class LabelButton;
class TextLabel;

// Every edge rounded to the nearest whole pixel, halves away from zero.
Bounds RoundEdges(const Bounds& bounds);
// (6x^2 - 15x + 10) x^3 of x clamped to 0..1.
float SmootherStep01(float x);
// Within 0.01 of 0 or of 1: a fade or slide that is at rest.
bool IsNearZeroOrOne(double value);
// The label's pivot goes to the box's lower-left corner and its layout box takes the box's size; a new layout
// follows only when the size differs.
void PlaceLabelInBox(TextLabel* label, const Bounds& box);
// The button's hit button reported a click this frame and the button is not disabled.
bool IsClicked(const LabelButton& button);

inline constexpr int32_t kMenuPanelLayer = 99; // panels and backdrop, under the widgets of layer 100
// A filled translucent black width x height panel centred on the object, framed one pixel wide in palette colour
// 2, at the object's effective opacity on the interface stage.
void DrawMenuPanel(GameObject* object, float width, float height);
