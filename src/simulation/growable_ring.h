// Growable power-of-two ring of values, oldest first, behind the host channel's message queues and pacing
// records. Used by one thread at a time (a ring travels inside a channel record).
#pragma once

#include <cstdint>
#include <memory>

template <typename T> class GrowableRing {
public:
    static constexpr int32_t kInitialCapacity = 16;

    GrowableRing() : slots(new T[kInitialCapacity]) {}
    GrowableRing(const GrowableRing&) = delete;
    GrowableRing& operator=(const GrowableRing&) = delete;

    // Appends, doubling the capacity (order kept) when full; allocates only when it grows.
    void Push(const T& value) {
        if (count > mask) {
            Grow((mask + 1) * 2);
        }
        slots[(start + count) & mask] = value;
        count += 1;
    }
    // Removes the oldest value; nothing when empty.
    void DropOldest() {
        if (count > 0) {
            start = (start + 1) & mask;
            count -= 1;
        }
    }
    // Replaces the contents with a copy of the other's values in order, growing to its capacity when smaller.
    void AssignFrom(const GrowableRing& other) {
        if (Capacity() < other.count) {
            slots.reset(new T[static_cast<size_t>(other.Capacity())]);
            mask = other.mask;
        }
        for (int32_t i = 0; i < other.count; ++i) {
            slots[i] = other.At(i);
        }
        start = 0;
        count = other.count;
    }
    // Appends, keeping only the newest `limit` values (limit > 0): the capacity never passes the power of two
    // that holds `limit`.
    void PushKeepingNewest(const T& value, int32_t limit) {
        if (count >= limit) {
            DropOldest();
        }
        Push(value);
    }
    // Appends the other's values in order, keeping only the newest `limit` (limit > 0).
    void AppendFrom(const GrowableRing& other, int32_t limit) {
        for (int32_t i = 0; i < other.count; ++i) {
            PushKeepingNewest(other.At(i), limit);
        }
    }
    void Clear() { count = 0; }
    // Empties the ring and gives back storage grown past the initial capacity (allocates then, once).
    void ClearAndShrink() {
        if (Capacity() > kInitialCapacity) {
            slots.reset(new T[kInitialCapacity]);
            mask = kInitialCapacity - 1;
        }
        start = 0;
        count = 0;
    }

    int32_t Count() const { return count; }
    int32_t Capacity() const { return mask + 1; }
    const T& At(int32_t i) const { return slots[(start + i) & mask]; } // 0 <= i < Count(); 0 is the oldest

private:
    void Grow(int32_t capacity) {
        std::unique_ptr<T[]> grown(new T[static_cast<size_t>(capacity)]);
        for (int32_t i = 0; i < count; ++i) {
            grown[i] = At(i);
        }
        slots = std::move(grown);
        mask = capacity - 1;
        start = 0;
    }

    std::unique_ptr<T[]> slots;
    int32_t mask = kInitialCapacity - 1;
    int32_t count = 0;
    int32_t start = 0;
};
