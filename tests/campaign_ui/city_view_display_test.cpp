// The city view drawn through the game's shaders on a real window (run under xvfb-run): a grown town at midday
// and at night, kept as <build>/city_view_day.png and city_view_night.png for a look. Checks that the models come
// from the campaign's packs (missing kinds fall back), that the sky tells day from night, and that windows light
// up in the dark. Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"
#include "city_view_fixture.h"

#include "campaign_ui/city_builder.h"
#include "scene_object_asset.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace campaign;

constexpr int kWidth = 1280; // px
constexpr int kHeight = 800;
constexpr float kViewWidth = 0.3f; // world units across the frame
// The postcard, 1024 x 683 px: the size the sky art and the town sign are drawn for.
constexpr Bounds kView{-0.12f, -0.08f, 0.12f, 0.08f};
constexpr float kPixelsPerUnit = kWidth / kViewWidth;

class CityViewDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithText(kWidth, kHeight, L"city view display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(LoadGameArt());
        // The town's models are copied into the frame's geometry from the pack's RAM copy, as the game keeps it.
        const std::wstring buildings = std::filesystem::path(std::string(VNH_BUILD_DIR "/assets/wvdlc_bld")).wstring();
        ASSERT_EQ(app.engine.assetManager.LoadSceneFile(buildings.c_str(), true, true), 0);
        app.currentMode = &mode;
        app.paused = false;
        app.uiScale = kViewWidth / kWidth;
        app.cameraScale = app.uiScale;
    }

    CityBuilder* MakeView(double hour) {
        city_view_test::FillGrownTown(snapshot, hour);
        auto* view = new CityBuilder();
        app.AddObject(view);
        view->Initialize(&app);
        view->SetViewBounds(kView);
        view->Attach(&snapshot.city, nullptr);
        view->BindState(&snapshot);
        view->SyncFromSnapshot(true);
        return view;
    }

    std::vector<uint8_t> Draw(const char* png) {
        const float clear[3] = {0.0f, 0.0f, 0.0f};
        return DrawWorldFrames(30, 0.0f, 0.0f, kViewWidth, clear, png);
    }

    // Mean colour of a rectangle given in world units.
    std::array<double, 3> Mean(const std::vector<uint8_t>& pixels, Bounds rect) const {
        std::array<double, 3> sum{};
        int count = 0;
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const float x = (px - kWidth / 2 + 0.5f) / kPixelsPerUnit;
                const float y = (kHeight / 2 - py - 0.5f) / kPixelsPerUnit;
                if (x < rect.x0 || x > rect.x1 || y < rect.y0 || y > rect.y1) {
                    continue;
                }
                const uint8_t* p = &pixels[4 * (static_cast<size_t>(py) * kWidth + px)];
                for (int c = 0; c < 3; ++c) {
                    sum[static_cast<size_t>(c)] += p[c];
                }
                ++count;
            }
        }
        for (double& s : sum) {
            s /= std::max(count, 1);
        }
        return sum;
    }
    // Pixels of the rectangle (world units) that are bright and warm: lit windows.
    int WarmLights(const std::vector<uint8_t>& pixels, Bounds rect) const {
        int count = 0;
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const float x = (px - kWidth / 2 + 0.5f) / kPixelsPerUnit;
                const float y = (kHeight / 2 - py - 0.5f) / kPixelsPerUnit;
                if (x < rect.x0 || x > rect.x1 || y < rect.y0 || y > rect.y1) {
                    continue;
                }
                const uint8_t* p = &pixels[4 * (static_cast<size_t>(py) * kWidth + px)];
                count += (p[0] > 150 && p[0] >= p[2] + 40) ? 1 : 0;
            }
        }
        return count;
    }

    apptest::PausableMode mode;
    GeneratorDlcSnapshot snapshot;
};

TEST_F(CityViewDisplayTest, ModelsComeFromTheBuildingsPackWithFallbacks) {
    if (IsSkipped()) {
        GTEST_SKIP();
    }
    CityBuilder* view = MakeView(12.0);
    const BuildingModelTable& models = view->GetModels();
    ASSERT_EQ(models.rows.size(), static_cast<size_t>(BuildingModelTable::kRows));
    EXPECT_NE(models.RowOf(256).structure[0], nullptr);
    EXPECT_NE(models.RowOf(kCompoundKind).structure[2], nullptr);
    EXPECT_NE(models.RowOf(1).structure[0], nullptr);  // nature has art at level 0
    EXPECT_EQ(models.RowOf(14).structure[0], nullptr); // no art: nothing drawn
    EXPECT_EQ(models.RowOf(256).structure[3], nullptr);
    // Kinds outside the table use row 0, levels outside 0..3 level 0.
    EXPECT_EQ(&models.RowOf(9999), &models.RowOf(0));
    EXPECT_EQ(&models.RowOf(-3), &models.RowOf(0));
    EXPECT_EQ(BuildingModelTable::LevelIndex(7), 0);
    EXPECT_EQ(BuildingModelTable::LevelIndex(2), 2);
}

TEST_F(CityViewDisplayTest, GrownTownByDayAndNight) {
    if (IsSkipped()) {
        GTEST_SKIP();
    }
    CityBuilder* view = MakeView(13.0);
    const std::vector<uint8_t> day = Draw("city_view_day.png");
    snapshot.city.hour = 22.5;
    const std::vector<uint8_t> night = Draw("city_view_night.png");

    // Left of the sun and the sign, under the frame's corner.
    const Bounds skyBand{-0.11f, 0.06f, -0.05f, 0.075f};
    const std::array<double, 3> daySky = Mean(day, skyBand);
    const std::array<double, 3> nightSky = Mean(night, skyBand);
    EXPECT_GT(daySky[2], 150.0) << "a blue day sky " << daySky[0] << " " << daySky[1];
    EXPECT_GT(daySky[0] + daySky[1] + daySky[2], nightSky[0] + nightSky[1] + nightSky[2] + 150.0);

    // The town band from the front row to above the back row: drawn, not black, at both times.
    const Bounds town{-0.115f, -0.075f, 0.115f, 0.01f};
    const std::array<double, 3> dayTown = Mean(day, town);
    EXPECT_GT(dayTown[0] + dayTown[1] + dayTown[2], 60.0);
    // Nothing of the town, its sky or its weather leaves the postcard.
    for (const std::vector<uint8_t>* frame : {&day, &night}) {
        for (const Bounds& outside : {Bounds{-0.15f, -0.09f, -0.122f, 0.09f}, Bounds{0.122f, -0.09f, 0.15f, 0.09f},
                                      Bounds{-0.15f, 0.082f, 0.15f, 0.09f}, Bounds{-0.15f, -0.09f, 0.15f, -0.082f}}) {
            const std::array<double, 3> mean = Mean(*frame, outside);
            EXPECT_LT(mean[0] + mean[1] + mean[2], 3.0) << outside.x0 << " " << outside.y0;
        }
    }
    // Lit windows show at night.
    EXPECT_GT(WarmLights(night, town), 200);
    (void)view;
}

} // namespace
