// The page layout runtime's resources: look-ups by name over the sorted resource lists, the page
// look-ups by id, the font callbacks of ".ss" files, and the folder scans that fill the lists
// from font files, style-set files and ".cfg" settings files.
#include "wm_page_tool_manager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "config_file.h"
#include "debug_stream.h"
#include "folder.h"
#include "wm_page_manager.h"
#include "wm_ptm_internal.h"
#include "wm_ptm_record_list.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

const INT_S32 MAX_SCAN_DEPTH = 32; // folders below the scanned one that are still entered
const size_t MAX_FONT_NAME = 255;

// ---- Scan state --------------------------------------------------------------------------------

FOLDER* load_current_path = nullptr; // the folder being scanned; null outside a scan
INT_U8 load_resave_style_sets = 0;
INT_S32 scan_depth = 0;

// ---- Static helpers ----------------------------------------------------------------------------

const char* name_or_empty(const char* name)
{
    return name ? name : "";
}

template <typename T>
int compare_entries(const void* a, const void* b)
{
    const T* first = *static_cast<const T* const*>(a);
    const T* second = *static_cast<const T* const*>(b);
    return std::strcmp(name_or_empty(first->name), name_or_empty(second->name));
}

// The first entry of that name in a list sorted by name, with its place (-1 when none).
template <typename T>
T* find_in(T** list, INT_S32 count, const char* name, long* index)
{
    if (index)
        *index = -1;
    if (!list || count <= 0)
        return nullptr;
    const char* wanted = name_or_empty(name);
    T** end = list + count;
    T** at = std::lower_bound(list, end, wanted, [](const T* entry, const char* text) {
        return std::strcmp(name_or_empty(entry->name), text) < 0;
    });
    if (at == end || std::strcmp(name_or_empty((*at)->name), wanted) != 0)
        return nullptr;
    if (index)
        *index = (long)(at - list);
    return *at;
}

WM_PAGE_TOOL_MANAGER* manager_of(void* data)
{
    return data ? static_cast<WM_PAGE_TOOL_MANAGER*>(data) : WM_PAGE_TOOL_MANAGER::me;
}

// Resource forks that copies from other systems leave beside the files ("._name") are no
// resources; neither is a name the file system could not have given.
bool is_resource_name(const char* name)
{
    return FOLDER::is_plain_name(name) && std::strncmp(name, "._", 2) != 0;
}

// Lists the folder with the suffix filter (case-sensitive, hidden entries included, folders
// unfiltered) and hands each entry to the callback, with the scanned folder as load_current_path.
void walk(FOLDER& folder, const char* suffix, void (*callback)(FOLDER_CONTENT_ENTRY*, void*),
          void* manager)
{
    FOLDER* saved = load_current_path;
    load_current_path = &folder;
    if (void* list = folder.start_contents_list(suffix, 1, FOLDER_FILTER_ENDS_WITH, 0))
    {
        FOLDER_CONTENT_ENTRY entry;
        while (FOLDER::get_contents_list_entry(list, entry))
            if (is_resource_name(entry.name))
                callback(&entry, manager);
        FOLDER::stop_contents_list(list);
    }
    load_current_path = saved;
}

// Runs the scan on a folder entry: entered without following a link (a link could lead back up
// into the tree being scanned) and not deeper than MAX_SCAN_DEPTH.
void walk_into(FOLDER_CONTENT_ENTRY* entry, const char* suffix,
               void (*callback)(FOLDER_CONTENT_ENTRY*, void*), void* manager)
{
    if (!load_current_path || scan_depth >= MAX_SCAN_DEPTH)
        return;
    FOLDER below(*load_current_path);
    if (!below.move_down(entry->name, 0, 1))
        return;
    scan_depth++;
    walk(below, suffix, callback, manager);
    scan_depth--;
}

// A scan outside the application's data folders makes records whose files never open (a
// layout's resources open from the data folders only): the application hears why.
void report_scan_outside_data(FOLDER& folder, const char* what)
{
    char path[WM_PTM_PATH_SZ] = "";
    folder.get(path, nullptr);
    if (!wm_ptm_is_data_folder(path))
        modules_debug_stream.printf("Page layout: %s is not one of the application's data "
                                    "folders: the %s found there are not opened\n",
                                    path, what);
}

// Reads every key of a ".cfg" file of the scanned folder into the manager's lists.
void read_settings_file(FOLDER_CONTENT_ENTRY* entry, void (*add)(char*, char*, void*),
                        void* manager)
{
    wm_ptm_report_progress();
    CONFIG_FILE file(entry->name, 1);
    file.read_all(*load_current_path, add, manager);
}

