// The installer's pages: the main page that holds the wizard dialog over the (optionally moving)
// window background and runs the install engine each frame, and the XML page that picks an
// installation folder with a full-window file chooser.
#ifndef INSTALLER_MAIN_PAGE_H
#define INSTALLER_MAIN_PAGE_H

#include "velk_types.h"
#include "wm_screen_object.h"

class INSTALL_DIALOG;
class WM_PAGE_MANAGER;

// Registers the main page as the next page of the manager's current area and prepares the
// background.
void main_screen(WM_PAGE_MANAGER& manager);
void main_screen_setup(WM_PAGE_MANAGER& manager);
WM_MESG main_screen_monitor();
void main_screen_delete_func(void*& data);
WM_MESG main_screen_callback(WM_SCREEN_OBJECT* object, void* data, void* data2);

void xml_screen(WM_PAGE_MANAGER& manager);
void xml_screen_setup(WM_PAGE_MANAGER& manager);
WM_MESG xml_screen_callback(WM_SCREEN_OBJECT* object, void* data, void* data2);

// The wizard dialog of the main page, or null while none is built.
INSTALL_DIALOG* main_screen_dialog();

#endif
