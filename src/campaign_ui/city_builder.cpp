/*
 * Builds the town view's objects and moves them each frame from the bound snapshot, turning mouse
 * input into simulation requests. HitTest leaves the hovered plot and the spread target behind;
 * Press opens the map or posts a request from them, and Process feeds them to the info panel and
 * the springs. Update places sky, frame, exit button and panel around the view rectangle, while
 * Process advances springs, lights, fireworks and weather. OnInitialize has to run before Attach,
 * because the panel is handed the city and mode only once it exists. While suspended, growth and
 * fireworks stand still, and uncovering jumps to the snapshot instead of replaying what was
 * missed.
 */
#include "campaign_ui/city_builder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "app/game_application.h"
#include "app/math_constants.h"
#include "app/settings.h"
#include "app/sound_effect_player.h"
#include "asset_manager.h"
#include "campaign/city_snapshot.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/generator_dlc_snapshot.h"
#include "campaign_ui/plot_information_panel.h"
#include "graphics/particle_engine.h"
#include "scene/static_object.h"
#include "ui/button.h"
#include "ui/label_button.h"
#include "ui/slider_input.h"
#include "ui/widget_support.h"

namespace campaign {
namespace {

constexpr double kSunriseHour = 5.0;
// The moon's path ends at this hour of the following day, so 10 counts as hour 34 in
// UpdateSkyPivots.
constexpr double kMorningHour = 10.0;
// Hours before this one belong to the night that began the evening before; here the moon jumps
// back to the start of its path.
constexpr double kAfternoonHour = 15.0;
constexpr double kSunsetHour = 21.0;
constexpr float kGrowthFlashTime = 0.25f; // s

// Position and target must both be set and the velocity cleared, or the next Update would pull the
// spring away from the value again.
void SnapSpring(SpringFollower& spring, double value) {
    spring.position = value;
    spring.target = value;
    spring.velocity = 0.0;
}

} // namespace

// Returns a reference that is valid even before OnInitialize has filled the table: the shared
// empty row holds only null models. Kind 600 falls back to row 0.
const BuildingModelTable::Row& BuildingModelTable::RowOf(int32_t kind) const {
    static const Row kEmpty;
    if (rows.empty()) {
        return kEmpty;
    }
    return rows[(kind >= 0 && kind < kRows) ? static_cast<size_t>(kind) : 0];
}

int32_t BuildingModelTable::LevelIndex(int32_t level) {
    return (level >= 0 && level < kLevels) ? level : 0;
}

// In C++ the remainder of a negative row is negative, so 6 is added before the second remainder:
// row -1 gives -1, then 5, and so the offset -0.23.
float CityBuilder::RowOffset(int32_t row) {
    constexpr float kOffsets[6] = {0.21f, -0.43f, 0.34f, -0.25f, 0.32f, -0.23f};
    return kOffsets[((row % 6) + 6) % 6];
}

CityBuilder::CityBuilder() = default;
CityBuilder::~CityBuilder() = default;

// ---- Set-up ----

void CityBuilder::OnInitialize() {
    // A constant seed starts this view's draws from the same point each time it is initialised.
    random.Seed(0x5EED17u);
    hoverSpread.Configure(SpringFollower::Bounded(1.5, 0.5, 0.0, 1.0));
    gridTransform.parent = &transform;
    gridTransform.dirty = true;

    for (PlotVisual& plot : plots) {
        plot.visibility.Init(1.0f, 0.1f, 0.0f, 1.0f);
        plot.hover.Init(0.0f, 0.1f, 0.0f, 1.0f);
        plot.highlight.Init(0.0f, 0.5f, 0.0f, 1.0f);
        plot.event.Init(0.0f, 1.0f, 0.0f, 1.0f);
    }
    sky.Initialize();

    // Sun and moon sit 0.03 away from pivots that UpdateSkyPivots puts on the horizon and rotates,
    // so turning a pivot swings its body along an arc.
    sunPivot.parent = &transform;
    moonPivot.parent = &transform;
    sun = AddStaticObject(this, {"Sun", 0.7f, 3, {0.03f, 0.0f, 0.0f, 1.0f}, 0.0f});
    sun->transform.parent = &sunPivot;
    sun->transform.scale = {0.5f, 0.5f, 0.5f, 1.0f};
    sun->transform.dirty = true;
    sun->TintWeight = 1.0f;
    moon = AddStaticObject(this, {"MoonLight", 0.7f, 3, {0.0f, -0.03f, 0.0f, 1.0f}, 0.0f});
    moon->transform.parent = &moonPivot;
    moon->transform.scale = {0.5f, 0.5f, 0.5f, 1.0f};
    // The moon follows the pivot's turning in position only; its own orientation is set through
    // angleY.
    moon->transform.InheritRotation = false;
    moon->transform.dirty = true;
    moon->TintWeight = 1.0f;
    moonShade = AddStaticObject(moon, {"MoonLight", 0.85f, 3, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f});
    moonShade->transform.angleY = kPiF;
    moonShade->transform.dirty = true;
    moonShade->TintColor = {0.0f, 0.0f, 0.0f, 0.01f};
    moonShade->TintWeight = 1.0f;

    weather.Initialize(this);

    signShadow = AddStaticObject(this, {"CogsburySignShadow", 0.0f, 61, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f});
    sign = AddStaticObject(signShadow, {"CogsburySign", 0.9f, 61, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f});

    constexpr float kCornerAngles[4] = {0.0f, -0.5f * kPiF, 0.5f * kPiF, kPiF};
    for (size_t k = 0; k < frameCorners.size(); ++k) {
        frameCorners[k] =
            AddStaticObject(this, {"PostcardFrame", 0.6f, 62, {0.0f, 0.0f, 0.0f, 1.0f}, kCornerAngles[k]});
        frameCorners[k]->TintWeight = 1.0f;
        frameCorners[k]->TintColor = {0.6f, 0.6f, 0.6f, 1.0f};
    }

    // All 514 x 4 name pairs are looked up here once, so that drawing can index the table without
    // building strings. The rows must be assigned first, since the loop writes into them by index.
    models.rows.assign(BuildingModelTable::kRows, {});
    obasic::AssetManager& assets = app->GetAssets();
    for (int32_t kind = 0; kind < BuildingModelTable::kRows; ++kind) {
        for (int32_t level = 0; level < BuildingModelTable::kLevels; ++level) {
            const std::string stem = "Building" + std::to_string(kind) + "_level" + std::to_string(level);
            BuildingModelTable::Row& row = models.rows[static_cast<size_t>(kind)];
            const obasic::SceneObjectAsset* structure = assets.GetSceneObject(stem + "_struct");
            const obasic::SceneObjectAsset* light = assets.GetSceneObject(stem + "_light");
            row.structure[static_cast<size_t>(level)] = structure;
            row.light[static_cast<size_t>(level)] = light;
        }
    }

    exitButton = AddChild<LabelButton>();
    exitButton->Caption = "EXIT";
    exitButton->DrawFill = false;
    exitButton->ClickSound = 6; // page flip

    mapFade.Init(0.0f, 0.1f, 0.0f, 1.0f);
    panelRecord = PlotInformation::NoPlot();
    panel = AddChild<PlotInformation>();
}

// Set the view bounds first if the starting cell size matters, as it is taken from their width
// here; SyncFromSnapshot snaps it again later. Without a mode or channel the state pointer is left
// alone, so one given through BindState survives.
void CityBuilder::Attach(CitySnapshot* newCity, GeneratorDlc* newMode) {
    city = newCity;
    mode = newMode;
    if (mode != nullptr && mode->GetChannel() != nullptr) {
        state = &mode->GetChannel()->CurrentState();
    }
    // Dividing by size + 1 leaves half a spare cell at each side for the row stagger. With 3 plots
    // per row, the outermost edge lies at 1.5 + 0.43 = 1.93 cells from the centre, inside the 2
    // cells of half the view.
    const double size = static_cast<double>(GridSize());
    cellSize.Configure(SpringFollower::Bounded(0.5, 0.5, -DBL_MAX, DBL_MAX, viewBounds.Width() / (size + 1.0)));
    growthFlash.Configure(SpringFollower::Bounded(0.5, 0.5, 0.0, 1.0, 0.0));
    newRingFade.Configure(SpringFollower::Bounded(0.5, 0.5, 0.0, 1.0, 1.0));
    displayedPopulation.Configure(SpringFollower::Bounded(2.0, 0.5, -DBL_MAX, DBL_MAX, 0.0));
    if (panel != nullptr) {
        panel->Attach(city, mode);
    }
}

void CityBuilder::BindState(const GeneratorDlcSnapshot* campaignState) {
    state = campaignState;
}

void CityBuilder::SyncFromSnapshot(bool scatter) {
    if (city == nullptr) {
        return;
    }
    // Taking over the radius here keeps Process from seeing a difference and flashing for growth
    // that happened before the jump.
    lastRadius = static_cast<int64_t>(city->state.radius);
    SnapSpring(cellSize, viewBounds.Width() / (static_cast<double>(GridSize()) + 1.0));
    SnapSpring(displayedPopulation, city->population);
    UpdateLightsAndEvents(0.0f, true);
    if (scatter) {
        weather.Scatter(viewBounds, random);
        weather.SyncCloudCount(this, ParticleEffects(), viewBounds, random);
    }
}

void CityBuilder::SetSuspended(bool hidden) {
    // Compares with the old Hidden value, so it must come before the assignments below. Only a
    // real change from hidden to shown resynchronises; repeated calls with false leave the running
    // animations alone.
    if (!hidden && Hidden) {
        SyncFromSnapshot(false);
    }
    suspended = hidden;
    Hidden = hidden;
}

// Starts at full strength with target 0, so the highlight fades out by itself as Process updates
// it. A plot outside the grid is ignored.
void CityBuilder::HighlightPlot(PlotCoordinate plot) {
    if (!IsOnGrid(plot)) {
        return;
    }
    SmoothedValue& highlight = plots[static_cast<size_t>(PlotIndex(plot))].highlight;
    highlight.value = 1.0f;
    highlight.target = 0.0f;
}

void CityBuilder::QueueFireworks(int32_t stage) {
    if (stage >= 0 && stage <= 2) {
        fireworksStage = stage;
    }
}

// Uses the current cell size and row spread, so the result moves while those springs do and should
// not be kept across frames. A coordinate off the grid gives the grid's origin. With a cell of
// 0.1, column 2 of row 0 has a local x of 0.021 + 0.2 = 0.221.
koMath::Vector CityBuilder::GetPlotPosition(PlotCoordinate plot) {
    if (!IsOnGrid(plot)) {
        return gridTransform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    }
    const GridGeometry g = ComputeGeometry();
    const int32_t x = CoordinateX(plot);
    const int32_t y = CoordinateY(plot);
    const koMath::Vector base{g.cell * RowOffset(y) + static_cast<float>(x) * g.cell,
                              g.horizon + static_cast<float>(y) * g.pitch + 0.5f * g.pitch,
                              (0.5f - static_cast<float>(y)) * g.cell, 1.0f};
    return gridTransform.LocalToWorld(base);
}

// ---- Queries ----

int32_t CityBuilder::GridSize() const {
    if (city == nullptr) {
        return 3;
    }
    // Clamped while still 64 bits wide, so a huge value cannot wrap to a negative one in the cast;
    // 0 becomes 1.
    return static_cast<int32_t>(std::clamp<uint64_t>(city->state.gridSize, 1, kGridWidth));
}

// Columns and rows run from -half to half, so 11 plots per row give -5..5. Hovering widens the
// pitch by up to a quarter: a cell of 0.1 has rows 0.04 high at rest and 0.05 high when fully
// spread.
CityBuilder::GridGeometry CityBuilder::ComputeGeometry() const {
    GridGeometry g;
    g.size = GridSize();
    g.half = g.size / 2;
    g.cell = static_cast<float>(cellSize.position);
    g.pitch = kRowPitch * (1.0f + 0.25f * static_cast<float>(hoverSpread.position)) * g.cell;
    g.horizon = viewBounds.y0 + kHorizonAnchor * viewBounds.Height();
    return g;
}

float CityBuilder::ParticleEffects() const {
    const Settings* settings = app != nullptr ? app->settings.get() : nullptr;
    return settings != nullptr ? settings->particleEffects : Settings{}.particleEffects;
}

const Plot* CityBuilder::FindPlot(PlotCoordinate plot) const {
    if (city == nullptr || !IsOnGrid(plot)) {
        return nullptr;
    }
    return &city->state.PlotAt(plot);
}

// ---- Mouse ----

bool CityBuilder::HitTest() {
    hoveredPlot = kInvalidCoordinate;
    hoverSpread.target = 0.0;
    const koMath::Vector mouse = GetLocalMousePosition();
    // Compares against half sizes, which relies on the view rectangle being centred on the
    // object's origin.
    if (std::fabs(mouse.x) > 0.5f * viewBounds.Width() || std::fabs(mouse.y) > 0.5f * viewBounds.Height()) {
        return false;
    }
    hoverSpread.target = 1.0;
    const GridGeometry g = ComputeGeometry();
    // Guards the divisions below; written as a negated comparison so that a NaN size is caught as
    // well as zero.
    if (!(g.cell > 0.0f) || !(g.pitch > 0.0f)) {
        return !mapOpen;
    }
    // Adding 0.5 before floor picks the nearest row centre, also below the horizon where a plain
    // cast would round towards zero. With a pitch of 0.04, a mouse 0.05 above the horizon gives
    // 1.25 + 0.5, so row 1. The row comes first because the column depends on its offset.
    const int32_t row = static_cast<int32_t>(std::floor((mouse.y - g.horizon) / g.pitch + 0.5f));
    int32_t col = static_cast<int32_t>(std::floor((mouse.x - g.cell * RowOffset(row)) / g.cell + 0.5f));
    // The ends of each row reach the common edge of the grid.
    const float edge = static_cast<float>(g.size + 1) * g.cell * 0.5f;
    // With 3 plots, a cell of 0.1 and row 0, the leftmost plot begins at -0.129 but the edge is at
    // -0.2. A mouse at -0.19 works out as column -2 and is pulled back to -1.
    if (col <= -g.half - 1 && mouse.x >= -edge) {
        col = -g.half;
    }
    if (col >= g.half + 1 && mouse.x <= edge) {
        col = g.half;
    }
    if (!mapOpen) {
        return true;
    }
    if (col >= -g.half && col <= g.half && row >= -g.half && row <= g.half) {
        hoveredPlot = PackCoordinate(col, row);
        return true;
    }
    return false;
}

// The first click on a closed map only opens it and returns false; requests are posted from the
// next click on.
bool CityBuilder::Press() {
    if (!InteractionStates::IsInteractive(GetInteractionState())) {
        app->NotifyNoAccess();
        return false;
    }
    if (!mapOpen) {
        app->PlaySound(UiSoundGroup::kPauseMenuOpen, 1.0f);
        // HitTest keeps hoveredPlot invalid while the map is closed, so the panel opens with the
        // empty record; force rebuilds its text even though nothing changed.
        ShowPlotInPanel(hoveredPlot, true);
        mapOpen = true;
        return false;
    }
    const Plot* plot = FindPlot(hoveredPlot);
    const bool demolish = SliderInput::IsShiftHeld(app->engine) && state != nullptr && state->storyFlag;
    const bool onLand = plot == nullptr || plot->kind <= kLastNatureKind;
    // True for the two mismatches: demolishing where nothing is built, and building where
    // something already stands. A missing plot counts as land. The sound is feedback only, and the
    // request below is posted in either case.
    if (demolish == onLand) {
        app->PlaySound(UiSoundGroup::kDisabled, 1.0f);
    }
    if (demolish) {
        app->PostToSimulation(new GeneratorDlcBridge::DemolitionRequestEvent(hoveredPlot, mode));
    } else {
        app->PostToSimulation(new GeneratorDlcBridge::ConstructionRequestEvent(hoveredPlot, mode));
    }
    return true;
}

// ---- Plot information ----

void CityBuilder::ShowPlotInPanel(PlotCoordinate plot, bool force) {
    const Plot* record = FindPlot(plot);
    // Has to be worked out before panelRecord and panelShowsPlot are overwritten. Going from no
    // plot to a plot, back, or to another coordinate is a change; staying on one plot is not, even
    // if its values differ.
    const bool changed =
        record == nullptr ? panelShowsPlot : (!panelShowsPlot || panelRecord.coordinate != record->coordinate);
    panelRecord = record == nullptr ? PlotInformation::NoPlot() : *record;
    panelShowsPlot = record != nullptr;
    // The record is passed on at every call, so the panel's values stay current, while the text is
    // rebuilt only on a change or when forced.
    if (panel != nullptr) {
        panel->SetPlot(panelRecord);
    }
    if (changed || force) {
        ++panelRevision;
        if (panel != nullptr) {
            panel->BuildText();
        }
    }
}

// ---- Frame ----

void CityBuilder::Update(float dt) {
    if (app == nullptr) {
        return;
    }
    TakeSceneRequests();
    // Read before mapFade advances, so sign and exit button use last frame's fade while the panel
    // further down uses the new one.
    const float fade = mapFade.value;

    if (signShadow != nullptr) {
        signShadow->TintWeight = 1.0f;
        signShadow->transform.SetPosition({0.0f, 0.03f + 0.025f * fade, 0.0f, 1.0f});
        // The clip rectangle is in world space, so it is computed again each frame from the view's
        // current transform.
        const koMath::Vector clip = transform.LocalToWorldBounds(viewBounds.ToRect());
        ClipSprite(signShadow, clip);
        ClipSprite(sign, clip);
        // The sun and the moon stay inside the postcard too.
        ClipSprite(sun, clip);
        ClipSprite(moon, clip);
        ClipSprite(moonShade, clip);
    }
    const std::array<koMath::Vector, 4> corners = {koMath::Vector{viewBounds.x0, viewBounds.y1, 0.0f, 1.0f},
                                                   {viewBounds.x1, viewBounds.y1, 0.0f, 1.0f},
                                                   {viewBounds.x0, viewBounds.y0, 0.0f, 1.0f},
                                                   {viewBounds.x1, viewBounds.y0, 0.0f, 1.0f}};
    for (size_t k = 0; k < frameCorners.size(); ++k) {
        if (frameCorners[k] != nullptr) {
            frameCorners[k]->transform.SetPosition(corners[k]);
        }
    }
    UpdateSkyPivots();

    if (exitButton != nullptr) {
        Bounds strip = viewBounds.VerticalSlice(0.035f, 0.08f);
        strip.x0 = viewBounds.CenterX() - 0.01f;
        strip.x1 = viewBounds.CenterX() + 0.01f;
        strip = Bounds::FromRect(SnapRectToPixels(strip.ToRect()));
        // The slide of up to 0.001 is added after snapping, so the button glides as it fades in
        // instead of jumping from pixel to pixel.
        strip.y0 -= 0.001f * (1.0f - fade);
        strip.y1 -= 0.001f * (1.0f - fade);
        exitButton->transform.SetPosition({strip.CenterX(), strip.CenterY(), 0.0f, 1.0f});
        exitButton->Width = strip.Width();
        exitButton->Height = strip.Height();
        exitButton->TextSize = 0.0015f;
        exitButton->FrameThickness = app->uiScale;
        exitButton->Opacity = fade;
        if (exitButton->HitButton != nullptr) {
            // The button is still laid out while faded out, so its input has to follow mapOpen or
            // an invisible button would take clicks meant for the view.
            exitButton->HitButton->InputEnabled = mapOpen;
            if (mapOpen && exitButton->HitButton->Pressed) {
                mapOpen = false;
            }
        }
    }
    mapFade.Update(dt, mapOpen ? 1.0f : 0.0f);

    // The plot information panel's band: the top of the view.
    Bounds band = viewBounds.VerticalSlice(0.725f, 1.0f);
    // Insets shrink on small views so that the band cannot turn inside out. A width of 0.1 loses
    // 0.004 per side, a width of 0.008 only 0.002 and keeps 0.004, and below 0.004 there is no
    // inset.
    const float insetX = std::min(0.004f, std::max(0.0f, 0.5f * band.Width() - 0.002f));
    const float insetY = std::min(0.004f, std::max(0.0f, 0.5f * band.Height() - 0.002f));
    band = {band.x0 + insetX, band.y0 + insetY, band.x1 - insetX, band.y1 - insetY};
    panelBounds = Bounds::FromRect(SnapRectToPixels(band.ToRect()));
    if (panel != nullptr) {
        panel->transform.SetPosition({panelBounds.CenterX(), panelBounds.CenterY(), 0.0f, 1.0f});
        const float halfWidth = 0.5f * panelBounds.Width();
        const float halfHeight = 0.5f * panelBounds.Height();
        // The panel's transform already sits at the centre of the band, so its bounds are given
        // around its own origin.
        panel->SetBounds({-halfWidth, -halfHeight, halfWidth, halfHeight});
        panel->Opacity = 0.95f * mapFade.value;
    }

    // Press checks the interaction state, so this is what opens or closes the town to clicks as
    // the story advances.
    if (state != nullptr) {
        InteractionState = state->storyAccess;
    }
    UpdateAmbientSound();
}

void CityBuilder::UpdateSkyPivots() {
    const double hour = city != nullptr ? city->hour : 12.0;
    // Runs from 0 at hour 5 to 1 at hour 21 and holds at the ends. Hour 13 gives 0.5 and an angle
    // of about half pi, the middle of the sun's arc.
    const double s = std::clamp((hour - kSunriseHour) / (kSunsetHour - kSunriseHour), 0.0, 1.0);
    const float horizon = viewBounds.y0 + kHorizonAnchor * viewBounds.Height();
    sunPivot.SetPosition({0.0f, horizon, 0.0f, 1.0f});
    moonPivot.SetPosition({0.0f, horizon, 0.0f, 1.0f});
    SetRotation(&sunPivot, kPiF * (0.0725 + (0.927 - 0.0725) * s));
    // Early hours get 24 added so that the night is one unbroken range from 21 to 34. Hour 3.5
    // becomes 27.5, and 6.5 / 13 gives 0.5.
    const double night =
        ((hour < kAfternoonHour ? hour + 24.0 : hour) - kSunsetHour) / (kMorningHour + 24.0 - kSunsetHour);
    const double m = std::clamp(night, 0.0, 1.0);
    // The factor 1.25 makes the moon reach the clamp at 1.05 by hour 8, before its range ends.
    // Both ends lie 0.05 pi beyond the horizontal, which is where it waits and where the jump at
    // hour 15 takes place.
    SetRotation(&moonPivot, kPiF * std::clamp(1.25 * m - 0.05 * (1.0 - m), -0.05, 1.05) + 0.5 * kPiF);
    // Written only when it differs, so the transform is not marked dirty every frame.
    if (moon != nullptr && moon->transform.angleY != -0.4712389) {
        moon->transform.angleY = -0.4712389;
        moon->transform.dirty = true;
    }
}

// Each request is reset after being taken, so it acts once. A plot off the grid is cleared too,
// although HighlightPlot ignores it.
void CityBuilder::TakeSceneRequests() {
    if (mode == nullptr) {
        return;
    }
    CampaignSceneRequests& requests = mode->GetSceneRequests();
    if (requests.highlightedPlot != kInvalidCoordinate) {
        HighlightPlot(requests.highlightedPlot);
        requests.highlightedPlot = kInvalidCoordinate;
    }
    // The requests keep 0 for "none", so stage 0 cannot arrive this way.
    if (requests.fireworksStage != CampaignSceneRequests::kNoFireworks) {
        QueueFireworks(requests.fireworksStage);
        requests.fireworksStage = CampaignSceneRequests::kNoFireworks;
    }
}

void CityBuilder::Process(float dt) {
    if (city == nullptr) {
        return;
    }
    displayedPopulation.target = city->population;
    displayedPopulation.Update(dt);

    ShowPlotInPanel(hoveredPlot, false);

    hoverSpread.Update(dt);
    const int32_t size = GridSize();
    cellSize.target = viewBounds.Width() / (static_cast<double>(size) + 1.0);
    if (!suspended) {
        cellSize.Update(dt);
        const int64_t radius = static_cast<int64_t>(city->state.radius);
        // Any change of radius restarts the effect: the flash is held for a quarter of a second
        // and the ring fades in again from 0. Changes made while suspended never get here, because
        // resuming overwrites lastRadius first.
        if (radius != lastRadius) {
            lastRadius = radius;
            growthFlashTimer = kGrowthFlashTime;
            newRingFade.position = 0.0;
            newRingFade.velocity = 0.0;
            newRingFade.target = 1.0;
        }
        if (growthFlashTimer > 0.0f) {
            growthFlashTimer -= dt;
            growthFlash.target = 1.0;
        } else {
            growthFlash.target = 0.0;
        }
        growthFlash.Update(dt);
        newRingFade.Update(dt);
        for (PlotVisual& plot : plots) {
            plot.highlight.Update(dt, plot.highlight.target);
        }
    }

    UpdateLightsAndEvents(dt, false);
    if (!suspended) {
        LaunchFireworks();
    }
    weather.SyncCloudCount(this, ParticleEffects(), viewBounds, random);
    weather.MoveClouds(dt, viewBounds, random);
    for (const std::unique_ptr<SpotlightPair>& pair : spotlightPool) {
        pair->Update(dt);
    }
    const bool anyHovered = hoveredPlot != kInvalidCoordinate;
    // The index -1 matches no plot, so without a hovered plot on the grid every hover value falls
    // back to 0.
    const int32_t hoveredIndex = IsOnGrid(hoveredPlot) ? PlotIndex(hoveredPlot) : -1;
    for (int32_t i = 0; i < kPlotCount; ++i) {
        PlotVisual& plot = plots[static_cast<size_t>(i)];
        const bool isHovered = i == hoveredIndex;
        plot.visibility.Update(dt, (!anyHovered || isHovered) ? 1.0f : 0.9f);
        plot.hover.Update(dt, isHovered ? 1.0f : 0.0f);
    }
    weather.MoveParticles(dt, viewBounds);
    // At a quarter pi per second a full turn takes 8 seconds; the fast phase below takes 1 second.
    slowPhase = WrapPhase(slowPhase + 0.25f * kPiF * dt);
    fastPhase = WrapPhase(fastPhase + kTwoPiF * dt);
}

// A queued stage is used up and counted even when there is no particle engine, so it does not go
// off later. Stage 2 passes 8 and 4 to the engine.
void CityBuilder::LaunchFireworks() {
    if (fireworksStage == kNoFireworks) {
        return;
    }
    constexpr int32_t kShows[3][2] = {{2, 1}, {4, 2}, {8, 4}};
    if (particles != nullptr) {
        particles->AddFireworks(kShows[fireworksStage][0], kShows[fireworksStage][1]);
    }
    ++fireworksLaunched;
    fireworksStage = kNoFireworks;
}

// The ambient and event loops are held playbacks, so they are stopped here rather than left
// running after the view is gone.
void CityBuilder::OnDestroy() {
    ambient.Stop(app);
    for (PlotVisual& plot : plots) {
        StopLoop(app, plot.eventMusic);
    }
}

} // namespace campaign
