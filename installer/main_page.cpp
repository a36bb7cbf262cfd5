// The installer's pages: the main page (optional title, the wizard dialog, the install engine's
// step and the moving background each frame) and the XML page (a full-window file chooser that
// picks the folder of an installation description, then loads its package).
#include "main_page.h"

#include "app_hooks.h"
#include "database.h"
#include "install_dialog.h"

#include "colour.h"
#include "config_file.h"
#include "folder.h"
#include "image.h"
#include "moving_image.h"
#include "window.h"
#include "wm_button.h"
#include "wm_file_select.h"
#include "wm_page_manager.h"
#include "wm_script.h"

#include <cstdint>

// ---- Page state --------------------------------------------------------------------------------

static INSTALL_DIALOG* dialog = nullptr;
static INT_S16 dx = 0, dy = 0; // where the next wizard dialog is built
static MOVING_IMAGE* moving_image = nullptr;
static INT_U32 start_time = 0; // when the background starts to move; 0 = not yet known

static const char* const settings_name = "settings.cfg";

INSTALL_DIALOG* main_screen_dialog()
{
    return dialog;
}

// ---- The main page -----------------------------------------------------------------------------

void main_screen(WM_PAGE_MANAGER& manager)
{
    manager.set_next_page(manager.current_area_index, main_screen_setup, main_screen_delete_func,
                          nullptr, main_screen_monitor, 0, 0, nullptr);
    delete moving_image;
    moving_image = nullptr;
    start_time = 0;
    if (db.background.speed != 0)
        moving_image = new MOVING_IMAGE(0, 0, WM_SCREEN_OBJECT::image_cache, db.background.path,
                                        db.background.filename, db.window.width, db.window.height,
                                        (INT_S32)db.background.speed, db.background.width,
                                        db.background.height);
    else
    {
        // The data model's picture is shown from here on and not read again (the model is
        // loaded anew before any later call): it becomes the page's background as it is. One of
        // the window's size is handed over before the background is asked for, which then keeps
        // it instead of making a block of that size only to give it up.
        const bool window_sized = db.background_image.width == get_window_width(0) &&
                                  db.background_image.height == get_window_height(0);
        if (window_sized)
            manager.backgrounds[0].take_over(db.background_image);
        IMAGE* background = manager.get_background(0);
        if (background && !window_sized)
            background->take_over(db.background_image);
    }
    dx = db.dialog.x;
    dy = db.dialog.y;
    // A box over the wizard dims the page behind it, so that no line of the page seems to run
    // on under the box's edge and the box reads as the one thing to answer.
    WM_DIALOG::darken_background = 1;
}

void main_screen_setup(WM_PAGE_MANAGER& manager)
{
    if (moving_image)
        moving_image->draw();
    WM_SCREEN_OBJECT* area = manager.current_area ? &manager.current_area->manager : nullptr;
    if (area == nullptr)
        return;
    if (db.window.show_bg_title)
        area->add_object(new WM_SCRIPT(0, 0, -1, -1, db.title_style,
                                       install_text(DATABASE::LANGUAGE::INSTALLER_TITLE)),
                         1);
    dialog = new INSTALL_DIALOG(dx, dy);
    area->add_object(dialog, 1);
}

WM_MESG main_screen_monitor()
{
    db.monitor(dialog);
    if (dialog)
    {
        dx = dialog->get_x();
        dy = dialog->get_y();
    }
    const INT_S16 window_width = get_window_width(0), window_height = get_window_height(0);
    if (moving_image && window_width > db.dialog.width && window_height > db.dialog.height)
    {
        const INT_U32 now = WM_SCREEN_OBJECT::now_ms;
        if (start_time == 0)
            start_time = now + (INT_U32)(INT_S32)db.background.start_offset_ms;
        if ((INT_S32)(now - start_time) < 0)
            moving_image->restart();
        else if (moving_image->update_pos())
        {
            moving_image->draw();
            WM_PAGE_MANAGER* manager = WM_SCREEN_OBJECT::pm;
            if (manager && manager->current_area)
                manager->current_area->manager.request_draw(0);
        }
    }
    return WM_MESG_NONE;
}

