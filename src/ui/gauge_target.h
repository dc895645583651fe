// The draggable marker on a circular gauge: a pointer-shaped model riding on the rim, turned by an invisible
// radial slider that does the dragging, keys and value mapping, with the gauge's read-out, which opens while the
// marker is hovered and whose hint says whether the marker can be moved or reset. The origin is the gauge's
// centre; values are in the owner's units. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/transform.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace obasic {
struct ModelAsset;
}
class RadialSlider;
class Readout;

class GaugeTarget : public GameObject {
public:
    static constexpr int32_t kSpriteLayer = 11;
    static constexpr float kMarkerShade = 0.85f;
    static constexpr float kOutlineShade = 0.0f;

    void OnInitialize() override;
    void Update(float dt) override;
    void Render() override; // the marker and its outline; a model missing from the packs draws nothing

    void SetRange(float min, float max);
    void SetDisplayScale(float scale);
    // The marker's angles at 0 and 1 (rad, measured like the gauge's needle, a quarter turn behind the marker's
    // own rotation). The two may differ by at most one turn.
    void SetSweep(double a, double b);
    // The position of v in the range (clamped to 0..1; 0 for an empty range); the marker swings there.
    void SetValue(float v);
    // The same, with the marker put there at once.
    void SetValueImmediate(float v);
    float GetValue() const;
    void SetAccessState(int32_t state);
    bool IsAdjustable() const;
    // The marker shows the model of that name, its outline the model of that name + "_Outline".
    void SetSprite(std::string_view name);
    // The grab disc sits r from the pivot on the marker (radius 0.0025).
    void SetHandleDistance(float r);

    std::string DragHint = "[LMB] + DRAG TO MOVE MARKER";
    std::string DisabledHint = "MARKER ADJUSTMENT DISABLED";
    Transform MarkerTransform; // turned with the slider's displayed position
    const obasic::ModelAsset* MarkerModel = nullptr;
    const obasic::ModelAsset* OutlineModel = nullptr;
    RadialSlider* MarkerControl = nullptr;
    Readout* GaugeReadout = nullptr;
    std::string ResetHint = "HOLD [R] TO RESET";
    bool Resettable = false;
    double MarkerStartAngle = 3.8397243543877777; // rad, at value 0
    double MarkerEndAngle = -0.6981317007977778;  // rad, at value 1

private:
    void DrawModel(const obasic::ModelAsset* model, float shade);
};
