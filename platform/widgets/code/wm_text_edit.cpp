// The single-line text edit box: construction, the text and its length limit, focus, pointer
// selection, the editing keys, typed characters, clipboard, undo and the character filters.
// Drawing is in wm_text_edit_draw.cpp; the on-screen keyboard it opens, a compound dialog, in the
// dialogs floor's wm_text_edit_keyboard.cpp.
#include "wm_text_edit.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host_text.h"
#include "input.h"
#include "os_services.h"
#include "platform_caps.h"
#include "window.h"
#include "wm_button.h"
#include "wm_click.h"
#include "wm_dialog.h"
#include "wm_page_manager.h"
#include "wm_text_chars.h"

// ---- Constants ---------------------------------------------------------------------------------

WM_DIALOG* WM_TEXT_EDIT::soft_keyboard = nullptr;
// 0xFF means not yet decided. The first box to run setup replaces it with 0 or 1, and a value set
// before that is kept.
INT_U8 WM_TEXT_EDIT::use_soft_keyboard = 0xFF;
INT_U8 WM_TEXT_EDIT::soft_key_show_hint = 0;
INT_U8 WM_TEXT_EDIT::soft_key_ignore_in_me = 0;
// Setup gives this text to each new box, so it has to be set before the boxes that should show it
// are made.
VELK_STRING WM_TEXT_EDIT::default_placeholder_text;

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// Three bytes are enough, since a 16-bit value never needs the four-byte form. 0xE9 becomes C3 A9
// and 0x20AC becomes E2 82 AC. A zero would end the C string that encode passes on, but
// wm_text_chars never yields one.
void append_utf8(std::string& out, INT_U16 c)
{
    if (c < 0x80)
        out += (char)c;
    else if (c < 0x800)
    {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    }
    else
    {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}

// Characters back into the internal form (through UTF-8, so that the host's text layer stays
// the one place that writes wide runs).
std::string encode(const CHARS& chars, size_t first = 0, size_t count = (size_t)-1)
{
    std::string utf8;
    // The default count means up to the end and is tested first, because adding first to it would
    // wrap round. A range that runs past the end is cut to the text.
    const size_t end =
        count == (size_t)-1 || first + count > chars.size() ? chars.size() : first + count;
    for (size_t i = first; i < end; ++i)
        append_utf8(utf8, chars[i]);
    return host_text_from_utf8(utf8.c_str());
}

// The limit of 255 comes before isalpha, which is defined only for unsigned char values and EOF.
// What counts as a letter above 127 depends on the C locale.
bool is_letter(INT_U16 c)
{
    return c <= 255 && std::isalpha((int)c);
}

bool is_digit(INT_U16 c)
{
    return c <= 255 && std::isdigit((int)c);
}

} // namespace

// Filters judge one character at a time without its place in the text, so "1-2.." passes as well
// as "-1.5". A caller that needs a real number still has to parse the result.
INT_U8 text_edit_number_filter(INT_U16 c)
{
    return is_digit(c) || c == '.' || c == '-' || c == '+';
}

// Apostrophe and hyphen are let through for names such as O'Neil or Anne-Marie; digits and spaces
// are refused.
INT_U8 text_edit_name_without_space_filter(INT_U16 c)
{
    return is_letter(c) || c == '\'' || c == '-' || c == 127;
}

INT_U8 text_edit_name_with_space_filter(INT_U16 c)
{
    return is_letter(c) || c == '\'' || c == '-' || c == ' ' || c == 127;
}

INT_U8 text_edit_name_with_space_and_numbers_filter(INT_U16 c)
{
    return is_letter(c) || is_digit(c) || c == '\'' || c == '-' || c == ' ' || c == 127;
}

// Zero is excluded first because strchr would find the string's own terminator and accept it.
// Slash and backslash are not in the list, so a typed path separator is refused.
INT_U8 text_edit_filename_filter(INT_U16 c)
{
    return is_letter(c) || is_digit(c) || (c != 0 && std::strchr("@.-+!$%()_=[]{};:# ~", c));
}

