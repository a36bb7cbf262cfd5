// The page manager's areas, page records and history: construction and shutdown, the window
// backgrounds, registering and changing pages, going back and forward (the history report, which
// names pages through the layout runtime, is the layout floor's wm_page_history.cpp).
#include "wm_page_manager.h"

#include <cstdio>
#include <new>

#include "debug_stream.h"
#include "input.h"
#include "sound.h"
#include "text_utils.h"
#include "velk_error.h"
#include "velk_main.h"
#include "window.h"

// Each area keeps its page records in a history, with the open page at current and a registered
// page waiting in next_page. Registering a page or choosing a history entry only notes the wish;
// go_to_page and change_page carry it out by removing the old page's objects, updating the history
// and calling the new page's setup. Several records may hold the same data pointer, so they are
// let go through release_record, which frees the data with the last holder. Page callbacks receive
// no area and rely on the current one, so make_current comes before them.
INT_S16 WM_PAGE_MANAGER::monitor_delay_ms = 0;
// When set, the frame's monitor rebuilds the areas after the window size has changed.
INT_U8 WM_PAGE_MANAGER::check_screen_resize = 1;
INT_U8 WM_PAGE_MANAGER::monitor_mouse_cursor = 1;
INT_U8 WM_PAGE_MANAGER::busy_mouse_cursor_on_page_change = 1;
// A negative edge stands for the matching window edge, see get_popup_area.
INT_S16 WM_PAGE_MANAGER::popup_x1 = -1;
INT_S16 WM_PAGE_MANAGER::popup_y1 = -1;
INT_S16 WM_PAGE_MANAGER::popup_x2 = -1;
INT_S16 WM_PAGE_MANAGER::popup_y2 = -1;
INT_S16 WM_PAGE_MANAGER::page_effects_x1 = -1;
INT_S16 WM_PAGE_MANAGER::page_effects_y1 = -1;
INT_S16 WM_PAGE_MANAGER::page_effects_x2 = -1;
INT_S16 WM_PAGE_MANAGER::page_effects_y2 = -1;

// ---- Page records ------------------------------------------------------------------------------

bool WM_SCREEN_INFO::operator==(const WM_SCREEN_INFO& other) const
{
    // The functions and the id must agree before the data is looked at. As both compare functions
    // are then equal, either record's can judge both data pointers; without one, the pointers
    // themselves must match.
    if (setup != other.setup || destroy != other.destroy || monitor != other.monitor ||
        compare != other.compare || objects_deleting != other.objects_deleting ||
        unique != other.unique)
        return false;
    return compare ? compare(data, other.data) != 0 : data == other.data;
}

// Forgets the record without destroying its data, for use when another record holds the same data
// or has just received a copy.
void WM_SCREEN_INFO::empty()
{
    *this = WM_SCREEN_INFO();
    // A fresh id for each emptied record keeps unrelated records from matching through a shared
    // default.
    unique = get_unique_id();
}

void WM_SCREEN_INFO::release()
{
    // Called even when data is null, so a destroy function must cope with that.
    if (destroy)
        destroy(data);
    empty();
}

// ---- Areas -------------------------------------------------------------------------------------

WM_AREA::WM_AREA() : manager(1)
{
    for (WM_SCREEN_INFO& record : history)
        record.empty();
    next_page.empty();
    clear();
}

void WM_AREA::clear()
{
    // Saved because the flag is written back after the clearing: an area that was hidden stays
    // hidden.
    const INT_U8 was_visible = manager.visible;
    // The page hears of it while its objects still exist.
    if (history[current].objects_deleting)
        history[current].objects_deleting();
    manager.clear_objects(0, 0, 1);
    manager.mark_redraw_area();
    manager.visible = manager.draw_requested = was_visible;
    // Through the page manager when there is one, so that data that another record still holds
    // is not freed with this area's records.
    WM_PAGE_MANAGER* owner = WM_SCREEN_OBJECT::pm;
    // False while the area is being constructed, as it is not yet in a page manager's array; its
    // records are then released directly.
    bool mine = false;
    if (owner)
        for (INT_S16 i = 0; i < owner->area_count; ++i)
            mine = mine || &owner->areas[i] == this;
    for (WM_SCREEN_INFO& record : history)
        if (mine)
            owner->release_record(record);
        else
            record.release();
    if (mine)
        owner->release_record(next_page);
    else
        next_page.release();
    clear_requested = reload_requested = rebuild_requested = 0;
    // An area without a page still counts one slot, so history[current] can be read without a
    // check.
    current = 0;
    count = 1;
    target = -1;
}

