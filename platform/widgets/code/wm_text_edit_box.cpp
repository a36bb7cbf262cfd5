// WM_TEXT_EDIT_BOX: wrapping the text into lines, the caret's line and column, line-wise keys and
// scrolling, line feeds, drawing the lines and the caret, and the text file load and save.
#include "wm_text_edit_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "folder.h"
#include "font.h"
#include "host_text.h"
#include "input.h"
#include "sound.h"
#include "text_file.h"
#include "wm_internal.h"
#include "wm_text_chars.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

const INT_S16 READ_LINE_SZ = 1024;

// ---- Static helpers ----------------------------------------------------------------------------

// Characters first .. first + count - 1 in the internal form (a wide run is closed).
std::string encode(const CHARS& chars, size_t first, size_t count)
{
    std::string out;
    bool in_run = false;
    for (size_t i = first; i < first + count && i < chars.size(); ++i)
        host_text_append(out, chars[i], in_run);
    host_text_close_run(out, in_run);
    return out;
}

// A measure of -1 stands for the surface's own.
INT_S32 resolved_measure(INT_S32 own, INT_S32 surface_default)
{
    return own != -1 ? own : surface_default;
}

// Each character's advance in one font, measured once a wrap: Latin-1 in a table, wider ones
// in a map.
class CHAR_WIDTHS
{
public:
    CHAR_WIDTHS(IMAGE* image, INT_S8 font, INT_S16 x_sz, INT_S16 y_sz)
        : s(image), font_id(font), font_x_sz(x_sz), font_y_sz(y_sz)
    {
        latin.fill(-1);
    }
    INT_S32 of(INT_U16 c)
    {
        if (s == nullptr)
            return 0;
        INT_S32& known = c < 0x100 ? latin[c] : wide.emplace(c, -1).first->second;
        if (known < 0)
            known = s->get_string_width(font_id, font_x_sz, font_y_sz,
                                        encode(CHARS(1, c), 0, 1).c_str());
        return known;
    }

private:
    IMAGE* s;
    INT_S8 font_id;
    INT_S16 font_x_sz, font_y_sz;
    std::array<INT_S32, 0x100> latin;
    std::unordered_map<INT_U16, INT_S32> wide;
};

} // namespace

// ---- Public operations -------------------------------------------------------------------------

INT_U32 WM_TEXT_EDIT_BOX::characters_laid_out = 0;

WM_TEXT_EDIT_BOX::WM_TEXT_EDIT_BOX(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, INT_S16 max_length,
                                   const char* initial, WM_STYLE_SET& look, WM_CALLBACK action,
                                   void* data, void* data2)
    : WM_TEXT_EDIT(px, py, w, max_length, initial, look, action, data, data2), scroll(0, 0, 0)
{
    finish_setup(h);
}

WM_TEXT_EDIT_BOX::WM_TEXT_EDIT_BOX(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, INT_S16 max_length,
                                   const char* initial, COLOUR text_col, COLOUR background,
                                   INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size,
                                   INT_S16 left, INT_S16 right, INT_S16 top, INT_S16 bottom,
                                   WM_CALLBACK action, void* data, void* data2)
    : WM_TEXT_EDIT(px, py, w, max_length, initial, text_col, background, font, font_x_size,
                   font_y_size, left, right, top, bottom, action, data, data2),
      scroll(0, 0, 0)
{
    finish_setup(h);
}

WM_TEXT_EDIT_BOX::~WM_TEXT_EDIT_BOX() = default;

void WM_TEXT_EDIT_BOX::set_buffer(const char* new_text)
{
    WM_TEXT_EDIT::set_buffer(new_text);
    update_scrolling();
}

void WM_TEXT_EDIT_BOX::update_scrolling()
{
    if (!wrap_is_current())
        wrap_lines();
    place_caret();
    visible_height = (INT_S16)(height - top_gap - bottom_gap);
    line_height = (INT_S16)(font_height() + line_spacing);
    INT_S32 maximum = (INT_S32)line_height * (INT_S32)(lines.size() + 1) - visible_height;
    if (maximum < 0)
        maximum = 0;
    scroll.set(scroll.max, maximum);
    scroll.check_limits();
}

