// The host layer's process-wide state (quit flag, close handler, application
// flags) and the immediate exits used by fatal errors and tool modes.
#include "velk_main.h"

#include "folder.h"
#include "host_system.h"
#include "window.h"

VELK_APP_INFO velk_app_info = {0, 0};
INT_U8 window_aborted = 0;
WINDOW_CLOSE_HANDLER window_close_handler = nullptr;
void (*pm_destructor)() = nullptr;
int velk_exit_status = 0;

INT_U8 process_quit_request(INT_S16 window_id)
{
    window_aborted = window_close_handler ? (window_close_handler(window_id) ? 1 : 0) : 0;
    return window_aborted;
}

void set_window_close_handler(WINDOW_CLOSE_HANDLER handler)
{
    window_close_handler = handler;
}

void exit_app_status(const char*, int status)
{
    close_window(-1);
    FOLDER::remove_temp_folder();
    host_exit(status);
}

void exit_app(const char* message)
{
    exit_app_status(message, 1);
}
