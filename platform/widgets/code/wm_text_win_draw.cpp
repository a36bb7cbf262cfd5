// WM_TEXT_WIN drawing (background or skin, border, the rows in view, the marking), marking text
// with the pointer and copying it out, and clicks on tagged lines.
#include "wm_text_win.h"

#include <cstring>

#include "font.h"
#include "image.h"
#include "input.h"
#include "wm_click.h"
#include "wm_internal.h"
#include "wm_scrollbar.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// Paints a scrolling text window and turns pointer and keyboard input into scrolling, marked text
// and clicks on tagged lines. Work is done in slots, the indexes into screen_lines: get_first_line
// turns the scroll value into the top slot, and drawing, pointer lookup and the focus frame start
// from it. monitor runs the base class first, then the keys, then the mouse, and stores the
// marking as two ordered positions of slot and character. draw_object and get_marked_section read
// that pair, so both depend on its start not lying after its end.
const INT_S16 DARKEN_PERCENT = 50;

} // namespace

// ---- Public operations -------------------------------------------------------------------------

INT_S32 WM_TEXT_WIN::get_first_line() const
{
    if (screen_count <= view_size)
        return 0;
    // The scroll value counts back from the end. With screen_next 100, view_size 10 and value 0
    // the first slot is 89, and with value 3 it is 86.
    const INT_S32 first = screen_next - view_size - scroll_pos.get_long(scroll_pos.value) - 1;
    return first < 0 ? 0 : first;
}