INT_S16 WM_TEXT_EDIT_BOX::convert_pos_to_index(INT_S16 px, INT_S16 py)
{
    update_scrolling();
    if (line_height <= 0)
        return 0;
    INT_S32 n = (py - y - top_gap + get_scroll()) / line_height;
    if (n < 0)
        n = 0;
    if (n >= (INT_S32)lines.size())
        return get_length();
    const WM_TEXT_EDIT_BOX_LINE& line = lines[(size_t)n];
    const INT_S16 first = shown_start(line);
    const INT_S16 count = shown_length(line);
    const INT_S32 d = px - x - left_gap;
    INT_S16 k = 0;
    for (INT_S32 w = 0; k < count && (w += chars_width((INT_S16)(first + k), 1)) < d;)
        ++k;
    return (INT_S16)(first + k);
}

WM_MESG WM_TEXT_EDIT_BOX::monitor()
{
    if (get_scroll() != drawn_scroll)
        request_draw(0);
    WM_MESG result = WM_MESG_NONE;
    if (!read_only && focal_object == this && visible && enabled)
    {
        update_scrolling();
        if (!lines.empty())
        {
            result = handle_line_feed();
            if (result != WM_MESG_NONE)
                return result;
            handle_line_keys();
        }
    }
    WM_TEXT_EDIT::monitor();
    // The box has no selection.
    if (has_selection())
    {
        select_anchor = select_end = -1;
        request_draw(0);
    }
    return result;
}

void WM_TEXT_EDIT_BOX::draw_object()
{
    IMAGE* s = surface;
    if (s == nullptr)
        return;
    const INT_S16 x2 = (INT_S16)(x + width - 1), y2 = (INT_S16)(y + height - 1);
    if (is_graphical())
        skin.draw(x, y, x2, y2, (edit_flags & te_dont_resize_image) ? 0 : 1, nullptr,
                  IMAGE_COPY_BLEND, 0);
    else
    {
        if (background_colour.is_visible())
            s->fill_rect(x, y, x2, y2, background_colour, 1);
        if (edit_flags & te_indent_border)
            draw_shading(x, y, x2, y2, 0x800F, background_colour, SCROBJ_SHADING_DEFAULT, -1);
        else if (edit_flags & te_outstanding_border)
            draw_shading(x, y, x2, y2, 0x000F, background_colour, SCROBJ_SHADING_DEFAULT, -1);
    }
    const WM_CLIP saved = wm_save_clip(*s);
    draw_icon(s, x2, y2);

    update_scrolling();
    s->add_rect_to_active_area((INT_S16)(x + left_gap), (INT_S16)(y + top_gap),
                               (INT_S16)(x + width - right_gap - 1),
                               (INT_S16)(y + height - bottom_gap - 1));
    const INT_S32 top = y + top_gap - get_scroll();
    if (s->active_x1 != -1 && line_height > 0)
    {
        // Only the lines in the clip are laid out: the first is found from the scroll, one
        // early, since the division rounds towards zero.
        size_t n = 0;
        const INT_S32 above = (s->active_y1 - top - line_height) / line_height - 1;
        if (above > 0)
            n = (size_t)above;
        for (INT_S32 line_y = top + (INT_S32)n * line_height;
             n < lines.size() && line_y <= s->active_y2; ++n, line_y += line_height)
        {
            const INT_S16 first = shown_start(lines[n]), count = shown_length(lines[n]);
            if (count <= 0 || line_y + line_height < s->active_y1)
                continue;
            characters_laid_out += (INT_U32)count;
            s->process_and_render_string(
                (INT_S16)(x + left_gap), (INT_S16)line_y,
                enabled ? text_colour : disabled_text_colour, COLOUR_INVISIBLE, COLOUR_INVISIBLE,
                font_id, font_x_sz, font_y_sz,
                encode(wrapped_chars, (size_t)first, (size_t)count).c_str(), 0);
        }
        if (caret_line < lines.size() && !read_only && focal_object == this)
        {
            const WM_TEXT_EDIT_BOX_LINE& line = lines[caret_line];
            const INT_S16 first = shown_start(line);
            const INT_S32 caret_x =
                x + left_gap + (caret > first ? chars_width(first, (INT_S16)(caret - first)) : 0);
            const INT_S32 caret_y = top + (INT_S32)line_height * caret_line;
            s->draw_line((INT_S16)caret_x, (INT_S16)caret_y, (INT_S16)caret_x,
                         (INT_S16)(caret_y + font_height() - 1),
                         caret_colour.is_visible() ? caret_colour : COLOUR_BLACK, 1, 0);
        }
    }
    drawn_scroll = get_scroll();
    wm_restore_clip(*s, saved);
}

