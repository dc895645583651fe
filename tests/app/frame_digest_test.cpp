// The frame digest tells frames apart by every byte they draw, and keeps equal frames equal.
#include "app/frame_digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint64_t DigestOf(const std::vector<std::string>& parts) {
    FrameDigest digest;
    for (const std::string& part : parts) {
        digest.Add(part.data(), part.size());
    }
    return digest.Value();
}

TEST(FrameDigest, EqualInputGivesEqualDigests) {
    const std::string vertices(4000, '\x11');
    EXPECT_EQ(DigestOf({vertices, "calls"}), DigestOf({vertices, "calls"}));
}

TEST(FrameDigest, AnyChangedByteOrSplitChangesTheDigest) {
    std::string vertices(4003, '\0'); // not a whole number of words: the tail counts too
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = static_cast<char>(i * 7);
    }
    const uint64_t reference = DigestOf({vertices});
    for (size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{2500}, vertices.size() - 1}) {
        std::string changed = vertices;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_NE(DigestOf({changed}), reference) << "a flipped bit at byte " << at;
    }
    struct Case {
        std::vector<std::string> a;
        std::vector<std::string> b;
    };
    const Case cases[] = {
        {{"ab", ""}, {"a", "b"}},                     // the same bytes split differently (a moved draw)
        {{"abc"}, {"abc", ""}},                       // an empty part (a layer with no calls)
        {{std::string(8, '\0')}, {std::string(9, '\0')}}, // zero bytes of another length
        {{"first", "second"}, {"second", "first"}},   // the same parts in another order
    };
    for (const Case& c : cases) {
        EXPECT_NE(DigestOf(c.a), DigestOf(c.b));
    }
}

TEST(FrameDigest, AddValueReadsTheValuesBytes) {
    const float screen[4] = {0.25f, 0.5f, 1.0f, 2.0f};
    FrameDigest byValue;
    byValue.AddValue(screen);
    FrameDigest byBytes;
    byBytes.Add(screen, sizeof screen);
    EXPECT_EQ(byValue.Value(), byBytes.Value());
    float dimmer[4];
    std::memcpy(dimmer, screen, sizeof screen);
    dimmer[3] = 1.999f;
    FrameDigest changed;
    changed.AddValue(dimmer);
    EXPECT_NE(changed.Value(), byValue.Value());
}

} // namespace
