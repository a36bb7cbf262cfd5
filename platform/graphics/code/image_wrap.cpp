// Word-wrapped text in a box: lines broken at blanks, tabs, hyphens and
// newlines, long words hyphenated, the last line cut with "...", then aligned.
#include "font.h"
#include "image.h"
#include "image_text_walk.h"

// ---------------------------------------------------------------------------
// Types

static const INT_S32 max_wrap_lines = 256;

enum : INT_U8
{
    WRAP_LINE_HEX = 0x01,     // the line starts inside a wide-character run
    WRAP_LINE_HYPHEN = 0x02,  // a "-" follows the line
    WRAP_LINE_ELLIPSIS = 0x04 // "..." follows the line
};

struct WRAP_LINE
{
    INT_S32 start; // byte offset into the text
    INT_S32 count; // characters to draw; -1 the rest of the text
    INT_S32 width;
    INT_U8 flags;
};

// Where a line broken at a character ends and the next one starts.
struct WRAP_BREAK
{
    INT_S32 count, width;
    INT_S32 next_start;
    INT_U8 next_hex;
};

// ---------------------------------------------------------------------------
// Static helpers

static INT_S32 char_width(INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, INT_U32 code)
{
    const IMAGE_FONT_GLYPH* glyph = get_font_glyph(font, code, x_sz - 1, y_sz - 1);
    return glyph ? glyph->advance : 0;
}

static bool is_blank(INT_U32 code)
{
    return code == ' ' || code == '\t';
}

// Finds where a full line breaks: at its last blank, tab, "-" or "/" after the first
// character (a blank moves to the next line, a "-" or "/" stays; within a path, only a
// "/"), else at the last character boundary that leaves room for a hyphen. Returns false when there is
// neither, and the line then ends before the character that did not fit.
static bool find_break(const char* text, const WRAP_LINE& line, INT_S8 font, INT_S16 x_sz,
                       INT_S16 y_sz, INT_S32 box_width, INT_S32 hyphen_width, WRAP_BREAK& result,
                       INT_U8& hyphenated)
{
    const char* p = text + line.start;
    INT_U8 hex = line.flags & WRAP_LINE_HEX;
    INT_S32 before = 0; // width of the characters ahead of the current one
    bool have_break = false, have_hyphen = false, have_slash = false;
    WRAP_BREAK hyphen_point = {0, 0, 0, 0}, slash_point = {0, 0, 0, 0};
    INT_S32 last_blank = -1, last_slash = -1;
    bool after_blank = false; // the previous character was a blank
    for (INT_S32 j = 0; j < line.count;)
    {
        const char* at = p;
        const INT_U8 hex_at = hex;
        TEXT_ITEM item = next_text_item(p, hex);
        if (item.kind == TEXT_ITEM_END)
            break;
        if (item.kind != TEXT_ITEM_CHAR)
            continue;
        const INT_S32 w = char_width(font, x_sz, y_sz, item.code);
        if (j > 0)
        {
            // A "/" that begins a path (after a blank) stays with the name after it.
            if (item.code == '-' || (item.code == '/' && !after_blank))
            {
                result = {j + 1, before + w, (INT_S32)(p - text), hex};
                have_break = true;
                if (item.code == '/')
                {
                    slash_point = result;
                    have_slash = true;
                    last_slash = j;
                }
            }
            else if (is_blank(item.code))
            {
                result = {j, before, (INT_S32)(at - text), hex_at};
                have_break = true;
                last_blank = j;
            }
            else if (before + hyphen_width < box_width)
            {
                hyphen_point = {j, before, (INT_S32)(at - text), hex_at};
                have_hyphen = true;
            }
        }
        after_blank = is_blank(item.code);
        before += w;
        j++;
    }
    hyphenated = 0;
    // In a path (a "/" since the last blank) the line breaks after a folder's "/", never at a
    // "-" inside a name.
    if (have_slash && last_slash > last_blank)
    {
        result = slash_point;
        return true;
    }
    if (have_break)
        return true;
    if (!have_hyphen)
        return false;
    result = hyphen_point;
    hyphenated = 1;
    return true;
}

// ---------------------------------------------------------------------------
// Public operations

