// The linked lists: placement relative to the cursor, iteration with removal, callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "llist.h"
#include "velk_string.h"

namespace {

// A plain callback gets only the item and its node, so what it sees is kept here. The vector
// outlives each test, so a test that reads it has to clear it first.
std::vector<INT_S32> removed_values;
void record_removed(void* item, LISTNODE*)
{
    removed_values.push_back(*static_cast<INT_S32*>(item));
}

// Walks with the list's own cursor, so a call discards the position a test had set and leaves the
// cursor past the end. A test that needs a position sets it again afterwards.
std::vector<INT_S32> values_of(LLIST& list)
{
    std::vector<INT_S32> values;
    list.cursor = list.first;
    while (void* item = list.get_info_inc())
        values.push_back(*static_cast<INT_S32*>(item));
    return values;
}

bool add_value(LLIST& list, INT_S32 value)
{
    // The address is that of the parameter, which is gone after the return; this works because the
    // list copies the bytes.
    return list.add_node(&value, INT_S16(sizeof(value)));
}

TEST(LList, NodesHoldTheirOwnCopies)
{
    LLIST list;
    INT_S32 value = 5;
    ASSERT_TRUE(list.add_node(&value, INT_S16(sizeof(value))));
    value = 6;
    EXPECT_EQ(values_of(list), std::vector<INT_S32>{5});
    EXPECT_NE(list.first->data, static_cast<void*>(&value));
}

TEST(LList, AddGoesBeforeTheCursorOrAtTheEnd)
{
    LLIST list;
    for (INT_S32 v : {1, 2, 3})
        ASSERT_TRUE(add_value(list, v));
    list.cursor = list.first->next; // on the second node
    // The cursor stands on 2, so 9 goes between 1 and 2.
    ASSERT_TRUE(add_value(list, 9));
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(values_of(list), (std::vector<INT_S32>{1, 9, 2, 3}));
    // After a full iteration the cursor is NULL: the next node is appended.
    ASSERT_TRUE(add_value(list, 7));
    EXPECT_EQ(values_of(list), (std::vector<INT_S32>{1, 9, 2, 3, 7}));
    list.cursor = list.first;
    ASSERT_TRUE(add_value(list, 0));
    // Inserting before the first node has to move list.first as well, or the new node could not be
    // reached.
    EXPECT_EQ(*static_cast<INT_S32*>(list.first->data), 0);
}

TEST(LList, IterationSurvivesRemovingTheItemJustReturned)
{
    LLIST list;
    for (INT_S32 v : {1, 2, 3, 4})
        add_value(list, v);
    list.cursor = list.first;
    while (void* item = list.get_info_inc())
    {
        if (*static_cast<INT_S32*>(item) % 2 == 0)
        {
            // get_info_inc has already moved the cursor on when it returns an item, so removing 2
            // leaves the cursor on 3 and the walk goes on.
            ASSERT_TRUE(list.remove_node(item));
        }
    }
    EXPECT_EQ(values_of(list), (std::vector<INT_S32>{1, 3}));
    EXPECT_EQ(list.count, 2);
    // The removed 4 was the tail, so last has to step back to 3.
    EXPECT_EQ(*static_cast<INT_S32*>(list.last->data), 3);

    // Backwards, and removing the cursor's node ends the iteration.
    list.cursor = list.last;
    LISTNODE* node = nullptr;
    EXPECT_EQ(*static_cast<INT_S32*>(list.get_info_dec(&node)), 3);
    EXPECT_EQ(node, list.last);
    ASSERT_TRUE(list.remove_node_ref(list.cursor));
    EXPECT_EQ(list.cursor, nullptr);
    EXPECT_EQ(list.get_info_dec(), nullptr);
    INT_S32 absent = 3;
    // The list still holds a 3, but at another address than this local variable.
    EXPECT_FALSE(list.remove_node(&absent)); // identity, not content
}

TEST(LList, ClearCallsTheCallbackOncePerNodeInOrder)
{
    removed_values.clear();
    {
        LLIST list;
        list.remove_callback = record_removed;
        for (INT_S32 v : {4, 5, 6})
            add_value(list, v);
        list.clear();
        EXPECT_EQ(removed_values, (std::vector<INT_S32>{4, 5, 6}));
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.first, nullptr);
        EXPECT_EQ(list.remove_callback, record_removed);
        add_value(list, 8);
    }
    // The 8 was added after clear(), so its removal also shows that the callback outlasted the
    // clearing.
    EXPECT_EQ(removed_values, (std::vector<INT_S32>{4, 5, 6, 8})); // the destructor clears too
}

TEST(PtrLList, StoresFullPointersAndCallsBackWithThem)
{
    PTRLLIST* list = new PTRLLIST;
    // With this callback the list owns the strings added to it; the test must not delete them
    // itself.
    list->remove_callback = delete_string;
    VELK_STRING* a = new VELK_STRING("a");
    VELK_STRING* b = new VELK_STRING("b");
    VELK_STRING* c = new VELK_STRING("c");
    ASSERT_TRUE(list->add_node(a));
    ASSERT_TRUE(list->add_node(b));
    ASSERT_TRUE(list->add_node(c));
    std::string seen;
    list->cursor = list->first;
    while (auto* s = static_cast<VELK_STRING*>(list->get_info_inc()))
        seen += s->text;
    EXPECT_EQ(seen, "abc");
    list->cursor = list->last;
    EXPECT_EQ(list->get_info_dec(), c);
    EXPECT_TRUE(list->remove_node(b)); // deletes b through the callback
    // b is freed by now, so the list may only compare the pointer and must not look at what it
    // points to.
    EXPECT_FALSE(list->remove_node(b));
    EXPECT_EQ(list->count, 2);
    // Deleting through the base type needs a virtual destructor in LLIST.
    delete static_cast<LLIST*>(list); // the derived callbacks still run: a and c are freed
}

} // namespace
