// WM_TEXT_EDIT_DIALOG, the text prompt: a message above a one-line text box and the buttons Cancel
// and OK; it reports the answer through its callback and leaves closing to its owner.
#ifndef WM_TEXT_EDIT_DIALOG_H
#define WM_TEXT_EDIT_DIALOG_H

#include "velk_types.h"
#include "wm_dialog.h"

class WM_BUTTON;
class WM_SCRIPT;
class WM_TEXT_EDIT;

// ---- Types -------------------------------------------------------------------------------------

class WM_TEXT_EDIT_DIALOG : public WM_DIALOG
{
public:
    WM_BUTTON* ok_button = nullptr;
    WM_BUTTON* cancel_button = nullptr;
    WM_SCRIPT* prompt_label = nullptr;
    WM_TEXT_EDIT* text_edit = nullptr;
    INT_S16 lines = 1;

    WM_TEXT_EDIT_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, INT_S16 line_count,
                        WM_STYLE_SET& edit_style, INT_U8 is_visible, WM_CALLBACK action, void* data,
                        const char* ok_text, const char* cancel_text, const char* title_text,
                        INT_S16 max_length);
    WM_TEXT_EDIT_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, WM_STYLE_SET& edit_style,
                        INT_U8 is_visible, WM_CALLBACK action, void* data, const char* ok_text,
                        const char* cancel_text, const char* title_text, INT_S16 max_length);
    WM_TEXT_EDIT_DIALOG(INT_S16 px, INT_S16 py, INT_U8 is_visible, WM_CALLBACK action, void* data,
                        const char* ok_text, const char* cancel_text, const char* title_text,
                        INT_S16 max_length);
    ~WM_TEXT_EDIT_DIALOG() override;

    void setup(WM_CALLBACK action, void* data, WM_STYLE_SET& edit_style, const char* ok_text,
               const char* cancel_text, INT_S16 max_length);
    static WM_MESG handle_callback(WM_SCREEN_OBJECT* object, void* id, void* dialog);

private:
    WM_CALLBACK owner_callback = nullptr;
    void begin(INT_U8 is_visible, INT_S16 line_count);
};

// Shared by the chooser and the prompt: cuts a dialog to the window that holds its corner.
void wm_fit_dialog_to_window(WM_DIALOG& dialog);
// Shared by the chooser and the prompt: stores the answer (1 OK, 0 Cancel) in user_data2, plays
// the action sound and calls the owner's callback with (dialog, user_data, answer).
WM_MESG wm_dialog_report(WM_DIALOG& dialog, WM_CALLBACK owner_callback, INT_U8 result);

#endif
