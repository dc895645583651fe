// Interchange objects (vertex splitting, scaling), the interchange reader and writer. Main thread or a tool.
#include "kos_interchange_file_0_1.h"

#include "kos_error_system.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>

namespace {

// Stores scene objects in a binary format and loads them back: a header, an object count, then one
// fixed-size record per object, followed by mesh data or an extra block where the type calls for
// it. File and memory input meet in OpenStream, which checks the header; ReadObject then takes the
// objects in file order. The writer must be opened before objects are added and closed afterwards,
// because Close stores the real object count. WriteMesh and ReadMesh must agree on the layout byte
// for byte.
constexpr const char* kInterchangeFile01SourceFile = "kos_interchange_file_0_1";

int RaiseInterchangeError(koObject* object, int code, int line) {
    return koErrorSystem::GetInstance().RaiseError(code, line, object, kInterchangeFile01SourceFile);
}

// A name field's text: up to the first zero, at most the field less its terminator.
std::string NameFromField(const char* field) {
    return std::string(field, strnlen(field, kInterchangeNameLength - 1));
}

// Longer names are cut to kInterchangeNameLength - 1 bytes. Clearing the field first supplies the
// terminator and pads with zeros.
void InterchangeNameToField(const std::string& name, char* field) {
    std::memset(field, 0, kInterchangeNameLength);
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), kInterchangeNameLength - 1));
}

} // namespace

// ---- Interchange object ----

void koInterchangeObject::RipByIndexSet(const std::vector<koIndexTriple>& attributeFaces) {
    // Both arrays run parallel to positions and grow with it. They last for this call only, so a
    // later rip treats positions already split as originals.
    std::vector<int32_t> assigned(positions.size(), -1); // attribute index paired with each position
    std::vector<int32_t> next(positions.size(), -1);     // next copy of the same original position
    const std::size_t faceCount = std::min(positionFaces.size(), attributeFaces.size());
    for (std::size_t f = 0; f < faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            int32_t& corner = positionFaces[f].corner[k];
            const int32_t attribute = attributeFaces[f].corner[k];
            if (corner < 0 || static_cast<std::size_t>(corner) >= assigned.size()) {
                continue;
            }
            // The first attribute seen at a position keeps the original slot, so a position used
            // with a single attribute is never copied.
            if (assigned[corner] == -1) {
                assigned[corner] = attribute;
                continue;
            }
            int32_t copy = corner;
            int32_t last = corner;
            // Copies of one position form a chain through next. Say there are 8 positions and
            // corner 5 comes with attribute 2, then 7: the walk ends at 5, a copy is appended as 8
            // and next[5] becomes 8. A later corner 5 with attribute 7 goes from 5 to 8 and reuses
            // it.
            while (copy != -1 && assigned[copy] != attribute) {
                last = copy;
                copy = next[copy];
            }
            if (copy == -1) {
                // The new index is the size before the push. All three arrays must grow together,
                // since assigned.size() is also the bound for valid corners.
                copy = static_cast<int32_t>(positions.size());
                positions.push_back(positions[corner]);
                assigned.push_back(attribute);
                next.push_back(-1);
                next[last] = copy;
            }
            corner = copy;
        }
    }
}

bool koInterchangeObject::IndicesInRange(const std::vector<koIndexTriple>& faces, std::size_t count) {
    for (const koIndexTriple& face : faces) {
        for (int32_t corner : face.corner) {
            if (corner < 0 || static_cast<std::size_t>(corner) >= count) {
                return false;
            }
        }
    }
    return true;
}

// The comparison is by index, not by value: equal normals stored under two indices still split a
// shared position.
void koInterchangeObject::RipByNormals() {
    RipByIndexSet(normalFaces);
}

// Channels run one after another on positions already split. A position with one index in channel
// 0 but two in channel 1 stays whole in the first pass and splits in the second.
void koInterchangeObject::RipByUVs() {
    for (const std::vector<koIndexTriple>& channelFaces : textureCoordinateFaces) {
        RipByIndexSet(channelFaces);
    }
}

