// The city view without a display: its colour scheme over the day and the year, the weather's shares and counts,
// the window-light regimes and event matching, and the view itself in the interface harness (hit test, press
// rules, growth flash, lights, fireworks while covered, ambient loops on a hardware-free audio system).
#include "../app/wave_writer.h"
#include "../ui/ui_harness.h"
#include "city_view_fixture.h"

#include "app/sound_effect_player.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign_ui/city_builder.h"
#include "campaign_ui/plot_information_panel.h"
#include "kos_key_codes.h"
#include "kos_null_audio_device.h"
#include "simulation/simulation_host.h"
#include "ui/label_button.h"
#include "ui/widget_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace campaign;

// Adds up the absolute differences of the four components, alpha included, so one bound on the sum
// also limits how far a single channel may drift.
float ColourDistance(koMath::Vector a, koMath::Vector b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
}

// Fills the inputs shared by the sky tests. A grid size of 11 matches the ground[10] read below,
// the last index of eleven. The fields not set here keep their defaults.
CityColors SkyAt(const CitySky& sky, float hour, float season, float cloud = 0.0f) {
    CitySkyInputs in;
    in.hour = hour;
    in.season = season;
    in.cloudLevel = cloud;
    in.gridSize = 11;
    return sky.Compute(in);
}

// ---- Sky ----

TEST(CitySkyTest, ColoursAreContinuousAcrossMidnightAndTheTurnOfTheYear) {
    CitySky sky;
    sky.Initialize();
    // One whole season and two fractional ones, so midnight is also checked in the middle of a
    // blend. 3.7 lies on the stretch that leads from season 3 back to season 0.
    for (float season : {0.0f, 1.3f, 3.7f}) {
        const CityColors midnight = SkyAt(sky, 0.0f, season);
        const CityColors endOfDay = SkyAt(sky, 24.0f, season);
        EXPECT_LT(ColourDistance(midnight.skyTop, endOfDay.skyTop), 1e-5f) << season;
        EXPECT_LT(ColourDistance(midnight.horizon, endOfDay.horizon), 1e-5f) << season;
        EXPECT_LT(ColourDistance(midnight.ground[10], endOfDay.ground[10]), 1e-5f) << season;
        // Both ends are the night palette.
        EXPECT_LT(ColourDistance(midnight.skyTop, sky.Sample(CitySky::kNight, 0, season)), 1e-5f) << season;
    }
    // The two seasons are 0.001 of a step apart, so the colours are close but not equal. With
    // channels between 0 and 1 the four differences add up to at most 0.004, which is inside the
    // 0.01 allowed.
    for (float hour : {0.0f, 7.5f, 13.0f, 19.0f}) {
        const CityColors lastDay = SkyAt(sky, hour, 3.999f);
        const CityColors firstDay = SkyAt(sky, hour, 0.0f);
        EXPECT_LT(ColourDistance(lastDay.skyTop, firstDay.skyTop), 0.01f) << hour;
        EXPECT_LT(ColourDistance(lastDay.horizon, firstDay.horizon), 0.01f) << hour;
    }
    // Late in the year the colours are on their way from season 3 back to season 0.
    const koMath::Vector s3 = sky.Sample(CitySky::kMidday, 0, 3.0f);
    const koMath::Vector s0 = sky.Sample(CitySky::kMidday, 0, 0.0f);
    const koMath::Vector late = sky.Sample(CitySky::kMidday, 0, 3.9f);
    // The fraction past the whole season is the blend weight: 3.9 is 0.9 of the way from season 3
    // to season 0. Without the wrap there would be no season 4 to blend towards.
    EXPECT_LT(ColourDistance(late, LerpColor(s3, s0, 0.9f)), 1e-4f);
    // Small steps of the hour never jump.
    for (float hour = 0.0f; hour < 24.0f; hour += 0.05f) {
        // A step of 0.05 is three minutes, so the loop makes about 480 comparisons over the day. A
        // sudden switch between palettes would show up as one large difference at its hour.
        EXPECT_LT(ColourDistance(SkyAt(sky, hour, 0.5f).skyTop, SkyAt(sky, hour + 0.05f, 0.5f).skyTop), 0.05f) << hour;
    }
}

