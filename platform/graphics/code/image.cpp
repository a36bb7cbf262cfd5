// IMAGE: sizing and pitch, external pixels, the active area, the dirty rectangle and the blits
// with their four copy modes.
#include "image.h"

#include <cstring>
#include <utility>
#include <vector>

#include "debug_stream.h"
#include "host_system.h"
#include "image_blend.h"
#include "velk_error.h"
#include "window.h"

namespace {

// Sizes pixel arrays, lets an image work on external memory, and copies rectangles between images.
// Allocation runs through resize_pixels, which also sets the active area, the clip for copying,
// and updates the dirty rectangle, one box around what changed. put and get are thin forms of
// copy, which clips against the destination's active area and the source's bounds, marks the
// remainder dirty and hands rows to copy_row. Edges are inclusive and -1 in them means none, so
// code that changes the size or the pixels has to bring both rectangles back in line.
int clamp_int(int value, int low, int high)
{
    if (value < low)
        value = low;
    // The upper bound is applied last, so it wins when high is below low: an empty image at origin
    // 0 has the edges 0 and -1, and any value becomes -1.
    if (value > high)
        value = high;
    return value;
}

void sort_pair(INT_S16& a, INT_S16& b)
{
    if (a > b)
    {
        const INT_S16 t = a;
        a = b;
        b = t;
    }
}

// Pixels per row for a width under a row alignment rule.
int aligned_pitch(int w, int alignment)
{
    if (alignment == 1)
        return w;
    // Rounds up to the next multiple: width 13 with alignment 8 leaves 5 over, so 13 + 8 - 5 gives
    // 16.
    if (alignment >= 2)
        return w % alignment ? w + alignment - w % alignment : w;
    return (w & 1) ? w + 1 : w;
}

// The two alpha modes rewrite the destination's top byte and keep its colour; a type without a
// case of its own is blended.
void copy_row(COLOUR* d, const COLOUR* s, int w, IMAGE_COPY_TYPE type, INT_U32 threshold)
{
    switch (type)
    {
    case IMAGE_COPY_SOLID: memmove(static_cast<void*>(d), s, (size_t)w * sizeof(COLOUR)); break;
    case IMAGE_COPY_ALPHA_STENCIL:
        for (int i = 0; i < w; i++)
            d[i] = (d[i] & 0x00FFFFFFu) | (s[i] >> 24 ? 0xFF000000u : 0);
        break;
    case IMAGE_COPY_ALPHA_MULTIPLY:
        // Source alpha 128 over destination alpha 200 gives 25600 / 255 = 100, and an alpha of 255
        // leaves the other one as it is.
        for (int i = 0; i < w; i++)
            d[i] = (d[i] & 0x00FFFFFFu) | (((s[i] >> 24) * (d[i] >> 24) / 255) << 24);
        break;
    default: image_blend::blend_row(d, s, w, threshold); break;
    }
}

} // namespace

IMAGE::IMAGE()
{
    setup(-1, -1);
}

IMAGE::~IMAGE()
{
    cache_entry = nullptr;
    if (pixels != nullptr && !external_pixels)
        host_free_pixels(pixels);
    pixels = nullptr;
}

// Every field gets a value before reset runs, because resize_pixels reads external_pixels, the old
// size, the pointer and the dirty edges. The pointer is overwritten without being freed, so the
// image must not own an array at this point.
void IMAGE::setup(INT_S16 w, INT_S16 h)
{
    x_origin = y_origin = 0;
    height = width = pitch = 0;
    extra_rows = 0;
    row_alignment = 0;
    pixels = nullptr;
    external_pixels = 0;
    active_x1 = active_x2 = active_y1 = active_y2 = -1;
    drawing_enabled = 1;
    keep_aspect = 0;
    font_id = 10;
    font_x_sz = font_y_sz = 22;
    dirty_x1 = dirty_x2 = dirty_y1 = dirty_y2 = -1;
    max_width = max_height = 0;
    cache_entry = nullptr;
    reset(w, h);
}

void IMAGE::reset(INT_S16 w, INT_S16 h)
{
    resize_pixels(w, h, true);
}

void IMAGE::reset_to_overwrite(INT_S16 w, INT_S16 h)
{
    resize_pixels(w, h, false);
}

