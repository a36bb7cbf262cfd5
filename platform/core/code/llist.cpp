// The doubly linked list with its in-list cursor, and the variant that stores pointer values.
#include "llist.h"

#include <cstdlib>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------------
// Nodes

LISTNODE::LISTNODE(const void* item, INT_S16 size)
{
    // No data is allocated for a negative size. LLIST::add_node takes a node without data as a
    // failure and deletes it.
    if (size < 0)
        return;
    // At least one byte, so that an empty item still has data of its own.
    data = malloc(size > 0 ? size_t(size) : 1);
    if (data && item && size > 0)
        memcpy(data, item, size_t(size));
}

LISTNODE::~LISTNODE()
{
    free(data);
}

// ---------------------------------------------------------------------------------------------
// LLIST

LLIST::~LLIST()
{
    clear();
}

// Inserts before the cursor, or appends when there is none. With A C and the cursor on C, adding B
// gives A B C and the cursor stays on C, so further additions keep their order. The list owns the
// node from here on.
bool LLIST::link_node(LISTNODE* node)
{
    if (first == nullptr)
    {
        first = last = node;
    }
    else if (cursor)
    {
        node->next = cursor;
        node->prev = cursor->prev;
        if (cursor->prev)
            cursor->prev->next = node;
        else
            first = node;
        cursor->prev = node;
    }
    else
    {
        node->prev = last;
        last->next = node;
        last = node;
    }
    ++count;
    return true;
}

bool LLIST::add_node(void* item, INT_S16 size)
{
    LISTNODE* node = new (std::nothrow) LISTNODE(item, size);
    if (node == nullptr)
        return false;
    if (node->data == nullptr)
    {
        delete node;
        return false;
    }
    return link_node(node);
}

// Returns the item under the cursor and moves on. Stepping past the last node leaves the cursor
// null, so the next call returns null, and a node added then is appended. The result points into
// the node's own data and is valid until that node is removed.
void* LLIST::get_info_inc(LISTNODE** node)
{
    if (cursor == nullptr)
        return nullptr;
    LISTNODE* current = cursor;
    if (node)
        *node = current;
    cursor = current->next;
    return current->data;
}

void* LLIST::get_info_dec(LISTNODE** node)
{
    if (cursor == nullptr)
        return nullptr;
    LISTNODE* current = cursor;
    if (node)
        *node = current;
    // Stepping back past the first node also leaves the cursor null, so a node added afterwards
    // goes to the end, not the front.
    cursor = current->prev;
    return current->data;
}

bool LLIST::remove_node(void* data)
{
    // Matches the address of the node's data, not its content, so the argument must be a pointer
    // obtained from this list. Returning at once matters because the node is freed and its next
    // link can no longer be read.
    for (LISTNODE* node = first; node; node = node->next)
        if (node->data == data)
            return remove_node_ref(node);
    return false;
}

bool LLIST::remove_node_ref(LISTNODE* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        last = node->prev;
    // A walk with get_info_inc has already moved the cursor past the node it returned, so that
    // node can be removed without disturbing the walk.
    if (cursor == node)
        cursor = nullptr;
    // The callback runs after unlinking but before the delete, while the node's data is still
    // readable. The count still includes the node at this point.
    call_remove_node_callback(node);
    --count;
    delete node;
    return true;
}

void LLIST::call_remove_node_callback(LISTNODE* node)
{
    if (remove_callback)
        remove_callback(node->data, node);
}

void LLIST::clear()
{
    LISTNODE* node = first;
    while (node)
    {
        // Saved first, because the node is gone after the delete. The list's ends, cursor and
        // count are reset only after the loop, so a callback must not use or change the list
        // meanwhile.
        LISTNODE* next = node->next;
        call_remove_node_callback(node);
        delete node;
        node = next;
    }
    count = 0;
    first = last = cursor = nullptr;
}

// ---------------------------------------------------------------------------------------------
// PTRLLIST: each node's data holds one pointer value (the full pointer, never a cut-down copy).

namespace {

void* stored_pointer(const LISTNODE* node)
{
    void* pointer = nullptr;
    if (node && node->data)
        memcpy(&pointer, node->data, sizeof(pointer));
    return pointer;
}

} // namespace

PTRLLIST::~PTRLLIST()
{
    // Emptied here because the object is no longer a PTRLLIST once the base destructor runs. That
    // destructor then finds an empty list.
    clear();
}

bool PTRLLIST::add_node(void* pointer, INT_S16)
{
    // Stores the pointer value itself and ignores the size argument. The object pointed to is
    // neither copied nor owned by the list.
    return LLIST::add_node(&pointer, INT_S16(sizeof(pointer)));
}

void* PTRLLIST::get_info_inc(LISTNODE** node)
{
    LISTNODE* current = nullptr;
    // The base returns the address of the node's data, so null here means the cursor has run out.
    // A stored null pointer also makes this method return null, but then node has been set.
    if (LLIST::get_info_inc(&current) == nullptr)
        return nullptr;
    if (node)
        *node = current;
    return stored_pointer(current);
}

void* PTRLLIST::get_info_dec(LISTNODE** node)
{
    LISTNODE* current = nullptr;
    if (LLIST::get_info_dec(&current) == nullptr)
        return nullptr;
    if (node)
        *node = current;
    return stored_pointer(current);
}

bool PTRLLIST::remove_node(void* pointer)
{
    // Compares stored pointer values, unlike the base version. If a pointer was added twice, only
    // the first occurrence is removed.
    for (LISTNODE* node = first; node; node = node->next)
        if (node->data && stored_pointer(node) == pointer)
            return remove_node_ref(node);
    return false;
}

void PTRLLIST::call_remove_node_callback(LISTNODE* node)
{
    // Hands the callback the pointer that was added, not the address of the node's copy of it.
    if (node->data && remove_callback)
        remove_callback(stored_pointer(node), node);
}