TEST(CitySkyTest, TimeIndexFollowsTheDay) {
    // The rows fit a flat stretch up to hour 3, a ramp to 1 at hour 12, a flat stretch to 14 and a
    // ramp to 2 at 24. So 7.5 gives (7.5 - 3) / 9 = 0.5, and 19 gives 1 + (19 - 14) / 10 = 1.5.
    const struct {
        float hour;
        float index;
    } cases[] = {{0.0f, 0.0f}, {3.0f, 0.0f}, {7.5f, 0.5f}, {12.0f, 1.0f}, {14.0f, 1.0f}, {19.0f, 1.5f}, {24.0f, 2.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(SkyTimeIndex(c.hour), c.index, 1e-5f) << c.hour;
    }
}

TEST(CitySkyTest, OvercastAndMapReplaceTheSky) {
    CitySky sky;
    sky.Initialize();
    CitySkyInputs in;
    in.hour = 13.0f;
    in.cloudLevel = 1.0f;
    const CityColors overcast = sky.Compute(in);
    // Full cloud stops at 0.9, so a tenth is left over even at the highest level.
    EXPECT_NEAR(overcast.overcast, 0.9f, 1e-6f);
    // The cloud level is still 1 here, so the exact match with palette1 also shows that a full map
    // fade leaves no trace of the overcast.
    in.mapFade = 1.0f;
    in.palette1 = {0.2f, 0.3f, 0.4f, 1.0f};
    const CityColors map = sky.Compute(in);
    EXPECT_LT(ColourDistance(map.skyTop, in.palette1), 1e-6f);
    EXPECT_LT(ColourDistance(map.horizon, in.palette1), 1e-6f);
}

// ---- Weather ----

TEST(CityWeatherTest, ParticleSettingGivesCloudsAndParticles) {
    // The rows fit 128 clouds and 512 particles per unit of setting, capped at 64 and 512: 0.25
    // gives 32 and 128, while 1.0 already has its clouds at the cap. Negative and NaN settings
    // must give zero, not a wild count from the conversion to an integer.
    const struct {
        float setting;
        int32_t clouds;
        int32_t particles;
    } cases[] = {{0.0f, 0, 0},    {-1.0f, 0, 0},   {NAN, 0, 0},    {0.25f, 32, 128},
                 {0.5f, 64, 256}, {1.0f, 64, 512}, {3.0f, 64, 512}};
    for (const auto& c : cases) {
        EXPECT_EQ(WantedCloudCount(c.setting), c.clouds) << c.setting;
        EXPECT_EQ(PrecipitationCount(c.setting), c.particles) << c.setting;
    }
}

TEST(CityWeatherTest, TemperatureAndForcedSummerSplitRainAndSnow) {
    // The rows fit a ramp from 0 at 0 degrees to 1 at 3 degrees, multiplied by one minus the
    // summer value. So 1.5 degrees gives 0.5, and 25 degrees with summer 0.5 gives 1 * 0.5.
    const struct {
        float celsius;
        float summer;
        float rain;
    } cases[] = {{-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},  {1.5f, 0.0f, 0.5f}, {3.0f, 0.0f, 1.0f},
                 {25.0f, 0.0f, 1.0f},  {25.0f, 1.0f, 0.0f}, {25.0f, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        // RainShare takes kelvin. A float near 273 has steps of about 3e-5, so the result cannot
        // be held to a much tighter tolerance than this.
        EXPECT_NEAR(RainShare(273.15f + c.celsius, c.summer), c.rain, 1e-4f) << c.celsius << " " << c.summer;
    }
}

// ---- Lights and events ----

TEST(CityLightsTest, VoltageChoosesTheLightRegime) {
    const float inf = INFINITY;
    // Above 120 V, decay and rate grow with the excess: 121 V gives 2 + 3 * 1/120, and 240 V gives
    // 5. The interval scales with 121 / developed, which keeps the rate per plot equal: 1000 a
    // second over 121 plots and about 496 over 60 are both 8.26. No developed plots means an
    // infinite interval, and a NaN voltage counts as a blackout.
    const struct {
        double volts;
        int32_t developed;
        float peak, decay, interval, floor;
    } cases[] = {
        {121.0, 121, 1.0f, 2.0f + 3.0f / 120.0f, 1.0f / (500.0f + 500.0f / 120.0f), 0.5f}, // over-voltage flicker
        {240.0, 121, 1.0f, 5.0f, 0.001f, 0.5f},
        {120.0, 121, 0.95f, 0.0f, 0.001f, 0.0f}, // steady
        {120.0, 60, 0.95f, 0.0f, 0.001f * 121.0f / 60.0f, 0.0f},
        {60.0, 121, 0.475f, 0.75f, 1.0f / 50.5f, 0.0f}, // brown-out: about 20 times rarer
        {10.0, 121, 0.5f, 1.0f, inf, 0.0f},             // blackout
        {0.0, 121, 0.5f, 1.0f, inf, 0.0f},
        {NAN, 121, 0.5f, 1.0f, inf, 0.0f},
        {120.0, 0, 0.95f, 0.0f, inf, 0.0f}, // nothing developed: nothing to flicker
        {121.0, 0, 1.0f, 2.0f + 3.0f / 120.0f, inf, 0.5f},
    };
    for (const auto& c : cases) {
        const LightRegime r = ChooseLightRegime(c.volts, c.developed);
        EXPECT_NEAR(r.peak, c.peak, 1e-5f) << c.volts;
        EXPECT_NEAR(r.decay, c.decay, 1e-5f) << c.volts;
        EXPECT_NEAR(r.floor, c.floor, 1e-6f) << c.volts;
        // Two infinities have no meaningful difference to hold against a tolerance, so the regime
        // itself is asked whether it flickers.
        if (std::isinf(c.interval)) {
            EXPECT_FALSE(r.HasFlicker()) << c.volts << " " << c.developed;
        } else {
            EXPECT_NEAR(r.interval, c.interval, 1e-6f) << c.volts << " " << c.developed;
        }
    }
}

TEST(CityLightsTest, PlotShowsTheRunningEventOverEarlierMatches) {
    const PlotCoordinate venue = PackCoordinate(2, -1);
    SpecialEventSlots events;
    events.slots[0] = {kEventConcert, venue, 1000.0, 500.0, 1.0, 0.0, 1.0, false};
    // This event has the same times as the concert but another plot, so a lookup that went by the
    // clock alone could be caught.
    events.slots[1] = {kEventSport, PackCoordinate(0, 0), 1000.0, 500.0, 1.0, 0.0, 1.0, false};
    events.slots[2] = {kEventNewYear, venue, 3000.0, 500.0, 1.0, 0.0, 1.0, false};
    // Slot 0 runs from 1000 to 1500 and slot 2 from 3000 to 3500, both at the venue. When neither
    // runs, the first match is reported as off. At 3100 the running event in slot 2 wins although
    // slot 0 matches earlier.
    const struct {
        double clock;
        int32_t kind;
        bool on;
    } cases[] = {{500.0, kEventConcert, false},
                 {1200.0, kEventConcert, true},
                 {2000.0, kEventConcert, false},
                 {3100.0, kEventNewYear, true}};
    for (const auto& c : cases) {
        const PlotEvent e = FindPlotEvent(events, c.clock, venue);
        EXPECT_EQ(e.kind, c.kind) << c.clock;
        EXPECT_EQ(e.on, c.on) << c.clock;
    }
    // Cancelling switches the event off but does not hide it: at 3100 its kind is still reported,
    // not that of the concert in the earlier slot.
    events.slots[2].cancelled = true;
    EXPECT_EQ(FindPlotEvent(events, 3100.0, venue).kind, kEventNewYear);
    EXPECT_FALSE(FindPlotEvent(events, 3100.0, venue).on);
    EXPECT_EQ(FindPlotEvent(events, 1200.0, PackCoordinate(1, 1)).kind, kEventNone);
}

TEST(CityLightsTest, SpotlightsSwingWithinTheirRangeAndFadeSlowly) {
    RandomGenerator random;
    random.Seed(7);
    SpotlightPair pair;
    pair.Reset(random);
    pair.active = true;
    pair.level = 1.0f;
    // Ten seconds of 1/60 s steps. The beams may swing a tenth of pi, which is 18 degrees, to
    // either side, and the extra 0.01 leaves room for a spring to overshoot its target.
    for (int i = 0; i < 600; ++i) {
        pair.Update(1.0f / 60.0f);
        for (const SpringFollower& beam : pair.beam) {
            EXPECT_LE(std::fabs(beam.position), 0.1 * 3.14159265 + 0.01);
        }
    }
    // The beams must not move in step, so sharing one target or one random draw between them would
    // fail here.
    EXPECT_NE(pair.beam[0].position, pair.beam[1].position);
    pair.active = false;
    for (int i = 0; i < 60 * 16; ++i) {
        pair.Update(1.0f / 60.0f);
    }
    // After 16 seconds switched off, the level follows an exponential with the fade's time
    // constant. The pair is still not free, so it cannot be handed to another plot while its light
    // is fading.
    EXPECT_NEAR(pair.level, std::exp(-16.0f / SpotlightPair::kFadeTimeConstant), 0.02f);
    EXPECT_FALSE(pair.IsFree());
}

TEST(CityLightsTest, AmbientFollowsDayNightAndTown) {
    AmbientInputs village;
    village.proximity = 1.0f;
    village.population = 100.0f;
    village.hour = 13.0f;
    village.temperature = 290.0f;
    const AmbientVolumes day = ComputeAmbientVolumes(village);
    // A town of 100 has only the forest by day. At 5000 and two in the morning the city's night
    // sound is full, and the forest keeps a twentieth of its volume.
    EXPECT_NEAR(day.forestDay, 1.0f, 1e-5f);
    EXPECT_NEAR(day.forestNight, 0.0f, 1e-5f);
    EXPECT_NEAR(day.cityDay, 0.0f, 1e-5f);
    AmbientInputs city = village;
    city.population = 5000.0f;
    city.hour = 2.0f;
    const AmbientVolumes night = ComputeAmbientVolumes(city);
    EXPECT_NEAR(night.cityNight, 1.0f, 1e-5f);
    EXPECT_NEAR(night.forestNight, 0.05f, 1e-5f);
    city.proximity = 0.0f;
    const AmbientVolumes away = ComputeAmbientVolumes(city);
    // Proximity scales all four volumes, so at zero they vanish exactly and the sum can be
    // compared without a tolerance.
    EXPECT_EQ(away.cityNight + away.cityDay + away.forestDay + away.forestNight, 0.0f);
    EXPECT_NEAR(ListeningProximity(0.0f, 0.0f, 0.0f), 1.0f, 1e-6f);
    // The third argument reduces the proximity to a thousandth at 1, not to zero.
    EXPECT_NEAR(ListeningProximity(0.0f, 0.0f, 1.0f), 0.001f, 1e-7f);
}

// ---- The view in the interface harness ----

constexpr Bounds kView{-0.03f, -0.0225f, 0.03f, 0.0225f}; // 600 x 450 px about the origin

// Drives a CityBuilder through the harness against a town held in the fixture. The view is bound
// to the snapshot by pointer, so a test changes the snapshot in place and then calls Step to let
// the view react.
class CityViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host comes first because the requests are read back through its channel.
        h.app.host = std::make_unique<SimulationHost>();
        city_view_test::FillGrownTown(snapshot, 20.0);
        view = h.Create<CityBuilder>();
        view->SetViewBounds(kView);
        view->Attach(&snapshot.city, nullptr);
        view->BindState(&snapshot);
        view->SyncFromSnapshot(true);
        h.Step();
    }
    void TearDown() override { DropRequests(); }

    // The requests posted to the simulation since the last call, as (demolish, plot) pairs.
    std::vector<std::pair<bool, PlotCoordinate>> TakeRequests() {
        std::vector<std::pair<bool, PlotCoordinate>> taken;
        MessageQueue& queue = h.app.host->GetChannel().PendingInput().messages;
        while (Message* m = queue.Pop()) {
            // Popped messages belong to the caller, so the plot is copied out before the delete
            // below. Messages of other types are deleted without being recorded.
            if (auto* build = dynamic_cast<GeneratorDlcBridge::ConstructionRequestEvent*>(m)) {
                taken.emplace_back(false, build->plot);
            } else if (auto* demolish = dynamic_cast<GeneratorDlcBridge::DemolitionRequestEvent*>(m)) {
                taken.emplace_back(true, demolish->plot);
            }
            delete m;
        }
        return taken;
    }
    void DropRequests() { TakeRequests(); }

    // Hovers the view long enough for the rows to spread fully.
    void SpreadRows() {
        h.MoveMouse(0, 0);
        h.Step(180);
    }
    PlotCoordinate HitAt(int px, int py, bool* hit = nullptr) {
        h.MoveMouse(px, py);
        // HitTest has to run before GetHoveredPlot, which reports the plot that this test found.
        // Positions are in pixels from the centre of the view, with y pointing up.
        const bool result = view->HitTest();
        if (hit != nullptr) {
            *hit = result;
        }
        return view->GetHoveredPlot();
    }
    void OpenMap() {
        h.MoveMouse(0, 0);
        view->HitTest();
        // The first press on a closed map only opens it. The recorder is cleared afterwards so
        // that the opening sound is not counted by the test.
        view->Press();
        h.recorder.Clear();
    }

    uitest::UiHarness h;
    GeneratorDlcSnapshot snapshot;
    CityBuilder* view = nullptr;
};