// ---- Construction and shutdown -----------------------------------------------------------------

WM_PAGE_MANAGER::WM_PAGE_MANAGER(INT_S16 number_of_areas, INT_S32 keyboard_buffer_size)
{
    {
        KEYBOARD keyboard;
        KEYBOARD::set_buffer_sz(keyboard_buffer_size);
    }
    if (number_of_areas < 1)
        display_error(105);
    if (WM_SCREEN_OBJECT::pm != nullptr)
        display_error(106);
    // The nothrow form returns null instead of throwing, which is what the next test relies on.
    areas = new (std::nothrow) WM_AREA[number_of_areas];
    if (areas == nullptr)
        display_error(107);
    // Runs before pm is set, so a creation callback cannot yet reach this manager through
    // WM_SCREEN_OBJECT::pm.
    for (INT_S16 i = 0; i < number_of_areas; ++i)
        if (WM_SCREEN_OBJECT::creation_callback)
            WM_SCREEN_OBJECT::creation_callback(&areas[i].manager, WM_SCREEN_OBJECT::creation_data);

    area_count = number_of_areas;
    WM_SCREEN_OBJECT::pm = this;
    current_area_index = 0;
    fade_first_page = 0;
    transition_ms = 700;
    current_area = &areas[0];
    pm_destructor = pm_shutdown;
    // -1 for both coordinates means that no widget has injected a pointer position.
    injected_x = injected_y = -1;
    injected_button = 0;
    // Zero makes the first monitor call read the window size, instead of taking it for a resize
    // and rebuilding everything.
    known_window_width = known_window_height = 0;
    for (INT_S16 i = 0; i < area_count; ++i)
        areas[i].manager.set_area(i);
}

WM_PAGE_MANAGER::~WM_PAGE_MANAGER()
{
    // The first pass empties the pages of all areas with the modal objects still in place; the
    // second pass takes the modal objects down too.
    for (INT_S16 i = 0; i < area_count; ++i)
    {
        make_current(i);
        areas[i].clear();
    }
    for (INT_S16 i = 0; i < area_count; ++i)
    {
        make_current(i);
        WM_AREA& a = areas[i];
        a.clear();
        a.manager.clear_objects(1, 0, 1);
        release_record(a.next_page);
        for (WM_SCREEN_INFO& record : a.history)
            release_record(record);
    }
    delete[] areas;
    // With areas null and the count 0, later calls to get_area return null instead of reaching
    // freed memory.
    areas = nullptr;
    current_area = nullptr;
    area_count = 0;
    current_area_index = 0;
    fade_first_page = 0;
    transition_ms = 0;
    // A later page manager (the next test, a restarted window system) may be built.
    if (WM_SCREEN_OBJECT::pm == this)
        WM_SCREEN_OBJECT::pm = nullptr;
}

// Removes the open pages but leaves the areas allocated; the destructor frees those and the
// remaining history records.
void WM_PAGE_MANAGER::shutdown()
{
    IMAGE* surface = WM_SCREEN_OBJECT::surface;
    if (surface)
    {
        surface->set_active_area(0, 0, (INT_S16)(surface->width - 1),
                                 (INT_S16)(surface->height - 1));
        // The surface's last picture is taken into the backgrounds of the open windows before the
        // objects that drew it are removed.
        for (INT_S16 window = 0; window < WINDOW_COUNT; ++window)
            if (is_window_open(window))
            {
                IMAGE& background = backgrounds[window];
                // Reset only when the size differs or there are no pixels yet.
                if (background.width != get_window_width(window) ||
                    background.height != get_window_height(window) || background.pixels == nullptr)
                    background.reset(get_window_width(window), get_window_height(window));
                background.get(0, 0, surface, IMAGE_COPY_BLEND);
            }
    }
    for (INT_S16 i = 0; i < area_count; ++i)
    {
        make_current(i);
        WM_AREA& a = areas[i];
        a.manager.hide(0, 1);
        if (a.history[a.current].objects_deleting)
            a.history[a.current].objects_deleting();
        a.manager.clear_objects(0, 0, 1);
        release_record(a.history[a.current]);
    }
    // Modal objects are cleared once, through area 0, after all the pages have gone.
    if (area_count > 0)
        areas[0].manager.clear_objects(1, 0, 0);
}