INT_U8 WM_TEXT_EDIT_BOX::write_out_text_file(FOLDER& folder, const char* name)
{
    if (name == nullptr || *name == 0)
        return 0;
    // A text that holds less than the file it came from would cut that file.
    if (!partial_file.empty() && partial_file == folder.get_path_string(name))
        return 0;
    // A name with folders is written in the last of them.
    FOLDER target = folder;
    const char* leaf = name;
    for (const char* slash; (slash = std::strchr(leaf, '/')) != nullptr; leaf = slash + 1)
        if (!target.move_down(std::string(leaf, slash).c_str()))
            return 0;
    std::string content = text.text ? text.text : "";
    if (file_line_end != "\n")
    {
        // A line break is the byte 10 alone: a wide run holds hexadecimal digits only.
        std::string ends;
        for (char c : content)
            if (c == '\n')
                ends += file_line_end;
            else
                ends += c;
        content.swap(ends);
    }
    FOLDER_REPLACEMENT replacement(target);
    FILE* stream = replacement.create(".tmp");
    if (stream == nullptr)
        return 0;
    TEXT_FILE file;
    // open_stream closes the stream itself when it fails; the replacement removes its file.
    if (!file.open_stream(stream, FILE_MODE_WRITE, 0, target, replacement.get_temp_name()))
        return 0;
    const bool written = file << content.c_str();
    const bool closed = file.close_stream() != 0;
    // The new file keeps the permission bits of the one it replaces.
    return written && closed && replacement.commit(leaf, replacement.target_mode(leaf)) ? 1 : 0;
}

INT_U8 WM_TEXT_EDIT_BOX::read_in_text_file(FOLDER& folder, const char* name, INT_U8 append)
{
    TEXT_FILE* file = folder.open_text_file(name, FILE_MODE_READ);
    if (file == nullptr)
        return teb_read_failed;
    std::string result = append ? text.text : "";
    // Characters of the text so far; reading stops once the text cannot take more.
    INT_S32 count = (INT_S32)wm_text_chars(result.c_str()).size();
    INT_S32 lines_read = 0;
    bool added_end = false; // the last "\n" stands for no line end of the file
    std::vector<char> line((size_t)READ_LINE_SZ + 1);
    while (count <= max_len && file->_read_file(line.data(), 1, (INT_S16)line.size()))
    {
        result += line.data();
        count += (INT_S32)wm_text_chars(line.data()).size();
        // A line longer than the buffer goes on in the next read.
        if (!file->line_continues())
        {
            result += "\n";
            ++count;
            ++lines_read;
            added_end = lines_read > file->cr_read + file->lf_read;
        }
    }
    const bool failed = file->read_failed();
    const bool cut = count - (added_end ? 1 : 0) > max_len;
    const bool replaced = file->replaced_read > 0;
    // Line ends are written back as the file had them, when it had one kind.
    const INT_S32 lone_cr = file->cr_read - file->cr_lf_read;
    std::string line_end = "\n";
    if (file->cr_lf_read > 0 && lone_cr == 0 && file->lf_read == 0)
        line_end = "\r\n";
    else if (lone_cr > 0 && file->cr_lf_read == 0 && file->lf_read == 0)
        line_end = "\r";
    FOLDER::close(file);
    // A name that opens but cannot be read (a folder) leaves the text as it was.
    if (failed)
        return teb_read_failed;
    file_line_end = line_end;
    partial_file = cut || replaced ? folder.get_path_string(name) : "";
    set_buffer(result.c_str());
    return cut || replaced ? teb_read_partly : teb_read_whole;
}

INT_S16 WM_TEXT_EDIT_BOX::get_line_count() const
{
    return (INT_S16)lines.size();
}

const WM_TEXT_EDIT_BOX_LINE* WM_TEXT_EDIT_BOX::get_line(INT_S16 n) const
{
    if (n < 0 || (size_t)n >= lines.size())
        return nullptr;
    return &lines[(size_t)n];
}

// ---- Private operations ------------------------------------------------------------------------

void WM_TEXT_EDIT_BOX::finish_setup(INT_S16 h)
{
    const INT_S16 minimum = height;
    height = h < minimum ? minimum : h;
    line_spacing = 0;
    drawn_scroll = 0;
    update_scrolling();
}

