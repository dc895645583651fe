// UI renderer batches, text layout, the console grid, the engine font and paths, headless.
#include "ostra_engine.h"
#include "path.h"

#include "kos_error_system.h"
#include "kos_recording_device.h"
#include "kos_text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

// Wide because LoadFont takes a wide path. The file may be absent, in which case the font test
// skips itself.
const std::wstring kFontFile = std::filesystem::path(VNH_BUILD_DIR "/engine/fonts/Silkscreen/slkscr.ttf").wstring();

// The engine is never started here. Its UI renderer is wired by hand to a recording device, and
// the text renderer to a made-up font whose round metrics let the tests work out positions
// exactly.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(device.InitializeDevice(), 0);
        engine.device = &device;
        engine.uiRenderer.engine = &engine;
        ASSERT_EQ(engine.uiRenderer.Initialize(OstraEngine::kUiVertexCapacity), 0);
        // A hand-made font of size 32: every printable glyph 10 px wide, 20 px above the baseline, advance 12.
        ASSERT_EQ(device.CreateAlphaTexture(&font.texture, 4, 4, kAtlas), 0);
        // The nominal size is the scale's base: text drawn at 32 uses the glyph metrics unscaled.
        // With firstCode 32 and 96 glyphs, codes 32 to 127 have a glyph.
        font.size = 32.0f;
        font.firstCode = 32;
        font.glyphCount = 96;
        // In order: left, top, right and bottom relative to the pen on the baseline, the texture
        // rectangle, then the advance. Glyph y counts downwards, so the top is -20.
        font.glyphs.assign(96, obasic::Glyph{0.0f, -20.0f, 10.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 12.0f});
        text.uiRenderer = &engine.uiRenderer;
        text.font = &font;
    }
    void TearDown() override {
        engine.uiRenderer.Destroy();
        // The device is a member of the fixture, not the engine's to release, so the pointer is
        // cleared before the engine is destroyed.
        engine.device = nullptr;
    }

    // 4 x 4 pixels of one byte each. Layout needs a texture to exist but never looks at its
    // contents.
    static constexpr uint8_t kAtlas[16] = {};
    koRecordingDevice device;
    OstraEngine engine;
    obasic::Font font;
    obasic::TextRenderer text;
};

// Three glyphs give 12 vertices; the newline gives none. A starts at x 10, so B starts at 10 + 12
// = 22. The newline returns x to 10 and lowers the baseline by the text size, 100 - 32 = 68, which
// puts the top of C at 68 + 20 = 88.
TEST_F(UiTest, TextLaysOutOneQuadPerGlyphWithNewlinesSteppingDown) {
    text.color[0] = 0.5f;
    text.RenderText("AB\nC", 10.0f, 100.0f, 32.0f);
    ASSERT_EQ(engine.uiRenderer.GetVertexCount(), 12);
    // The new quad comes directly after the 12 vertices in use, so stepping back 12 reaches the
    // first one. This also enlarges the batch, which is why the count is checked beforehand.
    const obasic::UiVertex* quads = engine.uiRenderer.AllocateQuads(1) - 12;
    EXPECT_FLOAT_EQ(quads[4].x, 22.0f) << "B follows A by one advance";
    const obasic::UiVertex* c = quads + 8;
    EXPECT_FLOAT_EQ(c[0].x, 10.0f);
    EXPECT_FLOAT_EQ(c[3].y, 68.0f) << "C sits on the baseline one line down";
    EXPECT_FLOAT_EQ(c[0].y, 88.0f);
    EXPECT_FLOAT_EQ(c[2].u, 0.3f);
    EXPECT_FLOAT_EQ(c[2].v, 0.4f);
    EXPECT_FLOAT_EQ(c[1].r, 0.5f);
    const uint16_t* indices = engine.uiRenderer.GetIndices();
    // Each quad uses the corner pattern 2, 1, 0, 3, 2, 0 plus four times its number; the second
    // quad adds 4.
    const uint16_t secondQuad[6] = {6, 5, 4, 7, 6, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(indices[6 + i], secondQuad[i]);
    }
}

// Of the codes 1, 127 and 176, only 127 lies within 32 to 127, so a single quad results.
// Characters without a glyph are skipped without an error, and so is all text when the font is
// null.
TEST_F(UiTest, TextWithoutGlyphsOrFontMakesNoQuads) {
    text.RenderText("\x01\x7F\xB0\n", 0.0f, 0.0f, 16.0f);
    EXPECT_EQ(engine.uiRenderer.GetVertexCount(), 4) << "only 127 has a glyph";
    engine.uiRenderer.Reset();
    text.font = nullptr;
    text.RenderText("AB", 0.0f, 0.0f, 16.0f);
    EXPECT_EQ(engine.uiRenderer.GetVertexCount(), 0);
}

