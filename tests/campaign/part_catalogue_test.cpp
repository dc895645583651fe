// The part catalogue's texts are game text: single bytes of the fonts' character set, where the degree sign is
// the byte 0xB0. A UTF-8 sequence in them (a lead byte 0xC2-0xF4 followed by a continuation byte) would draw as
// two wrong glyphs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "campaign/part_catalogue.h"

namespace campaign {
namespace {

bool HasUtf8Sequence(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const auto next = static_cast<uint8_t>(text[i + 1]);
        if (lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF) {
            return true;
        }
    }
    return false;
}

TEST(PartCatalogueTest, TextsAreSingleByteGameText) {
    for (int32_t part = 0; part < kPartCount; ++part) {
        const PartCatalogueEntry& entry = PartCatalogue(part);
        EXPECT_FALSE(HasUtf8Sequence(entry.name)) << part;
        for (int32_t level = 0; level < kPartLevelSlots; ++level) {
            EXPECT_FALSE(HasUtf8Sequence(entry.levelNames[level])) << part << " level " << level;
            EXPECT_FALSE(HasUtf8Sequence(entry.levelTexts[level])) << part << " level " << level;
        }
    }
    for (int32_t i = 0; i < kConditionCount; ++i) {
        EXPECT_FALSE(HasUtf8Sequence(PartCondition(i).label)) << i;
    }
    EXPECT_NE(PartCondition(4).label.find("50 \xB0"
                                          "C"),
              std::string_view::npos);
}

} // namespace
} // namespace campaign