// Vertices and the object's own position scale together; rotation, value and the scale field keep
// their numbers.
void koInterchangeObject::Scale(float factor) {
    for (koFloat3& p : positions) {
        p = {p.x * factor, p.y * factor, p.z * factor};
    }
    position = {position.x * factor, position.y * factor, position.z * factor};
}

// ---- Reader ----

int koInterchangeFile0_1::Open(const std::string& path) {
    // An open reader reports success and keeps its current input, whatever the path; call Close
    // first to switch.
    if (IsOpen()) {
        return 0;
    }
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!file->is_open() || !file->seekg(0, std::ios::end)) {
        return RaiseInterchangeError(this, koResult::kOpenFileFailed, __LINE__);
    }
    const std::streamoff size = file->tellg();
    if (size < 0 || !file->seekg(0, std::ios::beg)) {
        return RaiseInterchangeError(this, koResult::kOpenFileFailed, __LINE__);
    }
    return OpenStream(std::move(file), static_cast<uint64_t>(size));
}

int koInterchangeFile0_1::OpenMemory(const uint8_t* data, std::size_t size) {
    if (IsOpen()) {
        return 0;
    }
    // A null pointer is treated as an empty buffer, so the header read fails and the code is
    // kOpenFileFailed.
    if (data == nullptr) {
        size = 0;
    }
    // The bytes are copied into the string stream, so the caller may release its buffer once this
    // returns.
    auto bytes =
        std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    return OpenStream(std::move(bytes), size);
}

// Takes ownership of the stream. Members are filled while the checks still run, so a failure goes
// through Close to reset them.
int koInterchangeFile0_1::OpenStream(std::unique_ptr<std::istream> opened, uint64_t size) {
    stream = std::move(opened);
    remaining = size;
    koInterchangeHeader header = {};
    int code = 0;
    if (!ReadBytes(&header, sizeof(header))) {
        code = koResult::kOpenFileFailed;
    } else if (header.magic != kInterchangeMagic) {
        code = koResult::kBadMagicNumber;
    } else if (header.majorVersion != 0 || header.minorVersion != 1) {
        code = koResult::kUnsupportedVersion;
    } else if (!ReadBytes(&objectCount, sizeof(objectCount)) || objectCount < 0 ||
               static_cast<uint64_t>(objectCount) > remaining / sizeof(koInterchangeObjectRecord)) {
        // Also reached when the count is negative or exceeds what the rest of the input could
        // hold: with room for 10 records, a count of 11 is refused.
        code = koResult::kOpenFileFailed;
    }
    if (code != 0) {
        Close();
        return RaiseInterchangeError(this, code, __LINE__);
    }
    headerValue = header.headerValue;
    force = header.force != 0;
    return 0;
}

int koInterchangeFile0_1::Close() {
    stream.reset();
    remaining = 0;
    headerValue = -1;
    objectCount = 0;
    force = false;
    return 0;
}

// The size is compared with the bytes left before the stream is touched. A size of 0 succeeds
// without using destination, so empty vectors may pass their data pointer. On failure remaining is
// not reduced.
bool koInterchangeFile0_1::ReadBytes(void* destination, uint64_t size) {
    if (size > remaining ||
        (size > 0 && !stream->read(static_cast<char*>(destination), static_cast<std::streamsize>(size)))) {
        return false;
    }
    remaining -= size;
    return true;
}