void main_screen_delete_func(void*&)
{
    // The dialog goes with the page's objects.
    dialog = nullptr;
    delete moving_image;
    moving_image = nullptr;
}

WM_MESG main_screen_callback(WM_SCREEN_OBJECT*, void* data, void*)
{
    return reinterpret_cast<intptr_t>(data) == 1 ? WM_MESG_REBUILD_PAGE : WM_MESG_NONE;
}

// ---- The XML page ------------------------------------------------------------------------------

void xml_screen(WM_PAGE_MANAGER& manager)
{
    manager.set_next_page(manager.current_area_index, xml_screen_setup, nullptr, nullptr, nullptr,
                          0, 0, nullptr);
}

void xml_screen_setup(WM_PAGE_MANAGER& manager)
{
    FOLDER folder("$APPDATA");
    FOLDER prefs("$USERPREFS", 1);
    CONFIG_FILE settings(settings_name, 1);
    char value[DATABASE_PATH_SZ] = "";
    // The saved path is outside text: one that cannot be set leaves the data folder.
    FOLDER saved;
    if (settings.read(prefs, "last_path", value) && FOLDER::has_known_root(value) &&
        saved.set(value))
        folder = saved;
    char name[DATABASE_TEXT_SZ] = "";
    const bool have_name = settings.read(prefs, "last_filename", name);

    WM_FILE_SELECT* chooser =
        new WM_FILE_SELECT(0, 0, get_window_width(0), get_window_height(0), db.menu_button_style,
                           db.menu_dropdown_style, db.text_style, db.text_style, db.scrollbar_style,
                           0, xml_screen_callback, reinterpret_cast<void*>(1), "Open", nullptr,
                           nullptr, &db.menu_item_style, &db.menu_alt_item_style);
    chooser->hide(0, 0);
    chooser->set_data(1, folder, have_name ? name : nullptr, ".xml");
    chooser->effect_info.flags = 0;
    chooser->can_drag = 0;
    if (chooser->cancel_button)
        chooser->cancel_button->set_enabled(0);
    chooser->set_title("Select Installation Configuration");
    if (chooser->prompt_label)
        chooser->prompt_label->set_string("Select the XML configuration file.", 0);
    chooser->request_draw(1);
    if (manager.current_area)
        manager.current_area->manager.add_modal_object(chooser, 0);
    else
        delete chooser;
}

WM_MESG xml_screen_callback(WM_SCREEN_OBJECT* object, void* data, void* accepted)
{
    if (reinterpret_cast<intptr_t>(data) != 1 || accepted == nullptr || object == nullptr ||
        !(object->object_type & WM_OBJECT_TYPE_FILE_SELECT))
        return WM_MESG_NONE;
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(object);
    char name[DATABASE_TEXT_SZ] = "";
    chooser->get_data(db.data_folder, name, (INT_S32)sizeof(name));
    db.xml_filename = name;

    FOLDER prefs("$USERPREFS", 1);
    CONFIG_FILE settings(settings_name, 1);
    char path[FOLDER::LOCATION_SIZE];
    db.data_folder.get(path);
    settings.write(prefs, "last_path", path);
    settings.write(prefs, "last_filename", name);

    if (!db.load_database("installer.pkg"))
        return WM_MESG_NONE;

    OPEN_WINDOW_SETTINGS window = {install_text(DATABASE::LANGUAGE::INSTALLER_TITLE),
                                   db.window.width,
                                   db.window.height,
                                   db.window.fullscreen,
                                   db.dialog.width,
                                   -1,
                                   db.dialog.height,
                                   -1,
                                   0,
                                   -1,
                                   -1};
    open_window(window, 0);
    WM_PAGE_MANAGER* manager = WM_SCREEN_OBJECT::pm;
    if (manager && manager->current_area)
        manager->current_area->manager.resize(get_window_width(0), get_window_height(0), 1);
    chooser->skip_effects = 1;
    chooser->close(1);
    if (manager)
        main_screen(*manager);
    set_window_close_handler(app_close);
    return WM_MESG_MIX_TO_PAGE;
}
