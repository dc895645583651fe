// A 64-bit digest of a frame's drawing input. Main thread only.
#include "app/frame_digest.h"

#include <cstring>

void FrameDigest::Mix(uint64_t word) {
    // One multiply-xorshift round per word (the finaliser of a well-known 64-bit mixer): every input bit reaches
    // every state bit, and a changed word changes the digest except with odds of about 2^-64.
    uint64_t x = (state ^ word) * 0xBF58476D1CE4E5B9u;
    x ^= x >> 31;
    state = x * 0x94D049BB133111EBu;
    state ^= state >> 29;
}

void FrameDigest::Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        Mix(word);
    }
    uint64_t tail = 0;
    if (size > i) { // an empty block may come without a pointer (a draw with no data of that kind)
        std::memcpy(&tail, bytes + i, size - i);
    }
    Mix(tail ^ (static_cast<uint64_t>(size) << 56)); // the length too: "ab" then "" differs from "a" then "b"
}
