// WM_KEYBOARD_DIALOG: the dialog a text edit box opens on systems without a keyboard: its own
// edit box holding a copy of the text, an on-screen keyboard under it and a Close button. The
// keyboard is monitored before the edit box, so its keys reach the box in the frame after a tap.
#ifndef WM_KEYBOARD_DIALOG_H
#define WM_KEYBOARD_DIALOG_H

#include "velk_types.h"
#include "wm_dialog.h"

class WM_BUTTON;
class WM_KEYBOARD;
class WM_TEXT_EDIT;
struct WMK_KEY_MAPPING;

// ---- Types -------------------------------------------------------------------------------------

class WM_KEYBOARD_DIALOG : public WM_DIALOG
{
public:
    WM_TEXT_EDIT* edit_box = nullptr; // children of the content
    WM_KEYBOARD* keyboard = nullptr;
    WM_BUTTON* close_button = nullptr;

    // The edit box reports every change through the callback. Close answers 4 (the dialog is
    // deleted) when blocking, else 2.
    WM_KEYBOARD_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, const char* title_text,
                       const char* initial, INT_S16 max_length, WM_CALLBACK action, void* data,
                       void* data2, WM_STYLE_SET& key_style, WM_STYLE_SET& edit_style,
                       WM_STYLE_SET* dialog_style, WM_STYLE_SET* title_style,
                       WM_STYLE_SET* object_style, const WMK_KEY_MAPPING* layout, INT_U8 trigger,
                       INT_U8 blocking, INT_U8 ignore_clicked_in_me, INT_U8 hints);
    ~WM_KEYBOARD_DIALOG() override;

    static WM_MESG close_button_callback(WM_SCREEN_OBJECT* button, void* result, void* unused);
};

#endif