// Writes the style set over its ".ss" file. Its keys are gathered in a scratch file beside it
// (made exclusively; every key written replaces it whole), then written all together over the old
// file, which is replaced only once the new text is complete and keeps its permission bits: a
// write that fails part way leaves the old file whole.
bool resave_style_set(WM_STYLE_SET& style, FOLDER& folder, const char* name, void* manager)
{
    char temp_name[64] = "";
    FILE* created = folder.create_unique_file(temp_name, (INT_S16)sizeof temp_name, ".tmp");
    if (!created)
        return false;
    FOLDER::close_file(created);
    bool ok;
    {
        CONFIG_FILE file(temp_name, 1);
        ok = style.write_to_config_file(file, WM_PAGE_TOOL_MANAGER::style_set_write_find_font,
                                        manager, &folder) == 1 &&
             file.write_all_keys(folder, name);
    }
    folder.remove(temp_name);
    return ok;
}

} // namespace

// ---- Look-ups ----------------------------------------------------------------------------------

int WM_PAGE_TOOL_MANAGER::compare_style_sets(const void* a, const void* b)
{
    return compare_entries<WM_STYLE_SET>(a, b);
}
int WM_PAGE_TOOL_MANAGER::compare_fonts(const void* a, const void* b)
{
    return compare_entries<WM_PTM_FONT_INFO>(a, b);
}
int WM_PAGE_TOOL_MANAGER::compare_colours(const void* a, const void* b)
{
    return compare_entries<WM_PTM_COLOUR_INFO>(a, b);
}
int WM_PAGE_TOOL_MANAGER::compare_images(const void* a, const void* b)
{
    return compare_entries<WM_PTM_IMAGE_INFO>(a, b);
}
int WM_PAGE_TOOL_MANAGER::compare_constants(const void* a, const void* b)
{
    return compare_entries<WM_PTM_CONSTANT_INFO>(a, b);
}

void WM_PAGE_TOOL_MANAGER::sort_style_sets()
{
    WM_PTM_RECORD_LIST(app_info.style_sets, app_info.style_set_count).sort_by_name();
}
void WM_PAGE_TOOL_MANAGER::sort_fonts()
{
    WM_PTM_RECORD_LIST(app_info.fonts, app_info.font_count).sort_by_name();
}
void WM_PAGE_TOOL_MANAGER::sort_colours()
{
    WM_PTM_RECORD_LIST(app_info.colours, app_info.colour_count).sort_by_name();
}
void WM_PAGE_TOOL_MANAGER::sort_images()
{
    WM_PTM_RECORD_LIST(app_info.images, app_info.image_count).sort_by_name();
}
void WM_PAGE_TOOL_MANAGER::sort_constants()
{
    WM_PTM_RECORD_LIST(app_info.constants, app_info.constant_count).sort_by_name();
}

WM_STYLE_SET* WM_PAGE_TOOL_MANAGER::find_style_set(const char* name, long* index)
{
    return find_in(app_info.style_sets, app_info.style_set_count, name, index);
}
WM_PTM_FONT_INFO* WM_PAGE_TOOL_MANAGER::find_font(const char* name, long* index)
{
    return find_in(app_info.fonts, app_info.font_count, name, index);
}
WM_PTM_COLOUR_INFO* WM_PAGE_TOOL_MANAGER::find_colour(const char* name, long* index)
{
    return find_in(app_info.colours, app_info.colour_count, name, index);
}
WM_PTM_IMAGE_INFO* WM_PAGE_TOOL_MANAGER::find_image(const char* name, long* index)
{
    return find_in(app_info.images, app_info.image_count, name, index);
}
WM_PTM_CONSTANT_INFO* WM_PAGE_TOOL_MANAGER::find_constant(const char* name, long* index)
{
    return find_in(app_info.constants, app_info.constant_count, name, index);
}

// ---- Pages -------------------------------------------------------------------------------------

namespace {

WM_PTM_PAGE_INFO* find_page(WM_PAGE_TOOL_MANAGER& manager, INT_U32 unique, INT_S32 area)
{
    if (area == -1)
    {
        WM_PAGE_MANAGER* pm = manager.page_manager ? manager.page_manager : WM_SCREEN_OBJECT::pm;
        area = pm ? pm->current_area_index : 0;
    }
    WM_PTM_APP_INFO& app = manager.app_info;
    if (area < 0 || area >= app.area_count)
        return nullptr;
    WM_PTM_AREA_INFO& holder = app.areas[area];
    for (INT_S32 i = 0; i < holder.page_count; i++)
        if (holder.pages[i].id == unique)
            return &holder.pages[i];
    return nullptr;
}

} // namespace

char* WM_PAGE_TOOL_MANAGER::get_page_name(INT_U32 unique, INT_S32 area)
{
    WM_PTM_PAGE_INFO* page = find_page(*this, unique, area);
    return page ? page->name : nullptr;
}

