// Text lines on an IMAGE: measuring, drawing one line with colour markup,
// backgrounds, underline and reflection, the three effects, and the printf forms.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "font.h"
#include "image.h"
#include "image_blend.h"
#include "image_text_walk.h"
#include "velk_error.h"

// ---------------------------------------------------------------------------
// Effect settings

INT_S16 IMAGE::shadow_x_offset = 2;
// These settings are static, so a change applies to the effects of all images.
INT_S16 IMAGE::shadow_y_offset = 2;
// Only the low 8 bits are used, as the alpha of the black shadow copy.
INT_S16 IMAGE::shadow_alpha = 50;
INT_S16 IMAGE::inset_x_offset = 1;
INT_S16 IMAGE::inset_y_offset = 1;
// Used the same way for the black or white copy behind inset text.
INT_S16 IMAGE::inset_alpha = 100;
INT_S16 IMAGE::chiseled_x_offset = 1;
INT_S16 IMAGE::chiseled_y_offset = 1;
// Added to a pixel's lightness, which runs from 0 to 1. Setting this or the dark value to 0 would
// not switch its pass off: render_string takes a lightness of 0 as the order to draw in the text
// colour.
FLOAT_64 IMAGE::chiseled_light_blend_value = 0.15;
FLOAT_64 IMAGE::chiseled_dark_blend_value = -0.1;

// ---------------------------------------------------------------------------
// Static helpers

static const INT_S32 draw_text_buffer_sz = 5120;

static bool drawable(const IMAGE& image)
{
    return image.drawing_enabled && image.active_x1 != -1 && image.active_x2 != -1 &&
           image.active_y1 != -1 && image.active_y2 != -1;
}

// Font and sizes of a text call: -1 takes the image's defaults, and a slot
// without a font falls back on the default font. False when no font is usable.
static bool resolve_font(const IMAGE& image, INT_S8& font, INT_S16& x_sz, INT_S16& y_sz)
{
    // The arguments are references, so the caller goes on with the resolved values. Sizes are not
    // checked here, which is why callers test them afterwards.
    if (font == -1)
        font = image.font_id;
    if (x_sz == -1)
        x_sz = image.font_x_sz;
    if (y_sz == -1)
        y_sz = image.font_y_sz;
    if (!IMAGE::is_font_valid(font))
        font = IMAGE_DEFAULT_FONT;
    return IMAGE::is_font_valid(font);
}

// Adds lightness to a pixel by way of its alpha-hue-saturation-lightness form.
static inline INT_U32 lighten(INT_U32 pixel, FLOAT_64 amount)
{
    // The sum is held within 0 to 1 before converting back: a lightness of 0.95 raised by 0.15
    // becomes 1.
    COLOUR colour(pixel);
    FLOAT_64 a, h, s, l;
    colour.get_ahsl(a, h, s, l);
    l += amount;
    if (l < 0)
        l = 0;
    if (l > 1)
        l = 1;
    colour.set_ahsl(a, h, s, l);
    // The round trip through fractions may lose a step of alpha: keep the pixel's own.
    return (pixel & 0xFF000000u) | (colour.colour & 0xFFFFFFu);
}

// How glyph coverage becomes pixels in one pass of a line.
struct GLYPH_PEN
{
    COLOUR fg;
    // Taken from the starting text colour. A colour change in the markup replaces fg but leaves
    // this as it was, so the whole line keeps one opacity.
    INT_U32 text_alpha;
    // The coverage value that counts as full; render_string puts 255 here when the font slot holds
    // 0.
    INT_U32 max_coverage;
    // When not 0, pixels already in the image are lightened or darkened by this much and fg is
    // ignored.
    FLOAT_64 lightness;
};

// Draws n coverage values into the row py from column x on; every pixel lies
// in the active area. A reflected row fades: its alpha (or lightness) is
// multiplied by fade and divided by fade_div and by 3.
static void draw_coverage_row(IMAGE& image, INT_S32 x, INT_S32 py, const INT_U8* coverage,
                              INT_S32 n, const GLYPH_PEN& pen, INT_S32 fade, INT_S32 fade_div)
{
    INT_U32* dst = &image.pixels[(py - image.y_origin) * image.pitch + (x - image.x_origin)].colour;
    if (pen.lightness != 0)
    {
        for (INT_S32 i = 0; i < n; i++)
        {
            const INT_U32 c = coverage[i];
            FLOAT_64 amount =
                c == pen.max_coverage ? pen.lightness : c * pen.lightness / pen.max_coverage;
            // A fade_div of 0 marks an ordinary row, so this also guards the division.
            if (fade_div)
                amount = amount * fade / fade_div / 3;
            dst[i] = lighten(dst[i], amount);
        }
        return;
    }
    const INT_U32 threshold = COLOUR::alpha_solid_threshold, fg = pen.fg.colour;
    // When the alpha equals full coverage, scaling would change nothing and is skipped.
    const bool plain = pen.text_alpha == pen.max_coverage;
    for (INT_S32 i = 0; i < n; i++)
    {
        const INT_U32 c = coverage[i];
        if (c == 0)
            continue;
        // Coverage scaled by the text's alpha: coverage 100 of 255 with alpha 128 gives 50.
        INT_U32 v = plain ? c : c * pen.text_alpha / pen.max_coverage;
        if (fade_div)
            v = (INT_U32)((INT_S32)v * fade / fade_div / 3);
        if (v == 0)
            continue;
        // From the threshold up the pixel is overwritten with fg, alpha byte included; below it
        // the two are mixed.
        dst[i] = v < threshold ? image_blend::mix(fg, dst[i], v) : fg;
    }
}

