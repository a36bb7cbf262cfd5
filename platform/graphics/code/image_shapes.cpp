// Smooth shapes on an IMAGE (a circle supersampled 3 x 3 and a filled rounded
// rectangle) and the whole-image transforms: rotation and the two flips.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "host_system.h"
#include "image.h"
#include "image_blend.h"
#include "velk_error.h"

// ---------------------------------------------------------------------------
// Constants

// One byte per sub-pixel cell of plot_circle, shared by every call: a circle
// of radius plus half thickness up to 295 pixels fits.
static const INT_S32 circle_bitmap_sz = 3145728;
// Each call lays the grid out with its own row stride and clears the part it needs first, so
// nothing in here outlives a call and two calls must not overlap in time.
static INT_U8 circle_bitmap[circle_bitmap_sz];

// ---------------------------------------------------------------------------
// Static helpers

static bool drawable(const IMAGE& image)
{
    // A bound of -1 on any side stands for a missing active area and stops drawing just as a
    // cleared drawing_enabled does.
    return image.drawing_enabled && image.active_x1 != -1 && image.active_x2 != -1 &&
           image.active_y1 != -1 && image.active_y2 != -1;
}

// Coordinates are in the image's own system, so the origin comes off before indexing. There is no
// bounds check: callers clip to the active area first.
static inline INT_U32& pixel_at(IMAGE& image, INT_S32 x, INT_S32 y)
{
    return image.pixels[(y - image.y_origin) * image.pitch + (x - image.x_origin)].colour;
}

static inline INT_U32 blend_rule(INT_U32 colour, INT_U32 pixel, INT_U32 alpha)
{
    return image_blend::blend(colour, pixel, alpha, COLOUR::alpha_solid_threshold);
}

// Darkening by a percentage; outside -100..100 the pixel stays and the soft
// error of COLOUR::darken is set.
static inline INT_U32 darken_pixel(INT_U32 pixel, INT_S32 amount)
{
    COLOUR colour(pixel);
    // The clamp has to come before the narrowing to 8 bits: 300 cast directly would wrap to 44 and
    // pass for a valid percentage, while 101 still counts as out of range.
    colour.darken((INT_S8)(amount > 100 ? 101 : amount < -100 ? -101 : amount));
    return colour.colour;
}

// w is both the side of the square grid and its row stride. A span that runs over an edge is
// trimmed, because memset would otherwise carry on into the neighbouring row. Both columns are
// inclusive.
static inline void set_cells(INT_S32 w, INT_S32 row, INT_S32 col1, INT_S32 col2)
{
    if (row < 0 || row >= w)
        return;
    if (col1 < 0)
        col1 = 0;
    if (col2 >= w)
        col2 = w - 1;
    if (col1 <= col2)
        memset(circle_bitmap + (size_t)row * w + col1, 1, (size_t)(col2 - col1 + 1));
}

static inline void set_cell(INT_S32 w, INT_S32 row, INT_S32 col)
{
    if (row >= 0 && row < w && col >= 0 && col < w)
        circle_bitmap[(size_t)row * w + col] = 1;
}

// A run of n cells from (row, col) stepping by (drow, dcol).
static void set_run(INT_S32 w, INT_S32 row, INT_S32 col, INT_S32 drow, INT_S32 dcol, INT_S32 n)
{
    for (INT_S32 k = 0; k < n; k++)
        set_cell(w, row + k * drow, col + k * dcol);
}

// Takes the pixel array out of the image and gives the image a fresh one of
// the given size; the caller frees the old array.
static COLOUR* take_pixels(IMAGE& image, INT_S16 w, INT_S16 h)
{
    COLOUR* old = image.pixels;
    // Clearing the pointer before reset keeps the old array out of its reach, so it stays readable
    // for the copy. The sizes arrive by value, which the flips rely on: they hand in width and
    // height, the very members zeroed here. The old pitch is not returned, so callers save it
    // beforehand.
    image.pixels = nullptr;
    image.width = image.height = 0;
    image.reset(w, h);
    return old;
}

