// The town view's drawing: sky and ground bands, the grid of plots with their models and event effects, the
// frame, the population label and the colours of the sprites and the weather.
#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "campaign/city_snapshot.h"
#include "campaign/generator_dlc_snapshot.h"
#include "campaign_ui/city_builder.h"
#include "campaign_ui/text_format.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/math_helpers.h"
#include "kos_color.h"
#include "scene/static_object.h"
#include "scene_object_asset.h"

namespace campaign {
namespace {

const koMath::Vector kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Replaces the alpha rather than scaling it, so whatever c carried in w is dropped.
koMath::Vector WithAlpha(koMath::Vector c, float alpha) {
    return {c.x, c.y, c.z, alpha};
}
// A missing asset becomes a null model, which DrawModel skips, so a table entry without an asset
// draws nothing.
const obasic::ModelAsset* ModelOf(const obasic::SceneObjectAsset* asset) {
    return asset != nullptr ? asset->model : nullptr;
}

} // namespace

// Gathers the inputs for CitySky::Compute. Without a city the town values keep the defaults of
// CitySkyInputs, and only the map fade, dark mode, grid size and palette are filled in. app is
// used here without a test, so it must be set before the call; Render returns early when it is
// null.
CityColors CityBuilder::ComputeColors() const {
    CitySkyInputs in;
    if (city != nullptr) {
        in.hour = static_cast<float>(city->hour);
        in.season = static_cast<float>(city->season);
        in.cloudLevel = static_cast<float>(city->cloudLevel);
        in.deviceLevel = static_cast<float>(city->deviceLevel);
        in.summerBlend = static_cast<float>(city->summerBlend);
        const PlotCoordinate compound = city->state.FindPlotOfKind(kCompoundKind);
        // The search may end without a plot on the grid, and such a coordinate must not be turned
        // into an index into plots.
        if (IsOnGrid(compound)) {
            const PlotVisual& plot = plots[static_cast<size_t>(PlotIndex(compound))];
            // The glow needs both the event and the plot's own light: an event value of 1 at light
            // 0.5 gives 0.025.
            in.compoundGlow = 0.05f * plot.event.value * plot.light;
        }
    }
    in.mapFade = mapFade.value;
    in.darkMode = app->GetDarkModeBlend();
    in.gridSize = GridSize();
    in.palette1 = app->GetColor(1);
    in.palette2 = app->GetColor(2);
    return sky.Compute(in);
}

// Builds the geometry first as three separate ranges, then sets the shader state and draws them,
// and last sets up the label, the sprites and the weather. Keeping the ranges apart lets each one
// have its own clipping, base colour and layer.
void CityBuilder::Render() {
    if (app == nullptr) {
        return;
    }
    const CityColors colors = ComputeColors();
    const GridGeometry g = ComputeGeometry();
    const float fade = mapFade.value;
    GeometryGenerator* geometry = GetGeometryGenerator();

    // Range A: sky above the horizon, ground below it.
    const float cx = viewBounds.CenterX();
    const float width = viewBounds.Width();
    geometry->StartShape();
    // Each band is a vertical line through the centre of the view, as thick as the view is wide.
    // Its middle colour is the even mix of the two ends.
    geometry->GenerateLine({colors.skyTop, LerpColor(colors.skyTop, colors.horizon, 0.5f), colors.horizon, cx,
                            viewBounds.y1, cx, g.horizon, 0.0f, width, 1, false});
    geometry->GenerateLine({colors.lowerBandTop, LerpColor(colors.lowerBandTop, colors.lowerBandBottom, 0.5f),
                            colors.lowerBandBottom, cx, g.horizon, cx, viewBounds.y0, 0.0f, width, 1, false});
    const ShapeRange bands = geometry->EndShape();

    // Range B: the grid.
    geometry->StartShape();
    // RenderGrid reads city without testing it, and the New Year effect divides by the cell size,
    // so both conditions have to hold before the call.
    if (city != nullptr && g.cell > 0.0f) {
        RenderGrid(colors, g);
    }
    const ShapeRange grid = geometry->EndShape();

    // Range C: the frame.
    geometry->StartShape();
    const Bounds frame = Bounds::FromRect(SnapRectToPixels(viewBounds.ToRect()));
    // The frame starts as white with zero alpha and reaches palette colour 2 at full dark mode, so
    // it is invisible in light mode.
    geometry->GenerateFrame({frame.CenterX(), frame.CenterY(), frame.Width(), frame.Height(), app->uiScale,
                             LerpColor({1.0f, 1.0f, 1.0f, 0.0f}, app->GetColor(2), app->GetDarkModeBlend())});
    const ShapeRange outline = geometry->EndShape();

    Shaders& shaders = app->shaders;
    const float opacity = GetEffectiveOpacity();
    const uint64_t stage = shaders.GetMainStageFlags();
    shaders.ResetObjectState();
    shaders.SetObjectTransform(gridTransform.GetWorldMatrix());
    shaders.SetBaseColor(colors.dim.x, colors.dim.y, colors.dim.z, opacity);
    shaders.SetModeC(1.0f);
    // The clip comes from the view's own transform and not from gridTransform, so it stays with
    // the view when the grid's transform differs.
    const koMath::Vector clip = transform.LocalToWorldBounds(viewBounds.ToRect());
    shaders.SetClipRect(clip.x, clip.z, clip.y, clip.w);
    // Differs from the outer rectangle only in the last value, which is 0.04 smaller.
    shaders.SetInnerClipRect(clip.x, clip.z, clip.y, clip.w - 0.04f);
    const auto draw = [&](const ShapeRange& range, int32_t layer) {
        if (range.indexCount > 0) {
            app->DrawModelWithStage(static_cast<uint32_t>(range.firstIndex), static_cast<uint32_t>(range.baseVertex),
                                    static_cast<uint32_t>(range.indexCount), layer, stage);
        }
    };
    // The grid has to be drawn while the clip rectangles are set; the bands and the frame come
    // after the reset and are not cut by them.
    draw(grid, 60);
    shaders.ResetClipRects();
    draw(bands, 2);
    // White replaces colors.dim here, so dark mode dims the grid and the bands but not the frame.
    shaders.SetBaseColor(1.0f, 1.0f, 1.0f, opacity);
    draw(outline, 67);

    // Population, under the grid.
    if (GeometryTextRenderer* text = GetTextRenderer()) {
        // The displayed value is a moving position that may dip below zero, so it is held at zero
        // before rounding: -3.2 shows 0 and 1234.6 shows 1235.
        const int64_t population = static_cast<int64_t>(std::llround(std::max(displayedPopulation.position, 0.0)));
        // The renderer's colour is saved here and put back after the label, so that its other
        // users do not inherit the label's colour.
        const uint32_t previous = text->Color;
        // The label fades out as the map view fades in: at fade 0.5 and full opacity its alpha is
        // about 0.17, at fade 1 it is 0.
        text->Color = koColor::LinearToSrgbPacked({1.0f, 1.0f, 1.0f, (1.0f - fade) * 0.33333f * opacity});
        const float y = 0.0045f - 0.5f * viewBounds.Height();
        // The box has equal corners, so it serves as a single anchor point rather than an area.
        DrawTextLinesInBox("POPULATION " + campaign_ui::FormatGrouped(population, ","), {0.0f, y, 0.0f, y}, 0.0015f,
                           text);
        text->Color = previous;
    }

    // Sprites and weather.
    const koMath::Vector grey = MulColor({0.7f, 0.7f, 0.7f, 1.0f}, colors.dim);
    // Map fade and overcast both hide the sun and moon, and they multiply: fade 0.5 with overcast
    // 0.9 leaves an opacity of 0.05.
    const float celestial = (1.0f - fade) * (1.0f - colors.overcast);
    for (StaticObject* body : {sun, moon}) {
        if (body != nullptr) {
            body->TintColor = grey;
            body->Opacity = celestial;
        }
    }
    // Only sign is tested, so signShadow has to exist whenever sign does.
    if (sign != nullptr) {
        sign->TintWeight = 1.0f;
        sign->TintColor = grey;
        // Palette colour 1 is taken nine tenths of the way to black and then a quarter of the way
        // to the sky's top colour, so the shadow follows the sky.
        signShadow->TintColor = MulColor(
            LerpColor(LerpColor(app->GetColor(1), {0.0f, 0.0f, 0.0f, 1.0f}, 0.9f), colors.skyTop, 0.25f), colors.dim);
    }
    for (StaticObject* corner : frameCorners) {
        if (corner != nullptr) {
            corner->TintColor = colors.frameCorner;
        }
    }
    WeatherLook look;
    look.mapFade = fade;
    if (city != nullptr) {
        look.cloudLevel = static_cast<float>(city->cloudLevel);
        look.temperature = static_cast<float>(city->ambientTemperature);
        look.summerBlend = static_cast<float>(city->summerBlend);
    }
    look.particleEffects = ParticleEffects();
    look.cloudColor = MulColor(LerpColor(colors.horizon, colors.skyTop, 0.16f), colors.dim);
    // The weather gets the same world-space rectangle that clips the grid.
    look.clip = clip;
    weather.Draw(look);
}

// Walks the rows from the highest y down and each row from left to right, adding a ground tile and
// then the plot's models. It must run between StartShape and EndShape, with a city and a positive
// cell size. A fade of 0 gives the town look and 1 the flat map look; values between mix the two.
void CityBuilder::RenderGrid(const CityColors& colors, const GridGeometry& g) {
    GeometryGenerator* geometry = GetGeometryGenerator();
    const float fade = mapFade.value;
    const float flash = static_cast<float>(growthFlash.position);
    const float ringFade = static_cast<float>(newRingFade.position);
    const float halfWidth = 0.5f * viewBounds.Width();
    // Half the width of size + 1 cells, one half cell more than an unshifted row reaches, which
    // leaves room for rows moved sideways by RowOffset. With 11 cells a row reaches 5.5 cells and
    // the edge lies at 6.
    const float edge = 0.5f * static_cast<float>(g.size + 1) * g.cell;
    const bool tripped = state != nullptr && state->tripped;
    // With no plot hovered, kGridWidth serves as a row number that matches no y, as long as g.half
    // stays below it.
    const int32_t hoveredRow = IsOnGrid(hoveredPlot) ? CoordinateY(hoveredPlot) : kGridWidth;
    const koMath::Vector building = app->GetColor(7);
    const koMath::Vector land = app->GetColor(11);

    for (int32_t y = g.half; y >= -g.half; --y) {
        // Counts rows from the bottom: with half 5, y = -5 gives 0 and y = 5 gives 10. The double
        // remainder keeps the index within 0..10 even for a negative sum.
        const size_t row = static_cast<size_t>(((y + g.half) % 11 + 11) % 11);
        // Only the map view dims rows: at fade 1 the hovered row stays at 1.0 and the others drop
        // to 0.7, while at fade 0 each row has 1.0.
        const float rowAlpha = 0.7f + 0.3f * ((1.0f - fade) + fade * (y == hoveredRow ? 1.0f : 0.0f));
        const koMath::Vector ground = LerpColor(colors.ground[row], kWhite, flash);
        const koMath::Vector light =
            MulColor({1.0f, 1.0f, 1.0f, 1.0f - fade}, LerpColor(colors.rowLight[row], kWhite, flash));
        const bool outer = y == -g.half || y == g.half;
        const float rowY = g.horizon + static_cast<float>(y) * g.pitch;

        for (int32_t x = -g.half; x <= g.half; ++x) {
            const PlotCoordinate c = PackCoordinate(x, y);
            const int32_t index = PlotIndex(c);
            const Plot& record = city->state.PlotAt(c);
            const PlotVisual& visual = plots[static_cast<size_t>(index)];
            // Relies on the order of the kinds: those up to kLastNatureKind count as land, so a
            // new kind must be placed on the right side of it.
            const bool isBuilding = record.kind > kLastNatureKind;
            const koMath::Vector q = isBuilding ? building : land;
            // Comparing with zero also works for negative sums, where the remainder is -1.
            const float checker = ((x + y) % 2 != 0) ? 1.0f : 0.95f;
            const float hover = visual.hover.value;
            const float lift = 1.0f + hover;
            const koMath::Vector mapTile =
                MulColor(MulColor(MulColor(q, {lift, lift, lift, 1.0f}), ground), {checker, checker, checker, 1.0f});
            // At fade 0 this is the plain ground colour, so the hover lift and the checker pattern
            // appear on the tiles only as the map fades in.
            koMath::Vector tile = LerpColor(ground, mapTile, fade);
            // The stronger of hover and highlight counts, not their sum: 0.2 and 0.5 give 1.5, not
            // 1.7.
            const float raise = 1.0f + std::max(hover, visual.highlight.value);
            koMath::Vector structure =
                LerpColor(WithAlpha(ground, rowAlpha),
                          WithAlpha(MulColor(MulColor(q, {raise, raise, raise, 1.0f}), ground), rowAlpha), fade);
            if (outer) {
                tile.w *= ringFade;
                structure.w *= ringFade;
            }
            const koMath::Vector bottom = {0.95f * tile.x, 0.95f * tile.y, 0.95f * tile.z, tile.w};
            const float cellX = g.cell * RowOffset(y) + static_cast<float>(x) * g.cell;
            // Tiles are cut at the view's sides. One that lies wholly outside ends up with right
            // not above left and is skipped.
            const float left = std::max(cellX - 0.5f * g.cell, -halfWidth);
            const float right = std::min(cellX + 0.5f * g.cell, halfWidth);
            if (right > left) {
                geometry->GenerateGradientRect(
                    {0.5f * (left + right), rowY, -10.0f, g.pitch, right - left, tile, bottom});
            }
            // The row's ends reach the common left and right edge.
            if (x == -g.half) {
                // Fills the gap between the shifted row's first tile and the common edge, in that
                // tile's colour. A row offset of 0.25 cells with half 5 starts its tiles at -5.25
                // cells, so the filler runs from -6 to -5.25 unless the view ends sooner.
                const float l = std::max(-halfWidth, -edge);
                const float r = cellX - 0.5f * g.cell;
                if (r > l) {
                    geometry->GenerateGradientRect({0.5f * (l + r), rowY, -10.0f, g.pitch, r - l, tile, bottom});
                }
            }
            if (x == g.half) {
                const float l = cellX + 0.5f * g.cell;
                const float r = std::min(halfWidth, edge);
                if (r > l) {
                    geometry->GenerateGradientRect({0.5f * (l + r), rowY, -10.0f, g.pitch, r - l, tile, bottom});
                }
            }

            // The depth steps by one cell per row, from 5.5 cells at y = -5 to -4.5 cells at y =
            // 5.
            const koMath::Vector base{cellX, rowY + 0.5f * g.pitch, (0.5f - static_cast<float>(y)) * g.cell, 1.0f};
            const float blackout = tripped ? 0.1f : 1.0f;
            // Land ignores power. A building multiplies its light, its supply and the tripped
            // factor: 0.8 * 0.5 * 0.1 gives 0.04.
            const float level = isBuilding ? visual.light * visual.supply * blackout : 1.0f;
            const koMath::Vector darkWindows =
                MulColor(structure, LerpColor({0.8f, 0.8f, 0.8f, 1.0f}, {0.9f, 0.9f, 0.9f, 0.0f}, fade));
            // The lit colour is weighted by 1 - fade, so in the full map view only darkWindows
            // remains, and its alpha is 0 there.
            const koMath::Vector lightColor = LerpColor(darkWindows, light, (1.0f - fade) * level);
            RenderPlotEffects(index, g, base, structure, lightColor, tripped);
        }
    }
}

// Adds one model to the shape being built, so it belongs between StartShape and EndShape. The
// callers here give offset in units of scale, and a null model is simply skipped.
void CityBuilder::DrawModel(const obasic::ModelAsset* model, koMath::Vector base, koMath::Vector color, float scale,
                            koMath::Vector offset, uint8_t axis, float angle, float gradientHigh) {
    if (model == nullptr) {
        return;
    }
    ModelDescription d{};
    d.model = model;
    d.position = base;
    d.offset = offset;
    d.color[0] = color.x;
    d.color[1] = color.y;
    d.color[2] = color.z;
    d.color[3] = color.w;
    d.axis = axis;
    d.angle = angle;
    d.scale = scale;
    d.gradientLow = 0.0f;
    d.gradientHigh = gradientHigh;
    GetGeometryGenerator()->GenerateModel(d);
}

// Adds the event effects, then the building's structure and lights, and last the New Year ball.
// index must be a valid plot index and city must be set, as both are used at once. Multiplying by
// white with some alpha, as the effects do, changes only the alpha of the given colour.
void CityBuilder::RenderPlotEffects(int32_t index, const GridGeometry& g, koMath::Vector base,
                                    koMath::Vector structureColor, koMath::Vector lightColor, bool tripped) {
    obasic::AssetManager& assets = app->GetAssets();
    const PlotVisual& visual = plots[static_cast<size_t>(index)];
    const Plot& record = city->state.plots[static_cast<size_t>(index)];
    const float h = g.cell;
    const float vis = visual.visibility.value;
    const float ev = visual.event.value;
    const float b = tripped ? 0.1f : 1.0f;
    const koMath::Vector none{0.0f, 0.0f, 0.0f, 0.0f};

    if (const SpotlightPair* pair = visual.spotlights) {
        // Both beams share this alpha and differ only in angle. pair->level lets them fade in and
        // out: light 0.8 and level 0.5, with the other factors at 1, give 0.2.
        const float alpha = vis * 0.5f * visual.light * b * ev * pair->level;
        const koMath::Vector color = MulColor({1.0f, 1.0f, 1.0f, alpha}, lightColor);
        for (const SpringFollower& beam : pair->beam) {
            DrawModel(assets.GetModelAsset("Spotlight"), base, color, h, none, 2, static_cast<float>(beam.position),
                      0.0f);
        }
    }
    if (visual.eventKind == kEventAttack) {
        DrawModel(assets.GetModelAsset("CounterattackBeam"), base,
                  MulColor({1.0f, 1.0f, 1.0f, vis * 0.75f * b * visual.light * ev}, lightColor), h, none, 2, 0.0f,
                  0.0f);
    }
    if (visual.eventKind == kEventDevice) {
        const float s = record.level == 0 ? 1.0f : 2.5f;
        const koMath::Vector offset = record.level == 0 ? koMath::Vector{-0.1478860f, 0.8843670f, 0.0f, 0.0f}
                                                        : koMath::Vector{-0.0202558f, 2.1146898f, 0.0f, 0.0f};
        // The offset is divided by s because the scale is already s * h; that keeps it in cells
        // when the model grows. At s = 2.5 the height 2.1146898 becomes about 0.846. Holding ev at
        // zero or above prevents a negative alpha.
        DrawModel(assets.GetModelAsset("ExperimentEffect"), base,
                  MulColor({1.0f, 1.0f, 1.0f, vis * 0.75f * b * visual.light * std::max(ev, 0.0f)}, lightColor), s * h,
                  {offset.x / s, offset.y / s, 0.0f, 0.0f}, 1, -fastPhase, 1.0f / s);
    }

    const BuildingModelTable::Row& row = models.RowOf(record.kind);
    const size_t level = static_cast<size_t>(BuildingModelTable::LevelIndex(record.level));
    // Structure and lights use the same base and scale, so the windows land on their building.
    DrawModel(ModelOf(row.structure[level]), base, structureColor, h, none, 2, 0.0f, 0.0f);
    DrawModel(ModelOf(row.light[level]), base, lightColor, h, none, 2, 0.0f, 0.0f);

    if (visual.eventKind == kEventNewYear && city != nullptr) {
        const double hour = std::fmod(city->state.clock / 3600.0, 24.0);
        // The ball rests at the top until 22:00 and then sinks until midnight. The test for the
        // morning keeps it down after midnight, when the formula alone would put it back at the
        // top.
        const float k = hour < 12.0 ? 1.0f : ClampedSmootherStep(static_cast<float>((hour - 22.0) / 2.0));
        // The height runs from 1.155 cells at k = 0 to 0.125 at k = 1; at 23:00 k is 0.5 and the
        // height 0.64 cells.
        const float drop = h * (1.155f * (1.0f - k) + 0.125f * k);
        const koMath::Vector raised{0.0f, drop / h, 0.0f, 0.0f};
        const koMath::Vector structure = MulColor({1.0f, 1.0f, 1.0f, ev}, structureColor);
        DrawModel(assets.GetModelAsset("NewYearsBallStructure"), base, structure, h, none, 2, 0.0f, 0.0f);
        DrawModel(assets.GetModelAsset("NewYearsBall"), base, structure, h, raised, 2, 0.0f, 0.0f);
        // The lights use the same raised offset as the ball and so sink with it, while slowPhase
        // turns only them.
        DrawModel(assets.GetModelAsset("NewYearsBallLights"), base, MulColor({1.0f, 1.0f, 1.0f, ev}, lightColor), h,
                  raised, 1, slowPhase, 0.0f);
    }
}

} // namespace campaign