// Reads the next object in sequence. Once the arguments are accepted, the target is cleared, and
// it is cleared again if its payload fails, so no half-read object is left. The reader stays open
// after a failure, with the stream where it stopped.
int koInterchangeFile0_1::ReadObject(koInterchangeObject* object) {
    if (!IsOpen() || object == nullptr) {
        return RaiseInterchangeError(this, IsOpen() ? koResult::kInvalidArgument : koResult::kInvalidState, __LINE__);
    }
    *object = koInterchangeObject();
    koInterchangeObjectRecord record;
    if (!ReadBytes(&record, sizeof(record))) {
        return RaiseInterchangeError(this, koResult::kOpenFileFailed, __LINE__);
    }
    object->name = NameFromField(record.name);
    object->materialName = NameFromField(record.materialName);
    object->index = record.index;
    object->parent = record.parent;
    object->instanceSource = record.instanceSource;
    object->type =
        (record.type >= kSceneObjectMesh && record.type <= kSceneObjectExtraBlock) ? record.type : kSceneObjectNone;
    object->position = {record.position[0], record.position[1], record.position[2]};
    object->rotation = {record.rotation[0], record.rotation[1], record.rotation[2]};
    std::memcpy(object->value, record.value, sizeof(object->value));
    object->scale = {record.scale[0], record.scale[1], record.scale[2]};

    bool ok = true;
    if (object->type == kSceneObjectMesh) {
        try {
            ok = ReadMesh(object);
        } catch (const std::bad_alloc&) {
            *object = koInterchangeObject();
            return RaiseInterchangeError(this, koResult::kOutOfMemory, __LINE__);
        }
    } else if (object->type == kSceneObjectExtraBlock) {
        ok = ReadBytes(object->extraBlock.data(), object->extraBlock.size());
    }
    if (!ok) {
        *object = koInterchangeObject();
        return RaiseInterchangeError(this, koResult::kOpenFileFailed, __LINE__);
    }
    return 0;
}

// Each count is checked against the bytes left before it sizes a vector, so a huge count in a
// short file fails without a huge allocation. On false the object may be half filled; ReadObject
// clears it.
bool koInterchangeFile0_1::ReadMesh(koInterchangeObject* object) {
    int32_t counts[5] = {}; // channels C, positions V, normals N, tangents T, faces F
    if (!ReadBytes(counts, sizeof(counts))) {
        return false;
    }
    for (int32_t count : counts) {
        if (count < 0) {
            return false;
        }
    }
    const uint64_t channels = static_cast<uint64_t>(counts[0]);
    // Every channel stores at least its count.
    if (static_cast<uint64_t>(counts[1]) * sizeof(koFloat3) > remaining || channels * sizeof(int32_t) > remaining) {
        return false;
    }
    object->positions.resize(counts[1]);
    if (!ReadBytes(object->positions.data(), object->positions.size() * sizeof(koFloat3))) {
        return false;
    }
    object->textureCoordinates.resize(channels);
    for (std::vector<koFloat2>& channel : object->textureCoordinates) {
        int32_t count = 0;
        if (!ReadBytes(&count, sizeof(count)) || count < 0 ||
            static_cast<uint64_t>(count) * sizeof(koFloat2) > remaining) {
            return false;
        }
        channel.resize(count);
        if (!ReadBytes(channel.data(), channel.size() * sizeof(koFloat2))) {
            return false;
        }
    }
    for (std::vector<koFloat3>* list : {&object->normals, &object->tangents}) {
        const uint64_t count = static_cast<uint64_t>(list == &object->normals ? counts[2] : counts[3]);
        if (count * sizeof(koFloat3) > remaining) {
            return false;
        }
        list->resize(count);
        if (!ReadBytes(list->data(), count * sizeof(koFloat3))) {
            return false;
        }
    }

    // Each face: position, normal and tangent triples, then one triple per channel.
    const uint64_t triplesPerFace = 3 + channels;
    const uint64_t faceCount = static_cast<uint64_t>(counts[4]);
    const uint64_t faceBytes = triplesPerFace * sizeof(koIndexTriple);
    // Dividing the bytes left avoids multiplying face count by face size, which could overflow. A
    // mesh without faces is valid.
    if (faceCount > 0 && (faceBytes > remaining || faceCount > remaining / faceBytes)) {
        return false;
    }
    // Faces are interleaved in the file, so they are read as one block and then spread over
    // separate lists. With 2 channels a face takes 5 triples, and face 4 starts at triple 20.
    std::vector<koIndexTriple> triples(faceCount * triplesPerFace);
    if (!ReadBytes(triples.data(), triples.size() * sizeof(koIndexTriple))) {
        return false;
    }
    object->positionFaces.resize(faceCount);
    object->normalFaces.resize(faceCount);
    object->tangentFaces.resize(faceCount);
    object->textureCoordinateFaces.assign(channels, std::vector<koIndexTriple>(faceCount));
    for (uint64_t f = 0; f < faceCount; ++f) {
        const koIndexTriple* face = &triples[f * triplesPerFace];
        object->positionFaces[f] = face[0];
        object->normalFaces[f] = face[1];
        object->tangentFaces[f] = face[2];
        for (uint64_t c = 0; c < channels; ++c) {
            object->textureCoordinateFaces[c][f] = face[3 + c];
        }
    }

    // Attribute indices matter only where the attribute list has entries.
    using Object = koInterchangeObject;
    bool ok = Object::IndicesInRange(object->positionFaces, object->positions.size());
    // A face list the writer did not have arrives as filler triples; testing those against an
    // empty attribute list would reject the whole mesh.
    ok = ok && (object->normals.empty() || Object::IndicesInRange(object->normalFaces, object->normals.size()));
    ok = ok && (object->tangents.empty() || Object::IndicesInRange(object->tangentFaces, object->tangents.size()));
    for (uint64_t c = 0; ok && c < channels; ++c) {
        const std::size_t count = object->textureCoordinates[c].size();
        ok = count == 0 || Object::IndicesInRange(object->textureCoordinateFaces[c], count);
    }
    return ok;
}

