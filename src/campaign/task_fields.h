// Saving a task's own fields. Writing stores a clamped copy, so saving never changes a running task; reading
// replaces the field with what was read (fields a file's version lacks keep their values). Simulation thread, or
// the main thread while the campaign is detached.
#pragma once

#include <cfloat>
#include <cstdint>

#include "app/serializer.h"

namespace campaign {

inline void TaskDouble(Serializer* archive, double& value, double min = -DBL_MAX, double max = DBL_MAX) {
    double copy = value;
    archive->SerializeDouble(copy, 0.0, min, max);
    if (archive->IsReading()) {
        value = copy;
    }
}

inline void TaskBool(Serializer* archive, bool& value) {
    bool copy = value;
    archive->SerializeBool(copy);
    if (archive->IsReading()) {
        value = copy;
    }
}

inline void TaskInt32(Serializer* archive, int32_t& value, int32_t min, int32_t max) {
    int32_t copy = value;
    archive->SerializeInt32(copy, min, max);
    if (archive->IsReading()) {
        value = copy;
    }
}

inline void TaskUInt32(Serializer* archive, uint32_t& value) {
    uint32_t copy = value;
    archive->SerializeUInt32(copy, 0, UINT32_MAX);
    if (archive->IsReading()) {
        value = copy;
    }
}

} // namespace campaign