TEST_F(UiTest, BatchFillsExactlyAndRefusesMore) {
    // Four vertices per quad would overflow 32 bits for this request, so it must be refused before
    // the product is trusted. It must also use up no space, or the full 8192 quads below would no
    // longer fit.
    EXPECT_EQ(engine.uiRenderer.AllocateQuads(std::numeric_limits<int32_t>::max() / 2), nullptr);
    // 8192 quads of 4 vertices fill the capacity of 32768 exactly. The highest vertex index is
    // then 32767, which fits the 16-bit indices.
    ASSERT_NE(engine.uiRenderer.AllocateQuads(8192), nullptr);
    EXPECT_EQ(engine.uiRenderer.GetVertexCount(), 32768);
    EXPECT_EQ(engine.uiRenderer.AllocateQuads(1), nullptr);
    EXPECT_EQ(engine.uiRenderer.GetVertexCount(), 32768);
}

// An empty batch renders successfully without queuing a call. "Hi" makes two quads, so the one
// call has four triangles, carries the flags of the console shaders as its stage mask and puts the
// font's texture into the stage's input.
TEST_F(UiTest, RenderQueuesOneConsoleCallOnlyWhenThereAreQuads) {
    obasic::ShaderSet set;
    set.Initialize(&device);
    koRenderTarget* target = nullptr;
    ASSERT_EQ(device.CreateOffScreenRenderTarget(&target, 8, 8, koRenderTarget::kFormatRgba8, true, false), 0);
    ASSERT_EQ(engine.uiRenderer.consoleShaders.Initialize(&set, target, nullptr, nullptr), 0);
    engine.shaderSet = &set;
    EXPECT_EQ(set.GetStage(0)->GetName(), "ConsoleShaders::Main");
    EXPECT_EQ(engine.uiRenderer.consoleShaders.GetFlags(), uint64_t{1} << 3);

    ASSERT_EQ(engine.uiRenderer.Render(), 0);
    EXPECT_EQ(engine.GetLayer(0).count, 0);

    text.RenderText("Hi", 0.0f, 0.0f, 32.0f);
    ASSERT_EQ(engine.uiRenderer.Render(), 0);
    ASSERT_EQ(engine.GetLayer(0).count, 1);
    const DrawCall& call = engine.GetLayer(0).calls[0];
    EXPECT_EQ(call.primitiveCount, 4u);
    EXPECT_EQ(call.vertexStride, 32u);
    EXPECT_FALSE(call.depthTest);
    EXPECT_EQ(call.stageMask, uint64_t{1} << 3);
    EXPECT_EQ(set.GetStage(0)->GetTextureInput(0).texture, font.texture);
    // The set is local to this test, so the engine must drop its pointer before the set goes away.
    engine.shaderSet = nullptr;
    set.Destroy();
}

TEST_F(UiTest, ConsoleStartsBlankAndKeepsNoFontWhenItsFileIsMissing) {
    obasic::Console& console = engine.console;
    console.engine = &engine;
    console.uiRenderer = &engine.uiRenderer;
    // Sends the font load to a file that cannot be found. Initialize() must still return 0,
    // leaving a usable grid without a font.
    console.fontDirectory = L"/nonexistent/fonts/";
    ASSERT_EQ(console.Initialize(), 0);
    EXPECT_EQ(console.GetFont(), nullptr);
    for (int32_t row = 0; row < obasic::Console::kRows; ++row) {
        for (int32_t column = 0; column < obasic::Console::kColumns; ++column) {
            // ASSERT ends the test at the first wrong cell instead of reporting every cell of the
            // grid.
            ASSERT_EQ(console.GetCell(column, row), ' ');
        }
    }
    EXPECT_EQ(console.cursorColumn, 0);
    EXPECT_EQ(console.cursorRow, 75);
    console.WriteChars('X', 3); // the cursor is outside the grid: nothing is written
    EXPECT_EQ(console.Render(), 0);
    EXPECT_EQ(engine.uiRenderer.GetVertexCount(), 0);

    console.cursorColumn = 173;
    console.cursorRow = 0;
    console.WriteChars('\t', 1);
    // 173 + 4 = 177, so the tab is a fixed width and does not align to a tab stop, which would
    // have been 176.
    EXPECT_EQ(console.cursorColumn, 177) << "a tab is four spaces";
    console.Destroy();
}

