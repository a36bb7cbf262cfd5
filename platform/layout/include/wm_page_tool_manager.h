// WM_PAGE_TOOL_MANAGER, the page layout runtime: the single manager of a process loads and saves a
// page tool layout file, pushes its GUI defaults into the window manager, opens the window from its
// design size, places the page manager's areas, looks resources up by name, fills the resource
// lists from folders and builds pages and dialogs from the layout's widget records.
#ifndef WM_PAGE_TOOL_MANAGER_H
#define WM_PAGE_TOOL_MANAGER_H

#include "folder.h"
#include "velk_types.h"
#include "wm_ptm_records.h"
#include "wm_screen_object.h"

class PTRLLIST;
class WM_DIALOG;
class WM_PAGE_MANAGER;
struct EFFECT_INFO;
struct FOLDER_CONTENT_ENTRY;

class WM_PAGE_TOOL_MANAGER
{
public:
    WM_PTM_APP_INFO app_info;
    INT_U8 loaded = 0;                       // the last load succeeded
    WM_PAGE_MANAGER* page_manager = nullptr; // the page manager the layout drives
    INT_U8 owns_page_manager = 0;            // init_app made it: the destructor deletes it

    static WM_PAGE_TOOL_MANAGER* me; // the single manager
    static INT_U16 file_version;     // version of the file being read
    static void (*loading_callback)(void* data);
    static void* loading_data;
    // Builds the widget of a record whose type is 0; null lets the record become a label.
    static WM_SCREEN_OBJECT* (*generic_object_callback)(WM_PTM_OBJECT_INFO* record,
                                                        WM_CALLBACK callback, void* data);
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
    // the layout's area count when none is given or held), null while nothing is loaded and, with
    // no page manager given or held, for a layout without areas (nothing is changed then).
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

    // ---- Look-ups (wm_ptm_resources.cpp) ----
    // The resource of that name (null counts as ""), or null; index (may be null) receives its
    // place in the list, or -1. Every loader leaves its list sorted; a list changed otherwise
    // needs its sort_* before a look-up.
    WM_STYLE_SET* find_style_set(const char* name, long* index = nullptr);
    WM_PTM_FONT_INFO* find_font(const char* name, long* index = nullptr);
    WM_PTM_COLOUR_INFO* find_colour(const char* name, long* index = nullptr);
    WM_PTM_IMAGE_INFO* find_image(const char* name, long* index = nullptr);
    WM_PTM_CONSTANT_INFO* find_constant(const char* name, long* index = nullptr);
    void sort_style_sets();
    void sort_fonts();
    void sort_colours();
    void sort_images();
    void sort_constants();
    // strcmp of the names of two list entries (pointers to the entries' pointers).
    static int compare_style_sets(const void* a, const void* b);
    static int compare_fonts(const void* a, const void* b);
    static int compare_colours(const void* a, const void* b);
    static int compare_images(const void* a, const void* b);
    static int compare_constants(const void* a, const void* b);

    // The name of the page with that unique id in the area of the loaded layout (-1: the page
    // manager's current area); null when the area is out of range or no page has that id.
    char* get_page_name(INT_U32 unique, INT_S32 area);
    // That page's change method, or the layout's default when it has none or is not found.
    INT_S32 get_page_change_method(INT_U32 unique, INT_S32 area);

    // The font of ".ss" files: written and read as the font record's name.
    static const char* style_set_write_find_font(INT_S8 slot, void* manager);
    static INT_S8 style_set_read_find_font(const char* name, void* manager);

    // ---- Folder scans (wm_ptm_resources.cpp): the folder and every folder below it ----
    // Font files (".ttf" first, then ".otf"); the outermost call loads every font not loaded yet.
    void load_fonts(FOLDER& folder);
    // ".ss" style sets; with resave each file read is rewritten in the current key set.
    void load_style_sets(FOLDER& folder, INT_U8 resave);
    // ".cfg" settings files whose keys name constants, images or colours.
    void load_constants(FOLDER& folder);
    void load_images(FOLDER& folder);
    void load_colours(FOLDER& folder);
    static void load_fonts_callback(FOLDER_CONTENT_ENTRY* entry, void* manager);
    static void load_style_sets_callback(FOLDER_CONTENT_ENTRY* entry, void* manager);
    static void load_constants_callback(FOLDER_CONTENT_ENTRY* entry, void* manager);
    static void load_images_callback(FOLDER_CONTENT_ENTRY* entry, void* manager);
    static void load_colours_callback(FOLDER_CONTENT_ENTRY* entry, void* manager);
    static void add_constant(char* key, char* value, void* manager);
    static void add_image(char* key, char* value, void* manager);
    static void add_colour(char* key, char* value, void* manager);

    // ---- Building (wm_ptm_build.cpp) ----
    // Builds the page with that unique id of the area (-1: the current one) into the page
    // manager's current area, with the page's background; 1 when the page was found.
    INT_U8 setup_page(INT_U32 unique, WM_CALLBACK callback, INT_S32 area = -1);
    // Builds the records (and their children) into the parent; callback, when set, also hears
    // of every widget whose record has a callback id, once that widget's children exist.
    void create_objects(WM_SCREEN_OBJECT* parent, WM_CALLBACK callback, WM_PTM_OBJECT_INFO* records,
                        long count);
    // A new dialog from the template of that name (null when none has it); not yet shown.
    WM_DIALOG* create_dialog(const char* name, WM_CALLBACK callback, void* data, void* data2,
                             EFFECT_INFO* effect = nullptr);
};

#endif
