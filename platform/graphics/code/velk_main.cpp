// The library's side of the process entry: start-up, the frame loop around
// the application's hooks, and teardown in a fixed order.
#include "velk_main.h"

#include "command_line.h"
#include "data_file.h"
#include "folder.h"
#include "host_system.h"
#include "image.h"
#include "input.h"
#include "os_services.h"
#include "text_utils.h"
#include "window.h"

int velk_run(int argc, char** argv, const VELK_APP_HOOKS& hooks)
{
    // Start-up. The allocator is set before the first large block.
    host_set_memory_thresholds();
    // Resolving "$APP" ends the program when there is no application folder.
    {
        FOLDER app_folder("$APP");
    }
    host_catch_termination_signals();
    IMAGE::startup_font_system();
    int app_argc = 0;
    char** app_argv = nullptr;
    handle_command_line_args(argc, argv, app_argc, app_argv);
    window_aborted = 0;
    if (app_argc > 0x7FFF)
        app_argc = 0x7FFF;
    hooks.construct((INT_S16)app_argc, app_argv);

    // The frame loop. The quit flag is looked at only after the frame hook, so a
    // quit accepted during the pump still gives the application one more frame. An
    // interrupt or termination signal ends the loop without asking, so that the
    // teardown still runs and removes the per-run folders.
    while (hooks.frame() && !window_aborted && !host_termination_requested())
        process_os_events();

    // Teardown: the window system goes before the application's own shutdown.
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    hooks.destruct();
    close_window(-1);
    IMAGE::shutdown_font_system();
    if (&velk_app_settings && velk_app_settings.exit_msg)
    {
        const char* credits = get_credit_text(0);
        if (credits && *credits)
            display_popup_dialog("V.E.L.K. Development Libraries", credits);
    }
    DATA_FILE::set_cache_buffers_sz(0);
    handle_command_line_args(0, nullptr, app_argc, app_argv);
    FOLDER::remove_temp_folder();
    // A run ended by a signal failed, whatever it had reached: the shell's form of that status.
    if (host_termination_requested())
        return 128 + host_termination_signal();
    return velk_exit_status;
}
