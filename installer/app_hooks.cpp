// The installer's application hooks: the command line and its tool modes, start-up (payload,
// package, window, main page), the per-frame hook, the exit confirmation and the teardown with
// the end splash.
#include "app_hooks.h"

#include "database.h"
#include "install_dialog.h"
#include "install_engine.h"
#include "main_page.h"
#include "patch_writer.h"
#include "payload.h"
#include "skin_file.h"

#include "colour.h"
#include "command_line.h"
#include "data_file.h"
#include "debug_stream.h"
#include "folder.h"
#include "font.h"
#include "image.h"
#include "llist.h"
#include "os_services.h"
#include "splash.h"
#include "text_utils.h"
#include "velk_main.h"
#include "window.h"
#include "wm_about.h"
#include "wm_button.h"
#include "wm_confirm.h"
#include "wm_page_manager.h"
#include "wm_screen_object.h"
#include "wm_text_win.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

typedef DATABASE::LANGUAGE LANG;

const char* const installer_options = "havs:x:p:d:";

WM_CONFIRM* exit_confirm = nullptr;

// Exit statuses of the tool modes and start-up failures.
enum : int
{
    EXIT_OK = 0,
    EXIT_FAILED = 1,
    EXIT_USAGE = 2
};

// Names a descriptor that is told, in one line, when the wizard's first page has reached the
// screen (its first frame; the page then fades in): how a benchmark times the start from outside.
// Unset, nothing is written.
static const char* const FIRST_PAGE_FD_VARIABLE = "VELK_FIRST_PAGE_FD";

static const char* const no_data_heading = "No installation data found!";
static const char* const no_data_text = "Make sure you have got all required files.";

// ---- Console -----------------------------------------------------------------------------------

// Tool modes talk on standard output; the lines a user must see when something went wrong go to
// standard error as well, so that they survive a redirected standard output.
static void write_both(const char* text)
{
    write_to_console(text);
    fputs(text, stderr);
    fflush(stderr);
}

void write_usage(const char* program)
{
    char first[1024];
    snprintf(first, sizeof(first),
             "Usage:\n\t%s [-h] [-a] [-v] [-s filename] [-x filename] [-p filter] "
             "[-d filename1=filename2]\n\n",
             program ? program : "installer");
    static const char* const lines[] = {"\t-h\t- Show help\n",
                                        "\t-a\t- Automatic mode (non interactive)\n",
                                        "\t-v\t- Be verbose\n",
                                        "\t-s\t- Generate skin\n",
                                        "\t-x\t- XML File\n",
                                        "\t-p\t- Platform filter\n",
                                        "\t-d\t- Diff files (used for patching)\n\n",
                                        "\t-f\t- Force either 32bit or 64bit install\n\n"};
    // Asked for with -h, the usage text is the program's output: standard output, once.
    write_to_console(first);
    for (const char* line : lines)
        write_to_console(line);
}

// A stop request (SIGINT, SIGTERM, SIGHUP) during the start ends the run at once with the
// shell's status for that signal; nothing was installed yet.
static void end_if_interrupted()
{
    if (is_termination_requested())
        exit_app_status(nullptr, 128 + get_termination_signal());
}

// Ends a start-up that cannot go on: the message as a popup (a line on standard error without a
// display) and on standard error, then the process with a failure status (a stop request while
// the popup waits ends it as stopped).
[[noreturn]] static void fail_start(const char* heading, const char* text)
{
    close_window(0);
    if (!are_popups_on_console())
        fprintf(stderr, "%s\n%s\n", heading, text);
    display_popup_dialog(heading, text);
    end_if_interrupted();
    exit_app_status(heading, EXIT_FAILED);
}