void IMAGE::resize_pixels(INT_S16 w, INT_S16 h, bool clear)
{
    // An image on external memory keeps its size, since the array is not its own to free or
    // replace.
    if (external_pixels)
        return;
    max_width = max_height = 0;

    // At an unchanged size the array and its contents are kept, even when clear is true; a caller
    // that needs blank pixels has to clear them itself, as IMAGE_BOX::draw does.
    if (w == width && h == height && pixels != nullptr)
    {
        mark_dirty_area(x_origin, y_origin, x_origin + w - 1, y_origin + h - 1);
        set_active_area(0, 0, width - 1, height - 1);
        return;
    }

    host_free_pixels(pixels);
    pixels = nullptr;

    if (w <= 0 || h <= 0)
    {
        pitch = width = height = 0;
        dirty_x1 = dirty_x2 = dirty_y1 = dirty_y2 = -1;
    }
    else
    {
        // width and height still hold the old size here, so this marks what the old picture
        // covered.
        mark_dirty_area(x_origin, y_origin, x_origin + width - 1, y_origin + height - 1);
        const int new_pitch = aligned_pitch(w, row_alignment);
        const int rows = h + (extra_rows > 0 ? extra_rows : 0);
        // A pitch past the 16-bit coordinate range cannot be addressed: as fatal as no memory.
        if (new_pitch > 32767)
            display_error(ERROR_IMAGE_MEMORY);
        // Raw memory (a COLOUR is a plain word) from the host's pixel blocks, cleared as far as
        // asked; every pixel array is freed with host_free_pixels.
        const size_t count = (size_t)new_pitch * (size_t)rows;
        pixels = static_cast<COLOUR*>(host_allocate_pixels(count * sizeof(COLOUR), clear));
        if (pixels == nullptr)
            display_error(ERROR_IMAGE_MEMORY);
        if (!clear)
        {
            // The caller overwrites the w by h pixels, but not the padding right of each row or
            // the extra rows below, so those are zeroed here. With w 13 and pitch 16 that is three
            // pixels a row.
            for (int y = 0; y < h && new_pitch > w; ++y)
                std::memset(static_cast<void*>(pixels + (size_t)y * new_pitch + w), 0,
                            (size_t)(new_pitch - w) * sizeof(COLOUR));
            std::memset(static_cast<void*>(pixels + (size_t)h * new_pitch), 0,
                        (count - (size_t)h * new_pitch) * sizeof(COLOUR));
        }
        height = h;
        width = w;
        pitch = (INT_S16)new_pitch;
        // A shrunk image keeps no dirty bounds past its new edges, where a reader would find no
        // pixels.
        if (dirty_x1 != -1 || dirty_y1 != -1 || dirty_x2 != -1 || dirty_y2 != -1)
        {
            if (dirty_x1 > x_origin + w - 1 || dirty_y1 > y_origin + h - 1)
                dirty_x1 = dirty_x2 = dirty_y1 = dirty_y2 = -1;
            else
            {
                // Going from width 100 to 40 at origin 0, the mark above reached 99; it comes back
                // to 39.
                if (dirty_x2 > x_origin + w - 1)
                    dirty_x2 = (INT_S16)(x_origin + w - 1);
                if (dirty_y2 > y_origin + h - 1)
                    dirty_y2 = (INT_S16)(y_origin + h - 1);
            }
        }
    }
    set_active_area(0, 0, width - 1, height - 1);
    drawing_enabled = 1;
}

// Takes the source's size and pixels alone: origin, row alignment and extra rows stay this image's
// own, so the two pitches can differ.
IMAGE& IMAGE::operator=(const IMAGE& src)
{
    // The copy below covers a new array whole when there is a source to copy and the image
    // stands at the origin.
    if (src.pixels != nullptr && x_origin == 0 && y_origin == 0)
        reset_to_overwrite(src.width, src.height);
    else
        reset(src.width, src.height);
    copy(&src, 0, 0, 0, 0, src.width, src.height, IMAGE_COPY_SOLID);
    return *this;
}

void IMAGE::take_over(IMAGE& src)
{
    if (&src == this)
        return;
    // The array can change hands when both images own theirs, the source has no cache entry, and
    // both follow the same pitch and extra row rules. Otherwise the pixels are copied and src
    // keeps its own.
    if (external_pixels || src.external_pixels || src.cache_entry != nullptr ||
        src.pixels == nullptr || src.row_alignment != row_alignment ||
        src.extra_rows != extra_rows || x_origin != 0 || y_origin != 0)
    {
        *this = src;
        return;
    }
    // As a resize would: what the old pixels covered is to be drawn again.
    if (pixels != nullptr)
        mark_dirty_area(0, 0, width - 1, height - 1);
    host_free_pixels(pixels);
    pixels = src.pixels;
    width = src.width;
    height = src.height;
    pitch = src.pitch;
    max_width = max_height = 0;
    // Cleared before the reset, which would otherwise free the array that now belongs to this
    // image.
    src.pixels = nullptr;
    src.reset(0, 0);
    set_active_area(0, 0, width - 1, height - 1);
    drawing_enabled = 1;
    mark_dirty_area(0, 0, width - 1, height - 1);
}

