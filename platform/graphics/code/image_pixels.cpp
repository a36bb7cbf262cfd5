// IMAGE pixel operations (tinting, tri-alpha composition, grey, colour and alpha rewriting) and
// the export of the whole image into a presentation buffer.
#include "image.h"

#include <cstring>

namespace {

// Applies op to every pixel of the active area clipped to the image, after marking that area
// dirty. These operations ignore drawing_enabled: they prepare images rather than draw.
template <typename OP>
void for_each_active_pixel(IMAGE& image, OP op)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr)
        return;
    // One negative edge turns the whole operation off, even if the rest of the active area would
    // overlap the image.
    if (image.active_x1 < 0 || image.active_x2 < 0 || image.active_y1 < 0 || image.active_y2 < 0)
        return;
    // Far edges are inclusive and share the origin's coordinates: x_origin 10 with width 5 gives
    // right 14.
    const int right = image.x_origin + image.width - 1, bottom = image.y_origin + image.height - 1;
    const int x1 = image.active_x1 > image.x_origin ? image.active_x1 : image.x_origin;
    const int y1 = image.active_y1 > image.y_origin ? image.active_y1 : image.y_origin;
    const int x2 = image.active_x2 < right ? image.active_x2 : right;
    const int y2 = image.active_y2 < bottom ? image.active_y2 : bottom;
    if (x1 > x2 || y1 > y2)
        return;
    // The whole clipped rectangle is marked, even if op then leaves each pixel as it was, as a
    // colour replacement without matches does.
    image.mark_dirty_area((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2);
    // Subtracting the origin turns shared coordinates into buffer positions: with x_origin 10, an
    // x1 of 12 is column 2. Pitch counts pixels, not bytes.
    COLOUR* row =
        image.pixels + (ptrdiff_t)(y1 - image.y_origin) * image.pitch + (x1 - image.x_origin);
    const int w = x2 - x1 + 1;
    for (int y = y1; y <= y2; y++, row += image.pitch)
        for (int x = 0; x < w; x++)
            op(row[x]);
}

} // namespace

void IMAGE::recolour(COLOUR colour)
{
    for_each_active_pixel(*this, [colour](COLOUR& p) { p.recolour(colour); });
}

void IMAGE::set_trialpha_colours(COLOUR c1, COLOUR c2, COLOUR c3, INT_U8 keep_alpha)
{
    for_each_active_pixel(*this, [=](COLOUR& p) {
        // Read first, because the call below works on this same pixel and may change its alpha.
        const INT_U32 mask_alpha = p.get_alpha();
        p.set_trialpha_colour(c1, c2, c3);
        // The composed alpha is scaled by the earlier one: 128 with a mask of 128 gives 128 * 128
        // / 255 = 64, and a mask of 0 stays invisible.
        if (keep_alpha)
            p = (p & 0x00FFFFFFu) | ((p.get_alpha() * mask_alpha / 255) << 24);
    });
}

void IMAGE::make_grey()
{
    for_each_active_pixel(*this, [](COLOUR& p) { p = COLOUR::greyed(p); });
}

void IMAGE::replace_colour(COLOUR from, COLOUR to, INT_U8 rgb_only)
{
    if (rgb_only)
    {
        // The alpha of both arguments is dropped and a matching pixel keeps its own: with from
        // 0xFF112233 and to 0x00445566, 0x80112233 becomes 0x80445566.
        const INT_U32 from_rgb = from & 0x00FFFFFFu, to_rgb = to & 0x00FFFFFFu;
        for_each_active_pixel(*this, [=](COLOUR& p) {
            if ((p & 0x00FFFFFFu) == from_rgb)
                p = (p & 0xFF000000u) | to_rgb;
        });
    }
    else
    {
        // Here alpha takes part in the match, so a pixel with the same RGB but another alpha is
        // left alone.
        for_each_active_pixel(*this, [=](COLOUR& p) {
            if (p == from)
                p = to;
        });
    }
}

