// The letter table: which ids it holds, the wording each variant picks, and text the game fonts can draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "campaign_ui/letter_contents.h"
#include "graphics/font_tables.h"

namespace campaign_ui {
namespace {

constexpr const char* kPlaceholderBody = "<temporary text>"; // the weather office's unused drought advisory
// 3072 is 6 * 512, the first letter of sender 6.
constexpr int32_t kPlaceholderId = 3072;

// Relies on the lookup always setting the place it is given, to an empty text for an id it does
// not hold; a null pointer could not be turned into a std::string.
std::string Title(int32_t id, int32_t variant) {
    const char* title = nullptr;
    GetLetterContent(id, variant, &title, nullptr);
    return title;
}

std::string Body(int32_t id, int32_t variant) {
    const char* body = nullptr;
    GetLetterContent(id, variant, nullptr, &body);
    return body;
}

// Whether every byte of text has a glyph in the fonts, or is a line break.
bool FontCanDraw(const std::string& text) {
    // The byte is made unsigned before the search, because where char is signed a code above 127
    // would be negative and match no glyph.
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<uint8_t>(c);
        return byte == '\n' || std::find(kGlyphCodes.begin(), kGlyphCodes.end(), byte) != kGlyphCodes.end();
    });
}

TEST(LetterContents, HoldsExactlyTheSendersLetters) {
    struct Range {
        int32_t sender, count;
    };
    // An id holds its sender above the low nine bits and the letter's index in them, so 513 is
    // sender 1, index 1. Each sender's indices run from 0 without gaps, and the counts add up to
    // the 125 checked at the end.
    const Range ranges[] = {{1, 46}, {2, 41}, {3, 17}, {4, 4}, {5, 7}, {6, 6}, {7, 2}, {8, 2}};
    int32_t held = 0;
    for (int32_t id = -1; id <= 8192; ++id) {
        const int32_t sender = id >> 9;
        const int32_t index = id & 511;
        const bool expected = std::any_of(std::begin(ranges), std::end(ranges), [&](const Range& r) {
            return id > 0 && r.sender == sender && index < r.count;
        });
        ASSERT_EQ(HasLetterContent(id), expected) << id;
        held += expected ? 1 : 0;
        if (!expected) {
            EXPECT_EQ(Title(id, 0), "") << id;
            EXPECT_EQ(Body(id, 0), "") << id;
            EXPECT_EQ(LetterWordingCount(id), 0);
        }
    }
    EXPECT_EQ(held, 125);
}

TEST(LetterContents, EveryWordingIsWrittenInTheFontsBytes) {
    int32_t wordings = 0;
    // All 16 variants are tried for each id, since several variants share a wording and the count
    // does not tell which ones. The total of 139 is 125 letters plus 14 further wordings.
    for (int32_t id = 1; id <= kLetterIdMask; ++id) {
        const int32_t count = LetterWordingCount(id);
        wordings += count;
        for (int32_t variant = 0; variant < 16; ++variant) {
            const std::string title = Title(id, variant);
            const std::string body = Body(id, variant);
            // Ids without a letter have still gone through both lookups above, which must cope
            // with them, but have no text to check.
            if (count == 0) {
                continue;
            }
            EXPECT_FALSE(title.empty()) << id;
            // The title stands on the single "Re:" line of a composed letter, so a break would
            // split that line.
            EXPECT_EQ(title.find('\n'), std::string::npos) << id;
            EXPECT_TRUE(FontCanDraw(title)) << id << ": " << title;
            EXPECT_TRUE(FontCanDraw(body)) << id << " variant " << variant;
            // The placeholder is too short for the checks below, so it leaves here, after its
            // title and glyphs were checked like the others.
            if (id == kPlaceholderId) {
                EXPECT_EQ(body, kPlaceholderBody);
                continue;
            }
            EXPECT_GT(body.size(), 80u) << id; // a few sentences, not a stub
            EXPECT_NE(body, kPlaceholderBody) << id;
            // Paragraphs are separated by exactly one empty line; no stray breaks or spaces at the ends.
            EXPECT_EQ(body.find("\n\n\n"), std::string::npos) << id;
            // Each step jumps over two characters, so a proper pair is seen once. A lone break
            // shows up as a break followed by a letter, and runs of three were ruled out just
            // above.
            for (size_t at = body.find('\n'); at != std::string::npos; at = body.find('\n', at + 2)) {
                EXPECT_EQ(body.compare(at, 2, "\n\n"), 0) << id << " has a single line break";
            }
            EXPECT_NE(body.front(), ' ') << id;
            EXPECT_NE(body.back(), ' ') << id;
            EXPECT_NE(body.back(), '\n') << id;
        }
    }
    EXPECT_EQ(wordings, 139);
}

