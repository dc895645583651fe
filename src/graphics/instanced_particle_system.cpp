// Instanced particles. Main thread only.
#include "graphics/instanced_particle_system.h"

#include "app/game_application.h"
#include "graphics/shaders.h"
#include "kos_color.h"
#include "model_asset.h"

#include <algorithm>

namespace vnh {

// Batches a frame's particles in memory and turns them into one instanced draw. Adding a particle
// only appends to a vector; LateRender then reserves room in the shared buffer, copies in what was
// granted, sets the object's shader state and queues the draw. The buffer and model have to be set
// before that point for anything to appear.
void InstancedParticleSystem::SetBuffers(InstanceBuffer* newInstanceBuffer, const obasic::ModelAsset* newModel) {
    instanceBuffer = newInstanceBuffer;
    model = newModel;
}

void InstancedParticleSystem::AddParticle(koMath::Vector position, float size, koMath::Vector color) {
    AddParticleRaw(position, size, koColor::LinearToSrgbPacked(color));
}

void InstancedParticleSystem::AddParticleRaw(koMath::Vector position, float size, uint32_t color) {
    // Only x and y are kept; z and w are dropped, so depth comes from the object's world
    // transform.
    particles.push_back({position.x, position.y, size, color});
}

void InstancedParticleSystem::LateRender() {
    const bool drawable = app != nullptr && instanceBuffer != nullptr && model != nullptr &&
                          model->indexBuffer != nullptr && model->vertexBuffer != nullptr;
    if (drawable && !particles.empty()) {
        Shaders& shaders = app->shaders;
        shaders.ResetObjectState();
        int64_t granted = 0;
        int64_t first = 0;
        // The grant can be smaller than the request. The copy then takes the particles added
        // first, and the later ones are not drawn.
        InstanceBuffer::Instance* out =
            instanceBuffer->Reserve(static_cast<int64_t>(particles.size()), &granted, &first);
        if (out != nullptr) {
            std::copy_n(particles.begin(), granted, out);
            shaders.SetObjectTransform(transform.GetWorldMatrix());
            // The setters take both x bounds before both y bounds, hence x, z, y, w.
            shaders.SetClipRect(ClipRect.x, ClipRect.z, ClipRect.y, ClipRect.w);
            shaders.SetInnerClipRect(InnerClipRect.x, InnerClipRect.z, InnerClipRect.y, InnerClipRect.w);
            shaders.SetModeC(1.0f);
            const float parentOpacity = (parent != nullptr) ? parent->GetEffectiveOpacity() : 1.0f;
            shaders.SetBaseColor(1.0f, 1.0f, 1.0f, parentOpacity * Opacity);
            app->engine.DrawGenericInstanced(
                app->shaders.GetMainStageFlags(), model->indexBuffer, model->vertexBuffer, instanceBuffer->GetGpuBuffer(),
                shaders.instancedProgram, shaders.instancedLayout, static_cast<uint32_t>(model->vertexSize),
                sizeof(InstanceBuffer::Instance), static_cast<uint32_t>(model->baseIndex),
                static_cast<uint32_t>(model->baseVertex), static_cast<uint32_t>(model->faceCount),
                static_cast<uint32_t>(granted), static_cast<uint32_t>(first), false, ParticleLayer);
        }
    }
    // Outside the condition, so particles added while nothing can be drawn do not pile up.
    particles.clear();
}

} // namespace vnh