// ---- Writer ----

int koInterchangeFileWriter0_1::Open(const std::string& path, uint32_t headerValue, bool force) {
    Close();
    stream.open(path, std::ios::binary | std::ios::trunc);
    if (!stream.is_open()) {
        return RaiseInterchangeError(this, koResult::kOpenFileFailed, __LINE__);
    }
    const koInterchangeHeader header = {kInterchangeMagic, 0, 1, headerValue, force ? 1 : 0};
    objectCount = 0;
    stream.write(reinterpret_cast<const char*>(&header), sizeof(header));
    // The count is 0 for now and holds the place that Close overwrites, since the number of
    // objects is not yet known.
    stream.write(reinterpret_cast<const char*>(&objectCount), sizeof(objectCount));
    return RaiseInterchangeError(this, stream.good() ? 0 : koResult::kOpenFileFailed, __LINE__);
}

int koInterchangeFileWriter0_1::WriteObject(const koInterchangeObject& object) {
    if (!stream.is_open()) {
        return RaiseInterchangeError(this, koResult::kExportFileNotOpen, __LINE__);
    }
    if (object.type == kSceneObjectMesh) {
        const std::size_t faceCount = object.positionFaces.size();
        // WriteMesh indexes a non-empty face list by the position face number, so the lengths must
        // match. It loops over coordinate channels, so surplus face lists would be lost.
        bool consistent = object.textureCoordinateFaces.size() <= object.textureCoordinates.size();
        for (const auto* faces : {&object.normalFaces, &object.tangentFaces}) {
            consistent = consistent && (faces->empty() || faces->size() == faceCount);
        }
        for (const std::vector<koIndexTriple>& faces : object.textureCoordinateFaces) {
            consistent = consistent && (faces.empty() || faces.size() == faceCount);
        }
        if (!consistent) {
            return RaiseInterchangeError(this, koResult::kInvalidArgument, __LINE__);
        }
    }
    koInterchangeObjectRecord record = {};
    InterchangeNameToField(object.name, record.name);
    InterchangeNameToField(object.materialName, record.materialName);
    record.index = object.index;
    record.parent = object.parent;
    record.instanceSource = object.instanceSource;
    record.type = object.type;
    // The order matters: 3 position, 3 rotation, 4 value and 3 scale floats make 13, and a single
    // copy starting at record.position fills them all. The record has to keep these members
    // adjacent and in this order.
    const float transform[13] = {object.position.x, object.position.y, object.position.z, object.rotation.x,
                                 object.rotation.y, object.rotation.z, object.value[0],   object.value[1],
                                 object.value[2],   object.value[3],   object.scale.x,    object.scale.y,
                                 object.scale.z};
    std::memcpy(record.position, transform, sizeof(transform));
    stream.write(reinterpret_cast<const char*>(&record), sizeof(record));
    if (object.type == kSceneObjectMesh) {
        WriteMesh(object);
    } else if (object.type == kSceneObjectExtraBlock) {
        stream.write(reinterpret_cast<const char*>(object.extraBlock.data()), object.extraBlock.size());
    }
    ++objectCount;
    return RaiseInterchangeError(this, stream.good() ? 0 : koResult::kOpenFileFailed, __LINE__);
}

