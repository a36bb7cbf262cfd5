// The confirmation dialog in its four shapes (three buttons, one or two buttons, Yes/No or Close,
// centred text lines), and the blocking form that pumps events itself until it is answered.
#include "wm_confirm.h"

#include <initializer_list>

#include "input.h"
#include "os_services.h"
#include "velk_main.h"
#include "window.h"
#include "wm_button.h"
#include "wm_script.h"
#include "wm_text_win.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// Style gap with -1 meaning the thickness of the style's shading.
INT_S16 g(WM_STYLE_SET& style, INT_S16 gap)
{
    return gap == -1 ? WM_SCREEN_OBJECT::get_shading_type_size(style.shading_type) : gap;
}

// Cell gap with -1 meaning 1.
INT_S16 c(INT_S16 gap)
{
    return gap == -1 ? 1 : gap;
}

// The style's own height wins; where it is left open with -1 the drawing surface's current one is
// used, or 0 without a surface.
INT_S16 font_height(WM_STYLE_SET& style)
{
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    if (style.font_y_sz != -1)
        return style.font_y_sz;
    return s ? s->font_y_sz : 0;
}

// A missing text has no width, so constructors can measure labels that were not given.
INT_S16 text_width(WM_STYLE_SET& style, const char* text)
{
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    if (s == nullptr || text == nullptr)
        return 0;
    return (INT_S16)s->get_string_width(style.font_id, style.font_x_sz, style.font_y_sz, text);
}

// Takes the surface's current font whatever the styles say, for use before the dialog's own styles
// can be asked.
INT_S16 back_buffer_font_height()
{
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    return s ? s->font_y_sz : 0;
}

INT_S16 max3(INT_S16 a, INT_S16 b, INT_S16 c3)
{
    INT_S16 m = a > b ? a : b;
    return m > c3 ? m : c3;
}

// The close request seen while a blocking confirmation waits.
INT_U8 close_requested = 0;
// The handler in force before the wait, null at other times. A close handler is a plain function
// with no object to keep this in, and there is one slot, so it serves one waiting dialog at a
// time.
WINDOW_CLOSE_HANDLER waiting_previous_handler = nullptr;

// Notes the request for the waiting loop, then passes it to the earlier handler and returns that
// handler's answer, or 0 when there was none.
INT_U8 waiting_close_handler(INT_S16 window_id)
{
    close_requested = 1;
    return waiting_previous_handler ? waiting_previous_handler(window_id) : 0;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_CONFIRM::WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, const char* first_text,
                       const char* second_text, const char* third_text, INT_U8 is_visible,
                       WM_CALLBACK first_action, void* first_data, void* first_data2,
                       WM_CALLBACK second_action, void* second_data, void* second_data2,
                       WM_CALLBACK third_action, void* third_data, void* third_data2, INT_S16 px,
                       INT_S16 py, INT_S16 button_count, INT_S16 lines, EFFECT_INFO* effects,
                       WM_CALLBACK text_action, void* text_data, void* text_data2)
    : WM_DIALOG(px, py, w == -1 ? 150 : w, h == -1 ? back_buffer_font_height() : h, title_text,
                nullptr, nullptr, nullptr, effects)
{
    visible = draw_requested = is_visible;
    WM_STYLE_SET& D = dialog_style_set;
    WM_STYLE_SET& S = object_style_set;
    // The height asked for gives way to the title, the bottom gaps and four button heights. With
    // buttons 20 high the content is 80: the button row starts at 60 and the text window runs from
    // 10 to 50.
    const INT_S16 H = (INT_S16)(get_title_height() + D.border_bottom_gap + D.cell_bottom_gap +
                                4 * button_height());
    INT_S16 b =
        (INT_S16)(g(S, S.border_left_gap) + g(S, S.border_right_gap) + text_width(S, first_text));
    for (const char* t : {second_text, third_text})
    {
        // A text that is null adds only its side gaps, so b is the widest label even when fewer
        // than three are given.
        const INT_S16 wt =
            (INT_S16)(g(S, S.border_left_gap) + g(S, S.border_right_gap) + text_width(S, t));
        if (b <= wt)
            b = wt;
    }
    // Room for three cells as wide as the widest label, however many buttons are asked for, and
    // never less than smallest_row.
    INT_S16 R = (INT_S16)(3 * (b + D.border_left_gap + D.border_right_gap + D.cell_left_gap +
                               D.cell_right_gap));
    if (R < smallest_row())
        R = smallest_row();
    INT_S16 W = (INT_S16)(R + 20 + 2 * (g(D, D.border_left_gap) + g(D, D.border_right_gap)));
    W = max3(W, title_width(), label_width());
    // The width asked for counts only when it is larger than what the labels and the title need.
    if (width > W)
        W = width;
    resize(W, H, 1);
    // Centring reads the final width and height, so it follows the resize; the text window and the
    // buttons are placed from those sizes too.
    centre(px, py);
    build_text_win(lines, text_action, text_data, text_data2);
    // A count other than 2 or 3, such as 0 or 4, gives one button.
    const INT_S16 n = (button_count == 2 || button_count == 3) ? button_count : 1;
    const char* texts[3] = {first_text, second_text, third_text};
    WM_CALLBACK actions[3] = {first_action, second_action, third_action};
    void* data[3] = {first_data, second_data, third_data};
    void* data2[3] = {first_data2, second_data2, third_data2};
    build_buttons((INT_S16)(content_height() - button_height()), n, texts, actions, data, data2);
    finish();
}