// ---- Public operations -------------------------------------------------------------------------

WM_TEXT_EDIT::WM_TEXT_EDIT(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 max_length,
                           const char* initial, WM_STYLE_SET& look, WM_CALLBACK action, void* data,
                           void* data2)
    : WM_SCREEN_OBJECT(look.visible, action, data, data2)
{
    // The shading type has to be set before setup, which turns any gap of -1 into that shading's
    // thickness.
    shading_type = look.shading_type;
    edit_flags = 0;
    // The two border looks count only when the style draws a border at all; the other flags are
    // carried over one by one.
    if ((look.ssf & ssf_draw_border) && (look.ssf & ssf_indent_border))
        edit_flags |= te_indent_border;
    if ((look.ssf & ssf_draw_border) && (look.ssf & ssf_outstanding_border))
        edit_flags |= te_outstanding_border;
    if (look.ssf & ssf_use_text_colour_for_outline)
        edit_flags |= te_use_text_colour_for_outline;
    if (look.ssef & ssef_te_password)
        edit_flags |= te_password;
    if (look.ssf & ssf_icon_left)
        edit_flags |= te_icon_left;
    if (look.ssf & ssf_icon_right)
        edit_flags |= te_icon_right;
    if (look.ssf & ssf_icon_top)
        edit_flags |= te_icon_top;
    if (look.ssf & ssf_icon_bottom)
        edit_flags |= te_icon_bottom;
    if (look.ssf & ssf_dont_resize_image)
        edit_flags |= te_dont_resize_image;
    if (look.ssf & ssf_darkened_background)
        edit_flags |= te_darkened_background;
    // Setup fills in every colour from the text and background colours, so the style's own images
    // and colours must come after it. It also runs the creation callback, which therefore sees the
    // box before those overrides and before style is set.
    setup(px, py, w, max_length, initial, look.fg_colour, look.bg_colour, look.font_id,
          look.font_x_sz, look.font_y_sz, look.border_left_gap, look.border_right_gap,
          look.border_top_gap, look.border_bottom_gap);
    if (look.image_filename && *look.image_filename)
        set_images(look.image_path, look.image_filename, &look);
    // From here on a style colour that is not visible means not given, and the value from setup
    // stays.
    if (look.shading_base_colour.is_visible())
        shading_base_colour = look.shading_base_colour;
    if (look.active_text_colour.is_visible())
        caret_colour = look.active_text_colour;
    if (look.highlight_colour.is_visible())
        selection_colour = look.highlight_colour;
    if (look.disabled_text_colour.is_visible())
        disabled_text_colour = look.disabled_text_colour;
    style = look;
    has_style = 1;
}

WM_TEXT_EDIT::WM_TEXT_EDIT(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 max_length,
                           const char* initial, COLOUR text_col, COLOUR background, INT_S8 font,
                           INT_S16 font_x_size, INT_S16 font_y_size, INT_S16 left, INT_S16 right,
                           INT_S16 top, INT_S16 bottom, WM_CALLBACK action, void* data, void* data2)
    : WM_SCREEN_OBJECT(1, action, data, data2)
{
    // There is no style here, so the colours that setup derives from text_col and background are
    // the ones the box keeps.
    setup(px, py, w, max_length, initial, text_col, background, font, font_x_size, font_y_size,
          left, right, top, bottom);
}

WM_TEXT_EDIT::~WM_TEXT_EDIT()
{
    // The on-screen keyboard comes first, because soft_keyboard_callback writes through a plain
    // pointer to the box that owns it.
    hide_keyboard_of_this_box();
    text.clear();
    clear_images();
    icon.reset(0, 0);
    placeholder_text.clear();
    undo_text.clear();
}