void IMAGE::replace_transparent(COLOUR colour, INT_U8 threshold)
{
    for_each_active_pixel(*this, [=](COLOUR& p) {
        // The threshold is inclusive: 0 replaces just the fully transparent pixels, 255 replaces
        // all of them. The new value brings its own alpha.
        if (p.get_alpha() <= threshold)
            p = colour;
    });
}

void IMAGE::realpha(INT_U8 alpha, INT_U8 multiply, INT_U8 only_visible)
{
    const INT_U32 a = alpha;
    // Multiply takes precedence over only_visible, and needs no such test since 0 stays 0. Alpha
    // 200 times 128 gives 25600 / 255 = 100.
    if (multiply)
        for_each_active_pixel(
            *this, [a](COLOUR& p) { p = (p & 0x00FFFFFFu) | ((p.get_alpha() * a / 255) << 24); });
    else if (only_visible)
        for_each_active_pixel(*this, [a](COLOUR& p) {
            if (p.get_alpha() != 0)
                p = (p & 0x00FFFFFFu) | (a << 24);
        });
    else
        for_each_active_pixel(*this, [a](COLOUR& p) { p = (p & 0x00FFFFFFu) | (a << 24); });
}

void IMAGE::get_opengl_format_buffer(void* buffer, INT_S16 buffer_width, INT_S8 direction,
                                     INT_S8 format, INT_U8 transpose)
{
    if (buffer == nullptr || pixels == nullptr || width <= 0 || height <= 0)
        return;
    // Buffer rows are image rows, or with transpose image columns read bottom-up.
    const int rows = transpose ? width : height;
    const int row_length = transpose ? height : width;
    // Distance between buffer rows in output elements, with -1 selecting the image width. A
    // distance shorter than a row is refused because rows would overlap.
    const ptrdiff_t units = buffer_width == -1 ? width : buffer_width;
    if (units < row_length)
        return;

    for (int r = 0; r < rows; r++)
    {
        // Direction -1 stores the rows in reverse, so of three rows the first lands in buffer row
        // 2; other values keep the order.
        const int buffer_row = direction == -1 ? rows - 1 - r : r;
        const COLOUR* p;
        ptrdiff_t step;
        if (transpose)
        {
            p = pixels + (ptrdiff_t)(height - 1) * pitch + r;
            step = -(ptrdiff_t)pitch;
        }
        else
        {
            p = pixels + (ptrdiff_t)r * pitch;
            step = 1;
        }
        if (format == 2)
        {
            // Elements are 16 bits wide here, so the row offset must be taken on this pointer type
            // and not on the 32-bit one below.
            INT_U16* out = static_cast<INT_U16*>(buffer) + buffer_row * units;
            for (int k = 0; k < row_length; k++, p += step)
            {
                const INT_U32 v = *p;
                // Packs 5-6-5 and drops alpha: 0xFFFF8040 gives 31, 32 and 8, stored as 0xFC08.
                out[k] = (INT_U16)((((v >> 19) & 0x1F) << 11) | (((v >> 10) & 0x3F) << 5) |
                                   ((v >> 3) & 0x1F));
            }
            continue;
        }
        INT_U32* out = static_cast<INT_U32*>(buffer) + buffer_row * units;
        if (format == 1)
        {
            for (int k = 0; k < row_length; k++, p += step)
            {
                const INT_U32 v = *p;
                // Swaps red and blue while alpha and green stay: 0x11223344 becomes 0x11443322.
                out[k] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16);
            }
        }
        else if (format == 3)
        {
            for (int k = 0; k < row_length; k++, p += step)
            {
                const INT_U32 v = *p;
                // Rotates alpha to the low byte: 0x11223344 becomes 0x22334411.
                out[k] = (v << 8) | (v >> 24);
            }
        }
        else if (!transpose)
            memcpy(out, p, (size_t)row_length * sizeof(INT_U32));
        else
            for (int k = 0; k < row_length; k++, p += step)
                out[k] = *p;
    }
}
