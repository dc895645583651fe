// The palettes as the player sees them: the backdrop (its bands and its view fill) and a line of text drawn into
// the window's own target in the light, dark and demon palettes, read back and compared with the palette's sRGB
// values. The frames are written to <build>/palette_display_<palette>.png for a look. Skipped without a display.
#include "game_display_fixture.h"

#include "graphics/background.h"
#include "kos_color.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480; // px; 1 world unit per pixel, (0, 0) at the screen centre, y up
constexpr int kHeight = 320;
constexpr float kZoom = 2.0f;      // the view rectangle is the middle half of the screen; the bands lie around it
constexpr float kTextSize = 72.0f; // px
constexpr int kTolerance = 2;      // of 255, per channel

using Rgb = std::array<int, 3>;

Rgb FromHex(uint32_t rgb) {
    return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
}

// 04080E with its linear channels scaled by 0.9, encoded again: the dark palette's band colour.
Rgb DarkBand() {
    const koMath::Vector linear = koColor::SrgbHexToLinear(0x04080E, 1.0f);
    const float channels[3] = {linear.x, linear.y, linear.z};
    Rgb shown{};
    for (int c = 0; c < 3; ++c) {
        shown[c] = static_cast<int>(std::lround(255.0f * koColor::EncodeSrgb(0.9f * channels[c])));
    }
    return shown;
}

// A line of capitals in palette colour 2, laid out each frame as the interface's labels are.
class TextLine : public GameObject {
public:
    void Render() override {
        GeometryTextRenderer* renderer = app->uiTextRenderer;
        renderer->Size = kTextSize;
        renderer->Color = koColor::LinearToSrgbPacked(app->GetColor(2));
        renderer->CursorX = -100.0f;
        renderer->CursorY = -8.0f - 0.9f * kTextSize; // the baseline, in px from the screen centre
        renderer->DrawString("HMW");
    }
};

class PaletteDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        drawOnScreen = true;
        OpenWithText(kWidth, kHeight, L"palette display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.cameraScale = 1.0f;
        app.zoom = kZoom;
        auto* background = new Background();
        app.AddObject(background);
        background->Initialize(&app);
        auto* text = new TextLine();
        app.AddObject(text);
        text->Initialize(&app);
    }

    Rgb At(const std::vector<uint8_t>& pixels, int px, int py) const {
        const uint8_t* p = &pixels[4 * (static_cast<size_t>(py) * width + px)];
        return {p[0], p[1], p[2]};
    }

    static void ExpectShown(const Rgb& actual, const Rgb& expected, const std::string& what) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(actual[c], expected[c], kTolerance) << what << ", channel " << c;
        }
    }
};

TEST_F(PaletteDisplayTest, BackdropAndTextShowThePaletteColours) {
    struct Case {
        const char* name;
        ColorPalette palette;
        Rgb band; // colour 0
        Rgb fill; // colour 1
        Rgb text; // colour 2
    };
    const Case cases[] = {
        {"light", ColorPalette::Light(), FromHex(0x1F1E2B), FromHex(0x4572AE), FromHex(0xF3F3FF)},
        {"dark", ColorPalette::Dark(), DarkBand(), FromHex(0x04080E), FromHex(0xA099F0)},
        {"demon", ColorPalette::Demon(), FromHex(0x0C100B), FromHex(0x060003), FromHex(0xFFAA80)},
    };
    // The text's box on screen (px from the top left), just below the screen's centre.
    const int textTop = kHeight / 2 + 8;
    const int textBottom = textTop + static_cast<int>(kTextSize);
    const float clear[3] = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.activePalette = c.palette;
        const std::vector<uint8_t> pixels =
            DrawWorldFrames(1, 0.0f, 0.0f, static_cast<float>(kWidth), clear,
                            (std::string("palette_display_") + c.name + ".png").c_str());

        ExpectShown(At(pixels, 4, 4), c.band, "band at the top left");
        ExpectShown(At(pixels, kWidth - 5, kHeight / 2), c.band, "band at the right");
        ExpectShown(At(pixels, kWidth / 2, kHeight / 2 - 20), c.fill, "view fill above the text");

        // The text's fill: the commonest colour inside its box that is not the view fill behind it.
        std::map<Rgb, int> counts;
        for (int py = textTop; py < textBottom; ++py) {
            for (int px = kWidth / 4; px < 3 * kWidth / 4; ++px) {
                const Rgb p = At(pixels, px, py);
                bool behind = true;
                for (int ch = 0; ch < 3; ++ch) {
                    behind = behind && std::abs(p[ch] - c.fill[ch]) <= kTolerance;
                }
                if (!behind) {
                    ++counts[p];
                }
            }
        }
        ASSERT_FALSE(counts.empty()) << "no text drawn";
        auto commonest = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            commonest = it->second > commonest->second ? it : commonest;
        }
        EXPECT_GT(commonest->second, 500) << "the letters' fill covers a good part of their box";
        ExpectShown(commonest->first, c.text, "text fill");
    }
}

} // namespace
