// A game object's text operations: where each one starts the text (local boxes mapped to the world, points used
// as given, centred and right-aligned lines), the main-stage renderer standing in for a null one, and the object
// transform handed to the shaders.
#include "instanced_drawing_fixture.h"

#include "graphics/game_object.h"
#include "graphics/geometry_text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

class GameObjectTextTest : public instanced_fixtures::InstancedDrawingTest {
protected:
    void SetUp() override {
        InstancedDrawingTest::SetUp();
        LoadPack(instanced_fixtures::GlyphPack("test", "AB"));
        ASSERT_GT(font.Load(app.engine.assetManager, "test", 1.0f, kRubikExtraBoldTables), 0);
        renderer.Initialize(&app);
        renderer.Initialize(&font, &instances, shaders.GetMainStageFlags());
        app.textRenderer = &renderer;
        object.Initialize(&app);
        object.transform.SetPosition({5.0f, 7.0f, 0.0f, 1.0f});
    }

    // Where a glyph model sits relative to the cursor (its bearing), at the given size.
    float Lead(float size) {
        TextInstanceList list;
        object.DrawTextAt("AB", {0.0f, 0.0f, 0.0f, 1.0f}, size, nullptr, &list);
        return list.items.empty() ? 0.0f : list.items[0].x;
    }

    // The world width "AB" takes at the given size.
    float Width(float size) {
        renderer.Size = size;
        renderer.CursorX = 0.0f;
        GeometryTextRenderer::StringOptions measure;
        measure.emit = false;
        renderer.DrawString("AB", measure);
        return renderer.CursorX;
    }

    GeometryFont font;
    GeometryTextRenderer renderer;
    GameObject object;
};

TEST_F(GameObjectTextTest, EachOperationStartsTheTextWhereItsPlacementSays) {
    constexpr float kSize = 4.0f;
    const float w = Width(kSize);
    const float lead = Lead(kSize);
    const koMath::Vector box = {0.0f, 0.0f, 20.0f, 10.0f};
    const koMath::Vector point = {30.0f, 40.0f, 0.0f, 1.0f};
    struct Case {
        const char* name;
        std::function<void()> draw;
        float firstX; // where the text starts (world)
        float firstY;
    };
    const Case cases[] = {
        // Local y 0 + 10 / 2 - 4 / 2 = 3, moved by the object's (5, 7).
        {"in box", [&] { object.DrawTextInBox("AB", box, kSize, 1.0f); }, 6.0f, 10.0f},
        {"at", [&] { object.DrawTextAt("AB", point, kSize); }, 30.0f, 40.0f},
        {"lines in box", [&] { object.DrawTextLinesInBox("AB", box, kSize); }, 15.0f - w / 2, 10.0f},
        {"lines at", [&] { object.DrawTextLinesAt("AB", point, kSize); }, 30.0f - w / 2, 40.0f},
        {"lines right-aligned", [&] { object.DrawTextLinesRightAligned("AB", point, kSize); }, 30.0f - w, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.BeginFrame();
        renderer.Size = 1.0f;
        c.draw();
        EXPECT_EQ(renderer.Size, kSize);
        renderer.LateRender();
        ASSERT_EQ(instances.GetUsed(), 2);
        const InstanceBuffer::Instance* placed = instances.GetInstances();
        const float firstX = std::min(placed[0].x, placed[1].x);
        EXPECT_NEAR(firstX, c.firstX + lead, 1e-4f);
        EXPECT_NEAR(placed[0].y, c.firstY, 1e-4f);
        ASSERT_EQ(instances.Flush(&device), 0);
    }
}

TEST_F(GameObjectTextTest, InBoxReturnsTheWorldStartAndAnExplicitRendererOrListTakesTheText) {
    GeometryTextRenderer other;
    other.Initialize(&app);
    other.Initialize(&font, &instances, shaders.GetMainStageFlags());
    const koMath::Vector start = object.DrawTextInBox("A", {0.0f, 0.0f, 20.0f, 10.0f}, 4.0f, 2.0f, &other);
    EXPECT_FLOAT_EQ(start.x, 7.0f);
    EXPECT_FLOAT_EQ(start.y, 10.0f);
    EXPECT_EQ(other.Size, 4.0f);
    EXPECT_EQ(renderer.Size, 1.0f); // the main-stage renderer was left alone

    TextInstanceList list;
    object.DrawTextAt("AB", {1.0f, 2.0f, 0.0f, 1.0f}, 3.0f, nullptr, &list);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_NEAR(list.items[0].x, 1.0f + Lead(3.0f), 1e-5f);
    EXPECT_EQ(list.items[0].y, 2.0f);
    renderer.LateRender();
    EXPECT_EQ(instances.GetUsed(), 0); // nothing went to the frame
}

TEST_F(GameObjectTextTest, WithoutAnyRendererNothingIsDrawnAndApplyObjectTransformSetsTheWorldMatrix) {
    app.textRenderer = nullptr;
    const koMath::Vector start = object.DrawTextInBox("AB", {0.0f, 0.0f, 20.0f, 10.0f}, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(start.y, 10.0f);
    object.DrawTextLinesAt("AB", {0.0f, 0.0f, 0.0f, 1.0f}, 4.0f);

    object.ApplyObjectTransform();
    const koMath::Matrix world = object.transform.GetWorldMatrix();
    EXPECT_EQ(std::memcmp(&shaders.objectData.transform, &world, sizeof(world)), 0);
    EXPECT_EQ(world.rows[0].w, 5.0f);
}

} // namespace
