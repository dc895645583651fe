// What a run of queued draw calls is drawn from, call by call, as bytes: to tell which of a frame's calls repeat
// another frame's exactly, so that their picture can be kept instead of drawn again. Main thread only.
#pragma once

#include "draw_call.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class DrawKeys {
public:
    void Clear();
    // Adds bytes to the call being described; EndCall closes it.
    void AddBytes(const void* data, size_t size);
    // A call's fields and object data (not where that data lies in the queue's buffer).
    void AddCall(const DrawCall& call, const uint8_t* objectData);
    void EndCall();

    int32_t GetCallCount() const { return static_cast<int32_t>(callEnds.size()); }
    // How many first calls this and the other describe byte for byte alike.
    int32_t CountCommonCalls(const DrawKeys& other) const;
    // Keeps the first callCount calls only.
    void KeepFirst(int32_t callCount);

    // Whether a call's picture follows from what AddCall describes: a cover (its look lies in its object data) or
    // a call whose caller named its contents, reading no off-screen target.
    static bool Describes(const DrawCall& call);

private:
    std::vector<uint8_t> bytes;
    std::vector<size_t> callEnds; // the end of each closed call's bytes
};
