// IMAGE primitives: lines, rectangle outlines and fills, gradients, corner arcs, XOR frames,
// darkening and clearing. Each clips once to the active area and then walks rows.
#include "image.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "image_blend.h"
#include "velk_error.h"

namespace {

void sort_pair(INT_S16& a, INT_S16& b)
{
    if (a > b)
    {
        const INT_S16 t = a;
        a = b;
        b = t;
    }
}

// floor(sqrt(v)) for v >= 0, exactly.
int integer_sqrt(int v)
{
    if (v <= 0)
        return 0;
    int r = 0;
    while ((r + 1) * (r + 1) <= v)
        r++;
    return r;
}

// A rectangle of sorted corners after clipping to an image's active area.
struct CLIPPED
{
    int x1, y1, x2, y2;
};

// Sorted rectangle against the active area: false when it lies wholly outside.
bool clip_to_active(const IMAGE& image, int x1, int y1, int x2, int y2, CLIPPED& out)
{
    // The active area includes its edges, so a rectangle that only touches one still counts as
    // inside. out is left unset when the answer is false.
    if (x2 < image.active_x1 || x1 > image.active_x2 || y2 < image.active_y1 ||
        y1 > image.active_y2)
        return false;
    out.x1 = x1 < image.active_x1 ? image.active_x1 : x1;
    out.x2 = x2 > image.active_x2 ? image.active_x2 : x2;
    out.y1 = y1 < image.active_y1 ? image.active_y1 : y1;
    out.y2 = y2 > image.active_y2 ? image.active_y2 : y2;
    return true;
}

// One gradient step: per channel (alpha included) c1 + (c2 - c1) * j / span, truncated toward
// zero, low 8 bits kept.
INT_U32 gradient_colour(INT_U32 c1, INT_U32 c2, int j, int span)
{
    // A gradient one pixel long has no span to divide by and takes the first colour.
    if (span == 0)
        return c1;
    INT_U32 result = 0;
    for (int shift = 0; shift <= 24; shift += 8)
    {
        const int a = (int)((c1 >> shift) & 0xFF), b = (int)((c2 >> shift) & 0xFF);
        // With a = 200, b = 100, j = 1 and span = 3 the channel is 200 + (-100 / 3) = 200 - 33 =
        // 167. j = 0 gives exactly c1 and j = span exactly c2, so both ends of a gradient keep
        // their colours.
        result |= (INT_U32)((a + (b - a) * j / span) & 0xFF) << shift;
    }
    return result;
}

} // namespace

// True when the image can be drawn into; ends the program when it is drawable but has no pixels.
static bool ready_to_draw(const IMAGE& image)
{
    // A single -1 among the four edges is enough to mean that there is no active area.
    if (!image.drawing_enabled || image.active_x1 == -1 || image.active_x2 == -1 ||
        image.active_y1 == -1 || image.active_y2 == -1)
        return false;
    if (image.pixels == nullptr)
        display_error(ERROR_GRAPHICS_NOT_OPEN);
    return true;
}

// Used by the methods that draw lines and frames. The fills do not call it, so they accept an
// invisible colour, for instance to clear an image to transparent.
static void require_visible(COLOUR colour)
{
    if (!colour.is_visible())
        display_error(ERROR_INVISIBLE_COLOUR);
}

// Coordinates count from the image's origin, and pitch is in pixels, not bytes. With origin (10,
// 5) and pitch 64, pixel (12, 7) is at 2 * 64 + 2 = 130. There is no range test, so the caller
// must have clipped the point.
static inline COLOUR* pixel_at(const IMAGE& image, int x, int y)
{
    return image.pixels + (ptrdiff_t)(y - image.y_origin) * image.pitch + (x - image.x_origin);
}

