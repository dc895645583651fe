// Text layout and the instanced drawing of glyphs. Main thread only.
//
// Symbols of the layout (DrawString): h the size, v = h / font scale the model scale, w the horizontal factor,
// k the kerning factor, C the monospace blend; per glyph F its width (for a space: its whole advance times the
// space scale), lb and rb its bearings, q the kerning after the previous character. From pen position E the
// glyph's origin is E + (1 - C)(q k + lb) v w + C (h w - F v) / 2, and the pen moves on to
// (1 - C)(origin + (F + rb) v w) + C (E + h w): proportional at C = 0, a fixed cell of h w at C = 1.
#include "graphics/geometry_text_renderer.h"

#include "app/game_application.h"
#include "graphics/shaders.h"
#include "model_asset.h"

#include <algorithm>
#include <cfloat>

namespace {

int GlyphSlotOf(char character) {
    return static_cast<signed char>(character) + 128;
}

// Calls visit for each piece of text between separators (an empty text is one empty piece).
template <typename Visit> void ForEachPiece(std::string_view text, char separator, Visit&& visit) {
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 1;
    }
}

void Include(koMath::Vector* bounds, float x, float y) {
    bounds->x = std::min(bounds->x, x);
    bounds->y = std::min(bounds->y, y);
    bounds->z = std::max(bounds->z, x);
    bounds->w = std::max(bounds->w, y);
}

} // namespace

void GeometryTextRenderer::Initialize(GeometryFont* newFont, InstanceBuffer* newInstanceBuffer, uint64_t newStageMask) {
    font = newFont;
    instanceBuffer = newInstanceBuffer;
    StageMask = newStageMask;
    for (auto& slot : slots) {
        slot.clear();
    }
}

void GeometryTextRenderer::BeginFrame() {
    for (auto& slot : slots) {
        for (auto& [layer, list] : slot) {
            list.clear();
        }
    }
    CursorX = 0.0f;
    CursorY = 0.0f;
}

const GeometryFont::Glyph* GeometryTextRenderer::FindGlyph(char character) const {
    const GeometryFont::Glyph* glyph = font->GetGlyph(character);
    if (glyph == nullptr && character >= 'A' && character <= 'Z') {
        glyph = font->GetGlyph(static_cast<char>(character - 'A' + 'a'));
    } else if (glyph == nullptr && character >= 'a' && character <= 'z') {
        glyph = font->GetGlyph(static_cast<char>(character - 'a' + 'A'));
    }
    return glyph;
}

void GeometryTextRenderer::Emit(char character, float scale, TextInstanceList* list) {
    if (list != nullptr) {
        list->items.push_back({CursorX, CursorY, Color, scale,
                               static_cast<int16_t>(static_cast<signed char>(character)),
                               static_cast<uint16_t>(std::clamp<int32_t>(TextLayer, 0, UINT16_MAX))});
    } else {
        slots[GlyphSlotOf(character)][TextLayer].push_back({CursorX, CursorY, scale, Color});
    }
}

koMath::Vector GeometryTextRenderer::DrawString(std::string_view text, const StringOptions& options) {
    koMath::Vector bounds = {CursorX, CursorY, CursorX, CursorY + Size};
    if (font == nullptr) {
        return bounds;
    }
    const float h = Size;
    const float v = h / font->GetScale();
    const float w = HorizontalFactor;
    const float k = KerningFactor;
    const float c = MonospaceBlend;
    const float xStart = CursorX;
    char previous = options.previous;
    float spaces = 0.0f; // widths of the spaces since the last addition to the sum
    for (const char ch : text) {
        if (ch == '\n') {
            CursorX = xStart;
            CursorY -= LineSpacing * h;
            previous = 0;
        }
        const GeometryFont::Glyph* glyph = FindGlyph(ch);
        if (glyph == nullptr) {
            continue;
        }
        const float f =
            (ch == ' ') ? (glyph->width + glyph->leftBearing + glyph->rightBearing) * options.spaceScale : glyph->width;
        const float e = CursorX;
        const float d = CursorY;
        const float q = font->GetKerning(previous, ch);
        CursorX += (1.0f - c) * (q * k + glyph->leftBearing) * v * w + c * (0.5f * h * w - 0.5f * f * v);
        if (glyph->model != nullptr && options.emit) {
            Emit(ch, v, options.list);
        }
        CursorX = (1.0f - c) * (CursorX + (f + glyph->rightBearing) * v * w) + c * (e + w * h);

        if (options.boxIndex != nullptr && (ch == '{' || ch == '}')) {
            int32_t& index = *options.boxIndex;
            if (index >= 0 && static_cast<size_t>(index) < options.boxes.size()) {
                koMath::Vector& box = options.boxes[index];
                if (ch == '{') {
                    box = {CursorX, CursorY, CursorX, CursorY + h};
                } else {
                    Include(&box, e, d);
                    ++index;
                }
            }
        }
        if (ch == ' ') {
            spaces += f * v * w;
        } else {
            Include(&bounds, CursorX, CursorY);
        }
        previous = ch;
        if (!(options.holdTrailingSpaces && ch == ' ')) {
            if (options.spaceWidthSum != nullptr) {
                *options.spaceWidthSum += spaces;
            }
            spaces = 0.0f;
        }
    }
    return bounds;
}

koMath::Vector GeometryTextRenderer::DrawAlignedLines(std::string_view text, float alignment, TextInstanceList* list) {
    koMath::Vector result = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    const float x = CursorX;
    ForEachPiece(text, '\n', [&](std::string_view line) {
        const float y = CursorY;
        StringOptions measure;
        measure.emit = false;
        measure.holdTrailingSpaces = true;
        const koMath::Vector measured = DrawString(line, measure);
        CursorX = x - alignment * (measured.z - measured.x);
        CursorY = y;
        StringOptions layout;
        layout.list = list;
        const koMath::Vector bounds = DrawString(line, layout);
        Include(&result, bounds.x, bounds.y);
        Include(&result, bounds.z, bounds.w);
        CursorX = x;
        CursorY = y - LineSpacing * Size;
    });
    return result;
}

