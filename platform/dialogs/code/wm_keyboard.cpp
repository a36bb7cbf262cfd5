// WM_KEYBOARD: the built-in layouts, the key grid, relabelling for the Shift, Caps and Ext layers,
// the keys' callback and the injection of key codes and characters one frame after the tap, and
// the highlight moved by the physical arrow keys.
#include "wm_keyboard.h"

#include <cstdint>

#include "wm_button.h"
#include "wm_grid.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// Roles of the keys (a key button's first data word).
enum : INT_S32
{
    // Roles start at 1, so a null data word matches no role and falls to the default cases.
    ROLE_CHARACTER = 1,
    ROLE_BACKSPACE = 2,
    ROLE_TAB = 3,
    ROLE_ENTER = 4,
    ROLE_LEFT = 5,
    ROLE_DOWN = 6,
    ROLE_UP = 7,
    ROLE_RIGHT = 8,
    ROLE_CAPS = 9,
    ROLE_SHIFT = 10,
    ROLE_EXT = 11
};

// Indexes of WMK_KEY_MAPPING::labels.
enum
{
    // The order must match the labels array of each mapping: LABEL_SPACE is 5 and picks the sixth
    // string.
    LABEL_BACKSPACE,
    LABEL_TAB,
    LABEL_SHIFT,
    LABEL_CAPS,
    LABEL_EXT,
    LABEL_SPACE,
    LABEL_ENTER,
    LABEL_LEFT,
    LABEL_DOWN,
    LABEL_UP,
    LABEL_RIGHT
};

// Short names for the tables below. SP marks an empty place that shows no key; the space bar is
// the character ' '. The tables mix these codes with characters in single bytes, so no code may
// equal a character that a layout uses.
const INT_U8 SP = WMK_NONE, SH = WMK_SHIFT, CA = WMK_CAPS, EX = WMK_EXT, EN = WMK_ENTER,
             BS = WMK_BACKSPACE, TB = WMK_TAB, LT = WMK_LEFT, DN = WMK_DOWN, UP = WMK_UP,
             RT = WMK_RIGHT;

// ---- The British layout (Latin-1 characters) ----

const INT_U8 uk_row0_normal[14] = {'`', '1', '2', '3', '4', '5', '6',
                                   '7', '8', '9', '0', '-', '=', BS};
const INT_U8 uk_row0_shifted[14] = {'`', '!', '"', 0xA3, '$', '%', '^',
                                    '&', '*', '(', ')',  '_', '+', BS};
const INT_U8 uk_row1_normal[15] = {TB,  'q', 'w', 'e', 'r', 't', 'y', 'u',
                                   'i', 'o', 'p', '[', ']', '#', SP};
const INT_U8 uk_row1_shifted[15] = {TB,  'Q', 'W', 'E', 'R', 'T', 'Y', 'U',
                                    'I', 'O', 'P', '{', '}', '~', SP};
const INT_U8 uk_row1_ext[15] = {TB,   0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,
                                0xE7, 0xE8, 0xE9, '[',  ']',  '#',  SP};
// Each accented letter here is the one at the same place in the unshifted Ext row less 0x20, for
// example 0xE0 and 0xC0. A change to one row needs the matching change in the other.
const INT_U8 uk_row1_ext_shifted[15] = {TB,   0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6,
                                        0xC7, 0xC8, 0xC9, '{',  '}',  '~',  SP};
const INT_U8 uk_row2_normal[13] = {CA, 'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', EN};
const INT_U8 uk_row2_shifted[13] = {CA, 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '@', EN};
const INT_U8 uk_row2_ext[13] = {CA,   0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
                                0xF0, 0xF1, 0xF2, 0xF3, '\'', EN};
const INT_U8 uk_row2_ext_shifted[13] = {CA,   0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
                                        0xD0, 0xD1, 0xD2, 0xD3, '@',  EN};
const INT_U8 uk_row3_normal[14] = {SH,  'z', 'x', 'c', 'v',  'b', 'n',
                                   'm', ',', '.', '/', '\\', UP,  SP};