// ---------------------------------------------------------------------------
// Shapes

void IMAGE::plot_circle(INT_S16 x, INT_S16 y, INT_S16 radius, COLOUR colour, INT_S16 amount,
                        PLOT_CIRCLE_TYPE type, INT_S16 thickness, INT_U8 blend)
{
    if (!drawable(*this))
        return;
    if (!pixels)
        display_error(ERROR_GRAPHICS_NOT_OPEN);
    if (radius <= 0)
        return;
    // t is the distance from the centre to the outer edge: radius 10 with thickness 3 gives 11.
    // For a negative thickness floor rounds away from zero, so -3 gives -2 where integer division
    // would give -1.
    const INT_S32 t = radius + (INT_S32)std::floor(thickness / 2.0);
    if (t < 0)
        return;
    const INT_S32 bx1 = x - t, by1 = y - t, bx2 = x + t, by2 = y + t;
    if (bx2 < active_x1 || bx1 > active_x2 || by2 < active_y1 || by1 > active_y2)
        return;
    // The pixel loop runs over this clipped box, while the cell grid is still built for the whole
    // circle, so a partly hidden circle keeps its shape.
    const INT_S32 cx1 = bx1 < active_x1 ? active_x1 : bx1, cx2 = bx2 > active_x2 ? active_x2 : bx2;
    const INT_S32 cy1 = by1 < active_y1 ? active_y1 : by1, cy2 = by2 > active_y2 ? active_y2 : by2;
    mark_dirty_area((INT_S16)cx1, (INT_S16)cy1, (INT_S16)cx2, (INT_S16)cy2);

    // The box is 2t + 1 pixels wide at three cells a pixel: t = 11 gives 69.
    const INT_S32 w = 6 * t + 3;
    // The product is widened because w can come close to 300000, whose square does not fit in 32
    // bits.
    if ((INT_S64)w * w > circle_bitmap_sz - 1)
        return;
    memset(circle_bitmap, 0, (size_t)w * w);
    // Pixel t of the box owns cells 3t to 3t + 2, so 3t + 1 is the middle cell of the middle
    // pixel.
    const INT_S32 grid_r = 3 * t, centre = grid_r + 1;

    if (type == PLOT_CIRCLE_FILLED || type == PLOT_CIRCLE_SHADED)
    {
        // An integer circle walk over one eighth of the circle, in half cells: e climbs from 0, a
        // shrinks from the diameter, and d gathers e until it is time to take a step off a. The
        // loop ends when the two meet at the diagonal, and symmetry supplies the other seven
        // eighths.
        INT_S32 a = 2 * grid_r, d = -2 * grid_r;
        for (INT_S32 e = 0; a >= e; e++)
        {
            if ((e & 1) == 0)
            {
                // Halving brings the walk back to whole cells, so odd values of e would only
                // repeat a span. With t = 1 the 9 x 9 grid gets columns 3 to 5 in row 1, 2 to 6 in
                // row 2 and 1 to 7 in rows 3 to 5, mirrored below. A corner pixel then has 1 cell
                // set, a side pixel 6 and the centre 9.
                const INT_S32 u = e / 2, v = a / 2;
                set_cells(w, centre + v, centre - u, centre + u);
                set_cells(w, centre - v, centre - u, centre + u);
                set_cells(w, centre + u, centre - v, centre + v);
                set_cells(w, centre - u, centre - v, centre + v);
            }
            d += e;
            if (d >= 0)
            {
                d -= a;
                a--;
            }
        }
    }
    else if (type == PLOT_CIRCLE_OUTLINE)
    {
        // The runs start on the outer edge and go inwards, so the ring is thickness pixels deep,
        // counted from t. Runs overlap near the diagonals, which does no harm because a cell is a
        // flag and not a counter. A thickness of zero or less sets no cell.
        const INT_S32 n = 3 * thickness;
        INT_S32 a = 2 * grid_r, d = -2 * grid_r;
        for (INT_S32 e = 0; a >= e && n > 0; e++)
        {
            const INT_S32 u = e / 2, v = a / 2;
            // Vertical runs from the top and bottom arcs, horizontal ones from the sides.
            set_run(w, centre + v, centre + u, -1, 0, n);
            set_run(w, centre + v, centre - u, -1, 0, n);
            set_run(w, centre - v, centre + u, 1, 0, n);
            set_run(w, centre - v, centre - u, 1, 0, n);
            set_run(w, centre + u, centre + v, 0, -1, n);
            set_run(w, centre - u, centre + v, 0, -1, n);
            set_run(w, centre + u, centre - v, 0, 1, n);
            set_run(w, centre - u, centre - v, 0, 1, n);
            d += e;
            if (d >= 0)
            {
                d -= a;
                a--;
            }
        }
    }
    else
    {
        return;
    }

    const INT_U32 alpha = colour.get_alpha();
    for (INT_S32 py = cy1; py <= cy2; py++)
    {
        // Grid rows count from by1, the unclipped top, and not from cy1; otherwise clipping would
        // shift the circle.
        const INT_U8* row = circle_bitmap + (size_t)(3 * (py - by1)) * w;
        for (INT_S32 px = cx1; px <= cx2; px++)
        {
            const INT_U8* cell = row + 3 * (px - bx1);
            // The number of set cells in this pixel's 3 x 3 block, from 0 to 9, serves as its
            // coverage.
            const INT_U32 c = cell[0] + cell[1] + cell[2] + cell[w] + cell[w + 1] + cell[w + 2] +
                              cell[2 * w] + cell[2 * w + 1] + cell[2 * w + 2];
            if (c == 0)
                continue;
            INT_U32& pixel = pixel_at(*this, px, py);
            if (type != PLOT_CIRCLE_SHADED)
            {
                if (blend)
                {
                    // Alpha is scaled by coverage and rounded down: alpha 255 with 6 cells gives
                    // 170, with 1 cell 28.
                    pixel = blend_rule(colour.colour, pixel, c == 9 ? alpha : alpha * c / 9);
                }
                else
                {
                    // Without smoothing alpha is not scaled. A pixel with 1 to 3 cells gets one
                    // coat of the colour, and one with 4 or more gets two.
                    pixel = blend_rule(colour.colour, pixel, alpha);
                    if (c >= 4)
                        pixel = blend_rule(colour.colour, pixel, alpha);
                }
            }
            else if (blend)
            {
                if (c == 9)
                {
                    pixel = darken_pixel(pixel, amount);
                }
                else
                {
                    // A partly covered pixel is a mix of its old and darkened values, weighted by
                    // cells. A channel of 200 with amount 50 darkens to 100, and 6 cells give (200
                    // * 3 + 100 * 6) / 9 = 133. The result is made opaque.
                    INT_U32 result = 0xFF000000u;
                    for (int shift = 0; shift <= 16; shift += 8)
                    {
                        const INT_S32 ch = (INT_S32)((pixel >> shift) & 0xFF);
                        const INT_S32 dark = (ch * (100 - amount) / 100) & 0xFF;
                        result |=
                            (INT_U32)(((ch * (9 - (INT_S32)c) + dark * (INT_S32)c) / 9) & 0xFF)
                            << shift;
                    }
                    pixel = result;
                }
            }
            else if (c >= 4)
            {
                pixel = blend_rule(colour.colour, pixel, alpha);
            }
        }
    }
}

