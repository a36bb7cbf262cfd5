// The growable pointer array: step-wise growth, removal with callbacks, sorting and binary search.
#include "ptrarray.h"

#include <cstdlib>

// Keeps untyped pointers in one block that grows by a fixed step and shrinks only when cleared.
// The constructor forces step and start size into the static ranges below, and add and set_size
// build their capacities from them. Removal reports items through an optional callback before
// their slots are reused. Sorting and searching pass the comparison to the C library through
// file-level variables, so only one may run at a time.
INT_S16 PTRARRAY::min_step_sz = 10;
INT_S16 PTRARRAY::max_step_sz = 1024;
INT_S32 PTRARRAY::min_start_sz = 0;
INT_S32 PTRARRAY::max_start_sz = 1024;

namespace {

// The comparison of the running sort or search: the standard routines pass slot addresses only.
PTRARRAY_COMPARE sort_compare = nullptr;
void* sort_data = nullptr;

int compare_slots(const void* a, const void* b)
{
    return sort_compare(*static_cast<void* const*>(a), *static_cast<void* const*>(b), sort_data);
}

// bsearch hands over the key as given to find, not the address of a slot, so only the second
// argument is dereferenced.
int compare_key_with_slot(const void* key, const void* slot)
{
    return sort_compare(const_cast<void*>(key), *static_cast<void* const*>(slot), sort_data);
}

} // namespace

PTRARRAY::PTRARRAY(INT_S16 step_slots, INT_S32 start_slots)
{
    step = step_slots < min_step_sz ? min_step_sz
                                    : (step_slots > max_step_sz ? max_step_sz : step_slots);
    start = start_slots < min_start_sz ? min_start_sz
                                       : (start_slots > max_start_sz ? max_start_sz : start_slots);
    clear();
}

PTRARRAY::~PTRARRAY()
{
    // Frees the slots without running the remove callback; empty or clear has to be called first
    // where items need it.
    free(items);
}

bool PTRARRAY::add(void* item)
{
    if (count >= capacity)
    {
        // The first block takes the larger of step and start, later ones add one step: step 10 and
        // start 0 give 10, 20, 30 slots.
        INT_S64 grown = items == nullptr ? (step > start ? step : start) : INT_S64(capacity) + step;
        if (grown > INT32_MAX / INT_S64(sizeof(void*)))
            return false;
        void** fresh = static_cast<void**>(realloc(items, size_t(grown) * sizeof(void*)));
        // A failed realloc leaves the old block valid, and items still points to it, so the array
        // is unchanged.
        if (fresh == nullptr)
            return false;
        for (INT_S64 i = capacity; i < grown; ++i)
            fresh[i] = nullptr;
        items = fresh;
        capacity = INT_S32(grown);
    }
    items[count++] = item;
    return true;
}

bool PTRARRAY::set_size(INT_S32 size, void* fill)
{
    INT_S64 target = step > start ? step : start;
    // Rounds the part above the first block up to whole steps: with a first block of 10 and step
    // 10, size 25 gives 10 + 20 = 30.
    if (size > target)
        target += (INT_S64(size) - target + step - 1) / step * step;
    if (capacity >= target)
        return true;
    if (target > INT32_MAX / INT_S64(sizeof(void*)))
        return false;
    void** fresh = static_cast<void**>(realloc(items, size_t(target) * sizeof(void*)));
    if (fresh == nullptr)
        return false;
    for (INT_S64 i = capacity; i < target; ++i)
        fresh[i] = fill;
    items = fresh;
    capacity = INT_S32(target);
    count = size < 0 ? 0 : size;
    return true;
}

bool PTRARRAY::remove(INT_S32 index)
{
    if (index < 0 || index >= count)
        return false;
    // The callback runs while the item is still in its slot. The shift afterwards keeps the order,
    // so a sorted array stays searchable.
    call_remove_callback(index);
    for (INT_S32 i = index; i + 1 < count; ++i)
        items[i] = items[i + 1];
    --count;
    return true;
}

bool PTRARRAY::remove_quick(INT_S32 index)
{
    if (index < 0 || index >= count)
        return false;
    call_remove_callback(index);
    // The last item fills the gap, which avoids the shift but breaks any sorting: removing index 1
    // from a, b, c, d leaves a, d, c.
    items[index] = items[count - 1];
    --count;
    return true;
}

void PTRARRAY::empty()
{
    if (remove_callback)
        for (INT_S32 i = 0; i < count; ++i)
            call_remove_callback(i);
    count = 0;
}

void PTRARRAY::clear()
{
    // Comes before the free because the callbacks read the slots.
    empty();
    free(items);
    items = nullptr;
    capacity = 0;
}

void PTRARRAY::call_remove_callback(INT_S32 index)
{
    if (remove_callback)
        remove_callback(items[index], index);
}

void PTRARRAY::sort(PTRARRAY_COMPARE compare, void* user)
{
    if (compare == nullptr || count < 2)
        return;
    sort_compare = compare;
    sort_data = user;
    // qsort promises no order among items that compare equal.
    qsort(items, size_t(count), sizeof(void*), compare_slots);
    sort_compare = nullptr;
    sort_data = nullptr;
}

INT_S32 PTRARRAY::find(void* key, PTRARRAY_COMPARE compare, void* user)
{
    if (compare == nullptr || count < 1)
        return -1;
    sort_compare = compare;
    sort_data = user;
    // The array must already be sorted by the same comparison. Among equal items any one may be
    // found.
    void* hit = bsearch(key, items, size_t(count), sizeof(void*), compare_key_with_slot);
    sort_compare = nullptr;
    sort_data = nullptr;
    return hit ? INT_S32(static_cast<void**>(hit) - items) : -1;
}