WM_CONFIRM::WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, const char* first_text,
                       const char* second_text, INT_U8 is_visible, WM_CALLBACK first_action,
                       void* first_data, void* first_data2, WM_CALLBACK second_action,
                       void* second_data, void* second_data2, INT_S16 px, INT_S16 py,
                       INT_U8 one_button, INT_S16 lines, EFFECT_INFO* effects,
                       WM_CALLBACK text_action, void* text_data, void* text_data2)
    : WM_DIALOG(px, py, w, h, title_text, nullptr, nullptr, nullptr, effects)
{
    // The title may need more room than the caller gave: with w = 200 and a title that takes 240
    // the dialog becomes 240 wide. This form then returns to px and py, where the others call
    // centre.
    const INT_S16 W = max3(title_width(), label_width(), width);
    if (W > w)
    {
        resize(W, h, 1);
        move(px, py);
    }
    visible = draw_requested = is_visible;
    build_text_win(lines, text_action, text_data, text_data2);
    // The third entries only fill the arrays; build_buttons reads no further than the number of
    // buttons it is given.
    const char* texts[3] = {first_text, second_text, nullptr};
    WM_CALLBACK actions[3] = {first_action, second_action, nullptr};
    void* data[3] = {first_data, second_data, nullptr};
    void* data2[3] = {first_data2, second_data2, nullptr};
    build_buttons((INT_S16)(content_height() - button_height()), one_button ? 1 : 2, texts, actions,
                  data, data2);
    finish();
}

WM_CONFIRM::WM_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, INT_U8 is_visible,
                       WM_CALLBACK action, void* data, INT_S16 px, INT_S16 py, INT_U8 close_only,
                       INT_S16 lines, EFFECT_INFO* effects, WM_CALLBACK text_action,
                       void* text_data, void* text_data2)
    : WM_DIALOG(px, py, w, h, title_text, nullptr, nullptr, nullptr, effects)
{
    // Widened for the title as in the two-button form, but a widened dialog is then centred on
    // each axis given as -1.
    const INT_S16 W = max3(title_width(), label_width(), width);
    if (W > w)
    {
        resize(W, h, 1);
        centre(px, py);
    }
    visible = draw_requested = is_visible;
    build_text_win(lines, text_action, text_data, text_data2);
    const char* texts[3] = {close_only ? "Close" : "Yes", "No", nullptr};
    WM_CALLBACK actions[3] = {action, action, nullptr};
    void* words[3] = {data, data, nullptr};
    // Both buttons share one action and one data pointer, so the second pointer tells the answers
    // apart: 1 for Yes or Close, 0 for No.
    void* words2[3] = {(void*)1, (void*)0, nullptr};
    build_buttons((INT_S16)(content_height() - button_height()), close_only ? 1 : 2, texts, actions,
                  words, words2);
    finish();
}