TEST_F(CityViewTest, HitTestFindsPlotsAndRowEnds) {
    SpreadRows();
    bool hit = false;
    // Closed map: the whole view is one button, with no plot.
    EXPECT_EQ(HitAt(100, 100, &hit), kInvalidCoordinate);
    EXPECT_TRUE(hit);
    EXPECT_EQ(HitAt(400, 0, &hit), kInvalidCoordinate);
    EXPECT_FALSE(hit);

    OpenMap();
    // Cells 50 px wide, rows 25 px apart, the horizon at y = -90 px.
    const struct {
        // The row is (y + 90) / 25 and the column is x / 50, rounded to the nearest. For (87, -15)
        // that is row 3, and with the shift (87 + 12.5) / 50 = 1.99, column 2; a shift to the
        // right would give 1.49 and column 1. At x = 293 the quotient 5.86 is limited to the end
        // plot 5.
        int px, py;
        bool hit;
        int32_t x, y;
    } cases[] = {
        {10, -90, true, 0, 0},      // the centre plot
        {87, -15, true, 2, 3},      // row 3 is shifted left by a quarter cell
        {-221, -215, true, -4, -5}, // the front row
        {293, -90, true, 5, 0},     // between the last tile and the common right edge: the end plot
        {-298, -65, true, -5, 1},   // the same at the left end of row 1
        {0, 60, false, 0, 0},       // above the back row
        {320, 0, false, 0, 0},      // outside the view
    };
    for (const auto& c : cases) {
        const PlotCoordinate plot = HitAt(c.px, c.py, &hit);
        EXPECT_EQ(hit, c.hit) << c.px << "," << c.py;
        if (c.hit) {
            EXPECT_EQ(plot, PackCoordinate(c.x, c.y)) << c.px << "," << c.py;
        } else {
            EXPECT_EQ(plot, kInvalidCoordinate) << c.px << "," << c.py;
        }
    }
}