void IMAGE::set_external_pixels(COLOUR* external, INT_S16 w, INT_S16 h, INT_S16 row_pitch)
{
    if (pixels != nullptr && !external_pixels)
        host_free_pixels(pixels);
    // Set even when the arguments are refused below, so resizes stay ignored until
    // release_external_pixels is called.
    external_pixels = 1;
    pixels = external;
    x_origin = y_origin = 0;
    extra_rows = 0;
    if (external == nullptr || w <= 0 || h <= 0 || row_pitch < w)
    {
        pixels = nullptr;
        width = height = pitch = 0;
    }
    else
    {
        width = w;
        height = h;
        pitch = row_pitch;
    }
    dirty_x1 = dirty_x2 = dirty_y1 = dirty_y2 = -1;
    mark_dirty_area(0, 0, width - 1, height - 1);
    set_active_area(0, 0, width - 1, height - 1);
    drawing_enabled = 1;
}

// Forgets the pointer without freeing it, since the memory is the caller's; with the flag down,
// reset can allocate again.
void IMAGE::release_external_pixels()
{
    if (!external_pixels)
        return;
    pixels = nullptr;
    external_pixels = 0;
    width = height = pitch = 0;
    active_x1 = active_x2 = active_y1 = active_y2 = -1;
    dirty_x1 = dirty_x2 = dirty_y1 = dirty_y2 = -1;
}

// Edges are sorted and then clamped, so a rectangle wholly outside collapses to an edge line: on
// an image 100 wide at origin 0, x from 150 to 200 becomes 99 to 99.
void IMAGE::set_active_area(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    sort_pair(x1, x2);
    sort_pair(y1, y2);
    const int right = x_origin + width - 1, bottom = y_origin + height - 1;
    // An empty image clamps every edge to -1: nothing drawable.
    active_x1 = (INT_S16)clamp_int(x1, x_origin, right);
    active_x2 = (INT_S16)clamp_int(x2, x_origin, right);
    active_y1 = (INT_S16)clamp_int(y1, y_origin, bottom);
    active_y2 = (INT_S16)clamp_int(y2, y_origin, bottom);
    if (width <= 0 || height <= 0)
        active_x1 = active_x2 = active_y1 = active_y2 = -1;
}

// Narrows the active area to its overlap with the rectangle: 0 to 99 with 20 to 150 gives 20 to
// 99. It cannot widen the area, so a caller that clips for a while saves the four edges and writes
// them back.
void IMAGE::add_rect_to_active_area(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    sort_pair(x1, x2);
    sort_pair(y1, y2);
    // The active area already lies inside the image, so the intersection does too; a rectangle
    // wholly outside the image leaves nothing rather than an edge line.
    const bool empty = active_x1 < 0 || active_y1 < 0 || active_x2 < 0 || active_y2 < 0;
    const int nx1 = x1 > active_x1 ? x1 : active_x1;
    const int nx2 = x2 < active_x2 ? x2 : active_x2;
    const int ny1 = y1 > active_y1 ? y1 : active_y1;
    const int ny2 = y2 < active_y2 ? y2 : active_y2;
    if (empty || nx1 > nx2 || ny1 > ny2)
    {
        active_x1 = active_x2 = active_y1 = active_y2 = -1;
        return;
    }
    active_x1 = (INT_S16)nx1;
    active_x2 = (INT_S16)nx2;
    active_y1 = (INT_S16)ny1;
    active_y2 = (INT_S16)ny2;
}

// Grows a single bounding box, with -1 meaning no mark yet: 10 to 20 followed by 50 to 60 leaves
// 10 to 60, the gap included.
void IMAGE::mark_dirty_area(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    const int right = x_origin + width - 1, bottom = y_origin + height - 1;
    int cx1 = clamp_int(x1, x_origin, right), cx2 = clamp_int(x2, x_origin, right);
    int cy1 = clamp_int(y1, y_origin, bottom), cy2 = clamp_int(y2, y_origin, bottom);
    if (width <= 0)
        cx1 = cx2 = -1;
    if (height <= 0)
        cy1 = cy2 = -1;
    if (cx1 > cx2)
        std::swap(cx1, cx2);
    if (cy1 > cy2)
        std::swap(cy1, cy2);
    if (cx1 < dirty_x1 || dirty_x1 == -1)
        dirty_x1 = (INT_S16)cx1;
    if (cx2 > dirty_x2 || dirty_x2 == -1)
        dirty_x2 = (INT_S16)cx2;
    if (cy1 < dirty_y1 || dirty_y1 == -1)
        dirty_y1 = (INT_S16)cy1;
    if (cy2 > dirty_y2 || dirty_y2 == -1)
        dirty_y2 = (INT_S16)cy2;
}

