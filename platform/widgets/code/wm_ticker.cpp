// WM_TICKER and WM_VIDIPRINTER: the line list with its cycles and limit, the joined text, the
// scrolling and typing clocks, pause and resume, drawing and the click callback.
#include "wm_ticker.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "host_text.h"
#include "image_text_walk.h"
#include "input.h"
#include "os_services.h"
#include "wm_click.h"
#include "wm_internal.h"

// Runs a list of text lines through a window, either scrolling them from right to left or typing
// them out character by character. Lines enter through add_line; with a separator set they are
// also joined into one long text that scrolls as a single pass. update derives the position from
// the clock, start_time and duration, so pausing and deleting work by moving start_time. next_line
// ends a cycle after the last line, which is where lines with no cycles left are removed. The
// vidiprinter shares the list and clock but draws its own typed copy.
static_assert(TICKER_CALLBACK_TYPE_ON_PRESS == WM_CLICK_ON_PRESS &&
                  TICKER_CALLBACK_TYPE_ON_RELEASE == WM_CLICK_ON_RELEASE &&
                  TICKER_CALLBACK_TYPE_ON_PRESS_AND_RELEASE == WM_CLICK_ON_PRESS_AND_RELEASE,
              "the callback types count as the click does");

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// The source need not end in a zero at length, which lets add_line pass pieces of a larger text.
// The caller owns the result and frees it with delete[]; it is null when memory runs out.
char* copy_text(const char* text, size_t length)
{
    char* copy = new (std::nothrow) char[length + 1];
    if (copy)
    {
        std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// Characters of a text in the internal form (a wide character counts one).
INT_S16 char_count(const char* text)
{
    HOST_TEXT_WALKER walker(text);
    INT_S32 n = 0;
    while (walker.next() >= 0)
        ++n;
    // Held at 32767, as a larger count would not fit the 16-bit result.
    return (INT_S16)(n > 0x7FFF ? 0x7FFF : n);
}

// The first n characters of a text in the internal form, never splitting a wide character.
std::string text_prefix(const char* text, INT_S16 n)
{
    std::string out;
    bool in_run = false;
    HOST_TEXT_WALKER walker(text);
    for (INT_S16 i = 0; i < n; ++i)
    {
        const INT_S32 c = walker.next();
        if (c < 0)
            break;
        host_text_append(out, (INT_U32)c, in_run);
    }
    // The prefix may stop in the middle of a run of wide characters; closing the run makes it a
    // complete text.
    host_text_close_run(out, in_run);
    return out;
}

INT_S16 clamp_s16(INT_S64 value)
{
    // Stops at the limits where a plain cast would wrap: 40000 becomes 32767, not -25536.
    return (INT_S16)(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}

// The part of a text drawn from `left` that reaches past `edge`: the characters that end at or
// before the edge are dropped, their colour markup and run markers kept (they take no room), and
// `left` moves to where the first kept character starts. Lets a text that starts beyond 16-bit
// coordinates be drawn from a place the raster can take.
std::string text_from_edge(IMAGE& s, INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, const char* text,
                           INT_S32& left, INT_S32 edge)
{
    std::string kept;
    const char* p = text;
    INT_U8 hex = 0;
    for (;;)
    {
        const char* item_start = p;
        // The run state from before the item is needed for measuring, because next_text_item has
        // already moved it on.
        const INT_U8 hex_before = hex;
        const TEXT_ITEM item = next_text_item(p, hex);
        if (item.kind == TEXT_ITEM_END)
            break;
        if (item.kind != TEXT_ITEM_CHAR)
        {
            kept.append(item_start, (size_t)(p - item_start));
            continue;
        }
        const INT_S32 advance = s.get_string_width(font, x_sz, y_sz, item_start, 1, hex_before);
        // With left -40000, edge 0 and 10-pixel characters, 4000 characters are dropped and left
        // ends at 0. From the first character past the edge the rest is copied unread.
        if (left + advance > edge)
        {
            kept.append(item_start);
            break;
        }
        left += advance;
    }
    return kept;
}

} // namespace

// ---- Public operations: ticker -----------------------------------------------------------------

WM_TICKER::WM_TICKER(INT_U8 is_visible, WM_CALLBACK action, void* data, void* data2)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2)
{
}

WM_TICKER::~WM_TICKER()
{
    clear();
}

void WM_TICKER::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 speed,
                      INT_S16 maximum_lines, COLOUR colour, INT_S8 font, INT_S16 font_x_size,
                      INT_S16 font_y_size, INT_S16 flags, TICKER_CALLBACK_TYPE type)
{
    x = x1;
    y = y1;
    // Both corners belong to the window, so x1 10 and x2 19 give a width of 10.
    width = (INT_S16)(x2 - x1 + 1);
    height = (INT_S16)(y2 - y1 + 1);
    // For the scrolling ticker this is the time to cross one window width, not the time per pixel.
    speed_ms = speed;
    // A maximum of 0 means no limit, and negative values are treated the same way.
    max_lines = maximum_lines < 0 ? 0 : maximum_lines;
    text_colour = colour;
    IMAGE* s = surface;
    // A size or font of -1 takes the surface's present setting. Without a surface the -1 stays,
    // and font_height looks the size up later.
    font_id = font == -1 && s ? s->font_id : font;
    font_x_sz = font_x_size == -1 && s ? s->font_x_sz : font_x_size;
    font_y_sz = font_y_size == -1 && s ? s->font_y_sz : font_y_size;
    text_flags = flags;
    callback_type = type;
    delete[] overall_text;
    overall_text = nullptr;
    end_of_cycle_callback = nullptr;
    end_of_cycle_data = nullptr;
    centred = button_was_down = fire_while_held = 0;
    click_x = click_y = -1;
    shading_flags = 0;
    object_type |= WM_OBJECT_TYPE_TICKER;
    if (creation_callback)
        creation_callback(this, creation_data);
    // Runs after the creation callback, so lines or a separator set by that callback do not
    // outlast setup.
    clear();
}