void WM_TEXT_EDIT::setup(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 max_length, const char* initial,
                         COLOUR text_col, COLOUR background, INT_S8 font, INT_S16 font_x_size,
                         INT_S16 font_y_size, INT_S16 left, INT_S16 right, INT_S16 top,
                         INT_S16 bottom)
{
    // The system is asked only once for all boxes: no hardware keyboard means the on-screen one is
    // used.
    if (use_soft_keyboard == 0xFF)
    {
        PLATFORM_CAPS caps = {};
        caps.get_system_info();
        use_soft_keyboard = caps.hardware_keyboard ? 0 : 1;
        caps.clear();
    }
    IMAGE* s = surface;
    // A size or font of -1 takes the surface's current one at this moment. Without a surface the
    // -1 stays, and font_height deals with it later.
    font_id = font == -1 && s ? s->font_id : font;
    font_x_sz = font_x_size == -1 && s ? s->font_x_sz : font_x_size;
    font_y_sz = font_y_size == -1 && s ? s->font_y_sz : font_y_size;
    // A gap of -1 becomes the shading thickness, so the text stays clear of the bevel.
    const INT_S16 thickness = get_shading_size(shading_type);
    left_gap = left == -1 ? thickness : left;
    right_gap = right == -1 ? thickness : right;
    top_gap = top == -1 ? thickness : top;
    bottom_gap = bottom == -1 ? thickness : bottom;
    x = px;
    y = py;
    width = w;
    // The height is not a parameter but follows from the font and the gaps: a 16-pixel font with
    // gaps of 2 gives 20.
    height = (INT_S16)(top_gap + bottom_gap + font_height());
    // This must come before set_buffer, which cuts the initial text to max_len. A negative limit
    // becomes 0, and the box then holds no text.
    max_len = max_length < 0 ? 0 : max_length;
    read_only = 0;
    enabled = 1;
    filter = nullptr;
    select_anchor = select_end = -1;
    set_buffer(initial);
    placeholder_text = default_placeholder_text;
    text_colour = caret_colour = text_col;
    background_colour = background;
    // The muted colour needs something to be muted against, so white stands in for a background
    // that is not visible.
    disabled_text_colour =
        COLOUR::muted_text(text_col, background.is_visible() ? background : COLOUR_WHITE);
    selection_colour.set_suitable_text_colour(text_col);
    if (background.is_visible())
        selection_colour.resolve_conflict(background, 0);
    object_type |= WM_OBJECT_TYPE_TEXT_EDIT;
    if (creation_callback)
        creation_callback(this, creation_data);
    button_was_down = 0;
    press_x = press_y = -1;
    report_changes = 0;
    allow_focus = 1;
    // The key that led to the box's creation must not act on it.
    for (;;)
    {
        const INT_S32 code = KEYBOARD::code;
        if (code == KEY_RETURN || code == KEY_HOME || code == KEY_DELETE || code == KEY_END ||
            code == KEY_LEFT || code == KEY_RIGHT)
            KEYBOARD::get_code();
        else
            break;
    }
}

// Replaces the whole text, cut to max_len characters, and puts the caret at the end with nothing
// selected. The filter is not applied, the callback is not called and undo_text stays as it is, so
// code that needs any of these must see to it itself.
void WM_TEXT_EDIT::set_buffer(const char* new_text)
{
    CHARS chars = wm_text_chars(new_text);
    if ((INT_S32)chars.size() > max_len)
        chars.resize((size_t)max_len);
    text = encode(chars).c_str();
    caret = (INT_S16)chars.size();
    select_anchor = select_end = -1;
    request_draw(0);
}

// A limit of zero or less is ignored. The caret moves only when text is cut off: "hello world"
// with a limit of 10 becomes "hello worl" with the caret at 10.
void WM_TEXT_EDIT::set_buffer_len(INT_S16 n)
{
    if (n <= 0)
        return;
    max_len = n;
    CHARS chars = wm_text_chars(text.text);
    if ((INT_S32)chars.size() > n)
    {
        chars.resize((size_t)n);
        text = encode(chars).c_str();
        caret = n;
        select_anchor = select_end = -1;
    }
    request_draw(0);
}

