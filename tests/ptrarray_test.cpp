// The pointer array: growth steps and limits, removal, callbacks, sorting and binary search.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ptrarray.h"

namespace {

// The tests keep small integers in the pointer slots instead of real addresses, so there is
// nothing to own and a slot can be checked by number. at() packs a number, value() unpacks it, and
// values_of() lists the slots below count in order. The growth tests pin how capacity moves in
// steps, the removal test follows a callback log kept in a global, and the last test runs sort and
// find with one shared comparison.
void* at(INT_S32 n)
{
    return reinterpret_cast<void*>(intptr_t(n));
}
INT_S32 value(void* p)
{
    return INT_S32(reinterpret_cast<intptr_t>(p));
}

std::vector<INT_S32> values_of(const PTRARRAY& array)
{
    std::vector<INT_S32> values;
    for (INT_S32 i = 0; i < array.count; ++i)
        values.push_back(value(array.items[i]));
    return values;
}

TEST(PtrArray, ConstructorClampsStepAndStart)
{
    struct
    {
        INT_S16 step;
        INT_S32 start;
        INT_S16 want_step;
        INT_S32 want_start;
    } cases[] = {{0, 0, 10, 0}, {5000, 5000, 1024, 1024}, {-3, -3, 10, 0}, {64, 100, 64, 100}};
    // A step of 0 or -3 becomes 10 and 5000 is cut to 1024. The start has the same upper limit,
    // but 0 is valid there, so -3 becomes 0. No slots are allocated until something is added.
    for (const auto& c : cases)
    {
        PTRARRAY array(c.step, c.start);
        EXPECT_EQ(array.step, c.want_step);
        EXPECT_EQ(array.start, c.want_start);
        EXPECT_EQ(array.items, nullptr);
    }
}

TEST(PtrArray, GrowsByFixedSteps)
{
    PTRARRAY array(0, 0);
    for (INT_S32 i = 1; i <= 10; ++i)
        ASSERT_TRUE(array.add(at(i)));
    EXPECT_EQ(array.capacity, 10);
    ASSERT_TRUE(array.add(at(11)));
    EXPECT_EQ(array.capacity, 20);
    EXPECT_EQ(array.items[19], nullptr);

    // The first allocation takes the larger start of 25 here, not one step of 10.
    PTRARRAY big_start(10, 25);
    big_start.add(at(1));
    EXPECT_EQ(big_start.capacity, 25);
    array.clear();
    big_start.clear();
}

TEST(PtrArray, SetSizeFillsNewSlotsOnlyWhenItGrows)
{
    PTRARRAY array(10, 0);
    array.add(at(1));
    array.add(at(2));
    EXPECT_TRUE(array.set_size(8, at(7)));
    EXPECT_EQ(array.count, 2); // fits the present capacity
    // 25 does not fit in 10 slots, so capacity rises in steps of 10 to 30. The fill value also
    // reaches the slots past count, up to 29.
    EXPECT_TRUE(array.set_size(25, at(7)));
    EXPECT_EQ(array.capacity, 30);
    EXPECT_EQ(array.count, 25);
    EXPECT_EQ(value(array.items[1]), 2);
    EXPECT_EQ(value(array.items[10]), 7);
    EXPECT_EQ(value(array.items[29]), 7);
    array.clear();
}

// Flat log of callback calls, two entries each: the item's number, then its index.
std::vector<INT_S32> removed;
void record(void* item, INT_S32 index)
{
    removed.push_back(value(item));
    removed.push_back(index);
}

TEST(PtrArray, RemovalKeepsOrUnsettlesOrder)
{
    PTRARRAY array;
    for (INT_S32 i : {1, 2, 3})
        array.add(at(i));
    // The last item moves into the gap, so {1, 2, 3} becomes {3, 2}.
    EXPECT_TRUE(array.remove_quick(0));
    EXPECT_EQ(values_of(array), (std::vector<INT_S32>{3, 2}));
    array.add(at(4));
    removed.clear();
    array.remove_callback = record;
    // Here the later items shift down and keep their order: {3, 2, 4} becomes {2, 4}.
    EXPECT_TRUE(array.remove(0));
    EXPECT_EQ(values_of(array), (std::vector<INT_S32>{2, 4}));
    EXPECT_EQ(removed, (std::vector<INT_S32>{3, 0}));
    EXPECT_FALSE(array.remove(2));
    EXPECT_FALSE(array.remove(-1));
    EXPECT_FALSE(array.remove_quick(2));

    removed.clear();
    // empty() reports the items from index 0 upwards and keeps the block for reuse, while clear()
    // below reports them and also gives the block up.
    array.empty();
    EXPECT_EQ(removed, (std::vector<INT_S32>{2, 0, 4, 1}));
    EXPECT_EQ(array.count, 0);
    EXPECT_NE(array.items, nullptr);
    array.add(at(5));
    removed.clear();
    array.clear();
    EXPECT_EQ(removed, (std::vector<INT_S32>{5, 0}));
    EXPECT_EQ(array.items, nullptr);
    EXPECT_EQ(array.capacity, 0);
}

INT_S16 by_text(void* a, void* b, void* user)
{
    ++*static_cast<int*>(user);
    return INT_S16(strcmp(static_cast<const char*>(a), static_cast<const char*>(b)));
}

TEST(PtrArray, SortsAndFindsThroughTheCallersComparison)
{
    const char* words[] = {"pear", "apple", "fig", "kiwi", "banana"};
    PTRARRAY array;
    for (const char* w : words)
        array.add(const_cast<char*>(w));
    int calls = 0;
    array.sort(by_text, &calls);
    EXPECT_GT(calls, 0);
    std::vector<std::string> sorted;
    for (INT_S32 i = 0; i < array.count; ++i)
        sorted.push_back(static_cast<const char*>(array.items[i]));
    EXPECT_EQ(sorted, (std::vector<std::string>{"apple", "banana", "fig", "kiwi", "pear"}));
    char key[] = "kiwi";
    // The binary search relies on the order left by sort, so both must get the same comparison.
    EXPECT_EQ(array.find(key, by_text, &calls), 3);
    char missing[] = "grape";
    EXPECT_EQ(array.find(missing, by_text, &calls), -1);
    array.clear();
    EXPECT_EQ(array.find(key, by_text, &calls), -1);
}

} // namespace