TEST_F(CityViewTest, SmallTownHitsOnlyItsPlots) {
    // The cell width is the view's width over gridSize + 1: 600 / 4 = 150 px here, against 600 /
    // 12 = 50 px for a grid of 11. At y = 70 the row is 160 / 75, about 2, beyond the last row 1.
    snapshot.city.state.radius = 0;
    snapshot.city.state.gridSize = 3;
    view->SyncFromSnapshot(false);
    SpreadRows();
    OpenMap();
    // Cells 150 px, rows 75 px apart: plot (1, 0) is hit, the next row up belongs to no plot.
    EXPECT_EQ(HitAt(180, -90), PackCoordinate(1, 0));
    EXPECT_EQ(HitAt(0, 70), kInvalidCoordinate);
}

TEST_F(CityViewTest, PressOpensTheMapThenSendsRequests) {
    h.MoveMouse(0, 0);
    view->HitTest();
    // Press returns false when it opens the map and true when it sends a request. The opening
    // press must not also order something on the plot under the pointer.
    EXPECT_FALSE(view->Press());
    EXPECT_TRUE(view->IsMapOpen());
    EXPECT_EQ(h.recorder.CountSounds(UiSoundGroup::kPauseMenuOpen), 1);
    EXPECT_TRUE(TakeRequests().empty());
    SpreadRows();

    const PlotCoordinate building = PackCoordinate(0, 0); // kind 256 + ...: a building
    const PlotCoordinate land = PackCoordinate(-4, -5);   // an empty lot
    // The table below relies on what the town has on these two plots, so a change to the fixture
    // stops the test here instead of failing in confusing ways later.
    ASSERT_TRUE(IsDevelopedKind(snapshot.city.state.PlotAt(building).kind));
    ASSERT_FALSE(IsDevelopedKind(snapshot.city.state.PlotAt(land).kind));
    const struct {
        bool storyFlag, shift;
        PlotCoordinate plot;
        int px, py;
        bool demolish, refused;
    } cases[] = {
        {true, true, land, -221, -215, true, true},    // demolish land: refusal sound, still sent
        {true, true, building, 10, -90, true, false},  // demolish a building
        {true, false, building, 10, -90, false, true}, // build on a building: refusal, still sent
        {true, false, land, -221, -215, false, false}, // build on land
        {false, true, land, -221, -215, false, false}, // no demolition yet: Shift is ignored
        {false, true, building, 10, -90, false, true},
    };
    for (const auto& c : cases) {
        snapshot.storyFlag = c.storyFlag;
        if (c.shift) {
            h.HoldKey(koKey::kShift);
        } else {
            h.ReleaseKey(koKey::kShift);
        }
        // A frame runs so the view can see the new flag and key state. The recorder is cleared
        // after it, which leaves only the sounds of the press to be counted.
        h.Step();
        h.recorder.Clear();
        ASSERT_EQ(HitAt(c.px, c.py), c.plot) << c.px << "," << c.py;
        EXPECT_TRUE(view->Press());
        EXPECT_EQ(h.recorder.CountSounds(UiSoundGroup::kDisabled), c.refused ? 1 : 0) << c.storyFlag << c.shift << c.px;
        const auto requests = TakeRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].first, c.demolish) << c.storyFlag << c.shift << c.px;
        EXPECT_EQ(requests[0].second, c.plot);
        EXPECT_TRUE(view->IsMapOpen());
    }
}

