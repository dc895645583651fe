// Vertex layouts handed to a graphics device: a list of named channels and the stride they add up to.
// Built at start-up on the main thread.
#pragma once

#include "kos_dynamic_array.h"

#include <cstdint>

// One vertex attribute; the name matches the vertex shader's input.
class koRenderGeometryChannel : public koObject {
public:
    static constexpr int kNameLength = 128; // characters, terminator included

    // Channel types: 0-3 one to four floats, 4 four int32, 5 one uint32, 6 four uint32, 7 three uint32, 8 none.
    static constexpr int32_t kTypeFloat = 0;
    static constexpr int32_t kTypeFloat2 = 1;
    static constexpr int32_t kTypeFloat3 = 2;
    static constexpr int32_t kTypeFloat4 = 3;
    static constexpr int32_t kTypeInt4 = 4;
    static constexpr int32_t kTypeUInt = 5;
    static constexpr int32_t kTypeUInt4 = 6;
    static constexpr int32_t kTypeUInt3 = 7;
    static constexpr int32_t kTypeNone = 8;

    koRenderGeometryChannel() : koObject("RENDER_GEOMETRY_CHANNEL") {}

    // Bytes of one value of the type; 0 for an unknown type.
    static int32_t GetTypeSize(int32_t type);
    // Components of one value of the type (1 to 4); 0 for an unknown type.
    static int32_t GetComponentCount(int32_t type);

    char name[kNameLength] = {};
    int32_t offset = 0; // bytes from the start of the vertex
    int32_t type = kTypeNone;
};

class koRenderGeometryFormat : public koObject {
public:
    koRenderGeometryFormat() : koObject("RENDER_GEOMETRY_FORMAT") {}

    // Appends a channel (the name is cut to 127 characters) and adds its type's size to the stride.
    void AddChannel(const char* name, int32_t offset, int32_t type);

    int32_t GetChannelCount() const { return channels.GetCount(); }
    const koRenderGeometryChannel* GetChannel(int32_t i) const { return channels.Get(i); } // 0 <= i < count
    int32_t GetStride() const { return stride; } // bytes: the sum of the channel sizes

private:
    koDynamicArray<koRenderGeometryChannel> channels;
    int32_t stride = 0;
};