WM_CONFIRM::WM_CONFIRM(INT_S16 px, INT_S16 py, const char* title_text, char** text_lines,
                       INT_S16 line_count, INT_U8 is_visible, WM_CALLBACK action, void* data,
                       INT_U8 close_only, EFFECT_INFO* effects)
    : WM_DIALOG(px, py, 150, back_buffer_font_height(), title_text, nullptr, nullptr, nullptr,
                effects)
{
    visible = draw_requested = is_visible;
    WM_STYLE_SET& D = dialog_style_set;
    // Without a list, or with a negative count, the dialog has no lines but still gets its
    // buttons.
    if (text_lines == nullptr || line_count < 0)
        line_count = 0;
    // The lines plus one blank line above and one below. Three lines at a font height of 16 give 5
    // * 16 = 80, which is also where the button row starts.
    const INT_S16 A = (INT_S16)((line_count + 2) * back_buffer_font_height());
    const INT_S16 H = (INT_S16)(button_height() + get_title_height() + D.border_bottom_gap +
                                D.cell_bottom_gap + A);
    // Starts from the title's width, so that the widest of the title and the lines decides.
    INT_S16 m = title_width();
    for (INT_S16 i = 0; i < line_count; ++i)
    {
        const INT_S16 lw = text_width(D, text_lines[i]);
        if (lw > m)
            m = lw;
    }
    INT_S16 R = (INT_S16)(c(D.cell_left_gap) + c(D.cell_right_gap) + m + 6 +
                          g(D, D.border_left_gap) + g(D, D.border_right_gap));
    if (R < smallest_row())
        R = smallest_row();
    const INT_S16 W = max3(R, label_width(), width);
    resize(W, H, 1);
    centre(px, py);
    // Read after the resize, since the lines are centred in the final width.
    const INT_S16 cw = content_width();
    for (INT_S16 i = 1; i <= line_count; ++i)
    {
        // A null entry becomes an empty line and keeps its place, so the lines after it do not
        // move up. Counting from 1 leaves the first row blank.
        const char* line = text_lines[i - 1] ? text_lines[i - 1] : "";
        // Sized to its text: the far corners lie before the near ones.
        WM_SCRIPT* label = new WM_SCRIPT(
            (INT_S16)((cw - text_width(D, line)) / 2), (INT_S16)(i * font_height(D)), -1, -1, line,
            D.font_id, D.font_x_sz, D.font_y_sz, D.fg_colour, COLOUR_INVISIBLE, 1, 0);
        add_object(label, 1);
    }
    // The same answers as in the Yes/No form. The message here is made of labels, and no text
    // window is built.
    const char* texts[3] = {close_only ? "Close" : "Yes", "No", nullptr};
    WM_CALLBACK actions[3] = {action, action, nullptr};
    void* words[3] = {data, data, nullptr};
    void* words2[3] = {(void*)1, (void*)0, nullptr};
    build_buttons(A, close_only ? 1 : 2, texts, actions, words, words2);
    finish();
}

WM_CONFIRM::~WM_CONFIRM() = default;

// Adds a line to the text window and does nothing without one. A colour that is not visible stands
// for the dialog's text colour, and a null tag for an empty one.
void WM_CONFIRM::add_text(const char* text, COLOUR colour, const char* tag)
{
    if (text_win == nullptr || text == nullptr)
        return;
    text_win->add_line(text, tag ? tag : "",
                       colour.is_visible() ? colour : dialog_style_set.fg_colour, visible, 1);
}