// ---------------------------------------------------------------------------
// Measuring

INT_S32 IMAGE::get_string_width(INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, const char* text,
                                INT_S32 len, INT_U8 hex)
{
    if (!text)
        return 0;
    // With no usable font or size the result is the number of bytes, markup included, and not a
    // width in pixels.
    if (!resolve_font(*this, font, x_sz, y_sz) || x_sz <= 0 || y_sz <= 0)
        return (INT_S32)strlen(text);
    INT_S32 width = 0;
    const char* p = text;
    // A negative len never reaches 0, so the text is then measured to its end. A positive one
    // counts characters and passes over colour markup for free.
    while (len != 0)
    {
        TEXT_ITEM item = next_text_item(p, hex);
        if (item.kind == TEXT_ITEM_END)
            break;
        if (item.kind != TEXT_ITEM_CHAR)
            continue;
        const IMAGE_FONT_GLYPH* glyph = get_font_glyph(font, item.code, x_sz - 1, y_sz - 1);
        // A missing glyph adds no width but still uses up one of len and the walk goes on, whereas
        // render_string stops at it.
        if (glyph)
            width += glyph->advance;
        if (len > 0)
            len--;
    }
    return width;
}

// ---------------------------------------------------------------------------
// One line

void IMAGE::render_string(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, COLOUR line,
                          FLOAT_64 lightness, INT_S8 font, INT_S16 x_sz, INT_S16 y_sz,
                          const char* text, INT_S32 len, INT_U8 hex, INT_S16 reflect)
{
    if (!drawable(*this) || !text || !*text || len == 0)
        return;
    if (!resolve_font(*this, font, x_sz, y_sz) || x_sz < 1 || y_sz < 1)
        return;
    if (!pixels)
        display_error(ERROR_GRAPHICS_NOT_OPEN);
    const IMAGE_FONT* slot = get_font_slot(font);
    // Kept so that markup asking for a restore returns to the colours the call began with.
    const COLOUR start_fg = fg, start_bg = bg;
    GLYPH_PEN pen = {fg, fg.get_alpha(), slot->max_coverage ? slot->max_coverage : 255u, lightness};
    bool bg_visible = bg.get_alpha() != 0;
    const bool line_visible = line.get_alpha() != 0;
    INT_S32 d = 0; // the descender in pixels, negative below the baseline
    INT_S32 pen_x = x;

    const char* p = text;
    // The line also ends once the pen reaches the image's right edge, since later characters would
    // start beyond it.
    while (len != 0 && pen_x < width)
    {
        TEXT_ITEM item = next_text_item(p, hex);
        if (item.kind == TEXT_ITEM_END)
            break;
        if (item.kind == TEXT_ITEM_TEXT_COLOUR)
        {
            // The pen's alpha stays that of the starting colour; a background change below does
            // bring its own alpha.
            pen.fg = item.restore ? start_fg : item.colour;
            continue;
        }
        if (item.kind == TEXT_ITEM_BACK_COLOUR)
        {
            bg = item.restore ? start_bg : item.colour;
            bg_visible = bg.get_alpha() != 0;
            continue;
        }
        if (item.kind != TEXT_ITEM_CHAR)
            continue;

        const IMAGE_FONT_GLYPH* glyph = get_font_glyph(font, item.code, x_sz - 1, y_sz - 1);
        if (!glyph)
            break;
        // Worked out once, from the first glyph with a face height, so the characters share one
        // baseline. A descender of -4 in a face of 20 at size 16 gives -3, and with y = 100 the
        // base is 113.
        if (d == 0 && glyph->face_height != 0)
            d = glyph->face_descender * y_sz / glyph->face_height;
        const INT_S32 advance = glyph->advance;
        // The order matters: background first, then underline, then the glyph over both.
        if (bg_visible)
            fill_rect((INT_S16)pen_x, y, (INT_S16)(pen_x + advance), (INT_S16)(y + y_sz), bg, 1);
        const INT_S32 base = y + y_sz + d;
        // The segment stops one column short of the next character, so neighbouring segments do
        // not share a column.
        if (line_visible && advance > 0)
            draw_line((INT_S16)pen_x, (INT_S16)base, (INT_S16)(pen_x + advance - 1), (INT_S16)base,
                      line, 1, 1);

        // Every glyph pixel is clipped to the active area, which lies inside the image.
        const INT_S32 left = pen_x + glyph->left, top = base - glyph->top - 1;
        const INT_S32 cols = glyph->width, rows = glyph->rows;
        if (cols > 0 && rows > 0 && left <= active_x2 && top <= active_y2 &&
            left + cols > active_x1 && top + rows > active_y1)
        {
            // c1 and c2 are the first and last visible glyph columns: a glyph starting 3 pixels
            // left of the active area has c1 = 3. The same offset is added to the target and to
            // the coverage pointer, which keeps them in step.
            const INT_S32 c1 = left < active_x1 ? active_x1 - left : 0;
            const INT_S32 c2 = left + cols - 1 > active_x2 ? active_x2 - left : cols - 1;
            // The character's box, and the glyph's own pixels where they reach beyond it.
            mark_dirty_area((INT_S16)pen_x, y, (INT_S16)(pen_x + advance), (INT_S16)(y + y_sz));
            mark_dirty_area((INT_S16)(left + c1), (INT_S16)(top > active_y1 ? top : active_y1),
                            (INT_S16)(left + c2),
                            (INT_S16)(top + rows - 1 < active_y2 ? top + rows - 1 : active_y2));
            for (INT_S32 r = 0; r < rows; r++)
            {
                const INT_S32 py = top + r;
                // draw_coverage_row does not clip, so hidden rows have to be dropped here.
                if (py < active_y1 || py > active_y2)
                    continue;
                const INT_U8* coverage = glyph->bitmap + r * glyph->pitch;
                draw_coverage_row(*this, left + c1, py, coverage + c1, c2 - c1 + 1, pen, 0, 0);
            }

            if (reflect != -1)
            {
                INT_S32 gap = reflect;
                if (rows - glyph->top < -d)
                    gap -= 2 * d;
                mark_dirty_area((INT_S16)pen_x, (INT_S16)(y + y_sz), (INT_S16)(pen_x + advance),
                                (INT_S16)(y + 2 * y_sz));
                const INT_S32 first = top + rows + gap, last = top + 2 * rows - 1 + gap;
                if (first <= active_y2 && last >= active_y1)
                    mark_dirty_area(
                        (INT_S16)(left + c1), (INT_S16)(first > active_y1 ? first : active_y1),
                        (INT_S16)(left + c2), (INT_S16)(last < active_y2 ? last : active_y2));
                for (INT_S32 l = rows; l < 2 * rows; l++)
                {
                    const INT_S32 py = top + l + gap;
                    if (py < active_y1 || py > active_y2)
                        continue;
                    // Rows are read from the bottom up: l = rows reads the last row and l = 2 *
                    // rows - 1 the first. The fade falls from rows to 1, so for 12 rows an opacity
                    // of 240 becomes 80 next to the letter and 6 at the far end.
                    const INT_U8* coverage = glyph->bitmap + (2 * rows - 1 - l) * glyph->pitch;
                    draw_coverage_row(*this, left + c1, py, coverage + c1, c2 - c1 + 1, pen,
                                      2 * rows - l, rows);
                }
            }
        }
        pen_x += advance;
        if (len > 0)
            len--;
    }
}

