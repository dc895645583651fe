// Save archive: header and field bytes, clamping, truncated and corrupted input, strings, tags and version gates.
#include "app/serializer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "scs/rigid_body.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The layout the header tests index by offset: magic at 0, format at 4, banner from 8, version at
// 24 and a 64-bit kind at 28, with numbers stored low byte first. 0x66 at 24 is version 102.
const Bytes kHeaderKind3 = {0x21, 0x7D, 0x4B, 0x0C, 0x03, 0x00, 0x00, 0x00, '*',  '*',  ' ',  'V',
                            'N',  'H',  ' ',  'B',  'Y',  ' ',  'Q',  'O',  'R',  ' ',  '*',  '*',
                            0x66, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// The file must hold at least a whole header, or the begin iterator would lie past the end.
Bytes Body(const Bytes& file) {
    return Bytes(file.begin() + Serializer::kHeaderSize, file.end());
}

Bytes Body(const Serializer& archive) {
    return Body(archive.buffer);
}

// Copies the value as it lies in memory, so the type of the argument sets how many bytes are
// added. Calls therefore spell out int32_t{-7} or uint16_t{8}, and the expected bytes match the
// file on a little-endian host.
template <typename T> void Append(Bytes* bytes, T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes->insert(bytes->end(), raw, raw + sizeof(T));
}

// Leaves BeginRead to the caller, so a test can damage or cut the bytes first. Several callers
// pass a temporary that is gone before the first read, so the archive must not depend on `bytes`
// living on.
Serializer ReaderOver(const Bytes& bytes) {
    Serializer archive;
    archive.SetData(bytes.data(), bytes.size());
    return archive;
}

// A reader positioned at the start of a body (no header), for field-level cases.
Serializer BodyReader(const Bytes& body) {
    Serializer archive = ReaderOver(body);
    // Set by hand in place of BeginRead, which would take the first 36 bytes for a header.
    // Position stays 0, the first byte of the body.
    archive.direction = Serializer::kRead;
    return archive;
}

// A small record that uses every kind of field; serialised the same way in both directions.
struct Record {
    uint8_t flag = 0;
    int16_t small = 0;
    uint16_t word = 0;
    int32_t count = 0;
    uint32_t mask = 0;
    uint64_t big = 0;
    float ratio = 0.0f;
    double level = 0.0;
    double box[4] = {};
    std::string name;
    uint8_t raw[3] = {};
    qor_scs::RigidBody body;
    double tail = 0.0;

    // The order of these calls is the file layout, and the tests rely on it: the tag sits at file
    // bytes 36 to 38, and the sample record with its eight-letter name comes to 227 bytes. A
    // change here means changing the golden bytes too.
    void Serialize(Serializer* archive) {
        static const double kDefaultBox[4] = {0, 0, 1, 1};
        static const double kMinBox[4] = {-10, -10, -10, -10};
        static const double kMaxBox[4] = {10, 10, 10, 10};
        archive->Tag("REC");
        archive->SerializeBool(flag);
        archive->SerializeInt16(small, -1000, 1000);
        archive->SerializeUInt16(word, 0, 0xFFFF);
        archive->SerializeInt32(count, -100000, 100000);
        archive->SerializeUInt32(mask, 0, 0xFFFFFFFFu);
        archive->SerializeUInt64(big, 0, std::numeric_limits<uint64_t>::max());
        archive->SerializeFloat(ratio, 0.5f, 0.0f, 1.0f);
        archive->SerializeDouble(level, 0.0, -1e6, 1e6);
        archive->SerializeBox(box, kDefaultBox, kMinBox, kMaxBox);
        archive->SerializeString(name, 16);
        archive->SerializeBytes(raw, sizeof(raw));
        archive->Skip(2);
        archive->SerializeRigidBody(body);
        // Must stay the last field: the prefix test takes an untouched tail as proof that a cut
        // file was not read to its end.
        archive->SerializeDouble(tail, 0.0, -1e6, 1e6);
    }
};

// The values lie inside the ranges given in Serialize, so writing clamps nothing and a round trip
// can be compared exactly. They also differ from the initial values of Record's own fields, so a
// field left unread shows up.
Record SampleRecord() {
    Record r;
    r.flag = 1;
    r.small = -2;
    r.word = 0x1234;
    r.count = -7;
    r.mask = 0xA0B0C0D0u;
    r.big = 0x0102030405060708ull;
    r.ratio = 0.25f;
    r.level = -3.5;
    r.box[0] = 1;
    r.box[1] = 2;
    r.box[2] = 3;
    r.box[3] = 4;
    r.name = "Cogsbury";
    r.raw[0] = 9;
    r.raw[1] = 8;
    r.raw[2] = 7;
    // Numbers the twelve doubles 1 to 12 in this order, which is not the order in the file, so two
    // swapped fields show in the golden bytes.
    double* bodyFields[] = {&r.body.positionX,         &r.body.positionY,         &r.body.previousPositionX,
                            &r.body.previousPositionY, &r.body.velocityX,         &r.body.velocityY,
                            &r.body.previousVelocityX, &r.body.previousVelocityY, &r.body.angle,
                            &r.body.previousAngle,     &r.body.angularVelocity,   &r.body.previousAngularVelocity};
    for (int i = 0; i < 12; ++i) {
        *bodyFields[i] = i + 1;
    }
    r.tail = 42.0;
    return r;
}

// Takes the record by value because writing clamps fields in place; the caller's copy stays as it
// was.
Bytes WriteRecord(Record record, int32_t kind = 3) {
    Serializer archive;
    archive.BeginWrite(kind, 102);
    record.Serialize(&archive);
    return archive.buffer;
}

} // namespace

