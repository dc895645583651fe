// Reads arbitrary bytes as an archive through a sequence of typed fields chosen by the input itself, and checks
// that every value lands in its declared range and that rewriting what was read reproduces it.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/random_generator.h"
#include "app/serializer.h"
#include "scs/rigid_body.h"

namespace {

// Each input is a small program: byte 0 sets the number of ops, the next bytes are the ops, and
// the rest is the archive they act on. Run turns every op into one serializer call on a Fields.
// The same ops drive a read, a write and a second read, so all three passes visit the same fields
// in the same order. The ranges are checked even when the first read fails, while the round trip
// needs a valid archive.
constexpr size_t kMaxOps = 24;

// Everything one pass touches; serialised field by field as `ops` dictates.
struct Fields {
    uint8_t flag = 0;
    int16_t small = 0;
    uint16_t word = 100;
    int32_t count = 0;
    // Zero lies below the minimum of 3 used by op 4, as it does for big and op 5, so a range check
    // would fail for inputs whose ops skip them.
    uint32_t mask = 0;
    uint64_t big = 0;
    float ratio = 0.5f;
    double level = 0.0;
    double box[4] = {};
    std::string text;
    uint8_t raw[5] = {};
    qor_scs::RigidBody body;
    RandomGenerator random;
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Run(Serializer* archive, const uint8_t* ops, size_t opCount, Fields* f) {
    static const double kDefaultBox[4] = {0, 0, 1, 1};
    static const double kMinBox[4] = {-5, -5, -5, -5};
    static const double kMaxBox[4] = {5, 5, 5, 5};
    for (size_t i = 0; i < opCount; ++i) {
        // The low four bits pick the call and the high four are its parameter: 0x59 is 89, so 89 %
        // 16 = 9 reads the string with a limit of 5 * 3 = 15.
        switch (ops[i] % 16) {
        case 0: archive->SerializeBool(f->flag); break;
        case 1: archive->SerializeInt16(f->small, -300, 300); break;
        case 2: archive->SerializeUInt16(f->word, 10, 60000); break;
        case 3: archive->SerializeInt32(f->count, -5, 1 << 20); break;
        case 4: archive->SerializeUInt32(f->mask, 3, 0xFFFFFFF0u); break;
        case 5: archive->SerializeUInt64(f->big, 1, UINT64_MAX - 1); break;
        case 6: archive->SerializeFloat(f->ratio, 0.5f, 0.0f, 1.0f); break;
        case 7: archive->SerializeDouble(f->level, 2.0, -1e9, 1e9); break;
        case 8: archive->SerializeBox(f->box, kDefaultBox, kMinBox, kMaxBox); break;
        case 9: archive->SerializeString(f->text, ops[i] / 16 * 3); break;
        // The remainder keeps the length within 0 to 5, the size of raw.
        case 10: archive->SerializeBytes(f->raw, ops[i] / 16 % 6); break;
        case 11: archive->Skip(ops[i] / 16); break;
        case 12: archive->Tag("CITY"); break;
        case 13: archive->SerializeRigidBody(f->body); break;
        case 14: f->random.Serialize(archive); break;
        case 15: {
            // The gate's version runs from 90 to 105, and the braces end its lifetime before the
            // next op.
            Serializer::VersionGate gate(archive, 90 + ops[i] / 16);
            archive->SerializeDouble(f->level, 2.0, -1e9, 1e9);
            break;
        }
        }
    }
}

void CheckRanges(const Fields& f) {
    Check(f.flag <= 1);
    Check(f.small >= -300 && f.small <= 300);
    Check(f.word == 100 || (f.word >= 10 && f.word <= 60000));
    // A NaN fails both comparisons, so it aborts here too.
    Check(f.ratio >= 0.0f && f.ratio <= 1.0f);
    Check(f.level >= -1e9 && f.level <= 1e9);
    for (double c : f.box) {
        Check(c >= -5 && c <= 5);
    }
    Check(f.text.size() <= 15 * 3);
    Check(std::isfinite(f.body.positionX) && std::isfinite(f.body.velocityY));
    Check(f.random.state >= 1 && f.random.state < RandomGenerator::kModulus);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // An op count beyond the input is cut: 4 bytes with data[0] = 10 give min(10, 3) = 3 ops and
    // an empty archive.
    const size_t opCount = std::min<size_t>(data[0] % (kMaxOps + 1), size - 1);
    const uint8_t* ops = data + 1;
    const uint8_t* file = data + 1 + opCount;
    const size_t fileSize = size - 1 - opCount;

    // Copy into an exact-size allocation so that any read past the end is caught.
    std::vector<uint8_t> bytes(file, file + fileSize);
    Serializer reader;
    reader.SetData(bytes.data(), bytes.size());
    reader.BeginRead();
    Fields loaded;
    Run(&reader, ops, opCount, &loaded);
    CheckRanges(loaded);
    Check(!reader.IsValid() || (reader.version >= 1 && reader.version <= Serializer::kCurrentVersion));
    if (!reader.IsValid()) {
        return 0;
    }

    // What a valid archive yielded is already normalised: writing and reading it again changes nothing.
    Serializer writer;
    // Writing at the version that was read makes the version gates decide the same way in all
    // passes.
    writer.BeginWrite(reader.kind, reader.version);
    Fields written = loaded;
    Run(&writer, ops, opCount, &written);
    Serializer again;
    again.SetData(writer.buffer.data(), writer.buffer.size());
    again.BeginRead();
    // Starting from a copy keeps fields that no op visits equal in the comparisons below.
    Fields reread = written;
    Run(&again, ops, opCount, &reread);
    Check(again.IsValid());
    Check(reread.text == written.text && reread.word == written.word && reread.big == written.big);
    // Comparing bytes also tells -0.0 from 0.0, which == would not.
    Check(std::memcmp(&reread.level, &written.level, sizeof(double)) == 0);
    Check(std::memcmp(reread.box, written.box, sizeof(reread.box)) == 0);
    return 0;
}
