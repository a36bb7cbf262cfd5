// Growable array of untyped pointers with step-wise growth, sorting and binary search through
// caller-supplied comparison functions, and a remove callback for items that leave.
#ifndef PTRARRAY_H
#define PTRARRAY_H

#include "velk_types.h"

typedef void (*PTRARRAY_REMOVE_CALLBACK)(void* item, INT_S32 index);
// Compares two items (or a key and an item) with the caller's user pointer: negative, 0, positive.
typedef INT_S16 (*PTRARRAY_COMPARE)(void* a, void* b, void* user);

class PTRARRAY
{
public:
    void** items = nullptr;
    INT_S32 capacity = 0;
    INT_S32 count = 0;
    INT_S16 step = 0;
    INT_S32 start = 0;
    PTRARRAY_REMOVE_CALLBACK remove_callback = nullptr;

    static INT_S16 min_step_sz;  // 10
    static INT_S16 max_step_sz;  // 1024
    static INT_S32 min_start_sz; // 0
    static INT_S32 max_start_sz; // 1024

    // Step and first allocation in slots, each clamped to its limits.
    PTRARRAY(INT_S16 step_slots = 10, INT_S32 start_slots = 0);
    // Frees the slots without calling the remove callback; owners call clear() first.
    virtual ~PTRARRAY();
    PTRARRAY(const PTRARRAY&) = delete;
    PTRARRAY& operator=(const PTRARRAY&) = delete;

    bool add(void* item);
    bool set_size(INT_S32 size, void* fill);
    bool remove(INT_S32 index);
    // As remove, moving the last item into the freed slot.
    bool remove_quick(INT_S32 index);
    void empty();
    void clear();
    virtual void call_remove_callback(INT_S32 index);

    // Not re-entrant: a comparison function must not sort or search another array.
    void sort(PTRARRAY_COMPARE compare, void* user);
    INT_S32 find(void* key, PTRARRAY_COMPARE compare, void* user);
};

#endif
