// The text renderer without a window: advances from metrics, kerning and the monospace blend, line feeds, case
// fallback, brace boxes, aligned lines, wrapping with justification, and what LateRender writes and queues.
#include "instanced_drawing_fixture.h"

#include "graphics/geometry_text_renderer.h"
#include "kos_color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>

namespace {

// Lays text out with GeometryTextRenderer and checks the result at two stages. DrawString and the
// line and wrapping calls move the cursor and put glyph items into a list, where positions are
// compared with the font's own metrics. AddGlyphInstances and LateRender then turn items into
// instance data and draw calls, which the tests read back from the queue. Cursor, size and font
// are state of the renderer that outlives a call, so the tests set what they depend on first.
constexpr float kW = 0.95f; // the default horizontal factor

// Both fonts load the same small glyph pack with different metric tables, so the tests of the
// monospaced font differ in metrics and not in models.
class GeometryTextRendererTest : public instanced_fixtures::InstancedDrawingTest {
protected:
    void SetUp() override {
        InstancedDrawingTest::SetUp();
        // No lower-case a, no upper-case O, no z in either case.
        LoadPack(instanced_fixtures::GlyphPack("test", "ABVox{}."));
        // The pack must already be loaded, because the font finds its models through the asset
        // manager. A failed load ends the setup here.
        ASSERT_GT(font.Load(app.engine.assetManager, "test", 1.0f, kRubikExtraBoldTables), 0);
        ASSERT_GT(monospaced.Load(app.engine.assetManager, "test", 1.0f, kCourierPrimeBoldTables), 0);
        renderer.Initialize(&app);
        renderer.Initialize(&font, &instances, shaders.GetUiStageFlags());
    }

    // How far the text moves the cursor from 0, laid out without output.
    float Advance(std::string_view text) {
        // Starting from 0 makes the final CursorX the width itself. The caller's cursor is
        // overwritten, so tests that also place text set their cursor after measuring.
        renderer.CursorX = 0.0f;
        renderer.CursorY = 0.0f;
        GeometryTextRenderer::StringOptions measure;
        measure.emit = false;
        renderer.DrawString(text, measure);
        return renderer.CursorX;
    }

    // Lays text out from (x, y) into a list of its own.
    TextInstanceList LayOut(std::string_view text, float x = 0.0f, float y = 0.0f) {
        TextInstanceList list;
        renderer.CursorX = x;
        renderer.CursorY = y;
        GeometryTextRenderer::StringOptions layout;
        // Items go to the caller's list and are not drawn until they are handed to
        // AddGlyphInstances. The cursor stays at the end of the text, where a test may read it.
        layout.list = &list;
        renderer.DrawString(text, layout);
        return list;
    }

    // The glyph placed by item, and its right edge at the renderer's horizontal factor.
    const GeometryFont::Glyph& GlyphOf(const GlyphInstance& item) const {
        // Goes through the renderer's font pointer, not the fixture's font, so it stays right
        // after a test switches to the monospaced one. The glyph has to exist, as the result is
        // dereferenced.
        return *renderer.font->GetGlyph(static_cast<char>(item.character));
    }
    float RightEdge(const GlyphInstance& item) const {
        const GeometryFont::Glyph& glyph = GlyphOf(item);
        // The item's x already includes the left bearing, so only the width and the right bearing
        // are added.
        return item.x + (glyph.width + glyph.rightBearing) * item.scale * renderer.HorizontalFactor;
    }

