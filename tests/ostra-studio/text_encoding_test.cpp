// UTF-8 and wide text: characters beyond the basic plane survive both ways whatever the width of wchar_t (UTF-16
// surrogate pairs on Windows), and malformed input becomes replacement characters.
#include "kos_text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, RoundTripsEveryPlane) {
    const std::string texts[] = {
        "plain", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC", "clef \xF0\x9D\x84\x9E!", "\xF4\x8F\xBF\xBF",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(koWideToUtf8(koUtf8ToWide(text)), text) << text;
    }
    const std::wstring clef = koUtf8ToWide("\xF0\x9D\x84\x9E");
    EXPECT_EQ(clef.size(), sizeof(wchar_t) == 2 ? 2u : 1u);
}

TEST(TextEncoding, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(koUtf8ToWide("a\xFF"), std::wstring(L"a\uFFFD"));
    EXPECT_EQ(koUtf8ToWide("\xED\xA0\x80"), std::wstring(3, L'\uFFFD')); // an encoded surrogate
    // A lone surrogate of wide text (a high one at the end, or a low one alone) is no character.
    EXPECT_EQ(koWideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(koWideToUtf8(std::wstring(1, static_cast<wchar_t>(0xDC00)) + L"x"), "\xEF\xBF\xBDx");
}

} // namespace
