// The generator sandbox's test bench and control panel: the generator picture with its speed gauge, the belt drive
// from the engine's crankshaft to the transmission, the transmission case with its two gear sticks and ratio
// read-out, and seven groups of switches, sliders and read-outs. Every frame it writes the player's settings into
// the staging input record and shows the interpolated state record; two buttons send the sandbox's requests.
// Main thread only.
//
// Sections (generator_sandbox_visualization.cpp): tables | construction | frame | read-outs | sync;
// generator_sandbox_visualization_layout.cpp: animation and layout.
#pragma once

#include <cstdint>

#include "generator/generator_sandbox_input.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

class Belt;
class ControlGroup;
class GearShift;
class GeneratorSandboxGameMode;
class GeneratorVisualization;
class LabelButton;
class PauseButton;
class Readout;
class SimulationHost;
class Slider;
class StaticObject;
class SteamEngineVisualization;
class TextLabel;
class Toggle;
struct GeneratorSandboxChannel;
struct GeneratorSandboxSnapshot;

class GeneratorSandboxVisualization : public GameObject {
public:
    enum Group : int32_t {
        kFeedbackGroup = 0,
        kBoilerGroup,
        kAmbientGroup,
        kSteamEngineGroup,
        kGeneratorGroup,
        kTransmissionGroup,
        kPowerGroup,
        kGroupCount,
    };
    // One slider: its value runs from scale x low to scale x high and is shown divided by scale with the unit;
    // the input field gets value + offset within minimum..maximum. The reset value is in slider units.
    struct SliderSpec {
        Group group;
        const char* label;
        const char* unit;
        float scale;
        float low;
        float high;
        double GeneratorSandboxInput::*field;
        double offset;
        double minimum;
        double maximum;
        float reset;
    };
    struct ToggleSpec {
        Group group;
        const char* label;
        uint8_t GeneratorSandboxInput::*field;
    };
    static constexpr int32_t kSliderCount = 16;
    static constexpr int32_t kToggleCount = 11;
    static constexpr int32_t kExcitationSlider = 14;
    static constexpr int32_t kMasterToggle = 0;
    static constexpr int32_t kDamageToggle = 10;
    static constexpr int32_t kFeedbackToggles = 10; // master switch and the nine loop switches
    static const SliderSpec kSliders[kSliderCount];
    static const ToggleSpec kToggles[kToggleCount];
    // Toggle indices of the switches that exclude each other.
    static constexpr int32_t kExclusivePairs[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};

    // Builds every child. Once, right after construction.
    void OnInitialize() override;
    // Group buttons, gear sticks, requests, read-outs, exclusive switches and the input record.
    void Process(float dt) override;
    // Rotor speed and picture, belt drive, stick access, the TRANSMISSION read-out's visibility and the layout.
    void Update(float dt) override;

    // Where requests go and what the panel reads and writes; all must outlive the panel.
    void SetContext(SimulationHost* simulationHost, GeneratorSandboxChannel* sandboxChannel,
                    GeneratorSandboxGameMode* sandboxMode);
    // The engine scene beside the panel (its pictures follow the settings) and the panel's rectangle, centred on
    // the panel's origin, in world units.
    void SetEngineScene(SteamEngineVisualization* scene) { engineScene = scene; }
    void SetLayoutRect(const Bounds& rect) { layoutRect = rect; }
    // After a load (and once after creation): every control from the staging input, the read-outs snapped.
    void SyncObjects();

    // ---- Children, created by OnInitialize (owned by the application's lists) ----

    GeneratorVisualization* generatorPicture = nullptr;
    StaticObject* speedGauge = nullptr;
    StaticObject* speedNeedle = nullptr;
    StaticObject* transmissionCase = nullptr;
    StaticObject* shifterBorder = nullptr;
    GearShift* rangeStick = nullptr;
    GearShift* splitterStick = nullptr;
    StaticObject* bigPulley = nullptr;
    StaticObject* smallPulleys[2] = {};
    Belt* belts[2] = {};
    Readout* speedReadout = nullptr;
    Readout* transmissionReadout = nullptr;
    ControlGroup* groups[kGroupCount] = {};
    ControlGroup* pauseGroup = nullptr;
    PauseButton* pauseButton = nullptr;
    Slider* sliders[kSliderCount] = {};
    Toggle* toggles[kToggleCount] = {};
    TextLabel* rowLabels[5] = {};   // WATER, HEAT, REVERSER, BRAKE, EXCITATION
    TextLabel* powerLabels[3] = {}; // POWER OUTPUT, RATED POWER OUTPUT, EFFICIENCY
    TextLabel* powerValues[3] = {};
    TextLabel* energyLines[3] = {}; // input, output, stored
    LabelButton* efficiencyReset = nullptr;

    SpringFollower needle;  // 0..1 of the gauge's full scale
    SmoothedValue rotorRpm; // rpm shown by the generator picture
    bool toggleWasOn[kToggleCount] = {};

private:
    const GeneratorSandboxSnapshot& State() const;
    GeneratorSandboxInput& Input();
    void BuildDrive();
    void BuildControls();
    void HandleGroupButtons();
    void ResetGroup(Group group);
    void WriteSticks();
    void ApplyExclusiveToggles();
    void WriteControls();
    void RefreshReadouts(bool snap);
    void UpdateEnginePictures();
    void UpdateDrive();
    void Layout();
    void LayoutGroups(const Bounds& band);
    void LayoutGroupContents(Group group, const Bounds& content);
    void PlaceSlider(Slider* slider, const Bounds& cell);
    void PlaceToggle(Toggle* toggle, const Bounds& cell);

    SimulationHost* host = nullptr;
    GeneratorSandboxChannel* channel = nullptr;
    GeneratorSandboxGameMode* mode = nullptr;
    SteamEngineVisualization* engineScene = nullptr;
    Bounds layoutRect;
};
