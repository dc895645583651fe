// Small scene-file fixtures shared by the platform and engine tests: a scratch directory, an interchange quad
// whose shared corner needs splitting, and a builder of compiled scene bytes record by record.
#pragma once

#include "kos_compiled_scene_file.h"
#include "kos_interchange_file_0_1.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace scene_fixtures {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
public:
    // create_directory reports false for a name that exists already, so the loop ends with a directory of our own
    // on every platform (mkdtemp is POSIX only).
    ScratchDirectory() {
        std::random_device random;
        for (;;) {
            std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("vnh_scene_" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                path = candidate.string();
                return;
            }
        }
    }
    ~ScratchDirectory() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::wstring WideFile(const std::string& name) const { return std::filesystem::path(File(name)).wstring(); }

private:
    std::string path;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A unit quad in z = 0 of two triangles (0, 1, 2) and (0, 2, 3) with one normal everywhere and one texture
// channel in which corner 0 of the second triangle uses another coordinate (index 4) than in the first.
inline koInterchangeObject MakeQuad(const std::string& name = "quad") {
    koInterchangeObject quad;
    quad.name = name;
    quad.materialName = "paint";
    quad.type = kSceneObjectMesh;
    quad.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    quad.normals = {{0, 0, 1}};
    quad.textureCoordinates = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}};
    quad.positionFaces = {{{0, 1, 2}}, {{0, 2, 3}}};
    quad.normalFaces = {{{0, 0, 0}}, {{0, 0, 0}}};
    quad.tangentFaces = {{{0, 0, 0}}, {{0, 0, 0}}};
    quad.textureCoordinateFaces = {{{{0, 1, 2}}, {{4, 2, 3}}}};
    return quad;
}

// Builds compiled scene bytes: the object count first, then each header and payload as given.
class CompiledSceneBuilder {
public:
    static koSceneObjectHeader Header(const char* name, int32_t type, int32_t parent = -1) {
        koSceneObjectHeader header = {};
        std::strncpy(header.name, name, kSceneNameLength - 1);
        header.type = type;
        header.parent = parent;
        header.instanceSource = -1;
        header.extraValue = -1;
        header.scale[0] = header.scale[1] = header.scale[2] = 1.0f;
        header.formatValue = kSceneFormatValue;
        return header;
    }

    // A mesh of vertexCount vertices of vertexSize bytes (each float the vertex's number) and the indices given.
    void AddMesh(const char* name, int32_t vertexCount, int32_t vertexSize, const std::vector<uint16_t>& indices,
                 int32_t parent = -1) {
        koSceneObjectHeader header = Header(name, kSceneObjectMesh, parent);
        header.vertexCount = vertexCount;
        header.faceCount = static_cast<int32_t>(indices.size() / 3);
        header.vertexBytes = vertexCount * vertexSize;
        std::vector<float> vertices;
        for (int32_t v = 0; v < vertexCount; ++v) {
            vertices.insert(vertices.end(), static_cast<std::size_t>(vertexSize / 4), static_cast<float>(v));
        }
        Add(header, vertices.data(), vertices.size() * sizeof(float));
        Append(indices.data(), indices.size() * sizeof(uint16_t));
    }

    void Add(const koSceneObjectHeader& header, const void* payload = nullptr, std::size_t payloadBytes = 0) {
        ++count;
        Append(&header, sizeof(header));
        Append(payload, payloadBytes);
    }

    void Append(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        body.insert(body.end(), bytes, bytes + size);
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes(sizeof(count));
        std::memcpy(bytes.data(), &count, sizeof(count));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }

private:
    int32_t count = 0;
    std::vector<uint8_t> body;
};

} // namespace scene_fixtures
