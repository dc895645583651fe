// A paused fade of the background dim is drawn in steps of about one colour level and always settles exactly.
#include "app/dim_step.h"

#include <gtest/gtest.h>

namespace {

TEST(DimStep, DrawsOnlyStepsOfHalfALevelOrTheFadesEnds) {
    struct Case {
        float shown;
        float frame;
        bool drawn;
    };
    const Case cases[] = {
        {0.5f, 0.5f, false},                   // no change
        {0.5f, 0.5f + 0.9f * kDimStep, false}, // under half a colour level: the picture on screen stands
        {0.5f, 0.5f - 0.9f * kDimStep, false}, // the same while the dim falls
        {0.5f, 0.5f + kDimStep, true},         // half a level: drawn
        {0.5f, 0.5f - 1.1f * kDimStep, true},
        {1.0f - 0.1f * kDimStep, 1.0f, true}, // the end of a rising fade is drawn however small the step
        {0.1f * kDimStep, 0.0f, true},        // and of a falling one
        {1.0f, 1.0f, false},                  // a settled dim draws nothing more
        {0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDimStepVisible(c.shown, c.frame), c.drawn) << c.shown << " -> " << c.frame;
    }
}

TEST(DimStep, ASlowFadeIsDrawnInStepsOfAboutOneLevel) {
    // The menus' 100 s fade sampled at 60 frames a second: each drawn step moves the dim by half to one level
    // (at the fade's steepest, 1.875/100 per second, a frame adds 0.0003 to the half level), and every sample
    // between two drawn ones stays within half a level of the picture on screen.
    float shown = 0.0f;
    int drawn = 0;
    for (int frame = 1; frame <= 6000; ++frame) {
        const float x = static_cast<float>(frame) / 6000.0f;
        const float dim = x * x * x * (x * (x * 6.0f - 15.0f) + 10.0f);
        if (IsDimStepVisible(shown, dim)) {
            EXPECT_LE(dim - shown, 1.0f / 255.0f) << "frame " << frame;
            shown = dim;
            ++drawn;
        } else {
            EXPECT_LT(dim - shown, kDimStep) << "frame " << frame;
        }
    }
    EXPECT_EQ(shown, 1.0f);
    EXPECT_GT(drawn, 400); // about 510 steps of half a level
    EXPECT_LT(drawn, 520);
}

} // namespace
