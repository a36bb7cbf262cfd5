// WM_TEXT_WIN construction, the stored lines, word wrapping into display lines, the scroll bar it
// adds when the lines no longer fit, and text files. Drawing, marking and clicks are in
// wm_text_win_draw.cpp.
#include "wm_text_win.h"

#include <cstring>
#include <new>

#include "folder.h"
#include "image_cache.h"
#include "image_text_walk.h"
#include "text_file.h"
#include "velk_error.h"
#include "wm_scrollbar.h"

// ---- Constants ---------------------------------------------------------------------------------

INT_S32 WM_TEXT_WIN::max_screen_lines = 1000000;

namespace {

// Margin added to the border thickness for a gap of -1.
const INT_S16 DEFAULT_GAP_MARGIN = 5;
// Most lines allocated at construction; the stores grow from there.
const INT_S32 INITIAL_LINES_MAX = 256;
// Longest line a text file delivers at once; the rest of a longer line follows as a new line.
const INT_S16 FILE_LINE_SZ = 1024;

// ---- Static helpers ----------------------------------------------------------------------------

char* copy_text(const char* text, size_t length)
{
    // The text need not end at length, so a caller can copy a piece out of a longer string. The
    // caller owns the copy and frees it with delete[]; nullptr means that memory ran out.
    char* copy = new (std::nothrow) char[length + 1];
    if (copy)
    {
        std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// The index after the character that starts at i; a run of wide characters counts as one, so
// that a line is never cut inside it.
INT_S32 next_unit(const char* text, INT_S32 i)
{
    // The index must lie before the terminating zero, as an ordinary character just gives i + 1. A
    // run without its closing mark reaches to the end of the text.
    if (text[i] != TEXT_RUN_MARK)
        return i + 1;
    const char* end = std::strchr(text + i + 1, TEXT_RUN_MARK);
    return end ? (INT_S32)(end - text) + 1 : (INT_S32)std::strlen(text);
}

// Grows a line store to hold at least wanted lines, doubling from 16 and never past limit; the
// lines held so far keep their places. 0 when wanted is over the limit or memory runs out.
template <class LINE>
INT_U8 grow_store(LINE*& lines, INT_S32& capacity, INT_S32 wanted, INT_S32 limit)
{
    if (wanted <= capacity)
        return 1;
    if (wanted > limit)
        return 0;
    // An empty store asked for 1 line gets 16, and one of 16 asked for 17 gets 32. Cutting back to
    // limit can't go below wanted, because a wanted count over the limit was turned away above.
    INT_S32 grown_capacity = capacity < 16 ? 16 : capacity * 2;
    if (grown_capacity < wanted)
        grown_capacity = wanted;
    if (grown_capacity > limit)
        grown_capacity = limit;
    LINE* grown = new (std::nothrow) LINE[grown_capacity];
    if (grown == nullptr)
        return 0;
    // The old store is released only after the copy, so a failed allocation leaves the caller's
    // lines and capacity as they were.
    for (INT_S32 i = 0; i < capacity; ++i)
        grown[i] = lines[i];
    delete[] lines;
    lines = grown;
    capacity = grown_capacity;
    return 1;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_TEXT_WIN::WM_TEXT_WIN(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
                         WM_STYLE_SET& bar_style, INT_S32 lines, INT_U8 can_mark,
                         WM_CALLBACK action, void* data, void* data2)
    : WM_SCREEN_OBJECT(style.visible, action, data, data2), scroll_pos(0, 0, 1)
{
    shading_type = style.shading_type;
    static const struct
    {
        INT_U32 style_bit;
        INT_U16 flag;
    } map[] = {
        {ssf_hfading, twf_hfading},
        {ssf_vfading, twf_vfading},
        {ssf_left_justify_text, twf_left_justify_text},
        {ssf_right_justify_text, twf_right_justify_text},
        {ssf_darkened_background, twf_darkened_background},
        {ssf_shadow_text, twf_shadow_text},
        {ssf_inset_text, twf_inset_text},
        {ssf_chiseled_text, twf_chiseled_text},
        {ssf_top_align_text, twf_top_align_text},
        {ssf_bottom_align_text, twf_bottom_align_text},
        {ssf_reflect_text, twf_reflect_text},
    };
    INT_U16 window_flags = 0;
    // The two border flags need ssf_draw_border as well, so they are tested here and not through
    // the table.
    if (style.ssf & ssf_draw_border)
    {
        if (style.ssf & ssf_indent_border)
            window_flags |= twf_indent_border;
        if (style.ssf & ssf_outstanding_border)
            window_flags |= twf_outstanding_border;
    }
    for (const auto& entry : map)
        if (style.ssf & entry.style_bit)
            window_flags |= entry.flag;
    // The top bit of the style's shading flags is dropped; the pressed look comes only from an
    // indented border that is really drawn.
    INT_U16 border = (INT_U16)(style.shading_flags & 0x7FFF);
    if ((style.ssf & ssf_draw_border) && (style.ssf & ssf_indent_border))
        border |= SCROBJ_SHADE_PRESSED;
    setup(x1, y1, x2, y2, lines, can_mark, style.bg_colour, style.fading_colour, style.font_id,
          style.font_x_sz, style.font_y_sz, window_flags, border, bar_style, style.border_left_gap,
          style.border_right_gap, style.border_top_gap, style.border_bottom_gap);
    // This must follow setup, which points the box at the image cache.
    if (style.image_filename && style.image_filename[0])
        set_images(style.image_path, style.image_filename, &style);
}

WM_TEXT_WIN::WM_TEXT_WIN(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 border_gap,
                         INT_S32 lines, INT_S16 bar_width, COLOUR bar_c1, COLOUR bar_c2,
                         COLOUR bar_c3, INT_U8 can_mark, INT_U8 is_visible, WM_CALLBACK action,
                         void* data, void* data2)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2), scroll_pos(0, 0, 1)
{
    // A local style is enough here, because setup copies it into scrollbar_style. The font values
    // of -1 make setup take the surface's current font.
    WM_STYLE_SET bar_style;
    bar_style.ssf = 0x400;
    bar_style.active_colour = bar_c1;
    bar_style.bg_colour = bar_c2;
    bar_style.fg_colour = bar_c3;
    bar_style.scrollbar_button_width = bar_width;
    bar_style.scrollbar_slider_width = bar_width;
    const INT_S16 gap = (INT_S16)(get_shading_size(SCROBJ_SHADING_DEFAULT) + border_gap);
    setup(x1, y1, x2, y2, lines, can_mark, COLOUR_INVISIBLE, COLOUR_INVISIBLE, -1, -1, -1,
          twf_indent_border | twf_left_justify_text, 0x000F, bar_style, gap, gap, gap, gap);
}

WM_TEXT_WIN::~WM_TEXT_WIN()
{
    // The texts go first, since clear reaches them through the stores that are deleted next.
    clear();
    delete[] data_lines;
    delete[] screen_lines;
    data_lines = nullptr;
    screen_lines = nullptr;
    clear_images();
}

void WM_TEXT_WIN::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S32 lines,
                        INT_U8 can_mark, COLOUR background, COLOUR fading, INT_S8 font,
                        INT_S16 font_x_size, INT_S16 font_y_size, INT_U16 window_flags,
                        INT_U16 border_flags, WM_STYLE_SET& bar_style, INT_S16 left, INT_S16 right,
                        INT_S16 top, INT_S16 bottom)
{
    box.cache = &wm_image_cache();
    font_id = (font == -1) ? surface->font_id : font;
    font_x_sz = (font_x_size == -1) ? surface->font_x_sz : font_x_size;
    font_y_sz = (font_y_size == -1) ? surface->font_y_sz : font_y_size;
    const INT_S16 gap = (INT_S16)(get_shading_size(SCROBJ_SHADING_DEFAULT) + DEFAULT_GAP_MARGIN);
    left_gap = (left == -1) ? gap : left;
    right_gap = (right == -1) ? gap : right;
    top_gap = (top == -1) ? gap : top;
    bottom_gap = (bottom == -1) ? gap : bottom;

    // These fields must be set before the resize call further down, which already removes a scroll
    // bar, clears the marking and lays out the lines.
    travel_scale = 1.0;
    screen_next = screen_count = data_next = data_count = 0;
    scrollbar = nullptr;
    travel_per_line = 0;
    clicked_tag = nullptr;
    show_from_top = 0;
    markable = can_mark;
    scrollbar_style = bar_style;
    bg_colour = background;
    fading_colour = fading;
    flags = window_flags;
    shading_flags = border_flags;
    mark_start_line = mark_start_char = mark_end_line = mark_end_char = -1;
    if (visible)
        request_draw(0);

    // Both stores start at the requested size and grow with the text, so that a long text keeps
    // its beginning instead of losing its oldest lines.
    max_lines = 0;
    screen_capacity = 0;
    // The requested count may come from data: it only sizes the first allocation.
    const INT_S32 initial = lines < 0 ? 0 : (lines > INITIAL_LINES_MAX ? INITIAL_LINES_MAX : lines);
    // A request for 10 lines gets 16, the smallest store, and one for 5000 starts with 256.
    if (initial > 0)
    {
        if (!grow_screen_ring(initial))
            display_error(ERROR_TEXT_WIN_SCREEN_MEMORY);
        if (!grow_data_ring(initial))
            display_error(ERROR_TEXT_WIN_DATA_MEMORY);
    }

    x = x1;
    y = y1;
    // The corners are inclusive, hence the + 1. This call also works out view_size and does the
    // first layout.
    resize((INT_S16)(x2 - x1 + 1), (INT_S16)(y2 - y1 + 1), 1);
    object_type |= WM_OBJECT_TYPE_TEXT_WIN;
    // The callback comes last, so it finds the window with its size, stores and type in place.
    if (creation_callback)
        creation_callback(this, creation_data);
}

void WM_TEXT_WIN::resize(INT_S16 w, INT_S16 h, INT_U8 with_children)
{
    // An unchanged size keeps the marking, the scroll position and the bar, all of which are reset
    // below.
    if (w == width && h == height)
        return;
    WM_SCREEN_OBJECT::resize(w, h, with_children);
    // The bar's place and the wrap width belong to the old size. rebuild_screen adds a new bar if
    // the lines still don't fit.
    remove_scrollbar();
    const INT_S16 line_height = get_line_height();
    // view_size is one less than the rows that fit. With h = 100, gaps of 5 and 5 and lines of 10,
    // (100 - 12) / 10 is 8, so view_size is 7; that is why other methods compare with view_size +
    // 1.
    INT_S32 rows = line_height > 0 ? (h - top_gap - bottom_gap - 2) / line_height - 1 : 0;
    view_size = (INT_S16)(rows < 0 ? 0 : rows);
    rebuild_screen();
}

INT_U8 WM_TEXT_WIN::can_have_focus()
{
    return allow_focus;
}

INT_U8 WM_TEXT_WIN::add_line(const char* line_text, const char* line_tag, COLOUR colour,
                             INT_U8 redraw, INT_U8 allow_scrollbar)
{
    if (data_lines == nullptr || line_text == nullptr)
        return 0;
    if (line_tag == nullptr)
        line_tag = "";
    // Line feeds, carriage returns and CR LF pairs each end one line.
    INT_U8 result = 1;
    const char* start = line_text;
    for (;;)
    {
        const char* end = start;
        // "a\r\nb\n" is stored as three lines, "a", "b" and an empty one, and an empty text as one
        // empty line.
        while (*end && *end != '\n' && *end != '\r')
            ++end;
        // Each pass overwrites the result, so the caller learns how the last piece went.
        result =
            store_line(start, (INT_S32)(end - start), line_tag, colour, redraw, allow_scrollbar);
        if (*end == 0)
            break;
        start = (end[0] == '\r' && end[1] == '\n') ? end + 2 : end + 1;
    }
    return result;
}

INT_U8 WM_TEXT_WIN::add_text_file(FOLDER& folder, const char* name, COLOUR colour)
{
    TEXT_FILE* file = folder.open_text_file(name, FILE_MODE_READ);
    if (file == nullptr)
        return 0;
    file->line_sz = FILE_LINE_SZ;
    char line[FILE_LINE_SZ];
    INT_U8 any = 0;
    while (file->_read_file(line, 1, FILE_LINE_SZ))
    {
        any = 1;
        // As a scroll bar is allowed, 0 here means that the line was not stored. Reading stops
        // only when the store is at its limit; after a failed allocation the next line is still
        // tried.
        if (!store_line(line, (INT_S32)std::strlen(line), "", colour, visible, 1) &&
            data_count >= max_screen_lines)
            break;
    }
    FOLDER::close(file);
    return any;
}

INT_U8 WM_TEXT_WIN::add_line_to_screen(const char* line_text, const char* line_tag, COLOUR colour,
                                       INT_U8 allow_scrollbar)
{
    // The result is 1 when the lines outgrow a window that had no bar on entry, and 0 otherwise,
    // also when the store is full.
    if (screen_lines == nullptr || line_text == nullptr)
        return 0;
    const char* rest = line_text;
    for (;;)
    {
        // A full store keeps the beginning of the text.
        if (!grow_screen_ring(screen_count + 1))
            return 0;
        const INT_S32 slot = screen_count;
        WM_TEXT_WIN_SCREEN_LINE& line = screen_lines[slot];
        // The display line points into the stored line's text and owns nothing, so it lives only
        // as long as that line. A wrapped piece has no zero at its end; length alone says where it
        // stops.
        line.text = rest;
        line.tag = line_tag;
        line.colour = colour;
        line.length = (INT_S32)std::strlen(rest);
        // A marking that starts at this slot belonged to an earlier line there and is dropped.
        if (mark_start_line == slot)
            mark_start_line = mark_end_line = -1;
        ++screen_count;
        screen_next = screen_count;

        // A width of 200 with gaps of 5 and 5 leaves 188 pixels, and a bar of 16 cuts that to 172.
        // So a new bar changes where lines break.
        const INT_S32 available =
            width - left_gap - right_gap - 2 - (scrollbar ? get_scrollbar_width() : 0);
        const INT_S32 n = get_wrap_length(rest, available);
        if (n >= line.length)
            break;
        line.length = n;
        // Spaces at the break are dropped: "hello world" cut at 5 continues with "world". If only
        // spaces are left, no further display line is made.
        INT_S32 next = n;
        while (rest[next] == ' ')
            ++next;
        if (rest[next] == 0)
            break;
        rest += next;
    }

    if (scrollbar == nullptr)
    {
        if (screen_count <= view_size + 1)
            return 0;
        travel_per_line = 0;
        if (!allow_scrollbar)
            return 1;
        // add_scrollbar lays out all stored lines again through this same method. The nested calls
        // find scrollbar already set, so they can't add a second bar.
        add_scrollbar();
        return 1;
    }
    update_scrollbar_length();
    return 0;
}

void WM_TEXT_WIN::rebuild_screen()
{
    // A marking is held as display line numbers, which mean nothing after a new layout.
    clear_marking();
    for (INT_S32 i = 0; i < screen_capacity; ++i)
    {
        screen_lines[i].text = nullptr;
        screen_lines[i].tag = nullptr;
    }
    screen_next = screen_count = 0;
    const WM_SCROLLBAR* bar_at_start = scrollbar;
    for (INT_S32 i = 0; i < data_count; ++i)
    {
        if (data_lines[i].text == nullptr)
            continue;
        // Going on after a bar has appeared would append the remaining lines a second time. A bar
        // is allowed here even for lines that were added without one.
        if (add_line_to_screen(data_lines[i].text, data_lines[i].tag, data_lines[i].colour, 1))
            break;
        // A scroll bar that appeared on the way rebuilt the screen itself.
        if (scrollbar != bar_at_start)
            break;
    }
}

void WM_TEXT_WIN::clear()
{
    clear_marking();
    for (INT_S32 i = 0; i < max_lines; ++i)
    {
        delete[] data_lines[i].text;
        delete[] data_lines[i].tag;
        // The reset matters because store_line deletes whatever pointers a slot holds before it
        // fills it; old ones would be freed twice.
        data_lines[i] = WM_TEXT_WIN_DATA_LINE();
    }
    // The display lines point into the texts just freed, so they are emptied in the same call.
    // Both stores keep their capacity for the next text.
    for (INT_S32 i = 0; i < screen_capacity; ++i)
        screen_lines[i] = WM_TEXT_WIN_SCREEN_LINE();
    data_next = data_count = screen_next = screen_count = 0;
    remove_scrollbar();
}

void WM_TEXT_WIN::recolour_lines(COLOUR colour)
{
    for (INT_S32 i = 0; i < max_lines; ++i)
        data_lines[i].colour = colour;
    // Display lines carry their own copy of the colour, so both stores are changed. The wrapping
    // stays valid, and a redraw is enough.
    for (INT_S32 i = 0; i < screen_capacity; ++i)
        screen_lines[i].colour = colour;
    if (visible)
        request_draw(0);
}

INT_U8 WM_TEXT_WIN::set_images(const char* path, const char* base_name, WM_STYLE_SET* style)
{
    if (style && style->get_image_cache_loaded())
    {
        // With a loaded style cache the name and path are ignored. If the cache holds no base
        // image, the box keeps the images it had.
        if (IMAGE_BOX* cached = style->runtime_image_cache[WM_STYLE_STATE_BASE])
            box = *cached;
        return is_graphical();
    }
    if (base_name == nullptr || base_name[0] == 0 || path == nullptr)
    {
        clear_images();
        return 0;
    }
    box.load_images(path, base_name, WM_STYLE_SET::cache_flags);
    return is_graphical();
}

INT_U8 WM_TEXT_WIN::set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style)
{
    char path[IMAGE_CACHE::PATH_SIZE];
    folder.get(path, nullptr);
    return set_images(path, base_name, style);
}

INT_U8 WM_TEXT_WIN::is_graphical() const
{
    return box.are_images_valid();
}

void WM_TEXT_WIN::clear_images()
{
    box.clear_images();
}

WM_MESG WM_TEXT_WIN::scrollbar_callback(WM_SCREEN_OBJECT*, void* data, void*)
{
    // data is the window itself, passed as this when add_scrollbar creates the bar.
    static_cast<WM_TEXT_WIN*>(data)->request_draw(0);
    return WM_MESG_NONE;
}

INT_S16 WM_TEXT_WIN::get_line_height() const
{
    return font_y_sz == -1 ? surface->font_y_sz : font_y_sz;
}

// ---- Private operations ------------------------------------------------------------------------

INT_U8 WM_TEXT_WIN::store_line(const char* line_text, INT_S32 length, const char* line_tag,
                               COLOUR colour, INT_U8 redraw, INT_U8 allow_scrollbar)
{
    // Growth can move the store, so it must come before the reference to the slot is taken.
    if (!grow_data_ring(data_count + 1))
        return 0;
    WM_TEXT_WIN_DATA_LINE& line = data_lines[data_count];
    delete[] line.text;
    delete[] line.tag;
    line.text = copy_text(line_text, (size_t)length);
    line.tag = copy_text(line_tag, std::strlen(line_tag));
    line.colour = colour;
    // A line needs both copies. If one fails, the slot is emptied and data_count stays, so the
    // next line uses the same slot.
    if (line.text == nullptr || line.tag == nullptr)
    {
        delete[] line.text;
        delete[] line.tag;
        line = WM_TEXT_WIN_DATA_LINE();
        return 0;
    }
    // The line must be counted before it goes to the screen: if it brings up the scroll bar, the
    // display is rebuilt from the first data_count lines, and an uncounted line would be missing.
    ++data_count;
    data_next = data_count;
    add_line_to_screen(line.text, line.tag, colour, allow_scrollbar);
    if (redraw)
        request_draw(0);
    // A caller that forbids the bar gets 0 once the lines no longer fit, although the line itself
    // has been stored.
    const INT_U8 overflow = scrollbar == nullptr && screen_count > view_size + 1;
    return (allow_scrollbar || !overflow) ? 1 : 0;
}

INT_U8 WM_TEXT_WIN::grow_data_ring(INT_S32 wanted)
{
    return grow_store(data_lines, max_lines, wanted, max_screen_lines);
}

INT_U8 WM_TEXT_WIN::grow_screen_ring(INT_S32 wanted)
{
    return grow_store(screen_lines, screen_capacity, wanted, max_screen_lines);
}

// How many bytes of the text the first display line shows: all of it when it fits; else the
// longest prefix that fits, cut back to the last space in it or to just after its last "/" when
// that comes later (a path has no spaces, and breaks between its folders, never inside a name),
// and always at least one character, so that wrapping ends even when one character is wider than
// the area.
INT_S32 WM_TEXT_WIN::get_wrap_length(const char* line_text, INT_S32 available)
{
    const INT_S32 length = (INT_S32)std::strlen(line_text);
    // The comparison is strict, so a text exactly as wide as the area is wrapped.
    if (length == 0 ||
        surface->get_string_width(font_id, font_x_sz, font_y_sz, line_text, length, 0) < available)
        return length;
    // Widths grow with the prefix: find the longest prefix narrower than the area.
    INT_S32 fits = 0;
    INT_S32 probe = next_unit(line_text, 0);
    while (probe <= length && surface->get_string_width(font_id, font_x_sz, font_y_sz, line_text,
                                                        probe, 0) < available)
    {
        fits = probe;
        // Stops before next_unit would be asked to step over the terminating zero.
        if (probe == length)
            break;
        probe = next_unit(line_text, probe);
    }
    INT_S32 n = fits == 0 ? next_unit(line_text, 0) : fits;
    // A cut right before a space already ends a word. Otherwise "one two three" with 9 fitting
    // bytes goes back to the space at 7 and shows "one two", while "/usr/local/bin" with 12 goes
    // back to the slash at 10 and gives n = 11, "/usr/local/". If neither is found, the word is
    // cut where it stops fitting.
    if (n < length && line_text[n] != ' ')
        for (INT_S32 i = n - 1; i >= 1; --i)
            // A "/" that begins a path (after a space) stays with the name after it.
            if (line_text[i] == ' ' || (line_text[i] == '/' && line_text[i - 1] != ' '))
            {
                n = line_text[i] == ' ' ? i : i + 1;
                break;
            }
    return n;
}

INT_S16 WM_TEXT_WIN::get_scrollbar_width() const
{
    return scrollbar_style.scrollbar_button_width;
}

void WM_TEXT_WIN::add_scrollbar()
{
    const INT_S16 bar_width = get_scrollbar_width();
    // The bar stands three pixels inside the window's right, top and bottom edges. The member must
    // be set before rebuild_screen, so that the lines wrap to the narrower width.
    scrollbar = new WM_SCROLLBAR((INT_S16)(x + width - 1 - bar_width), (INT_S16)(y + 3),
                                 (INT_S16)(x + width - 4), (INT_S16)(y + height - 4), &scroll_pos,
                                 scrollbar_style, scrollbar_callback, this, nullptr);
    scrollbar->mark_redraw_area();
    scrollbar->visible = visible;
    scrollbar->draw_requested = draw_requested;
    // travel_per_line is still 0 from add_line_to_screen, which makes update_scrollbar_length
    // return at once for each line of this rebuild. It is set to 1 below to let the one real
    // update through.
    rebuild_screen();
    // This is the number of lines out of view: 20 lines and a view_size of 7 give 12. The range
    // still ends at 1 at least.
    const INT_S32 top = screen_count - view_size - 1;
    scroll_pos.set(scroll_pos.max, top < 1 ? 1 : top);
    scroll_pos.set(scroll_pos.value, show_from_top ? top : 0);
    scrollbar->last_value = scroll_pos.get_long(scroll_pos.value);
    travel_per_line = 1;
    update_scrollbar_length();
    add_object(scrollbar, 0);
}

void WM_TEXT_WIN::remove_scrollbar()
{
    if (scrollbar == nullptr)
        return;
    WM_SCROLLBAR* bar = scrollbar;
    // The member is cleared before the object goes, so anything reached through remove_object sees
    // a window without a bar.
    scrollbar = nullptr;
    remove_object(bar, 1, 0);
    scroll_pos.set(scroll_pos.max, 1);
    scroll_pos.set(scroll_pos.value, 0);
}

// The slider shows the visible share of the lines, never shorter than the bar is wide.
void WM_TEXT_WIN::update_scrollbar_length()
{
    if (scrollbar == nullptr || travel_per_line == 0)
        return;
    const INT_S32 hidden = screen_count - view_size - 1;
    const INT_S32 max_travel = scrollbar->get_max_travel();
    // With a travel of 100, 20 lines and a view_size of 7 the slider is 100 * 8 / 20 = 40. The 12
    // hidden lines then share the other 60 pixels, 5 for each line before travel_scale. The
    // product is taken in 64 bits so that it can't overflow.
    INT_S32 slider = screen_count > 0
                         ? (INT_S32)((INT_S64)max_travel * (view_size + 1) / screen_count)
                         : max_travel;
    const INT_S16 bar_width = get_scrollbar_width();
    if (slider < bar_width)
        slider = bar_width;
    if (slider > max_travel)
        slider = max_travel;
    // The order of the limits counts: the bar's width gives way to the available travel, and the
    // minimum of 4 comes last and wins over both.
    if (slider < 4)
        slider = 4;
    travel_per_line = hidden > 0 ? (FLOAT_64)(max_travel - slider) / hidden * travel_scale : 0;
    // A 0 left here would make the check at the top skip every later update.
    if (travel_per_line == 0)
        travel_per_line = 1;
    if (scrollbar->slider_length != slider)
    {
        scrollbar->slider_length = (INT_S16)slider;
        scrollbar->set_travel();
        if (scrollbar->visible)
            scrollbar->request_draw(0);
    }
    scroll_pos.set(scroll_pos.max, hidden < 1 ? 1 : hidden);
    // With show_from_top set, the position moves along to the end of the range as lines are added;
    // without it the value is left alone.
    if (show_from_top)
        scroll_pos.set(scroll_pos.value, hidden < 0 ? 0 : hidden);
}
