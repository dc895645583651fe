// The campaign scene's arithmetic without a scene: the grid layout (the worked 0.6 x 0.3 example and a crankshaft
// far to either side), the read-out texts, the limit needle's scale, the difficulty logos and the calls that put
// the engine parts' levels and highlights on the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "campaign/part_catalogue.h"
#include "campaign_ui/generator_dlc_visualization_layout.h"
#include "campaign_ui/generator_dlc_visualization_readouts.h"
#include "generator/frequency_changer.h"

namespace campaign {
namespace {

TEST(GeneratorDlcLayout, GridOverAWideViewPlacesTheGaugeTopRightAndTheDriveBetweenMapAndGenerator) {
    const GeneratorDlcLayout layout = ComputeGeneratorDlcLayout({-0.3f, -0.15f, 0.3f, 0.15f}, 0.0f);
    EXPECT_NEAR(layout.columnWidth, 0.58 / 6.0, 1e-6);
    EXPECT_NEAR(layout.rowHeight, 0.28 / 3.0, 1e-6);
    // The last column's centre is 0.29 - 0.09667 / 2 = 0.24167 and the top row's is 0.14 - 0.09333
    // / 2 = 0.09333. The generator shares the gauge's column one row lower, at the middle of the
    // view.
    EXPECT_NEAR(layout.gaugeX, 0.24167, 1e-5);
    EXPECT_NEAR(layout.gaugeY, 0.09333, 1e-5);
    EXPECT_NEAR(layout.generatorX, 0.24167, 1e-5);
    EXPECT_NEAR(layout.generatorY, 0.0, 1e-6);
    // The city map's cell sits under the crankshaft in the bottom row.
    EXPECT_NEAR(layout.cityCell.CenterX(), 0.0, 1e-6);
    EXPECT_NEAR(layout.cityCell.Width(), 0.58 / 6.0, 1e-6);
    EXPECT_NEAR(layout.cityCell.CenterY(), -0.09333, 1e-5);
    // Span from the map's right edge to the generator column; drive and lines centred on it.
    const double xr = 0.58 / 12.0;
    // The map's right edge is half a column from the crankshaft, 0.04833, so the span is 0.24167 -
    // 0.04833 = 0.19333 wide and its centre lies at 0.145. The shifter keeps to the top row, above
    // the transmission.
    EXPECT_NEAR(layout.spanWidth, 0.24167 - xr, 1e-5);
    EXPECT_NEAR(layout.powerlineX, 0.5 * (xr + 0.24167), 1e-5);
    EXPECT_FLOAT_EQ(layout.transmissionX, layout.powerlineX);
    EXPECT_NEAR(layout.transmissionY, 0.0, 1e-6);
    EXPECT_NEAR(layout.shifterY, 0.09333, 1e-5);
    // The control panel fills the bottom row left of the map, 0.002 clear of it.
    EXPECT_FLOAT_EQ(layout.panelRect.x0, -0.29f);
    EXPECT_NEAR(layout.panelRect.x1, -xr - 0.002, 1e-6);
    EXPECT_FLOAT_EQ(layout.panelRect.y0, -0.14f);
    EXPECT_NEAR(layout.panelRect.y1, -0.14 + 0.28 / 3.0, 1e-6);
}

TEST(GeneratorDlcLayout, ACrankshaftFarToOneSideShrinksThePanelOrTheSpanToNothingNeverBelow) {
    const Bounds view{-0.3f, -0.15f, 0.3f, 0.15f};
    // The map's left edge would be at -1.048, far left of the panel's fixed start at -0.29, so the
    // panel's width would come out negative without a lower limit of zero. The span only grows, to
    // about 1.193.
    const GeneratorDlcLayout left = ComputeGeneratorDlcLayout(view, -1.0f);
    EXPECT_NEAR(left.cityCell.CenterX(), -1.0, 1e-6) << "the map follows the crankshaft";
    EXPECT_FLOAT_EQ(left.panelRect.Width(), 0.0f);
    EXPECT_GT(left.spanWidth, 0.0f);

    // Now the map's right edge is at 1.048, past the generator column at 0.24167. The plain
    // difference of about -0.807 has to become a span of zero, while the panel gets wider.
    const GeneratorDlcLayout right = ComputeGeneratorDlcLayout(view, 1.0f);
    EXPECT_NEAR(right.cityCell.CenterX(), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(right.spanWidth, 0.0f) << "the map right of the generator leaves no span";
    EXPECT_GT(right.panelRect.Width(), 0.0f);

    // A view smaller than the inset keeps a non-negative grid.
    const GeneratorDlcLayout tiny = ComputeGeneratorDlcLayout({0.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
    // Taking the margins from an empty view would leave -0.02 in each direction, so the sizes need
    // their own limit at zero, apart from those on the panel and the span.
    EXPECT_GE(tiny.columnWidth, 0.0f);
    EXPECT_GE(tiny.rowHeight, 0.0f);
    EXPECT_GE(tiny.panelRect.Width(), 0.0f);
    EXPECT_GE(tiny.panelRect.Height(), 0.0f);
}

TEST(GeneratorDlcReadouts, TextsOfTheMultiplierAndTheFrequencyChanger) {
    // The input is written in watts with three decimals, the output in whole kilowatts: 45678 W
    // rounds to 46 KW. Both lines end in a line break, unlike the last line of the converter's
    // text.
    EXPECT_EQ(MultiplierText(12.3456, 45678.0), "INPUT: 12.346 W\nOUTPUT: 46 KW\n");

    FrequencyChangerSnapshot converter;
    converter.generatorPower = 200.0;
    converter.outputPower = 150.0;
    converter.generatorFrequency = 75.26;
    converter.outputFrequency = 60.0;
    // The loss is the share of the input that does not come out, (200 - 150) / 200 = 25%. Powers
    // and the loss have three decimals and frequencies one, so 75.26 reads 75.3.
    EXPECT_EQ(ConverterText(converter), "INPUT: 200.000 W / 75.3 HZ\nOUTPUT: 150.000 W / 60.0 HZ\nPOWER LOSS: 25.000%");

    // Apart from outputPower, the zeros in the expected text come from the snapshot's default
    // values, so a changed default would show up here.
    FrequencyChangerSnapshot idle; // nothing goes in: no loss rather than a division by zero
    idle.outputPower = 0.0;
    EXPECT_EQ(ConverterText(idle), "INPUT: 0.000 W / 0.0 HZ\nOUTPUT: 0.000 W / 0.0 HZ\nPOWER LOSS: 0.000%");
}

TEST(GeneratorDlcReadouts, LimitNeedleSharesTheSpeedScaleAndLogosFollowTheDifficulty) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double hz;
        // Targets are fractions of a scale that is linear up to 120 Hz, so 90 Hz gives 90 / 120 =
        // 0.75. Values outside stop at the ends. NaN needs a rule of its own, because it fails
        // every ordering comparison and would pass through a plain clamp; it rests at 0.
        double target;
    } needles[] = {{0.0, 0.0}, {60.0, 0.5}, {90.0, 0.75}, {120.0, 1.0}, {500.0, 1.0}, {-10.0, 0.0}, {nan, 0.0}};
    for (const auto& c : needles) {
        EXPECT_NEAR(LimitNeedleTarget(c.hz), c.target, 1e-7) << c.hz << " Hz";
    }

    const struct {
        int32_t difficulty;
        const char* model;
    } logos[] = {{0, "LogoRelaxDifficulty"},
                 {1, "LogoEasyDifficulty"},
                 {2, "LogoNormalDifficulty"},
                 {3, "LogoHardDifficulty"},
                 {4, nullptr},
                 {-1, nullptr}};
    for (const auto& c : logos) {
        const char* model = DifficultyLogoModel(c.difficulty);
        EXPECT_EQ(model == nullptr ? std::string("(keeps)") : std::string(model),
                  c.model == nullptr ? std::string("(keeps)") : std::string(c.model))
            << "difficulty " << c.difficulty;
    }
}

TEST(GeneratorDlcPartVisuals, CallsComeInPictureOrderWithLevelsAndHighlights) {
    PartsSnapshot parts;
    // Levels run 0, 1, 2, 3 and start again by the part's index, so the expected levels below
    // depend on the order of the part constants. Reordering the catalogue changes them even when
    // the mapping is right.
    for (int32_t i = 0; i < kPartCount; ++i) {
        parts.parts[i].installedLevel = i % 4;
    }
    // One part is chosen for each kind of answer: the burner lights its own highlight, the rotor
    // lights the generator's, and the clutch reaches the transmission case, whose lit value is 8
    // and not 1.
    parts.parts[kPartBurner].installing = true;
    parts.parts[kPartClutch].installing = true;
    parts.parts[kPartGeneratorRotor].installing = true;
    using V = PartVisual;
    // The comparison goes index by index, so the order of the calls is part of the contract, not
    // just their values. A new visual needs an entry at its place here: std::array fills missing
    // trailing entries with zeros without complaint.
    const std::array<PartVisualCall, kPartVisualCalls> expected = {{
        {V::BurnerLevel, 2},
        {V::BurnerHighlight, 1},
        {V::InsulationLevel, 0},
        {V::InsulationHighlight, 0},
        {V::BoilerLevel, 1},
        {V::BoilerHighlight, 0},
        {V::WaterLevelMarker, 1},
        {V::WaterLevelHighlight, 0},
        {V::WaterFilterLevel, 2},
        {V::WaterFilterHighlight, 0},
        {V::FlywheelLevel, 3},
        {V::FlywheelHighlight, 0},
        {V::PistonRingLevel, 2},
        {V::PistonRingHighlight, 0},
        {V::ExhaustLevel, 0},
        {V::ExhaustHighlight, 0},
        {V::FrequencyChangerRating, 1},
        {V::FrequencyChangerHighlight, 0},
        {V::GeneratorHighlight, 1},
        {V::TransmissionCase, 8},
    }};
    const std::array<PartVisualCall, kPartVisualCalls> calls = ComputePartVisuals(parts);
    for (int32_t i = 0; i < kPartVisualCalls; ++i) {
        EXPECT_EQ(calls[i].visual, expected[i].visual) << "call " << i;
        EXPECT_EQ(calls[i].value, expected[i].value) << "call " << i;
    }
}

TEST(GeneratorDlcPartVisuals, ARepairWithoutAnInstallLightsOnlyBoilerPistonRingAndWaterFilter) {
    PartsSnapshot parts;
    for (PartState& part : parts.parts) {
        part.repairing = true;
    }
    using V = PartVisual;
    // Installing and repairing are separate flags. With every part under repair and none being
    // installed, only these three highlights react; the others, the transmission case among them,
    // must stay at 0.
    const std::set<V> lit = {V::BoilerHighlight, V::PistonRingHighlight, V::WaterFilterHighlight};
    const std::set<V> dark = {V::BurnerHighlight,    V::InsulationHighlight, V::WaterLevelHighlight,
                              V::FlywheelHighlight,  V::ExhaustHighlight,    V::FrequencyChangerHighlight,
                              V::GeneratorHighlight, V::TransmissionCase};
    // Calls in neither set, such as the levels, are passed over, because repairing is not what
    // decides them. The sets make this check independent of the order of the calls.
    for (const PartVisualCall& call : ComputePartVisuals(parts)) {
        if (lit.count(call.visual) != 0) {
            EXPECT_EQ(call.value, 1) << static_cast<int>(call.visual);
        } else if (dark.count(call.visual) != 0) {
            EXPECT_EQ(call.value, 0) << static_cast<int>(call.visual);
        }
    }
}

} // namespace
} // namespace campaign
