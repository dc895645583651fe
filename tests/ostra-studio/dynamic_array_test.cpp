// Growth, removal variants, replacement, shrinking and clear order of the engine's owned-object array.
#include "kos_dynamic_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its name in a shared log when it is deleted, so tests can see what was destroyed and in which order.
class Tracked : public koObject {
public:
    // Elements made this way have no log, so deleting them records nothing.
    Tracked() = default;
    Tracked(char name, std::string* log) : name(name), log(log) {}
    // Deletion writes through the log pointer, so the string must outlive its elements. The tests
    // declare it before the array, and locals are destroyed in reverse order.
    virtual ~Tracked() {
        if (log != nullptr) {
            *log += name;
        }
    }
    char name = '?';
    std::string* log = nullptr;
};

class AlignedTracked : public Tracked {
public:
    using Tracked::Tracked;
    // The 16-byte alignment can exceed what a plain heap allocation guarantees, so such elements
    // are made with NewAligned and carry a different allocationKind.
    alignas(16) float lanes[4] = {};
};

// Slots as names, and a check that every element's index equals its slot.
std::string Names(const koDynamicArray<Tracked>& array) {
    std::string names;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        // Removal and replacement move elements between slots, so checking the stored index here
        // catches a move that forgot to update it.
        EXPECT_EQ(array[i]->index, i) << "element " << array[i]->name;
        names += array[i]->name;
    }
    return names;
}

void Fill(koDynamicArray<Tracked>& array, const std::string& names, std::string* log) {
    for (char name : names) {
        array.New(name, log);
    }
}

TEST(DynamicArray, GrowsByTwiceCapacityPlusOne) {
    koDynamicArray<Tracked> array;
    EXPECT_EQ(array.GetCapacity(), 4);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 20; ++i) {
        Tracked* element = array.New();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->index, i);
        EXPECT_EQ(element->allocationKind, koDynamicArrayElement::kPlainHeap);
        // Records a capacity only when it changes. Growth happens when the array is full: 4, then
        // 2 * 4 + 1 = 9, 19 and 39, the last one reached with the 20th element.
        if (capacities.empty() || capacities.back() != array.GetCapacity()) {
            capacities.push_back(array.GetCapacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 9, 19, 39}));
    EXPECT_EQ(array.GetCount(), 20);
}

// Without order, the last element fills the gap: removing slot 1 of ABCDE gives AECD. With order,
// the later elements each move down one slot, giving ACDE.
TEST(DynamicArray, RemoveVariants) {
    struct Case {
        const char* label;
        std::string start;
        int32_t index;
        bool preserveOrder;
        std::string after;
    };
    const Case cases[] = {
        {"swap first with last", "ABC", 0, false, "CB"},
        {"keep order from first", "ABC", 0, true, "BC"},
        {"swap middle", "ABCDE", 1, false, "AECD"},
        {"keep order from middle", "ABCDE", 1, true, "ACDE"},
        {"last slot, no order", "ABC", 2, false, "AB"},
        {"last slot, order", "ABC", 2, true, "AB"},
        {"only element", "A", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string log;
        koDynamicArray<Tracked> array;
        Fill(array, c.start, &log);
        EXPECT_EQ(array.Remove(c.index, true, nullptr, c.preserveOrder), 0);
        EXPECT_EQ(Names(array), c.after);
        // Exactly one logged name means that the elements which changed slots were neither deleted
        // nor copied through temporaries.
        EXPECT_EQ(log, std::string(1, c.start[c.index]));
    }
}

TEST(DynamicArray, RemoveWithoutDestroyHandsTheObjectBack) {
    std::string log;
    koDynamicArray<Tracked> array;
    Fill(array, "AB", &log);
    Tracked* first = array[0];
    // Passing false for the destroy argument makes the caller the owner, so the test has to delete
    // the object itself.
    EXPECT_EQ(array.Remove(0, false), 0);
    EXPECT_EQ(log, "");
    EXPECT_EQ(Names(array), "B");
    delete first;
    EXPECT_EQ(log, "A");
}

TEST(DynamicArray, RemoveOutOfRangeChangesNothing) {
    std::string log;
    koDynamicArray<Tracked> array;
    Fill(array, "AB", &log);
    // Covers a negative index, the first index past the end (the count, 2) and one far outside.
    // The unchanged capacity shows that a refused removal doesn't shrink the array either.
    for (int32_t index : {-1, 2, 100}) {
        EXPECT_EQ(array.Remove(index, true), koDynamicArray<Tracked>::kIndexOutOfRange) << index;
    }
    EXPECT_EQ(Names(array), "AB");
    EXPECT_EQ(array.GetCapacity(), 4);
    EXPECT_EQ(log, "");
}

TEST(DynamicArray, ReplacementKeepsCountAndTakesTheIndex) {
    std::string log;
    koDynamicArray<Tracked> array;
    Fill(array, "ABC", &log);
    koDynamicArray<Tracked> donor;
    Tracked* replacement = donor.New('X', &log);
    // The donor must give up the object before the other array takes it, otherwise two arrays
    // would own it. Its index was 0 in the donor and has to become 1, which Names checks.
    ASSERT_EQ(donor.Remove(0, false), 0);
    EXPECT_EQ(array.Remove(1, true, replacement), 0);
    EXPECT_EQ(Names(array), "AXC");
    EXPECT_EQ(log, "B");
}

TEST(DynamicArray, RemoveShrinksFirst) {
    koDynamicArray<Tracked> array;
    array.New();
    array.New();
    EXPECT_EQ(array.Remove(0, true), 0);
    // Removing one of two elements takes the capacity from 4 to 3, not down to the remaining
    // count.
    EXPECT_EQ(array.GetCapacity(), 3);
    EXPECT_EQ(array.GetCount(), 1);
}

TEST(DynamicArray, ClearDeletesLastFirstAndArrayIsReusable) {
    std::string log;
    koDynamicArray<Tracked> array;
    Fill(array, "ABCDEFGHIJ", &log);
    // K lands in slot 10 behind ten plain elements, so Clear has to release both allocation kinds
    // in one pass, from the last slot to the first.
    array.NewAligned<AlignedTracked>('K', &log);
    EXPECT_EQ(array[10]->allocationKind, koDynamicArrayElement::kAlignedHeap);
    array.Clear();
    EXPECT_EQ(log, "KJIHGFEDCBA");
    EXPECT_EQ(array.GetCount(), 0);
    Fill(array, "Z", &log);
    EXPECT_EQ(Names(array), "Z");
}

} // namespace
