// The campaign's two records and their channel: blending between time stamps, the input record's saved form
// across file versions, and the channel's reads and its limit of pending records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/serializer.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/generator_dlc_input.h"
#include "campaign/generator_dlc_snapshot.h"

namespace campaign {
namespace {

// The two ends of the price scale. Expected values are worked out from them, so most of the price
// checks follow if the scale changes.
constexpr double kMinPrice = GeneratorDlcInput::kMinimumPrice;
constexpr double kMaxPrice = GeneratorDlcInput::kMaximumPrice;

// ---------------------------------------------------------------------------------------------------------------
// Interpolation
// ---------------------------------------------------------------------------------------------------------------

TEST(GeneratorDlcInput, BlendsEngagementsAndPricesAndTakesTheRestFromTheNearerRecord) {
    // The engagements run from 0 to 1, so the blended value equals x. The gears and flags differ
    // between the records, which shows which one supplied the rest.
    GeneratorDlcInput a;
    GeneratorDlcInput b;
    a.rangeEngagement = 0.0;
    b.rangeEngagement = 1.0;
    a.pricePremium = -1.0;
    b.pricePremium = 1.0;
    a.rangeGear = 2;
    b.rangeGear = 5;
    a.fastTime = 0;
    b.fastTime = 1;
    b.seenPartLevels[14] = 3;

    struct Case {
        double x;
        double engagement;
        double premium;
        int32_t gear;
        uint8_t fastTime;
    };
    // At 0.25 the premium is -1 + 0.25 * 2 = -0.5 and the gear still comes from the earlier
    // record. At 0.5 the tie goes to the later one.
    for (const Case c : {Case{0.0, 0.0, -1.0, 2, 0}, Case{0.25, 0.25, -0.5, 2, 0}, Case{0.5, 0.5, 0.0, 5, 1},
                         Case{1.0, 1.0, 1.0, 5, 1}}) {
        SCOPED_TRACE(c.x);
        GeneratorDlcInput out;
        GeneratorDlcInput::Interpolate(c.x, a, b, &out);
        EXPECT_DOUBLE_EQ(out.rangeEngagement, c.engagement);
        EXPECT_DOUBLE_EQ(out.pricePremium, c.premium);
        EXPECT_EQ(out.rangeGear, c.gear) << "x = 0.5 already takes the later record";
        EXPECT_EQ(out.fastTime, c.fastTime);
        EXPECT_EQ(out.seenPartLevels[14], c.x >= 0.5 ? 3 : a.seenPartLevels[14]);
    }

    // The output may be one of the inputs.
    GeneratorDlcInput::Interpolate(0.75, a, b, &a);
    // The record started at 0 and -1, so 0.75 and 0.5 show that its old values were read before
    // they were overwritten. Copying the nearer record into the output before blending would lose
    // them.
    EXPECT_DOUBLE_EQ(a.rangeEngagement, 0.75);
    EXPECT_DOUBLE_EQ(a.pricePremium, 0.5);
    EXPECT_EQ(a.rangeGear, 5);
}

// Builds a record from two numbers: v goes into the doubles, n into the counts, flags and list
// lengths. Two such records then differ in each field the test looks at.
GeneratorDlcSnapshot SnapshotWith(double v, int32_t n) {
    GeneratorDlcSnapshot s;
    s.generatorSpeed = v;
    s.runOutForecast = 100.0 * v;
    s.marketPrice = v;
    s.difficulty = n;
    // Odd and even n give opposite flags, so neighbouring values such as 1 and 2 can be told apart
    // by them.
    s.tripped = n % 2 != 0;
    s.statistics.poweredTime = v;
    s.crankPose.angle = v;
    s.converter.outputVoltage = v;
    s.converter.outputPower = v;
    s.converter.converting = static_cast<uint8_t>(n);
    s.cables[2].connected = n % 2 != 0;
    s.cables[2].health = v;
    // The length and the contents of the list both depend on n, so a list taken from the wrong
    // record shows up either way.
    s.letters.assign(static_cast<size_t>(n), Letter(static_cast<uint64_t>(n)));
    s.tasks.assign(static_cast<size_t>(n), TaskListEntry{"task", n, 0, 0, 0});
    return s;
}

TEST(GeneratorDlcSnapshot, LerpFieldsBlendAndEverythingElseIncludingTheListsComesFromTheNearerRecord) {
    const GeneratorDlcSnapshot a = SnapshotWith(0.0, 1);
    const GeneratorDlcSnapshot b = SnapshotWith(1.0, 2);
    for (const double x : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(x);
        // Same tie rule as for the input record: exactly halfway counts as nearer to the later
        // one.
        const GeneratorDlcSnapshot& nearer = x >= 0.5 ? b : a;
        GeneratorDlcSnapshot out;
        GeneratorDlcSnapshot::Interpolate(x, a, b, &out);
        // Blended.
        EXPECT_DOUBLE_EQ(out.generatorSpeed, x);
        EXPECT_DOUBLE_EQ(out.runOutForecast, 100.0 * x);
        EXPECT_DOUBLE_EQ(out.crankPose.angle, x);
        EXPECT_DOUBLE_EQ(out.converter.outputVoltage, x);
        EXPECT_DOUBLE_EQ(out.cables[2].health, x);
        // Nearer.
        EXPECT_EQ(out.marketPrice, nearer.marketPrice);
        EXPECT_EQ(out.difficulty, nearer.difficulty);
        EXPECT_EQ(out.tripped, nearer.tripped);
        EXPECT_EQ(out.statistics.poweredTime, nearer.statistics.poweredTime);
        // The converter is split field by field: its voltage is blended above while its power is
        // copied. A new field in a nested record therefore needs its own decision.
        EXPECT_EQ(out.converter.outputPower, nearer.converter.outputPower);
        EXPECT_EQ(out.converter.converting, nearer.converter.converting);
        EXPECT_EQ(out.cables[2].connected, nearer.cables[2].connected);
        EXPECT_EQ(out.letters, nearer.letters);
        // The sizes must match and be non-zero before back() is used, as back() on an empty list
        // is undefined.
        ASSERT_EQ(out.tasks.size(), nearer.tasks.size());
        EXPECT_EQ(out.tasks.back().id, nearer.tasks.back().id);
    }

    // Blending into the nearer record itself keeps its lists.
    GeneratorDlcSnapshot self = b;
    // Here the output is also the source of the lists. Clearing or moving them before copying
    // would leave them empty, while the two letters of the later record must survive.
    GeneratorDlcSnapshot::Interpolate(0.5, a, self, &self);
    EXPECT_EQ(self.letters.size(), 2u);
    EXPECT_DOUBLE_EQ(self.generatorSpeed, 0.5);
}

// ---------------------------------------------------------------------------------------------------------------
// Saved form of the input record
// ---------------------------------------------------------------------------------------------------------------

// Values an old file holds, written in the layout of `version` by hand.
struct OldInput {
    double pricePosition = 0.5; // files up to 74
    // Lies above the top of the price scale on purpose, so that reading it shows the clamp.
    double price = 5e-6;        // files from 75
    int32_t rangeGear = 3;
    uint8_t developerReserved = 1;
    uint32_t seenTaskId = 42;
    int32_t seenLevel = 2;
};

// The order of these calls is the file format. The reader must ask for the same fields in the same
// order and under the same version conditions, or each later field is read from the wrong place.
Serializer WriteOldInput(int32_t version, const OldInput& v) {
    Serializer out;
    out.BeginWrite(Serializer::kKindOther, version);
    // The archive takes its values by reference, so the constants and the fields of v are first
    // copied into locals.
    double engagement = 0.5;
    int32_t gear = v.rangeGear;
    double position = v.pricePosition;
    double price = v.price;
    double premium = 0.25;
    uint8_t flag = 1;
    uint8_t reserved = v.developerReserved;
    int32_t letter = 7;
    uint32_t task = v.seenTaskId;
    int32_t level = v.seenLevel;
    out.SerializeDouble(engagement, 0.0, 0.0, 1.0);
    out.SerializeInt32(gear, 0, 6);
    // Up to version 74 this place in the file holds a position from 0 to 1, afterwards the price
    // itself. The two share the place but not the meaning, so the version decides how it is read.
    if (version <= 74) {
        out.SerializeDouble(position, 0.0, 0.0, 1.0);
    } else {
        // The range here is wider than the price scale, so the writer lets 5e-6 through and the
        // clamp is left to the reader.
        out.SerializeDouble(price, 0.0, 0.0, 1.0);
    }
    if (version >= 81) {
        out.SerializeDouble(premium, 0.0, -1.0, 1.0);
    }
    out.SerializeInt32(gear, 0, 6);
    out.SerializeDouble(engagement, 0.0, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        out.SerializeBool(flag); // fixed ambient, fast time, always powered
    }
    if (version >= 65) {
        out.SerializeBool(reserved);
    }
    out.SerializeBool(flag);
    out.SerializeBool(flag);
    // The third of these flags exists from version 70 on; the version 74 check finds it in
    // pinnedReadouts[2].
    if (version >= 70) {
        out.SerializeBool(flag);
    }
    if (version >= 92) {
        out.SerializeBool(flag);
    }
    if (version >= 61) {
        out.SerializeInt32(letter, 0, 511);
    }
    if (version >= 62) {
        out.SerializeUInt32(task, 0, UINT32_MAX);
    }
    // The number of parts grew with the versions: none before 63, then 13, 14 from 70 and 15 from
    // 80. Each part is stored twice over, once for each of the two per-part arrays, so version 74
    // holds 28 values.
    const int32_t parts = version >= 80 ? 15 : (version >= 70 ? 14 : (version >= 63 ? 13 : 0));
    for (int32_t i = 0; i < 2 * parts; ++i) {
        out.SerializeInt32(level, INT32_MIN, INT32_MAX);
    }
    return out;
}

// Reads into a copy of the given starting record, so fields the file lacks keep the starting
// values. A caller can choose a start that differs from the file to see which fields were left
// alone.
GeneratorDlcInput ReadInput(const Serializer& file, const GeneratorDlcInput& start = GeneratorDlcInput()) {
    Serializer in;
    in.SetData(file.Data(), file.Size());
    in.BeginRead();
    GeneratorDlcInput r = start;
    r.Serialize(in);
    EXPECT_TRUE(in.IsValid());
    return r;
}

TEST(GeneratorDlcInputSave, OldFilesReadTheFieldsTheirVersionHas) {
    const GeneratorDlcInput defaults;
    const OldInput v;

    // Version 74: the price was a position on a logarithmic scale; its middle is the geometric mean.
    const GeneratorDlcInput v74 = ReadInput(WriteOldInput(74, v));
    EXPECT_NEAR(v74.pricePerJoule, std::sqrt(kMinPrice * kMaxPrice), 1e-20);
    // The check above follows the scale's ends, while this one holds a plain number, so a change
    // to the scale itself is noticed here.
    EXPECT_NEAR(v74.pricePerJoule, 1.757e-7, 1e-10);
    EXPECT_EQ(v74.pricePremium, 0.0) << "no premium before 81";
    EXPECT_EQ(v74.developerReserved, 1);
    EXPECT_EQ(v74.pinnedReadouts[2], 1);
    // Index 13 is the last of the 14 parts a version 74 file stores, so it takes the file's value,
    // while the next one keeps its default.
    EXPECT_EQ(v74.seenPartLevels[13], 2);
    EXPECT_EQ(v74.seenPartLevels[14], defaults.seenPartLevels[14]) << "part 14 arrived in 80";

    // Version 75 stores the price itself, clamped to the scale.
    const GeneratorDlcInput v75 = ReadInput(WriteOldInput(75, v));
    EXPECT_EQ(v75.pricePerJoule, kMaxPrice);

    // Version 62: the task marker is there, the per-part arrays and the later flags are not.
    GeneratorDlcInput start;
    // The writer's data has 1 here, but version 62 does not store the flag. Starting from 0
    // therefore shows whether the reader touched it.
    start.developerReserved = 0;
    const GeneratorDlcInput v62 = ReadInput(WriteOldInput(62, v), start);
    EXPECT_EQ(v62.seenTaskId, 42u);
    EXPECT_EQ(v62.seenLetterSequence, 7);
    EXPECT_EQ(v62.developerReserved, 0);
    // The per-part arrays begin with version 63, one version later than this file, so both stay at
    // their defaults.
    EXPECT_EQ(v62.seenPartLevels, defaults.seenPartLevels);
    EXPECT_EQ(v62.seenCardLevels, defaults.seenCardLevels);
    EXPECT_EQ(v62.rangeGear, 3);
}

TEST(GeneratorDlcInputSave, SavingClampsTheFileNotTheRunningRecordAndADamagedFileChangesNothing) {
    // Both gears and the price lie outside what a file may hold, 0 to 6 for the gears, while the
    // premium and the seen level are ordinary values that must come through unchanged.
    GeneratorDlcInput live;
    live.rangeGear = 9;
    live.splitterGear = -2;
    live.pricePerJoule = 1.0;
    live.pricePremium = 0.5;
    live.seenPartLevels[14] = 3;
    live.approvalDetailsOpen = 1;

    Serializer out;
    out.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    live.Serialize(out);
    // The archive writes through references, so clamping the live fields directly would change
    // them. Saving has to work on a copy.
    EXPECT_EQ(live.rangeGear, 9) << "the running record keeps what the stick reports";
    EXPECT_EQ(live.splitterGear, -2);
    EXPECT_EQ(live.pricePerJoule, 1.0);

    const GeneratorDlcInput read = ReadInput(out);
    // 9 is saved as 6 and -2 as 0, the nearest ends of the gear range.
    EXPECT_EQ(read.rangeGear, 6);
    EXPECT_EQ(read.splitterGear, 0);
    EXPECT_EQ(read.pricePerJoule, kMaxPrice);
    EXPECT_EQ(read.pricePremium, 0.5);
    EXPECT_EQ(read.seenPartLevels[14], 3);
    EXPECT_EQ(read.approvalDetailsOpen, 1);

    // Cut short: the archive fails and the record keeps every value.
    Serializer cut;
    // The last four bytes are missing, so the fields at the front still read correctly before the
    // archive fails. That makes a record filled field by field show the damage.
    cut.SetData(out.Data(), out.Size() - 4);
    cut.BeginRead();
    GeneratorDlcInput untouched;
    untouched.rangeGear = 4;
    untouched.Serialize(cut);
    EXPECT_TRUE(cut.HasFailed());
    // The file holds gear 6 and premium 0.5. Keeping 4 and 0 means that nothing is taken over
    // until the whole record has been read.
    EXPECT_EQ(untouched.rangeGear, 4);
    EXPECT_EQ(untouched.pricePremium, 0.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Channel
// ---------------------------------------------------------------------------------------------------------------

TEST(GeneratorDlcChannel, ReadsKeepDefaultsUntilSomethingIsPublishedThenCopyASingleRecord) {
    auto channel = std::make_unique<GeneratorDlcChannel>();
    // Reading an empty channel is allowed and leaves the default records in place, so a reader may
    // start before the first publication.
    channel->ReadInput(1'000'000);
    channel->ReadSnapshot(1'000'000);
    const GeneratorDlcInput defaults;
    // The default is the top of the 0 to 511 range the letter marker is saved in, just as the task
    // marker below is the top of its own.
    EXPECT_EQ(channel->CurrentInput().seenLetterSequence, 511);
    EXPECT_EQ(channel->CurrentInput().seenTaskId, 0xFFFFFFFFu);
    EXPECT_EQ(channel->CurrentInput().pricePerJoule, kMaxPrice);
    EXPECT_EQ(channel->CurrentInput().seenPartLevels, defaults.seenPartLevels);
    EXPECT_EQ(channel->CurrentState().difficulty, 4);
    EXPECT_TRUE(channel->CurrentState().letters.empty());

    // One record is copied whatever the read time.
    channel->StagingInput().rangeEngagement = 0.5;
    channel->StagingInput().rangeGear = 2;
    ASSERT_TRUE(channel->PublishInput(2'000'000));
    // The read time lies half a second before the record's own stamp. With a single record there
    // is nothing to blend, so it is copied as it is.
    channel->ReadInput(1'500'000);
    EXPECT_EQ(channel->CurrentInput().rangeEngagement, 0.5);
    EXPECT_EQ(channel->CurrentInput().rangeGear, 2);
}

TEST(GeneratorDlcChannel, PublicationsBeyond512PendingAreDroppedAndTheNewestStateArrivesOnceReadAgain) {
    auto channel = std::make_unique<GeneratorDlcChannel>();
    // Input and state have a queue each, and both are put through the same loop. Filling the first
    // must leave the whole limit to the second.
    const std::function<bool(uint64_t)> publishers[] = {
        [&](uint64_t t) { return channel->PublishInput(t); },
        [&](uint64_t t) { return channel->PublishState(t); },
    };
    for (const auto& publish : publishers) {
        for (uint64_t i = 1; i <= 512; ++i) {
            ASSERT_TRUE(publish(i * 1000));
        }
        // A full queue refuses the new record and keeps the older ones, so the caller learns of
        // the loss from the return value alone.
        EXPECT_FALSE(publish(513 * 1000)) << "the stalled reader costs this publication only";
    }
    EXPECT_EQ(channel->input.PendingCount(), 512u);
    EXPECT_EQ(channel->state.PendingCount(), 512u);

    // The staging record kept its newest values; after a read the next publication carries them.
    channel->StagingState().marketPrice = 3e-7;
    // The queue is still full, so this value is refused too, but the staging record keeps it for
    // later.
    EXPECT_FALSE(channel->PublishState(514 * 1000));
    // A read time beyond the last accepted stamp, 512000, lets the reader use up the waiting
    // records and makes room again.
    channel->ReadSnapshot(600 * 1000);
    ASSERT_TRUE(channel->PublishState(700 * 1000));
    channel->ReadSnapshot(800 * 1000);
    // The price was set before the refused publication and not touched since, so it must have
    // arrived with the later one.
    EXPECT_EQ(channel->CurrentState().marketPrice, 3e-7);
}

} // namespace
} // namespace campaign