// Returns 0 when there is no text window, otherwise the window's own result.
INT_U8 WM_CONFIRM::add_text_file(FOLDER& folder, const char* name)
{
    if (text_win == nullptr)
        return 0;
    return text_win->add_text_file(folder, name, dialog_style_set.fg_colour);
}

// Closes when the button is let go, not when it is pressed. The cast is unchecked, so this may be
// attached to buttons only.
WM_MESG WM_CONFIRM::close_button_callback(WM_SCREEN_OBJECT* object, void*, void*)
{
    WM_BUTTON* button = static_cast<WM_BUTTON*>(object);
    return button && button->releasing ? WM_MESG_CLOSE : WM_MESG_NONE;
}

// ---- Blocking form ----

WM_BLOCKING_CONFIRM::WM_BLOCKING_CONFIRM(INT_S16 w, INT_S16 h, const char* title_text, INT_S16 px,
                                         INT_S16 py, INT_U8 close_only, INT_S16 lines,
                                         EFFECT_INFO* effects)
    : WM_CONFIRM(w, h, title_text, 1, callback, nullptr, px, py, close_only, lines, effects,
                 nullptr, nullptr, nullptr)
{
    // The buttons carry the dialog and their answer.
    for (WM_BUTTON* button : {button1, button2})
        if (button)
            button->user_data = this;
}

WM_BLOCKING_CONFIRM::~WM_BLOCKING_CONFIRM() = default;

// Stores the answer in the dialog, which ends the loop in get_user_reponse. It does not ask for a
// close itself, as that function closes the dialog after the loop. The dialog is null until the
// constructor has given itself to the buttons.
WM_MESG WM_BLOCKING_CONFIRM::callback(WM_SCREEN_OBJECT*, void* dialog, void* answer)
{
    WM_BLOCKING_CONFIRM* confirm = static_cast<WM_BLOCKING_CONFIRM*>(dialog);
    if (confirm)
        confirm->answer = answer ? 1 : 0;
    return WM_MESG_NONE;
}

// Shows the dialog and returns only when it is answered: 1 for Yes or Close, 0 for No or a request
// to stop. It does the drawing, the event handling and the closing itself, so the caller needs no
// loop of its own.
char WM_BLOCKING_CONFIRM::get_user_reponse()
{
    drawn = 1;
    visible = 1;
    // The window is looked up once, from the dialog's position, and used until the end; with
    // dragging off the dialog stays in it.
    can_drag = 0;
    const INT_S16 window = get_window_id_from_pos(x, y);
    force_draw_object(this);
    blit_to_window(window);

    // A close request (the close box or Quit) while waiting answers "No"; the application's own
    // handler still hears it.
    waiting_previous_handler = window_close_handler;
    // Cleared before the handler goes in, so that a request left from an earlier wait does not
    // answer this one. The earlier handler has to be saved before it is replaced.
    close_requested = 0;
    set_window_close_handler(waiting_close_handler);

    // -1 means no answer yet; the buttons can only store 0 or 1.
    answer = -1;
    while (answer == -1)
    {
        // Events are taken in first, so a close or stop request they bring is seen in the same
        // pass, before the dialog is updated again.
        process_os_events();
        // A stop request (SIGINT, SIGTERM, SIGHUP) answers too: the program ends in order.
        if (close_requested || window_aborted || !is_window_open(window) ||
            is_termination_requested())
        {
            answer = 0;
            break;
        }
        // Off only during the two calls below and put back in each pass, so event handling and the
        // code after the loop see the caller's setting.
        const INT_U8 saved = monitor_modals;
        monitor_modals = 0;
        update(0);
        monitor();
        monitor_modals = saved;
        // Any one child that asks to be drawn causes the whole dialog to be drawn and copied to
        // the window.
        if ((button1 && button1->draw_requested) || (button2 && button2->draw_requested) ||
            (text_win && text_win->draw_requested))
        {
            force_draw_object(this);
            blit_to_window(window);
        }
    }
    // Reached both by an answer and by the break above, so the application's handler is back in
    // place before the dialog closes.
    set_window_close_handler(waiting_previous_handler);
    waiting_previous_handler = nullptr;

    close(0);
    // The window itself may have been closed during the wait, and then there is nothing left to
    // paint.
    if (is_window_open(window))
    {
        force_draw_object(this);
        blit_to_window(window);
    }
    // Read after close(0), so closing must leave this object alive.
    return answer;
}