TEST_F(CityViewTest, LockedViewRefusesPresses) {
    snapshot.storyAccess = 3;
    h.Step();
    h.MoveMouse(0, 0);
    view->HitTest();
    EXPECT_FALSE(view->Press());
    EXPECT_FALSE(view->IsMapOpen());
    // Comparing the whole list also checks that the refused press raised exactly one notice.
    EXPECT_EQ(h.recorder.NoticeTitles(), std::vector<std::string>{"NO ACCESS"});
    snapshot.storyAccess = 0;
    h.Step();
    view->Press();
    EXPECT_TRUE(view->IsMapOpen());
}

TEST_F(CityViewTest, ExitButtonClosesTheMap) {
    OpenMap();
    h.Step(30);
    LabelButton* exit = view->GetExitButton();
    ASSERT_NE(exit, nullptr);
    const koMath::Vector centre = exit->transform.position;
    // The view is 0.06 world units across 600 px, so a pixel is 0.0001 units. Rounding picks the
    // nearest pixel to the button's centre.
    h.MoveMouse(static_cast<int>(std::lround(centre.x / 0.0001f)), static_cast<int>(std::lround(centre.y / 0.0001f)));
    h.Step();
    h.Click();
    h.Step();
    EXPECT_FALSE(view->IsMapOpen());
}