TEST(SerializerHeader, EmptyArchiveIsTheExact36ByteHeader) {
    Serializer archive;
    archive.BeginWrite(3, 102);
    EXPECT_EQ(archive.buffer, kHeaderKind3);
    EXPECT_EQ(archive.position, 36u);
    EXPECT_TRUE(archive.IsWriting());
}

// Every file the program writes is begun at the current version: version 102, the bytes 66 00 00 00 at offset 24.
TEST(SerializerHeader, TheProgramWritesVersion102) {
    Serializer fresh;
    EXPECT_EQ(fresh.version, 102);
    Serializer archive;
    archive.BeginWrite(Serializer::kKindOther, Serializer::kCurrentVersion);
    EXPECT_EQ(archive.buffer, kHeaderKind3);
    // Turns the same archive round to read the header it has just written, with no SetData in
    // between.
    archive.BeginRead();
    EXPECT_TRUE(archive.IsValid());
}

// Kinds 0 to 3 are kept and other numbers become 3, on writing as on reading: 7 and -1 are both
// stored as 3, and a stored 5 is read as 3.
TEST(SerializerHeader, KindIsNormalisedBothWays) {
    const struct {
        int32_t written;
        int32_t stored;
    } writes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-1, 3}};
    for (const auto& c : writes) {
        Serializer archive;
        archive.BeginWrite(c.written, 102);
        EXPECT_EQ(archive.buffer[28], c.stored) << c.written;
        EXPECT_EQ(archive.kind, c.stored) << c.written;
    }
    for (uint8_t storedKind : {uint8_t{2}, uint8_t{5}, uint8_t{0xFF}}) {
        Bytes bytes = kHeaderKind3;
        bytes[28] = storedKind;
        // Bytes 28 and 35 are the lowest and highest of the eight that hold the kind.
        bytes[35] = storedKind == 0xFF ? 0xFF : 0; // a huge 64-bit kind
        Serializer archive = ReaderOver(bytes);
        archive.BeginRead();
        EXPECT_EQ(archive.kind, storedKind == 2 ? 2 : 3);
        // An unknown kind is mapped to 3 and does not make the file invalid, unlike an unknown
        // version.
        EXPECT_TRUE(archive.IsValid());
    }
}