void WM_TEXT_WIN::draw_object()
{
    IMAGE* s = surface;
    const INT_S16 right = (INT_S16)(x + width - 1), bottom = (INT_S16)(y + height - 1);
    // Half the usual corner radius is used, at most 20, and the same radius goes to background and
    // border so that their corners match.
    INT_S16 radius = (INT_S16)(IMAGE::calc_rounded_rect_radius(x, y, right, bottom) / 2);
    if (radius > 20)
        radius = 20;
    const INT_U8 corners = (INT_U8)((shading_flags >> 4) & 0x0F);
    // The active area belongs to the surface and is shared with other drawing, so it is saved
    // before the window's rectangle is added and put back at the end.
    const INT_S16 c1 = s->active_x1, c2 = s->active_y1, c3 = s->active_x2, c4 = s->active_y2;
    s->add_rect_to_active_area(x, y, right, bottom);

    if (is_graphical())
        box.draw(x, y, right, bottom, 1, s, IMAGE_COPY_BLEND, 0);
    else
    {
        // Darkening takes precedence over a fill. With neither flag nor a visible bg_colour, what
        // is already behind the window stays.
        if (flags & twf_darkened_background)
            wm_darken_box(*s, x, y, right, bottom, radius, corners, DARKEN_PERCENT);
        else if (bg_colour.is_visible())
            wm_fill_box(*s, x, y, right, bottom, radius, corners, bg_colour, fading_colour,
                        (flags & twf_hfading)   ? IMAGE::PLOT_ROUNDED_RECT_HFADED
                        : (flags & twf_vfading) ? IMAGE::PLOT_ROUNDED_RECT_VFADED
                                                : IMAGE::PLOT_ROUNDED_RECT_SOLID);
        if (flags & twf_indent_border)
            draw_shading(x, y, right, bottom, (INT_U16)(shading_flags | SCROBJ_SHADE_PRESSED),
                         bg_colour, SCROBJ_SHADING_DEFAULT, radius);
        else if (flags & twf_outstanding_border)
            draw_shading(x, y, right, bottom, (INT_U16)(shading_flags & 0x7FFF), bg_colour,
                         SCROBJ_SHADING_DEFAULT, radius);
    }

    if (screen_count > 0)
    {
        INT_U16 text_flags = 0;
        static const struct
        {
            INT_U16 window_flag, text_flag;
        } map[] = {
            {twf_shadow_text, IMAGE_TEXT_SHADOW},
            {twf_inset_text, IMAGE_TEXT_INSET},
            {twf_chiseled_text, IMAGE_TEXT_CHISELED},
            {twf_top_align_text, IMAGE_TEXT_TOP_ALIGN},
            {twf_bottom_align_text, IMAGE_TEXT_BOTTOM_ALIGN},
            {twf_left_justify_text, IMAGE_TEXT_LEFT_JUSTIFY},
            {twf_right_justify_text, IMAGE_TEXT_RIGHT_JUSTIFY},
            {twf_reflect_text, IMAGE_TEXT_REFLECT},
        };
        for (const auto& entry : map)
            if (flags & entry.window_flag)
                text_flags = (INT_U16)(text_flags | entry.text_flag);

        const INT_S16 line_height = get_line_height();
        const INT_S32 first = get_first_line();
        // One row more than view_size, matching the extra 1 that get_first_line subtracts: from
        // slot 89 with view_size 10 the loop reaches slot 99, the last one before screen_next 100.
        const INT_S32 rows = view_size + 1;
        INT_S32 used = 0;
        for (INT_S32 i = 0; i < rows; ++i)
            if (first + i < screen_count && screen_lines[first + i].text)
                ++used;
        INT_S32 offset = 0;
        if (!(flags & twf_top_align_text))
        {
            // The free height decides the vertical placing. With height 100, gaps of 2 and 2 and
            // three rows of 16, 48 pixels are left: bottom alignment moves the text down by 48,
            // the default centring by 24. More rows than fit make the offset negative, which moves
            // the first rows up.
            offset = height - top_gap - bottom_gap - used * line_height;
            if (!(flags & twf_bottom_align_text))
                offset /= 2;
        }
        for (INT_S32 i = 0; i < rows; ++i)
        {
            const INT_S32 slot = first + i;
            if (slot >= screen_count || screen_lines[slot].text == nullptr)
                continue;
            const WM_TEXT_WIN_SCREEN_LINE& line = screen_lines[slot];
            const INT_S16 row_y = (INT_S16)(y + top_gap + offset + i * line_height);
            // The marking may begin or end in the middle of these two lines, so they are drawn
            // character by character. Lines between them are marked whole and need one call.
            if (slot == mark_start_line || slot == mark_end_line)
            {
                draw_marked_line(slot, (INT_S16)(x + left_gap), row_y, text_flags);
                continue;
            }
            // The shown part of the line, cut from the stored text.
            char stack_text[256];
            char* shown = stack_text;
            // A line of 255 characters still fits the stack buffer with its terminator; from 256
            // on the copy goes to the heap and is freed after drawing.
            if (line.length >= (INT_S32)sizeof stack_text)
                shown = new char[line.length + 1];
            std::memcpy(shown, line.text, (size_t)line.length);
            shown[line.length] = 0;
            const bool marked = slot_in_marking(slot);
            // Marking swaps the first two colours: the line's own colour becomes the second one
            // and the first turns invisible.
            s->draw_string((INT_S16)(x + left_gap), row_y, (INT_S16)(right - right_gap),
                           (INT_S16)(row_y + line_height), marked ? COLOUR_INVISIBLE : line.colour,
                           marked ? line.colour : COLOUR_INVISIBLE, COLOUR_INVISIBLE, font_id,
                           font_x_sz, font_y_sz, shown, (INT_S16)text_flags);
            if (shown != stack_text)
                delete[] shown;
        }
    }

    draw_focus_mark();
    if (scrollbar)
        scrollbar->request_draw(0);
    s->set_active_area(c1, c2, c3, c4);
}