// Sorts the corners in place, clips them to the active area and marks what is left dirty; false
// when nothing is left.
static bool clip_and_mark(IMAGE& image, INT_S16& x1, INT_S16& y1, INT_S16& x2, INT_S16& y2,
                          CLIPPED& c)
{
    // Sorting changes the caller's own variables, while clipping goes into c only. The gradients
    // and the XOR frame need both: the full rectangle for colour steps and edge positions, the
    // clipped one for the pixels to touch.
    sort_pair(x1, x2);
    sort_pair(y1, y2);
    if (!clip_to_active(image, x1, y1, x2, y2, c))
        return false;
    image.mark_dirty_area((INT_S16)c.x1, (INT_S16)c.y1, (INT_S16)c.x2, (INT_S16)c.y2);
    return true;
}

// Fills every row of the clipped rectangle with the colour row_colour(y) gives, blended or not.
template <typename ROW_COLOUR>
static void fill_rows(const IMAGE& image, const CLIPPED& c, INT_U8 blend, ROW_COLOUR row_colour)
{
    const int w = c.x2 - c.x1 + 1;
    const INT_U32 threshold = COLOUR::alpha_solid_threshold;
    COLOUR* row = pixel_at(image, c.x1, c.y1);
    for (int y = c.y1; y <= c.y2; y++, row += image.pitch)
    {
        const INT_U32 colour = row_colour(y);
        if (blend)
            image_blend::blend_fill_row(row, colour, w, threshold);
        else
            image_blend::fill_row(row, colour, w);
    }
}

void IMAGE::fill_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour, INT_U8 blend)
{
    if (!ready_to_draw(*this))
        return;
    CLIPPED c;
    if (!clip_and_mark(*this, x1, y1, x2, y2, c))
        return;
    fill_rows(*this, c, blend, [colour](int) { return (INT_U32)colour; });
}

void IMAGE::draw_line(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                      INT_S16 line_width, INT_U8 blend)
{
    if (!ready_to_draw(*this))
        return;
    require_visible(colour);

    const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
    const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
    // The line advances one pixel at a time along its longer axis, so it has no gaps. Equal spans
    // count as horizontal.
    const bool x_major = dx >= dy;
    // Order the ends so that the major coordinate grows.
    if ((x_major && x1 > x2) || (!x_major && y1 > y2))
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }

    if (line_width > 1)
    {
        // A thick line is a bundle of thin ones shifted across the longer axis. Width 3 gives
        // offsets -1, 0 and 1; width 4 gives -2 to 1. The calls pass width 1, so they do not split
        // again, and widths below 1 draw a single thin line.
        for (int k = 0; k < line_width; k++)
        {
            const int o = k - line_width / 2;
            if (x_major)
                draw_line(x1, (INT_S16)(y1 + o), x2, (INT_S16)(y2 + o), colour, 1, blend);
            else
                draw_line((INT_S16)(x1 + o), y1, (INT_S16)(x2 + o), y2, colour, 1, blend);
        }
        return;
    }

    mark_dirty_area(x1, y1, x2, y2);
    const INT_U32 threshold = COLOUR::alpha_solid_threshold;
    const INT_U32 alpha = colour.get_alpha();
    // Each pixel is tested on its own, because moving the ends of a sloping line to the edge of
    // the area could change which pixels it passes through.
    auto plot = [&](int x, int y) {
        if (x < active_x1 || x > active_x2 || y < active_y1 || y > active_y2)
            return;
        COLOUR* p = pixel_at(*this, x, y);
        *p = blend ? image_blend::blend(colour, *p, alpha, threshold) : (INT_U32)colour;
    };

    // Walks the major axis from `from` to `to`; the minor coordinate takes a step each time the
    // error reaches the major span.
    auto walk = [&](int from, int to, int minor, int minor_step, int major_span, int minor_span) {
        int e = 0;
        for (int major = from; major <= to; major++)
        {
            // From (0, 0) to (4, 2) the error runs 0, 2, 4, so y steps at x = 2 and again at x =
            // 4, ending exactly on the end point. One step at a time is enough because the minor
            // span never exceeds the major one. The test for a positive span keeps a line of a
            // single point from stepping off it.
            if (e >= major_span && major_span > 0)
            {
                e -= major_span;
                minor += minor_step;
            }
            if (x_major)
                plot(major, minor);
            else
                plot(minor, major);
            e += minor_span;
        }
    };
    if (x_major)
        walk(x1, x2, y1, y2 >= y1 ? 1 : -1, dx, dy);
    else
        walk(y1, y2, x1, x2 >= x1 ? 1 : -1, dy, dx);
}

