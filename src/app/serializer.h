// The versioned, range-clamping binary archive through which every save and settings file is written and read.
// One archive is used by one thread at a time (the simulation thread while a mode serialises, then the main or
// save thread that takes over its bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor_scs {
struct RigidBody;
}
class GasSystem;

// One serialise routine per record serves both directions: writing appends each typed field to the buffer,
// reading takes it back. Every field is normalised (defaulted, clamped) in both directions and the result is
// stored back into the caller's variable. Reads never go past the end of the buffer: missing data set the
// sticky `failed` flag, after which no further read changes anything, so the remaining fields keep the values
// they had (normally their defaults).
class Serializer {
public:
    static constexpr uint32_t kRead = 0;
    static constexpr uint32_t kWrite = 1;
    static constexpr uint32_t kMagic = 0x0C4B7D21;
    static constexpr uint32_t kFormat = 3;
    static constexpr int32_t kCurrentVersion = 102;
    static constexpr int32_t kKindOther = 3; // 0, 1, 2 are the game-mode ids
    static constexpr std::string_view kBanner = "** VNH BY QOR **";
    static constexpr size_t kHeaderSize = 36; // bytes: magic, format, banner, version, kind
    static constexpr uint32_t kMaxStringLength = 65535;

    // Scope of fields that files of `sinceVersion` or later contain. While the archive's gate version is lower,
    // the enclosed fields are neither read nor written and keep their values. Gates nest; the archive's skip
    // flags, gate version and depth are restored when the scope ends.
    class VersionGate {
    public:
        VersionGate(Serializer* archive, int32_t sinceVersion);
        VersionGate(Serializer& archive, int32_t sinceVersion) : VersionGate(&archive, sinceVersion) {}
        ~VersionGate();
        VersionGate(const VersionGate&) = delete;
        VersionGate& operator=(const VersionGate&) = delete;

    private:
        Serializer* archive;
        bool savedSkipRead;
        bool savedSkipWrite;
        int32_t savedGateVersion;
        int32_t savedGateDepth;
    };

    // Starts a new archive for writing: empties the buffer and writes the header. `failed` and the skip flags
    // are kept. `kind` outside 0..2 is stored as 3.
    void BeginWrite(int32_t newKind, int32_t newVersion);
    // Makes the buffer exactly these bytes; the position is not touched.
    void SetData(const uint8_t* bytes, size_t length);
    // Turns the archive to reading from the start and reads the header. `failed` is kept.
    void BeginRead();
    // Reads or writes the 36-byte header, then sets the gate version to the header's version.
    void Header();
    // True when the header had the right magic, format and a version in 1..102 and nothing has failed.
    bool IsValid() const;

    bool IsReading() const { return direction == kRead; }
    bool IsWriting() const { return direction == kWrite; }
    bool HasFailed() const { return failed; }
    const uint8_t* Data() const { return buffer.data(); }
    size_t Size() const { return buffer.size(); }

    // Typed fields. Bytes: Bool 1 (normalised to 0/1), Int16 2, UInt16 a 4-byte slot (2 bytes written),
    // Int32/UInt32/Float 4, UInt64/Double 8. Integers are clamped to [min, max]; a non-finite Float or
    // Double becomes `defaultValue` before the clamp.
    void SerializeBool(bool& value);
    void SerializeBool(uint8_t& value);
    void SerializeInt16(int16_t& value, int16_t min, int16_t max);
    void SerializeUInt16(uint16_t& value, uint16_t min, uint16_t max);
    void SerializeInt32(int32_t& value, int32_t min, int32_t max);
    void SerializeUInt32(uint32_t& value, uint32_t min, uint32_t max);
    void SerializeUInt64(uint64_t& value, uint64_t min, uint64_t max);
    void SerializeFloat(float& value, float defaultValue, float min, float max);
    void SerializeDouble(double& value, double defaultValue, double min, double max);
    // Four doubles; any non-finite component turns the whole box into `defaultBox`, then each component is
    // clamped to the matching components of `minBox` and `maxBox`.
    void SerializeBox(double* box, const double* defaultBox, const double* minBox, const double* maxBox);
    // Twelve doubles (default 0, unbounded): position, previous position, previous velocity, angle, previous
    // angle, angular velocity, previous angular velocity, velocity. Mass, inertia and index are not touched.
    void SerializeRigidBody(qor_scs::RigidBody& body);
    // Seven doubles: energy, momentum x and y, air and vapour fraction, moles, volume. Degrees of freedom and
    // the flow constants are not touched.
    void SerializeGasSystem(GasSystem& gas);
    // A UInt16 length slot, then the characters; the length is capped at `maxLength` (at most 65535) in both
    // directions. A stored string longer than `maxLength` is read cut to `maxLength`.
    void SerializeString(std::string& text, uint32_t maxLength);
    // `count` raw bytes, not stored with a length and not checked.
    void SerializeBytes(void* bytes, size_t count);
    // Writing appends `count` zero bytes; reading passes over them.
    void Skip(size_t count);
    // Writing appends the characters without a length or terminator; reading compares them and fails at the
    // first difference.
    void Tag(std::string_view text);

    // Pointer forms used by the simulation's records; identical to the reference forms. The integer default is
    // not used (integers are only clamped).
    void SerializeBool(uint8_t* value) { SerializeBool(*value); }
    void SerializeBool(bool* value) { SerializeBool(*value); }
    void SerializeInt32(int32_t* value, int32_t defaultValue, int32_t min, int32_t max) {
        SerializeInt32(*value, min, max);
    }
    void SerializeUInt64(uint64_t* value, uint64_t defaultValue, uint64_t min, uint64_t max) {
        SerializeUInt64(*value, min, max);
    }
    void SerializeDouble(double* value, double defaultValue, double min, double max) {
        SerializeDouble(*value, defaultValue, min, max);
    }
    void SerializeRigidBody(qor_scs::RigidBody* body) { SerializeRigidBody(*body); }
    void SerializeGasSystem(GasSystem* gas) { SerializeGasSystem(*gas); }

    std::vector<uint8_t> buffer;   // the whole archive; growth fills with zero
    uint32_t direction = kRead;    // kRead or kWrite
    int32_t kind = kKindOther;     // 0..2 game-mode save, 3 any other file
    int32_t version = kCurrentVersion;
    int32_t gateVersion = kCurrentVersion; // what version gates compare against
    int32_t gateDepth = 0;
    uint32_t magic = kMagic;       // as read from the header
    uint32_t format = kFormat;     // as read from the header
    uint64_t position = 0;         // byte offset of the next field
    bool skipRead = false;
    bool skipWrite = false;
    bool failed = false;

private:
    template <typename T, typename Normalize>
    void Field(T& value, size_t advance, Normalize normalize);
    bool Load(void* out, size_t count, size_t advance);
    void Store(const void* bytes, size_t count, size_t advance);
    size_t Remaining() const;
};
