// The interface harness with a campaign mode bound to it (its simulation built but never stepped), so that a
// campaign view reads a snapshot the test writes and its requests land on the host's queue, where the test takes
// them. The harness's own mode stays the current one: nothing is applied. Main thread.
#pragma once

#include "../ui/ui_harness.h"

#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "graphics/geometry_text_renderer.h"
#include "simulation/host_channel.h"
#include "simulation/simulation_host.h"

#include <cmath>
#include <memory>
#include <vector>

namespace campaigntest {

class CampaignViewerRig : public uitest::UiHarness {
public:
    CampaignViewerRig() {
        app.host = std::make_unique<SimulationHost>();
        app.host->Initialize(nullptr);
        campaign.Bind(app.host.get(), &app);
        // The letters' monospaced renderer, over the harness's glyphs.
        mono = new GeometryTextRenderer();
        app.AddObject(mono);
        mono->Initialize(&app);
        mono->Initialize(&font, &instances, shaders.GetMainStageFlags());
        app.monoTextRenderer = mono;
    }
    ~CampaignViewerRig() { TakeSent(); }

    campaign::GeneratorDlcSnapshot& State() { return campaign.GetChannel()->state.InterpolatedRecord(); }

    // The requests pushed for the simulation since the last call, oldest first (owned).
    std::vector<std::unique_ptr<Message>> TakeSent() {
        std::vector<std::unique_ptr<Message>> sent;
        MessageQueue& queue = app.host->GetChannel().PendingInput().messages;
        while (Message* message = queue.Pop()) {
            sent.emplace_back(message);
        }
        return sent;
    }

    // Puts the pointer over a world position (the camera sits at the origin, one pixel per kWorldPerPixel).
    void PointAt(koMath::Vector world) {
        MoveMouse(static_cast<int>(std::lround(world.x / kWorldPerPixel)),
                  static_cast<int>(std::lround(world.y / kWorldPerPixel)));
    }
    // The world origin of an object (a button's centre).
    static koMath::Vector Centre(GameObject* object) {
        return object->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    }

    campaign::GeneratorDlc campaign;
    GeometryTextRenderer* mono = nullptr;
};

// The single message of type T among `sent`, or null when there is none or more than one.
template <class T> const T* OnlyMessage(const std::vector<std::unique_ptr<Message>>& sent) {
    const T* found = nullptr;
    for (const auto& message : sent) {
        if (const auto* typed = dynamic_cast<const T*>(message.get())) {
            if (found != nullptr) {
                return nullptr;
            }
            found = typed;
        }
    }
    return found;
}

} // namespace campaigntest