// May run more than once: the sound pointer is nulled after the delete. The page manager itself is
// shut down here, not deleted.
void pm_shutdown()
{
    if (WM_SCREEN_OBJECT::action_sound)
    {
        delete WM_SCREEN_OBJECT::action_sound;
        WM_SCREEN_OBJECT::action_sound = nullptr;
    }
    if (WM_SCREEN_OBJECT::pm)
        WM_SCREEN_OBJECT::pm->shutdown();
}

// ---- Private helpers ---------------------------------------------------------------------------

WM_AREA* WM_PAGE_MANAGER::get_area(INT_S32 area)
{
    // -1 stands for the current area; any other index out of range gives null.
    if (area == -1)
        area = current_area_index;
    if (areas == nullptr || area < 0 || area >= area_count)
        return nullptr;
    return &areas[area];
}

// Does not check the index, so callers must have done so. The trampolines of class-based pages
// find their object through current_area.
void WM_PAGE_MANAGER::make_current(INT_S32 area)
{
    current_area_index = (INT_S16)area;
    current_area = &areas[area];
}

// Looks for another live record with the same data pointer. The record itself is excluded by
// address, and records without setup or beyond count do not hold data.
bool WM_PAGE_MANAGER::is_data_shared(const WM_SCREEN_INFO& record)
{
    if (record.data == nullptr)
        return false;
    for (INT_S16 i = 0; i < area_count; ++i)
    {
        const WM_AREA& a = areas[i];
        if (&a.next_page != &record && a.next_page.setup && a.next_page.data == record.data)
            return true;
        for (INT_S32 h = 0; h < a.count && h < WM_AREA::HISTORY_SZ; ++h)
            if (&a.history[h] != &record && a.history[h].setup && a.history[h].data == record.data)
                return true;
    }
    return false;
}

void WM_PAGE_MANAGER::release_record(WM_SCREEN_INFO& record)
{
    // Data that another record still refers to stays alive; the last record to let go frees it.
    if (is_data_shared(record))
        record.empty();
    else
        record.release();
}

// Closes the gap and keeps the indexes on their entries. With count 4, current 3 and target 2,
// removing index 1 moves entries 2 and 3 down, leaving count 3, current 2 and target 1.
void WM_PAGE_MANAGER::remove_history_entry(WM_AREA& a, INT_S32 index)
{
    release_record(a.history[index]);
    for (INT_S32 i = index; i + 1 < a.count; ++i)
        a.history[i] = a.history[i + 1];
    if (a.count > 1)
    {
        // The last slot is now a copy of the entry below it, so it is emptied and not released,
        // which could free data still in use.
        a.history[a.count - 1].empty();
        --a.count;
    }
    // When the open entry itself is removed, current stays and then points at the entry that moved
    // into its place.
    if (a.current > index)
        --a.current;
    // A jump to the removed entry is cancelled.
    if (a.target == index)
        a.target = -1;
    else if (a.target > index)
        --a.target;
}

// The page's setup may already have chosen a focus, and that choice is kept.
void WM_PAGE_MANAGER::give_focus_if_none()
{
    if (WM_SCREEN_OBJECT::focal_object == nullptr)
        give_focus_to_default_object();
}

// ---- Backgrounds and geometry ------------------------------------------------------------------

IMAGE* WM_PAGE_MANAGER::get_background(INT_S16 window)
{
    if (window < 0 || window >= WINDOW_COUNT)
        return nullptr;
    // The caller is expected to draw into the image, so the whole window is marked for redrawing
    // even if it does not. The image still belongs to the page manager.
    if (area_count > 0)
        areas[0].manager.mark_entire_redraw_area();
    backgrounds[window].reset(get_window_width(window), get_window_height(window));
    return &backgrounds[window];
}

