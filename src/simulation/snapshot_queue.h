// Lock-free single-producer single-consumer channel of time-stamped records with interpolated reads.
// Producer: one thread (Publish, PendingRecord); consumer: one other thread (Consume, InterpolatedRecord).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <immintrin.h>

// A record type T provides:
//   static void Lerp(double x, const T& older, const T& newer, T* out); // writes only its interpolated fields
// and may provide:
//   void TakeFrom(T& pending);      // publish: take the pending record's values (default: copy assignment)
//   void HandOverTo(T* interpolated); // consume: move what is not interpolated (messages, counts) onward

// Maps a running counter to a slot of a power-of-two ring of at least 64 slots: m = n mod size with its bit
// groups 0-2 and 3-5 exchanged, so consecutive counter values land in different 64-byte cache lines. The
// mapping is an involution on m, hence a bijection, and depends only on n mod size, so it stays correct when
// the unsigned counter wraps.
constexpr uint32_t SnapshotSlot(uint32_t n, uint32_t ringSize) {
    const uint32_t m = n & (ringSize - 1);
    return m ^ (((m ^ (m >> 3)) & 7u) * 9u);
}

template <typename T> class SnapshotQueue {
public:
    static constexpr uint32_t kItemCount = 1024;
    static constexpr uint32_t kMaxPending = 512;
    static constexpr uint64_t kNoStamp = UINT64_MAX;

    SnapshotQueue() : records(new T[kItemCount]), items(new Item[kItemCount]) {
        for (uint32_t i = 0; i < kItemCount; ++i) {
            items[i].record = &records[i];
            items[i].stamp = kNoStamp;
            freeRing[SnapshotSlot(i, kItemCount)].store(&items[i], std::memory_order_relaxed);
        }
        freeWriteCounter.store(kItemCount, std::memory_order_relaxed);
        // One item leaves circulation for good, so the free ring is never full and returning never waits.
        TakeFreeItem();
    }
    SnapshotQueue(const SnapshotQueue&) = delete;
    SnapshotQueue& operator=(const SnapshotQueue&) = delete;

    // Producer: the working copy written between publishes.
    T& PendingRecord() { return pending; }
    // Consumer: values interpolated at the last Consume time plus whatever consumed records handed over.
    T& InterpolatedRecord() { return interpolated; }
    const T& InterpolatedRecord() const { return interpolated; }

    // Records published and not yet taken by the consumer (either thread; a snapshot).
    uint32_t PendingCount() const {
        return readyWriteCounter.load(std::memory_order_acquire) - readyReadCounter.load(std::memory_order_acquire);
    }
    int32_t ItemsInUse() const { return itemsInUse.load(std::memory_order_relaxed); }
    uint64_t ConsumerTime() const { return consumerTime.load(std::memory_order_relaxed); }

    // Producer: pushes a copy of the pending record stamped t (ns). Returns false, publishing nothing, while
    // kMaxPending records wait; the pending record then keeps everything it holds.
    bool Publish(uint64_t t) {
        if (PendingCount() >= kMaxPending) {
            return false;
        }
        Item* item = TakeFreeItem();
        item->stamp = t;
        TakeValues(*item->record, pending);
        Put(&readyWriteCounter, readyRing, kMaxPending, item);
        return true;
    }

    // Consumer: takes every record whose stamp t has reached, hands each over to the interpolated record,
    // and interpolates between the two records around t.
    void Consume(uint64_t t) {
        consumerTime.store(t, std::memory_order_relaxed);
        for (;;) {
            if (next != nullptr) {
                if (t < next->stamp) {
                    break;
                }
                HandOver(*next->record, &interpolated);
                if (previous != nullptr) {
                    ReturnFreeItem(previous);
                }
                previous = next;
                next = nullptr;
            }
            if (PendingCount() == 0) {
                break;
            }
            next = Take(&readyReadCounter, readyRing, kMaxPending);
        }
        Interpolate(t);
    }

private:
    struct Item {
        T* record;
        uint64_t stamp; // ns
    };

    void Interpolate(uint64_t t) {
        if (previous != nullptr && next != nullptr) {
            if (previous->stamp == next->stamp) {
                return;
            }
            // Signed differences keep the fraction right when t lies before the previous stamp.
            const double span = static_cast<double>(static_cast<int64_t>(next->stamp - previous->stamp)) * 1e-9;
            double x = static_cast<double>(static_cast<int64_t>(t - previous->stamp)) * 1e-9 / span;
            x = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
            T::Lerp(x, *previous->record, *next->record, &interpolated);
        } else if (previous != nullptr || next != nullptr) {
            const T& only = previous != nullptr ? *previous->record : *next->record;
            T::Lerp(0.0, only, only, &interpolated);
        }
    }

    Item* TakeFreeItem() {
        itemsInUse.fetch_add(1, std::memory_order_relaxed);
        return Take(&freeReadCounter, freeRing, kItemCount);
    }

    void ReturnFreeItem(Item* item) {
        itemsInUse.fetch_sub(1, std::memory_order_relaxed);
        Put(&freeWriteCounter, freeRing, kItemCount, item);
    }

    // Advances the side's counter, waits (briefly: only while the other side is between its counter update and
    // its slot write) until the slot is empty, then fills it.
    static void Put(std::atomic<uint32_t>* counter, std::atomic<Item*>* ring, uint32_t size, Item* item) {
        const uint32_t n = counter->load(std::memory_order_relaxed);
        counter->store(n + 1, std::memory_order_release);
        std::atomic<Item*>& slot = ring[SnapshotSlot(n, size)];
        while (slot.load(std::memory_order_acquire) != nullptr) {
            _mm_pause();
        }
        slot.store(item, std::memory_order_release);
    }

    // Advances the side's counter, waits until the slot is filled, then empties it.
    static Item* Take(std::atomic<uint32_t>* counter, std::atomic<Item*>* ring, uint32_t size) {
        const uint32_t n = counter->load(std::memory_order_relaxed);
        counter->store(n + 1, std::memory_order_release);
        std::atomic<Item*>& slot = ring[SnapshotSlot(n, size)];
        Item* item;
        while ((item = slot.load(std::memory_order_acquire)) == nullptr) {
            _mm_pause();
        }
        slot.store(nullptr, std::memory_order_release);
        return item;
    }

    static void TakeValues(T& target, T& source) {
        if constexpr (requires { target.TakeFrom(source); }) {
            target.TakeFrom(source);
        } else {
            target = source;
        }
    }

    static void HandOver(T& consumed, T* target) {
        if constexpr (requires { consumed.HandOverTo(target); }) {
            consumed.HandOverTo(target);
        }
    }

    // Counters run on and wrap as unsigned numbers; only their low bits address a slot.
    alignas(64) std::atomic<uint32_t> freeWriteCounter{0};
    alignas(64) std::atomic<uint32_t> freeReadCounter{0};
    alignas(64) std::atomic<Item*> freeRing[kItemCount] = {};
    alignas(64) std::atomic<uint32_t> readyWriteCounter{0};
    alignas(64) std::atomic<uint32_t> readyReadCounter{0};
    alignas(64) std::atomic<Item*> readyRing[kMaxPending] = {};
    std::unique_ptr<T[]> records;
    std::unique_ptr<Item[]> items;
    std::atomic<uint64_t> consumerTime{0};
    alignas(64) T interpolated{};
    alignas(64) T pending{};
    Item* previous = nullptr; // consumer only
    Item* next = nullptr;     // consumer only
    std::atomic<int32_t> itemsInUse{0};
};