WM_MESG WM_TEXT_WIN::monitor()
{
    // A result from the base class ends the pass here, before keys, marking or button states are
    // touched.
    WM_MESG result = WM_SCREEN_OBJECT::monitor();
    if (result != WM_MESG_NONE)
        return result;
    if (!visible)
        return WM_MESG_NONE;
    // markable can be switched off while a marking exists, so the leftover marking is dropped
    // here.
    if (!markable && mark_start_line != -1)
        clear_marking();
    if (focal_object == this)
        follow_scroll_keys();
    if (screen_lines == nullptr)
        return WM_MESG_NONE;

    const INT_S16 px = MOUSE::x, py = MOUSE::y;
    const INT_U8 left = (MOUSE::buttons & 1) ? 1 : 0;
    const INT_U8 right = (MOUSE::buttons & 2) ? 1 : 0;
    if (right)
        right_was_down = 1;
    const INT_U8 inside = in_text_area(px, py);
    const INT_S16 line_height = get_line_height();

    if (left && inside)
    {
        // The first pass with the button down just notes where the press began. The old marking
        // stays until the pointer moves or the button is released, since the press may still turn
        // out to be a click.
        if (!left_pressed)
        {
            take_focus();
            if (markable)
            {
                press_x = px;
                press_y = py;
                press_line = slot_at(py);
            }
            left_pressed = 1;
        }
        else if (markable && (px != press_x || py != press_y))
        {
            // The first movement fixes the anchor at the place of the press, not at the present
            // pointer. Setting press_line to -1 says that the drag has begun, so later passes keep
            // the anchor.
            if (press_line != -1)
            {
                mark_start_line = mark_end_line = anchor_line = press_line;
                mark_start_char = mark_end_char = anchor_char = x_to_str_index(press_line, press_x);
                press_line = -1;
            }
            const INT_S32 slot = slot_at(py);
            const INT_S32 c = x_to_str_index(slot, px);
            // The anchor can be either end, so the two positions are sorted before they are
            // stored. With the anchor at slot 5, character 10, and the pointer at slot 3,
            // character 2, the marking runs from 3/2 to 5/10.
            if (slot > anchor_line || (slot == anchor_line && c >= anchor_char))
            {
                mark_start_line = anchor_line;
                mark_start_char = anchor_char;
                mark_end_line = slot;
                mark_end_char = c;
            }
            else
            {
                mark_start_line = slot;
                mark_start_char = c;
                mark_end_line = anchor_line;
                mark_end_char = anchor_char;
            }
            const INT_S32 value = scroll_pos.get_long(scroll_pos.value);
            // Holding the drag within one row of the top or bottom edge moves the scroll value by
            // one on each pass: up towards older lines, down towards the end.
            if (py < y + top_gap + line_height)
                scroll_pos.set(scroll_pos.value, value + 1);
            else if (py > y + height - 1 - bottom_gap - line_height)
                scroll_pos.set(scroll_pos.value, value - 1);
            request_draw(0);
        }
    }

    const INT_U8 left_up = !left && left_pressed;
    const INT_U8 right_up = !right && right_was_down;
    if (!left_up && !right_up)
        return WM_MESG_NONE;
    if (!inside)
    {
        // A release outside ends the press without effect, so that no later pass turns it into a
        // click.
        if (left_up)
            left_pressed = 0;
        if (right_up)
            right_was_down = 0;
        return WM_MESG_NONE;
    }
    // Stored before the callback runs, so that it can tell which button was released.
    left_released = left_up;
    right_released = right_up;
    // A release away from the press point ends a drag: the marking stays for copying and no click
    // is reported.
    if (markable && left_released && (px != press_x || py != press_y))
    {
        left_pressed = 0;
        return WM_MESG_NONE;
    }
    clear_marking();
    const INT_S32 slot = slot_at(py);
    // slot_at answers 0 even when there are no lines, so the slot is checked again before its tag
    // is read.
    if (slot >= 0 && slot < screen_count && screen_lines[slot].tag && screen_lines[slot].tag[0] &&
        callback)
    {
        // clicked_tag is valid just during the callback. The window must still exist when the
        // callback returns, because members are written after it.
        clicked_tag = screen_lines[slot].tag;
        wm_play_action_sound();
        result = callback(this, user_data, user_data2);
        clicked_tag = nullptr;
    }
    // Taking the present states keeps a press open when one button is released while the other is
    // still held.
    left_pressed = left;
    right_was_down = right;
    return result;
}