// ReadMesh expects exactly this order: counts, positions, channels with their own counts, normals,
// tangents, then faces. The indexing relies on the length checks made in WriteObject.
void koInterchangeFileWriter0_1::WriteMesh(const koInterchangeObject& object) {
    const auto write = [this](const void* data, std::size_t bytes) {
        stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    };
    const int32_t counts[5] = {
        static_cast<int32_t>(object.textureCoordinates.size()), static_cast<int32_t>(object.positions.size()),
        static_cast<int32_t>(object.normals.size()), static_cast<int32_t>(object.tangents.size()),
        static_cast<int32_t>(object.positionFaces.size())};
    write(counts, sizeof(counts));
    write(object.positions.data(), object.positions.size() * sizeof(koFloat3));
    for (const std::vector<koFloat2>& channel : object.textureCoordinates) {
        const int32_t count = static_cast<int32_t>(channel.size());
        write(&count, sizeof(count));
        write(channel.data(), channel.size() * sizeof(koFloat2));
    }
    write(object.normals.data(), object.normals.size() * sizeof(koFloat3));
    write(object.tangents.data(), object.tangents.size() * sizeof(koFloat3));
    // Fills in for a missing face list, since the reader expects 3 triples plus one per channel
    // for every face.
    const koIndexTriple zero;
    const auto faceOrZero = [&zero](const std::vector<koIndexTriple>& faces, std::size_t f) {
        return faces.empty() ? &zero : &faces[f];
    };
    for (std::size_t f = 0; f < object.positionFaces.size(); ++f) {
        write(&object.positionFaces[f], sizeof(koIndexTriple));
        write(faceOrZero(object.normalFaces, f), sizeof(koIndexTriple));
        write(faceOrZero(object.tangentFaces, f), sizeof(koIndexTriple));
        // Runs over the coordinate channels, not their face lists, to match the channel count
        // written above; a channel past the last face list gets the filler.
        for (std::size_t c = 0; c < object.textureCoordinates.size(); ++c) {
            const bool present = c < object.textureCoordinateFaces.size();
            write(present ? faceOrZero(object.textureCoordinateFaces[c], f) : &zero, sizeof(koIndexTriple));
        }
    }
}

int koInterchangeFileWriter0_1::Close() {
    if (!stream.is_open()) {
        return 0;
    }
    // The count sits directly after the header. Until this write the file still carries the 0 from
    // Open.
    stream.seekp(sizeof(koInterchangeHeader), std::ios::beg);
    stream.write(reinterpret_cast<const char*>(&objectCount), sizeof(objectCount));
    const bool written = stream.good();
    stream.close();
    // Closing flushes buffered data, so a failure may show up only now; hence the second check of
    // the stream.
    return RaiseInterchangeError(this, written && !stream.fail() ? 0 : koResult::kOpenFileFailed, __LINE__);
}