koMath::Vector GeometryTextRenderer::DrawLinesCentered(std::string_view text, TextInstanceList* list) {
    return DrawAlignedLines(text, 0.5f, list);
}

koMath::Vector GeometryTextRenderer::DrawLinesRightAligned(std::string_view text, TextInstanceList* list) {
    return DrawAlignedLines(text, 1.0f, list);
}

koMath::Vector GeometryTextRenderer::MeasureWord(std::string_view word, char previous, float* spaceWidth) {
    wordScratch.assign(word);
    wordScratch.push_back(' ');
    StringOptions measure;
    measure.previous = previous;
    measure.emit = false;
    measure.spaceWidthSum = spaceWidth;
    return DrawString(wordScratch, measure);
}

// A pending line collects words while they fit. Its width W runs from the box's left edge to the right edge of
// its last visible word; B sums the widths of the spaces before that word. Stretching every space by the factor
// (x1 - x0 - W) / B + 1 adds exactly x1 - x0 - W, so the line then ends at the box's right edge.
koMath::Vector GeometryTextRenderer::DrawWrapped(std::string_view text, koMath::Vector box, bool justify,
                                                 TextInstanceList* list) {
    const float x0 = box.x;
    const float x1 = box.z;
    CursorX = x0;
    CursorY = box.w - Size;
    // Lays the pending line out from the box's left edge on the cursor's line (it holds no line feed).
    auto layOutLine = [&](float spaceScale) {
        CursorX = x0;
        StringOptions layout;
        layout.spaceScale = spaceScale;
        layout.list = list;
        DrawString(lineScratch, layout);
    };
    ForEachPiece(text, '\n', [&](std::string_view paragraph) {
        lineScratch.clear();
        float lineRight = x0;     // right edge of the pending line's last visible word
        float innerSpaces = 0.0f; // B
        float openSpaces = 0.0f;  // widths of the spaces after the last visible word
        ForEachPiece(paragraph, ' ', [&](std::string_view word) {
            const float y = CursorY;
            float wordSpace = 0.0f;
            koMath::Vector measured = MeasureWord(word, lineScratch.empty() ? 0 : ' ', &wordSpace);
            const bool visible = measured.z > measured.x;
            if (visible && x1 <= measured.z && !lineScratch.empty()) {
                const float lineWidth = lineRight - x0; // W
                layOutLine((justify && innerSpaces > 0.0f) ? (x1 - x0 - lineWidth) / innerSpaces + 1.0f : 1.0f);
                lineScratch.clear();
                innerSpaces = 0.0f;
                openSpaces = 0.0f;
                // The word starts the next line, measured again without the space before it.
                CursorX = x0;
                CursorY = y - LineSpacing * Size;
                wordSpace = 0.0f;
                measured = MeasureWord(word, 0, &wordSpace);
            }
            if (visible) {
                innerSpaces += openSpaces;
                openSpaces = 0.0f;
                lineRight = measured.z;
            }
            openSpaces += wordSpace;
            lineScratch.append(word);
            lineScratch.push_back(' ');
        });
        if (!lineScratch.empty()) {
            layOutLine(1.0f);
        }
        CursorX = x0;
        CursorY -= LineSpacing * Size;
    });
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

void GeometryTextRenderer::AddGlyphInstances(const TextInstanceList& list, float offsetX, float offsetY, float scale) {
    for (const GlyphInstance& item : list.items) {
        slots[GlyphSlotOf(static_cast<char>(item.character))][item.layer].push_back(
            {scale * item.x + offsetX, scale * item.y + offsetY, scale * item.scale, item.color});
    }
}

void GeometryTextRenderer::LateRender() {
    if (app == nullptr || font == nullptr || instanceBuffer == nullptr) {
        return;
    }
    Shaders& shaders = app->shaders;
    shaders.ResetObjectState();
    shaders.SetModeC(1.0f);
    for (int slot = 0; slot < static_cast<int>(slots.size()); ++slot) {
        if (slots[slot].empty()) {
            continue;
        }
        // A character without a glyph model (or one never uploaded) draws nothing.
        const GeometryFont::Glyph* glyph = FindGlyph(static_cast<char>(slot - 128));
        const obasic::ModelAsset* model = (glyph != nullptr) ? glyph->model : nullptr;
        if (model == nullptr || model->indexBuffer == nullptr || model->vertexBuffer == nullptr) {
            continue;
        }
        for (const auto& [layer, list] : slots[slot]) {
            int64_t granted = 0;
            int64_t first = 0;
            InstanceBuffer::Instance* out =
                instanceBuffer->Reserve(static_cast<int64_t>(list.size()), &granted, &first);
            if (out == nullptr) {
                continue;
            }
            std::copy_n(list.begin(), granted, out);
            app->engine.DrawGenericInstanced(
                StageMask, model->indexBuffer, model->vertexBuffer, instanceBuffer->GetGpuBuffer(),
                shaders.instancedProgram, shaders.instancedLayout, static_cast<uint32_t>(model->vertexSize),
                sizeof(InstanceBuffer::Instance), static_cast<uint32_t>(model->baseIndex),
                static_cast<uint32_t>(model->baseVertex), static_cast<uint32_t>(model->faceCount),
                static_cast<uint32_t>(granted), static_cast<uint32_t>(first), true, layer);
        }
    }
}
