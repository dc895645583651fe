// Writer of compiled scene files from interchange objects. Main thread or a tool.
#include "kos_geometry_export_file.h"

#include "kos_error_system.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr const char* kGeometryExportFileSourceFile = "kos_geometry_export_file";

int RaiseExportError(koObject* object, int code, int line) {
    return koErrorSystem::GetInstance().RaiseError(code, line, object, kGeometryExportFileSourceFile);
}

// Clears the whole field first, so the bytes after the name are zeros in the written file. At most
// kSceneNameLength - 1 bytes are copied, which leaves a terminator even when a long name is cut.
void SceneNameToField(const std::string& name, char* field) {
    std::memset(field, 0, kSceneNameLength);
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), kSceneNameLength - 1));
}

// The vertex size, the header and the vertex records all take their channel count from here, which
// keeps them in agreement.
int32_t ChannelsWritten(const koGeometryExportOptions& options) {
    return options.includeTextureCoordinates ? options.textureCoordinateChannels : 0;
}

// 0 when the mesh can be written with these options, else 11.
int CheckMesh(const koInterchangeObject& object, const koGeometryExportOptions& options) {
    using Object = koInterchangeObject;
    const std::size_t faceCount = object.positionFaces.size();
    // An attribute list may be absent, but otherwise needs one triple per position face. With no
    // attribute values the index range isn't checked, because WriteMesh then writes a default
    // value and never uses the indices.
    const auto listFits = [faceCount](const std::vector<koIndexTriple>& faces, std::size_t count) {
        return faces.empty() || (faces.size() == faceCount && (count == 0 || Object::IndicesInRange(faces, count)));
    };
    // Later steps rely on this check: AttributePerPosition uses the corners as subscripts, and
    // WriteMesh narrows them to 16 bits.
    bool ok = object.positions.size() <= static_cast<std::size_t>(kSceneMaxMeshVertices) &&
              Object::IndicesInRange(object.positionFaces, object.positions.size());
    ok = ok && (!options.includeNormals || listFits(object.normalFaces, object.normals.size()));
    ok = ok && (!options.includeTangents || listFits(object.tangentFaces, object.tangents.size()));
    // Requested channels that the object doesn't have are written with default values, so only
    // existing ones need checking.
    const std::size_t channels = std::min<std::size_t>(ChannelsWritten(options), object.textureCoordinates.size());
    for (std::size_t c = 0; ok && c < channels && c < object.textureCoordinateFaces.size(); ++c) {
        ok = listFits(object.textureCoordinateFaces[c], object.textureCoordinates[c].size());
    }
    // Computed in 64 bits because the header stores the result as int32_t and the product could
    // exceed it.
    const int64_t vertexBytes =
        static_cast<int64_t>(object.positions.size()) * koGeometryExportFile::GetVertexSize(options);
    ok = ok && vertexBytes <= std::numeric_limits<int32_t>::max();
    return ok ? 0 : static_cast<int>(koResult::kOutOfRange);
}

// For every position, the attribute index its corners use in faces (the last corner wins; 0 when no face uses
// the position or the list of faces is empty).
std::vector<int32_t> AttributePerPosition(const koInterchangeObject& object, const std::vector<koIndexTriple>& faces) {
    std::vector<int32_t> perPosition(object.positions.size(), 0);
    for (std::size_t f = 0; f < faces.size() && f < object.positionFaces.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            // If face 0 has positions 0, 1, 2 with attribute 5 and face 1 has positions 2, 1, 3
            // with attribute 7, the result is 5, 7, 7, 7: the second face overwrites the shared
            // positions 1 and 2.
            perPosition[object.positionFaces[f].corner[k]] = faces[f].corner[k];
        }
    }
    return perPosition;
}

} // namespace

// Must equal the bytes WriteMesh emits per vertex: 16 for the position as four floats, 8 per
// texture channel, and 16 each for normal and tangent. Two channels with both extras give 16 + 16
// + 16 + 16 = 64.
int64_t koGeometryExportFile::GetVertexSize(const koGeometryExportOptions& options) {
    return 16 + 8 * static_cast<int64_t>(ChannelsWritten(options)) + (options.includeNormals ? 16 : 0) +
           (options.includeTangents ? 16 : 0);
}

