// The text prompt: a message, a one-line text box and the buttons Cancel and OK, laid out in the
// dialog's content; answers go to the owner's callback, which also decides when it closes.
#include "wm_text_edit_dialog.h"

#include <cstdint>

#include "sound.h"
#include "window.h"
#include "wm_button.h"
#include "wm_script.h"
#include "wm_text_edit.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// Works on a copy of the shared object style, so the border flags, cleared image base and single
// shading set here stay with the edit box and leave the defaults of other dialogs unchanged.
WM_STYLE_SET default_edit_style()
{
    // Must come before the copy, which reads the default style set prepared here.
    WM_DIALOG::init_style_sets();
    WM_STYLE_SET style = WM_DIALOG::default_object_style_set;
    style.ssf |= ssf_draw_border | ssf_indent_border;
    style.set_image_base_string(nullptr);
    style.shading_type = SCROBJ_SHADING_SINGLE;
    return style;
}

} // namespace

// Only ever shrinks the dialog. An axis that is too large takes the window's size and starts at 0,
// while the other keeps its place: a 450 by 180 dialog in a 320 by 240 window becomes 320 wide at
// x 0, with y and height unchanged.
void wm_fit_dialog_to_window(WM_DIALOG& dialog)
{
    // A negative coordinate is looked up as 0, so a dialog starting off the left or top edge is
    // still matched to a window.
    const INT_S16 window =
        get_window_id_from_pos(dialog.x < 0 ? 0 : dialog.x, dialog.y < 0 ? 0 : dialog.y);
    const INT_S16 ww = get_window_width(window), wh = get_window_height(window);
    INT_S16 nx = dialog.x, ny = dialog.y, w = dialog.width, h = dialog.height;
    // A window size of zero or less counts as unknown and leaves that axis as it is.
    if (ww > 0 && w > ww)
    {
        nx = 0;
        w = ww;
    }
    if (wh > 0 && h > wh)
    {
        ny = 0;
        h = wh;
    }
    if (w != dialog.width || h != dialog.height)
    {
        dialog.resize(w, h, 1);
        dialog.move(nx, ny);
    }
}

// ---- Public operations -------------------------------------------------------------------------

WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                                         INT_S16 line_count, WM_STYLE_SET& edit_style,
                                         INT_U8 is_visible, WM_CALLBACK action, void* data,
                                         const char* ok_text, const char* cancel_text,
                                         const char* title_text, INT_S16 max_length)
    : WM_DIALOG(px, py, w == -1 ? 450 : w, h == -1 ? 180 : h, title_text)
{
    // Has to run before setup, which multiplies the line count stored here by the font height to
    // size the prompt.
    begin(is_visible, line_count);
    setup(action, data, edit_style, ok_text, cancel_text, max_length);
}

WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h,
                                         WM_STYLE_SET& edit_style, INT_U8 is_visible,
                                         WM_CALLBACK action, void* data, const char* ok_text,
                                         const char* cancel_text, const char* title_text,
                                         INT_S16 max_length)
    : WM_DIALOG(px, py, w == -1 ? 450 : w, h == -1 ? 180 : h, title_text)
{
    begin(is_visible, 1);
    setup(action, data, edit_style, ok_text, cancel_text, max_length);
}

WM_TEXT_EDIT_DIALOG::WM_TEXT_EDIT_DIALOG(INT_S16 px, INT_S16 py, INT_U8 is_visible,
                                         WM_CALLBACK action, void* data, const char* ok_text,
                                         const char* cancel_text, const char* title_text,
                                         INT_S16 max_length)
    : WM_DIALOG(px, py, 450, 180, title_text)
{
    begin(is_visible, 1);
    WM_STYLE_SET edit_style = default_edit_style();
    setup(action, data, edit_style, ok_text, cancel_text, max_length);
}

WM_TEXT_EDIT_DIALOG::~WM_TEXT_EDIT_DIALOG() = default;