// Counts characters, not bytes, in the same unit as caret, select_anchor, select_end and max_len.
// The text is decoded anew on each call, so keep the result when it is needed repeatedly.
INT_S16 WM_TEXT_EDIT::get_length() const
{
    return (INT_S16)wm_text_chars(text.text).size();
}

INT_U8 WM_TEXT_EDIT::can_have_focus()
{
    return enabled && allow_focus;
}

INT_U8 WM_TEXT_EDIT::answers_return_key()
{
    return 1;
}

INT_U8 WM_TEXT_EDIT::takes_focus_first()
{
    return 1;
}

// Work is done only when focus really arrives: a box that already had it, or that the base class
// did not make focal, is left alone. That keeps undo_text at the text from when editing began.
void WM_TEXT_EDIT::take_focus()
{
    const bool was_focal = focal_object == this;
    WM_SCREEN_OBJECT::take_focus();
    if (was_focal || focal_object != this)
        return;
    const INT_S16 length = get_length();
    // The whole text is selected so that typing replaces it. This is skipped while the on-screen
    // keyboard is in use but not open, since the box then takes no characters, and when everything
    // is already selected in either direction.
    if (!(use_soft_keyboard && soft_keyboard == nullptr) && length > 0 &&
        !(has_selection() && ((select_anchor == 0 && select_end == length) ||
                              (select_end == 0 && select_anchor == length))))
        select_all();
    undo_text = text;
}

INT_S16 WM_TEXT_EDIT::get_x()
{
    return x;
}

INT_S16 WM_TEXT_EDIT::get_y()
{
    return y;
}

// Works out the first character shown from the caret each time, so no scroll position is stored.
INT_S16 WM_TEXT_EDIT::get_first_visible() const
{
    IMAGE* s = surface;
    if (s == nullptr)
        return 0;
    const INT_S32 avail = width - left_gap - right_gap - 1;
    const INT_S32 w_width = s->get_string_width(font_id, font_x_sz, font_y_sz, "W");
    // The width of "W" gives a cautious count of characters that fit. With 100 pixels free and a W
    // of 10 that is 10, so a caret at 25 in a long text gives a start of 15, or an earlier one if
    // the rest of the text already fits from there.
    const INT_S32 max_chars = w_width > 0 ? avail / w_width : 0;
    INT_S16 f = 0;
    if (max_chars < caret)
        while (text_width(f, -1) > avail && f + max_chars < caret)
            ++f;
    return f;
}

// Turns a pointer column into a caret index from 0 to the length; the row is ignored, as there is
// one line. Left of the text area gives 0 and right of it the length, even when the text is
// scrolled.
INT_S16 WM_TEXT_EDIT::convert_pos_to_index(INT_S16 px, INT_S16)
{
    const INT_S16 length = get_length();
    if (px < x + left_gap)
        return 0;
    if (px > x + width - right_gap - 1)
        return length;
    const INT_S32 d = px - x - left_gap;
    const INT_S16 f = get_first_visible();
    INT_S16 j = 0;
    INT_S32 w = 0, previous = 0;
    // Adds one character at a time until the measured width reaches the pointer. Whole runs are
    // measured rather than single widths added up, so the result agrees with how the surface
    // measures the text.
    while (f + j < length)
    {
        previous = w;
        ++j;
        w = text_width(f, j);
        if (w >= d)
            break;
    }
    // No character was measured, because the text is empty or nothing follows the first visible
    // one.
    if (j == 0)
        return f;
    // Nearer the right edge of character j than its left edge: after it.
    if (w - d <= d - previous)
        return (INT_S16)(f + j);
    // With characters 10 pixels wide and the pointer at 14, the edges are 10 and 20, the left one
    // is nearer, and the caret goes before the second character. At 15 or more it goes after it.
    return (INT_S16)(f + j - 1);
}