INT_S32 WM_PAGE_TOOL_MANAGER::get_page_change_method(INT_U32 unique, INT_S32 area)
{
    WM_PTM_PAGE_INFO* page = find_page(*this, unique, area);
    return page && page->change_method != 0 ? page->change_method : app_info.page_change_method;
}

// ---- Fonts of ".ss" files ----------------------------------------------------------------------

const char* WM_PAGE_TOOL_MANAGER::style_set_write_find_font(INT_S8 slot, void* manager)
{
    WM_PAGE_TOOL_MANAGER* self = manager_of(manager);
    if (!self)
        return nullptr;
    WM_PTM_APP_INFO& app = self->app_info;
    for (INT_S32 i = 0; i < app.font_count; i++)
        if (app.fonts[i]->slot != 255 && app.fonts[i]->slot == (INT_U8)slot)
            return app.fonts[i]->name;
    return nullptr;
}

INT_S8 WM_PAGE_TOOL_MANAGER::style_set_read_find_font(const char* name, void* manager)
{
    WM_PAGE_TOOL_MANAGER* self = manager_of(manager);
    if (!self || !name)
        return -1;
    self->sort_fonts();
    WM_PTM_FONT_INFO* font = self->find_font(name);
    // Files written by earlier versions name the font file instead.
    WM_PTM_APP_INFO& app = self->app_info;
    for (INT_S32 i = 0; !font && i < app.font_count; i++)
        if (app.fonts[i]->filename && std::strcmp(app.fonts[i]->filename, name) == 0)
            font = app.fonts[i];
    if (!font || font->slot == 255)
        return -1;
    return (INT_S8)font->slot;
}

// ---- Folder scans ------------------------------------------------------------------------------

void WM_PAGE_TOOL_MANAGER::load_fonts(FOLDER& folder)
{
    static INT_U8 master = 1;
    const INT_U8 outermost = master;
    master = 0;
    if (outermost)
        report_scan_outside_data(folder, "fonts");
    walk(folder, ".ttf", load_fonts_callback, this);
    FOLDER* saved = load_current_path;
    load_current_path = &folder;
    if (void* list = folder.start_contents_list(".otf", 1, FOLDER_FILTER_ENDS_WITH, 0))
    {
        FOLDER_CONTENT_ENTRY entry;
        while (FOLDER::get_contents_list_entry(list, entry))
            if (!entry.settings.is_folder && is_resource_name(entry.name))
                load_fonts_callback(&entry, this);
        FOLDER::stop_contents_list(list);
    }
    load_current_path = saved;
    master = outermost;
    if (!outermost)
        return;
    sort_fonts();
    // A font already in a slot keeps it: loading it again would take a second slot.
    for (INT_S32 i = 0; i < app_info.font_count; i++)
        if (app_info.fonts[i]->slot == 255)
            app_info.fonts[i]->load_font();
}

void WM_PAGE_TOOL_MANAGER::load_fonts_callback(FOLDER_CONTENT_ENTRY* entry, void* manager)
{
    WM_PAGE_TOOL_MANAGER* self = manager_of(manager);
    if (!self || !entry || !load_current_path)
        return;
    if (entry->settings.is_folder)
    {
        // The subfolder's own ".otf" files are collected by load_fonts on it.
        if (scan_depth >= MAX_SCAN_DEPTH)
            return;
        FOLDER below(*load_current_path);
        if (!below.move_down(entry->name, 0, 1))
            return;
        scan_depth++;
        self->load_fonts(below);
        scan_depth--;
        return;
    }
    char path[WM_PTM_PATH_SZ] = "";
    load_current_path->get(path, nullptr);
    // A file already recorded is not recorded twice.
    WM_PTM_APP_INFO& app = self->app_info;
    for (INT_S32 i = 0; i < app.font_count; i++)
        if (app.fonts[i]->filename && std::strcmp(app.fonts[i]->filename, entry->name) == 0 &&
            std::strcmp(app.fonts[i]->path, path) == 0)
            return;
    wm_ptm_report_progress();
    if (!app.create_new_font())
        return;
    WM_PTM_FONT_INFO* font = app.fonts[app.font_count - 1];
    font->set_filename(entry->name);
    std::string name(entry->name);
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    if (name.size() > MAX_FONT_NAME)
        name.resize(MAX_FONT_NAME);
    font->set_name(name.c_str());
    std::memcpy(font->path, path, sizeof font->path);
    font->path[WM_PTM_PATH_SZ - 1] = 0;
}

void WM_PAGE_TOOL_MANAGER::load_style_sets(FOLDER& folder, INT_U8 resave)
{
    load_resave_style_sets = resave;
    walk(folder, ".ss", load_style_sets_callback, this);
    sort_style_sets();
}