// Finishes a file that is still open before starting the new one, and empties any existing file at
// the path.
int koGeometryExportFile::Open(const std::string& path) {
    Close();
    stream.open(path, std::ios::binary | std::ios::trunc);
    return RaiseExportError(this, stream.is_open() ? 0 : koResult::kOpenFileFailed, __LINE__);
}

// Puts the bytes at the current place in the stream with no length or tag, so a reader has to know
// where they are and how long they run.
int koGeometryExportFile::WriteCustomData(const void* bytes, int32_t length) {
    if (!IsOpen()) {
        return RaiseExportError(this, koResult::kExportFileNotOpen, __LINE__);
    }
    if (bytes == nullptr || length < 0) {
        return RaiseExportError(this, koResult::kInvalidArgument, __LINE__);
    }
    stream.write(static_cast<const char*>(bytes), length);
    return RaiseExportError(this, stream.good() ? 0 : koResult::kOpenFileFailed, __LINE__);
}

// Writes one header followed by the data its type calls for. All argument and mesh checks come
// before the first write, so a refused object adds nothing to the file. Null options mean the
// default ones.
int koGeometryExportFile::WriteObject(const koInterchangeObject* object, const koGeometryExportOptions* options) {
    if (!IsOpen()) {
        return RaiseExportError(this, koResult::kExportFileNotOpen, __LINE__);
    }
    const koGeometryExportOptions chosen = (options != nullptr) ? *options : koGeometryExportOptions();
    if (object == nullptr || chosen.textureCoordinateChannels < 0) {
        return RaiseExportError(this, koResult::kInvalidArgument, __LINE__);
    }
    const bool mesh = object->type == kSceneObjectMesh;
    if (mesh) {
        const int code = CheckMesh(*object, chosen);
        if (code != 0) {
            return RaiseExportError(this, code, __LINE__);
        }
    }

    // Starting from zeros gives fields that aren't set below a fixed value in the file.
    koSceneObjectHeader header = {};
    SceneNameToField(object->name, header.name);
    SceneNameToField(object->materialName, header.materialName);
    header.sourceIndex = object->index;
    header.parent = object->parent;
    header.instanceSource = object->instanceSource;
    header.extraValue = -1;
    header.type = object->type;
    const float transform[13] = {object->position.x, object->position.y, object->position.z, object->rotation.x,
                                 object->rotation.y, object->rotation.z, object->value[0],   object->value[1],
                                 object->value[2],   object->value[3],   object->scale.x,    object->scale.y,
                                 object->scale.z};
    // Copies 13 floats (52 bytes) starting at position and running on into the fields after it.
    // The header must therefore keep position, rotation, the four values and scale adjacent and in
    // this order.
    std::memcpy(header.position, transform, sizeof(transform));
    // Starts with an inverted box so that the first vertex sets both ends: x = 2 gives a minimum
    // and a maximum of 2. Objects without vertices keep the inverted box.
    for (int axis = 0; axis < 3; ++axis) {
        header.boundsMin[axis] = FLT_MAX;
        header.boundsMax[axis] = -FLT_MAX;
    }
    if (mesh) {
        for (const koFloat3& p : object->positions) {
            const float coordinates[3] = {p.x, p.y, p.z};
            for (int axis = 0; axis < 3; ++axis) {
                header.boundsMin[axis] = std::min(header.boundsMin[axis], coordinates[axis]);
                header.boundsMax[axis] = std::max(header.boundsMax[axis], coordinates[axis]);
            }
        }
    }
    // This is the number of channels written, not the number the object holds, since WriteMesh
    // fills the missing ones.
    header.textureCoordinateChannels = ChannelsWritten(chosen);
    header.vertexCount = mesh ? static_cast<int32_t>(object->positions.size()) : 0;
    header.faceCount = mesh ? static_cast<int32_t>(object->positionFaces.size()) : 0;
    header.boneCount = 0;
    header.formatValue = kSceneFormatValue;
    header.vertexFlags = (chosen.includeNormals ? kSceneVertexNormals : 0) |
                         (chosen.includeTangents ? kSceneVertexTangents : 0) |
                         (header.textureCoordinateChannels > 0 ? kSceneVertexTextureCoordinates : 0);
    // The cast can't overflow, because CheckMesh has already refused meshes whose vertex data
    // exceeds int32_t.
    header.vertexBytes = mesh ? static_cast<int32_t>(header.vertexCount * GetVertexSize(chosen)) : 0;
    stream.write(reinterpret_cast<const char*>(&header), sizeof(header));

    if (mesh) {
        return WriteMesh(*object, chosen);
    }
    if (object->type == kSceneObjectPlane) {
        stream.write(reinterpret_cast<const char*>(object->planeValues), kScenePlaneBytes);
    } else if (object->type == kSceneObjectExtraBlock) {
        stream.write(reinterpret_cast<const char*>(object->extraBlock.data()), object->extraBlock.size());
    }
    // Types other than plane and extra block have only the header. A stream failure persists, so
    // this test also catches a failed header write.
    return RaiseExportError(this, stream.good() ? 0 : koResult::kOpenFileFailed, __LINE__);
}