// ---- Private operations ------------------------------------------------------------------------

INT_S16 WM_CONFIRM::button_height()
{
    // The constructors size the dialog with this, and the text window and the button row are
    // placed with it; these must agree, or the row would overlap the text or leave the dialog.
    WM_STYLE_SET& S = object_style_set;
    return (INT_S16)(g(S, S.border_top_gap) + g(S, S.border_bottom_gap) + font_height(S));
}

INT_S16 WM_CONFIRM::content_width()
{
    WM_STYLE_SET& D = dialog_style_set;
    return (INT_S16)(width - D.border_left_gap - D.border_right_gap - D.cell_left_gap -
                     D.cell_right_gap);
}

// The reverse of the sum in the constructors: taking the title and bottom gaps from the height of
// the three-button form leaves its four button heights.
INT_S16 WM_CONFIRM::content_height()
{
    WM_STYLE_SET& D = dialog_style_set;
    return (INT_S16)(height - get_title_height() - D.border_bottom_gap - D.cell_bottom_gap);
}

// Three buttons that say "Close", but at least 150: a text of 40 with side gaps of 4 in all gives
// 3 * 44 = 132, so 150 is used.
INT_S16 WM_CONFIRM::smallest_row()
{
    WM_STYLE_SET& S = object_style_set;
    const INT_S16 row = (INT_S16)(3 * (text_width(S, "Close") + g(S, S.border_left_gap) +
                                       g(S, S.border_right_gap)));
    return row > 150 ? row : 150;
}

INT_S16 WM_CONFIRM::title_width()
{
    WM_STYLE_SET& T = title_style_set;
    return (INT_S16)(g(T, T.border_left_gap) + g(T, T.border_right_gap) +
                     text_width(T, get_title()));
}

// Measures the text the title object holds, which may be absent, and adds the dialog's borders,
// which title_width leaves out. The constructors use the larger of the two.
INT_S16 WM_CONFIRM::label_width()
{
    WM_STYLE_SET& T = title_style_set;
    WM_STYLE_SET& D = dialog_style_set;
    return (INT_S16)(g(T, T.border_left_gap) + g(T, T.border_right_gap) +
                     text_width(T, title ? title->get_string() : nullptr) +
                     g(D, D.border_left_gap) + g(D, D.border_right_gap));
}

void WM_CONFIRM::build_text_win(INT_S16 lines, WM_CALLBACK action, void* data, void* data2)
{
    // The top of the button row. The text window keeps 10 clear of it and of the other edges, so
    // the dialog must have its final size before this is called.
    const INT_S16 t = (INT_S16)(content_height() - button_height());
    WM_STYLE_SET& D = dialog_style_set;
    WM_STYLE_SET& S = object_style_set;
    text_win =
        new WM_TEXT_WIN(10, 10, (INT_S16)(content_width() - 10), (INT_S16)(t - 10), 2, lines, 15,
                        D.bg_colour, S.fg_colour, S.fg_colour, 0, 1, action, data, data2);
    // The message uses the font of the dialog's objects (the back buffer's where they leave it
    // open), not whatever size the back buffer was last drawn with.
    IMAGE* back = surface;
    if (back)
    {
        text_win->font_id = S.font_id == -1 ? back->font_id : S.font_id;
        text_win->font_x_sz = S.font_x_sz == -1 ? back->font_x_sz : S.font_x_sz;
        text_win->font_y_sz = S.font_y_sz == -1 ? back->font_y_sz : S.font_y_sz;
    }
    // A long message opens at its first line.
    text_win->show_from_top = 1;
    text_win->flags = twf_left_justify_text | twf_top_align_text;
    add_object(text_win, 1);
}