WM_MESG WM_TICKER::update(INT_U8)
{
    if (!visible || pause_time)
        return 0;
    const INT_U32 now = get_ms_count();
    if (current_line == -1 && lines.count == 0 && overall_text == nullptr)
        return 0;
    // The pass still runs. The left edge travels from x + width to x - text_pixels: with x 0,
    // width 200, text 100 and duration 6000, after 3000 ms it is at 200 - 300 * 3000 / 6000 = 50.
    // The product is formed in 64 bits because a long text would overflow 32.
    if (current_line != -1 && now <= start_time + duration)
    {
        const INT_S32 old_left = text_left;
        if (centred)
            place_text(x + (width - text_pixels) / 2);
        else if (duration == 0)
            place_text(x); // no time to travel: the text shows at once
        else
            place_text((INT_S32)(x + width -
                                 (INT_S64)(width + text_pixels) * (INT_S64)(now - start_time) /
                                     (INT_S64)duration));
        // Less than a pixel of movement changes nothing on screen, so no redraw is asked for.
        if (text_left == old_left)
            return 0;
        request_draw(0);
        return 1;
    }
    // The next text. In separator mode each pass that ran ends a cycle, but not the first one:
    // a line added with no cycles to spare would be removed before it was ever shown.
    if (!next_line(separator_text != nullptr && current_line != -1))
        return 0;
    const char* text = get_current_text();
    set_text_pixels(surface && text ? surface->get_string_width(font_id, font_x_sz, font_y_sz, text)
                                    : 0);
    start_time = now;
    // The time grows with the distance, so long and short texts move equally fast: speed 4000,
    // width 200 and text 100 give 4000 * 300 / 200 = 6000 ms. A centred text stands still for that
    // same time.
    duration = width > 0 && speed_ms > 0
                   ? (INT_U32)((INT_S64)speed_ms * (width + text_pixels) / width)
                   : 0;
    if (centred)
        place_text(x + (width - text_pixels) / 2);
    else if (duration == 0)
        place_text(x);
    else
        place_text(x + width);
    request_draw(0);
    return 1;
}

WM_MESG WM_TICKER::monitor()
{
    WM_MESG result = WM_SCREEN_OBJECT::monitor();
    const INT_U8 down = (MOUSE::buttons & 1) ? 1 : 0;
    if (result != WM_MESG_NONE || !visible || separator_text)
    {
        // The button state is kept up to date even when no click can be reported, so that
        // wm_fire_click does not later get an outdated one.
        button_was_down = down;
        return result;
    }
    return wm_fire_click(*this, callback_type, fire_while_held != 0, button_was_down, click_x,
                         click_y);
}

INT_U8 WM_TICKER::can_have_focus()
{
    return 0;
}