void IMAGE::draw_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                      INT_S16 line_width, INT_U8 sides)
{
    if (!ready_to_draw(*this))
        return;
    require_visible(colour);
    sort_pair(x1, x2);
    sort_pair(y1, y2);

    if (line_width >= 2)
    {
        // A thick frame is a set of nested thin ones around the given edges; negative k lies
        // outside, positive inside. Width 3 gives k = -1, 0 and 1; width 4 gives -2 to 1, one more
        // ring outside than inside.
        for (int k = -(line_width / 2); k <= line_width - line_width / 2 - 1; k++)
            draw_rect((INT_S16)(x1 + k), (INT_S16)(y1 + k), (INT_S16)(x2 - k), (INT_S16)(y2 - k),
                      colour, 1, sides);
        return;
    }

    if (x2 < active_x1 || x1 > active_x2 || y2 < active_y1 || y1 > active_y2)
        return;
    // A side outside the active area is not drawn and the area's edge bounds the others.
    int left = x1, right = x2, top = y1, bottom = y2;
    // Bits in sides: 1 left, 2 right, 4 top, 8 bottom.
    INT_U8 drawn = sides;
    if (left < active_x1)
    {
        left = active_x1;
        drawn &= ~1;
    }
    if (right > active_x2)
    {
        right = active_x2;
        drawn &= ~2;
    }
    if (top < active_y1)
    {
        top = active_y1;
        drawn &= ~4;
    }
    if (bottom > active_y2)
    {
        bottom = active_y2;
        drawn &= ~8;
    }
    mark_dirty_area((INT_S16)left, (INT_S16)top, (INT_S16)right, (INT_S16)bottom);

    const INT_U32 threshold = COLOUR::alpha_solid_threshold;
    const INT_U32 alpha = colour.get_alpha();
    // Rows run strictly between the columns; the corner pixels belong to the columns.
    const int inner = right - left - 1;
    if ((drawn & 4) && inner > 0)
        image_blend::blend_fill_row(pixel_at(*this, left + 1, top), colour, inner, threshold);
    if ((drawn & 8) && inner > 0)
        image_blend::blend_fill_row(pixel_at(*this, left + 1, bottom), colour, inner, threshold);
    for (int side = 1; side <= 2; side++)
    {
        if (!(drawn & side))
            continue;
        COLOUR* p = pixel_at(*this, side == 1 ? left : right, top);
        for (int y = top; y <= bottom; y++, p += pitch)
            *p = image_blend::blend(colour, *p, alpha, threshold);
    }
}

// (x, y) is the outer corner of the square that holds the arc, not the centre. The arc is drawn as
// r short blended lines between points one column apart, and clipping is left to draw_line.
void IMAGE::draw_rounding(INT_S16 x, INT_S16 y, INT_S16 radius, INT_U8 corner, COLOUR colour)
{
    const int r = radius;
    if (r < 1 || corner == 0)
        return;
    // Keeps only the lowest set bit, so 6 draws corner 2. The bits are 1 top left, 2 top right, 4
    // bottom left and 8 bottom right.
    const int selected = corner & -corner;
    if (selected > 8)
        return;
    auto s = [r](int t) { return integer_sqrt(r * r - t * t); };
    auto point = [&](int k, int& px, int& py) {
        switch (selected)
        {
        case 1:
            px = x + k;
            // With x = y = 0 and r = 5 the points are (0, 5), (1, 2), (2, 1), (3, 1), (4, 1) and
            // (5, 0). At k = 2, for example, s(3) is 4 and y is 5 - 4 = 1. The other corners
            // mirror this.
            py = y + r - s(r - k);
            break;
        case 2:
            px = x - r + k;
            py = y + r - s(k);
            break;
        case 4:
            px = x + k;
            py = y - r + s(r - k);
            break;
        default:
            px = x - r + k;
            py = y - r + s(k);
            break;
        }
    };
    int px, py;
    point(0, px, py);
    for (int k = 1; k <= r; k++)
    {
        int qx, qy;
        point(k, qx, qy);
        draw_line((INT_S16)px, (INT_S16)py, (INT_S16)qx, (INT_S16)qy, colour, 1, 1);
        px = qx;
        py = qy;
    }
}