TEST(LetterContents, VariantPicksTheWording) {
    struct Case {
        int32_t id, variant;
        const char* title;
    };
    // Most cases sit on both sides of a switch: 514 changes its title between 3 and 4 and again
    // between 11 and 12.
    const Case cases[] = {
        {514, 3, "Was there an earthquake??"},
        {514, 4, "What was that??"},
        {514, 11, "Not again..."},
        {514, 12, "Feodor..."},
        {1032, 7, "Safety first"},
        {1032, 8, "Not everyone is cut out for this"},
        {1032, 11, "Not everyone is cut out for this"},
        {1032, 15, "That boiler was brand new!"},
        {537, 7, "Our debt is out of control!"},
        {537, 8, "Cogsbury is sinking"},
        {4097, 0, "I see him"},
        {4097, 15, "Beware of dog"},
        {3584, 9, "Welcome traveller!"},
        {3072, 0, "Drought Advisory"},
        {514, 16 + 4, "What was that??"}, // only the variant's four bits count
    };
    // The last case passes 20, whose low four bits are 4, so it must give the same title as
    // variant 4.
    for (const Case& c : cases) {
        EXPECT_EQ(Title(c.id, c.variant), c.title) << c.id << " variant " << c.variant;
    }

    // One title, two bodies: the second body from variant 8 on.
    for (int32_t v = 0; v < 16; ++v) {
        EXPECT_EQ(Title(512, v), "Welcome to Cogsbury!");
        EXPECT_EQ(Body(512, v), Body(512, v < 8 ? 0 : 8));
        EXPECT_EQ(Body(1544, v), Body(1544, v < 8 ? 0 : v < 12 ? 8 : 12));
    }
    // The loop would also pass if every variant had the same body, so the wordings must be shown
    // to differ as well.
    EXPECT_NE(Body(512, 0), Body(512, 8));
    EXPECT_NE(Body(1544, 0), Body(1544, 8));
    EXPECT_NE(Body(1544, 8), Body(1544, 12));
    EXPECT_EQ(LetterWordingCount(1544), 3);

    // Asking for the title only leaves the body place alone.
    const char* title = nullptr;
    const char* body = "untouched";
    GetLetterContent(513, 0, &title, nullptr);
    EXPECT_STREQ(title, "Sorry about the mess...");
    EXPECT_STREQ(body, "untouched");
}

TEST(LetterContents, ResponseTypes) {
    // The walk includes ids that hold no letter; they ask for no answer, like most letters. The
    // difficulty is asked for by 3584, the first letter of sender 7.
    for (int32_t id = 0; id <= kLetterIdMask; ++id) {
        int32_t expected = kResponseNone;
        if (id == 528) {
            expected = kResponseAcceptReject;
        } else if (id == 544 || id == 546) {
            expected = kResponseReady;
        } else if (id == 3584) {
            expected = kResponseDifficulty;
        }
        EXPECT_EQ(LetterResponseType(id), expected) << id;
    }
}

} // namespace
} // namespace campaign_ui
