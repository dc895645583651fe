// The engine font: reading a TrueType file whole and rasterising its printable ASCII glyphs into one alpha
// atlas. Main thread only. The one home of the stb_truetype and stb_rect_pack implementations.
#include "font.h"

#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_file.h"
#include "ostra_engine.h"
#include "path.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <memory>
#include <new>
#include <vector>

namespace {
constexpr const char* kSourceFile = "font";
constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 96;
constexpr int kGlyphPadding = 16;     // px kept free around every glyph
constexpr int32_t kMaxAtlasSize = 8192;
} // namespace

namespace obasic {

const Glyph* Font::GetGlyph(int code) const {
    if (code < firstCode || code >= firstCode + glyphCount) {
        return nullptr;
    }
    return &glyphs[static_cast<size_t>(code - firstCode)];
}

} // namespace obasic

int OstraEngine::LoadFont(obasic::Font** font, const wchar_t* path, int32_t atlasSize, float pixelHeight) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (font == nullptr || path == nullptr || atlasSize <= 0 || atlasSize > kMaxAtlasSize || !(pixelHeight > 0.0f)) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, nullptr, kSourceFile);
    }
    koFile file;
    int code = file.Open(obasic::WideToUtf8(path), koFile::kRead | koFile::kBinary);
    if (code != koResult::kSuccess) {
        return code;
    }
    const int32_t length = file.GetFileLength();
    if (length <= 0) {
        return errors.RaiseError(koResult::kOpenFileFailed, __LINE__, nullptr, kSourceFile, "font file unreadable");
    }
    std::vector<unsigned char> data(static_cast<size_t>(length));
    if (file.ReadFileToBuffer(data.data()) != length) {
        return errors.RaiseError(koResult::kOpenFileFailed, __LINE__, nullptr, kSourceFile, "font file cut short");
    }
    file.Close();

    // stb_truetype trusts the tables it reads; refuse anything that does not even parse as a font.
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || stbtt_InitFont(&info, data.data(), offset) == 0) {
        return errors.RaiseError(koResult::kInvalidState, __LINE__, nullptr, kSourceFile, "not a TrueType font");
    }

    const size_t atlasBytes = static_cast<size_t>(atlasSize) * static_cast<size_t>(atlasSize);
    std::unique_ptr<uint8_t[]> atlas(new (std::nothrow) uint8_t[atlasBytes]());
    if (atlas == nullptr) {
        return errors.RaiseError(koResult::kOutOfMemory, __LINE__, nullptr, kSourceFile);
    }
    stbtt_packedchar packed[kGlyphCount] = {};
    stbtt_pack_context context;
    if (stbtt_PackBegin(&context, atlas.get(), atlasSize, atlasSize, atlasSize, kGlyphPadding, nullptr) == 0) {
        return errors.RaiseError(koResult::kOutOfMemory, __LINE__, nullptr, kSourceFile);
    }
    stbtt_PackSetOversampling(&context, 1, 1);
    stbtt_PackFontRange(&context, data.data(), 0, pixelHeight, kFirstCode, kGlyphCount, packed);
    stbtt_PackEnd(&context);

    auto* created = new (std::nothrow) obasic::Font();
    if (created == nullptr) {
        return errors.RaiseError(koResult::kOutOfMemory, __LINE__, nullptr, kSourceFile);
    }
    *font = created;
    if (device == nullptr) {
        return errors.RaiseError(koResult::kDeviceNotInitialized, __LINE__, nullptr, kSourceFile);
    }
    code = device->CreateAlphaTexture(&created->texture, atlasSize, atlasSize, atlas.get());
    if (code != koResult::kSuccess) {
        return code;
    }
    created->size = pixelHeight;
    created->firstCode = kFirstCode;
    created->glyphCount = kGlyphCount;
    created->glyphs.resize(kGlyphCount);
    for (int i = 0; i < kGlyphCount; ++i) {
        float penX = 0.0f;
        float penY = 0.0f;
        stbtt_aligned_quad quad;
        stbtt_GetPackedQuad(packed, atlasSize, atlasSize, i, &penX, &penY, &quad, 1);
        created->glyphs[static_cast<size_t>(i)] = {quad.x0, quad.y0, quad.x1, quad.y1, quad.s0,
                                                   quad.t0, quad.s1, quad.t1, penX};
    }
    return koResult::kSuccess;
}