bool WM_TEXT_EDIT_BOX::wrap_is_current() const
{
    IMAGE* s = surface;
    return !lines.empty() && s == wrapped_surface &&
           width - left_gap - right_gap - 1 == wrapped_avail &&
           resolved_measure(font_id, s ? s->font_id : -1) == wrapped_font &&
           resolved_measure(font_x_sz, s ? s->font_x_sz : -1) == wrapped_x_sz &&
           resolved_measure(font_y_sz, s ? s->font_y_sz : -1) == wrapped_y_sz &&
           wrapped_text == (text.text ? text.text : "");
}

// Breaks the text into lines: at a line break, which opens the line after it, and where a line
// has grown to the room of the box: at its last space (the spaces stay on the line they end),
// else before the character that no longer fits, but never before a line's first character.
// Each character is measured once: a line's width is the sum of its characters' advances.
void WM_TEXT_EDIT_BOX::wrap_lines()
{
    IMAGE* s = surface;
    wrapped_text = text.text ? text.text : "";
    wrapped_chars = wm_text_chars(wrapped_text.c_str());
    wrapped_surface = s;
    wrapped_avail = width - left_gap - right_gap - 1;
    wrapped_font = resolved_measure(font_id, s ? s->font_id : -1);
    wrapped_x_sz = resolved_measure(font_x_sz, s ? s->font_x_sz : -1);
    wrapped_y_sz = resolved_measure(font_y_sz, s ? s->font_y_sz : -1);

    const CHARS& chars = wrapped_chars;
    const INT_S16 length = (INT_S16)chars.size();
    const INT_S32 avail = wrapped_avail;
    CHAR_WIDTHS widths(s, font_id, font_x_sz, font_y_sz);
    lines.clear();
    lines.push_back({0, length});
    INT_S32 line_width = 0; // of the current line's characters before i
    for (INT_S16 i = 0; i < length; ++i)
    {
        ++characters_laid_out;
        WM_TEXT_EDIT_BOX_LINE& current = lines.back();
        const bool line_break = chars[(size_t)i] == '\n';
        if (!line_break && line_width < avail)
        {
            line_width += widths.of(chars[(size_t)i]);
            continue;
        }
        if (!line_break)
        {
            INT_S16 space = i;
            while (space > current.start && chars[(size_t)space] != ' ')
                --space;
            // Without a space the line breaks inside the word, but never before its first
            // character (a box narrower than one character still moves on).
            if (space > current.start)
                i = space;
            else if (i == current.start)
                ++i;
            while (i < length && chars[(size_t)i] == ' ')
                ++i;
        }
        current.length = (INT_S16)(i - current.start);
        lines.push_back({i, (INT_S16)(length - i)});
        if (i >= length)
            break;
        // The line's first character is taken without a look at the room.
        line_width = widths.of(chars[(size_t)i]);
    }
    // A break at the very end leaves an empty last line; one made by skipping spaces does not.
    if (lines.size() > 1 && lines.back().start >= length && length > 0 &&
        chars[(size_t)(length - 1)] != '\n')
        lines.pop_back();
}

// The caret's line is the last that starts before it (a caret at a line's start ends the line
// before); its column counts from the line's start, after a line break that opens it.
void WM_TEXT_EDIT_BOX::place_caret()
{
    const auto after = std::lower_bound(
        lines.begin() + 1, lines.end(), caret,
        [](const WM_TEXT_EDIT_BOX_LINE& line, INT_S16 at) { return line.start < at; });
    caret_line = (INT_U16)(after - lines.begin() - 1);
    const INT_S16 start = lines[caret_line].start;
    const bool opened_by_break = caret_line > 0 && (size_t)start < wrapped_chars.size() &&
                                 wrapped_chars[(size_t)start] == '\n';
    const INT_S32 column = caret - start - (opened_by_break ? 1 : 0);
    caret_column = (INT_S16)(column > 0 ? column : 0);
}

INT_S32 WM_TEXT_EDIT_BOX::chars_width(INT_S16 first, INT_S16 count) const
{
    IMAGE* s = surface;
    if (s == nullptr || first < 0 || count <= 0 || (size_t)first >= wrapped_chars.size())
        return 0;
    characters_laid_out += (INT_U32)count;
    return s->get_string_width(font_id, font_x_sz, font_y_sz,
                               encode(wrapped_chars, (size_t)first, (size_t)count).c_str());
}

INT_S16 WM_TEXT_EDIT_BOX::shown_start(const WM_TEXT_EDIT_BOX_LINE& line) const
{
    if (line.length > 0 && line.start > 0 && (size_t)line.start < wrapped_chars.size() &&
        wrapped_chars[(size_t)line.start] == '\n')
        return (INT_S16)(line.start + 1);
    return line.start;
}

