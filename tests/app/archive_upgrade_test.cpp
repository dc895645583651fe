// Archive upgrade: one pass per version from an old file, nothing for current, newer or non-positive versions.
#include "app/archive_upgrade.h"

#include <gtest/gtest.h>

#include "app/serializer.h"

namespace {

// A record whose second field arrived in version 101.
struct Record {
    int32_t first = 0;
    int32_t added = -1;
    void Serialize(Serializer& archive) {
        archive.SerializeInt32(first, 0, 1000);
        Serializer::VersionGate since101(archive, 101);
        archive.SerializeInt32(added, -1, 1000);
    }
};

TEST(ArchiveUpgrade, OnePassPerVersionAndNeverForInvalidVersions) {
    struct Case {
        int32_t version;
        bool valid;
        int passes; // serialise calls before the caller's final read
    };
    constexpr int32_t kNow = Serializer::kCurrentVersion; // two serialise calls per version below it
    const Case cases[] = {{99, true, 2 * (kNow - 99)}, {101, true, 2 * (kNow - 101)}, {kNow, true, 0},
                          {kNow + 1, false, 0},        {0, false, 0},                  {-5, false, 0},
                          {1, true, 2 * (kNow - 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Serializer archive;
        archive.BeginWrite(0, c.version);
        Record stored{42, 7};
        stored.Serialize(archive);

        Record loaded;
        int calls = 0;
        const bool valid = UpgradeArchive(archive, 0, [&](Serializer& a) {
            ++calls;
            loaded.Serialize(a);
        });
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(calls, c.passes);
        if (valid) {
            EXPECT_TRUE(archive.IsReading());
            EXPECT_EQ(archive.version, Serializer::kCurrentVersion);
            Record final;
            final.Serialize(archive);
            EXPECT_EQ(final.first, 42);
            EXPECT_EQ(final.added, c.version >= 101 ? 7 : -1) << "a field newer than the file keeps its default";
        }
    }
}

TEST(ArchiveUpgrade, FailingPassStopsTheLoop) {
    Serializer archive;
    archive.BeginWrite(0, 50);
    int calls = 0;
    EXPECT_FALSE(UpgradeArchive(archive, 0, [&](Serializer& a) {
        ++calls;
        int32_t missing = 0;
        if (a.IsReading()) {
            a.SerializeInt32(missing, 0, 10); // the file is cut short: the read fails
        }
    }));
    EXPECT_EQ(calls, 2);
}

} // namespace