TEST_F(CityViewTest, PanelRecordFollowsTheHoveredPlot) {
    OpenMap();
    EXPECT_EQ(view->GetPanelRecord().coordinate, kInvalidCoordinate);
    EXPECT_FLOAT_EQ(static_cast<float>(view->GetPanelRecord().acceptedPrice), 1.111111e-6f);
    ASSERT_NE(view->GetPanel(), nullptr);
    EXPECT_FALSE(view->GetPanel()->IsShowingPlot()); // the city's information
    SpreadRows();
    HitAt(10, -90);
    // The revision is read before a frame has run with the pointer on the new plot. The three
    // frames after it may raise it only once, for the change of plot.
    const int32_t before = view->GetPanelRevision();
    h.MoveMouse(10, -90);
    h.Step(3);
    EXPECT_EQ(view->GetPanelRecord().coordinate, PackCoordinate(0, 0));
    EXPECT_EQ(view->GetPanelRecord().kind, snapshot.city.state.PlotAt(PackCoordinate(0, 0)).kind);
    EXPECT_EQ(view->GetPanelRevision(), before + 1); // rebuilt once, not every frame
    EXPECT_EQ(view->GetPanel()->GetPlot().coordinate, PackCoordinate(0, 0));
}

TEST_F(CityViewTest, GrowthFlashesTheGridAndFadesInTheNewRing) {
    h.Step(120);
    EXPECT_LT(view->GetGrowthFlash(), 0.01f);
    EXPECT_NEAR(view->GetNewRingFade(), 1.0f, 1e-6f);
    snapshot.city.state.radius = 3; // any change of radius counts as growth
    h.Step();
    EXPECT_LT(view->GetNewRingFade(), 0.05f);
    // The flash rises and falls, so its highest value over 60 frames is kept; a reading at one
    // chosen frame could miss it.
    float peak = 0.0f;
    for (int i = 0; i < 60; ++i) {
        h.Step();
        peak = std::max(peak, view->GetGrowthFlash());
    }
    EXPECT_GT(peak, 0.15f);
    h.Step(300);
    EXPECT_LT(view->GetGrowthFlash(), 0.05f);
    EXPECT_GT(view->GetNewRingFade(), 0.95f);
}

