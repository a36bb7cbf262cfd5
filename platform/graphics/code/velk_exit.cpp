// The close handler's setter and the immediate exits used by fatal errors and tool modes (the
// process-wide state they act on is velk_app_state.cpp's).
#include "velk_main.h"

#include "folder.h"
#include "host_system.h"
#include "window.h"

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
