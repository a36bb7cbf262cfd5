// WM_PAGE_BASE: a page written as a class. The object registers itself with the page manager and
// is driven through static trampolines that find the current page object; each platform has its
// own creation hook that may fall back to the generic create. Also the application-name setter
// of the application settings record.
#ifndef WM_PAGE_H
#define WM_PAGE_H

#include "velk_main.h"
#include "velk_types.h"
#include "wm_page_manager.h"
#include "wm_screen_object.h"

class WM_PAGE_BASE
{
public:
    INT_U32 unique = 0;            // the page's identity in the page history
    INT_S32 area = -1;             // -1: whatever area is current when asked
    WM_PAGE_MANAGER* pm = nullptr; // the page manager it was registered with

    // Set by every base platform hook to ask for the generic create.
    static INT_U8 call_generic_create;

    WM_PAGE_BASE() = default;
    virtual ~WM_PAGE_BASE() = default;
    WM_PAGE_BASE(const WM_PAGE_BASE&) = delete;
    WM_PAGE_BASE& operator=(const WM_PAGE_BASE&) = delete;

    virtual void add_object(WM_SCREEN_OBJECT* obj, INT_U8 relative);
    virtual void remove_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative);
    virtual INT_S16 get_width();
    virtual INT_S16 get_height();
    virtual WM_MESG handle(WM_SCREEN_OBJECT* obj, void* data1, void* data2);
    virtual WM_MESG monitor();
    virtual INT_U8 operator==(WM_PAGE_BASE& other);
    virtual void objects_deleting();
    virtual void create(WM_PAGE_MANAGER& manager) = 0;
    virtual void create_linux(WM_PAGE_MANAGER& manager);
    virtual void create_macosx(WM_PAGE_MANAGER& manager);
    virtual void create_windows(WM_PAGE_MANAGER& manager);
    virtual void create_gp2x(WM_PAGE_MANAGER& manager);
    virtual void create_winmob_arm(WM_PAGE_MANAGER& manager);
    virtual void create_psp(WM_PAGE_MANAGER& manager);
    virtual void create_nds(WM_PAGE_MANAGER& manager);
    virtual void create_iphone(WM_PAGE_MANAGER& manager);
    virtual void create_pandora(WM_PAGE_MANAGER& manager);
    virtual void create_android(WM_PAGE_MANAGER& manager);

    // Registers this object as the next page; the page history owns it from then on.
    void setup(INT_S32 page_area, WM_PAGE_MANAGER& manager, INT_U8 store, INT_U8 monitored,
               INT_U32 page_unique);
    // The running platform's hook (create_linux here), then create when the hook asks for it.
    void call_create(WM_PAGE_MANAGER& manager);

    // Trampolines that find the current page object (the data of the current history entry of
    // the page manager's current area); they do nothing or answer 0 when there is none.
    static void create_callback(WM_PAGE_MANAGER& manager);
    static void destroy_callback(void*& data);
    static INT_U8 data_compare_func(void* a, void* b);
    static WM_MESG handle_callback(WM_SCREEN_OBJECT* obj, void* data1, void* data2);
    static WM_MESG monitor_callback();
    static void objects_deleting_callback();
    static WM_PAGE_BASE* get_current_page();

private:
    WM_SCREEN_OBJECT* area_container();
};

// Small operations on the application settings record (velk_app_settings).
struct VELK_APP_OPTIONS
{
    // Copies at most 255 characters into one buffer for the whole program and points the
    // record's app_name at it; a later call overwrites the buffer.
    static void set_app_name_and_version(VELK_APP_SETTINGS& settings, const char* text);
};

#endif
