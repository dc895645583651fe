// The generator modes' BRAKE and BRAKE STOP value labels as the modes place them: to the right of their controls,
// one above the other, in text twice the usual height. Checked after frames of update, since the sliders lay their
// labels out every frame.
#pragma once

#include <gtest/gtest.h>

#include "scene/steam_engine_visualization.h"
#include "ui/radial_slider.h"
#include "ui/text_label.h"

inline void ExpectGeneratorBrakeLabels(const SteamEngineVisualization& scene) {
    const struct {
        RadialSlider* control;
        float y;
    } brakes[] = {{scene.Brake, 0.005f}, {scene.BrakeStop, -0.005f}};
    for (const auto& b : brakes) {
        SCOPED_TRACE(b.control->LabelText);
        EXPECT_FLOAT_EQ(b.control->ValueLabel->transform.position.x, 0.015f);
        EXPECT_FLOAT_EQ(b.control->ValueLabel->transform.position.y, b.y);
        EXPECT_FLOAT_EQ(b.control->ValueLabel->TextHeight, 0.005f);
    }
}