TEST(SerializerHeader, IsValidChecksMagicFormatVersionAndFailure) {
    const struct {
        int offset;
        uint8_t value;
        bool valid;
    } cases[] = {
        {24, 102, true},  {24, 1, true}, {24, 103, false}, {24, 0, false}, // version
        {0, 0x22, false},                                                  // magic
        {4, 0x04, false},                                                  // format
        {10, 'X', false},                                                  // banner
    };
    // One byte of a good header is changed per case, so a rejection can be traced to that byte.
    // Versions 1 and 102 pass, while 0 and 103 fall just outside the accepted range.
    for (const auto& c : cases) {
        Bytes bytes = kHeaderKind3;
        bytes[c.offset] = c.value;
        Serializer archive = ReaderOver(bytes);
        archive.BeginRead();
        EXPECT_EQ(archive.IsValid(), c.valid) << "offset " << c.offset << " value " << int(c.value);
    }
    Bytes negative = kHeaderKind3;
    negative[27] = 0xFF; // version -2147483546
    Serializer archive = ReaderOver(negative);
    archive.BeginRead();
    // A negative version is below 102, so a check against the upper limit alone would let it
    // through.
    EXPECT_LT(archive.version, 0);
    EXPECT_FALSE(archive.IsValid());
}

TEST(SerializerFields, GoldenBytesOfEveryFieldType) {
    const Bytes written = WriteRecord(SampleRecord());
    // The tag has no terminator or length. Then come the flag in one byte, -2 as FE FF, and 0x1234
    // as 34 12 with two zero bytes that fill its four-byte slot.
    Bytes expected = {'R', 'E', 'C', 0x01, 0xFE, 0xFF, 0x34, 0x12, 0x00, 0x00};
    Append(&expected, int32_t{-7});
    Append(&expected, uint32_t{0xA0B0C0D0u});
    Append(&expected, uint64_t{0x0102030405060708ull});
    Append(&expected, 0.25f);
    Append(&expected, -3.5);
    for (double v : {1.0, 2.0, 3.0, 4.0}) {
        Append(&expected, v);
    }
    // The name's length, 8, takes two bytes of a four-byte slot; the other two are zero.
    Append(&expected, uint16_t{8});
    Append(&expected, uint16_t{0});
    // The characters run straight into the three raw bytes 9, 8, 7, and the last two zeros come
    // from Skip(2).
    expected.insert(expected.end(), {'C', 'o', 'g', 's', 'b', 'u', 'r', 'y', 9, 8, 7, 0, 0});
    // Rigid body: velocities come last in the file.
    for (double v : {1.0, 2.0, 3.0, 4.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 5.0, 6.0}) {
        // By SampleRecord's numbering, 5 and 6 are the current velocities. The previous ones, 7
        // and 8, stand ahead of the angles.
        Append(&expected, v);
    }
    Append(&expected, 42.0);
    EXPECT_EQ(Body(written), expected);
}

TEST(SerializerFields, RoundTripIsBitExact) {
    Record original = SampleRecord();
    const Bytes first = WriteRecord(original);
    Serializer reader = ReaderOver(first);
    reader.BeginRead();
    ASSERT_TRUE(reader.IsValid());
    Record loaded;
    loaded.Serialize(&reader);
    // Asked again after the fields, because a field that fails to read also makes the archive
    // invalid.
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(loaded.name, original.name);
    EXPECT_EQ(loaded.big, original.big);
    // The twelve saved doubles precede mass, inertia and index in the record.
    EXPECT_EQ(std::memcmp(&loaded.body, &original.body, offsetof(qor_scs::RigidBody, mass)), 0);
    // Writing what was read reproduces the file byte for byte.
    EXPECT_EQ(WriteRecord(loaded), first);
}