void WM_TICKER::draw_object()
{
    IMAGE* s = surface;
    if (s == nullptr)
        return;
    const char* text = line_at(current_line) ? get_drawn_text() : nullptr;
    if (text)
    {
        const WM_CLIP clip = wm_save_clip(*s);
        s->add_rect_to_active_area(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1));
        // An active_x1 of -1 means there is no area left to draw in.
        if (s->active_x1 != -1)
        {
            INT_S32 left = text_left;
            std::string rest;
            // A long text may start left of what a 16-bit coordinate can hold. Clamping alone
            // would show the wrong part, so the characters before the window are cut off first.
            if (left < INT16_MIN)
            {
                rest = text_from_edge(*s, font_id, font_x_sz, font_y_sz, text, left, x);
                text = rest.c_str();
            }
            s->process_and_render_string(clamp_s16(left),
                                         (INT_S16)(y + (height - font_height()) / 2), text_colour,
                                         COLOUR_INVISIBLE, COLOUR_INVISIBLE, font_id, font_x_sz,
                                         font_y_sz, text, text_flags);
        }
        wm_restore_clip(*s, clip);
    }
    // The border comes after the text and with the old clip restored, so it lies on top of the
    // text running through.
    draw_shading(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1), shading_flags,
                 COLOUR_INVISIBLE, SCROBJ_SHADING_DEFAULT, -1);
}

INT_S32 WM_TICKER::add_line(const char* text, void* data, INT_U8 keep, INT_S16 cycles)
{
    if (text == nullptr)
        text = "";
    INT_S32 index = -1;
    for (;;)
    {
        // Either line-end character closes a line, so "a", CR, LF, "b" adds three lines, the
        // middle one empty. The pieces share data, keep and cycles. A failure returns -1 but
        // leaves the pieces already added.
        const size_t length = std::strcspn(text, "\r\n");
        index = append_line(text, length, data, keep, cycles);
        if (index < 0 || text[length] == 0)
            return index;
        text += length + 1;
    }
}

void WM_TICKER::delete_line(INT_S32 index)
{
    WM_TICKER_LINE* line = line_at(index);
    if (line == nullptr)
        return;
    // A joined text keeps running without the line. When the line's part of it has already passed
    // the left edge, the pass is moved on by that part's width, so what shows stays in place.
    const bool joined_running = separator_text && current_line != -1;
    INT_S32 passed_pixels = 0;
    if (joined_running && surface && speed_ms > 0 && width > 0)
    {
        const auto pixels = [&](const char* text) {
            return surface->get_string_width(font_id, font_x_sz, font_y_sz, text);
        };
        const INT_S32 separator_pixels = pixels(separator_text);
        // The joined text starts with a separator, so the line's part begins after that and after
        // the earlier lines with theirs. It must be measured before the line is freed.
        INT_S32 part_left = text_left + separator_pixels;
        for (INT_S32 i = 0; i < index; ++i)
            part_left += pixels(line_at(i)->text) + separator_pixels;
        const INT_S32 part_pixels = pixels(line->text) + separator_pixels;
        if (part_left + part_pixels <= x)
            passed_pixels = part_pixels;
    }
    delete[] line->text;
    delete line;
    lines.remove(index);
    if (joined_running)
        current_line = 0;
    else if (current_line == index)
        current_line = -1;
    else if (current_line > index)
        --current_line;
    rebuild_overall_text();
    if (lines.count == 0)
        reset_state();
    else if (passed_pixels)
        start_time += (INT_U32)((INT_S64)passed_pixels * speed_ms / width);
}

void WM_TICKER::clear()
{
    for (INT_S32 i = 0; i < lines.count; ++i)
    {
        WM_TICKER_LINE* line = static_cast<WM_TICKER_LINE*>(lines.items[i]);
        delete[] line->text;
        delete line;
    }
    lines.empty();
    // The separator goes too, so after clear the ticker shows one line at a time until a new one
    // is set.
    delete[] separator_text;
    separator_text = nullptr;
    delete[] overall_text;
    overall_text = nullptr;
    reset_state();
    if (visible)
        request_draw(0);
}

void WM_TICKER::set_seperator_text(const char* text)
{
    delete[] separator_text;
    // Null, or a failed copy, turns joining off and the lines run separately.
    separator_text = text ? copy_text(text, std::strlen(text)) : nullptr;
    rebuild_overall_text();
}

void WM_TICKER::rebuild_overall_text()
{
    delete[] overall_text;
    overall_text = nullptr;
    if (separator_text == nullptr || lines.count == 0)
        return;
    // Separators stand at both ends as well: " * " with lines A and B gives " * A * B * ".
    std::string joined = separator_text;
    for (INT_S32 i = 0; i < lines.count; ++i)
    {
        joined += line_at(i)->text;
        joined += separator_text;
    }
    overall_text = copy_text(joined.data(), joined.size());
    // A running text keeps its place: the speed in pixels per millisecond does not depend on the
    // text's width, so only the width and the duration change.
    if (current_line != -1 && overall_text && surface && start_time)
    {
        set_text_pixels(surface->get_string_width(font_id, font_x_sz, font_y_sz, overall_text));
        duration = width > 0 && speed_ms > 0
                       ? (INT_U32)((INT_S64)speed_ms * (width + text_pixels) / width)
                       : 0;
    }
}

