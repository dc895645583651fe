// The campaign's town as a postcard: an 11 x 11 grid of plots drawn as staggered rows seen from the front, each
// with its building, tree or empty lot, under a sky with sun, moon, clouds and weather. Hovering spreads the rows;
// a click opens the map, where plots show as tiles, the hovered one is described in the plot information panel,
// and a click asks the simulation to build there (or, with Shift once demolition is available, to demolish).
// Reads only the interpolated campaign snapshot; requests leave as bridge messages. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/random_generator.h"
#include "campaign/plot.h"
#include "campaign_ui/city_lights.h"
#include "campaign_ui/city_sky.h"
#include "campaign_ui/city_weather_view.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "graphics/transform.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

class LabelButton;
class ParticleEngine;
class StaticObject;
struct SoundPlayback;

namespace obasic {
class ModelAsset;
class SceneObjectAsset;
} // namespace obasic

namespace campaign {

class GeneratorDlc;
class PlotInformation;
struct CitySnapshot;
struct GeneratorDlcSnapshot;

// Per-plot animation state of the view, indexed like the model's plot array.
struct PlotVisual {
    float light = 0.0f;  // window-light level 0..1
    float supply = 0.0f; // the plot's consumption intensity, copied each frame
    SmoothedValue visibility;
    SmoothedValue hover;
    SmoothedValue highlight;
    SmoothedValue event;
    int32_t eventKind = 0;
    SoundPlayback* eventMusic = nullptr; // held playback of the event's music loop
    SpotlightPair* spotlights = nullptr; // borrowed from the view's pool
};

// Structure and light models by plot kind (rows 0..513) and level (0..3), looked up once by name
// ("Building<kind>_level<level>_struct" / "_light"); a missing model is null and draws nothing.
struct BuildingModelTable {
    static constexpr int32_t kRows = 514;
    static constexpr int32_t kLevels = 4;
    struct Row {
        std::array<const obasic::SceneObjectAsset*, kLevels> structure{};
        std::array<const obasic::SceneObjectAsset*, kLevels> light{};
    };
    // A kind outside the rows uses row 0, a level outside 0..3 level 0.
    const Row& RowOf(int32_t kind) const;
    static int32_t LevelIndex(int32_t level);

    std::vector<Row> rows;
};

class CityBuilder : public GameObject {
public:
    static constexpr float kRowPitch = 0.4f;      // height of a row in cells
    static constexpr float kHorizonAnchor = 0.3f; // horizon height as a fraction of the view, from the bottom
    static constexpr int32_t kNoFireworks = 3;

    // Horizontal offset of a row, in cells, repeating every six rows.
    static float RowOffset(int32_t row);

    CityBuilder();
    ~CityBuilder() override;

    bool HitTest() override;
    bool Press() override;
    void OnInitialize() override;
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;
    void OnDestroy() override;

    // Binds the town snapshot (inside the campaign channel's read snapshot) and the mode; once, by the scene.
    // The rest of the campaign state is read from the mode's channel.
    void Attach(CitySnapshot* newCity, GeneratorDlc* newMode);
    // The campaign state read beside the town (voltage, trip, story flags) for a view without a mode.
    void BindState(const GeneratorDlcSnapshot* campaignState);
    // Jumps the animations to the snapshot: radius, cell size, population, window lights; with scatter, spreads
    // rain and snow over the view and brings the clouds up to date.
    void SyncFromSnapshot(bool scatter);
    // Covered by another viewer: hidden, growth and fireworks wait; uncovering resynchronises.
    void SetSuspended(bool hidden);
    bool IsSuspended() const { return suspended; }
    void HighlightPlot(PlotCoordinate plot);
    void QueueFireworks(int32_t stage);
    // The world position where the plot's models stand.
    koMath::Vector GetPlotPosition(PlotCoordinate plot);
    // The view rectangle around the object's origin; any size, including zero.
    void SetViewBounds(const Bounds& bounds) { viewBounds = bounds; }
    const Bounds& GetViewBounds() const { return viewBounds; }
    // The scene's particle engine, which shows the fireworks (none: fireworks are dropped).
    void SetParticleEngine(ParticleEngine* engine) { particles = engine; }