TEST_F(CityViewTest, WindowLightsFollowTheVoltage) {
    const PlotCoordinate lit = snapshot.city.state.developed.front();
    const int32_t index = PlotIndex(lit);
    // Nominal: every active light at 0.95, never decaying.
    h.Step(120);
    EXPECT_NEAR(view->GetPlotVisual(index).light, 0.95f, 1e-5f);
    // Over-voltage: lights flicker between the floor and full.
    snapshot.gridVoltage = 121.0;
    float low = 1.0f;
    float high = 0.0f;
    for (int i = 0; i < 240; ++i) {
        h.Step();
        low = std::min(low, view->GetPlotVisual(index).light);
        high = std::max(high, view->GetPlotVisual(index).light);
    }
    // The lower bound is the regime's floor. The other two checks show that the light really
    // moves: it must drop below 0.9 and also be lit again above it.
    EXPECT_GE(low, 0.5f);
    EXPECT_GT(high, 0.9f);
    EXPECT_LT(low, 0.9f);
    // Brown-out: at most 0.475.
    snapshot.gridVoltage = 60.0;
    h.Step(120);
    for (PlotCoordinate c : snapshot.city.state.developed) {
        EXPECT_LE(view->GetPlotVisual(PlotIndex(c)).light, 0.475f + 1e-5f);
    }
    // Blackout: every light out within a second.
    snapshot.gridVoltage = 0.0;
    // The blackout regime has decay 1 and floor 0, so even a full light is out after one second;
    // the frame past 60 absorbs rounding. The exact zero below needs a fade that ends, not one
    // that only approaches zero.
    h.Step(61);
    for (PlotCoordinate c : snapshot.city.state.developed) {
        EXPECT_EQ(view->GetPlotVisual(PlotIndex(c)).light, 0.0f);
    }
}

TEST_F(CityViewTest, FireworksWaitWhileTheViewIsCovered) {
    view->QueueFireworks(1);
    view->SetSuspended(true);
    h.Step(30);
    EXPECT_EQ(view->GetLaunchedFireworks(), 0);
    // The 1 is the stage that was queued, not a count; an empty queue reads kNoFireworks.
    // Suspending keeps the stage, and the first frame after it launches the show.
    EXPECT_EQ(view->GetQueuedFireworks(), 1);
    view->SetSuspended(false);
    h.Step();
    EXPECT_EQ(view->GetLaunchedFireworks(), 1);
    EXPECT_EQ(view->GetQueuedFireworks(), CityBuilder::kNoFireworks);
    view->QueueFireworks(7); // not a stage
    EXPECT_EQ(view->GetQueuedFireworks(), CityBuilder::kNoFireworks);
}

