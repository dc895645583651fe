// The engine font: reading a TrueType file whole and rasterising its printable ASCII glyphs into one alpha
// atlas. Main thread only. The one home of the stb_truetype and stb_rect_pack implementations.
#include "font.h"

#include "kos_device.h"
#include "kos_error_system.h"
#include "kos_file.h"
#include "kos_text_encoding.h"
#include "ostra_engine.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <memory>
#include <new>
#include <vector>

namespace {
// LoadFont runs one path from file to finished font: it checks its arguments, reads the file into
// memory, has TablesFitInside accept the table directory before stb_truetype parses it, packs the
// glyphs into a square buffer of one byte per pixel and uploads that through the device. The
// packing records then become quads and advances, which GetGlyph looks up by character code. File
// data and pixel buffer are local and go away on return; the Font keeps the texture and the glyph
// measures. The engine's device must exist before a font can be loaded.
constexpr const char* kFontSourceFile = "font";
constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 96;
constexpr int kGlyphPadding = 16; // px kept free around every glyph
constexpr int32_t kMaxAtlasSize = 8192;
constexpr size_t kOffsetTableSize = 12; // bytes before the table directory
constexpr size_t kTableRecordSize = 16; // bytes per directory entry

uint32_t ReadBigEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// Whether the font's table directory, and every table it lists, lies inside the data. stb_truetype reads
// them without bounds checks.
bool TablesFitInside(const std::vector<unsigned char>& data, int fontOffset) {
    const size_t size = data.size();
    const auto start = static_cast<size_t>(fontOffset);
    if (start > size || size - start < kOffsetTableSize) {
        return false;
    }
    const uint32_t tableCount = ReadBigEndian(&data[start + 4], 2);
    // Dividing the room left by the record size gives the most records that fit: 300 bytes at
    // offset 0 hold (300 - 12) / 16 = 18, so a count of 19 is refused. The subtraction cannot
    // wrap, since the first check left at least 12 bytes after start.
    if (tableCount == 0 || (size - start - kOffsetTableSize) / kTableRecordSize < tableCount) {
        return false;
    }
    for (uint32_t i = 0; i < tableCount; ++i) {
        const unsigned char* record = &data[start + kOffsetTableSize + kTableRecordSize * i];
        const uint64_t offset = ReadBigEndian(record + 8, 4);
        const uint64_t length = ReadBigEndian(record + 12, 4);
        // Table offsets count from the start of the data, even for a font inside a collection, so
        // start is not added. The 64-bit sum cannot wrap: offset 0xFFFFFFF0 with length 0x20 gives
        // 0x100000010 and is refused, where 32 bits would give 0x10 and pass.
        if (offset + length > size) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace obasic {

const Glyph* Font::GetGlyph(int code) const {
    // With firstCode 32 and 96 glyphs, codes 32 to 127 are found: 'A' (65) is entry 33, while 31
    // and 128 give null, which callers must expect.
    if (code < firstCode || code >= firstCode + glyphCount) {
        return nullptr;
    }
    return &glyphs[static_cast<size_t>(code - firstCode)];
}

} // namespace obasic

int OstraEngine::LoadFont(obasic::Font** font, const wchar_t* path, int32_t atlasSize, float pixelHeight) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    // Written as !(x > 0) so that a NaN height is refused too. The size limit bounds the buffer at
    // 8192 * 8192 bytes, 64 MiB.
    if (font == nullptr || path == nullptr || atlasSize <= 0 || atlasSize > kMaxAtlasSize || !(pixelHeight > 0.0f)) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, nullptr, kFontSourceFile);
    }
    koFile file;
    int code = file.Open(koWideToUtf8(path), koFile::kRead | koFile::kBinary);
    if (code != koResult::kSuccess) {
        return code;
    }
    const int32_t length = file.GetFileLength();
    if (length <= 0) {
        return errors.RaiseError(koResult::kOpenFileFailed, __LINE__, nullptr, kFontSourceFile, "font file unreadable");
    }
    std::vector<unsigned char> data(static_cast<size_t>(length));
    if (file.ReadFileToBuffer(data.data()) != length) {
        return errors.RaiseError(koResult::kOpenFileFailed, __LINE__, nullptr, kFontSourceFile, "font file cut short");
    }
    file.Close();

    // stb_truetype trusts the tables it reads; refuse a file whose tables do not fit in it or do not parse.
    stbtt_fontinfo info;
    // For a font collection stb_truetype reads the first font's offset from bytes 12 to 15, hence
    // the 16 bytes required. A single font gives 0, unknown data -1.
    const int offset = (data.size() >= kOffsetTableSize + 4) ? stbtt_GetFontOffsetForIndex(data.data(), 0) : -1;
    if (offset < 0 || !TablesFitInside(data, offset) || stbtt_InitFont(&info, data.data(), offset) == 0) {
        return errors.RaiseError(koResult::kInvalidState, __LINE__, nullptr, kFontSourceFile, "not a TrueType font");
    }

    const size_t atlasBytes = static_cast<size_t>(atlasSize) * static_cast<size_t>(atlasSize);
    std::unique_ptr<uint8_t[]> atlas(new (std::nothrow) uint8_t[atlasBytes]());
    if (atlas == nullptr) {
        return errors.RaiseError(koResult::kOutOfMemory, __LINE__, nullptr, kFontSourceFile);
    }
    // Zeroed because stb_truetype leaves the record of a glyph it could not place untouched; such
    // a glyph then gets an empty quad and no advance.
    stbtt_packedchar packed[kGlyphCount] = {};
    stbtt_pack_context context;
    if (stbtt_PackBegin(&context, atlas.get(), atlasSize, atlasSize, atlasSize, kGlyphPadding, nullptr) == 0) {
        return errors.RaiseError(koResult::kOutOfMemory, __LINE__, nullptr, kFontSourceFile);
    }
    stbtt_PackSetOversampling(&context, 1, 1);
    stbtt_PackFontRange(&context, data.data(), 0, pixelHeight, kFirstCode, kGlyphCount, packed);
    stbtt_PackEnd(&context);

    auto* created = new (std::nothrow) obasic::Font();
    if (created == nullptr) {
        return errors.RaiseError(koResult::kOutOfMemory, __LINE__, nullptr, kFontSourceFile);
    }
    *font = created;
    if (device == nullptr) {
        return errors.RaiseError(koResult::kDeviceNotInitialized, __LINE__, nullptr, kFontSourceFile);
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
        // The pen starts at 0 for each glyph, so the quad is relative to the pen position and penX
        // ends up as the advance. Texture coordinates are fractions of the atlas: pixel 256 of
        // 1024 is 0.25.
        float penX = 0.0f;
        float penY = 0.0f;
        stbtt_aligned_quad quad;
        stbtt_GetPackedQuad(packed, atlasSize, atlasSize, i, &penX, &penY, &quad, 1);
        created->glyphs[static_cast<size_t>(i)] = {quad.x0, quad.y0, quad.x1, quad.y1, quad.s0,
                                                   quad.t0, quad.s1, quad.t1, penX};
    }
    return koResult::kSuccess;
}