void WM_TICKER::set_paused(INT_U8 paused)
{
    if (paused)
    {
        // A second pause keeps the first time. On resuming, the paused time is added to
        // start_time: started at 1000, paused at 3000 and resumed at 8000 gives 6000, so 2000 ms
        // have still elapsed.
        if (pause_time == 0)
            pause_time = get_ms_count();
    }
    else if (pause_time)
    {
        start_time += get_ms_count() - pause_time;
        pause_time = 0;
    }
}

const char* WM_TICKER::get_current_text() const
{
    if (separator_text)
        return overall_text;
    const WM_TICKER_LINE* line = line_at(current_line);
    return line ? line->text : nullptr;
}

// ---- Public operations: vidiprinter ------------------------------------------------------------

WM_VIDIPRINTER::WM_VIDIPRINTER(INT_U8 is_visible, WM_CALLBACK action, void* data, void* data2)
    : WM_TICKER(is_visible, action, data, data2)
{
}

WM_VIDIPRINTER::~WM_VIDIPRINTER() = default;

void WM_VIDIPRINTER::vidiprinter_setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2,
                                       INT_S16 ms_per_char, INT_S16 hold, INT_S16 maximum_lines,
                                       COLOUR colour, INT_S8 font, INT_S16 font_x_size,
                                       INT_S16 font_y_size, INT_S16 flags,
                                       TICKER_CALLBACK_TYPE type, INT_U8 centre)
{
    // Here the speed is the time per character. setup also clears the list and calls the creation
    // callback once, before the typing fields below are set; the second call comes after the
    // clearing, so lines added then stay.
    setup(x1, y1, x2, y2, ms_per_char, maximum_lines, colour, font, font_x_size, font_y_size, flags,
          type);
    held_char = 0;
    typed_length = -1;
    typed_text.clear();
    hold_ms = hold;
    centre_line = centre;
    object_type |= WM_OBJECT_TYPE_VIDIPRINTER;
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_MESG WM_VIDIPRINTER::update(INT_U8)
{
    if (!visible || pause_time)
        return 0;
    // A start_time of 0 marks a state that was reset, so leftovers of the former line are dropped.
    if (start_time == 0)
    {
        held_char = 0;
        typed_length = -1;
        typed_text.clear();
    }
    if (line_at(current_line) == nullptr)
    {
        if (lines.count == 0)
            return 0;
        duration = start_time = 0;
    }
    const INT_U32 now = get_ms_count();
    // A line stays for its typing time plus the hold: 10 characters at 50 ms with a hold of 2000
    // give way after 2500 ms.
    if (start_time == 0 || now > start_time + duration + (INT_U32)(hold_ms < 0 ? 0 : hold_ms))
    {
        // The next line; the typed part is only a copy, so the line's text is never written.
        if (!next_line(false))
            return 0;
        const char* text = line_at(current_line)->text;
        place_text(x);
        // Counts characters here, where the scrolling ticker keeps pixels in the same field.
        text_width = char_count(text);
        start_time = now;
        duration = (INT_U32)(text_width * (speed_ms < 0 ? 0 : speed_ms));
        if (centre_line && surface)
        {
            const INT_S32 pixels = surface->get_string_width(font_id, font_x_sz, font_y_sz, text);
            if (pixels < width)
                place_text(x + (width - pixels) / 2);
        }
        show_typed(0);
        request_draw(0);
        return 1;
    }
    // An empty line or no time per character: the whole line shows at once.
    const INT_S16 n = duration == 0
                          ? text_width
                          : (INT_S16)((INT_S64)(now - start_time) * text_width / (INT_S64)duration);
    // During the hold the count would run past the end, so it stops at the line's length. Before
    // that, 240 ms of 500 for 10 characters show 4.
    const INT_S16 shown = n < text_width ? n : text_width;
    if (shown == typed_length)
        return 0;
    show_typed(shown);
    place_text(x);
    if (surface)
    {
        const char* text = line_at(current_line)->text;
        const INT_S32 shown_pixels =
            surface->get_string_width(font_id, font_x_sz, font_y_sz, typed_text.c_str());
        // Once the typed part is wider than the window it slides left, keeping the newest
        // character at the right edge: 230 pixels in 200 start at x - 30.
        if (shown_pixels > width)
            place_text(x - (shown_pixels - width));
        const INT_S32 full = surface->get_string_width(font_id, font_x_sz, font_y_sz, text);
        // Centres by the full line and not by the typed part, so the text does not shift as it
        // grows.
        if (centre_line && full < width)
            place_text(text_left + (width - full) / 2);
    }
    request_draw(0);
    return 1;
}

// ---- Protected operations ----------------------------------------------------------------------

void WM_TICKER::place_text(INT_S32 left)
{
    // text_left keeps the exact position for calculating and drawing; text_x is the same value
    // limited to 16 bits.
    text_left = left;
    text_x = clamp_s16(left);
}

void WM_TICKER::set_text_pixels(INT_S32 pixels)
{
    text_pixels = pixels;
    text_width = (INT_S16)(pixels > 0x7FFF ? 0x7FFF : pixels);
}

void WM_TICKER::reset_state()
{
    current_line = -1;
    text_x = text_width = -1;
    text_left = text_pixels = -1;
    // Clearing pause_time also ends a pause, so a ticker whose last line goes is no longer paused.
    start_time = pause_time = 0;
}

void WM_TICKER::end_of_cycle_update()
{
    // Runs backwards because delete_line closes the gap in the list; forwards, the line after a
    // deleted one would be skipped.
    for (INT_S32 i = lines.count - 1; i >= 0; --i)
    {
        WM_TICKER_LINE* line = line_at(i);
        if (line->cycles < 0)
            continue;
        // Negative cycles on entry mean the line stays for good. A line added with 0 goes at the
        // end of its first cycle, one with 1 at the end of its second.
        if (--line->cycles < 0)
            delete_line(i);
    }
    if (end_of_cycle_callback)
        end_of_cycle_callback(end_of_cycle_data);
}

// On to the next line, or back to the first after the last (or at once, with restart), which
// ends a cycle. False when no line is left.
bool WM_TICKER::next_line(bool restart)
{
    ++current_line;
    if (current_line >= lines.count || restart)
    {
        end_of_cycle_update();
        // Set after the cycle update, since deleting lines there changes current_line. The count
        // is tested afterwards too, as the callback may have added lines.
        current_line = 0;
        if (lines.count == 0)
        {
            reset_state();
            request_draw(0);
            return false;
        }
    }
    return true;
}

WM_TICKER_LINE* WM_TICKER::line_at(INT_S32 index) const
{
    if (index < 0 || index >= lines.count)
        return nullptr;
    return static_cast<WM_TICKER_LINE*>(lines.items[index]);
}

INT_S16 WM_TICKER::font_height() const
{
    if (font_y_sz != -1)
        return font_y_sz;
    return surface ? surface->font_y_sz : 0;
}

const char* WM_TICKER::get_drawn_text()
{
    return get_current_text();
}

const char* WM_VIDIPRINTER::get_drawn_text()
{
    return typed_text.c_str();
}

// ---- Private operations ------------------------------------------------------------------------

INT_S32 WM_TICKER::append_line(const char* text, size_t length, void* data, INT_U8 keep,
                               INT_S16 cycles)
{
    while (max_lines != 0 && lines.count >= max_lines)
    {
        // The oldest line not marked keep makes room; if all are marked, the first one goes. This
        // happens before the new line is allocated, so a later failure does not bring it back.
        INT_S32 victim = 0;
        for (INT_S32 i = 0; i < lines.count; ++i)
            if (!line_at(i)->keep)
            {
                victim = i;
                break;
            }
        delete_line(victim);
    }
    WM_TICKER_LINE* line = new (std::nothrow) WM_TICKER_LINE;
    if (line == nullptr)
        return -1;
    line->text = copy_text(text, length);
    line->data = data;
    line->keep = keep;
    line->cycles = cycles;
    if (line->text == nullptr || !lines.add(line))
    {
        delete[] line->text;
        delete line;
        return -1;
    }
    // A running joined text gets the new line at its end without losing its place.
    rebuild_overall_text();
    return lines.count - 1;
}

void WM_VIDIPRINTER::show_typed(INT_S16 n)
{
    const WM_TICKER_LINE* line = line_at(current_line);
    if (line == nullptr)
        return;
    // Typed text and next character are taken together: for "GOAL" and n 2, typed_text is "GO" and
    // held_char is 'A'. The loop reads n + 1 characters for that; at the end of the line, or for a
    // character above 255, held_char is 0.
    typed_text = text_prefix(line->text, n);
    HOST_TEXT_WALKER walker(line->text);
    INT_S32 c = 0;
    for (INT_S16 i = 0; i <= n && c >= 0; ++i)
        c = walker.next();
    held_char = c > 0 && c < 256 ? (char)c : 0;
    typed_length = n;
}