// One pass of input handling. The order is: tidy up the keyboard and selection, let the base class
// go first, then the pointer, then editing keys, then typed characters. The first step to produce
// a message decides the result.
WM_MESG WM_TEXT_EDIT::monitor()
{
    // A dialog closed by Return is only hidden; this is where it is let go and removed, on the
    // next pass of a box.
    if (soft_keyboard && !soft_keyboard->visible)
        hide_keyboard();
    // A password box never keeps a selection from one pass to the next, and other boxes lose
    // theirs along with the focus.
    if (has_selection() && ((edit_flags & te_password) || focal_object != this))
        drop_selection();
    if (!enabled || !visible)
    {
        press_x = press_y = -1;
        return WM_MESG_NONE;
    }
    // A message from the base class ends the pass, so no click or key is handled by the box as
    // well.
    const WM_MESG children = WM_SCREEN_OBJECT::monitor();
    if (children != WM_MESG_NONE)
        return children;

    const INT_S16 mx = MOUSE::x, my = MOUSE::y;
    const INT_U8 down = (MOUSE::buttons & 1) ? 1 : 0;
    const bool inside = is_in_it(mx, my);
    // Only the moment of pressing counts, found by comparing with the last pass; holding the
    // button does not repeat this.
    if (down && !button_was_down && inside)
    {
        // Remembered before take_focus changes it. The click that brings focus leaves the whole
        // text selected, and only a later click places the caret.
        const bool had_focus = focal_object == this;
        take_focus();
        if (had_focus && !read_only)
        {
            drop_selection();
            caret = convert_pos_to_index(mx, my);
            request_draw(0);
        }
        // Characters typed before the click were not meant for this box and are thrown away.
        KEYBOARD::buffer_index = -1;
        if (use_soft_keyboard && soft_keyboard == nullptr)
            show_keyboard();
    }
    else if (!down && button_was_down)
        press_x = press_y = -1;
    button_was_down = down;

    WM_MESG result = WM_MESG_NONE;
    if (focal_object == this)
    {
        if (!read_only && down && inside)
        {
            // The first pass with the button down only notes where it was pressed. A selection
            // starts once the pointer has moved from there, so a plain click selects nothing.
            if (press_x == -1)
            {
                press_x = mx;
                press_y = my;
            }
            else if (mx != press_x || my != press_y)
            {
                // The anchor is fixed at the place of the press, while the caret and the other end
                // follow the pointer. When both meet, the selection is removed, as -1 stands for
                // none.
                if (select_anchor < 0)
                    select_anchor = convert_pos_to_index(press_x, press_y);
                caret = select_end = convert_pos_to_index(mx, my);
                if (select_anchor == select_end)
                    select_anchor = select_end = -1;
                request_draw(0);
            }
        }
        // Editing keys are kept from a read-only box here, but handle_char still runs, so copying
        // and selecting all keep working.
        if (!read_only)
            result = handle_keys();
        if (result == WM_MESG_NONE)
            result = handle_char();
    }

    if (inside && WM_PAGE_MANAGER::monitor_mouse_cursor && pm && MOUSE::set_mouse_cursor(5, 1))
        pm->cursor = 5;
    return result;
}

// Carries the text from the keyboard dialog's box to the box that opened it. Despite its name,
// dialog_box must be a text edit, because it is cast to one. The owner's max_len applies through
// set_buffer, and its callback is told only when report_changes is set.
WM_MESG WM_TEXT_EDIT::soft_keyboard_callback(WM_SCREEN_OBJECT* dialog_box, void* owner, void*)
{
    WM_TEXT_EDIT* from = static_cast<WM_TEXT_EDIT*>(dialog_box);
    WM_TEXT_EDIT* to = static_cast<WM_TEXT_EDIT*>(owner);
    if (from == nullptr || to == nullptr || to->read_only)
        return WM_MESG_NONE;
    to->set_buffer(from->text.text);
    if (!to->report_changes)
        return WM_MESG_NONE;
    wm_play_action_sound();
    return to->callback ? to->callback(to, to->user_data, to->user_data2) : WM_MESG_NONE;
}

