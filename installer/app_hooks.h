// The installer's application hooks beyond the four the host layer calls: the window-close
// handler that opens the exit confirmation, the confirmation's callback, and the command line.
#ifndef INSTALLER_APP_HOOKS_H
#define INSTALLER_APP_HOOKS_H

#include "velk_types.h"
#include "wm_screen_object.h"

class WM_CONFIRM;

// The option string of the installer's command line.
extern const char* const installer_options;

// Window-close handler and the wizard's Quit: opens (or reopens) the exit confirmation. Always 0,
// so the host never ends the run by itself.
INT_U8 app_close(INT_S16 window);
// Callback of the exit confirmation: Yes ends the run, No closes the confirmation.
WM_MESG exit_callback(WM_SCREEN_OBJECT* object, void* data, void* data2);
// The open exit confirmation, or null.
extern WM_CONFIRM* exit_confirm;

// Writes the usage text for the program path to standard output and to standard error.
void write_usage(const char* program);

#endif