// Makes n buttons of one width in a row at row_y, stores them in the members and adds them to the
// dialog. It needs the final width, and n from 1 to 3.
void WM_CONFIRM::build_buttons(INT_S16 row_y, INT_S16 n, const char* const* texts,
                               WM_CALLBACK* actions, void** data, void** data2)
{
    WM_STYLE_SET& S = object_style_set;
    const INT_S16 sides = (INT_S16)(g(S, S.border_left_gap) + g(S, S.border_right_gap));
    // The word "Close" sets the least width, so short labels such as "No" still get a button of
    // fair size.
    INT_S16 bw = (INT_S16)(sides + text_width(S, "Close"));
    for (INT_S16 i = 0; i < n; ++i)
    {
        const INT_S16 w =
            (INT_S16)(sides + text_width(S, texts[i]) + c(S.cell_left_gap) + c(S.cell_right_gap));
        if (w >= bw)
            bw = w;
    }
    const INT_S16 bh = button_height();
    const INT_S16 cw = content_width();
    INT_S16 xs[3] = {0, 0, 0};
    if (n == 1)
        xs[0] = (INT_S16)((cw - bw) / 2);
    else if (n == 2)
    {
        // Equal gaps before, between and after the two: with cw = 200 and bw = 50 they start at 33
        // and 116, and the second ends at 166.
        xs[0] = (INT_S16)((cw - 2 * bw) / 3);
        xs[1] = (INT_S16)(bw + (2 * (cw - 2 * bw)) / 3);
    }
    else
    {
        // The third button stands alone at the left, the first two together at the right. With cw
        // = 400, bw = 60 and sides = 8 they start at 261 and 329, which leaves 8 between them and
        // 11 after the last.
        xs[2] = 10;
        xs[0] = (INT_S16)(cw - 2 * bw - sides - 11);
        xs[1] = (INT_S16)(cw - bw - 11);
    }
    // The addresses of the members, so that the loop can fill them by index; those beyond n are
    // not written.
    WM_BUTTON** slots[3] = {&button1, &button2, &button3};
    for (INT_S16 i = 0; i < n; ++i)
    {
        WM_BUTTON* button = new WM_BUTTON(
            xs[i], row_y, (INT_S16)(xs[i] + bw), (INT_S16)(row_y + bh), S, texts[i] ? texts[i] : "",
            nullptr, actions[i], data[i], data2[i], TRIGGER_ON_RELEASE);
        // Focusable, so that the focus keys reach the buttons and Return answers.
        button->allow_focus = 1;
        *slots[i] = button;
        add_object(button, 1);
    }
    // The first button is the default; Escape answers with the second (No), or with the only one.
    WM_BUTTON::set_box_answers(button1, n >= 2 ? button2 : button1);
}

void WM_CONFIRM::centre(INT_S16 px, INT_S16 py)
{
    // Each axis is treated alone: -1 centres it in window 0 and other values leave it where it is.
    // A dialog 300 wide in a window 800 wide at x = 100 goes to 100 + 250 = 350.
    INT_S16 nx = x, ny = y;
    if (px == -1)
        nx = (INT_S16)(get_window_x(0) + (get_window_width(0) - width) / 2);
    if (py == -1)
        ny = (INT_S16)(get_window_y(0) + (get_window_height(0) - height) / 2);
    // A dialog already in place is neither moved nor drawn again.
    if (nx != x || ny != y)
    {
        move(nx, ny);
        if (visible)
            request_draw(0);
    }
}

// The last step of each constructor, so the creation callback finds the buttons and the text in
// place. For the blocking form it runs before the buttons have been given their dialog, as that is
// done in the derived constructor.
void WM_CONFIRM::finish()
{
    object_type |= WM_OBJECT_TYPE_CONFIRM;
    if (creation_callback)
        creation_callback(this, creation_data);
}
