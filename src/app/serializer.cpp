// The save archive: header, typed fields, strings, tags and version gates. Used by whichever thread owns the
// archive at the time; no shared state.
#include "app/serializer.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "scs/rigid_body.h"
#include "simulation/gas_system.h"

// Turns program state into a byte archive and back through the same calls: the direction flag
// decides whether a field is stored or loaded, so the order of calls is the file format.
// BeginWrite, or SetData followed by BeginRead, passes the header first; after that the typed
// calls run through Field, which normalises values and moves them with Store or Load at one shared
// position. A load past the end sets `failed`, which blocks further loads, so callers can check
// once at the end. Version gates turn calls into no-ops for fields an older archive lacks. Values
// are copied as they lie in memory, hence this check.
static_assert(std::endian::native == std::endian::little, "the archive stores fields in the machine's byte order");
// Breaks the build when the header constant and the layout drift apart. The kind counts 8 bytes
// because Header stores it as a 64-bit value.
static_assert(Serializer::kHeaderSize == 4 + 4 + Serializer::kBanner.size() + 4 + 8,
              "header: magic, format, banner, version, kind");

namespace {

// A value not above min becomes min; otherwise a value below max stays; otherwise it becomes max. A NaN therefore
// ends up at max, never in the caller's variable.
template <typename T>
T Clamp(T value, T min, T max) {
    if (value <= min) {
        return min;
    }
    return value < max ? value : max;
}

// Replaces NaN and both infinities by the default.
template <typename T>
T FiniteOr(T value, T defaultValue) {
    return std::isfinite(value) ? value : defaultValue;
}

// The bounds are captured by value, so the returned function stays valid after this call.
template <typename T>
auto Clamped(T min, T max) {
    return [min, max](T value) { return Clamp(value, min, max); };
}

// The default is put in before clamping, so a NaN does not end up at max. With default 0.5 and
// range 0 to 1, NaN and infinity give 0.5, while 1.7 gives 1.0.
template <typename T>
auto FiniteClamped(T defaultValue, T min, T max) {
    return [defaultValue, min, max](T value) { return Clamp(FiniteOr(value, defaultValue), min, max); };
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Byte access
// ---------------------------------------------------------------------------------------------------------------

size_t Serializer::Remaining() const {
    // A UInt16 slot at the very end of the file leaves the position up to 2 bytes beyond the buffer.
    return position >= buffer.size() ? 0 : static_cast<size_t>(buffer.size() - position);
}

// `count` bytes are copied but the position moves by `advance`, which is larger for a UInt16 slot.
// Only `count` bytes must be present, so the last slot of a file may lack its padding. On failure
// `out` and the position are untouched.
bool Serializer::Load(void* out, size_t count, size_t advance) {
    if (failed || Remaining() < count) {
        failed = true;
        return false;
    }
    // An empty buffer may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) {
        std::memcpy(out, buffer.data() + position, count);
    }
    position += advance;
    return true;
}

// Grows the buffer to the end of the copied bytes, not of the slot. A UInt16 at position 24 leaves
// 26 bytes and position 28; a following Int32 grows the buffer to 32, and resize fills bytes 26
// and 27 with zeros.
void Serializer::Store(const void* bytes, size_t count, size_t advance) {
    if (buffer.size() < position + count) {
        buffer.resize(position + count);
    }
    if (count > 0) {
        std::memcpy(buffer.data() + position, bytes, count);
    }
    position += advance;
}

// Writing: normalise, store, keep the normalised value. Reading: take the stored bytes, normalise, keep them.
template <typename T, typename Normalize>
void Serializer::Field(T& value, size_t advance, Normalize normalize) {
    if (direction == kWrite) {
        if (skipWrite) {
            return;
        }
        // The caller's variable is changed as well, so after saving, the running program holds the
        // same value a later load will give.
        value = normalize(value);
        Store(&value, sizeof(T), advance);
        return;
    }
    // The position stays put too: an archive from before this field has no bytes for it.
    if (skipRead) {
        return;
    }
    // Loaded into a local, so a failed read leaves the caller's value, usually its default, in
    // place.
    T stored;
    if (Load(&stored, sizeof(T), advance)) {
        value = normalize(stored);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------------------------------------------

void Serializer::BeginWrite(int32_t newKind, int32_t newVersion) {
    // Old content is dropped and the header written anew. The magic, format and failed members are
    // not reset, so an archive that held a rejected file needs a new object instead.
    buffer.clear();
    direction = kWrite;
    position = 0;
    kind = newKind;
    version = newVersion;
    gateVersion = newVersion;
    Header();
}

// Takes a copy, so the caller may free its bytes. Position and direction stay as they are until
// BeginRead.
void Serializer::SetData(const uint8_t* bytes, size_t length) {
    buffer.assign(bytes, bytes + length);
}

void Serializer::BeginRead() {
    direction = kRead;
    position = 0;
    Header();
}

// Runs in both directions, so its order defines the layout. The numbers use their full range on
// purpose: clamping a foreign magic or version here would hide it from IsValid.
void Serializer::Header() {
    SerializeUInt32(magic, 0, std::numeric_limits<uint32_t>::max());
    SerializeUInt32(format, 0, std::numeric_limits<uint32_t>::max());
    Tag(kBanner);
    SerializeInt32(version, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (direction == kWrite) {
        if (!skipWrite) {
            // A kind outside 0 to 2 is written as kKindOther, and the member is changed to match.
            kind = (kind >= 0 && kind <= 2) ? kind : kKindOther;
            const uint64_t storedKind = static_cast<uint64_t>(kind);
            Store(&storedKind, sizeof(storedKind), sizeof(storedKind));
        }
    } else if (!skipRead) {
        uint64_t storedKind = 0;
        if (Load(&storedKind, sizeof(storedKind), sizeof(storedKind))) {
            // Compared as 64 bits before narrowing: a stored 4294967297 would otherwise be cut to
            // 1 and pass for a known kind.
            kind = storedKind > 2 ? kKindOther : static_cast<int32_t>(storedKind);
        }
    }
    // When reading, the file's version is known only from here on; the gates compare against it.
    gateVersion = version;
}

// Because `failed` is part of the test, it can be asked after the header and again after the body,
// where it also catches short data and wrong tags.
bool Serializer::IsValid() const {
    return magic == kMagic && format == kFormat && !failed && version >= 1 && version <= kCurrentVersion;
}

// ---------------------------------------------------------------------------------------------------------------
// Typed fields
// ---------------------------------------------------------------------------------------------------------------

void Serializer::SerializeBool(uint8_t& value) {
    Field(value, 1, [](uint8_t stored) { return static_cast<uint8_t>(stored != 0 ? 1 : 0); });
}

// Goes through a byte because a bool may hold nothing but 0 or 1, while a file can hold anything.
// If the read is skipped or fails, the byte still carries the old value back.
void Serializer::SerializeBool(bool& value) {
    uint8_t byte = value ? 1 : 0;
    SerializeBool(byte);
    value = byte != 0;
}

void Serializer::SerializeInt16(int16_t& value, int16_t min, int16_t max) {
    Field(value, 2, Clamped(min, max));
}

// Takes a slot of 4 bytes for 2 bytes of data, unlike SerializeInt16, which advances by 2.
// Changing either shifts every later field in existing files.
void Serializer::SerializeUInt16(uint16_t& value, uint16_t min, uint16_t max) {
    Field(value, 4, Clamped(min, max));
}

void Serializer::SerializeInt32(int32_t& value, int32_t min, int32_t max) {
    Field(value, 4, Clamped(min, max));
}

void Serializer::SerializeUInt32(uint32_t& value, uint32_t min, uint32_t max) {
    Field(value, 4, Clamped(min, max));
}

void Serializer::SerializeUInt64(uint64_t& value, uint64_t min, uint64_t max) {
    Field(value, 8, Clamped(min, max));
}

void Serializer::SerializeFloat(float& value, float defaultValue, float min, float max) {
    Field(value, 4, FiniteClamped(defaultValue, min, max));
}

void Serializer::SerializeDouble(double& value, double defaultValue, double min, double max) {
    Field(value, 8, FiniteClamped(defaultValue, min, max));
}

// Handled as one value of 32 bytes, so a failed read changes none of the four numbers.
void Serializer::SerializeBox(double* box, const double* defaultBox, const double* minBox, const double* maxBox) {
    struct Box {
        double v[4];
    };
    static_assert(sizeof(Box) == 32, "a box is four packed doubles");
    Box value;
    std::memcpy(value.v, box, sizeof(value));
    const auto normalize = [&](Box b) {
        // One NaN or infinity makes the whole box fall back to its default, since the remaining
        // numbers would not fit together with a single replaced one. Each component is then
        // clamped to its own bounds.
        const bool finite = std::all_of(b.v, b.v + 4, [](double c) { return std::isfinite(c); });
        for (int i = 0; i < 4; ++i) {
            b.v[i] = Clamp(finite ? b.v[i] : defaultBox[i], minBox[i], maxBox[i]);
        }
        return b;
    };
    Field(value, sizeof(Box), normalize);
    std::memcpy(box, value.v, sizeof(value));
}

void Serializer::SerializeRigidBody(qor_scs::RigidBody& body) {
    constexpr double kMax = DBL_MAX;
    // The array order is the order in the file: twelve doubles, 96 bytes. Swapping two entries
    // would exchange their values when an existing archive is loaded.
    double* const fields[] = {
        &body.positionX,         &body.positionY,         &body.previousPositionX,       &body.previousPositionY,
        &body.previousVelocityX, &body.previousVelocityY, &body.angle,                   &body.previousAngle,
        &body.angularVelocity,   &body.previousAngularVelocity, &body.velocityX,         &body.velocityY,
    };
    for (double* field : fields) {
        // The limits admit every finite double, so just NaN and infinity are changed, to 0.
        SerializeDouble(*field, 0.0, -kMax, kMax);
    }
}

void Serializer::SerializeGasSystem(GasSystem& gas) {
    constexpr double kMax = DBL_MAX;
    // Energy, moles and volume are kept from going negative, the momenta may have either sign, and
    // the fractions stay within 0 to 1 with 0.5 for a non-finite value.
    SerializeDouble(gas.energy, 0.0, 0.0, kMax);
    SerializeDouble(gas.momentumX, 0.0, -kMax, kMax);
    SerializeDouble(gas.momentumY, 0.0, -kMax, kMax);
    SerializeDouble(gas.airFraction, 0.5, 0.0, 1.0);
    SerializeDouble(gas.vapourFraction, 0.5, 0.0, 1.0);
    SerializeDouble(gas.moles, 0.0, 0.0, kMax);
    SerializeDouble(gas.volume, 0.0, 0.0, kMax);
}

// ---------------------------------------------------------------------------------------------------------------
// Strings, raw bytes, skips and tags
// ---------------------------------------------------------------------------------------------------------------

void Serializer::SerializeString(std::string& text, uint32_t maxLength) {
    const uint32_t limit = std::min(maxLength, kMaxStringLength);
    if (direction == kWrite) {
        if (skipWrite) {
            return;
        }
        // Characters beyond the limit are cut off. "abc" written at position 24 puts its length at
        // 24, its characters at 28 to 30 and the position at 31, while the buffer reaches 41 with
        // the slack.
        uint16_t length = static_cast<uint16_t>(std::min<size_t>(text.size(), limit));
        SerializeUInt16(length, 0, static_cast<uint16_t>(kMaxStringLength));
        // Slack of 10 zero bytes after the characters; later fields overwrite it.
        if (buffer.size() < position + length + 10) {
            buffer.resize(position + length + 10);
        }
        Store(text.data(), length, length);
        // Shortens the caller's string to what was stored, as Field does with numbers.
        text.resize(length);
        return;
    }
    if (skipRead || failed) {
        return;
    }
    uint16_t length = 0;
    SerializeUInt16(length, 0, static_cast<uint16_t>(kMaxStringLength));
    if (failed) {
        return;
    }
    // Checked before any character is touched, so a length pointing past the end leaves the text
    // unchanged.
    if (Remaining() < length) {
        failed = true;
        return;
    }
    const char* characters = reinterpret_cast<const char*>(buffer.data() + position);
    text.assign(characters, std::min<size_t>(length, limit));
    // Moves by the stored length even when fewer characters were kept: with 20 stored and a limit
    // of 8, the text gets 8 but the next field is still found.
    position += length;
}

// Copies without any normalising, so whatever the bytes mean must be checked by the caller.
void Serializer::SerializeBytes(void* bytes, size_t count) {
    if (direction == kWrite) {
        if (!skipWrite) {
            Store(bytes, count, count);
        }
        return;
    }
    if (!skipRead) {
        Load(bytes, count, count);
    }
}

void Serializer::Skip(size_t count) {
    if (direction == kWrite) {
        if (skipWrite) {
            return;
        }
        if (buffer.size() < position + count) {
            buffer.resize(position + count);
        }
        // Zeroed explicitly because the range may already lie inside the buffer, where resize
        // clears nothing.
        std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(position), count, uint8_t{0});
        position += count;
        return;
    }
    if (skipRead) {
        return;
    }
    if (failed || Remaining() < count) {
        failed = true;
        return;
    }
    position += count;
}

// Writes the characters without a length, and when reading demands the same ones. A mismatch marks
// the archive as failed, which shows that reader and writer have lost step.
void Serializer::Tag(std::string_view text) {
    for (char expected : text) {
        if (direction == kWrite) {
            if (skipWrite) {
                return;
            }
            Store(&expected, 1, 1);
            continue;
        }
        if (skipRead) {
            return;
        }
        char stored = expected;
        if (!Load(&stored, 1, 1)) {
            return;
        }
        if (stored != expected) {
            failed = true;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Version gates
// ---------------------------------------------------------------------------------------------------------------

Serializer::VersionGate::VersionGate(Serializer* archive, int32_t sinceVersion)
    : archive(archive),
      savedSkipRead(archive->skipRead),
      savedSkipWrite(archive->skipWrite),
      savedGateVersion(archive->gateVersion),
      savedGateDepth(archive->gateDepth) {
    ++archive->gateDepth;
    // Flags are only ever set here, so a gate nested in a skipped one stays skipped. With an
    // archive of version 3, a gate for version 5 skips its fields and they keep their present
    // values.
    if (archive->gateVersion < sinceVersion) {
        archive->skipRead = true;
        archive->skipWrite = true;
    }
}

// Puts back the state found on entry, so nested gates must end in reverse order, as scopes do. A
// gateVersion changed inside the gate is undone as well.
Serializer::VersionGate::~VersionGate() {
    archive->skipRead = savedSkipRead;
    archive->skipWrite = savedSkipWrite;
    archive->gateVersion = savedGateVersion;
    archive->gateDepth = savedGateDepth;
}
