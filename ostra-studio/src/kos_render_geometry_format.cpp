// Vertex layouts: channel sizes and the format's channel list. Main thread.
#include "kos_render_geometry_format.h"

#include <cstring>

// Describes vertex layouts: AddChannel appends a channel and adds its GetTypeSize bytes to the
// format's stride, while unknown types count as 0.
int32_t koRenderGeometryChannel::GetTypeSize(int32_t type) {
    switch (type) {
    case kTypeFloat:
    case kTypeUInt:
        return 4;
    case kTypeFloat2:
        return 8;
    case kTypeFloat3:
    case kTypeUInt3:
        return 12;
    case kTypeFloat4:
    case kTypeInt4:
    case kTypeUInt4:
        return 16;
    default:
        return 0;
    }
}

int32_t koRenderGeometryChannel::GetComponentCount(int32_t type) {
    return GetTypeSize(type) / 4;
}

void koRenderGeometryFormat::AddChannel(const char* name, int32_t offset, int32_t type) {
    koRenderGeometryChannel* channel = channels.New();
    // A channel that could not be made leaves the stride unchanged.
    if (channel == nullptr) {
        return;
    }
    if (name != nullptr) {
        std::strncpy(channel->name, name, koRenderGeometryChannel::kNameLength - 1);
    }
    channel->offset = offset;
    channel->type = type;
    // The offset plays no part: Float3, Float3 and Float2 add 12 + 12 + 8 = 32.
    stride += koRenderGeometryChannel::GetTypeSize(type);
}