void IMAGE::draw_rounded_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                              INT_S16 radius, INT_U8 corners)
{
    sort_pair(x1, x2);
    sort_pair(y1, y2);
    // -1 asks for a radius derived from the size; any other value is used as given.
    const int r = radius == -1 ? calc_rounded_rect_radius(x1, y1, x2, y2) : radius;
    auto line = [&](int ax, int ay, int bx, int by) {
        draw_line((INT_S16)ax, (INT_S16)ay, (INT_S16)bx, (INT_S16)by, colour, 1, 1);
    };
    // The four sides stop r pixels short of each corner. What is left is closed below by an arc,
    // or by two straight lines where the corner's bit is not set. Some ends are given in falling
    // order, which draw_line puts right.
    line(x1 + r, y1, x2 - r, y1);
    line(x2, y1 + r, x2, y2 - r);
    line(x2 - r, y2, x1 + r, y2);
    line(x1, y2 - r, x1, y1 + r);

    if (corners & 1)
        draw_rounding(x1, y1, (INT_S16)r, 1, colour);
    else
    {
        line(x1, y1, x1 + r, y1);
        line(x1, y1, x1, y1 + r);
    }
    if (corners & 2)
        draw_rounding(x2, y1, (INT_S16)r, 2, colour);
    else
    {
        line(x2 - r, y1, x2, y1);
        line(x2, y1, x2, y1 + r);
    }
    if (corners & 4)
        draw_rounding(x1, y2, (INT_S16)r, 4, colour);
    else
    {
        line(x1, y2, x1 + r, y2);
        line(x1, y2 - r, x1, y2);
    }
    if (corners & 8)
        draw_rounding(x2, y2, (INT_S16)r, 8, colour);
    else
    {
        line(x2 - r, y2, x2, y2);
        line(x2, y2 - r, x2, y2);
    }
}

INT_S16 IMAGE::calc_rounded_rect_radius(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    sort_pair(x1, x2);
    sort_pair(y1, y2);
    // A third of the shorter side: 30 by 12 pixels gives the smaller of 10 and 4, so 4. Sides
    // under 3 pixels give 0, for which draw_rounding draws nothing and the straight sides meet at
    // the corners.
    const int across = (x2 - x1 + 1) / 3, down = (y2 - y1 + 1) / 3;
    return (INT_S16)(across < down ? across : down);
}

void IMAGE::fill_hfaded_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR c1, COLOUR c2,
                             INT_U8 blend)
{
    if (!ready_to_draw(*this))
        return;
    CLIPPED c;
    if (!clip_and_mark(*this, x1, y1, x2, y2, c))
        return;
    const int w = c.x2 - c.x1 + 1;
    // Every row of a horizontal gradient is the same, so the colours are worked out once and
    // reused for each row.
    std::vector<COLOUR> ramp((size_t)w);
    for (int i = 0; i < w; i++)
        ramp[(size_t)i] = gradient_colour(c1, c2, c.x1 + i - x1, x2 - x1);
    const INT_U32 threshold = COLOUR::alpha_solid_threshold;
    COLOUR* row = pixel_at(*this, c.x1, c.y1);
    for (int y = c.y1; y <= c.y2; y++, row += pitch)
    {
        if (blend)
            image_blend::blend_row(row, ramp.data(), w, threshold);
        else
            std::copy(ramp.begin(), ramp.end(), row);
    }
}

