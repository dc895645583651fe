// Call-by-call byte descriptions of queued draws. Main thread only.
#include "draw_keys.h"

#include <algorithm>
#include <cstring>

// Packs the descriptions of successive draws into one byte array, with the end offset of each in a
// second one, so that two frames can be compared call by call. Bytes belong to the next call
// closed by EndCall: ends of 12 and 30 give the second call bytes 12 to 29.
void DrawKeys::Clear() {
    bytes.clear();
    callEnds.clear();
}

void DrawKeys::AddBytes(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + size);
}

void DrawKeys::AddCall(const DrawCall& call, const uint8_t* objectData) {
    DescribeDrawCall(call, objectData, [this](const void* data, size_t size) { AddBytes(data, size); });
}

void DrawKeys::EndCall() {
    callEnds.push_back(bytes.size());
}

int32_t DrawKeys::CountCommonCalls(const DrawKeys& other) const {
    const size_t calls = std::min(callEnds.size(), other.callEnds.size());
    size_t common = 0;
    size_t start = 0; // the calls before are alike, so each call starts at the same place in both
    for (; common < calls; ++common) {
        const size_t end = callEnds[common];
        // Equal ends on equal starts mean equal lengths, so the comparison stays within both
        // arrays.
        if (end != other.callEnds[common] ||
            (end > start && std::memcmp(bytes.data() + start, other.bytes.data() + start, end - start) != 0)) {
            break;
        }
        start = end;
    }
    return static_cast<int32_t>(common);
}

void DrawKeys::KeepFirst(int32_t callCount) {
    const size_t kept = std::min(static_cast<size_t>(std::max(callCount, 0)), callEnds.size());
    callEnds.resize(kept);
    // Cutting at the last kept end also drops bytes not yet closed by EndCall.
    bytes.resize(kept == 0 ? 0 : callEnds.back());
}

bool DrawKeys::Describes(const DrawCall& call) {
    return call.sourceTarget == nullptr && (call.cover || call.contentKey != 0);
}
