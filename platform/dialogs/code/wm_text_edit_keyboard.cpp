// The edit box's on-screen keyboard: the keyboard dialog an edit box opens where the system has
// no keyboard, its key layout and its closing with the box. The dialog is a compound widget, a
// floor above the edit box, so the box's part that makes it lives here.
#include "wm_text_edit.h"

#include "window.h"
#include "wm_button.h"
#include "wm_dialog.h"
#include "wm_keyboard.h"
#include "wm_keyboard_dialog.h"
#include "wm_shading.h"

const WMK_KEY_MAPPING* WM_TEXT_EDIT::soft_key_mapping = &wkbm_english_british_default;

void WM_TEXT_EDIT::show_keyboard()
{
    if (soft_keyboard || !use_soft_keyboard)
        return;
    WM_DIALOG::init_style_sets();
    WM_STYLE_SET object = WM_DIALOG::default_object_style_set;
    const WM_STYLE_SET& dialog = WM_DIALOG::default_dialog_style_set;
    const WM_STYLE_SET& title = WM_DIALOG::default_title_style_set;
    IMAGE* s = surface;
    auto gap = [](INT_S16 value, const WM_STYLE_SET& style) {
        return value == -1 ? get_shading_type_size(style.shading_type) : value;
    };
    auto font_y = [s](const WM_STYLE_SET& style) {
        return (INT_S32)(style.font_y_sz != -1 ? style.font_y_sz : (s ? s->font_y_sz : 0));
    };
    const INT_S32 w_width =
        s ? s->get_string_width(object.font_id, object.font_x_sz, object.font_y_sz, "W") : 0;
    INT_S32 w = 22 * (w_width + gap(object.border_left_gap, object) +
                      gap(object.border_right_gap, object)) +
                gap(dialog.border_left_gap, dialog) + gap(dialog.border_right_gap, dialog) +
                gap(dialog.cell_left_gap, dialog) + gap(dialog.cell_right_gap, dialog);
    if (w < width)
        w = width;
    INT_S32 h = 8 * (gap(object.border_top_gap, object) + gap(object.border_bottom_gap, object) +
                     font_y(object)) +
                gap(title.border_top_gap, title) + gap(title.border_bottom_gap, title) +
                font_y(title) + gap(dialog.border_bottom_gap, dialog) +
                gap(dialog.cell_bottom_gap, dialog);
    if (h < height)
        h = height;
    // Not beyond the window.
    const INT_S16 window = get_window_id_from_pos(x < 0 ? 0 : x, y < 0 ? 0 : y);
    const INT_S32 max_w = get_window_width(window) > 0 ? get_window_width(window) : w;
    const INT_S32 max_h = get_window_height(window) > 0 ? get_window_height(window) : h;
    if (w > max_w)
        w = max_w;
    if (h > max_h)
        h = max_h;
    WM_STYLE_SET edit = has_style ? style : object;
    WM_KEYBOARD_DIALOG* dialog_box = new WM_KEYBOARD_DIALOG(
        -1, -1, (INT_S16)w, (INT_S16)h, "Keyboard", text.text, max_len, soft_keyboard_callback,
        this, nullptr, object, edit, nullptr, nullptr, nullptr, soft_key_mapping,
        soft_key_ignore_in_me ? TRIGGER_ON_RELEASE : (TRIGGER_ON_PRESS | TRIGGER_AUTO_REPEAT), 0,
        soft_key_ignore_in_me, soft_key_show_hint);
    // The dialog's box is where the user types: it keeps this box's rules, so that no keyboard
    // edits a read-only text, passes what the filter refuses or shows a password in clear.
    WM_TEXT_EDIT* typed = dialog_box->edit_box;
    typed->read_only = read_only;
    typed->filter = filter;
    typed->edit_flags |= edit_flags & te_password;
    soft_keyboard = dialog_box;
    add_modal_object(dialog_box, 0);
}

void WM_TEXT_EDIT::hide_keyboard_of_this_box()
{
    // A keyboard dialog still open for this box would report to it once it is gone.
    if (WM_KEYBOARD_DIALOG* open = static_cast<WM_KEYBOARD_DIALOG*>(soft_keyboard))
        if (open->edit_box && open->edit_box->user_data == this)
            hide_keyboard();
}
