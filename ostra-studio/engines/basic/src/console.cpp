// The engine console's character grid and the text renderer, both drawn as glyph quads of the UI renderer.
// Main thread only.
#include "console.h"

#include "font.h"
#include "kos_device.h"
#include "kos_error_system.h"
#include "ostra_engine.h"
#include "ui_renderer.h"

#include <new>

namespace {

// Keeps a fixed grid of characters and turns it, or a free string, into textured quads in pixel
// coordinates with the origin at the screen centre and y up. Both renderers work in two passes:
// they count the drawable characters, ask the UI renderer for that many quads, then fill them in,
// so both passes must accept the same characters. They share the UI renderer's font, which each
// sets before allocating. Initialize must run before the grid holds anything to draw, and Destroy
// releases the font's texture through the engine's device.
constexpr float kCellWidth = 22.0f;  // px per console column
constexpr float kCellHeight = 32.0f; // px per console row and the console's glyph height
constexpr int32_t kTabWidth = 4;     // spaces

// One glyph's quad with its pen at penX on the baseline y (px, y up), the glyph scaled by scale. Colours are
// left as they are.
void PlaceGlyph(obasic::UiVertex* quad, const obasic::Glyph& g, float penX, float y, float scale) {
    const float xs[2] = {scale * g.x0 + penX, scale * g.x1 + penX};
    // Glyph boxes have y pointing down from the baseline, hence the subtraction: with y 100, scale
    // 2 and y0 of -8, the top edge lands at 116.
    const float ys[2] = {y - scale * g.y0, y - scale * g.y1};
    const float us[2] = {g.s0, g.s1};
    const float vs[2] = {g.t0, g.t1};
    // Corners top-left, top-right, bottom-right, bottom-left.
    const int column[4] = {0, 1, 1, 0};
    // Corner k takes column[k] and row[k], so corner 2 gets x1 with y1 and s1 with t1.
    const int row[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        quad[k].x = xs[column[k]];
        quad[k].y = ys[row[k]];
        quad[k].u = us[column[k]];
        quad[k].v = vs[row[k]];
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

namespace obasic {

// Destroy sets both pointers to null, so deleting them again here after it does nothing.
Console::~Console() {
    delete[] grid;
    delete font;
}

// The cursor may lie outside the grid, as it does after Initialize, which leaves it on row kRows;
// WriteChars and Refresh ask here before they index.
bool Console::CursorInGrid() const {
    return cursorColumn >= 0 && cursorColumn < kColumns && cursorRow >= 0 && cursorRow < kRows;
}

int Console::Initialize() {
    Font* loaded = nullptr;
    const std::wstring path = fontDirectory + L"Silkscreen/slkscr.ttf";
    const int code = (engine != nullptr) ? engine->LoadFont(&loaded, path.c_str(), kAtlasSize, kFontHeight)
                                         : koResult::kInvalidArgument;
    // The old font is replaced only once the new one has loaded. A failed load is not returned:
    // the console then keeps the font it had, and without one Render draws nothing.
    if (code == koResult::kSuccess) {
        delete font;
        font = loaded;
    } else {
        delete loaded;
    }
    delete[] grid;
    grid = new (std::nothrow) char[static_cast<size_t>(kColumns * kRows)];
    if (grid == nullptr) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kOutOfMemory, __LINE__, this, "console");
    }
    lineStartColumn = 0;
    lineStartRow = 0;
    cursorColumn = 0;
    cursorRow = 0;
    for (int32_t row = 0; row < kRows; ++row) {
        WriteChars(' ', kColumns);
        ++lineStartRow;
        cursorColumn = lineStartColumn;
        cursorRow = lineStartRow;
    }
    return koResult::kSuccess;
}

// Writes along the cursor's row without wrapping: beyond the last column the characters are
// dropped but the cursor still advances. A tab ignores count and becomes four spaces, so from
// column kColumns - 1 it stores one space and ends at kColumns + 3.
void Console::WriteChars(char c, int32_t count) {
    if (c == '\t') {
        c = ' ';
        count = kTabWidth;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (grid != nullptr && CursorInGrid()) {
            grid[cursorColumn + kColumns * cursorRow] = c;
        }
        ++cursorColumn;
    }
}

void Console::Refresh() {
    if (grid == nullptr || !CursorInGrid()) {
        return;
    }
    // The cell under the cursor takes every cell's character in turn, column by column, so it ends holding the
    // last cell's.
    grid[cursorColumn + kColumns * cursorRow] = grid[(kColumns - 1) + kColumns * (kRows - 1)];
}

int Console::Render() {
    if (uiRenderer == nullptr || engine == nullptr || grid == nullptr) {
        return koResult::kSuccess;
    }
    uiRenderer->font = font;
    if (font == nullptr) {
        return koResult::kSuccess;
    }
    int32_t count = 0;
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
        // The cast keeps characters above 127 from becoming negative glyph codes where char is
        // signed.
        count += (!IsBlank(grid[i]) && font->GetGlyph(static_cast<unsigned char>(grid[i])) != nullptr) ? 1 : 0;
    }
    if (count == 0) {
        return koResult::kSuccess;
    }
    UiVertex* quad = uiRenderer->AllocateQuads(count);
    if (quad == nullptr) {
        return koResult::kSuccess;
    }
    const float width = static_cast<float>(engine->GetScreenWidth());
    const float height = static_cast<float>(engine->GetScreenHeight());
    const float scale = kCellHeight / font->size;
    for (int32_t column = 0; column < kColumns; ++column) {
        for (int32_t row = 0; row < kRows; ++row) {
            const char c = grid[column + kColumns * row];
            const Glyph* g = font->GetGlyph(static_cast<unsigned char>(c));
            if (IsBlank(c) || g == nullptr) {
                continue;
            }
            // Cells have a fixed pitch, whatever the glyph's advance. On a 1280 by 720 screen,
            // column 1 of row 0 puts the pen at 22 - 640 = -618 and the baseline at 360 - 32 =
            // 328, the cell's bottom edge.
            const float penX = kCellWidth * static_cast<float>(column) - width / 2.0f;
            const float baseline = height / 2.0f - kCellHeight * static_cast<float>(row) - kCellHeight;
            PlaceGlyph(quad, *g, penX, baseline, scale);
            quad += 4;
        }
    }
    return koResult::kSuccess;
}

int Console::Destroy() {
    delete[] grid;
    grid = nullptr;
    // The UI renderer's pointer is dropped before the font is deleted, but only if it is this
    // console's font; another one set since is left alone.
    if (uiRenderer != nullptr && uiRenderer->font == font) {
        uiRenderer->font = nullptr;
    }
    if (font != nullptr) {
        koDevice* device = (engine != nullptr) ? engine->device : nullptr;
        if (device != nullptr && font->texture != nullptr) {
            device->DestroyTexture(&font->texture);
        }
        delete font;
        font = nullptr;
    }
    return koResult::kSuccess;
}

// Draws from the baseline y of the first line; each newline moves down by height and back to x. A
// space with a glyph takes a quad here, unlike in the console grid.
void TextRenderer::RenderText(const char* text, float x, float y, float height) {
    if (text == nullptr || uiRenderer == nullptr || font == nullptr || font->texture == nullptr) {
        return;
    }
    uiRenderer->font = font;
    int32_t count = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        count += (*c != '\n' && font->GetGlyph(static_cast<unsigned char>(*c)) != nullptr) ? 1 : 0;
    }
    if (count == 0) {
        return;
    }
    UiVertex* quad = uiRenderer->AllocateQuads(count);
    if (quad == nullptr) {
        return;
    }
    const float scale = height / font->size;
    float penX = x;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            y -= height;
            penX = x;
            continue;
        }
        const Glyph* g = font->GetGlyph(static_cast<unsigned char>(*c));
        // A character without a glyph takes no quad and no width, just as the count above left it
        // out.
        if (g == nullptr) {
            continue;
        }
        PlaceGlyph(quad, *g, penX, y, scale);
        for (int k = 0; k < 4; ++k) {
            quad[k].r = color[0];
            quad[k].g = color[1];
            quad[k].b = color[2];
            quad[k].a = color[3];
        }
        quad += 4;
        // Advances are in the font's own size: at size 32 and height 16 the scale is 0.5, so an
        // advance of 20 moves the pen 10 pixels.
        penX += scale * g->advance;
    }
}

} // namespace obasic