void WM_PAGE_TOOL_MANAGER::load_style_sets_callback(FOLDER_CONTENT_ENTRY* entry, void* manager)
{
    WM_PAGE_TOOL_MANAGER* self = manager_of(manager);
    if (!self || !entry || !load_current_path)
        return;
    if (entry->settings.is_folder)
    {
        walk_into(entry, ".ss", load_style_sets_callback, manager);
        return;
    }
    WM_PTM_APP_INFO& app = self->app_info;
    CONFIG_FILE file(entry->name, 1);
    wm_ptm_report_progress();
    if (!app.create_new_style_set())
        return;
    WM_STYLE_SET* style = app.style_sets[app.style_set_count - 1];
    INT_U8 read;
    {
        // Its skin images open only from the data folders, as a layout's do.
        WM_PTM_STYLE_IMAGES_HELD held;
        read =
            style->read_from_config_file(file, style_set_read_find_font, self, load_current_path);
    }
    if (read && wm_ptm_admit_style_images(*style))
        style->load_runtime_image_cache();
    if (!read)
    {
        // A file that lacks the keys of a style set is no style set: it is neither kept nor
        // written over.
        modules_debug_stream.printf("Page layout: style set file \"%s\" could not be read\n",
                                    entry->name);
        app.delete_style_set(app.style_set_count - 1);
        return;
    }
    if (load_resave_style_sets && !resave_style_set(*style, *load_current_path, entry->name, self))
        modules_debug_stream.printf("Page layout: style set file \"%s\" could not be rewritten\n",
                                    entry->name);
}

void WM_PAGE_TOOL_MANAGER::load_constants(FOLDER& folder)
{
    walk(folder, ".cfg", load_constants_callback, this);
    sort_constants();
}

void WM_PAGE_TOOL_MANAGER::load_images(FOLDER& folder)
{
    report_scan_outside_data(folder, "images");
    walk(folder, ".cfg", load_images_callback, this);
    sort_images();
}

void WM_PAGE_TOOL_MANAGER::load_colours(FOLDER& folder)
{
    walk(folder, ".cfg", load_colours_callback, this);
    sort_colours();
}

void WM_PAGE_TOOL_MANAGER::load_constants_callback(FOLDER_CONTENT_ENTRY* entry, void* manager)
{
    if (!entry || !load_current_path)
        return;
    if (entry->settings.is_folder)
        walk_into(entry, ".cfg", load_constants_callback, manager);
    else
        read_settings_file(entry, add_constant, manager);
}

void WM_PAGE_TOOL_MANAGER::load_images_callback(FOLDER_CONTENT_ENTRY* entry, void* manager)
{
    if (!entry || !load_current_path)
        return;
    if (entry->settings.is_folder)
        walk_into(entry, ".cfg", load_images_callback, manager);
    else
        read_settings_file(entry, add_image, manager);
}

void WM_PAGE_TOOL_MANAGER::load_colours_callback(FOLDER_CONTENT_ENTRY* entry, void* manager)
{
    if (!entry || !load_current_path)
        return;
    if (entry->settings.is_folder)
        walk_into(entry, ".cfg", load_colours_callback, manager);
    else
        read_settings_file(entry, add_colour, manager);
}

void WM_PAGE_TOOL_MANAGER::add_constant(char* key, char* value, void* manager)
{
    WM_PAGE_TOOL_MANAGER* self = manager_of(manager);
    if (!self || !self->app_info.create_new_constant())
        return;
    WM_PTM_CONSTANT_INFO* constant = self->app_info.constants[self->app_info.constant_count - 1];
    constant->set_name(key);
    constant->value.set(constant->value.value, value ? value : "");
}

void WM_PAGE_TOOL_MANAGER::add_image(char* key, char* value, void* manager)
{
    WM_PAGE_TOOL_MANAGER* self = manager_of(manager);
    if (!self || !load_current_path || !self->app_info.create_new_image())
        return;
    WM_PTM_IMAGE_INFO* image = self->app_info.images[self->app_info.image_count - 1];
    image->set_name(key);
    load_current_path->get(image->path, nullptr);
    image->path[WM_PTM_PATH_SZ - 1] = 0;
    image->set_filename(value);
    image->load_image();
}

void WM_PAGE_TOOL_MANAGER::add_colour(char* key, char* value, void* manager)
{
    WM_PAGE_TOOL_MANAGER* self = manager_of(manager);
    if (!self || !self->app_info.create_new_colour())
        return;
    WM_PTM_COLOUR_INFO* colour = self->app_info.colours[self->app_info.colour_count - 1];
    colour->set_name(key);
    if (value)
        colour->colour.set_from_string(value);
}
