// Growable array of owned engine objects, kept gap-free with every element's index equal to its slot.
// No lock: each array is used by one thread at a time.
#pragma once

#include "kos_object.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

template <typename T> class koDynamicArray {
    static_assert(std::is_base_of_v<koObject, T>, "koDynamicArray holds engine objects");

public:
    static constexpr int32_t kInitialCapacity = 4;
    static constexpr int kIndexOutOfRange = 11; // result code of Remove with a bad index

    koDynamicArray() {
        items = new (std::nothrow) T*[kInitialCapacity]();
        capacity = (items != nullptr) ? kInitialCapacity : 0;
    }
    ~koDynamicArray() { Clear(); }

    koDynamicArray(const koDynamicArray&) = delete;
    koDynamicArray& operator=(const koDynamicArray&) = delete;

    // Creates one object of type U (T or a class derived from it, single inheritance), appends it and returns it.
    // Returns null, changing nothing, when memory runs out.
    template <typename U = T, typename... Args> U* New(Args&&... args) {
        static_assert(kCanHold<U>, "U must derive from T, and T then needs a virtual destructor");
        if (!ReserveForOneMore()) {
            return nullptr;
        }
        U* object = new (std::nothrow) U(std::forward<Args>(args)...);
        return Append(object, koDynamicArrayElement::kPlainHeap);
    }

    // As New, from a 16-byte aligned block (the asset manager's models).
    template <typename U = T, typename... Args> U* NewAligned(Args&&... args) {
        static_assert(kCanHold<U>, "U must derive from T, and T then needs a virtual destructor");
        if (!ReserveForOneMore()) {
            return nullptr;
        }
        void* block = ::operator new(sizeof(U), std::align_val_t(kAlignment), std::nothrow);
        U* object = (block != nullptr) ? new (block) U(std::forward<Args>(args)...) : nullptr;
        return Append(object, koDynamicArrayElement::kAlignedHeap);
    }

    // Removes slot index: destroys the element when destroy is set, puts replacement in its place when given
    // (count unchanged), else closes the gap by moving the later elements down (preserveOrder) or by moving
    // the last element into the slot. Returns 0, or 11 for an index outside 0..count-1 (nothing changes).
    int Remove(int32_t index, bool destroy, T* replacement = nullptr, bool preserveOrder = false) {
        if (index < 0 || index >= count) {
            return kIndexOutOfRange;
        }
        if (capacity / 2 >= count) {
            Resize(capacity / 2 + 1);
        }
        if (destroy) {
            Destroy(items[index]);
        }
        if (replacement != nullptr) {
            items[index] = replacement;
        } else if (preserveOrder) {
            for (int32_t i = index; i < count - 1; ++i) {
                items[i] = items[i + 1];
                items[i]->index = i;
            }
            items[count - 1] = nullptr;
        } else {
            items[index] = items[count - 1];
            items[count - 1] = nullptr;
        }
        if (items[index] != nullptr) {
            items[index]->index = index;
        }
        if (replacement == nullptr) {
            --count;
        }
        return 0;
    }

    // Deletes every element, last first, and releases the storage. A later New starts again from one slot.
    void Clear() {
        for (int32_t i = count - 1; i >= 0; --i) {
            Remove(i, true);
        }
        count = 0;
        delete[] items;
        items = nullptr;
        capacity = 0;
    }

    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return capacity; }
    T* Get(int32_t i) const { return items[i]; } // 0 <= i < count
    T* operator[](int32_t i) const { return items[i]; }

private:
    static constexpr std::size_t kAlignment = 16;

    // Elements of type U can be deleted through a T pointer.
    template <typename U>
    static constexpr bool kCanHold = std::is_base_of_v<T, U> &&
                                     (std::is_same_v<T, U> || std::has_virtual_destructor_v<T>);

    bool ReserveForOneMore() { return count < capacity || Resize(2 * capacity + 1); }

    // Moves the occupied slots into storage of newCapacity slots; false (nothing changed) when memory runs out.
    bool Resize(int32_t newCapacity) {
        T** newItems = new (std::nothrow) T*[newCapacity]();
        if (newItems == nullptr) {
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            newItems[i] = items[i];
        }
        delete[] items;
        items = newItems;
        capacity = newCapacity;
        return true;
    }

    template <typename U> U* Append(U* object, int32_t allocationKind) {
        if (object == nullptr) {
            return nullptr;
        }
        object->allocationKind = allocationKind;
        object->index = count;
        items[count++] = object;
        return object;
    }

    // Runs the destructor (the virtual one for polymorphic element types), then frees by allocation kind.
    static void Destroy(T* object) {
        assert(object->allocationKind != koDynamicArrayElement::kNotFromArray &&
               "only objects created by an array may be destroyed by one");
        if (object->allocationKind == koDynamicArrayElement::kPlainHeap) {
            delete object;
            return;
        }
        object->~T();
        ::operator delete(static_cast<void*>(object), std::align_val_t(kAlignment));
    }

    T** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
};