TEST_F(CityViewTest, ParticleSettingSetsTheClouds) {
    // 64 is the cap on clouds. The settings changed below take effect within one frame, in both
    // directions.
    EXPECT_EQ(view->GetWeather().GetClouds().size(), 64u);
    h.app.settings = std::make_unique<Settings>();
    h.app.settings->particleEffects = 0.0f;
    h.Step();
    EXPECT_TRUE(view->GetWeather().GetClouds().empty());
    h.app.settings->particleEffects = 0.25f;
    h.Step();
    EXPECT_EQ(view->GetWeather().GetClouds().size(), 32u);
}

TEST_F(CityViewTest, ZeroSizedViewTakesNoPlotAndDrawsNoGrid) {
    // With no width or height the cell size is zero, so finding a plot must not depend on dividing
    // by it. The map can still be opened, but no plot is hit, no request is sent and nothing is
    // drawn.
    view->SetViewBounds({0.0f, 0.0f, 0.0f, 0.0f});
    view->SyncFromSnapshot(true);
    h.Step(10);
    bool hit = true;
    EXPECT_EQ(HitAt(0, 0, &hit), kInvalidCoordinate);
    view->Press();
    EXPECT_TRUE(view->IsMapOpen());
    h.Step(10);
    EXPECT_EQ(HitAt(0, 0, &hit), kInvalidCoordinate);
    EXPECT_FALSE(hit);
    EXPECT_TRUE(TakeRequests().empty());
    EXPECT_EQ(h.QueuedDraws(60), 0);
}

// ---- Ambient loops on the hardware-free audio system ----

struct NullSoundHost final : SoundEffectHost {
    koAudioDevice* GetCurrentAudioDevice() override { return device; }
    bool IsPaused() override { return false; }
    float GetSimulationVolume() override { return 1.0f; }
    // Filled in by ConnectDefaultDevice and only passed on here; this host never frees it.
    koAudioDevice* device = nullptr;
};

TEST_F(CityViewTest, AmbientLoopsStartOnceAndStopWithTheView) {
    koNullAudioSystem system{1};
    NullSoundHost host;
    ASSERT_EQ(system.EnumerateDevices(), 0);
    ASSERT_EQ(system.ConnectDefaultDevice(nullptr, &host.device), 0);
    h.app.engine.audioSystem = &system;
    const std::string wave = TempWavePath("city_ambient");
    ASSERT_TRUE(WriteWave(wave, std::vector<int16_t>(4410, 1000)));
    // Widens the path byte by byte, which is right only for plain ASCII paths.
    const std::wstring widePath(wave.begin(), wave.end());
    for (const char* name : AmbientSound::kLoopNames) {
        ASSERT_EQ(h.app.engine.assetManager.LoadAudioFile(widePath.c_str(), name, 1.0f), 0) << name;
    }
    h.app.soundEffects = std::make_unique<SoundEffectPlayer>();
    h.app.soundEffects->Initialize(16, &host);

    for (int i = 0; i < 20; ++i) {
        h.Step();
        h.app.soundEffects->Update(uitest::UiHarness::kFrame);
    }
    // Twenty rounds of Step and Update leave four voices, one for each loop. If the view started
    // its loops again each frame, the number would climb towards the player's limit of 16.
    EXPECT_EQ(h.app.soundEffects->GetVoicesInUse(), 4);
    for (int k = 0; k < 4; ++k) {
        const SoundPlayback* loop = view->GetAmbient().GetLoop(k);
        ASSERT_NE(loop, nullptr) << k;
        EXPECT_EQ(loop->mode, SoundPlayback::kLoop);
    }
    view->Delete();
    // Two rounds are run after the delete, so that the view can go and the player can then give
    // back the voices of its loops.
    h.Step();
    h.app.soundEffects->Update(uitest::UiHarness::kFrame);
    h.Step();
    h.app.soundEffects->Update(uitest::UiHarness::kFrame);
    EXPECT_EQ(h.app.soundEffects->GetVoicesInUse(), 0);
    // The audio system and the host are locals of this test while the harness outlives them. The
    // player is therefore released and the engine's pointer cleared before they go out of scope.
    h.app.soundEffects->Release();
    h.app.soundEffects.reset();
    h.app.engine.audioSystem = nullptr;
}

} // namespace
