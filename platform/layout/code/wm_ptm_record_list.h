// The list operations every list of a page layout's records shares: clearing, allocating,
// appending (with a default name), removing, sorting by name, reading and writing. One template
// serves the application record's resource lists and dialog templates, its areas, an area's
// pages and the widget records of pages, dialog templates and parent records.
#ifndef WM_PTM_RECORD_LIST_H
#define WM_PTM_RECORD_LIST_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "data_device.h"
#include "velk_types.h"
#include "wm_ptm_records.h"

// A list is a pair of a record's own public members, the storage and its count, which callers
// read directly (app.fonts[i], page.objects[i], app.font_count); a WM_PTM_RECORD_LIST over the
// pair is the one place that changes it. SLOT is how a record lies in the storage:
//   T*  owned pointers with a null slot past the count: an entry keeps its address while the list
//       changes, so page and widget records may borrow it (resources, style sets, dialog
//       templates);
//   T   records built in place and moved to a new array on every change (areas, pages, widget
//       records).
// A list whose entries others borrow names the function that takes an entry (null: every entry)
// from its borrowers before it is destroyed.
template <typename SLOT>
class WM_PTM_RECORD_LIST
{
public:
    using RECORD = std::remove_pointer_t<SLOT>;
    static constexpr bool OWNED = std::is_pointer_v<SLOT>;
    using FORGET = void (*)(WM_PTM_APP_INFO& app, const RECORD* entry);

    WM_PTM_RECORD_LIST(SLOT*& storage, INT_S32& count) : storage(storage), count(count) {}
    WM_PTM_RECORD_LIST(SLOT*& storage, INT_S32& count, WM_PTM_APP_INFO& app, FORGET forget)
        : storage(storage), count(count), app(&app), forget(forget)
    {
    }

    INT_S32 size() const { return count; }

    RECORD& operator[](INT_S32 index) const
    {
        if constexpr (OWNED)
            return *storage[index];
        else
            return storage[index];
    }

    // The entry at index, or null outside the list.
    RECORD* at(long index) const
    {
        return index >= 0 && index < count ? &(*this)[INT_S32(index)] : nullptr;
    }

    // The place of the entry, or -1 (also for null).
    INT_S32 index_of(const RECORD* entry) const
    {
        if (!entry)
            return -1;
        for (INT_S32 i = 0; i < count; i++)
            if (&(*this)[i] == entry)
                return i;
        return -1;
    }

    // Destroys every entry.
    void clear()
    {
        if (count && forget)
            forget(*app, nullptr);
        if constexpr (OWNED)
        {
            for (INT_S32 i = 0; i < count; i++)
                delete storage[i];
        }
        // Records built in place go with their array, the last first (an area with its pages).
        delete[] storage;
        storage = nullptr;
        count = 0;
    }

    // Replaces the entries with wanted default records: none for a count out of range, fewer when
    // memory runs out (a reader then fails).
    void alloc(long wanted)
    {
        clear();
        if (wanted <= 0 || wanted > WM_PTM_MAX_LIST_ENTRIES)
            return;
        if constexpr (OWNED)
        {
            storage = new (std::nothrow) SLOT[size_t(wanted) + 1]();
            if (!storage)
                return;
            for (long i = 0; i < wanted; i++)
            {
                storage[i] = new (std::nothrow) RECORD();
                if (!storage[i])
                    return;
                count = (INT_S32)(i + 1);
            }
        }
        else
        {
            storage = new (std::nothrow) RECORD[size_t(wanted)];
            if (storage)
                count = (INT_S32)wanted;
        }
    }

    // Appends a default record; the record, or null when the list is full or memory runs out
    // (the list is then as it was).
    RECORD* append()
    {
        if (count >= WM_PTM_MAX_LIST_ENTRIES)
            return nullptr;
        if constexpr (OWNED)
        {
            // The storage keeps a null slot past the count.
            SLOT* grown = new (std::nothrow) SLOT[size_t(count) + 2]();
            if (!grown)
                return nullptr;
            RECORD* entry = new (std::nothrow) RECORD();
            if (!entry)
            {
                delete[] grown;
                return nullptr;
            }
            for (INT_S32 i = 0; i < count; i++)
                grown[i] = storage[i];
            grown[count] = entry;
            delete[] storage;
            storage = grown;
            count++;
            return entry;
        }
        else
        {
            RECORD* grown = new (std::nothrow) RECORD[size_t(count) + 1];
            if (!grown)
                return nullptr;
            for (INT_S32 i = 0; i < count; i++)
                grown[i].move_from(storage[i]);
            delete[] storage;
            storage = grown;
            count++;
            return &storage[count - 1];
        }
    }

    // Appends a default record and, unless it has one, gives it the name format makes of its
    // number (the new count).
    RECORD* append_named(const char* format)
    {
        INT_S32 number = count + 1;
        RECORD* entry = append();
        if (!entry)
            return nullptr;
        if (!entry->name)
        {
            char buffer[WM_PTM_NAME_SZ];
            std::snprintf(buffer, sizeof buffer, format, number);
            entry->set_name(buffer);
        }
        return entry;
    }

    // Destroys the entry at index; 0 when there is none (or memory runs out moving an array).
    INT_U8 remove(long index)
    {
        if (index < 0 || index >= count)
            return 0;
        if constexpr (OWNED)
        {
            if (forget)
                forget(*app, storage[index]);
            delete storage[index];
            for (INT_S32 i = (INT_S32)index; i + 1 < count; i++)
                storage[i] = storage[i + 1];
            storage[count - 1] = nullptr;
        }
        else
        {
            RECORD* shrunk = nullptr;
            if (count > 1)
            {
                shrunk = new (std::nothrow) RECORD[size_t(count) - 1];
                if (!shrunk)
                    return 0;
            }
            for (INT_S32 i = 0, j = 0; i < count; i++)
                if (i != index)
                    shrunk[j++].move_from(storage[i]);
            delete[] storage;
            storage = shrunk;
        }
        count--;
        return 1;
    }

    // The entries in name order (no name sorts as ""), entries of one name in their order.
    void sort_by_name()
    {
        static_assert(OWNED, "records built in place keep their order");
        if (!storage || count < 2)
            return;
        std::stable_sort(storage, storage + count, [](const RECORD* a, const RECORD* b) {
            return std::strcmp(a->name ? a->name : "", b->name ? b->name : "") < 0;
        });
    }

    // Replaces the entries with wanted records, each read by read_one(device, record), which
    // returns false on failure.
    template <typename READ_ONE>
    bool read(DATA_DEVICE& device, INT_S32 wanted, READ_ONE read_one)
    {
        alloc(wanted);
        if (count != wanted)
        {
            device.failed = true;
            return false;
        }
        for (INT_S32 i = 0; i < count; i++)
            if (!read_one(device, (*this)[i]))
                return false;
        return true;
    }

    // The count, then each entry by write_one(device, record).
    template <typename WRITE_ONE>
    bool write(DATA_DEVICE& device, WRITE_ONE write_one) const
    {
        if (!device.write_whole(count))
            return false;
        for (INT_S32 i = 0; i < count; i++)
            if (!write_one(device, (*this)[i]))
                return false;
        return true;
    }

private:
    SLOT*& storage;
    INT_S32& count;
    WM_PTM_APP_INFO* app = nullptr;
    FORGET forget = nullptr;
};

template <typename SLOT>
WM_PTM_RECORD_LIST(SLOT*&, INT_S32&) -> WM_PTM_RECORD_LIST<SLOT>;

#endif