void WM_PAGE_MANAGER::set_background(IMAGE& image, INT_S16 x, INT_S16 y, INT_S16 window)
{
    if (window < 0 || window >= WINDOW_COUNT)
        return;
    IMAGE& background = backgrounds[window];
    // Read before get_background, which gives the image its pixels. A first background is
    // blackened because the picture is blended and may leave parts uncovered.
    const bool had_pixels = background.pixels != nullptr;
    get_background(window);
    if (!had_pixels && background.pixels)
        background.clear(COLOUR_BLACK, 1);
    image.put(x, y, &background, IMAGE_COPY_BLEND);
}

void WM_PAGE_MANAGER::get_popup_area(INT_S16& x1, INT_S16& y1, INT_S16& x2, INT_S16& y2)
{
    // Each edge falls back on its own. The right and bottom edges are inclusive: with a window 800
    // wide and popup_x2 at -1, x2 is 799.
    x1 = popup_x1 < 0 ? 0 : popup_x1;
    y1 = popup_y1 < 0 ? 0 : popup_y1;
    x2 = popup_x2 < 0 ? (INT_S16)(get_window_width(0) - 1) : popup_x2;
    y2 = popup_y2 < 0 ? (INT_S16)(get_window_height(0) - 1) : popup_y2;
}

WM_SCREEN_OBJECT* WM_PAGE_MANAGER::find_object_at_pos(INT_S16 px, INT_S16 py)
{
    // Goes from the top area down. A real object in a lower area wins over the bare container of a
    // higher one; the topmost container hit is returned when no area has an object at the point.
    WM_SCREEN_OBJECT* container_hit = nullptr;
    for (INT_S16 i = (INT_S16)(area_count - 1); i >= 0; --i)
    {
        WM_MANAGER& container = areas[i].manager;
        WM_SCREEN_OBJECT* hit = container.find_object_at_pos(px, py);
        if (hit && hit != &container)
            return hit;
        if (hit && container_hit == nullptr)
            container_hit = hit;
    }
    return container_hit;
}

// ---- Pages -------------------------------------------------------------------------------------

void WM_PAGE_MANAGER::set_next_page(INT_S32 area, void (*setup)(WM_PAGE_MANAGER&),
                                    void (*destroy)(void*&), void* data, WM_MESG (*monitor)(),
                                    INT_U8 store, INT_U32 unique, void (*objects_deleting)())
{
    if (setup == nullptr || area < 0 || area >= area_count)
        return;
    // The area becomes current at registration, before the page is opened.
    make_current(area);
    WM_AREA& a = areas[area];
    WM_SCREEN_INFO& pending = a.next_page;
    // A page registered earlier but not yet opened is replaced, and its data is let go here.
    if (pending.data)
    {
        // Registering the same data again must not free it.
        if (pending.data == data)
            pending.empty();
        else
            release_record(pending);
    }
    pending.setup = setup;
    pending.destroy = destroy;
    pending.monitor = monitor;
    pending.data = data;
    pending.store = store;
    pending.objects_deleting = objects_deleting;
    // With unique 0 the record keeps the id it already has.
    if (unique != 0)
        pending.unique = unique;
    // The latest request wins: this drops a waiting jump into the history, just as
    // set_next_page_to_history drops a waiting page.
    a.target = -1;
}