TEST_F(UiTest, FontLoadsWholeFilesAndRefusesBrokenOnes) {
    if (!std::filesystem::exists(kFontFile)) {
        GTEST_SKIP() << "console font not installed (tools/setup.sh)";
    }
    obasic::Font* loaded = nullptr;
    ASSERT_EQ(engine.LoadFont(&loaded, kFontFile.c_str(), 512, 32.0f), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->glyphCount, 96);
    // 31 and 128 are the codes just outside the 96 loaded ones, which start at 32.
    EXPECT_EQ(loaded->GetGlyph(31), nullptr);
    EXPECT_EQ(loaded->GetGlyph(128), nullptr);
    const obasic::Glyph* a = loaded->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->advance, 0.0f);
    EXPECT_GT(a->x1, a->x0);
    EXPECT_LT(a->y0, 0.0f) << "glyph tops lie above the baseline";
    EXPECT_NE(loaded->texture, nullptr);
    // The caller owns a loaded font. It is deleted while the device that made its texture is still
    // alive.
    delete loaded;

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "obasic_font_test";
    std::filesystem::create_directories(dir);
    std::ifstream in(std::filesystem::path(kFontFile), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        std::string contents;
        int expected;
    };
    // The last two rows are real font data cut off, after 12 bytes and at the midpoint, so the
    // loader meets a plausible start before the data runs out. An empty file is reported as an
    // open failure, not as bad contents.
    const Case cases[] = {
        {"empty", "", koResult::kOpenFileFailed},
        {"garbage", std::string(4096, '\x7F'), koResult::kInvalidState},
        {"header only", bytes.substr(0, 12), koResult::kInvalidState},
        {"cut in half", bytes.substr(0, bytes.size() / 2), koResult::kInvalidState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir / (std::string(c.name) + ".ttf");
        // The temporary stream closes at the end of this statement, so the contents are on disk
        // before LoadFont reads them.
        std::ofstream(file, std::ios::binary) << c.contents;
        obasic::Font* broken = nullptr;
        EXPECT_EQ(engine.LoadFont(&broken, file.wstring().c_str(), 256, 16.0f), c.expected);
        EXPECT_EQ(broken, nullptr);
    }
    obasic::Font* missing = nullptr;
    EXPECT_EQ(engine.LoadFont(&missing, (dir / "missing.ttf").wstring().c_str(), 256, 16.0f), 52);
    EXPECT_EQ(missing, nullptr);
    std::filesystem::remove_all(dir);
}

// A slash is added only where the base lacks one, and an empty base gets none, so the result stays
// relative. ".." is kept as written, not resolved.
TEST(PathTest, AppendJoinsWithOneSlashAndAbsolutePathsReplace) {
    struct Case {
        const wchar_t* base;
        const wchar_t* other;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"/opt/game", L"ostra.conf", L"/opt/game/ostra.conf"},
        {L"/opt/game/", L"ostra.conf", L"/opt/game/ostra.conf"},
        {L"/opt/game", L"../assets/", L"/opt/game/../assets/"},
        {L"/opt/game", L"/etc/engine", L"/etc/engine"},
        {L"", L"ostra.conf", L"ostra.conf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(obasic::Path(c.base).Append(obasic::Path(c.other)).ToString(), c.expected);
    }
}

// Malformed text on either side becomes U+FFFD instead of making the conversion throw.
TEST(PathTest, ConversionsReplaceMalformedTextInsteadOfThrowing) {
    struct Case {
        const char* utf8;
        const wchar_t* wide;
    };
    // The first row holds valid two-, three- and four-byte sequences that must survive. In the
    // others each offending byte gives its own U+FFFD, so the three-byte surrogate becomes three
    // of them and the two bytes of the cut-off sequence become two.
    const Case toWide[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa5", L"caf\u00e9 \u20ac \U0001F525"},
        {"/opt/caf\xe9/bin", L"/opt/caf\uFFFD/bin"},     // a Latin-1 byte
        {"\xc0\xaf", L"\uFFFD\uFFFD"},                  // overlong '/'
        {"\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD"},       // a surrogate
        {"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"ab\xe2\x82", L"ab\uFFFD\uFFFD"},               // cut short
    };
    for (const Case& c : toWide) {
        EXPECT_EQ(koUtf8ToWide(c.utf8), c.wide) << c.utf8;
    }
    // A lone surrogate and a value above U+10FFFF, each held in a single wchar_t, which must
    // therefore be 32 bits wide as on Linux. Each turns into EF BF BD, the UTF-8 form of U+FFFD.
    const std::wstring malformed = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(koWideToUtf8(malformed), "a\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(obasic::Path(malformed).Append(obasic::Path(L"x")).ToString(), L"a\uFFFD\uFFFD/x");
    EXPECT_FALSE(obasic::Path(malformed).Exists());
}

// Counts reports and ignores their details, so a test can require that none were made.
class CountingHandler : public koErrorHandler {
public:
    void OnError(int, int, koObject*, const char*) override { ++count; }
    int count = 0;
};

TEST(PathTest, ExistsAndTheModuleDirectory) {
    CountingHandler errors;
    koErrorSystem::GetInstance().AddHandler(&errors);
    const obasic::Path module = obasic::Path::GetModuleDirectory();
    EXPECT_TRUE(module.Exists());
    // The test program itself is the one file certain to be in its own directory.
    EXPECT_TRUE(module.Append(obasic::Path(L"obasic_tests")).Exists());
    EXPECT_FALSE(module.Append(obasic::Path(L"no_such_file.conf")).Exists());
    // /proc/self/exe leads to a file, so looking beneath it fails with "not a directory" and not
    // with "no such file". Exists() must answer false to both without reporting an error.
    EXPECT_FALSE(obasic::Path(L"/proc/self/exe/not/a/dir").Exists());
    EXPECT_EQ(errors.count, 0) << "a missing entry is no error";
    // The error system outlives this test, so the handler on the stack has to be removed from it.
    koErrorSystem::GetInstance().RemoveHandler(&errors);
}

} // namespace
