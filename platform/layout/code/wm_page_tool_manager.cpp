// The page layout runtime's manager: loading and saving layout files, pushing the layout's GUI
// defaults into the window manager, opening the window and placing the page manager's areas.
#include "wm_page_tool_manager.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "data_file.h"
#include "debug_stream.h"
#include "image.h"
#include "image_cache.h"
#include "llist.h"
#include "translation.h"
#include "velk_error.h"
#include "velk_main.h"
#include "window.h"
#include "wm_button.h"
#include "wm_dialog.h"
#include "wm_list_box.h"
#include "wm_logo_page.h"
#include "wm_menu.h"
#include "wm_page.h"
#include "wm_page_manager.h"
#include "wm_ptm_internal.h"
#include "wm_screen_object.h"

// ---- Constants ---------------------------------------------------------------------------------

WM_PAGE_TOOL_MANAGER* WM_PAGE_TOOL_MANAGER::me = nullptr;
INT_U16 WM_PAGE_TOOL_MANAGER::file_version = 0;
void (*WM_PAGE_TOOL_MANAGER::loading_callback)(void* data) = nullptr;
void* WM_PAGE_TOOL_MANAGER::loading_data = nullptr;
WM_SCREEN_OBJECT* (*WM_PAGE_TOOL_MANAGER::generic_object_callback)(WM_PTM_OBJECT_INFO* record,
                                                                   WM_CALLBACK callback,
                                                                   void* data) = nullptr;
void* WM_PAGE_TOOL_MANAGER::generic_object_data = nullptr;