void IMAGE::draw_string(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR fg, COLOUR bg,
                        COLOUR line, INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, const char* text,
                        INT_S16 flags)
{
    if (!text || !*text)
        return;
    // Sizes are taken as given here: a box needs a real line height.
    if (font == -1)
        font = font_id;
    if (!is_font_valid(font))
        font = IMAGE_DEFAULT_FONT;
    if (!is_font_valid(font) || x_sz < 1 || y_sz < 1)
        return;

    mark_dirty_area(x1, y1, x2, y2);
    INT_S32 limit = (y2 - y1 + 1) / y_sz;
    if (limit > max_wrap_lines)
        limit = max_wrap_lines;
    if (limit < 1)
        limit = 1;
    const INT_S32 box_width = x2 - x1 + 1;
    const INT_S32 ellipsis_width = get_string_width(font, x_sz, y_sz, "...", -1, 0);
    INT_S32 hyphen_width = -1;

    WRAP_LINE lines[max_wrap_lines];
    INT_S32 i = 0;
    lines[0] = {0, 0, 0, 0};
    const char* p = text;
    INT_U8 hex = 0;
    for (;;)
    {
        const char* at = p;
        const INT_U8 hex_at = hex;
        TEXT_ITEM item = next_text_item(p, hex);
        if (item.kind == TEXT_ITEM_END)
            break;
        if (item.kind != TEXT_ITEM_CHAR)
            continue;
        WRAP_LINE& current = lines[i];

        if (item.code == '\n')
        {
            if (++i >= limit)
                break;
            lines[i] = {(INT_S32)(p - text), 0, 0, (INT_U8)(hex ? WRAP_LINE_HEX : 0)};
            continue;
        }
        if (is_blank(item.code) && current.count == 0)
        {
            current.start = (INT_S32)(p - text);
            current.flags = hex ? WRAP_LINE_HEX : 0;
            continue;
        }
        const INT_S32 w = char_width(font, x_sz, y_sz, item.code);
        if (i == limit - 1 && current.width + w + ellipsis_width > box_width)
        {
            const INT_S32 rest = get_string_width(font, x_sz, y_sz, at, -1, hex_at);
            if (current.width + rest > box_width)
            {
                current.flags |= WRAP_LINE_ELLIPSIS;
            }
            else
            {
                current.count = -1;
                current.width += rest;
            }
            break;
        }
        // A character wider than the whole box still takes a line of its own, so
        // that the layout always moves on.
        if (current.width + w < box_width || current.count == 0)
        {
            current.count++;
            current.width += w;
            continue;
        }

        if (hyphen_width < 0)
            hyphen_width = get_string_width(font, x_sz, y_sz, "-", -1, 0);
        WRAP_BREAK cut;
        INT_U8 hyphenated;
        if (!find_break(text, current, font, x_sz, y_sz, box_width, hyphen_width, cut, hyphenated))
            cut = {current.count, current.width, (INT_S32)(at - text), hex_at};
        current.count = cut.count;
        current.width = cut.width;
        if (hyphenated)
            current.flags |= WRAP_LINE_HYPHEN;
        if (++i >= limit)
            break;
        lines[i] = {cut.next_start, 0, 0, (INT_U8)(cut.next_hex ? WRAP_LINE_HEX : 0)};
        p = text + cut.next_start;
        hex = cut.next_hex;
    }
    const INT_S32 n = i + (i < limit && lines[i].count != 0 ? 1 : 0);
    if (hyphen_width < 0)
        hyphen_width = get_string_width(font, x_sz, y_sz, "-", -1, 0);

    for (INT_S32 j = 0; j < n; j++)
    {
        const WRAP_LINE& l = lines[j];
        const INT_S32 tail = (l.flags & WRAP_LINE_ELLIPSIS) ? ellipsis_width
                             : (l.flags & WRAP_LINE_HYPHEN) ? hyphen_width
                                                            : 0;
        INT_S32 x, y;
        if (flags & IMAGE_TEXT_LEFT_JUSTIFY)
            x = x1;
        else if (flags & IMAGE_TEXT_RIGHT_JUSTIFY)
            x = x2 - l.width - tail;
        else
            x = x1 + (x2 - x1 - l.width + 1) / 2 - tail / 2;
        if (flags & IMAGE_TEXT_TOP_ALIGN)
            y = y1 + y_sz * j;
        else if (flags & IMAGE_TEXT_BOTTOM_ALIGN)
            y = y2 - y_sz * (n - j);
        else
            y = y1 + (y2 - y1 - y_sz * n + 1) / 2 + y_sz * j;
        process_and_render_string((INT_S16)x, (INT_S16)y, fg, bg, line, font, x_sz, y_sz,
                                  text + l.start, flags, l.count,
                                  (INT_U8)(l.flags & WRAP_LINE_HEX));
        const char* tail_text = (l.flags & WRAP_LINE_ELLIPSIS) ? "..."
                                : (l.flags & WRAP_LINE_HYPHEN) ? "-"
                                                               : nullptr;
        if (tail_text)
            process_and_render_string((INT_S16)(x + l.width), (INT_S16)y, fg, bg, line, font, x_sz,
                                      y_sz, tail_text, flags, -1, 0);
    }
}