void WM_PAGE_MANAGER::change_page(INT_S32 area)
{
    if (area < 0 || area >= area_count)
        return;
    WM_AREA& a = areas[area];
    const INT_U8 was_visible = a.manager.visible;
    make_current(area);

    // A clear request goes first and also discards a waiting page or jump.
    if (a.clear_requested)
    {
        a.clear();
        return;
    }

    if (a.next_page.setup || a.target != -1)
    {
        // Hide, notify, then delete: the callback still finds the page's objects, and modal
        // objects are left in place.
        a.manager.hide(0, 1);
        if (a.history[a.current].objects_deleting)
            a.history[a.current].objects_deleting();
        a.manager.clear_objects(0, 0, 1);

        if (a.target == -1)
        {
            WM_SCREEN_INFO& current = a.history[a.current];
            // Opening the page that is already open must not stack it twice, so the old record is
            // treated as one not to be stored and its slot is reused.
            if (current == a.next_page)
                current.store = 0;
            // next_page still holds its data at this point, so when the same page object is opened
            // again, release_record sees it as shared and does not free it.
            if (current.store == 0)
                release_record(current);
            else if (++a.current == WM_AREA::HISTORY_SZ)
            {
                // The history is full: the oldest entry is dropped, the others move down one slot,
                // and the new page takes the last slot.
                release_record(a.history[0]);
                for (INT_S32 i = 0; i + 1 < WM_AREA::HISTORY_SZ; ++i)
                    a.history[i] = a.history[i + 1];
                a.history[WM_AREA::HISTORY_SZ - 1].empty();
                a.current = WM_AREA::HISTORY_SZ - 1;
                a.count = WM_AREA::HISTORY_SZ;
            }
            // The slot the new page takes and everything after it leave the history; an entry
            // overwritten in place would otherwise never be released.
            for (INT_S32 i = a.current; i < a.count; ++i)
                release_record(a.history[i]);
            // As in a browser, a new page cuts off the way forward. From current 2 with count 5
            // and the old page stored, the new page goes to slot 3, the old entries 3 and 4 are
            // released, and count becomes 4.
            a.count = a.current + 1;
            a.history[a.current] = a.next_page;
        }
        else
        {
            // A page kept out of the history leaves it without a gap; the target moves with
            // the entries after it.
            if (a.history[a.current].store == 0)
                remove_history_entry(a, a.current);
            // With current 1, store 0 and target 3, the removal turns the target into 2, the same
            // page as before. A target out of range falls back to the last entry.
            a.current = a.target >= 0 && a.target < a.count ? a.target : a.count - 1;
        }
        // Emptied, not released, because the history slot now owns the data. This has to precede
        // setup, so that a page which registers another page from its own setup does not lose that
        // request.
        a.next_page.empty();
        a.target = -1;

        if (a.history[a.current].setup)
            a.history[a.current].setup(*this);
        give_focus_if_none();
        a.manager.mark_redraw_area();
        // hide came after the visibility was saved, so an area hidden before the change stays
        // hidden.
        a.manager.visible = a.manager.draw_requested = was_visible;
        // The page has just been built, so requests to build it again, including those made during
        // setup, are dropped.
        a.reload_requested = a.rebuild_requested = 0;
    }
    else if (a.reload_requested && a.manager.visible)
    {
        // Cleared before setup runs, so a further reload requested there is kept for the next
        // call. For a hidden area the request waits until the area is visible.
        a.reload_requested = 0;
        if (a.history[a.current].objects_deleting)
            a.history[a.current].objects_deleting();
        a.manager.clear_objects(0, 0, 1);
        a.manager.mark_redraw_area();
        a.manager.visible = a.manager.draw_requested = was_visible;
        if (a.history[a.current].setup)
            a.history[a.current].setup(*this);
        give_focus_if_none();
        check_for_draw();
    }
}

void WM_PAGE_MANAGER::go_to_page(INT_S32 area)
{
    if (area_count < 1)
        return;
    // Brings any index into range, negative ones too: with 3 areas, -1 becomes (-1 + 3) % 3 = 2.
    const INT_S32 start = ((area % area_count) + area_count) % area_count;
    // Starts with the given area but visits the others as well, so pages waiting there open in the
    // same call: with 3 areas and start 1 the order is 1, 2, 0.
    for (INT_S32 i = 0; i < area_count; ++i)
        change_page((start + i) % area_count);
    check_for_draw();
}

// ---- History -----------------------------------------------------------------------------------

void WM_PAGE_MANAGER::set_next_page_to_history(INT_S32 index, INT_S32 area)
{
    // Resolved here and not left to get_area, because make_current needs the real index.
    if (area == -1)
        area = current_area_index;
    WM_AREA* a = get_area(area);
    if (a == nullptr || index < 0 || index >= a->count)
        return;
    // The open page is not a jump target; it is marked to be built again by change_page.
    if (index == a->current)
    {
        a->reload_requested = 1;
        return;
    }
    make_current(area);
    // Drops a waiting page, since change_page would otherwise find both a page and a target.
    release_record(a->next_page);
    a->target = index;
}

