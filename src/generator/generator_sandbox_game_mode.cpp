// The generator sandbox mode: its simulation, its scene and the bench figures; the rest is the engine modes'
// common part.
#include "generator/generator_sandbox_game_mode.h"

#include "generator/generator_sandbox_simulation.h"
#include "generator/generator_sandbox_visualization.h"
#include "scene/steam_engine_visualization.h"

// Joins the engine modes' common part to the sandbox simulation and its panel. The constructor
// makes the engine and then the simulation, Bind hands the engine to the simulation, and
// CreateObjects gives the panel the simulation's channel. The channel pointer points into the
// simulation object, so the simulation must live as long as that pointer is used.
GeneratorSandboxGameMode::GeneratorSandboxGameMode() : EngineGameMode(kModeId, true, kSaveFileName, kModeRect) {
    CreateEngine();
    simulation = std::make_unique<GeneratorSandboxSimulation>();
    channel = &simulation->GetChannel();
}

// Defined here, where the simulation's type is complete: the header merely declares it, and the
// unique_ptr needs the full type to delete it.
GeneratorSandboxGameMode::~GeneratorSandboxGameMode() = default;

double GeneratorSandboxGameMode::GetGeneratorValue() const {
    return channel->CurrentState().generator.energy;
}

double GeneratorSandboxGameMode::GetInputEnergy() const {
    return channel->CurrentState().inputEnergy;
}

double GeneratorSandboxGameMode::GetOutputEnergy() const {
    return channel->CurrentState().outputEnergy;
}

bool GeneratorSandboxGameMode::IsUnstepped() const {
    return simulation->unstepped != 0;
}

void GeneratorSandboxGameMode::Bind(SimulationHost* simulationHost, GameApplication* application) {
    GameMode::Bind(simulationHost, application);
    simulation->Bind(this, engine.get());
    // A sandbox restored from its save comes up paused.
    controls->startsPaused = 1;
    ResetListener();
}

void GeneratorSandboxGameMode::CreateObjects() {
    CreateGrid();

    panel = Register<GeneratorSandboxVisualization>();
    panel->SetContext(host, channel, this);

    RegisterEngineScene();
    engineScene->MortalityRevealAllowed = false; // no over-speed warning on the bench
    engineScene->SedimentReadoutsShown = true;
    engineScene->HeatIndicatorShown = true; // the burner's own heat mark and its power in watts
    BuildEngineScene(nullptr);
    PlaceBrakeLabels();

    panel->SetEngineScene(engineScene);
    const float width = kModeRect.Width();
    const float height = kModeRect.Height();
    // Centred on the origin because the transform below moves the panel to the mode rectangle's
    // centre: 0.49777775 by 0.28 gives half sizes of about 0.249 and 0.14 around (0.126, -0.04).
    panel->SetLayoutRect({-0.5f * width, -0.5f * height, 0.5f * width, 0.5f * height});
    panel->transform.SetPosition({kModeRect.CenterX(), kModeRect.CenterY(), 0.0f, 1.0f});

    CreateCamera({});
}

SimulationExtension* GeneratorSandboxGameMode::GetModeExtension() const {
    return simulation.get();
}

void GeneratorSandboxGameMode::ReadModeState(uint64_t t) {
    channel->ReadState(t);
}

void GeneratorSandboxGameMode::PublishModeInput(uint64_t t) {
    channel->PublishInput(t);
}

// A load puts the saved settings into the record the simulation reads. Copying them to the staging
// record makes the next publish carry them instead of the values staged before the load.
void GeneratorSandboxGameMode::StageLoadedModeInput() {
    channel->StagingInput() = channel->CurrentInput();
}

void GeneratorSandboxGameMode::SyncModeObjects() {
    panel->SyncObjects();
}

void GeneratorSandboxGameMode::DestroyModeObjects() {
    DeleteObject(panel);
}