// Writes all vertices and then all indices, in the order the header's counts describe. There is
// one vertex per position, so where faces disagree about a normal or texture coordinate, the last
// corner's value is used for all of them.
int koGeometryExportFile::WriteMesh(const koInterchangeObject& object, const koGeometryExportOptions& options) {
    const int32_t channels = ChannelsWritten(options);
    std::vector<std::vector<int32_t>> channelIndex;
    // Holds only the channels the object has, so it can be shorter than channels. The vertex loop
    // below tests its size for that reason.
    for (int32_t c = 0; c < channels && static_cast<std::size_t>(c) < object.textureCoordinates.size(); ++c) {
        const bool hasFaces = static_cast<std::size_t>(c) < object.textureCoordinateFaces.size();
        channelIndex.push_back(
            AttributePerPosition(object, hasFaces ? object.textureCoordinateFaces[c] : std::vector<koIndexTriple>()));
    }
    const std::vector<int32_t> normalIndex = AttributePerPosition(object, object.normalFaces);
    const std::vector<int32_t> tangentIndex = AttributePerPosition(object, object.tangentFaces);

    std::vector<float> record;
    record.reserve(static_cast<std::size_t>(GetVertexSize(options) / 4));
    for (std::size_t p = 0; p < object.positions.size(); ++p) {
        const koFloat3& position = object.positions[p];
        // assign restarts the record for each vertex while keeping its memory. The order from here
        // on, position, texture coordinates, normal, tangent, is the file's layout.
        record.assign({position.x, position.y, position.z, 1.0f});
        for (int32_t c = 0; c < channels; ++c) {
            const std::vector<koFloat2>* coordinates =
                static_cast<std::size_t>(c) < channelIndex.size() ? &object.textureCoordinates[c] : nullptr;
            const koFloat2 uv =
                (coordinates != nullptr && !coordinates->empty()) ? (*coordinates)[channelIndex[c][p]] : koFloat2();
            record.insert(record.end(), {uv.x, uv.y});
        }
        if (options.includeNormals) {
            const koFloat3 n = object.normals.empty() ? koFloat3() : object.normals[normalIndex[p]];
            // The fourth component is 0 for normals, whereas positions and tangents get 1.
            record.insert(record.end(), {n.x, n.y, n.z, 0.0f});
        }
        if (options.includeTangents) {
            const koFloat3 t = object.tangents.empty() ? koFloat3() : object.tangents[tangentIndex[p]];
            record.insert(record.end(), {t.x, t.y, t.z, 1.0f});
        }
        stream.write(reinterpret_cast<const char*>(record.data()),
                     static_cast<std::streamsize>(record.size() * sizeof(float)));
    }
    std::vector<uint16_t> indices;
    indices.reserve(object.positionFaces.size() * 3);
    for (const koIndexTriple& face : object.positionFaces) {
        for (int32_t corner : face.corner) {
            // Corners index the positions directly, because the vertices were written in position
            // order.
            indices.push_back(static_cast<uint16_t>(corner));
        }
    }
    stream.write(reinterpret_cast<const char*>(indices.data()),
                 static_cast<std::streamsize>(indices.size() * sizeof(uint16_t)));
    return RaiseExportError(this, stream.good() ? 0 : koResult::kOpenFileFailed, __LINE__);
}

// Closing a file that isn't open succeeds without raising anything.
int koGeometryExportFile::Close() {
    if (!stream.is_open()) {
        return 0;
    }
    // Earlier write failures are noted before closing. The stream is tested again afterwards
    // because buffered data is flushed by close and may fail only then.
    const bool written = stream.good();
    stream.close();
    return RaiseExportError(this, written && !stream.fail() ? 0 : koResult::kOpenFileFailed, __LINE__);
}