const INT_U8 uk_row3_shifted[14] = {SH,  'Z', 'X', 'C', 'V', 'B', 'N',
                                    'M', '<', '>', '?', '|', UP,  SP};
const INT_U8 uk_row3_ext[14] = {SH,   0xF4, 0xF5, 0xF6, 0xF8, 0xF9, 0xFA,
                                0xFB, 0xFC, 0xFD, 0xFE, '\\', UP,   SP};
const INT_U8 uk_row3_ext_shifted[14] = {SH,   0xD4, 0xD5, 0xD6, 0xD8, 0xD9, 0xDA,
                                        0xDB, 0xDC, 0xDD, 0xDE, '|',  UP,   SP};
// All four layers share this row. The two empty places hold the space bar away from Ext and the
// arrows.
const INT_U8 uk_row4[7] = {EX, SP, ' ', SP, LT, DN, RT};

// ---- The compact layout ----

const INT_U8 compact_row0_normal[10] = {'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p'};
const INT_U8 compact_row0_shifted[10] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P'};
// In this layout the Ext layer supplies the digits, as there is no separate digit row.
const INT_U8 compact_row0_ext[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
const INT_U8 compact_row0_ext_shifted[10] = {'[', ']', '{', '}', '#', '%', '^', '*', '+', '='};
const INT_U8 compact_row1_normal[11] = {SP, 'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', SP};
const INT_U8 compact_row1_shifted[11] = {SP, 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', SP};
const INT_U8 compact_row1_ext[11] = {SP, '-', '/', ':', ';', '(', ')', '$', '&', '@', SP};
const INT_U8 compact_row1_ext_shifted[11] = {SP,  '_',  '\\', '|',  '~', '<',
                                             '>', 0xA3, 0xA5, 0xB7, SP};
const INT_U8 compact_row2_normal[9] = {SH, 'z', 'x', 'c', 'v', 'b', 'n', 'm', BS};
const INT_U8 compact_row2_shifted[9] = {SH, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', BS};
const INT_U8 compact_row2_ext[9] = {SH, '.', ',', '?', '!', '\'', '"', '`', BS};
const INT_U8 compact_row2_ext_shifted[9] = {SH, '.', ',', '?', '!', '\'', '"', '`', BS};
const INT_U8 compact_row3[3] = {EX, ' ', EN};

// ---- Static helpers ----------------------------------------------------------------------------

INT_S32 role_of(INT_U8 key)
{
    // The space bar has no case here: it types a character like any letter and differs only in its
    // label.
    switch (key)
    {
    case WMK_SHIFT: return ROLE_SHIFT;
    case WMK_CAPS: return ROLE_CAPS;
    case WMK_EXT: return ROLE_EXT;
    case WMK_ENTER: return ROLE_ENTER;
    case WMK_BACKSPACE: return ROLE_BACKSPACE;
    case WMK_TAB: return ROLE_TAB;
    case WMK_LEFT: return ROLE_LEFT;
    case WMK_DOWN: return ROLE_DOWN;
    case WMK_UP: return ROLE_UP;
    case WMK_RIGHT: return ROLE_RIGHT;
    default: return ROLE_CHARACTER;
    }
}

// Returns the index of a key's text in the mapping's labels, or -1 for a key that shows its own
// character.
int label_of(INT_U8 key)
{
    switch (key)
    {
    case WMK_SHIFT: return LABEL_SHIFT;
    case WMK_CAPS: return LABEL_CAPS;
    case WMK_EXT: return LABEL_EXT;
    case WMK_ENTER: return LABEL_ENTER;
    case WMK_BACKSPACE: return LABEL_BACKSPACE;
    case WMK_TAB: return LABEL_TAB;
    case WMK_LEFT: return LABEL_LEFT;
    case WMK_DOWN: return LABEL_DOWN;
    case WMK_UP: return LABEL_UP;
    case WMK_RIGHT: return LABEL_RIGHT;
    case ' ': return LABEL_SPACE;
    default: return -1;
    }
}

} // namespace

// Each row gives its key count and relative widths, followed by the labels and the four layers in
// the order set_keys indexes them: normal, shifted, Ext, Ext with shift. The widths of each row
// add up to 30, which keeps the rows aligned. The digit row has no Ext version, so its normal and
// shifted tables serve twice.
const WMK_KEY_MAPPING wkbm_english_british_default = {
    5,
    {{14, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4}},
     {15, {3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
     {13, {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4}},
     {14, {5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
     {7, {4, 4, 12, 4, 2, 2, 2}}},
    {"<-", "TAB", "SHIFT", "CAPS", "Ext", "Space", "Enter", "<-", "dn", "up", "->"},
    {{uk_row0_normal, uk_row1_normal, uk_row2_normal, uk_row3_normal, uk_row4},
     {uk_row0_shifted, uk_row1_shifted, uk_row2_shifted, uk_row3_shifted, uk_row4},
     {uk_row0_normal, uk_row1_ext, uk_row2_ext, uk_row3_ext, uk_row4},
     {uk_row0_shifted, uk_row1_ext_shifted, uk_row2_ext_shifted, uk_row3_ext_shifted, uk_row4}}};

// Only four rows are used, so the fifth has no keys and null tables that the loops do not reach.
// The blank labels belong to Tab, Caps and the arrows, which this layout lacks. Widths count only
// within their own row: 1 of 10 in the first row and 2 of 20 in the second give letters of equal
// width.
const WMK_KEY_MAPPING wkbm_compact_default = {
    4,
    {{10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
     {11, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
     {9, {5, 2, 2, 2, 2, 2, 2, 2, 5}},
     {3, {3, 5, 3}},
     {0, {0}}},
    {"<x", " ", "Shift", " ", ".?123", "space", "return", " ", " ", " ", " "},
    {{compact_row0_normal, compact_row1_normal, compact_row2_normal, compact_row3, nullptr},
     {compact_row0_shifted, compact_row1_shifted, compact_row2_shifted, compact_row3, nullptr},
     {compact_row0_ext, compact_row1_ext, compact_row2_ext, compact_row3, nullptr},
     {compact_row0_ext_shifted, compact_row1_ext_shifted, compact_row2_ext_shifted, compact_row3,
      nullptr}}};

// ---- Public operations -------------------------------------------------------------------------

WM_KEYBOARD::WM_KEYBOARD(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& key_style,
                         const WMK_KEY_MAPPING* layout, INT_U8 trigger, INT_U8 ignore_clicked_in_me,
                         INT_U8 hints)
    : WM_SCREEN_OBJECT(1), mapping(layout)
{
    x = x1;
    y = y1;
    // Both corners belong to the keyboard: x1 10 and x2 309 make it 300 wide.
    width = (INT_S16)(x2 - x1 + 1);
    height = (INT_S16)(y2 - y1 + 1);
    // -1 means that no key code is waiting and 0 that no character is.
    pending_code = -1;
    pending_char = 0;
    shift_latched = caps_latched = ext_latched = 0;
    // No key is highlighted yet; -1 lets the first set_keys call choose one.
    selected_row = selected_column = -1;
    key_trigger_mode = trigger;
    key_ignore_clicked_in_me = ignore_clicked_in_me;
    show_hints = hints;

    // The grid itself gets an invisible background; the keys are drawn with key_style.
    WM_STYLE_SET plain;
    plain.bg_colour = COLOUR_INVISIBLE;
    plain.ssf = 0;
    plain.shading_flags = 0x0F;
    INT_S16 ratios[WMK_MAX_KEYS];
    for (int i = 0; i < WMK_MAX_KEYS; ++i)
        ratios[i] = mapping->row[0].widths[i];
    key_grid = new WM_GRID(0, 0, (INT_S16)(x2 - x1), (INT_S16)(y2 - y1), mapping->row[0].keys,
                           ratios, mapping->rows, plain, plain, nullptr, nullptr, nullptr);
    add_object(key_grid, 1);

    for (INT_S16 r = 0; r < mapping->rows; ++r)
    {
        for (int i = 0; i < WMK_MAX_KEYS; ++i)
            ratios[i] = mapping->row[r].widths[i];
        // Rows differ in their number of keys, 14, 15 and 13 in the first three British rows, so
        // each row's layout is set before its buttons are added.
        key_grid->set_current_layout(mapping->row[r].keys, ratios);
        for (INT_S16 c = 0; c < mapping->row[r].keys; ++c)
        {
            // Every button starts as a blank character key. The set_keys call after the loops
            // gives it its real role, label and character.
            WM_BUTTON* key = key_grid->add_button(c, r, "", key_style, keyboard_callback,
                                                  (void*)(intptr_t)ROLE_CHARACTER, this, trigger);
            if (key == nullptr)
                continue;
            key->right_click_data = (void*)(intptr_t)' ';
            key->state_callback = activated_callback;
            key->state_data = this;
            key->activated = activated_callback(key, this);
            key->ignore_clicked_in_me = ignore_clicked_in_me;
        }
    }
    // This needs all the buttons in place, since it also looks for Enter to highlight it first.
    set_keys();
    object_type |= WM_OBJECT_TYPE_KEYBOARD;
    // The creation callback runs last, so it sees a finished keyboard.
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_KEYBOARD::~WM_KEYBOARD() = default;

// Sends what keyboard_callback stored during an earlier pass, then lets the keys see the pointer.
// On a frame with nothing to send it also moves the highlight with the arrow keys.
WM_MESG WM_KEYBOARD::monitor()
{
    if (pending_code != -1 || pending_char != 0)
    {
        if (pending_code != -1)
            KEYBOARD::process_key_event((INT_U32)pending_code);
        // The characters are already in the library's set (Latin-1 accents included).
        if (pending_char != 0)
            KEYBOARD::process_text_char(pending_char);
        // Cleared before the keys are monitored, because a key tapped in that call stores its own
        // code or character, which clearing afterwards would wipe out. The early return below also
        // skips the arrow handling, so an arrow sent by an on-screen key does not move the
        // highlight in this pass.
        pending_code = -1;
        pending_char = 0;
        // The keys still see the pointer in this frame: a tap released now would otherwise
        // leave its key (and every other) waiting for a release, and the next tap would be lost.
        return WM_SCREEN_OBJECT::monitor();
    }
    const WM_MESG result = WM_SCREEN_OBJECT::monitor();
    // A hidden keyboard leaves the arrow keys to others.
    if (!visible)
        return result;
    const INT_S32 code = KEYBOARD::code;
    char direction = -1;
    switch (code)
    {
    case KEY_LEFT: direction = 0; break;
    case KEY_RIGHT: direction = 1; break;
    case KEY_UP: direction = 2; break;
    case KEY_DOWN: direction = 3; break;
    default: break;
    }
    if (direction != -1)
    {
        // The arrow is taken even when there is no key in that direction, so it does not act
        // elsewhere as well.
        KEYBOARD::get_code();
        INT_S16 column = -1, row = -1;
        WM_SCREEN_OBJECT* next =
            key_grid->find_next_object(direction, selected_column, selected_row, &column, &row, 0);
        if (next)
        {
            WM_BUTTON* key = get_key(row, column);
            // A key that already carries the highlight needs no change.
            if (key && !key->always_focal)
                select(row, column);
        }
    }
    return result;
}

// Rewrites the existing buttons for the current Shift, Caps and Ext state instead of building new
// ones. The constructor calls it once, and keyboard_callback calls it after each change of a
// latch.
void WM_KEYBOARD::set_keys()
{
    // Shift and Caps cancel each other: either alone gives the shifted layer, both together the
    // normal one. Caps shifts the whole layer, so on the British layout it also turns '1' into
    // '!'.
    const INT_U8 shift = shift_latched != caps_latched;
    // Ext adds 2 and shift adds 1, so Ext with shift is layer 3.
    const int layer = ext_latched ? (shift ? 3 : 2) : (shift ? 1 : 0);
    for (INT_S16 r = 0; r < mapping->rows; ++r)
    {
        const INT_U8* keys = mapping->key_rows[layer][r];
        for (INT_S16 c = 0; c < mapping->row[r].keys; ++c)
        {
            WM_BUTTON* key = get_key(r, c);
            if (key == nullptr)
                continue;
            // Both settings are put back on every pass, because the Enter branch below changes the
            // trigger mode of its button.
            key->trigger_mode = key_trigger_mode;
            key->ignore_clicked_in_me = key_ignore_clicked_in_me;
            // A row without a table is treated as a row of empty places.
            const INT_U8 byte = keys ? keys[c] : (INT_U8)WMK_NONE;
            if (byte == WMK_NONE)
            {
                // An empty place keeps its button but loses its character and is hidden, so
                // another layer can bring it back.
                key->user_data = (void*)(intptr_t)ROLE_CHARACTER;
                key->right_click_data = nullptr;
                if (key->visible)
                    key->hide(0, 0);
                key->visible = 0;
                continue;
            }
            if (!key->visible)
            {
                key->visible = 1;
                key->request_draw();
            }
            const int label = label_of(byte);
            char one[2] = {(char)byte, 0};
            const char* text = label >= 0 ? mapping->labels[label] : one;
            key->user_data = (void*)(intptr_t)role_of(byte);
            // keyboard_callback reads the character to type from this word; for special keys it is
            // 0.
            key->right_click_data = (void*)(intptr_t)(role_of(byte) == ROLE_CHARACTER ? byte : 0);
            if (byte == WMK_ENTER)
            {
                // Enter acts on release whatever trigger mode the keyboard was given.
                key->trigger_mode = TRIGGER_ON_RELEASE;
                // The highlight starts on the first Enter key found. Later calls leave it where
                // the user has moved it.
                if (selected_row == -1)
                {
                    selected_row = r;
                    selected_column = c;
                }
            }
            key->set_string(text ? text : "", 0);
            if (show_hints)
            {
                key->set_hint_text(text ? text : "");
                key->hint_on_press = 1;
            }
        }
    }
    // A layout without Enter starts with the highlight on its first key.
    if (selected_row == -1)
    {
        selected_row = 0;
        selected_column = 0;
    }
    if (WM_BUTTON* key = get_key(selected_row, selected_column))
        if (!key->always_focal)
        {
            key->always_focal = 1;
            key->request_draw();
        }
}

// Finds Enter by role instead of by position, so it works for any layout and covers more than one
// Enter key. Hidden keys are left out.
void WM_KEYBOARD::set_enter_enabled(INT_U8 enabled)
{
    for (INT_S16 r = 0; r < mapping->rows; ++r)
        for (INT_S16 c = 0; c < mapping->row[r].keys; ++c)
        {
            WM_BUTTON* key = get_key(r, c);
            if (key && key->user_data == (void*)(intptr_t)ROLE_ENTER && key->visible)
                key->set_enabled(enabled ? 1 : 0);
        }
}

// Reports 1 as soon as one visible Enter key is enabled, and 0 if there is none.
INT_U8 WM_KEYBOARD::get_enter_enabled()
{
    for (INT_S16 r = 0; r < mapping->rows; ++r)
        for (INT_S16 c = 0; c < mapping->row[r].keys; ++c)
        {
            WM_BUTTON* key = get_key(r, c);
            if (key && key->user_data == (void*)(intptr_t)ROLE_ENTER && key->visible &&
                key->enabled)
                return 1;
        }
    return 0;
}

// Takes the row first, while the grid's get_object takes the column first. Null comes back if the
// grid does not exist yet, the cell is empty or its object is not a button, which makes the cast
// valid; callers must test for it.
WM_BUTTON* WM_KEYBOARD::get_key(INT_S16 row, INT_S16 column)
{
    WM_SCREEN_OBJECT* object = key_grid ? key_grid->get_object(column, row) : nullptr;
    if (object == nullptr || !(object->object_type & WM_OBJECT_TYPE_BUTTON))
        return nullptr;
    return static_cast<WM_BUTTON*>(object);
}

// Only records what to send and updates the latches; monitor does the sending on its next pass.
// There is one slot for a code and one for a character, so a second tap before then overwrites the
// first.
WM_MESG WM_KEYBOARD::keyboard_callback(WM_SCREEN_OBJECT* button, void* role, void* keyboard)
{
    WM_KEYBOARD* k = static_cast<WM_KEYBOARD*>(keyboard);
    if (k == nullptr || button == nullptr)
        return WM_MESG_NONE;
    // Read before any set_keys call below, which may give the same button a different character.
    const INT_U8 character = (INT_U8)(intptr_t)button->right_click_data;
    bool release_shift = false;
    switch ((INT_S32)(intptr_t)role)
    {
    case ROLE_CHARACTER:
        k->pending_char = character;
        release_shift = true;
        break;
    case ROLE_BACKSPACE:
        k->pending_code = KEY_BACKSPACE;
        k->pending_char = 8;
        release_shift = true;
        break;
    case ROLE_TAB:
        // Only the character: the key code would move the focus out of the edit box.
        k->pending_char = 9;
        release_shift = true;
        break;
    // Enter sends both a key code and a character, and unlike Backspace and Tab it leaves Shift
    // latched.
    case ROLE_ENTER:
        k->pending_code = KEY_RETURN;
        k->pending_char = 10;
        break;
    // Arrows have no character to send, so only the code is stored, and Shift stays latched.
    case ROLE_LEFT: k->pending_code = KEY_LEFT; break;
    case ROLE_DOWN: k->pending_code = KEY_DOWN; break;
    case ROLE_UP: k->pending_code = KEY_UP; break;
    case ROLE_RIGHT: k->pending_code = KEY_RIGHT; break;
    case ROLE_CAPS:
        k->pending_code = KEY_CAPS_LOCK;
        // The latch changes before set_keys runs, since that call picks the layer from it. Caps
        // stays on until it is tapped again.
        k->caps_latched = !k->caps_latched;
        k->set_keys();
        break;
    case ROLE_SHIFT:
        k->pending_code = KEY_SHIFT;
        k->shift_latched = !k->shift_latched;
        k->set_keys();
        break;
    // Ext only switches layers and sends nothing.
    case ROLE_EXT:
        k->ext_latched = !k->ext_latched;
        k->set_keys();
        break;
    default: break;
    }
    // Shift lasts for one character: Shift then 'A' types a capital, and the keys return to lower
    // case at once. The test of the latch avoids relabelling every key after an ordinary tap.
    if (release_shift && k->shift_latched)
    {
        k->shift_latched = 0;
        k->set_keys();
    }
    return WM_MESG_NONE;
}

// Tells a button whether to appear switched on, which applies only to Caps, Shift and Ext while
// latched. It reads the button's current role, so it stays right after set_keys has changed the
// layer.
INT_U8 WM_KEYBOARD::activated_callback(WM_BUTTON* button, void* keyboard)
{
    const WM_KEYBOARD* k = static_cast<const WM_KEYBOARD*>(keyboard);
    if (k == nullptr || button == nullptr)
        return 0;
    switch ((INT_S32)(intptr_t)button->user_data)
    {
    case ROLE_CAPS: return k->caps_latched;
    case ROLE_SHIFT: return k->shift_latched;
    case ROLE_EXT: return k->ext_latched;
    default: return 0;
    }
}

// ---- Private operations ------------------------------------------------------------------------

void WM_KEYBOARD::select(INT_S16 row, INT_S16 column)
{
    // The old key loses its mark before the new one gains it, so a single key carries the
    // highlight. With no valid old key, get_key returns null and this step is skipped.
    if (WM_BUTTON* old = get_key(selected_row, selected_column))
    {
        old->always_focal = 0;
        old->request_draw();
    }
    // The position is stored even if there is no button there; set_keys uses it to restore the
    // mark on its next run.
    selected_row = row;
    selected_column = column;
    if (WM_BUTTON* key = get_key(row, column))
    {
        key->always_focal = 1;
        key->request_draw();
    }
}