    GeometryFont font;
    GeometryFont monospaced;
    // Declared after the fonts it points to, and therefore destroyed before them.
    GeometryTextRenderer renderer;
};

TEST_F(GeometryTextRendererTest, AdvancesFollowTheMetricsTheKerningAndTheSize) {
    const GeometryFont::Glyph& a = *font.GetGlyph('A');
    for (const float size : {1.0f, 2.5f}) {
        SCOPED_TRACE(size);
        renderer.Size = size;
        renderer.KerningFactor = 1.0f;
        EXPECT_NEAR(Advance("A"), (a.leftBearing + a.width + a.rightBearing) * size * kW, 1e-5f);
        EXPECT_NEAR(Advance("AB"), Advance("A") + Advance("B"), 1e-5f) << "A B is not kerned";
        // The pair moves closer by 0.0852 of the size, narrowed by the horizontal factor: at size
        // 2.5 that is 0.0852 * 0.95 * 2.5, about 0.202.
        EXPECT_NEAR(Advance("AV"), Advance("A") + Advance("V") - 0.0852f * kW * size, 1e-5f);
        EXPECT_NEAR(Advance("VA"), Advance("V") + Advance("A") - 0.0852f * kW * size, 1e-5f);
        // The missing z must not break the pair either. Without kerning across it, the result
        // would be wider by about 0.081 at size 1.
        EXPECT_NEAR(Advance("AzV"), Advance("AV"), 1e-6f) << "a character without a glyph is skipped entirely";
        renderer.KerningFactor = 0.0f;
        EXPECT_NEAR(Advance("AV"), Advance("A") + Advance("V"), 1e-5f);
    }
}

TEST_F(GeometryTextRendererTest, MonospaceBlendAndTheMonospacedFontKeepEveryGlyphInOneCell) {
    renderer.Size = 2.0f;
    renderer.MonospaceBlend = 1.0f;
    const TextInstanceList list = LayOut("A V.");
    // A cell is 2 * 0.95 = 1.9 wide, so four characters end at 7.6.
    EXPECT_NEAR(renderer.CursorX, 4 * 2.0f * kW, 1e-5f) << "the space too advances by one cell";
    ASSERT_EQ(list.items.size(), 3u);
    // Cell 1 belongs to the space, which advances the cursor but adds no item. The remaining cells
    // begin at 0, 3.8 and 5.7.
    const float cells[] = {0.0f, 2.0f, 3.0f};
    for (size_t i = 0; i < list.items.size(); ++i) {
        // Centred in its cell: (cell - width x size) / 2 from the cell's left edge.
        const GlyphInstance& item = list.items[i];
        EXPECT_NEAR(item.x, cells[i] * 2.0f * kW + (2.0f * kW - GlyphOf(item).width * 2.0f) / 2.0f, 1e-5f) << i;
    }

    // The monospaced font advances by its fixed cell of about 1.0345 without the blend, and is never kerned.
    renderer.MonospaceBlend = 0.0f;
    renderer.Size = 1.0f;
    // The blend was set back to 0 above, so the equal advances can come only from this font's own
    // metrics.
    renderer.font = &monospaced;
    for (const char* text : {"A", "V", ".", "x"}) {
        EXPECT_NEAR(Advance(text), 1.0345f * kW, 2e-4f) << text;
    }
    // Twice the tolerance of a single character, because the rounding in 1.0345 counts twice.
    EXPECT_NEAR(Advance("AV"), 2 * 1.0345f * kW, 4e-4f);
}

TEST_F(GeometryTextRendererTest, LineFeedsAndTheOtherLetterCase) {
    renderer.Size = 2.0f;
    TextInstanceList list = LayOut("AV\nA", 3.0f, 5.0f);
    ASSERT_EQ(list.items.size(), 3u);
    // Exact equality works because both glyphs are an A placed from the same starting x of 3.
    EXPECT_EQ(list.items[2].x, list.items[0].x) << "back to the x where the call started, not kerned after V";
    EXPECT_FLOAT_EQ(list.items[2].y, 5.0f - 1.25f * 2.0f);

    // a draws the A model with A's metrics, O the o model; z has neither and is left out.
    list = LayOut("azO");
    ASSERT_EQ(list.items.size(), 2u);
    // The item keeps the character that was asked for; the model of the other case is looked up
    // for drawing, as the base vertices below show.
    EXPECT_EQ(list.items[0].character, 'a');
    EXPECT_NEAR(list.items[0].x, font.GetGlyph('A')->leftBearing * 2.0f * kW, 1e-6f);
    EXPECT_EQ(list.items[1].character, 'O');
    renderer.AddGlyphInstances(list, 0.0f, 0.0f, 1.0f);
    renderer.LateRender();
    const std::vector<DrawCall> calls = Queued(100);
    ASSERT_EQ(calls.size(), 2u);
    const obasic::ModelAsset* modelA = app.engine.assetManager.GetModelAsset("font_test_A");
    const obasic::ModelAsset* modelO = app.engine.assetManager.GetModelAsset("font_test_o");
    EXPECT_EQ(calls[0].baseVertex, static_cast<uint32_t>(modelO->baseVertex)) << "O (79) comes before a (97)";
    EXPECT_EQ(calls[1].baseVertex, static_cast<uint32_t>(modelA->baseVertex));
}

TEST_F(GeometryTextRendererTest, BraceBoxesStayWithinTheirArray) {
    koMath::Vector boxes[3] = {};
    // A marker just beyond the two-element span. It must survive although the text has four brace
    // pairs.
    boxes[2] = {7.0f, 7.0f, 7.0f, 7.0f};
    int32_t index = 0;
    GeometryTextRenderer::StringOptions layout;
    layout.boxes = std::span<koMath::Vector>(boxes, 2);
    layout.boxIndex = &index;
    renderer.DrawString("A{B}{V}{A}{B}", layout);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(boxes[2].x, 7.0f) << "the third pair is beyond the array";
    // A box begins where the cursor stands after the opening brace and ends where it stands before
    // the closing one. Vertically it runs from the baseline at 0 up to the size, 1.
    EXPECT_NEAR(boxes[0].x, Advance("A{"), 1e-6f);
    EXPECT_NEAR(boxes[0].z, Advance("A{B"), 1e-6f);
    EXPECT_EQ(boxes[0].y, 0.0f);
    EXPECT_EQ(boxes[0].w, 1.0f);
    EXPECT_NEAR(boxes[1].x, Advance("A{B}{"), 1e-6f);
    EXPECT_NEAR(boxes[1].z, Advance("A{B}{V"), 1e-6f);
}

TEST_F(GeometryTextRendererTest, SpaceWidthsWithAndWithoutTheTrailingOnes) {
    float all = 0.0f;
    float held = 0.0f;
    GeometryTextRenderer::StringOptions sum;
    sum.emit = false;
    sum.spaceWidthSum = &all;
    // Three spaces in all, one inside and two trailing. Holding the trailing ones back leaves a
    // single width, hence the factor of 3 below.
    renderer.DrawString("A B  ", sum);
    sum.holdTrailingSpaces = true;
    sum.spaceWidthSum = &held;
    renderer.DrawString("A B  ", sum);
    EXPECT_GT(held, 0.0f);
    EXPECT_NEAR(all, 3.0f * held, 1e-6f);
}

TEST_F(GeometryTextRendererTest, AlignedLinesCentreOrEndAtTheCursor) {
    // Measured before the loop, because Advance resets the cursor that the loop sets.
    const float two = Advance("AB");
    const float four = Advance("ABBA");
    struct Case {
        bool centred;
        float shift; // of a line of width w: w times this
    };
    for (const Case c : {Case{true, 0.5f}, Case{false, 1.0f}}) {
        SCOPED_TRACE(c.centred);
        TextInstanceList list;
        // Set again for each case, as the previous one left the cursor two lines lower.
        renderer.CursorX = 10.0f;
        renderer.CursorY = 0.0f;
        const koMath::Vector bounds = c.centred ? renderer.DrawLinesCentered("AB\nABBA", &list)
                                                : renderer.DrawLinesRightAligned("AB\nABBA", &list);
        // The bounds follow the widest line, ABBA, while each line is shifted by its own width:
        // centred, AB starts at 10 - two / 2.
        EXPECT_NEAR(bounds.x, 10.0f - c.shift * four, 1e-5f);
        EXPECT_NEAR(bounds.z, 10.0f - c.shift * four + four, 1e-5f);
        EXPECT_FLOAT_EQ(bounds.y, -1.25f);
        EXPECT_FLOAT_EQ(bounds.w, 1.0f);
        ASSERT_EQ(list.items.size(), 6u);
        const float leftBearing = font.GetGlyph('A')->leftBearing * kW;
        EXPECT_NEAR(list.items[0].x, 10.0f - c.shift * two + leftBearing, 1e-5f);
        EXPECT_NEAR(list.items[2].x, 10.0f - c.shift * four + leftBearing, 1e-5f);
        EXPECT_FLOAT_EQ(list.items[2].y, -1.25f);
        EXPECT_EQ(renderer.CursorX, 10.0f);
        // Two lines of 1.25 each: the cursor ends on the line after the text, with its x back at
        // 10, ready for another block.
        EXPECT_FLOAT_EQ(renderer.CursorY, -2.5f);
    }
}

TEST_F(GeometryTextRendererTest, WrappedLinesFillTheBoxWhenJustifiedExceptEachParagraphsLast) {
    // Left, bottom, right, top: 8 wide with its top at 0. The first baseline is one size below the
    // top, at -1.
    const koMath::Vector box = {0.0f, -20.0f, 8.0f, 0.0f};
    const std::string text = "AB VA BAV AB VV A BA AVA B AB\nAB BA";
    for (const bool justify : {true, false}) {
        SCOPED_TRACE(justify);
        TextInstanceList list;
        EXPECT_EQ(renderer.DrawWrapped(text, box, justify, &list).z, 0.0f);
        std::vector<std::pair<float, float>> lines; // y, right edge
        for (const GlyphInstance& item : list.items) {
            // A new baseline starts a new line. Items of one line share the same y, so comparing
            // floats for equality is enough.
            if (lines.empty() || lines.back().first != item.y) {
                lines.push_back({item.y, -FLT_MAX});
            }
            lines.back().second = std::max(lines.back().second, RightEdge(item));
        }
        ASSERT_EQ(lines.size(), 4u) << "three lines of the first paragraph, one of the second";
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(lines[i].first, -1.0f - 1.25f * static_cast<float>(i));
            const bool full = (i < 2);
            if (full && justify) {
                EXPECT_NEAR(lines[i].second, 8.0f, 1e-4f);
            } else {
                // A wrapped line without justification merely stays inside the box; a paragraph's
                // last line ends more than 1 short of the edge with either setting.
                EXPECT_LT(lines[i].second, full ? 8.0f : 8.0f - 1.0f);
            }
        }
        EXPECT_NEAR(renderer.CursorY, -1.0f - 1.25f * 4.0f, 1e-5f);
        EXPECT_EQ(renderer.CursorX, 0.0f);
    }