    PlotCoordinate GetHoveredPlot() const { return hoveredPlot; }
    bool IsMapOpen() const { return mapOpen; }
    int32_t GetQueuedFireworks() const { return fireworksStage; }
    int32_t GetLaunchedFireworks() const { return fireworksLaunched; }
    const Plot& GetPanelRecord() const { return panelRecord; }
    int32_t GetPanelRevision() const { return panelRevision; }
    const Bounds& GetPanelBounds() const { return panelBounds; }
    LabelButton* GetExitButton() const { return exitButton; }
    PlotInformation* GetPanel() const { return panel; }
    const PlotVisual& GetPlotVisual(int32_t index) const { return plots[static_cast<size_t>(index)]; }
    const BuildingModelTable& GetModels() const { return models; }
    float GetGrowthFlash() const { return static_cast<float>(growthFlash.position); }
    float GetNewRingFade() const { return static_cast<float>(newRingFade.position); }
    const CityWeatherView& GetWeather() const { return weather; }
    const AmbientSound& GetAmbient() const { return ambient; }

private:
    // The grid's layout this frame.
    struct GridGeometry {
        float cell = 0.0f;    // h
        float pitch = 0.0f;   // row height
        float horizon = 0.0f; // y of the horizon line
        int32_t size = 3;     // plots per row
        int32_t half = 1;     // R
    };
    GridGeometry ComputeGeometry() const;
    int32_t GridSize() const;
    float ParticleEffects() const;
    const Plot* FindPlot(PlotCoordinate plot) const;
    // The panel's record becomes the plot's (or the empty one); the revision counts changes of what it shows.
    void ShowPlotInPanel(PlotCoordinate plot, bool force);
    void TakeSceneRequests();
    void UpdateSkyPivots();
    void UpdateLightsAndEvents(float dt, bool initial);
    void FlickerPlotLight(int32_t index, const LightRegime& regime, bool randomise);
    void UpdateAmbientSound();
    void UpdateEventMusic(float proximity);
    float ListenerProximity();
    void LaunchFireworks();
    CityColors ComputeColors() const;
    void RenderGrid(const CityColors& colors, const GridGeometry& geometry);
    void RenderPlotEffects(int32_t index, const GridGeometry& geometry, koMath::Vector base,
                           koMath::Vector structureColor, koMath::Vector lightColor, bool tripped);
    void DrawModel(const obasic::ModelAsset* model, koMath::Vector base, koMath::Vector color, float scale,
                   koMath::Vector offset, uint8_t axis, float angle, float gradientHigh);

    PlotCoordinate hoveredPlot = kInvalidCoordinate;
    bool suspended = false;
    float lightAccumulator = 0.0f;
    SpringFollower hoverSpread;
    SpringFollower cellSize;
    Transform gridTransform;
    CityWeatherView weather; // clouds, rain and snow
    float slowPhase = 0.0f;
    float fastPhase = 0.0f;
    StaticObject* sun = nullptr;
    StaticObject* moon = nullptr;
    StaticObject* moonShade = nullptr;
    StaticObject* sign = nullptr;
    StaticObject* signShadow = nullptr;
    std::array<StaticObject*, 4> frameCorners{}; // top-left, top-right, bottom-left, bottom-right
    Transform sunPivot;
    Transform moonPivot;
    std::vector<std::unique_ptr<SpotlightPair>> spotlightPool;
    std::array<PlotVisual, kPlotCount> plots;
    BuildingModelTable models;
    SpringFollower growthFlash;
    SpringFollower newRingFade;
    SpringFollower displayedPopulation;
    float growthFlashTimer = 0.0f;
    int64_t lastRadius = 0;
    CitySnapshot* city = nullptr;
    GeneratorDlc* mode = nullptr;
    const GeneratorDlcSnapshot* state = nullptr; // the campaign state the town belongs to
    ParticleEngine* particles = nullptr;
    Bounds viewBounds;
    CitySky sky;
    int32_t fireworksStage = kNoFireworks;
    int32_t fireworksLaunched = 0; // stages launched so far
    LabelButton* exitButton = nullptr;
    bool mapOpen = false;
    SmoothedValue mapFade;
    AmbientSound ambient;
    Plot panelRecord; // what the plot information panel shows
    bool panelShowsPlot = false;
    int32_t panelRevision = 0;
    Bounds panelBounds; // the panel's rectangle, snapped
    PlotInformation* panel = nullptr;
    RandomGenerator random; // this view's own draws
};

} // namespace campaign
