// The campaign simulation set up beside the engine model on a silent, hand-stepped host, without a game mode.
// The test plays the main thread: it publishes input, steps the host by state ticks and collects what the
// simulation posted to the host's output queue.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/generator_dlc_simulation.h"
#include "simulation/message.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"

namespace campaign {

class CampaignRig {
public:
    static constexpr uint32_t kTownSeed = 1234;

    // attach = false leaves the simulation set up but off the host (posting then frees messages at once).
    explicit CampaignRig(bool attach = true) {
        host->Initialize(nullptr);
        simulation->city = CityModel(kTownSeed); // the same town in every run
        simulation->SetUpWorld(nullptr, engine.get());
        if (attach) {
            Attach();
        }
    }
    ~CampaignRig() {
        host->RemoveExtension(simulation.get());
        host->RemoveExtension(engine.get());
        Collect();
        for (Message* message : posted) {
            message->Dispose();
            delete message;
        }
        simulation.reset();
        host->Destroy();
    }
    CampaignRig(const CampaignRig&) = delete;
    CampaignRig& operator=(const CampaignRig&) = delete;

    // Puts the engine and the simulation on the host: for a rig set up with attach = false once it is ready to run.
    void Attach() {
        host->AddExtension(engine.get());
        host->AddExtension(simulation.get());
    }

    GeneratorDlcSimulation& Simulation() { return *simulation; }
    GeneratorDlcInput& Input() { return simulation->GetChannel().StagingInput(); }
    const GeneratorDlcSnapshot& State() { return simulation->GetChannel().CurrentState(); }

    // State ticks of 1/600 s for `seconds` of simulated time: the staging input published before each, the
    // state read after each.
    void Run(double seconds) {
        constexpr double kTick = SimulationHost::kStatePeriodSeconds;
        for (double done = 0.0; done + 0.5 * kTick < seconds; done += kTick) {
            simulation->PublishInput(host->GetSimulatedTime());
            host->Advance(kTick);
            simulation->GetChannel().ReadSnapshot(host->GetSimulatedTime());
        }
    }

    // Moves every message posted so far (published or still pending) into `posted`, oldest first.
    void Collect() {
        HostChannel& channel = host->GetChannel();
        channel.ConsumeOutput(host->GetSimulatedTime());
        for (MessageQueue* queue : {&channel.InterpolatedOutput().messages, &channel.PendingOutput().messages}) {
            while (Message* message = queue->Pop()) {
                posted.push_back(message);
            }
        }
    }
    // The collected messages of one class, oldest first.
    template <typename T> std::vector<T*> Posted() {
        Collect();
        std::vector<T*> found;
        for (Message* message : posted) {
            if (T* typed = dynamic_cast<T*>(message)) {
                found.push_back(typed);
            }
        }
        return found;
    }

    std::unique_ptr<SimulationHost> host = std::make_unique<SimulationHost>();
    std::unique_ptr<Varnholt> engine = std::make_unique<Varnholt>();
    std::unique_ptr<GeneratorDlcSimulation> simulation = std::make_unique<GeneratorDlcSimulation>();
    std::vector<Message*> posted; // owned; disposed and freed with the rig
};

} // namespace campaign