// The fonts came with the package. One without fonts (a package made for testing) may still find
// them in the font folder of the installation; without the default font nothing can be shown, and
// the run ends with a line on standard error rather than a dialog that waits for an answer.
static void make_sure_of_fonts()
{
    if (!IMAGE::is_font_system_setup())
        IMAGE::startup_font_system();
    if (IMAGE::is_font_valid(IMAGE_DEFAULT_FONT))
        return;
    FOLDER fonts;
    if (fonts.set("$FONTDATA"))
        for (INT_S8 index = 0; index < IMAGE_FONT_BUILTIN_COUNT; ++index)
            if (!IMAGE::is_font_valid(index) &&
                fonts.file_exists(IMAGE::get_font_info_filename(index)))
                IMAGE::load_font(IMAGE::get_font_info_filename(index),
                                 IMAGE::get_font_info_name(index), index, &fonts);
    if (IMAGE::is_font_valid(IMAGE_DEFAULT_FONT))
        return;
    fprintf(stderr, "%s\n%s\n", "The installer cannot show any text: no usable font.",
            "Its package holds no fonts and none were found beside it.");
    exit_app_status(nullptr, EXIT_FAILED);
}

// No display to show the wizard on: the display the session named (problem, may be empty), and
// the run ends with a failure status. Also called from the watch over a display's open, on
// another thread, while the open still waits; nothing has been made on disk by then.
[[noreturn]] static void end_without_display(const char* problem)
{
    if (problem && *problem)
        fprintf(stderr, "no display: %s; run it from a graphical session\n", problem);
    else
        fprintf(stderr, "no display: run it from a graphical session\n");
    exit_app_status(nullptr, EXIT_FAILED);
}

// ---- Command line ------------------------------------------------------------------------------

// A file name from the command line: folder receives the folder that holds it (relative to the
// working directory unless the name begins with a root or "/") and leaf its name. The file itself
// need not exist.
static bool take_file_name(const char* argument, FOLDER& folder, char* leaf, INT_S32 leaf_sz)
{
    const char* slash = strrchr(argument, '/');
    snprintf(leaf, (size_t)leaf_sz, "%s", slash ? slash + 1 : argument);
    std::string path = slash ? std::string(argument, (size_t)(slash - argument)) : ".";
    if (path.empty())
        path = "/";
    // A library path walks from its root; any other is a path of the file system, relative to
    // the working directory unless it is absolute.
    if (path[0] == '$')
        return folder.set_from_command_line(path.c_str()) != 0;
    return folder.set_from_path_string(path.c_str()) != 0;
}

// -x: the data folder becomes the folder that holds the named file, its name the description
// file's name.
static void take_xml_option(const char* argument)
{
    char leaf[DATABASE_TEXT_SZ] = "";
    if (!take_file_name(argument, db.data_folder, leaf, (INT_S32)sizeof(leaf)))
    {
        char text[DATABASE_PATH_SZ + 64];
        snprintf(text, sizeof(text), "The folder of \"%s\" cannot be found.", argument);
        fail_start(no_data_heading, text);
    }
    installer_debug.printf("XML Path: %s\n", db.data_folder.get_path_string());
    db.xml_filename = leaf;
}

static void run_automatic_mode()
{
    write_to_console("Loading automatic pack...\n");
    if (!db.load_database("installer.pkg") || !db.has_installation_data())
    {
        write_both("ERROR: unable to load data\n");
        write_to_console("Done\n");
        exit_app_status(nullptr, EXIT_FAILED);
    }
    write_to_console("Packing data...\n");
    db.state = INSTALLER_STATE_PACK_DATA;
    // No packing step exists in this installer, so nothing would ever move the state on: the
    // mode ends here rather than waiting for it.
    write_to_console("Done\n");
    exit_app_status(nullptr, EXIT_OK);
}

// Takes every option; tool modes end the process here. Returns whether automatic mode was asked.
static bool take_options(INT_S16 argc, char** argv)
{
    bool automatic = false;
    options_ind = 1;
    // A wrong option is a fatal error that names it (on standard error, and in a popup where a
    // display is present) and ends the process with the command line's failure status.
    options_err = 1;
    for (;;)
    {
        const INT_S16 option = get_options(argc, argv, installer_options);
        if (option == -1)
            break;
        switch (option)
        {
        case 'p': db.set_packing_filter_from_platform_string(options_arg); break;
        case 'v':
            if (DEBUG_STREAM* trace = DEBUG_STREAM::find_stream("Default Path Trace"))
                trace->flags |= 0x1;
            FOLDER::write_default_path_trace();
            break;
        case 'x': take_xml_option(options_arg); break;
        case 's': exit_app_status(nullptr, run_skin_tool(db, options_arg) ? EXIT_OK : EXIT_FAILED);
        case 'd': exit_app_status(nullptr, diff_files(options_arg) ? EXIT_OK : EXIT_FAILED);
        case 'a': automatic = true; break;
        case 'h': write_usage(argc > 0 ? argv[0] : nullptr); exit_app_status(nullptr, EXIT_OK);
        default: // '?': an unknown option or a missing argument
            write_usage(argc > 0 ? argv[0] : nullptr);
            exit_app_status(nullptr, EXIT_USAGE);
        }
    }
    return automatic;
}