void IMAGE::plot_rounded_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 radius,
                              INT_U8 corners, COLOUR c1, COLOUR c2, INT_S16 amount,
                              PLOT_ROUNDED_RECT_TYPE type)
{
    if (!drawable(*this))
        return;
    if (!pixels)
        display_error(ERROR_GRAPHICS_NOT_OPEN);
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    INT_S32 r = radius;
    // -1 asks for a third of the shorter side: 90 by 31 pixels gives 10. Sides under 3 pixels give
    // 0, and the test below then draws nothing.
    if (r == -1)
    {
        const INT_S32 rx = (x2 - x1 + 1) / 3, ry = (y2 - y1 + 1) / 3;
        r = rx < ry ? rx : ry;
    }
    if (r < 1)
        return;
    mark_dirty_area(x1, y1, x2, y2);
    if (type < PLOT_ROUNDED_RECT_SOLID || type > PLOT_ROUNDED_RECT_SHADED)
        return;

    // If the rectangle misses the active area, a start passes its end and the loops do not run.
    const INT_S32 fx1 = x1 > active_x1 ? x1 : active_x1, fx2 = x2 < active_x2 ? x2 : active_x2;
    const INT_S32 fy1 = y1 > active_y1 ? y1 : active_y1, fy2 = y2 < active_y2 ? y2 : active_y2;
    // Corner squares in the order they are tested, with their centres.
    struct CORNER
    {
        // The mask bit in corners that rounds this corner; a corner whose bit is clear stays
        // square. A mask of 3 rounds the two top corners.
        INT_U8 bit;
        bool left, top;
        INT_S32 cx, cy;
    } const squares[4] = {{1, true, true, x1 + r, y1 + r},
                          {4, true, false, x1 + r, y2 - r},
                          {2, false, true, x2 - r, y1 + r},
                          {8, false, false, x2 - r, y2 - r}};
    // The colour of a fade at step j of span, channel by channel; opaque.
    const auto faded = [&](INT_S32 span, INT_S32 j) {
        // A span of 0, a rectangle one pixel wide or high, takes c1 and avoids a division by zero.
        // From 0 to 200 over a span of 4, step 1 gives 50, and the last step lands exactly on c2.
        INT_U32 result = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8)
        {
            const INT_S32 a = (INT_S32)((c1.colour >> shift) & 0xFF);
            const INT_S32 b = (INT_S32)((c2.colour >> shift) & 0xFF);
            const INT_S32 v = span ? a + (b - a) * j / span : a;
            result |= (INT_U32)(v & 0xFF) << shift;
        }
        return result;
    };
    for (INT_S32 py = fy1; py <= fy2; py++)
    {
        // A fade from top to bottom has one colour a row.
        const INT_U32 row_colour = type == PLOT_ROUNDED_RECT_VFADED ? faded(y2 - y1, py - y1) : 0;
        for (INT_S32 px = fx1; px <= fx2; px++)
        {
            bool keep = true;
            for (const CORNER& corner : squares)
            {
                if (!(corners & corner.bit))
                    continue;
                const bool in_x = corner.left ? px < x1 + r : px > x2 - r;
                const bool in_y = corner.top ? py < y1 + r : py > y2 - r;
                if (!in_x || !in_y)
                    continue;
                const FLOAT_64 dx = px - corner.cx, dy = py - corner.cy;
                // The comparison is strict: with r = 10, a pixel 8 across and 6 up from the centre
                // lies at exactly 10 and is cut.
                keep = std::sqrt(dx * dx + dy * dy) < r;
                // Large radii make the corner squares overlap; the first matching one in the list
                // decides alone.
                break;
            }
            if (!keep)
                continue;
            INT_U32& pixel = pixel_at(*this, px, py);
            if (type == PLOT_ROUNDED_RECT_SOLID)
            {
                pixel = blend_rule(c1.colour, pixel, c1.get_alpha());
            }
            else if (type == PLOT_ROUNDED_RECT_SHADED)
            {
                pixel = darken_pixel(pixel, (INT_S8)amount);
            }
            else if (type == PLOT_ROUNDED_RECT_HFADED)
            {
                // The step counts from x1 and not from the clipped fx1, so clipping does not shift
                // the fade.
                pixel = faded(x2 - x1, px - x1);
            }
            else
            {
                pixel = row_colour;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Transforms

IMAGE& IMAGE::rotate_rad(FLOAT_32 angle)
{
    // External pixels are left alone because the old array is freed at the end, and a non-finite
    // angle would give no usable size.
    if (!pixels || external_pixels || width <= 0 || height <= 0 || !std::isfinite(angle))
        return *this;
    const FLOAT_32 c = std::cos(angle), s = std::sin(angle);
    const FLOAT_32 w = width, h = height;
    // The four corners turned about (0, 0), which stays put, so the minima and maxima can start at
    // 0. A 40 by 20 image at 45 degrees spans -14.14 to 28.28 across and 0 to 42.43 down, giving
    // 43 by 43.
    const FLOAT_32 xs[4] = {0, w * c, -h * s, w * c - h * s};
    const FLOAT_32 ys[4] = {0, w * s, h * c, w * s + h * c};
    FLOAT_32 min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int k = 0; k < 4; k++)
    {
        min_x = std::min(min_x, xs[k]);
        max_x = std::max(max_x, xs[k]);
        min_y = std::min(min_y, ys[k]);
        max_y = std::max(max_y, ys[k]);
    }
    const FLOAT_64 new_w = std::ceil(max_x - min_x), new_h = std::ceil(max_y - min_y);
    // A turned image must still fit the 16-bit coordinates.
    if (new_w < 1 || new_h < 1 || new_w > 32767 || new_h > 32767)
        return *this;

    // These must be read before take_pixels replaces them; from then on width, height and pitch
    // describe the new array.
    const INT_S32 old_w = width, old_h = height, old_pitch = pitch;
    COLOUR* old = take_pixels(*this, (INT_S16)new_w, (INT_S16)new_h);
    for (INT_S32 j = 0; j < height; j++)
    {
        COLOUR* row = pixels + (size_t)j * pitch;
        for (INT_S32 i = 0; i < width; i++)
        {
            // The mapping runs backwards, from new pixel to old, so no new pixel is left unset. In
            // the 45 degree example (20, 10) reads old pixel (11, 2).
            const INT_S32 sx = (INT_S32)(c * (i + min_x) + s * (j + min_y));
            const INT_S32 sy = (INT_S32)(c * (j + min_y) - s * (i + min_x));
            row[i] = (sx >= 0 && sx < old_w && sy >= 0 && sy < old_h)
                         ? old[(size_t)sy * old_pitch + sx]
                         : COLOUR_INVISIBLE;
        }
    }
    host_free_pixels(old);
    return *this;
}

IMAGE& IMAGE::rotate_deg(FLOAT_32 degrees)
{
    return rotate_rad((FLOAT_32)(degrees * 3.1415926535898 / 180));
}

void IMAGE::flip_verticle()
{
    if (!pixels || external_pixels || width <= 0 || height <= 0)
        return;
    const INT_S32 old_pitch = pitch;
    COLOUR* old = take_pixels(*this, width, height);
    // Copying goes row by row since a row may be longer than width and the two pitches may differ.
    // With height 3, row 0 takes old row 2.
    for (INT_S32 j = 0; j < height; j++)
        memcpy(pixels + (size_t)j * pitch, old + (size_t)(height - 1 - j) * old_pitch,
               sizeof(COLOUR) * (size_t)width);
    host_free_pixels(old);
}

void IMAGE::flip_horizontal()
{
    if (!pixels || external_pixels || width <= 0 || height <= 0)
        return;
    const INT_S32 old_pitch = pitch;
    COLOUR* old = take_pixels(*this, width, height);
    for (INT_S32 j = 0; j < height; j++)
        for (INT_S32 i = 0; i < width; i++)
            pixels[(size_t)j * pitch + i] = old[(size_t)j * old_pitch + (width - 1 - i)];
    host_free_pixels(old);
}
