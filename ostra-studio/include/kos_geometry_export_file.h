// Writer of compiled scene files (".koce"): object headers and payloads built from interchange objects, with
// interleaved vertex records and 16-bit indices. Main thread or a tool; one object per thread.
#pragma once

#include "kos_compiled_scene_file.h"
#include "kos_interchange_file_0_1.h"
#include "kos_object.h"

#include <cstdint>
#include <fstream>
#include <string>

// What each vertex record holds besides its position.
struct koGeometryExportOptions {
    bool includeTangents = false;
    bool includeNormals = true;
    bool includeTextureCoordinates = true;
    int32_t textureCoordinateChannels = 1;
};

class koGeometryExportFile : public koObject {
public:
    koGeometryExportFile() : koObject("koGeometryExportFile") {}

    // Creates or truncates the file (UTF-8 path); 52 when it is not open afterwards.
    int Open(const std::string& path);
    // 48 when no file is open, 1 for null bytes or a negative length, 52 when writing fails.
    int WriteCustomData(const void* bytes, int32_t length);
    // Writes the object's header and payload; options null means the defaults (normals, one channel).
    // 48 not open; 1 null object or a negative channel count; 11 for a mesh that 16-bit indices cannot address
    // (more than 65,536 positions), a face index outside its list, a face list whose length is neither 0 nor
    // the face count, or vertex data beyond 2 GiB; 52 when writing fails.
    int WriteObject(const koInterchangeObject* object, const koGeometryExportOptions* options);
    // Flushes and closes; 52 when anything written since Open did not reach the file. 0 when nothing was open.
    int Close();

    bool IsOpen() const { return stream.is_open(); }

    // Bytes per vertex record for the options: position, (u, v) per channel, normal and tangent.
    static int64_t GetVertexSize(const koGeometryExportOptions& options);

private:
    int WriteMesh(const koInterchangeObject& object, const koGeometryExportOptions& options);

    std::ofstream stream;
};