namespace {

const char* const LOGO_NAME = "logo"; // the logo page's picture, without its extension

void (*setup_func)() = nullptr;          // the application's page set-up function
WM_PAGE_TOOL_MANAGER* logo_me = nullptr; // the manager init_areas ran on
INT_U8 already_faded = 0;                // the logo page has been shown in this run

// ---- Static helpers ----------------------------------------------------------------------------

bool read_version(DATA_DEVICE& device, INT_U16& version)
{
    INT_U16 raw = 0;
    device.failed = device.read_data_block(reinterpret_cast<INT_U8*>(&raw), 2) != 2;
    if (device.failed)
        return false;
    device.swap_bytes_if_needed(&raw, 2);
    version = raw;
    return true;
}

bool write_header(DATA_DEVICE& device, INT_U8 save_cache)
{
    INT_U16 version = WM_PTM_FILE_VERSION;
    device.swap_bytes_if_needed(&version, 2);
    if (device.write_data_block(reinterpret_cast<const INT_U8*>(&version), 2) != 2)
        return false;
    if (device.write_data_block(&save_cache, 1) != 1)
        return false;
    return !save_cache || WM_SCREEN_OBJECT::image_cache.put_to_data_device(device);
}

// The folder of the logo page's picture: "$DATA/images" when the image loader opens the logo
// there under any of the names it tries (logo.png, logo.jpg, ...), else "$appdata".
FOLDER logo_folder()
{
    FOLDER folder;
    IMAGE probe;
    if (!folder.set("$DATA/images") || !probe.load(folder, LOGO_NAME, -1, -1))
        folder.set("$appdata");
    return folder;
}

// A built-in style set of the layout as a default of the window manager. One whose skin images
// lie outside the data folders goes without its image name, so that no widget made with the
// default (a check box opens its images by folder and name) opens them.
void push_style_set(WM_STYLE_SET& target, const WM_STYLE_SET& source)
{
    target = source;
    if (!wm_ptm_style_images_allowed(source))
        target.set_image_base_string(nullptr);
}

// value * new_size / design_size in 32 bits, kept within 16 bits.
INT_S16 rescale(INT_S16 value, INT_S16 new_size, INT_S16 design_size)
{
    INT_S32 scaled = INT_S32(value) * new_size / design_size;
    if (scaled > 32767)
        scaled = 32767;
    if (scaled < -32768)
        scaled = -32768;
    return (INT_S16)scaled;
}

// The "folder/name" of a target split into the folder that holds it and its leaf name.
bool locate_target(FOLDER& folder, const char* filename, FOLDER& holder, std::string& leaf)
{
    if (!filename || !FOLDER::is_contained_path(filename))
        return false;
    holder = folder;
    std::string rest = filename;
    size_t slash;
    while ((slash = rest.find('/')) != std::string::npos)
    {
        if (!holder.move_down(rest.substr(0, slash).c_str()))
            return false;
        rest = rest.substr(slash + 1);
    }
    leaf = rest;
    return true;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_PAGE_TOOL_MANAGER::WM_PAGE_TOOL_MANAGER()
{
    if (me)
        display_error(ERROR_TWO_PAGE_TOOL_MANAGERS);
    me = this;
    WM_PTM_OBJECT_INFO::ptm = this;
}

WM_PAGE_TOOL_MANAGER::~WM_PAGE_TOOL_MANAGER()
{
    // Only a page manager this manager made is deleted; one handed in stays its owner's.
    if (page_manager && owns_page_manager)
        delete page_manager;
    page_manager = nullptr;
    owns_page_manager = 0;
    if (logo_me == this)
    {
        logo_me = nullptr;
        setup_func = nullptr;
    }
    if (me == this)
        me = nullptr;
    WM_PTM_OBJECT_INFO::ptm = me;
    app_info.clear();
}

INT_U8 WM_PAGE_TOOL_MANAGER::load(FOLDER& folder, const char* filename, INT_U8* has_cache)
{
    INT_U8 local_flag = 0;
    if (!has_cache)
        has_cache = &local_flag;
    *has_cache = 0;
    DATA_FILE* file =
        folder.open_data_file(filename, FILE_MODE_READ, DATA_FILE_BYTE_ORDER_HEADER, (INT_U8)0);
    if (!file)
        return 0;
    INT_U16 version = 0;
    if (!read_version(*file, version) || version > WM_PTM_FILE_VERSION)
    {
        FOLDER::close(file);
        return 0;
    }
    file_version = version;
    wm_ptm_report_progress();
    INT_U8 cache_flag = 0;
    if (version > 14)
    {
        if (file->read_data_block(&cache_flag, 1) != 1 ||
            (cache_flag && !WM_SCREEN_OBJECT::image_cache.get_from_data_device(*file)))
        {
            FOLDER::close(file);
            return 0;
        }
    }
    *has_cache = cache_flag;
    wm_ptm_report_progress();
    WM_STYLE_SET::cache_flags = cache_flag ? 8 : 1;

    // The layout is read into a record of its own and takes the place of the one held only when
    // the whole file was read: a damaged file leaves the earlier layout as it was.
    WM_PTM_APP_INFO* fresh = new (std::nothrow) WM_PTM_APP_INFO();
    bool ok = fresh && fresh->get_from_data_device(*file);
    if (!ok)
        file->failed = true;
    wm_ptm_report_progress();
    FOLDER::close(file);
    if (ok)
    {
        app_info.swap_contents(*fresh);
        loaded = 1;
    }
    delete fresh; // the earlier layout, or the partial read
    wm_ptm_report_progress();
    // The look-ups search the resource lists by name.
    if (ok)
        app_info.sort_lists();
    wm_ptm_report_progress();
    return ok ? 1 : 0;
}

INT_U8 WM_PAGE_TOOL_MANAGER::save(FOLDER& folder, const char* filename, INT_U8 save_cache)
{
    FOLDER holder;
    std::string leaf;
    if (!locate_target(folder, filename, holder, leaf))
        return 0;
    // Written beside the target and renamed over it in the one folder the replacement holds.
    FOLDER_REPLACEMENT replacement(holder);
    FILE* stdio_file = replacement.create(".tmp");
    if (!stdio_file)
        return 0;
    DATA_FILE* file = new (std::nothrow) DATA_FILE(-1);
    bool ok = file && file->open_stream(stdio_file, FILE_MODE_WRITE, DATA_FILE_BYTE_ORDER_HEADER, 0,
                                        holder, replacement.get_temp_name());
    if (!file)
        std::fclose(stdio_file);
    ok = ok && write_header(*file, save_cache) && app_info.put_to_data_device(*file);
    if (file)
    {
        // Every byte must reach the disk: the flush and close are part of the save.
        if (file->close_stream() != 1)
            ok = false;
        delete file;
    }
    if (ok)
    {
        // The bits of the layout it replaces, looked up in that same folder.
        const INT_S32 mode = replacement.target_mode(leaf.c_str());
        ok = replacement.commit(leaf.c_str(), mode >= 0 ? mode : 0644) != 0;
    }
    return ok ? 1 : 0;
}

INT_U8 WM_PAGE_TOOL_MANAGER::add_page(FOLDER folder, const char* filename, INT_S16 area,
                                      INT_U8 save_cache)
{
    if (area < 0 || area >= app_info.area_count)
        area = 0;
    if (app_info.area_count == 0)
        app_info.create_new_area();
    if (area < app_info.area_count && app_info.areas[area].create_new_page())
    {
        WM_PTM_AREA_INFO& target = app_info.areas[area];
        WM_PAGE_MANAGER* pm = page_manager ? page_manager : WM_SCREEN_OBJECT::pm;
        if (pm && pm->current_area)
            add_screen_objects(pm->current_area->manager.children,
                               &target.pages[target.page_count - 1], nullptr);
    }
    return save(folder, filename, save_cache);
}

void WM_PAGE_TOOL_MANAGER::add_screen_objects(PTRLLIST& objects, WM_PTM_PAGE_INFO* page,
                                              WM_PTM_OBJECT_INFO* parent)
{
    if (!page && !parent)
        return;
    objects.cursor = objects.first;
    while (WM_SCREEN_OBJECT* object = static_cast<WM_SCREEN_OBJECT*>(objects.get_info_inc()))
    {
        INT_U8 added = page ? page->create_new_object(WM_OBJECT_TYPE_SCRIPT)
                            : parent->create_new_object(WM_OBJECT_TYPE_SCRIPT);
        if (!added)
            break;
        WM_PTM_OBJECT_INFO& record = page ? page->objects[page->object_count - 1]
                                          : parent->children[parent->child_count - 1];
        record = object;
    }
}

WM_PAGE_MANAGER* WM_PAGE_TOOL_MANAGER::init_app(WM_PAGE_MANAGER* manager)
{
    if (!loaded)
        return nullptr;
    if (!manager && !page_manager && app_info.area_count < 1)
    {
        // A page manager needs an area: a layout without one is refused, not fatal.
        modules_debug_stream.printf("Page layout: the layout has no areas\n");
        return nullptr;
    }
    if (app_info.name && &velk_app_settings)
        VELK_APP_OPTIONS::set_app_name_and_version(velk_app_settings, translate(app_info.name));
    if (manager)
    {
        if (page_manager && owns_page_manager && page_manager != manager)
            delete page_manager;
        owns_page_manager = page_manager == manager ? owns_page_manager : 0;
        page_manager = manager;
    }
    else if (!page_manager)
    {
        page_manager = new WM_PAGE_MANAGER((INT_S16)app_info.area_count, -1);
        owns_page_manager = 1;
    }
    WM_SCREEN_OBJECT::object_effects_delay = app_info.object_effects_delay;
    WM_SCREEN_OBJECT::system_default_shading_type =
        (SCROBJ_SHADING_TYPE)app_info.system_default_shading_type;
    WM_SCREEN_OBJECT::dark_shading_colour = app_info.dark_shading_colour;
    WM_SCREEN_OBJECT::light_shading_colour = app_info.light_shading_colour;
    WM_SCREEN_OBJECT::border_colour = app_info.border_colour;
    WM_SCREEN_OBJECT::outline_colour = app_info.outline_colour;
    page_manager->fade_first_page = app_info.fade_first_page;
    page_manager->transition_ms = (INT_U32)app_info.transition_ms;
    WM_MENU::menu_mode = app_info.menu_mode;
    WM_MENU::default_menu_effect_info = app_info.menu_effect_info;
    WM_LIST_BOX::default_list_box_effect_info = app_info.list_box_effect_info;
    push_style_set(WM_BUTTON::hint_style_set, app_info.hint_style_set);
    WM_BUTTON::hint_style_set_initialised = 1;
    WM_DIALOG::default_dialog_effect_info = app_info.dialog_effect_info;
    WM_DIALOG::init_style_sets();
    push_style_set(WM_DIALOG::default_dialog_style_set, app_info.dialog_style_set);
    push_style_set(WM_DIALOG::default_title_style_set, app_info.title_style_set);
    push_style_set(WM_DIALOG::default_object_style_set, app_info.object_style_set);
    WM_DIALOG::grey_background = app_info.grey_background;
    WM_DIALOG::darken_background = app_info.darken_background;
    WM_DIALOG::drag_contents = app_info.drag_contents;
    WM_DIALOG::default_can_drag = app_info.default_can_drag;
    return page_manager;
}

INT_U8 WM_PAGE_TOOL_MANAGER::open_graphics()
{
    if (!loaded)
        return 0;
    INT_U8 opened = open_window(app_info.name ? translate(app_info.name) : "", app_info.width,
                                app_info.height, app_info.fullscreen, 0);
    if (page_manager)
    {
        IMAGE* background = page_manager->get_background(0);
        if (background)
            background->clear(app_info.background_colour, 0);
    }
    return opened;
}

INT_U8 WM_PAGE_TOOL_MANAGER::toggle_fullscreen()
{
    if (!loaded)
        return 0;
    const INT_U8 wanted = app_info.fullscreen ? 0 : 1;
    if (!is_window_open(0))
    {
        app_info.fullscreen = wanted;
        return 1;
    }
    const char* title = app_info.name ? app_info.name : "";
    if (open_window(title, app_info.width, app_info.height, wanted, 0))
    {
        app_info.fullscreen = wanted;
        return 1;
    }
    open_window(title, app_info.width, app_info.height, app_info.fullscreen, 0);
    return 0;
}

void WM_PAGE_TOOL_MANAGER::init_areas(void (*setup)())
{
    setup_func = setup;
    logo_me = this;
    if (app_info.show_logo && setup && !already_faded && page_manager)
    {
        FOLDER folder = logo_folder();
        already_faded = 1;
        wm_logo_page(*page_manager, folder, LOGO_NAME, setup_pages, 2, 1500, 1500, 1);
        return;
    }
    setup_pages();
}

WM_MESG WM_PAGE_TOOL_MANAGER::setup_pages()
{
    WM_PAGE_TOOL_MANAGER* self = logo_me;
    if (!self || !self->loaded)
        return 0;
    WM_PTM_APP_INFO& app = self->app_info;
    INT_S16 dx = 0, dy = 0;
    if (is_window_open(0))
    {
        dx = (INT_S16)((get_window_width(0) - app.width) / 2);
        dy = (INT_S16)((get_window_height(0) - app.height) / 2);
    }
    WM_PAGE_MANAGER* pm = self->page_manager;
    // Only the areas that both the layout and the page manager have are placed.
    INT_S32 count = pm ? app.area_count : 0;
    if (pm && count > pm->area_count)
        count = pm->area_count;
    for (INT_S32 i = 0; i < count; i++)
    {
        WM_PTM_AREA_INFO& area = app.areas[i];
        WM_MANAGER& container = pm->areas[i].manager;
        container.move((INT_S16)(dx + area.x), (INT_S16)(dy + area.y));
        container.resize(area.width, area.height, 1);
    }
    if (setup_func)
        setup_func();
    return WM_MESG_MIX_TO_PAGE;
}

void WM_PAGE_TOOL_MANAGER::overide_screen_size(INT_S16 new_width, INT_S16 new_height, INT_U8 scale)
{
    if (!loaded)
        return;
    if (new_width == -1)
        new_width = get_desktop_width();
    if (new_height == -1)
        new_height = get_desktop_height();
    WM_PTM_APP_INFO& app = app_info;
    // A design size of 0 or less cannot be scaled from.
    if (scale && app.width > 0 && app.height > 0)
    {
        for (INT_S32 a = 0; a < app.area_count; a++)
        {
            WM_PTM_AREA_INFO& area = app.areas[a];
            area.x = rescale(area.x, new_width, app.width);
            area.width = rescale(area.width, new_width, app.width);
            area.y = rescale(area.y, new_height, app.height);
            area.height = rescale(area.height, new_height, app.height);
            for (INT_S32 p = 0; p < area.page_count; p++)
                for (INT_S32 o = 0; o < area.pages[p].object_count; o++)
                    resize_object(&area.pages[p].objects[o], new_width, new_height);
        }
        for (INT_S32 s = 0; s < app.style_set_count; s++)
            app.style_sets[s]->scale(app.width, app.height, new_width, new_height);
    }
    app.width = new_width;
    app.height = new_height;
}

void WM_PAGE_TOOL_MANAGER::resize_object(WM_PTM_OBJECT_INFO* record, INT_S16 new_width,
                                         INT_S16 new_height)
{
    if (!record || app_info.width <= 0 || app_info.height <= 0)
        return;
    record->x = rescale(record->x, new_width, app_info.width);
    record->width = rescale(record->width, new_width, app_info.width);
    record->y = rescale(record->y, new_height, app_info.height);
    record->height = rescale(record->height, new_height, app_info.height);
    for (INT_S32 i = 0; i < record->child_count; i++)
        resize_object(&record->children[i], new_width, new_height);
}

// ---- Private operations ------------------------------------------------------------------------

void wm_ptm_report_progress()
{
    if (WM_PAGE_TOOL_MANAGER::loading_callback)
        WM_PAGE_TOOL_MANAGER::loading_callback(WM_PAGE_TOOL_MANAGER::loading_data);
}
