// WM_PAGE_TOOL_MANAGER, the page layout runtime: the single manager of a process loads and saves a
// page tool layout file, pushes its GUI defaults into the window manager, opens the window from its
// design size and places the page manager's areas.
#ifndef WM_PAGE_TOOL_MANAGER_H
#define WM_PAGE_TOOL_MANAGER_H

#include "folder.h"
#include "velk_types.h"
#include "wm_screen_object.h"
#include "wm_ptm_records.h"

class PTRLLIST;
class WM_PAGE_MANAGER;

class WM_PAGE_TOOL_MANAGER
{
public:
    WM_PTM_APP_INFO app_info;
    INT_U8 loaded = 0;                         // the last load succeeded
    WM_PAGE_MANAGER* page_manager = nullptr;   // the page manager the layout drives
    INT_U8 owns_page_manager = 0;              // init_app made it: the destructor deletes it

    static WM_PAGE_TOOL_MANAGER* me;           // the single manager
    static INT_U16 file_version;               // version of the file being read
    static void (*loading_callback)(void* data);
    static void* loading_data;
    static void* (*generic_object_callback)(WM_PTM_OBJECT_INFO* record, void* data);
    static void* generic_object_data;

    // A second manager is fatal.
    WM_PAGE_TOOL_MANAGER();
    ~WM_PAGE_TOOL_MANAGER();
    WM_PAGE_TOOL_MANAGER(const WM_PAGE_TOOL_MANAGER&) = delete;
    WM_PAGE_TOOL_MANAGER& operator=(const WM_PAGE_TOOL_MANAGER&) = delete;

    // Reads a layout file; 1 when the whole application record was read. A file that cannot be
    // read leaves the layout held before as it was. has_cache (may be null) receives whether the
    // file carried an image cache.
    INT_U8 load(FOLDER& folder, const char* filename, INT_U8* has_cache = nullptr);
    // Writes the layout (and the shared image cache when asked) to a temporary file beside the
    // target and renames it over the target once every byte is written; 0 and the old file
    // untouched on any failure.
    INT_U8 save(FOLDER& folder, const char* filename, INT_U8 save_cache);
    // Appends a page (and an area when there is none) recording the objects of the page manager's
    // current area, then saves; the result of save.
    INT_U8 add_page(FOLDER folder, const char* filename, INT_S16 area, INT_U8 save_cache);
    void add_screen_objects(PTRLLIST& objects, WM_PTM_PAGE_INFO* page, WM_PTM_OBJECT_INFO* parent);

    // Pushes the layout's defaults into the window manager; the page manager in use (created with
    // the layout's area count when none is given or held), null while nothing is loaded.
    WM_PAGE_MANAGER* init_app(WM_PAGE_MANAGER* manager);
    INT_U8 open_graphics();
    INT_U8 toggle_fullscreen();
    void init_areas(void (*setup)());
    static WM_MESG setup_pages();
    // Makes the given size (-1: the desktop's) the design size, rescaling the areas, the widget
    // records and the style-set list first when scale is set. A design size of 0 or less is not
    // rescaled.
    void overide_screen_size(INT_S16 new_width, INT_S16 new_height, INT_U8 scale);
    void resize_object(WM_PTM_OBJECT_INFO* record, INT_S16 new_width, INT_S16 new_height);

    // The name of the page with that unique id in the area of the loaded layout (-1: the page
    // manager's current area); null when the area is out of range or no page has that id.
    char* get_page_name(INT_U32 unique, INT_S32 area);
};

#endif