// ---------------------------------------------------------------------------
// Effects

void IMAGE::process_and_render_string(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, COLOUR line,
                                      INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, const char* text,
                                      INT_S16 flags, INT_S32 len, INT_U8 hex)
{
    if (!drawable(*this))
        return;
    // Resolved before the passes so that they share one font and size; the offsets of an effect
    // would not line up otherwise.
    if (!resolve_font(*this, font, x_sz, y_sz) || x_sz < 1 || y_sz < 1)
        return;
    // Reflection combines with any effect. The effects exclude one another: shadow is tested
    // first, then inset, then chiseled.
    const INT_S16 reflect = (flags & IMAGE_TEXT_REFLECT) ? 1 : -1;

    if (flags & IMAGE_TEXT_SHADOW)
    {
        const COLOUR shadow(((INT_U32)(shadow_alpha & 0xFF) << 24) | 0x000000u);
        render_string((INT_S16)(x + shadow_x_offset), (INT_S16)(y + shadow_y_offset), shadow, bg,
                      line, 0, font, x_sz, y_sz, text, len, hex, reflect);
        // Background and underline went down with the shadow pass. A second background here would
        // cover the shadow just drawn.
        render_string(x, y, fg, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 0, font, x_sz, y_sz, text, len,
                      hex, reflect);
    }
    else if (flags & IMAGE_TEXT_INSET)
    {
        FLOAT_64 a, h, s, l;
        fg.get_ahsl(a, h, s, l);
        const INT_U32 alpha = (INT_U32)(inset_alpha & 0xFF) << 24;
        // Light text gets a black copy up and to the left, other text a white one down and to the
        // right. The copy comes first so that the text lies over it. No background is drawn in
        // this branch.
        if (l > 0.5)
            render_string((INT_S16)(x - inset_x_offset), (INT_S16)(y - inset_y_offset),
                          COLOUR(alpha), COLOUR_INVISIBLE, COLOUR_INVISIBLE, 0, font, x_sz, y_sz,
                          text, len, hex, reflect);
        else
            render_string((INT_S16)(x + inset_x_offset), (INT_S16)(y + inset_y_offset),
                          COLOUR(alpha | 0xFFFFFFu), COLOUR_INVISIBLE, COLOUR_INVISIBLE, 0, font,
                          x_sz, y_sz, text, len, hex, reflect);
        render_string(x, y, fg, COLOUR_INVISIBLE, line, 0, font, x_sz, y_sz, text, len, hex,
                      reflect);
    }
    else if (flags & IMAGE_TEXT_CHISELED)
    {
        // Both passes shift the lightness of what is already in the image, so the text colour does
        // not show while the two values are not 0. The lightened copy goes first, and the darkened
        // one then works on top of it where they overlap.
        render_string((INT_S16)(x + chiseled_x_offset), (INT_S16)(y + chiseled_y_offset), fg,
                      COLOUR_INVISIBLE, COLOUR_INVISIBLE, chiseled_light_blend_value, font, x_sz,
                      y_sz, text, len, hex, reflect);
        render_string(x, y, fg, COLOUR_INVISIBLE, line, chiseled_dark_blend_value, font, x_sz, y_sz,
                      text, len, hex, reflect);
    }
    else
    {
        render_string(x, y, fg, bg, line, 0, font, x_sz, y_sz, text, len, hex, reflect);
    }
}

