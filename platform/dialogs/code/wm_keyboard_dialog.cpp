// WM_KEYBOARD_DIALOG: the layout of edit box, keyboard and Close button in the dialog's content.
#include "wm_keyboard_dialog.h"

#include <cstdint>

#include "wm_button.h"
#include "wm_keyboard.h"
#include "wm_text_edit.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// A gap of -1 stands for "as thick as the shading"; every other value, 0 included, is used as
// given.
INT_S16 gap_or_thickness(INT_S16 gap, SCROBJ_SHADING_TYPE type)
{
    return gap == -1 ? WM_SCREEN_OBJECT::get_shading_type_size(type) : gap;
}

// A style height of -1 falls back to the height of the font now set on the surface. With no
// surface the result is 0, so a button sized from it gets only its border gaps.
INT_S16 font_height_of(const WM_STYLE_SET& style)
{
    if (style.font_y_sz != -1)
        return style.font_y_sz;
    return WM_SCREEN_OBJECT::surface ? WM_SCREEN_OBJECT::surface->font_y_sz : 0;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_KEYBOARD_DIALOG::WM_KEYBOARD_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                                       const char* title_text, const char* initial,
                                       INT_S16 max_length, WM_CALLBACK action, void* data,
                                       void* data2, WM_STYLE_SET& key_style,
                                       WM_STYLE_SET& edit_style, WM_STYLE_SET* dialog_style,
                                       WM_STYLE_SET* title_style, WM_STYLE_SET* object_style,
                                       const WMK_KEY_MAPPING* layout, INT_U8 trigger,
                                       INT_U8 blocking, INT_U8 ignore_clicked_in_me, INT_U8 hints)
    : WM_DIALOG(px, py, w, h, title_text, dialog_style, title_style, object_style)
{
    WM_STYLE_SET& d = dialog_style_set;
    WM_STYLE_SET& o = object_style_set;
    const INT_S16 dl = gap_or_thickness(d.border_left_gap, d.shading_type);
    const INT_S16 dr = gap_or_thickness(d.border_right_gap, d.shading_type);
    const INT_S16 db = gap_or_thickness(d.border_bottom_gap, d.shading_type);
    const INT_S16 cl = gap_or_thickness(d.cell_left_gap, d.shading_type);
    const INT_S16 cr = gap_or_thickness(d.cell_right_gap, d.shading_type);
    const INT_S16 cb = gap_or_thickness(d.cell_bottom_gap, d.shading_type);
    // Right edge of the content as an inclusive coordinate, hence the -1. With width 300, borders
    // of 4 and cell gaps of 2 on both sides, it is 300 - 12 - 1 = 287.
    const INT_S16 cw = (INT_S16)(width - (dl + dr + cl + cr) - 1);
    const INT_S16 button_height =
        (INT_S16)(gap_or_thickness(o.border_top_gap, o.shading_type) +
                  gap_or_thickness(o.border_bottom_gap, o.shading_type) + font_height_of(o));
    // Height left for the content once the title and the lower border and cell gap are taken off.
    // The keyboard and the button are both laid out upwards from it.
    const INT_S16 bottom = (INT_S16)(height - get_title_height() - db - cb);

    // The caller's action and its data go to the edit box, not to the dialog, so the action is
    // called with what the box reports. The box is built before the keyboard because its height
    // decides where the keyboard starts.
    edit_box = new WM_TEXT_EDIT(0, 0, cw, max_length, initial, edit_style, action, data, data2);
    edit_box->report_changes = 1;
    // The lower edge leaves room for the button and a y_spacing above and below it. With bottom
    // 200, spacing 4 and a button height of 20, the keyboard ends at 171 and the button runs from
    // 175 to 195.
    keyboard = new WM_KEYBOARD(0, (INT_S16)(edit_box->height + d.y_spacing), cw,
                               (INT_S16)(bottom - 2 * d.y_spacing - button_height - 1), key_style,
                               layout, trigger, ignore_clicked_in_me, hints);
    // The keyboard goes first, so that its keys reach the edit box in the same frame.
    add_object(keyboard, 1);
    add_object(edit_box, 1);

    // Without a surface the text can't be measured, and the button is only as wide as its side
    // gaps.
    const INT_S16 text_width =
        surface ? (INT_S16)surface->get_string_width(o.font_id, o.font_x_sz, o.font_y_sz, "Close")
                : 0;
    // Works back from the right edge, so the button ends at cw and grows to the left with its
    // text.
    const INT_S16 bx = (INT_S16)(width - (dl + dr + cl + cr) -
                                 (gap_or_thickness(o.border_left_gap, o.shading_type) +
                                  gap_or_thickness(o.border_right_gap, o.shading_type)) -
                                 text_width - 1);
    const INT_S16 by = (INT_S16)(bottom - d.y_spacing - button_height - 1);
    // The message to send on closing travels as the button's user data, and close_button_callback
    // turns it back into a WM_MESG. A blocking dialog ends with WM_MESG_DELETE_MODAL, other
    // dialogs with WM_MESG_CLOSE.
    close_button = new WM_BUTTON(bx, by, cw, (INT_S16)(bottom - d.y_spacing - 1), o, "Close", "",
                                 close_button_callback,
                                 (void*)(intptr_t)(blocking ? WM_MESG_DELETE_MODAL : WM_MESG_CLOSE),
                                 nullptr, TRIGGER_ON_RELEASE);
    add_object(close_button, 1);
    // Typing goes to the dialog's box, after its text rather than over it.
    edit_box->take_focus();
    edit_box->select_anchor = edit_box->select_end = -1;

    object_type |= WM_OBJECT_TYPE_KEYBOARD_DIALOG;
    // Called last, so the callback finds the keyboard, edit box and Close button in place and may
    // change them.
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_KEYBOARD_DIALOG::~WM_KEYBOARD_DIALOG()
{
    // Deleted by whoever clears the modal objects: the text boxes must not keep it.
    if (WM_TEXT_EDIT::soft_keyboard == this)
        WM_TEXT_EDIT::soft_keyboard = nullptr;
}

// Returns the message stored in the pointer-sized user data by the constructor; the pointer is a
// number here and must not be dereferenced.
WM_MESG WM_KEYBOARD_DIALOG::close_button_callback(WM_SCREEN_OBJECT*, void* result, void*)
{
    return (WM_MESG)(intptr_t)result;
}
