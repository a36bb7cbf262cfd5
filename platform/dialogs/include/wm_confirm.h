// WM_CONFIRM, the message dialog: a message in a read-only text window (or centred text lines)
// above one, two or three push buttons; and WM_BLOCKING_CONFIRM, which runs its own event loop
// until a button answers or the window is closed.
#ifndef WM_CONFIRM_H
#define WM_CONFIRM_H

#include "colour.h"
#include "velk_types.h"
#include "wm_dialog.h"

class FOLDER;
class WM_BUTTON;
class WM_TEXT_WIN;

// ---- Types -------------------------------------------------------------------------------------

class WM_CONFIRM : public WM_DIALOG
{
public:
    WM_BUTTON* button1 = nullptr;
    WM_BUTTON* button2 = nullptr;
    WM_BUTTON* button3 = nullptr;
    WM_TEXT_WIN* text_win = nullptr;

    // Three buttons (button_count 2 or 3; any other count gives one).
    WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, const char* first_text,
               const char* second_text, const char* third_text, INT_U8 is_visible,
               WM_CALLBACK first_action, void* first_data, void* first_data2,
               WM_CALLBACK second_action, void* second_data, void* second_data2,
               WM_CALLBACK third_action, void* third_data, void* third_data2, INT_S16 px,
               INT_S16 py, INT_S16 button_count, INT_S16 lines, EFFECT_INFO* effects,
               WM_CALLBACK text_action, void* text_data, void* text_data2);
    // One or two buttons.
    WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, const char* first_text,
               const char* second_text, INT_U8 is_visible, WM_CALLBACK first_action,
               void* first_data, void* first_data2, WM_CALLBACK second_action, void* second_data,
               void* second_data2, INT_S16 px, INT_S16 py, INT_U8 one_button, INT_S16 lines,
               EFFECT_INFO* effects, WM_CALLBACK text_action, void* text_data, void* text_data2);
    // "Yes" and "No" (second data words 1 and 0), or "Close" alone.
    WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, INT_U8 is_visible, WM_CALLBACK action,
               void* data, INT_S16 px, INT_S16 py, INT_U8 close_only, INT_S16 lines,
               EFFECT_INFO* effects, WM_CALLBACK text_action, void* text_data, void* text_data2);
    // Centred text lines above "Yes" and "No", or "Close".
    WM_CONFIRM(INT_S16 px, INT_S16 py, const char* title_text, char** text_lines,
               INT_S16 line_count, INT_U8 is_visible, WM_CALLBACK action, void* data,
               INT_U8 close_only, EFFECT_INFO* effects);
    ~WM_CONFIRM() override;

    void add_text(const char* text, COLOUR colour, const char* tag);
    INT_U8 add_text_file(FOLDER& folder, const char* name);
    static WM_MESG close_button_callback(WM_SCREEN_OBJECT* object, void* data, void* data2);

protected:
    // Measures of the notation: button height, content size, smallest button row.
    INT_S16 button_height();
    INT_S16 content_width();
    INT_S16 content_height();
    INT_S16 smallest_row();
    INT_S16 title_width();
    INT_S16 label_width();
    void build_text_win(INT_S16 lines, WM_CALLBACK action, void* data, void* data2);
    void build_buttons(INT_S16 row_y, INT_S16 n, const char* const* texts, WM_CALLBACK* actions,
                       void** data, void** data2);
    void centre(INT_S16 px, INT_S16 py);
    void finish();
};

class WM_BLOCKING_CONFIRM : public WM_CONFIRM
{
public:
    INT_S8 answer = -1;

    // The answer form whose buttons answer through WM_BLOCKING_CONFIRM::callback.
    WM_BLOCKING_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, INT_S16 px, INT_S16 py,
                        INT_U8 close_only, INT_S16 lines, EFFECT_INFO* effects);
    ~WM_BLOCKING_CONFIRM() override;

    // Runs the event loop until a button answers; closing the window answers 0.
    char get_user_reponse();
    static WM_MESG callback(WM_SCREEN_OBJECT* object, void* dialog, void* answer);
};

#endif