void IMAGE::fill_vfaded_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR c1, COLOUR c2,
                             INT_U8 blend)
{
    if (!ready_to_draw(*this))
        return;
    CLIPPED c;
    if (!clip_and_mark(*this, x1, y1, x2, y2, c))
        return;
    fill_rows(*this, c, blend, [&](int y) { return gradient_colour(c1, c2, y - y1, y2 - y1); });
}

void IMAGE::draw_xor_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour)
{
    if (!ready_to_draw(*this))
        return;
    require_visible(colour);
    CLIPPED c;
    if (!clip_and_mark(*this, x1, y1, x2, y2, c))
        return;
    // Applying the same colour twice gives back the colour channels, so drawing a frame again over
    // itself removes it. Alpha is forced to full and does not return to an earlier value.
    auto invert = [&](COLOUR* p) { *p = (*p ^ colour) | 0xFF000000u; };
    for (int edge = 0; edge < 2; edge++)
    {
        // One comparison is enough, since clip_and_mark has already rejected rectangles wholly
        // outside. An edge beyond the active area is left out rather than drawn along the border.
        const bool inside = edge == 0 ? y1 >= active_y1 : y2 <= active_y2;
        if (!inside)
            continue;
        COLOUR* p = pixel_at(*this, c.x1, edge == 0 ? y1 : y2);
        for (int x = c.x1; x <= c.x2; x++, p++)
            invert(p);
    }
    for (int edge = 0; edge < 2; edge++)
    {
        const bool inside = edge == 0 ? x1 >= active_x1 : x2 <= active_x2;
        if (!inside)
            continue;
        COLOUR* p = pixel_at(*this, edge == 0 ? x1 : x2, c.y1);
        for (int y = c.y1; y <= c.y2; y++, p += pitch)
            invert(p);
    }
}

void IMAGE::darken_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 amount)
{
    if (!ready_to_draw(*this))
        return;
    sort_pair(x1, x2);
    sort_pair(y1, y2);
    CLIPPED c;
    // Clips without clip_and_mark, so that an amount below 1 returns before the area is marked
    // dirty.
    if (!clip_to_active(*this, x1, y1, x2, y2, c) || amount < 1)
        return;
    if (amount > 100)
        amount = 100;
    mark_dirty_area((INT_S16)c.x1, (INT_S16)c.y1, (INT_S16)c.x2, (INT_S16)c.y2);
    COLOUR* row = pixel_at(*this, c.x1, c.y1);
    for (int y = c.y1; y <= c.y2; y++, row += pitch)
        for (int x = 0; x <= c.x2 - c.x1; x++)
            row[x] = COLOUR::darkened(row[x], amount);
    // Darkening by an amount in range clears the soft error, as COLOUR::darken does per pixel.
    set_error_code(SOFT_ERROR_NONE, "");
}

void IMAGE::clear(COLOUR colour, INT_U8 whole)
{
    if (!whole)
    {
        // Limited by the current active area and the drawing switch, because fill_rect obeys both.
        // Blending is off, so the old pixels are replaced whatever the alpha of the colour.
        fill_rect(0, 0, (INT_S16)(width - 1), (INT_S16)(height - 1), colour, 0);
        return;
    }
    const INT_S16 saved_x1 = active_x1, saved_x2 = active_x2;
    const INT_S16 saved_y1 = active_y1, saved_y2 = active_y2;
    const INT_U8 saved_enabled = drawing_enabled;
    // fill_rect draws only inside the active area of an enabled image, so both are opened up for
    // this one call. The old values are saved first and put back straight into the fields
    // afterwards, including a -1 that means no area.
    set_active_area(x_origin, y_origin, (INT_S16)(x_origin + width - 1),
                    (INT_S16)(y_origin + height - 1));
    drawing_enabled = 1;
    fill_rect(x_origin, y_origin, (INT_S16)(x_origin + width - 1), (INT_S16)(y_origin + height - 1),
              colour, 0);
    active_x1 = saved_x1;
    active_x2 = saved_x2;
    active_y1 = saved_y1;
    active_y2 = saved_y2;
    drawing_enabled = saved_enabled;
}
