// Pages written as classes: registration with the page manager, the per-platform creation hooks
// with their generic fallback, and the static trampolines that reach the current page object.
// Also the application-name setter of the settings record.
#include "wm_page.h"

#include <cstring>

// Adapts page objects to the page manager's plain function pointers. setup stores the object as
// the data of the area's waiting record, together with static callbacks; when the manager calls
// one, get_current_page finds the object in the current area's open history slot and the call is
// forwarded to it. The manager must therefore have made the right area current beforehand.
// Creation tries a platform hook first and falls back to create when the hook's base version
// raises this flag, which all pages share. The record owns the object and deletes it, so a page
// must be allocated with new.
INT_U8 WM_PAGE_BASE::call_generic_create = 0;

// ---- Area container ----------------------------------------------------------------------------

WM_SCREEN_OBJECT* WM_PAGE_BASE::area_container()
{
    // Before setup has run, pm may still be null, and the global page manager is used instead.
    WM_PAGE_MANAGER* manager = pm ? pm : WM_SCREEN_OBJECT::pm;
    if (manager == nullptr || manager->areas == nullptr)
        return nullptr;
    // An area of -1 is looked up at each call, so such a page follows whichever area is current at
    // that moment.
    const INT_S32 index = area == -1 ? manager->current_area_index : area;
    if (index < 0 || index >= manager->area_count)
        return nullptr;
    return &manager->areas[index].manager;
}

// Without a valid area nothing happens: obj is not added, and it stays the caller's to delete.
void WM_PAGE_BASE::add_object(WM_SCREEN_OBJECT* obj, INT_U8 relative)
{
    if (WM_SCREEN_OBJECT* container = area_container())
        container->add_object(obj, relative);
}

// Without a valid area obj is left alone, even when delete_it is set.
void WM_PAGE_BASE::remove_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative)
{
    if (WM_SCREEN_OBJECT* container = area_container())
        container->remove_object(obj, delete_it, make_relative);
}

INT_S16 WM_PAGE_BASE::get_width()
{
    WM_SCREEN_OBJECT* container = area_container();
    return container ? container->get_width() : 0;
}

INT_S16 WM_PAGE_BASE::get_height()
{
    WM_SCREEN_OBJECT* container = area_container();
    return container ? container->get_height() : 0;
}

// ---- Default virtual operations ----------------------------------------------------------------

WM_MESG WM_PAGE_BASE::handle(WM_SCREEN_OBJECT*, void*, void*)
{
    return WM_MESG_NONE;
}

WM_MESG WM_PAGE_BASE::monitor()
{
    return WM_MESG_NONE;
}

// Two different objects count as the same page when their ids match. Through data_compare_func
// this lets change_page replace a page opened again instead of stacking it twice.
INT_U8 WM_PAGE_BASE::operator==(WM_PAGE_BASE& other)
{
    return unique == other.unique;
}

void WM_PAGE_BASE::objects_deleting() {}

// The base hooks only report that no platform version exists. An override that does not call its
// base leaves the flag at 0, and call_create then skips the generic create.
void WM_PAGE_BASE::create_linux(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_macosx(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_windows(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_gp2x(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_winmob_arm(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_psp(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_nds(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_iphone(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_pandora(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}
void WM_PAGE_BASE::create_android(WM_PAGE_MANAGER&)
{
    call_generic_create = 1;
}

// ---- Registration and creation -----------------------------------------------------------------

void WM_PAGE_BASE::setup(INT_S32 page_area, WM_PAGE_MANAGER& manager, INT_U8 store,
                         INT_U8 monitored, INT_U32 page_unique)
{
    const INT_S32 target = page_area == -1 ? manager.current_area_index : page_area;
    // An area out of range registers nothing and leaves the object's own fields unchanged.
    if (target < 0 || target >= manager.area_count)
        return;
    manager.set_next_page(target, create_callback, destroy_callback, this,
                          monitored ? monitor_callback : nullptr, store, page_unique,
                          objects_deleting_callback);
    // set_next_page takes no compare function and may empty the waiting record, so this has to
    // come after it. Without it records would be compared by data pointer, and a new object for
    // the same page would look like a different page.
    manager.areas[target].next_page.compare = data_compare_func;
    unique = page_unique;
    pm = &manager;
    // Keeps -1 as given rather than the resolved index, which is what lets area_container follow
    // the current area.
    area = page_area;
}

void WM_PAGE_BASE::call_create(WM_PAGE_MANAGER& manager)
{
    // The flag is static and may still be 1 from a page created earlier.
    call_generic_create = 0;
    create_linux(manager);
    if (call_generic_create)
        create(manager);
}

// ---- Trampolines -------------------------------------------------------------------------------

WM_PAGE_BASE* WM_PAGE_BASE::get_current_page()
{
    WM_PAGE_MANAGER* manager = WM_SCREEN_OBJECT::pm;
    if (manager == nullptr || manager->current_area == nullptr)
        return nullptr;
    // The slot index is checked before use; each trampoline treats a null result as a page that
    // does nothing.
    WM_AREA& a = *manager->current_area;
    if (a.current < 0 || a.current >= WM_AREA::HISTORY_SZ)
        return nullptr;
    // setup stored this as a WM_PAGE_BASE*, so the cast back from void* yields the same pointer
    // whatever the derived class is.
    return static_cast<WM_PAGE_BASE*>(a.history[a.current].data);
}

void WM_PAGE_BASE::create_callback(WM_PAGE_MANAGER& manager)
{
    if (WM_PAGE_BASE* page = get_current_page())
        page->call_create(manager);
}

// Accepts null, because WM_SCREEN_INFO::release calls destroy without looking at data.
void WM_PAGE_BASE::destroy_callback(void*& data)
{
    if (data)
        delete static_cast<WM_PAGE_BASE*>(data);
    data = nullptr;
}

INT_U8 WM_PAGE_BASE::data_compare_func(void* a, void* b)
{
    // Two records without data match; one with data and one without do not.
    if (a == nullptr || b == nullptr)
        return a == b;
    return *static_cast<WM_PAGE_BASE*>(a) == *static_cast<WM_PAGE_BASE*>(b);
}

WM_MESG WM_PAGE_BASE::handle_callback(WM_SCREEN_OBJECT* obj, void* data1, void* data2)
{
    WM_PAGE_BASE* page = get_current_page();
    return page ? page->handle(obj, data1, data2) : WM_MESG_NONE;
}

WM_MESG WM_PAGE_BASE::monitor_callback()
{
    WM_PAGE_BASE* page = get_current_page();
    return page ? page->monitor() : WM_MESG_NONE;
}

// Reached while the page's objects still exist: the page manager calls it just before clearing
// them, with the page still in the current slot.
void WM_PAGE_BASE::objects_deleting_callback()
{
    if (WM_PAGE_BASE* page = get_current_page())
        page->objects_deleting();
}

// ---- Application settings ----------------------------------------------------------------------

void VELK_APP_OPTIONS::set_app_name_and_version(VELK_APP_SETTINGS& settings, const char* text)
{
    // One buffer serves all calls, so text need not outlive the call, but a second call writes
    // over the first name.
    static char buffer[256];
    // At most 255 bytes are taken, which keeps the closing zero inside the buffer: a text of 300
    // bytes gives length 255 and the zero goes to buffer[255]. Null gives an empty name.
    const size_t length = text ? strnlen(text, sizeof buffer - 1) : 0;
    if (length)
        std::memcpy(buffer, text, length);
    buffer[length] = 0;
    settings.app_name = buffer;
}
