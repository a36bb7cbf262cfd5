// The running application's process-wide state (quit flag, close handler, application flags,
// exit status) and the quit request that consults it: kept at the foot of the library, so that
// the event pump can ask to quit without reaching the window layer.
#include "velk_main.h"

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