TEST(SerializerFields, ClampAndNonFiniteCases) {
    struct DoubleCase {
        double stored, defaultValue, min, max, expected;
    };
    // A non-finite value is first replaced by the default, and the result is then clamped. So
    // infinity gives 0.5 and not the maximum 1, while NaN with a default of 5 in the range 0 to 1
    // gives 1. -DBL_MAX is finite and passes unchanged.
    const DoubleCase doubles[] = {
        {kNaN, 0.5, 0, 1, 0.5},  {kInf, 0.5, 0, 1, 0.5},
        {-kInf, 0.5, 0, 1, 0.5}, {7, 0.5, 0, 1, 1},
        {-7, 0.5, 0, 1, 0},      {0.25, 0.5, 0, 1, 0.25},
        {kNaN, 5, 0, 1, 1},      {-DBL_MAX, 0, -DBL_MAX, DBL_MAX, -DBL_MAX},
    };
    for (const auto& c : doubles) {
        Bytes body;
        Append(&body, c.stored);
        Serializer reader = BodyReader(body);
        // Matches no expected result, so a field that was never assigned cannot pass.
        double value = -123;
        reader.SerializeDouble(value, c.defaultValue, c.min, c.max);
        EXPECT_EQ(value, c.expected) << c.stored;
        // A value out of range is repaired and does not count as a failure; later fields can still
        // be read.
        EXPECT_FALSE(reader.failed);

        Serializer writer;
        writer.BeginWrite(3, 102);
        // Writing applies the same repair to the caller's variable, so memory and file agree after
        // a save.
        double written = c.stored;
        writer.SerializeDouble(written, c.defaultValue, c.min, c.max);
        EXPECT_EQ(written, c.expected) << "write " << c.stored;
    }

    Bytes floatBody;
    Append(&floatBody, std::numeric_limits<float>::infinity());
    Serializer floatReader = BodyReader(floatBody);
    float f = 0.7f;
    floatReader.SerializeFloat(f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(f, 0.0f);

    Serializer writer;
    writer.BeginWrite(3, 102);
    float two = 2.0f;
    writer.SerializeFloat(two, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(two, 1.0f);
    int32_t big = 500;
    writer.SerializeInt32(big, -10, 10);
    EXPECT_EQ(big, 10);
    uint16_t word = 3;
    writer.SerializeUInt16(word, 5, 9);
    EXPECT_EQ(word, 5);
    int16_t small = -300;
    writer.SerializeInt16(small, -200, 200);
    EXPECT_EQ(small, -200);
    Bytes expected;
    Append(&expected, 1.0f);
    Append(&expected, int32_t{10});
    // The clamped values are what reaches the file: 5 in a four-byte slot, then -200, which is
    // 0xFF38 and so stored as 38 FF.
    expected.insert(expected.end(), {5, 0, 0, 0, 0x38, 0xFF});
    EXPECT_EQ(Body(writer), expected);
}

// One bad component discards the whole box: the good 0.25 and 0.75 are dropped too. The default is
// itself clamped, so -20 becomes -1 and 20 becomes 1.
TEST(SerializerFields, BoxWithAnyNonFiniteComponentBecomesTheClampedDefault) {
    const double defaultBox[4] = {-20, 0.5, 0.5, 20};
    const double minBox[4] = {-1, -1, -1, -1};
    const double maxBox[4] = {1, 1, 1, 1};
    Bytes body;
    for (double v : {0.25, kNaN, 0.75, 5.0}) {
        Append(&body, v);
    }
    Serializer reader = BodyReader(body);
    double box[4] = {9, 9, 9, 9};
    reader.SerializeBox(box, defaultBox, minBox, maxBox);
    EXPECT_EQ(box[0], -1);
    EXPECT_EQ(box[1], 0.5);
    EXPECT_EQ(box[2], 0.5);
    EXPECT_EQ(box[3], 1);

    Serializer writer;
    writer.BeginWrite(3, 102);
    // With finite components each is clamped on its own: -3 becomes -1, 5 becomes 1 and 0.25
    // stays.
    double finite[4] = {0.25, -3, 0.75, 5};
    writer.SerializeBox(finite, defaultBox, minBox, maxBox);
    EXPECT_EQ(finite[0], 0.25);
    EXPECT_EQ(finite[1], -1);
    EXPECT_EQ(finite[3], 1);
}

TEST(SerializerFields, BooleansReadAsZeroOrOne) {
    Serializer reader = BodyReader({0, 1, 5, 0xFF});
    uint8_t bytes[2] = {7, 7};
    bool flags[2] = {false, false};
    reader.SerializeBool(bytes[0]);
    reader.SerializeBool(bytes[1]);
    reader.SerializeBool(flags[0]);
    // A flag can be passed as a uint8_t, a bool or a pointer to a bool, and takes one byte in each
    // form. The nonzero bytes 5 and 0xFF count as true.
    reader.SerializeBool(&flags[1]);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_TRUE(flags[0]);
    EXPECT_TRUE(flags[1]);
}

TEST(SerializerFields, UInt16SlotIsFourBytesButOnlyTwoAreWrittenOrNeeded) {
    Serializer writer;
    writer.BeginWrite(3, 102);
    uint16_t word = 0x1234;
    writer.SerializeUInt16(word, 0, 0xFFFF);
    // Position moves on by four, from 36 to 40, but the buffer grows by the two bytes written, to
    // 38. The gap is filled with zeros when the next field is written at 40.
    EXPECT_EQ(writer.position, 40u);
    EXPECT_EQ(writer.buffer.size(), 38u);
    int32_t after = 0x55;
    writer.SerializeInt32(after, 0, 0xFF);
    EXPECT_EQ(Body(writer), (Bytes{0x34, 0x12, 0x00, 0x00, 0x55, 0, 0, 0}));

    // A file ending in a UInt16 reads back; the next read fails without touching memory past the end.
    Serializer reader = BodyReader({0x34, 0x12});
    uint16_t loaded = 0;
    reader.SerializeUInt16(loaded, 0, 0xFFFF);
    EXPECT_EQ(loaded, 0x1234);
    EXPECT_FALSE(reader.failed);
    uint8_t next = 7;
    // After a UInt16 at the end of the data, position can lie up to two bytes past it. The bounds
    // check has to cope with that and not count the bytes left as a negative number.
    reader.SerializeBool(next);
    EXPECT_TRUE(reader.failed);
    EXPECT_EQ(next, 7);
}

TEST(SerializerShortData, MissingBytesFailAndLeaveEveryLaterField) {
    Serializer reader = BodyReader({1, 2, 3});
    int32_t value = 99;
    // Four bytes are needed and three are there, so nothing is consumed and the variable keeps its
    // 99.
    reader.SerializeInt32(value, INT32_MIN, INT32_MAX);
    EXPECT_TRUE(reader.failed);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(reader.position, 0u);
    // The bytes that remain belong to the field that failed; nothing after it is taken from them.
    uint8_t flag = 7;
    // One byte would be enough here and three remain, but the earlier failure blocks the read.
    reader.SerializeBool(flag);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(reader.position, 0u);

    Serializer skipper = BodyReader({1, 2, 3});
    skipper.Skip(4);
    EXPECT_TRUE(skipper.failed);
    EXPECT_EQ(skipper.position, 0u);
    uint8_t bytes[3] = {};
    Serializer raw = BodyReader({1, 2});
    raw.SerializeBytes(bytes, 3);
    EXPECT_TRUE(raw.failed);
    // The two bytes present are not copied either: a short read of raw bytes delivers nothing.
    EXPECT_EQ(bytes[0], 0);
}

TEST(SerializerShortData, EveryPrefixOfAnArchiveFailsWithoutReadingOutOfBounds) {
    const Bytes full = WriteRecord(SampleRecord());
    const Record defaults;
    // Starts at 0, so cuts inside the header are covered as well as cuts inside the fields.
    for (size_t length = 0; length < full.size(); ++length) {
        // Copy the prefix into its own allocation so that any read past it is caught by the address sanitizer.
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        Serializer reader = ReaderOver(prefix);
        reader.BeginRead();
        Record loaded;
        loaded.Serialize(&reader);
        EXPECT_FALSE(reader.IsValid()) << length;
        EXPECT_TRUE(reader.failed) << length;
        // The two extra bytes allow for the UInt16 slot. Cut at 44, the file still holds both
        // bytes of `word` at 42 and 43, and position moves on to 46.
        EXPECT_LE(reader.position, length + 2) << length;
        // The last field cannot have been read from a cut file.
        EXPECT_EQ(loaded.tail, defaults.tail) << length;
    }
}

TEST(SerializerShortData, CorruptedBytesNeverEscapeTheDeclaredRanges) {
    const Bytes full = WriteRecord(SampleRecord());
    for (size_t i = 0; i < full.size(); ++i) {
        // 0xFF inverts the whole byte and 0x80 its top bit. In the low byte of the name's length,
        // the second turns 8 into 136, more than the 117 bytes left, so the name is not read.
        for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0x80}}) {
            Bytes bytes = full;
            bytes[i] ^= mask;
            Serializer reader = ReaderOver(bytes);
            reader.BeginRead();
            Record loaded;
            loaded.Serialize(&reader);
            // The last eight header bytes are left out because a damaged kind is mapped to a known
            // one. Damage in the version is caught for both masks: 102 becomes 153 or 230 in the
            // low byte, both above the current version.
            if (i < Serializer::kHeaderSize - 8 || (i >= 36 && i < 39)) {
                EXPECT_FALSE(reader.IsValid()) << "byte " << i; // magic, format, banner, version or tag
            }
            // These ranges must hold for a failed read too: fields that were not reached keep
            // Record's initial values, which lie inside them.
            EXPECT_LE(loaded.flag, 1);
            EXPECT_GE(loaded.small, -1000);
            EXPECT_LE(loaded.small, 1000);
            EXPECT_GE(loaded.ratio, 0.0f);
            EXPECT_LE(loaded.ratio, 1.0f);
            // Written as two comparisons in one condition, so that a NaN, which compares false,
            // fails the test.
            EXPECT_TRUE(loaded.level >= -1e6 && loaded.level <= 1e6);
            for (double c : loaded.box) {
                EXPECT_TRUE(c >= -10 && c <= 10);
            }
            EXPECT_LE(loaded.name.size(), 16u);
        }
    }
}