INT_S16 WM_TEXT_EDIT_BOX::shown_length(const WM_TEXT_EDIT_BOX_LINE& line) const
{
    return (INT_S16)(line.length - (shown_start(line) - line.start));
}

INT_S32 WM_TEXT_EDIT_BOX::get_scroll() const
{
    return scroll.get_long(scroll.value);
}

void WM_TEXT_EDIT_BOX::set_scroll(INT_S32 value)
{
    scroll.set(scroll.value, value);
}

void WM_TEXT_EDIT_BOX::move_to_line(INT_S16 n, INT_S16 column)
{
    const WM_TEXT_EDIT_BOX_LINE& line = lines[(size_t)n];
    const INT_S16 length = shown_length(line);
    caret = (INT_S16)(shown_start(line) + (column < length ? column : length));
    caret_line = (INT_U16)n;
}

WM_MESG WM_TEXT_EDIT_BOX::handle_line_feed()
{
    if (KEYBOARD::buffer_index < 0 || KEYBOARD::buffer == nullptr || KEYBOARD::buffer[0] != 10)
        return WM_MESG_NONE;
    KEYBOARD::get_char();
    if ((filter && !filter(10)) || get_length() >= max_len)
        return WM_MESG_NONE;
    CHARS chars = wm_text_chars(text.text);
    const INT_S16 at = caret > (INT_S16)chars.size() ? (INT_S16)chars.size() : caret;
    chars.insert(chars.begin() + at, (INT_U16)'\n');
    // Through the single-line setter, which keeps the caret at the end: put it back behind the
    // new line break.
    WM_TEXT_EDIT::set_buffer(encode(chars, 0, chars.size()).c_str());
    caret = (INT_S16)(at + 1);
    update_scrolling();
    if ((caret_line + 2) * line_height - get_scroll() > visible_height)
        set_scroll(get_scroll() + line_height);
    WM_MESG result = WM_MESG_NONE;
    if (report_changes && callback)
    {
        SOUND_BUFFER* sound = action_sound;
        if (sound && sound->loaded)
            sound->platform_play();
        result = callback(this, user_data, user_data2);
    }
    request_draw(0);
    return result;
}

void WM_TEXT_EDIT_BOX::handle_line_keys()
{
    const INT_S32 code = KEYBOARD::code;
    const INT_S16 last = (INT_S16)(lines.size() - 1);
    const INT_S16 lines_per_page = line_height > 0 ? (INT_S16)(visible_height / line_height) : 1;
    const WM_TEXT_EDIT_BOX_LINE& current = lines[caret_line];
    const INT_S16 column = (INT_S16)(caret - shown_start(current));
    switch (code)
    {
    case KEY_HOME:
        if (KEYBOARD::command_down())
        {
            caret = 0;
            set_scroll(0);
        }
        else
            caret = shown_start(current);
        break;
    case KEY_END:
        if (KEYBOARD::command_down())
        {
            caret = get_length();
            set_scroll(scroll.get_long(scroll.max));
        }
        else
            caret = (INT_S16)(current.start + current.length);
        break;
    case KEY_UP:
        if (caret_line > 0)
        {
            while (get_scroll() > 0 && (caret_line - 1) * line_height < get_scroll())
                set_scroll(get_scroll() - line_height);
            move_to_line((INT_S16)(caret_line - 1), column);
        }
        break;
    case KEY_DOWN:
        if (caret_line < last)
        {
            while ((caret_line + 2) * line_height - get_scroll() > visible_height &&
                   get_scroll() < scroll.get_long(scroll.max))
                set_scroll(get_scroll() + line_height);
            move_to_line((INT_S16)(caret_line + 1), column);
        }
        break;
    case KEY_PAGE_UP:
    {
        INT_S16 n = (INT_S16)(caret_line - lines_per_page);
        if (n < 0)
            n = 0;
        while (get_scroll() > 0 && (n - 1) * line_height < get_scroll())
            set_scroll(get_scroll() - line_height);
        move_to_line(n, 0);
        break;
    }
    case KEY_PAGE_DOWN:
    {
        INT_S16 n = (INT_S16)(caret_line + lines_per_page);
        if (n > last)
            n = last;
        while ((n + 2) * line_height - get_scroll() > visible_height &&
               get_scroll() < scroll.get_long(scroll.max))
            set_scroll(get_scroll() + line_height);
        move_to_line(n, 0);
        break;
    }
    default: return;
    }
    KEYBOARD::get_code();
    request_draw(0);
}
