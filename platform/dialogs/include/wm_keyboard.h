// WM_KEYBOARD, the on-screen keyboard for systems without a physical one: a grid of key buttons
// laid out by a WMK_KEY_MAPPING table, with latching Shift, Caps lock and an extended layer of
// accented letters. A tapped key feeds its key code and character into KEYBOARD in the frame
// after the tap, as a physical key would, so that the focused object receives it.
#ifndef WM_KEYBOARD_H
#define WM_KEYBOARD_H

#include "input.h"
#include "velk_types.h"
#include "wm_screen_object.h"

class WM_BUTTON;
class WM_GRID;
class WM_STYLE_SET;

// ---- Constants ---------------------------------------------------------------------------------

// Key bytes of a mapping that are not characters; 32 is the space bar.
enum : INT_U8
{
    WMK_NONE = 0, // a spacer: the key is hidden
    WMK_SHIFT = 2,
    WMK_CAPS = 3,
    WMK_EXT = 4,
    WMK_ENTER = 5,
    WMK_BACKSPACE = 8,
    WMK_TAB = 9,
    WMK_LEFT = 12,
    WMK_DOWN = 13,
    WMK_UP = 14,
    WMK_RIGHT = 15
};

enum
{
    WMK_MAX_ROWS = 5,
    WMK_MAX_KEYS = 15,
    WMK_LAYERS = 4, // normal, shifted, extended, extended shifted
    WMK_LABELS = 11 // backspace, tab, shift, caps, ext, space, enter, left, down, up, right
};

// ---- Types -------------------------------------------------------------------------------------

struct WMK_ROW
{
    INT_S16 keys;                 // keys in the row
    INT_S16 widths[WMK_MAX_KEYS]; // each key's share of the row's width
};

// A keyboard layout. Each key row of a layer holds `keys` bytes: a character of the library's
// 8-bit set, the space bar (32) or one of the WMK_ codes.
struct WMK_KEY_MAPPING
{
    INT_S16 rows;
    WMK_ROW row[WMK_MAX_ROWS];
    const char* labels[WMK_LABELS];
    const INT_U8* key_rows[WMK_LAYERS][WMK_MAX_ROWS];
};

// The full British layout.
extern const WMK_KEY_MAPPING wkbm_english_british_default;
// A compact layout of four rows: letters, with digits and signs on the extended layers.
extern const WMK_KEY_MAPPING wkbm_compact_default;

class WM_KEYBOARD : public WM_SCREEN_OBJECT
{
public:
    const WMK_KEY_MAPPING* mapping; // not owned
    WM_GRID* key_grid = nullptr;    // a child
    KEYBOARD keyboard;              // keeps the typed-character buffer in being
    INT_S32 pending_code = -1;      // fed at the next monitor
    INT_U8 pending_char = 0;
    INT_U8 shift_latched = 0, caps_latched = 0, ext_latched = 0;
    INT_U8 key_ignore_clicked_in_me = 0;
    INT_S16 selected_row = -1, selected_column = -1;
    INT_U8 key_trigger_mode = 0;
    INT_U8 show_hints = 0;

    WM_KEYBOARD(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& key_style,
                const WMK_KEY_MAPPING* layout, INT_U8 trigger, INT_U8 ignore_clicked_in_me,
                INT_U8 hints);
    ~WM_KEYBOARD() override;

    WM_MESG monitor() override;

    // Labels every key for the current layer.
    void set_keys();
    void set_enter_enabled(INT_U8 enabled);
    INT_U8 get_enter_enabled();
    // The key at a row and column, or null.
    WM_BUTTON* get_key(INT_S16 row, INT_S16 column);

    static WM_MESG keyboard_callback(WM_SCREEN_OBJECT* button, void* role, void* keyboard);
    static INT_U8 activated_callback(WM_BUTTON* button, void* keyboard);

private:
    void select(INT_S16 row, INT_S16 column);
};

#endif