// The shared pointer is cleared before the dialog is removed, so code that runs during the removal
// finds no keyboard open. Calling this with none open does nothing.
void WM_TEXT_EDIT::hide_keyboard()
{
    WM_DIALOG* open = soft_keyboard;
    soft_keyboard = nullptr;
    if (open && open->is_modal_object())
        open->remove_modal_object(open, 1, 0);
}

// ---- Private operations ------------------------------------------------------------------------

INT_S16 WM_TEXT_EDIT::font_height() const
{
    if (font_y_sz != -1)
        return font_y_sz;
    return surface ? surface->font_y_sz : 0;
}

// Converts a character index into a byte offset by encoding the characters before it and taking
// the size. A negative index gives 0 and one past the end gives the full length.
INT_S32 WM_TEXT_EDIT::byte_of(INT_S16 index) const
{
    const CHARS chars = wm_text_chars(text.text);
    return (INT_S32)encode(chars, 0, (size_t)(index < 0 ? 0 : index)).size();
}

// A negative count measures to the end of the text. An empty range, a start outside the text or a
// missing surface gives 0.
INT_S32 WM_TEXT_EDIT::text_width(INT_S16 first, INT_S16 count) const
{
    IMAGE* s = surface;
    if (s == nullptr)
        return 0;
    const CHARS chars = wm_text_chars(text.text);
    if (first < 0 || (size_t)first >= chars.size() || count == 0)
        return 0;
    const std::string part = encode(chars, (size_t)first, count < 0 ? (size_t)-1 : (size_t)count);
    return s->get_string_width(font_id, font_x_sz, font_y_sz, part.c_str());
}

void WM_TEXT_EDIT::drop_selection()
{
    if (!has_selection())
        return;
    select_anchor = select_end = -1;
    request_draw(0);
}

// Changes the text only; the caret and selection are left for the caller to correct. A count that
// runs too far is cut, so deleting 5 from index 3 of "hello" leaves "hel".
void WM_TEXT_EDIT::delete_chars(INT_S16 first, INT_S16 count)
{
    CHARS chars = wm_text_chars(text.text);
    if (first < 0 || count <= 0 || (size_t)first >= chars.size())
        return;
    if ((size_t)(first + count) > chars.size())
        count = (INT_S16)(chars.size() - (size_t)first);
    chars.erase(chars.begin() + first, chars.begin() + first + count);
    text = encode(chars).c_str();
}

// Does nothing without a selection, so paste and typing can call it unconditionally.
void WM_TEXT_EDIT::delete_selection()
{
    if (!has_selection())
        return;
    // The anchor may lie after the end when the selection was made leftward, so the two are put in
    // order first.
    const INT_S16 first = select_anchor < select_end ? select_anchor : select_end;
    const INT_S16 last = select_anchor < select_end ? select_end : select_anchor;
    delete_chars(first, (INT_S16)(last - first));
    // The caret moves back by the number of deleted characters that were before it. With 2 to 5
    // selected, a caret at 5 goes to 2, one at 8 goes to 5, and one at 1 stays.
    if (caret > first)
        caret = (INT_S16)(caret - ((caret < last ? caret : last) - first));
    select_anchor = select_end = -1;
}

// Returns how many characters were really taken, and the caller must move the caret by that
// number. Those refused by the filter are dropped before the room is checked, so they use none of
// it: "a", a line break and "bcd" with room for 3 gives "abc".
INT_S16 WM_TEXT_EDIT::insert_text(INT_S16 index, const char* internal, INT_S16 room)
{
    CHARS chars = wm_text_chars(text.text);
    CHARS added;
    // One line: control characters (line breaks of a pasted text) are never taken.
    for (INT_U16 c : wm_text_chars(internal))
        if (c >= 32 && (filter == nullptr || filter(c)))
            added.push_back(c);
    if ((INT_S32)added.size() > room)
        added.resize(room > 0 ? (size_t)room : 0);
    if (index < 0)
        index = 0;
    if ((size_t)index > chars.size())
        index = (INT_S16)chars.size();
    chars.insert(chars.begin() + index, added.begin(), added.end());
    text = encode(chars).c_str();
    return (INT_S16)added.size();
}