// ---------------------------------------------------------------------------
// Short forms

void IMAGE::draw_string(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, const char* text, INT_S16 flags,
                        INT_S32 len)
{
    // The image's own font and sizes are used, with no underline. A negative len draws the whole
    // text.
    process_and_render_string(x, y, fg, bg, COLOUR_INVISIBLE, font_id, font_x_sz, font_y_sz, text,
                              flags, len, 0);
}

void IMAGE::draw_char(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, COLOUR line, INT_S8 font,
                      INT_S16 x_sz, INT_S16 y_sz, char c, INT_S16 flags)
{
    // One buffer serves all calls and is overwritten each time. A c of 0 makes an empty string,
    // for which render_string draws nothing.
    static char one[2];
    one[0] = c;
    one[1] = 0;
    process_and_render_string(x, y, fg, bg, line, font, x_sz, y_sz, one, flags, -1, 0);
}

void IMAGE::draw_text(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, COLOUR line, INT_S8 font,
                      INT_S16 x_sz, INT_S16 y_sz, const char* format, ...)
{
    if (!format)
        return;
    char buffer[draw_text_buffer_sz];
    va_list args;
    va_start(args, format);
    // Output is cut to fit the buffer, at most 5119 characters and the closing zero. The finished
    // text is then drawn without effects or reflection.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    process_and_render_string(x, y, fg, bg, line, font, x_sz, y_sz, buffer, 0, -1, 0);
}

void IMAGE::draw_text(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, INT_S8 font, INT_S16 x_sz,
                      INT_S16 y_sz, const char* format, ...)
{
    if (!format)
        return;
    char buffer[draw_text_buffer_sz];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // This form differs from the one above in having no underline: an invisible line colour makes
    // render_string skip it.
    process_and_render_string(x, y, fg, bg, COLOUR_INVISIBLE, font, x_sz, y_sz, buffer, 0, -1, 0);
}

void IMAGE::draw_text(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, const char* format, ...)
{
    if (!format)
        return;
    char buffer[draw_text_buffer_sz];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Font and sizes come from the image at the time of the call, so a later change of its
    // defaults leaves text already drawn as it is.
    process_and_render_string(x, y, fg, bg, COLOUR_INVISIBLE, font_id, font_x_sz, font_y_sz, buffer,
                              0, -1, 0);
}