void WM_TEXT_WIN::clear_marking()
{
    mark_start_line = mark_start_char = mark_end_line = mark_end_char = -1;
    if (visible)
        request_draw(0);
}

INT_S32 WM_TEXT_WIN::x_to_str_index(INT_S32 slot, INT_S16 px)
{
    if (slot < 0 || slot >= screen_count || screen_lines[slot].text == nullptr)
        return 0;
    const WM_TEXT_WIN_SCREEN_LINE& line = screen_lines[slot];
    const INT_S32 distance = px - (x + left_gap);
    // Finds the character under the pointer by measuring ever longer prefixes. With 8-pixel
    // characters and a distance of 20, three characters (24) are the first to reach past it,
    // giving index 2. Left of the text gives 0, beyond its end the last character.
    for (INT_S32 k = 0; k <= line.length; ++k)
        if (surface->get_string_width(font_id, font_x_sz, font_y_sz, line.text, k, 0) > distance)
            return k == 0 ? 0 : k - 1;
    return line.length > 0 ? line.length - 1 : 0;
}

void WM_TEXT_WIN::get_marked_section(char* buffer, INT_S32 size)
{
    if (buffer == nullptr || size <= 0)
        return;
    buffer[0] = 0;
    if (mark_start_line < 0 || mark_end_line < 0)
        return;
    INT_S32 used = 0;
    // One byte is kept for the terminator. With size 6, the marked lines "abc" and "def" come out
    // as "abc d".
    const INT_S32 limit = size - 1;
    for (INT_S32 slot = mark_start_line; slot <= mark_end_line && slot < screen_count; ++slot)
    {
        const WM_TEXT_WIN_SCREEN_LINE& line = screen_lines[slot];
        if (line.text == nullptr)
            continue;
        // Both ends of the marking are included. A line that is both first and last gets both
        // limits; a line between them is copied whole.
        INT_S32 from = 0, to = line.length - 1;
        if (slot == mark_start_line)
            from = mark_start_char;
        if (slot == mark_end_line && mark_end_char < to)
            to = mark_end_char;
        for (INT_S32 i = from; i <= to && used < limit; ++i)
            buffer[used++] = line.text[i];
        // A space stands in for the line break, after the last line too if there is room.
        if (used < limit)
            buffer[used++] = ' ';
        buffer[used] = 0;
    }
}

// ---- Private operations ------------------------------------------------------------------------

// A key counts only while it is down, so that a key code nobody took earlier cannot scroll the
// window once it has the focus.
void WM_TEXT_WIN::follow_scroll_keys()
{
    const INT_S32 key = KEYBOARD::code;
    if (key < 0 || !KEYBOARD::get_key_value((INT_U32)key))
        return;
    // The value counts the lines hidden below the view: 0 shows the end, the maximum the top.
    const INT_S32 top = scrollbar ? scroll_pos.get_long(scroll_pos.max) : 0;
    const INT_S32 value = scroll_pos.get_long(scroll_pos.value);
    const INT_S32 page = view_size > 1 ? view_size : 1;
    INT_S32 wanted;
    switch (key)
    {
    case KEY_UP: wanted = value + 1; break;
    case KEY_DOWN: wanted = value - 1; break;
    case KEY_PAGE_UP: wanted = value + page; break;
    case KEY_PAGE_DOWN: wanted = value - page; break;
    case KEY_HOME: wanted = top; break;
    case KEY_END: wanted = 0; break;
    default: return;
    }
    // Takes the key, even when there is no scrollbar to move. Keys outside the switch returned
    // earlier and stay for others.
    KEYBOARD::get_code();
    if (scrollbar == nullptr)
        return;
    // Keeps the value between 0 and the maximum: with maximum 40, a page of 10 up from 38 stops at
    // 40, and a page down from 4 stops at 0.
    wanted = wanted < 0 ? 0 : wanted > top ? top : wanted;
    if (wanted == value)
        return;
    scroll_pos.set(scroll_pos.value, wanted);
    request_draw(0);
}