    // A word wider than the box takes a line of its own, with no empty line before it.
    TextInstanceList list;
    renderer.DrawWrapped("AB ABABABABAB AB", box, true, &list);
    // 2 + 10 + 2 letters. Items 2 and 11 are the first and last of the long word and share a
    // baseline, so the word overflows the box instead of being broken.
    ASSERT_EQ(list.items.size(), 14u);
    EXPECT_FLOAT_EQ(list.items[0].y, -1.0f);
    EXPECT_FLOAT_EQ(list.items[2].y, -2.25f);
    EXPECT_FLOAT_EQ(list.items[11].y, -2.25f);
    EXPECT_FLOAT_EQ(list.items[12].y, -3.5f);
}

TEST_F(GeometryTextRendererTest, LateRenderWritesEachGlyphsInstancesPerLayer) {
    TextInstanceList list = LayOut("AB A", 1.0f, 2.0f);
    ASSERT_EQ(list.items.size(), 3u) << "the space has no model";
    const koMath::Vector red = {1.0f, 0.0f, 0.0f, 1.0f};
    list.SetColor(red);
    list.SetLayer(120);
    // Added after SetColor and SetLayer, which have changed only the items present at the time, so
    // it carries its own colour and layer.
    list.items.push_back({0.0f, 0.0f, 0xFFFFFFFF, 1.0f, 'Z', 120}); // a character the font cannot draw
    renderer.AddGlyphInstances(list, 10.0f, 20.0f, 2.0f);
    renderer.DrawString("V"); // at the cursor, in the renderer's layer 100
    renderer.LateRender();

    const std::vector<DrawCall> layer100 = Queued(100);
    const std::vector<DrawCall> layer120 = Queued(120);
    ASSERT_EQ(layer100.size(), 1u);
    ASSERT_EQ(layer120.size(), 2u) << "A and B; nothing for Z";
    const DrawCall& a = layer120[0];
    EXPECT_EQ(a.baseVertex, static_cast<uint32_t>(app.engine.assetManager.GetModelAsset("font_test_A")->baseVertex));
    // Both As share one draw call, although a B stands between them in the text.
    EXPECT_EQ(a.instanceCount, 2u);
    EXPECT_EQ(a.stageMask, shaders.GetUiStageFlags());
    EXPECT_TRUE(a.depthTest);
    EXPECT_EQ(a.instanceBuffer, gpuInstances);
    EXPECT_EQ(layer120[1].instanceCount, 1u);
    // Instances of a glyph keep the order of the list, so the second one is item 2, the A after
    // the space.
    const InstanceBuffer::Instance& placed = instances.GetInstances()[a.firstInstance + 1];
    EXPECT_FLOAT_EQ(placed.x, 2.0f * list.items[2].x + 10.0f);
    // Scale first, then offset: the baseline 2 becomes 2 * 2 + 20 = 24.
    EXPECT_FLOAT_EQ(placed.y, 2.0f * 2.0f + 20.0f);
    EXPECT_FLOAT_EQ(placed.size, 2.0f);
    EXPECT_EQ(placed.color, koColor::LinearToSrgbPacked(red));
    // Two As, one B and the V; the Z takes no instance.
    EXPECT_EQ(instances.GetUsed(), 4);

    // Next frame: only what is laid out anew, and only as many as the buffer still holds.
    ASSERT_EQ(instances.Flush(&device), 0);
    app.engine.ClearDrawQueue();
    renderer.BeginFrame();
    EXPECT_EQ(renderer.CursorX, 0.0f);
    int64_t granted = 0;
    int64_t first = 0;
    // Takes all but the last instance, so of the three As only one can be granted, and it must
    // land in that last slot.
    instances.Reserve(kInstanceCount - 1, &granted, &first);
    renderer.DrawString("AAA");
    renderer.LateRender();
    ASSERT_EQ(Queued(100).size(), 1u);
    EXPECT_EQ(Queued(100)[0].instanceCount, 1u);
    EXPECT_EQ(Queued(100)[0].firstInstance, static_cast<uint32_t>(kInstanceCount - 1));
    // Last frame's list is not kept: text that should stay visible has to be added again each
    // frame.
    EXPECT_TRUE(Queued(120).empty());
}

} // namespace
