// The game's text: strings laid out with a glyph font's metrics and kerning into per-character, per-layer lists
// of instances during the frame, then drawn in LateRender as one instanced draw of each glyph model per layer
// through the shared instance buffer. Callers set the size, cursor, colour and layer fields before laying out.
// Main thread only.
//
// Sections: layout options | GeometryTextRenderer
#pragma once

#include "graphics/game_object.h"
#include "graphics/geometry_font.h"
#include "graphics/instance_buffer.h"
#include "graphics/text_instance_list.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class GeometryTextRenderer : public GameObject {
public:
    // ---- Layout options of DrawString ----

    struct StringOptions {
        char previous = 0;               // the character before the text, for kerning; 0 none
        bool holdTrailingSpaces = false; // spaces that end the text are not added to spaceWidthSum
        bool emit = true;                // false: only measure
        float spaceScale = 1.0f;         // stretches every space (justification)
        float* spaceWidthSum = nullptr;  // adds the widths of the spaces laid out (world units, unstretched part)
        // Rectangles (min x, min y, max x, max y) of the text between '{' and '}': '{' opens boxes[*boxIndex],
        // '}' closes it and moves the index on. Braces beyond the array's end change nothing.
        std::span<koMath::Vector> boxes = {};
        int32_t* boxIndex = nullptr;
        TextInstanceList* list = nullptr; // non-null: placed characters go here instead of to this frame
    };

    // ---- GeometryTextRenderer ----

    using GameObject::Initialize;
    // Keeps the font and the shared instance buffer (not owned; both outlive the renderer) and the stage mask
    // of the draws, and forgets the laid-out text.
    void Initialize(GeometryFont* newFont, InstanceBuffer* newInstanceBuffer, uint64_t newStageMask);

    // Forgets the previous frame's text (keeping the lists' storage) and puts the cursor at (0, 0).
    void BeginFrame() override;
    // Writes the frame's instances into the instance buffer and queues one draw per glyph model and layer;
    // what does not fit in the buffer is not drawn.
    void LateRender() override;

    // Lays one string out from the cursor and leaves the cursor after it; a line feed returns to the starting x
    // one line lower. Characters without a glyph in either letter case are skipped. Returns the bounds
    // (min x, min y, max x, max y) of the cursor positions after every character but spaces, starting with
    // (cursor x, cursor y, cursor x, cursor y + size).
    koMath::Vector DrawString(std::string_view text, const StringOptions& options);
    koMath::Vector DrawString(std::string_view text) { return DrawString(text, StringOptions{}); }
    // Each line (split at line feeds) centred on, or ending at, the cursor x, one line below the other. Returns
    // the union of the lines' bounds; the cursor x stays, the cursor y ends one line below the last line.
    koMath::Vector DrawLinesCentered(std::string_view text, TextInstanceList* list = nullptr);
    koMath::Vector DrawLinesRightAligned(std::string_view text, TextInstanceList* list = nullptr);
    // Word-wraps the text into box (min x, min y, max x, max y) from its top left, the first line one size below
    // the top; line feeds end paragraphs. With justify, the spaces of every line broken at the box's right edge
    // widen so that the line ends at that edge; a paragraph's last line keeps its width. A word wider than the
    // box gets a line of its own. Returns (0, 0, 0, 0).
    koMath::Vector DrawWrapped(std::string_view text, koMath::Vector box, bool justify,
                               TextInstanceList* list = nullptr);
    // Adds a caller's placed characters to this frame: positions scaled by scale about the origin, then moved
    // by the offset; model scales multiplied by scale.
    void AddGlyphInstances(const TextInstanceList& list, float offsetX, float offsetY, float scale);

    InstanceBuffer* instanceBuffer = nullptr;
    GeometryFont* font = nullptr;
    float Size = 1.0f;              // text height in world units; also the monospaced cell
    float LineSpacing = 1.25f;      // line advance in multiples of the size
    float HorizontalFactor = 0.95f; // multiplies every horizontal advance
    float KerningFactor = 1.0f;     // multiplies the font's kerning
    float MonospaceBlend = 0.0f;    // 0 proportional, 1 every glyph in a cell of size x horizontal factor
    int32_t TextLayer = 100;        // draw layer of new characters
    uint32_t Color = 0xFFFFFFFF;    // colour of new characters, 0xRRGGBBAA sRGB-encoded
    uint64_t StageMask = 0;         // shader stages the draws go to
    float CursorX = 0.0f;           // world units
    float CursorY = 0.0f;

private:
    using InstanceList = std::vector<InstanceBuffer::Instance>;

    // The character's glyph, else that of the other letter case, else null.
    const GeometryFont::Glyph* FindGlyph(char character) const;
    // Places one character of model scale `scale` at the cursor.
    void Emit(char character, float scale, TextInstanceList* list);
    koMath::Vector DrawAlignedLines(std::string_view text, float alignment, TextInstanceList* list);
    // Measures word and one following space from the cursor, moving the cursor after them.
    koMath::Vector MeasureWord(std::string_view word, char previous, float* spaceWidth);

    // Per character (signed byte + 128), the instances of each layer, in ascending layer order. Lists are only
    // emptied between frames, so a steady frame allocates nothing.
    std::array<std::map<int32_t, InstanceList>, 256> slots;
    std::string wordScratch; // reused by DrawWrapped
    std::string lineScratch;
};
