// A game object that collects particles (position, size, colour) during a frame and draws them all in its
// LateRender as instances of one model, through the shared instance buffer, in one draw. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/instance_buffer.h"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace obasic {
class ModelAsset;
}

namespace vnh {

class InstancedParticleSystem : public GameObject {
public:
    // The shared instance buffer and the model drawn per particle (neither owned; both outlive the system).
    void SetBuffers(InstanceBuffer* newInstanceBuffer, const obasic::ModelAsset* newModel);

    // Adds a particle for this frame at position (x, y in the object's space) of the given size, in a linear
    // RGBA colour (AddParticle) or an already packed 0xRRGGBBAA sRGB-encoded one (AddParticleRaw).
    void AddParticle(koMath::Vector position, float size, koMath::Vector color);
    void AddParticleRaw(koMath::Vector position, float size, uint32_t color);
    size_t GetParticleCount() const { return particles.size(); }

    // Draws as many of this frame's particles as the instance buffer has room for, in the main stage with the
    // object's world transform, clip rectangles and opacity, then forgets them all. Without particles, model or
    // instance buffer nothing is queued.
    void LateRender() override;

    int32_t ParticleLayer = 100; // draw layer
    // Rectangles (min x, min y, max x, max y) in world units; unbounded by default.
    koMath::Vector InnerClipRect = {-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};
    koMath::Vector ClipRect = {-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};

private:
    std::vector<InstanceBuffer::Instance> particles; // this frame's; the capacity is kept between frames
    InstanceBuffer* instanceBuffer = nullptr;
    const obasic::ModelAsset* model = nullptr;
};

} // namespace vnh