TEST(SerializerStrings, LengthCapsFailuresAndAlignment) {
    Serializer writer;
    writer.BeginWrite(3, 102);
    std::string longName = "ABCDEFGHIJ";
    // The cut is made in the caller's string as well, and the stored length is the 4 characters
    // kept, not 10.
    writer.SerializeString(longName, 4);
    EXPECT_EQ(longName, "ABCD");
    EXPECT_EQ(writer.buffer.size(), 36u + 4 + 4 + 10); // slot, characters, slack
    EXPECT_EQ(Body(writer), (Bytes{4, 0, 0, 0, 'A', 'B', 'C', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // A stored string longer than the reader's maximum is cut and the next field still lines up.
    Bytes body = {6, 0, 0, 0, 'S', 'T', 'E', 'A', 'M', 'Y', 0x2A, 0, 0, 0};
    Serializer reader = BodyReader(body);
    std::string text;
    int32_t after = 0;
    // The reader keeps three characters but moves on by the stored six, so the next field starts
    // at byte 10, where 0x2A is 42.
    reader.SerializeString(text, 3);
    reader.SerializeInt32(after, 0, 100);
    EXPECT_EQ(text, "STE");
    EXPECT_EQ(after, 42);
    EXPECT_FALSE(reader.failed);

    // A length beyond the data fails and leaves this and every later string alone.
    Serializer shortReader = BodyReader({12, 0, 0, 0, 'A', 'B', 3, 0, 0, 0, 'X', 'Y', 'Z'});
    std::string first = "keep", second = "also";
    // The length says 12 and 9 bytes follow it. The bytes from the 3 onwards would make a
    // well-formed string, yet the second call must not pick them up.
    shortReader.SerializeString(first, 100);
    shortReader.SerializeString(second, 100);
    EXPECT_TRUE(shortReader.failed);
    EXPECT_EQ(first, "keep");
    EXPECT_EQ(second, "also");
}

TEST(SerializerTags, MismatchFailsAfterTheFirstDifferingByte) {
    Serializer reader = BodyReader({'G', 'M', 'M', 'D', 'M', 'X', 'G', 'E', 'R'});
    reader.Tag("GMMDMNGER");
    EXPECT_TRUE(reader.failed);
    // The sixth letter differs, and it is consumed before the tag fails. Number fields behave
    // otherwise: they leave position where it was when they fail.
    EXPECT_EQ(reader.position, 6u);

    Serializer shortReader = BodyReader({'G', 'M'});
    shortReader.Tag("GMM");
    EXPECT_TRUE(shortReader.failed);
    EXPECT_EQ(shortReader.position, 2u);
}

TEST(SerializerGates, FieldsOfNewerVersionsAreSkippedAndFlagsRestored) {
    struct Versioned {
        int32_t old = 0;
        int32_t added = 0;
        int32_t nested = 0;
        void Serialize(Serializer* archive) {
            archive->SerializeInt32(old, 0, 1000);
            {
                // Acts until the end of the block. In an archive older than 102 the fields under
                // it are neither written nor read.
                Serializer::VersionGate gate(archive, 102);
                archive->SerializeInt32(added, 0, 1000);
                // Version 101 satisfies this gate by itself, but the outer one is still closed, so
                // `nested` must stay skipped: an inner gate cannot reopen an outer one.
                Serializer::VersionGate inner(archive, 50);
                archive->SerializeInt32(nested, 0, 1000);
            }
        }
    };
    for (int32_t version : {101, 102}) {
        Serializer writer;
        writer.BeginWrite(3, version);
        Versioned record{1, 2, 3};
        record.Serialize(&writer);
        // Skipped fields take no space: version 101 holds one int32 after the header, version 102
        // three.
        EXPECT_EQ(writer.buffer.size(), 36u + (version == 102 ? 12 : 4)) << version;
        // Once the block is left, both gates must have undone their changes, or fields after it
        // would be skipped too.
        EXPECT_FALSE(writer.skipRead || writer.skipWrite);
        EXPECT_EQ(writer.gateDepth, 0);
        EXPECT_EQ(writer.gateVersion, version);

        Serializer reader = ReaderOver(writer.buffer);
        reader.BeginRead();
        EXPECT_TRUE(reader.IsValid());
        // 77 and 88 differ from the written 2 and 3, which shows that a skipped field keeps the
        // value the caller had.
        Versioned loaded{0, 77, 88};
        loaded.Serialize(&reader);
        EXPECT_EQ(loaded.old, 1);
        EXPECT_EQ(loaded.added, version == 102 ? 2 : 77);
        EXPECT_EQ(loaded.nested, version == 102 ? 3 : 88);
        EXPECT_FALSE(reader.failed);
    }
}

TEST(SerializerLifecycle, FailureSurvivesTurningTheArchiveRound) {
    Serializer archive = ReaderOver({1, 2, 3});
    // Three bytes cannot hold a header, so the archive fails here.
    archive.BeginRead();
    EXPECT_FALSE(archive.IsValid());
    archive.BeginWrite(0, 102);
    EXPECT_TRUE(archive.failed);
    EXPECT_EQ(archive.buffer.size(), 36u); // writing still works
    // The buffer now holds a complete, well-formed header, but neither BeginWrite nor BeginRead
    // clears the failure. Reading after a failure needs a new archive.
    archive.BeginRead();
    EXPECT_FALSE(archive.IsValid());
}