void IMAGE::copy(const IMAGE* src, INT_S16 sx_in, INT_S16 sy_in, INT_S16 dx_in, INT_S16 dy_in,
                 INT_S16 w_in, INT_S16 h_in, IMAGE_COPY_TYPE type)
{
    if (!drawing_enabled || active_x1 == -1 || active_x2 == -1 || active_y1 == -1 ||
        active_y2 == -1)
        return;
    if (src == nullptr || src->pixels == nullptr || pixels == nullptr || w_in <= 0 || h_in <= 0)
        return;

    // Widened to int so that sums such as dx + w do not wrap at 16 bits during the clipping.
    int sx = sx_in, sy = sy_in, dx = dx_in, dy = dy_in, w = w_in, h = h_in;

    // The destination's active area, then the source's bounds; what falls outside either is
    // skipped and the other side's position moves with it.
    if (active_x1 > dx)
    {
        // With active_x1 0, dx -5 and w 20, five columns are cut: w becomes 15 and sx grows by 5.
        // dx changes last because both lines before it need its old value.
        w -= active_x1 - dx;
        sx += active_x1 - dx;
        dx = active_x1;
    }
    if (dx >= x_origin + width)
        w = 0;
    if (active_y1 > dy)
    {
        h -= active_y1 - dy;
        sy += active_y1 - dy;
        dy = active_y1;
    }
    if (dy >= y_origin + height)
        h = 0;
    if (sx < 0)
    {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sx >= src->width)
        w = 0;
    if (sy < 0)
    {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (sy >= src->height)
        h = 0;
    if (w <= 0 || h <= 0)
        return;
    if (sx + w > src->width)
        w = src->width - sx;
    if (sy + h > src->height)
        h = src->height - sy;
    if (dx + w - 1 > active_x2)
        w = active_x2 - dx + 1;
    if (dy + h - 1 > active_y2)
        h = active_y2 - dy + 1;
    // Tested again because dx was checked against the image's edge and not against active_x2: dx
    // 60 with active_x2 49 gives w -10.
    if (w <= 0 || h <= 0)
        return;

    mark_dirty_area((INT_S16)dx, (INT_S16)dy, (INT_S16)(dx + w - 1), (INT_S16)(dy + h - 1));

    const COLOUR* s = src->pixels + (ptrdiff_t)sy * src->pitch + sx;
    ptrdiff_t source_pitch = src->pitch;
    std::vector<COLOUR> overlap;
    if (src == this)
    {
        // A blit within one image reads a private copy so that no source pixel is changed before
        // it is read.
        overlap.resize((size_t)w * h);
        for (int j = 0; j < h; j++)
            memcpy(static_cast<void*>(&overlap[(size_t)j * w]), s + j * source_pitch,
                   (size_t)w * sizeof(COLOUR));
        s = overlap.data();
        source_pitch = w;
    }
    // Destination positions include the image's origin, which comes off here, while source
    // positions count from the source's first pixel: with x_origin 10, dx 12 is column 2.
    COLOUR* d = pixels + (ptrdiff_t)(dy - y_origin) * pitch + (dx - x_origin);
    if (type == IMAGE_COPY_SOLID && w == pitch && w == source_pitch)
    {
        // Whole rows of two images with the same pitch are one block.
        memmove(static_cast<void*>(d), s, (size_t)w * h * sizeof(COLOUR));
        return;
    }
    const INT_U32 threshold = COLOUR::alpha_solid_threshold;
    for (int j = 0; j < h; j++, s += source_pitch, d += pitch)
        copy_row(d, s, w, type, threshold);
}

// The destination position comes first here but second in copy, so the pairs are swapped in the
// call. An image put on itself is ignored, although copy can handle that case.
void IMAGE::put(INT_S16 dx, INT_S16 dy, INT_S16 sx, INT_S16 sy, INT_S16 w, INT_S16 h, IMAGE* dest,
                IMAGE_COPY_TYPE type)
{
    if (dest == nullptr)
        dest = get_back_buffer(0);
    if (dest == nullptr || dest == this)
        return;
    dest->copy(this, sx, sy, dx, dy, w, h, type);
}

void IMAGE::put(INT_S16 x, INT_S16 y, IMAGE* dest, IMAGE_COPY_TYPE type)
{
    put(x, y, 0, 0, width, height, dest, type);
}

// Fills this image, from its own origin, with the part of src that starts at (x, y); where src has
// no pixels, the old ones stay.
void IMAGE::get(INT_S16 x, INT_S16 y, IMAGE* src, IMAGE_COPY_TYPE type)
{
    if (src == nullptr)
        src = get_back_buffer(0);
    if (src == nullptr || src == this)
        return;
    copy(src, x, y, x_origin, y_origin, width, height, type);
}