void WM_PAGE_MANAGER::set_next_page_next_unique(INT_S32 area)
{
    if (area == -1)
        area = current_area_index;
    WM_AREA* a = get_area(area);
    if (a == nullptr)
        return;
    const INT_U32 unique = a->history[a->current].unique;
    // Steps over entries with the open page's id: with ids 5, 5, 5, 8 and current 0 the jump goes
    // to index 3. Without a different id nothing is requested.
    for (INT_S32 i = a->current + 1; i < a->count; ++i)
        if (a->history[i].unique != unique)
        {
            set_next_page_to_history(i, area);
            return;
        }
}

void WM_PAGE_MANAGER::set_next_page_back_unique(INT_S32 area)
{
    if (area == -1)
        area = current_area_index;
    WM_AREA* a = get_area(area);
    if (a == nullptr)
        return;
    const INT_U32 unique = a->history[a->current].unique;
    // Stops at the nearest different entry: with ids 7, 7, 9, 9 and current 3 it goes to index 1,
    // not to 0.
    for (INT_S32 i = a->current - 1; i >= 0; --i)
        if (a->history[i].unique != unique)
        {
            set_next_page_to_history(i, area);
            return;
        }
}

void WM_PAGE_MANAGER::clear_history(INT_S32 area)
{
    WM_AREA* a = get_area(area);
    if (a == nullptr)
        return;
    // Runs over all slots, not just the first count, and spares the open page.
    for (INT_S32 i = 0; i < WM_AREA::HISTORY_SZ; ++i)
        if (i != a->current)
            release_record(a->history[i]);
    if (a->current != 0)
    {
        a->history[0] = a->history[a->current];
        // Slot 0 now holds the record, so the old slot is emptied without destroying the data.
        a->history[a->current].empty();
        a->current = 0;
    }
    // The open page stays on screen, but the next new page will take its slot.
    a->history[0].store = 0;
    a->count = a->current + 1;
    a->target = -1;
}

void WM_PAGE_MANAGER::delete_page_from_history(INT_S32 index, INT_S32 area)
{
    WM_AREA* a = get_area(area);
    if (a == nullptr)
        return;
    // The open page cannot be taken out while it is shown. With store 0, change_page removes it
    // when it is left.
    if (index == a->current)
    {
        a->history[a->current].store = 0;
        return;
    }
    if (index < 0 || index >= a->count)
        return;
    remove_history_entry(*a, index);
}

// The pointer remains the record's: it may be freed once the page leaves the history.
void* WM_PAGE_MANAGER::get_page_data_from_history(INT_S32 index, INT_S32 area)
{
    WM_AREA* a = get_area(area);
    if (a == nullptr || index < 0 || index >= a->count)
        return nullptr;
    return a->history[index].data;
}

// Searches as set_next_page_next_unique does, but also requires a setup function, so an entry
// without a page does not count.
INT_U8 WM_PAGE_MANAGER::is_next_unique_valid(INT_S32 area)
{
    WM_AREA* a = get_area(area);
    if (a == nullptr)
        return 0;
    const INT_U32 unique = a->history[a->current].unique;
    for (INT_S32 i = a->current + 1; i < a->count; ++i)
        if (a->history[i].unique != unique && a->history[i].setup)
            return 1;
    return 0;
}

// The backward counterpart, matching set_next_page_back_unique with the same extra test.
INT_U8 WM_PAGE_MANAGER::is_back_unique_valid(INT_S32 area)
{
    WM_AREA* a = get_area(area);
    if (a == nullptr)
        return 0;
    const INT_U32 unique = a->history[a->current].unique;
    for (INT_S32 i = a->current - 1; i >= 0; --i)
        if (a->history[i].unique != unique && a->history[i].setup)
            return 1;
    return 0;
}

// Compares addresses without following them, so a pointer to a page already deleted can be tested.
// A new page at the same address matches too, and null matches a record without data.
INT_U8 WM_PAGE_MANAGER::is_page_data_valid(void* data)
{
    for (INT_S16 i = 0; i < area_count; ++i)
    {
        const WM_AREA& a = areas[i];
        if (a.next_page.data == data)
            return 1;
        for (INT_S32 h = 0; h < a.count; ++h)
            if (a.history[h].data == data)
                return 1;
    }
    return 0;
}