// The keyboard focus while the keyboard is in use: a one-pixel frame inside the border around
// the text, in the colour of the text shown first.
void WM_TEXT_WIN::draw_focus_mark()
{
    if (!focus_mark_shown || focal_object != this)
        return;
    COLOUR ink = COLOUR_INVISIBLE;
    const INT_S32 first = get_first_line();
    for (INT_S32 i = first; i < screen_count && i <= first + view_size && !ink.is_visible(); ++i)
        if (screen_lines[i].text)
            ink = screen_lines[i].colour;
    if (!ink.is_visible())
        return;
    // One pixel further in than the border. With a shading size of 2 and x 0, width 100 and no
    // scrollbar, the frame runs from 3 to 96.
    const INT_S16 inset = (INT_S16)(get_shading_size(SCROBJ_SHADING_DEFAULT) + 1);
    const INT_S16 bar = scrollbar ? get_scrollbar_width() : 0;
    const INT_S16 x1 = (INT_S16)(x + inset), y1 = (INT_S16)(y + inset);
    const INT_S16 x2 = (INT_S16)(x + width - 1 - inset - bar);
    const INT_S16 y2 = (INT_S16)(y + height - 1 - inset);
    if (x2 - x1 < 2 || y2 - y1 < 2)
        return;
    surface->draw_rect(x1, y1, x2, y2, ink, 1, 0x0F);
}

INT_U8 WM_TEXT_WIN::in_text_area(INT_S16 px, INT_S16 py) const
{
    const INT_S32 bar = scrollbar ? scrollbar_style.scrollbar_button_width : 0;
    // The outermost pixels and the scrollbar are left out: with x 10, width 100 and a bar of 16,
    // px may be 11 to 92.
    return px > x && px < x + width - 1 - bar && py > y && py < y + height - 1;
}

INT_S32 WM_TEXT_WIN::slot_at(INT_S16 py) const
{
    const INT_S16 line_height = get_line_height();
    if (line_height <= 0)
        return get_first_line();
    // Division rounds towards zero, so a pointer slightly inside the top gap still gives row 0.
    // The result is then held within the existing slots, which lets a drag beyond the last line
    // end on that line.
    INT_S32 row = (py - y - top_gap) / line_height;
    INT_S32 slot = get_first_line() + row;
    if (slot >= screen_count)
        slot = screen_count > 0 ? screen_count - 1 : 0;
    if (slot < 0)
        slot = 0;
    return slot;
}

INT_U8 WM_TEXT_WIN::slot_in_marking(INT_S32 slot) const
{
    if (mark_start_line < 0 || mark_end_line < 0)
        return 0;
    return slot >= mark_start_line && slot <= mark_end_line;
}

void WM_TEXT_WIN::draw_marked_line(INT_S32 slot, INT_S16 px, INT_S16 py, INT_U16 text_flags)
{
    const WM_TEXT_WIN_SCREEN_LINE& line = screen_lines[slot];
    INT_S32 pen = px;
    // Alignment and reflection flags are left out, since each character is placed separately at
    // the pen position.
    const INT_S16 effects =
        (INT_S16)(text_flags & (IMAGE_TEXT_SHADOW | IMAGE_TEXT_INSET | IMAGE_TEXT_CHISELED));
    for (INT_S32 i = 0; i < line.length; ++i)
    {
        bool marked;
        // Called for the first or last marked line, so the other branch is the last line of a
        // longer marking. On a single line with characters 3 to 6 marked, both limits apply.
        if (slot == mark_start_line)
            marked = i >= mark_start_char && (slot != mark_end_line || i <= mark_end_char);
        else
            marked = i <= mark_end_char;
        const char one[2] = {line.text[i], 0};
        surface->draw_char((INT_S16)pen, py, marked ? COLOUR_INVISIBLE : line.colour,
                           marked ? line.colour : COLOUR_INVISIBLE, COLOUR_INVISIBLE, font_id,
                           font_x_sz, font_y_sz, line.text[i], effects);
        pen += surface->get_string_width(font_id, font_x_sz, font_y_sz, one, 1, 0);
    }
}