void WM_TEXT_EDIT_DIALOG::setup(WM_CALLBACK action, void* data, WM_STYLE_SET& edit_style,
                                const char* ok_text, const char* cancel_text, INT_S16 max_length)
{
    // Comes first because the whole layout below is computed from the width and height this may
    // reduce.
    wm_fit_dialog_to_window(*this);
    owner_callback = action;
    user_data = data;

    WM_STYLE_SET& d = dialog_style_set;
    const INT_S16 cw = (INT_S16)(width - d.border_left_gap - d.border_right_gap - d.cell_left_gap -
                                 d.cell_right_gap);
    const INT_S16 ch =
        (INT_S16)(height - get_title_height() - d.border_bottom_gap - d.cell_bottom_gap);

    // The id 1 and the dialog pointer come back as the last two arguments of handle_callback,
    // which is how a static function finds its dialog and the answer.
    ok_button = new WM_BUTTON(0, 0, -1, -1, object_style_set, ok_text ? ok_text : "OK", nullptr,
                              handle_callback, (void*)1, this, TRIGGER_ON_RELEASE);
    // Half the button's height is the margin used throughout, so it can be taken only once the
    // button exists. With a height of 24 it is 12, and the button's top at ch - 24 puts its bottom
    // edge on ch.
    const INT_S16 m = (INT_S16)(ok_button->height / 2);
    ok_button->move((INT_S16)(cw - ok_button->width - m), (INT_S16)(ch - 2 * m));
    ok_button->allow_focus = 1;
    cancel_button =
        new WM_BUTTON(0, 0, -1, -1, object_style_set, cancel_text ? cancel_text : "Cancel", nullptr,
                      handle_callback, (void*)2, this, TRIGGER_ON_RELEASE);
    // Leaves one margin between the buttons: with cw 430, m 12 and both buttons 60 wide, OK starts
    // at 358 and Cancel spans 286 to 346.
    cancel_button->move((INT_S16)(cw - cancel_button->width - 2 * m - ok_button->width),
                        (INT_S16)(ch - 2 * m));
    cancel_button->allow_focus = 1;
    WM_BUTTON::set_box_answers(ok_button, cancel_button);

    // The prompt is in the dialog's own font, as the rest of its text is.
    const INT_S16 f = d.font_y_sz != -1 ? d.font_y_sz : surface ? surface->font_y_sz : 0;
    prompt_label = new WM_SCRIPT(m, m, (INT_S16)(cw - m), (INT_S16)(m + f * lines), "Enter Text",
                                 d.font_id, d.font_x_sz, d.font_y_sz, d.fg_colour, COLOUR_INVISIBLE,
                                 1, sf_left_justify_text | sf_wrap_text);
    prompt_label->left_gap = prompt_label->right_gap = 0;
    prompt_label->top_gap = prompt_label->bottom_gap = 0;
    if (prompt_label->visible)
        prompt_label->request_draw(0);

    // Shares id 1 with the OK button, so a callback from the text box is reported as OK. It is
    // built at the origin and moved afterwards, because its height is read from the finished
    // object.
    text_edit = new WM_TEXT_EDIT(0, 0, (INT_S16)(cw - 2 * m), max_length, "", edit_style,
                                 handle_callback, (void*)1, this);
    text_edit->move(m, (INT_S16)(ok_button->y - m - text_edit->height));

    const INT_S16 available = (INT_S16)(ch - 5 * m);
    const INT_S16 needed = (INT_S16)(prompt_label->height + text_edit->height + m);
    // Spare height is split to centre prompt and box as a group; otherwise the box stays just
    // above the buttons. With ch 150, m 12, prompt 16 and box 24, 90 is available and 52 needed,
    // so off is 19, the prompt goes to y 31 and the box to y 59, 12 below the prompt's end.
    if (needed < available)
    {
        const INT_S16 off = (INT_S16)((available - needed) / 2);
        prompt_label->move(m, (INT_S16)(m + off));
        text_edit->move(m, (INT_S16)(off + prompt_label->height + 2 * m));
    }
    add_object(prompt_label, 1);
    add_object(text_edit, 1);
    add_object(ok_button, 1);
    add_object(cancel_button, 1);
    object_type |= WM_OBJECT_TYPE_TEXT_EDIT_DIALOG;
    // Runs last, so the creation callback sees the children placed and added and the type flag
    // set.
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_MESG WM_TEXT_EDIT_DIALOG::handle_callback(WM_SCREEN_OBJECT*, void* id, void* dialog)
{
    WM_TEXT_EDIT_DIALOG* prompt = static_cast<WM_TEXT_EDIT_DIALOG*>(dialog);
    if (prompt == nullptr || (id != (void*)1 && id != (void*)2))
        return WM_MESG_NONE;
    return wm_dialog_report(*prompt, prompt->owner_callback, id == (void*)1 ? 1 : 0);
}

// Stores the answer in the dialog before calling the owner, who can therefore read it from
// user_data2 as well as from the third argument. The owner's return value is passed back
// unchanged.
WM_MESG wm_dialog_report(WM_DIALOG& dialog, WM_CALLBACK owner_callback, INT_U8 result)
{
    dialog.user_data2 = (void*)(intptr_t)result;
    SOUND_BUFFER* sound = WM_SCREEN_OBJECT::action_sound;
    // Without an owner callback the answer is recorded but makes no sound.
    if (sound && sound->loaded && owner_callback)
        sound->platform_play();
    if (owner_callback == nullptr)
        return WM_MESG_NONE;
    // Keep this the last use of the dialog, since the owner may close it inside the call.
    return owner_callback(&dialog, dialog.user_data, dialog.user_data2);
}

// ---- Private operations ------------------------------------------------------------------------

void WM_TEXT_EDIT_DIALOG::begin(INT_U8 is_visible, INT_S16 line_count)
{
    mark_redraw_area();
    visible = draw_requested = is_visible;
    lines = line_count;
}
