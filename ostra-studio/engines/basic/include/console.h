// The engine console: a 175 x 75 character grid drawn with the engine font through the UI renderer, and the
// text renderer that lays strings out as UI quads. Main thread only.
#pragma once

#include "kos_object.h"

#include <cstdint>
#include <string>

class OstraEngine;

namespace obasic {

class Font;
class UiRenderer;

class Console : public koObject {
public:
    static constexpr int32_t kColumns = 175;
    static constexpr int32_t kRows = 75;
    static constexpr int32_t kAtlasSize = 4096; // px
    static constexpr float kFontHeight = 64.0f; // px

    Console() : koObject("CONSOLE") {}
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Loads the font (a missing one leaves the console without a font) and fills the grid with spaces. 0.
    int Initialize();
    void WriteChars(char c, int32_t count);
    int Render();
    void Refresh();
    int Destroy(); // 0; frees the grid and the font with its atlas

    char GetCell(int32_t column, int32_t row) const { return grid[column + kColumns * row]; }
    Font* GetFont() const { return font; }

    std::wstring fontDirectory; // ends in a separator
    int32_t lineStartColumn = 0;
    int32_t lineStartRow = 0;
    int32_t cursorColumn = 0;
    int32_t cursorRow = 0;
    OstraEngine* engine = nullptr;
    UiRenderer* uiRenderer = nullptr;

private:
    bool CursorInGrid() const;

    Font* font = nullptr; // owned
    char* grid = nullptr; // kColumns x kRows, column + kColumns x row
};

class TextRenderer : public koObject {
public:
    TextRenderer() : koObject("TEXT_RENDERER") {}

    // One quad per character that has a glyph; a newline moves down by height and back to x. Nothing without a
    // font or a UI renderer. x, y: px from the screen centre, y up (the baseline); height: px.
    void RenderText(const char* text, float x, float y, float height);

    OstraEngine* engine = nullptr;
    UiRenderer* uiRenderer = nullptr;
    Font* font = nullptr; // not owned
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace obasic
