// Doubly linked list that owns a byte copy of each item and iterates through a cursor kept in the
// list, and its variant that stores pointer values. Neither frees what items point to: the owner
// installs a remove callback that is called for each item that leaves.
#ifndef LLIST_H
#define LLIST_H

#include "velk_types.h"

class LISTNODE
{
public:
    void* data = nullptr; // the node's own copy of the item
    LISTNODE* next = nullptr;
    LISTNODE* prev = nullptr;

    // Copies size bytes (0 .. 32767) of the item; data stays NULL when that fails.
    LISTNODE(const void* item, INT_S16 size);
    ~LISTNODE();
    LISTNODE(const LISTNODE&) = delete;
    LISTNODE& operator=(const LISTNODE&) = delete;
};

typedef void (*LLIST_REMOVE_CALLBACK)(void* item, LISTNODE* node);

class LLIST
{
public:
    INT_S32 count = 0;
    LISTNODE* first = nullptr;
    LISTNODE* last = nullptr;
    LISTNODE* cursor = nullptr;
    LLIST_REMOVE_CALLBACK remove_callback = nullptr;

    LLIST() = default;
    virtual ~LLIST();
    LLIST(const LLIST&) = delete;
    LLIST& operator=(const LLIST&) = delete;

    // The cursor node's data (stored through node when given), moving the cursor to the next or
    // previous node; NULL when the cursor is NULL.
    virtual void* get_info_inc(LISTNODE** node = nullptr);
    virtual void* get_info_dec(LISTNODE** node = nullptr);
    // Removes the node whose data is this pointer (identity, not content).
    virtual bool remove_node(void* data);
    // Adds a copy of the item before the cursor node, or at the end when the cursor is NULL.
    virtual bool add_node(void* item, INT_S16 size);
    virtual void call_remove_node_callback(LISTNODE* node);

    void clear();
    bool remove_node_ref(LISTNODE* node);

protected:
    bool link_node(LISTNODE* node);
};

// The list of pointer values: add_node stores the pointer itself, the iteration returns it.
class PTRLLIST : public LLIST
{
public:
    ~PTRLLIST() override;
    void* get_info_inc(LISTNODE** node = nullptr) override;
    void* get_info_dec(LISTNODE** node = nullptr) override;
    bool remove_node(void* pointer) override;
    bool add_node(void* pointer, INT_S16 size = 0) override;
    void call_remove_node_callback(LISTNODE* node) override;
};

#endif
