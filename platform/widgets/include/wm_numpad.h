// WM_NUMPAD: a small modal dialog that edits one numeric PARAMETER within its limits on a 4 x 4
// pad of buttons (digits, ".", "+/-", Back, Clear, Cancel, OK) or the keyboard; OK stores a value
// inside the limits and reports to the owner, a value outside them shows "Out Of Range".
#ifndef WM_NUMPAD_H
#define WM_NUMPAD_H

#include "colour.h"
#include "parameter.h"
#include "velk_types.h"
#include "wm_dialog.h"

class WM_SCRIPT;

// ---- Constants ---------------------------------------------------------------------------------

enum : INT_S32
{
    WM_NUMPAD_DISPLAY_SZ = 14 // characters of the entry display
};

// ---- Types -------------------------------------------------------------------------------------

class WM_NUMPAD : public WM_DIALOG
{
public:
    INT_U8 armed = 0;               // input accepted; set by the first draw after being hidden
    INT_U8 fresh = 0;               // the display shows a value, not typing
    PARAMETER* parameter = nullptr; // not owned
    WM_SCRIPT* upper_label = nullptr;
    WM_SCRIPT* lower_label = nullptr;
    WM_SCRIPT* value_label = nullptr;
    INT_S32 last_long = 0;
    double last_double = 0;

    // The owner's callback gets (pad, data, 1) on OK and (pad, data, 0) on Cancel. colour1 is the
    // background, colour2 and colour3 the title's, colour4 the text, colour5 the captions.
    WM_NUMPAD(INT_S16 px, INT_S16 py, PARAMETER* edited, const char* message, WM_CALLBACK action,
              void* data, COLOUR colour1, COLOUR colour2, COLOUR colour3, COLOUR colour4,
              COLOUR colour5, INT_U8 is_visible);
    ~WM_NUMPAD() override;

    // Takes signed integer and floating parameters only (others and null: none); ignored while
    // the pad is visible.
    void set_parameter(PARAMETER* edited);
    static WM_MESG numeric_keypad_callback(WM_SCREEN_OBJECT* button, void* key_id, void* pad);

    WM_MESG monitor() override;
    void draw_object() override;

    // The display's text (right-aligned in WM_NUMPAD_DISPLAY_SZ characters while typing).
    const char* get_display() const;

private:
    INT_S16 column_width = 0; // W: the width of "Cancel" plus one font width
    INT_S16 font_height = 0;
    INT_U8 shows_value = 0; // the display holds the parameter's value text, not typing
    INT_U8 space_held = 0;  // Space and Delete as seen by the last monitor
    INT_U8 delete_held = 0;

    void take_parameter(PARAMETER* edited);
    bool is_floating() const;
    void set_display(const char* text, INT_U8 pad_it);
    void place_label(WM_SCRIPT* label, INT_S16 row_y);
    void show_display();
    WM_MESG key(INT_S32 id);
};

#endif