void WM_TEXT_EDIT::copy_selection()
{
    if (!has_selection())
        return;
    const INT_S16 first = select_anchor < select_end ? select_anchor : select_end;
    const INT_S16 last = select_anchor < select_end ? select_end : select_anchor;
    const std::string part =
        encode(wm_text_chars(text.text), (size_t)first, (size_t)(last - first));
    set_clipboard_text(part.c_str());
}

// The caret goes to the end, so a following Shift with an arrow key shrinks the selection from
// there. An empty text is left without a selection.
void WM_TEXT_EDIT::select_all()
{
    const INT_S16 length = get_length();
    if (length == 0)
        return;
    select_anchor = 0;
    select_end = length;
    caret = length;
    request_draw(0);
}

// The target must already lie within the text. With Shift the old caret becomes the anchor unless
// there is one: from 4, two steps left give an anchor of 4 and an end of 2. Returning to the
// anchor removes the selection.
void WM_TEXT_EDIT::move_caret(INT_S16 to, INT_U8 shift)
{
    if (shift)
    {
        if (select_anchor < 0)
            select_anchor = caret;
        caret = to;
        select_end = to;
        if (select_anchor == select_end)
            select_anchor = select_end = -1;
    }
    else
    {
        caret = to;
        select_anchor = select_end = -1;
    }
    request_draw(0);
}

// Called after each edit made by key. The callback's return value is dropped here, unlike on
// Return, and the box is still used afterwards, so the callback must not delete it.
void WM_TEXT_EDIT::changed()
{
    if (report_changes && callback)
    {
        wm_play_action_sound();
        callback(this, user_data, user_data2);
    }
    request_draw(0);
}

WM_MESG WM_TEXT_EDIT::handle_keys()
{
    const INT_S32 code = KEYBOARD::code;
    const INT_S16 length = get_length();
    const bool password = (edit_flags & te_password) != 0;
    const INT_U8 shift = KEYBOARD::shift_down() ? 1 : 0;
    switch (code)
    {
    case KEY_HOME:
    case KEY_END:
    case KEY_LEFT:
    case KEY_RIGHT:
    {
        // The key is taken even when a password box then ignores it, so it does not act on
        // something else.
        KEYBOARD::get_code();
        if (password)
            return WM_MESG_NONE;
        INT_S16 to = caret;
        const CHARS chars = wm_text_chars(text.text);
        if (code == KEY_HOME)
            to = 0;
        else if (code == KEY_END)
            to = length;
        else if (code == KEY_LEFT)
        {
            // One step is made before looking for a space, or a caret already at a space would
            // never leave it. In "one two", going left with the command key from 7 stops at 3, and
            // from 3 at 0. The step also keeps the index below the length.
            if (to > 0)
                --to;
            if (KEYBOARD::command_down())
                while (to > 0 && chars[(size_t)to] != ' ')
                    --to;
        }
        else
        {
            if (to < length)
                ++to;
            if (KEYBOARD::command_down())
                while (to < length && chars[(size_t)to] != ' ')
                    ++to;
        }
        move_caret(to, shift);
        return WM_MESG_NONE;
    }
    case KEY_DELETE:
        KEYBOARD::get_code();
        // While the on-screen keyboard is in use but closed, the box is not edited directly, so
        // the key is dropped.
        if (use_soft_keyboard && soft_keyboard == nullptr)
            return WM_MESG_NONE;
        if (has_selection())
            delete_selection();
        else
            delete_chars(caret, 1);
        changed();
        return WM_MESG_NONE;
    case KEY_RETURN:
        KEYBOARD::get_code();
        // The press is only noted; the action waits until the key is up, so holding Return does
        // not fire it again and again.
        return_pending = 1;
        break;
    default: break;
    }
    if (return_pending && !KEYBOARD::get_key_value(KEY_RETURN))
    {
        return_pending = 0;
        if (use_soft_keyboard)
        {
            // With an on-screen keyboard, the first Return opens it and stops there. Return while
            // it is open closes it and goes on to the callback.
            if (soft_keyboard == nullptr)
            {
                show_keyboard();
                return WM_MESG_NONE;
            }
            // Closed, not deleted: this may be the dialog's own box, inside the dialog's
            // monitor. The box that opened it forgets the dialog once it is hidden.
            soft_keyboard->close(0);
        }
        WM_MESG result = WM_MESG_NONE;
        // Set only during the call, so the callback can tell Return from a change of text. Return
        // calls it even when report_changes is off.
        return_pressed = 1;
        if (callback)
        {
            wm_play_action_sound();
            result = callback(this, user_data, user_data2);
        }
        return_pressed = 0;
        request_draw(0);
        return result;
    }
    return WM_MESG_NONE;
}