// ---- Hooks -------------------------------------------------------------------------------------

void app_construct(INT_S16 argc, char** argv)
{
    DATA_FILE::default_cache_sz = 0x100000;
    db.package_unpacked = 0;
    exit_confirm = nullptr;
    {
        // Where an appended skin would be found (DATABASE::load_skin_from_exe).
        FOLDER exe_folder;
        char exe_name[FOLDER::NAME_SIZE] = {0};
        get_running_app(exe_folder, exe_name);
        snprintf(db.executable_path, sizeof(db.executable_path), "%s",
                 exe_folder.get_path_string(exe_name));
    }

    if (take_options(argc, argv))
        run_automatic_mode();

    // Started outside a graphical session (over ssh, from a console) the wizard could never be
    // seen: say so at once instead of running on unseen. A display that never answers ends the
    // run the same way once its open has taken too long.
    set_display_timeout_handler(end_without_display);
    if (!is_display_available())
        end_without_display(get_display_problem());

    const PAYLOAD_STEP_RESULT payload = run_payload_step(db);
    end_if_interrupted();
    if (payload.result != PAYLOAD_OK)
        fail_start(no_data_heading, get_payload_result_text(payload.result));

    const bool loaded = db.load_database("installer.pkg") && db.has_installation_data();
    end_if_interrupted();
    if (!loaded)
        fail_start(no_data_heading, no_data_text);
    make_sure_of_fonts();

    if (!(payload.window_open && payload.window_width == db.window.width &&
          payload.window_height == db.window.height))
    {
        close_window(0);
        OPEN_WINDOW_SETTINGS settings = {install_text(LANG::INSTALLER_TITLE),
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
        if (!open_window(settings, 0))
            fail_start("Unable to open the installer's window.",
                       "The installer needs a graphical display.");
    }
    else
        set_window_title(install_text(LANG::INSTALLER_TITLE), 0);

    pm.current_area->manager.resize(get_window_width(0), get_window_height(0), 1);
    main_screen(pm);
    pm.fade_first_page = 1;
    set_window_close_handler(app_close);
    WM_SCREEN_OBJECT::dark_shading_colour = COLOUR_INVISIBLE;
    WM_SCREEN_OBJECT::light_shading_colour = COLOUR_INVISIBLE;
    // The wizard is set up: the next frame shown is its first page's.
    report_next_presentation(FIRST_PAGE_FD_VARIABLE, "first-page");
}

INT_U8 app_main()
{
    const WM_MESG result = pm.monitor(0);

    if (db.show_frame_rate)
    {
        IMAGE* surface = WM_SCREEN_OBJECT::surface;
        if (surface)
        {
            const char* rate = get_frame_rate_string(nullptr);
            const INT_S16 text_y = (INT_S16)(get_window_height(0) - surface->font_y_sz - 10);
            surface->draw_string(0, text_y, COLOUR_WHITE, COLOUR_INVISIBLE, rate ? rate : "");
            // The next frame redraws what lies under the text before the new rate is drawn.
            const INT_S32 text_width = surface->get_string_width(
                surface->font_id, surface->font_x_sz, surface->font_y_sz, rate ? rate : "", -1, 0);
            pm.current_area->manager.mark_redraw_subarea(0, text_y, (INT_S16)text_width,
                                                         (INT_S16)(text_y + surface->font_y_sz));
        }
    }

    if (velk_app_info.about_requested)
    {
        velk_app_info.about_requested = 0;
        name_product_in_credits();
        WM_ABOUT* about = new WM_ABOUT(db.about.x, db.about.y, db.about.width, db.about.height);
        about->can_drag = db.about.can_drag;
        pm.current_area->manager.add_modal_object(about, 0);
        if (*install_text(LANG::ABOUT))
            about->set_title(install_text(LANG::ABOUT));
        if (*install_text(LANG::OK_BUTTON) && about->close_button)
            about->close_button->set_string(install_text(LANG::OK_BUTTON), 0);
    }

    blit_to_window(-1);
    return result == WM_MESG_EXIT ? 0 : 1;
}

INT_U8 app_close(INT_S16)
{
    WM_SCREEN_OBJECT& area = pm.current_area->manager;
    // Another owner may have closed every modal dialog (and with them this one) meanwhile: the
    // pointer is used only while the modal list still holds it.
    bool listed = false;
    for (LISTNODE* node = WM_SCREEN_OBJECT::modal_screen_objects.first; node; node = node->next)
    {
        // Each node keeps a copy of the object's pointer.
        void* object = nullptr;
        if (node->data)
            memcpy(&object, node->data, sizeof(object));
        listed = listed || object == exit_confirm;
    }
    if (exit_confirm && listed)
        area.remove_modal_object(exit_confirm, 1, 0);
    exit_confirm = nullptr;

    WM_CONFIRM* confirm =
        new WM_CONFIRM(db.exit.width, db.exit.height, install_text(LANG::QUIT_TITLE), 1,
                       exit_callback, reinterpret_cast<void*>(1), db.exit.x, db.exit.y, 0, 100,
                       nullptr, nullptr, nullptr, nullptr);
    exit_confirm = confirm;
    confirm->add_text(install_text(LANG::QUIT_MSG), COLOUR_INVISIBLE, nullptr);
    if (confirm->text_win)
        confirm->text_win->flags = 0;
    confirm->can_drag = db.exit.can_drag;
    if (confirm->button1 && confirm->button2)
    {
        confirm->button1->set_string(install_text(LANG::QUIT_YES), 0);
        confirm->button2->set_string(install_text(LANG::QUIT_NO), 0);
        give_button_icon(confirm->button1, db.icons[2], true);
        give_button_icon(confirm->button2, db.icons[3], true);
        give_default_look(confirm->button2);
    }
    // The copy stands still while the question is open: the file it reached is on the screen.
    if (INSTALL_DIALOG* wizard = main_screen_dialog())
        wizard->show_progress();
    area.add_modal_object(confirm, 0);
    // A stray Return must not end the installation: No is the default, so the focus starts on it,
    // and Escape answers No.
    if (confirm->button1 && confirm->button2)
    {
        confirm->button1->default_button = 0;
        WM_BUTTON::set_box_answers(confirm->button2, confirm->button2);
        confirm->button2->take_focus();
    }
    return 0;
}

WM_MESG exit_callback(WM_SCREEN_OBJECT* object, void* data, void* yes)
{
    if (object && (object->object_type & WM_OBJECT_TYPE_BUTTON) &&
        !static_cast<WM_BUTTON*>(object)->releasing)
        return WM_MESG_NONE;
    if (reinterpret_cast<intptr_t>(data) != 1)
        return WM_MESG_NONE;
    if (yes)
        return WM_MESG_EXIT;
    if (exit_confirm)
        exit_confirm->close(1);
    exit_confirm = nullptr;
    // Back on the page as it was entered, not on a button of the closing question.
    if (INSTALL_DIALOG* wizard = main_screen_dialog())
        wizard->focus_default();
    return WM_MESG_NONE;
}

void app_destruct()
{
    // A run left in the middle of an installation (Yes to the quit question during the copy, or
    // a signal) says so in the log and ends with a failure status; the process entry turns a
    // signal's stop into that signal's status.
    if (install_engine.is_installing())
    {
        install_engine.interrupt();
        velk_exit_status = EXIT_FAILED;
    }
    // An installation that ended with errors ends the process with a failure status.
    if (install_engine.error_count > 0)
        velk_exit_status = EXIT_FAILED;
    const INT_U8 unpacked = db.package_unpacked;
    FOLDER data_folder = db.data_folder;

    close_window(0);
    IMAGE splash;
    if (endsplash.draw_into(splash))
        open_splash_window(splash);
    db.finish();
    if (unpacked)
        data_folder.remove("installer.pkg");
    close_window(0);
    exit_confirm = nullptr;
}

void app_suspending() {}

void app_resuming() {}