WM_MESG WM_TEXT_EDIT::handle_char()
{
    if (KEYBOARD::buffer_index < 0)
        return WM_MESG_NONE;
    // The character is taken from the buffer before any test, so one that is refused is gone and
    // does not come back on the next pass.
    const INT_U8 c = (INT_U8)KEYBOARD::get_char();
    if (c == 0 || (use_soft_keyboard && soft_keyboard == nullptr))
        return WM_MESG_NONE;
    // Character 8 is Backspace. It removes the selection if there is one, else the character
    // before the caret, which then has to step back itself because delete_chars does not move it.
    if (c == 8)
    {
        if (read_only)
            return WM_MESG_NONE;
        if (has_selection())
            delete_selection();
        else if (caret > 0)
        {
            delete_chars((INT_S16)(caret - 1), 1);
            --caret;
        }
        changed();
        return WM_MESG_NONE;
    }
    // Every letter typed with the command key ends here, so one without a meaning is swallowed
    // instead of entering the text.
    if (KEYBOARD::command_down() && std::isalpha(c))
    {
        switch (std::tolower(c))
        {
        case 'c': copy_selection(); break;
        case 'v':
            if (!read_only)
            {
                char clip[4096];
                if (get_clipboard_text(clip, (INT_S32)sizeof(clip)))
                {
                    // The selection goes first so that its space counts as free. With a limit of
                    // 10, a full box and 4 characters selected, there is room for 4 pasted ones.
                    delete_selection();
                    const INT_S16 added =
                        insert_text(caret, clip, (INT_S16)(max_len - get_length()));
                    caret = (INT_S16)(caret + added);
                    changed();
                }
            }
            break;
        case 'x':
            if (!read_only && has_selection())
            {
                // The copy must come before the deletion, which also clears the selection.
                copy_selection();
                delete_selection();
                changed();
            }
            break;
        case 'a': select_all(); break;
        case 'z':
            if (!read_only)
            {
                // Goes back to the text as it was when the box gained focus, not one step.
                // undo_text is not changed, so a second press gives the same text again.
                set_buffer(undo_text.text);
                select_all();
                changed();
            }
            break;
        default: break;
        }
        return WM_MESG_NONE;
    }
    if (c < 32 || c == 127 || read_only)
        return WM_MESG_NONE;
    // Tested before the selection is deleted, so a refused character does not cost the user the
    // selected text.
    if (filter && !filter(c))
        return WM_MESG_NONE;
    // A full box still accepts a character when something is selected, because the selection makes
    // way for it.
    if (!has_selection() && get_length() >= max_len)
        return WM_MESG_NONE;
    delete_selection();
    if (get_length() < max_len)
    {
        const char one[2] = {(char)c, 0};
        // The caret moves by the returned count, so it stays put if insert_text does not take the
        // character.
        caret = (INT_S16)(caret + insert_text(caret, one, 1));
    }
    changed();
    return WM_MESG_NONE;
}
