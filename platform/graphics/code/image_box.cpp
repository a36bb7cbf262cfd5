// IMAGE_BOX: skin elements of nine, three or one slice images from the image cache, composed at
// any size (once per size into a private result by default), with overlays and a pixel hit test.
#include "image_box.h"

#include <algorithm>
#include <cstdio>

#include "folder.h"
#include "image_cache.h"
#include "window.h"

// Composes skin elements from slice images held by an IMAGE_CACHE. load_images settles the layout
// by which names open and fills the slots; draw then builds the box into result and puts that
// again until the size changes or rebuild is set. With direct set, or store_local_result at 0, it
// draws straight onto the target. draw_slices lays out the slices, and draw_overlays calls back
// into draw to use the box as a mask. The slices go back to the cache in clear_images, while
// result is the box's own. is_in_it repeats the layout choice to find the slice under a point.
INT_U8 IMAGE_BOX::store_local_result = 1;

namespace {

// Must match the length of the table in image_slot, as the loops over the slices run to it.
const int SLOT_COUNT = 12;

// Whether the pixel (x, y) of a slice is visible; outside its active area or without pixels it
// is not.
bool visible(const IMAGE* image, int x, int y)
{
    if (image == nullptr || image->pixels == nullptr || image->active_x1 < 0 ||
        image->active_y1 < 0 || x < image->active_x1 || x > image->active_x2 ||
        y < image->active_y1 || y > image->active_y2)
        return false;
    const int px = x - image->x_origin, py = y - image->y_origin;
    if (px < 0 || py < 0 || px >= image->width || py >= image->height)
        return false;
    return (image->pixels[(ptrdiff_t)py * image->pitch + px].colour >> 24) != 0;
}

int width_of(const IMAGE* image)
{
    return image ? image->width : 0;
}

int height_of(const IMAGE* image)
{
    return image ? image->height : 0;
}

// Shrinks two borders in proportion when the box is narrower than both together.
void shrink_borders(int size, int& a, int& b)
{
    if (size >= a + b)
        return;
    if (a + b < 1)
    {
        a = b = 0;
        return;
    }
    // The sum is kept because a changes before b is worked out. Borders 30 and 10 in a box of 20
    // become 20 * 30 / 40 = 15 and 5; rounding down keeps the two within size.
    const int total = a + b;
    a = size * a / total;
    b = size * b / total;
}

void put_part(IMAGE* image, IMAGE* target, int x, int y, int w, int h, IMAGE_COPY_TYPE type)
{
    if (image != nullptr)
        image->put((INT_S16)x, (INT_S16)y, 0, 0, (INT_S16)w, (INT_S16)h, target, type);
}

void put_whole(IMAGE* image, IMAGE* target, int x, int y, IMAGE_COPY_TYPE type)
{
    if (image != nullptr)
        image->put((INT_S16)x, (INT_S16)y, target, type);
}

// The tile a middle slice is laid with: the slice itself, or, when it is small (a pixel, a thin
// stripe), a block of whole copies of it about TILE_BLOCK pixels on a side, since every put has a
// cost of its own and a one-pixel slice over a dialog took one put a pixel. Copies laid side by
// side from the same start cover each pixel with the same pixel of the slice either way.
const int TILE_BLOCK = 64;

// A slice with pixels needs a width and height above 0, since both are divisors; draw_slices
// checks that first. The result may point to block, so block has to outlive its use.
IMAGE* tile_for(IMAGE* slice, int covered_w, int covered_h, IMAGE& block)
{
    const int w = width_of(slice), h = height_of(slice);
    if (!slice || !slice->pixels || slice->x_origin != 0 || slice->y_origin != 0 ||
        (w >= TILE_BLOCK && h >= TILE_BLOCK))
        return slice;
    // A 10 by 10 slice over 200 by 30 gets 6 copies across and 3 down, a block of 60 by 30. A side
    // longer than TILE_BLOCK divides to 0 and is raised to one copy.
    const int across = std::max(1, std::min(covered_w, TILE_BLOCK) / w);
    const int down = std::max(1, std::min(covered_h, TILE_BLOCK) / h);
    if (across == 1 && down == 1)
        return slice;
    block.reset(INT_S16(across * w), INT_S16(down * h));
    if (!block.pixels)
        return slice;
    for (int y = 0; y < block.height; ++y)
    {
        const COLOUR* from = slice->pixels + (y % h) * slice->pitch;
        COLOUR* to = block.pixels + y * block.pitch;
        for (int x = 0; x < block.width; ++x)
            to[x] = from[x % w];
    }
    return &block;
}

} // namespace

IMAGE_BOX::IMAGE_BOX(IMAGE_CACHE* image_cache)
    : cache(image_cache), mid_left(nullptr), mid_mid(nullptr), mid_right(nullptr), top_mid(nullptr),
      bottom_mid(nullptr), top_left(nullptr), top_right(nullptr), bottom_left(nullptr),
      bottom_right(nullptr), colay(nullptr), solay(nullptr), tolay(nullptr), result(nullptr),
      overlay_x_offset(0), overlay_y_offset(0), rebuild(0), private_slices(0)
{
}

IMAGE_BOX::IMAGE_BOX(const IMAGE_BOX& other) : IMAGE_BOX(other.cache)
{
    *this = other;
}

// Frees the composed result alone; the slices are the cache's and are closed through clear_images.
IMAGE_BOX::~IMAGE_BOX()
{
    delete result;
}

// index has to lie between 0 and SLOT_COUNT - 1, as it is not checked.
IMAGE** IMAGE_BOX::image_slot(int index)
{
    IMAGE** slots[SLOT_COUNT] = {&mid_left,     &mid_mid,  &mid_right, &top_mid,
                                 &bottom_mid,   &top_left, &top_right, &bottom_left,
                                 &bottom_right, &colay,    &solay,     &tolay};
    return slots[index];
}

// ---------------------------------------------------------------------------------------------
// Loading, sharing and releasing

INT_U8 IMAGE_BOX::load_images(const char* path, const char* base_name, INT_U8 flags)
{
    if (cache == nullptr || base_name == nullptr)
        return 0;
    // The old slices are closed before their slots are overwritten, or the box would lose the
    // pointers it needs to close them.
    clear_images();
    auto open = [&](const char* suffix) -> IMAGE* {
        char name[256];
        // snprintf returns the length it needed, so 256 or more means the name was cut; such a
        // slice counts as missing instead of being looked up under a shortened name.
        if (snprintf(name, sizeof name, "%s%s", base_name, suffix) >= (int)sizeof name)
            return nullptr;
        return cache->open_image(path, name, -1, -1, flags);
    };
    colay = open("_colay");
    solay = open("_solay");
    tolay = open("_tolay");
    // The first slice that opens picks the layout: _top_left for nine, _left for a row of three,
    // _top for a column of three, then the bare name. The overlays above are optional and do not
    // affect the return value.
    top_left = open("_top_left");
    if (top_left != nullptr)
    {
        top_mid = open("_top_mid");
        top_right = open("_top_right");
        mid_left = open("_mid_left");
        mid_mid = open("_mid_mid");
        mid_right = open("_mid_right");
        bottom_left = open("_bottom_left");
        bottom_mid = open("_bottom_mid");
        bottom_right = open("_bottom_right");
        // An incomplete set returns 0, but the slices that did open stay in their slots until
        // clear_images.
        return top_mid && top_right && mid_left && mid_mid && mid_right && bottom_left &&
               bottom_mid && bottom_right;
    }
    mid_left = open("_left");
    if (mid_left != nullptr)
    {
        mid_mid = open("_mid");
        mid_right = open("_right");
        return mid_mid && mid_right;
    }
    top_mid = open("_top");
    if (top_mid != nullptr)
    {
        mid_mid = open("_mid");
        bottom_mid = open("_bottom");
        return mid_mid && bottom_mid;
    }
    mid_mid = open("");
    return mid_mid != nullptr;
}

INT_U8 IMAGE_BOX::load_images(FOLDER& folder, const char* base_name, INT_U8 flags)
{
    char path[IMAGE_CACHE::PATH_SIZE] = {0};
    folder.get(path);
    // Ends the string even if the folder's path reached the last byte.
    path[IMAGE_CACHE::PATH_SIZE - 1] = 0;
    return load_images(path, base_name, flags);
}

IMAGE_BOX& IMAGE_BOX::operator=(const IMAGE_BOX& other)
{
    if (this == &other)
        return *this;
    // Runs while cache is still this box's old one, because the slices have to be closed in the
    // cache they came from.
    clear_images();
    cache = other.cache;
    // clear_images leaves result alone in a box without a cache, so this flag makes the next draw
    // compose it again.
    rebuild = 1;
    IMAGE_BOX& source = const_cast<IMAGE_BOX&>(other);
    for (int i = 0; i < SLOT_COUNT; i++)
    {
        IMAGE* image = *source.image_slot(i);
        *image_slot(i) = image && cache ? cache->duplicate(image) : nullptr;
    }
    return *this;
}

void IMAGE_BOX::clear_images()
{
    if (cache == nullptr)
        return;
    for (int i = 0; i < SLOT_COUNT; i++)
    {
        IMAGE*& image = *image_slot(i);
        if (image != nullptr)
            cache->do_close(cache->get_entry(image));
        image = nullptr;
    }
    delete result;
    result = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Colour operations

void IMAGE_BOX::make_grey()
{
    // The overlay slots are included, and the cache test in the condition skips the loop when
    // there is no cache; the three methods below follow the same pattern.
    for (int i = 0; cache && i < SLOT_COUNT; i++)
        if (*image_slot(i))
            cache->make_grey(*image_slot(i));
}

void IMAGE_BOX::recolour(COLOUR colour)
{
    for (int i = 0; cache && i < SLOT_COUNT; i++)
        if (*image_slot(i))
            cache->recolour(*image_slot(i), colour);
}

void IMAGE_BOX::set_trialpha_colours(COLOUR c1, COLOUR c2, COLOUR c3)
{
    for (int i = 0; cache && i < SLOT_COUNT; i++)
        if (*image_slot(i))
            cache->set_trialpha_colours(*image_slot(i), c1, c2, c3);
}

void IMAGE_BOX::replace_colour(COLOUR from, COLOUR to)
{
    for (int i = 0; cache && i < SLOT_COUNT; i++)
        if (*image_slot(i))
            cache->replace_colour(*image_slot(i), from, to);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void IMAGE_BOX::fit(IMAGE*& image, INT_S16 w, INT_S16 h)
{
    // Without a cache a slice keeps its present size and is drawn at that.
    if (image != nullptr && cache != nullptr)
        cache->resize_image(image, w, h, private_slices);
}

void IMAGE_BOX::draw(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_U8 stretch,
                     IMAGE* destination, IMAGE_COPY_TYPE copy_type, INT_U8 direct)
{
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w < 1 || h < 1 || w > IMAGE::IMAGE_FILE_MAX_SIDE || h > IMAGE::IMAGE_FILE_MAX_SIDE)
        return;
    if (direct || !store_local_result)
    {
        IMAGE* target = destination ? destination : get_back_buffer(get_window_id_from_pos(x1, y1));
        if (target == nullptr)
            return;
        draw_slices(target, x1, y1, x2, y2, w, h, stretch, copy_type);
        // Overlays are left out for the alpha modes. draw_overlays itself calls draw with
        // IMAGE_COPY_ALPHA_MULTIPLY, so without this test the two would call each other without
        // end.
        if (copy_type == IMAGE_COPY_BLEND || copy_type == IMAGE_COPY_SOLID)
            draw_overlays(target, x1, y1, w, h, stretch);
        return;
    }
    // While the size matches, putting the kept picture is enough; rebuild forces a new one at the
    // same size.
    if (result != nullptr && result->width == w && result->height == h && !rebuild)
    {
        result->put(x1, y1, destination, copy_type);
        return;
    }
    if (result == nullptr)
        result = new IMAGE;
    result->reset((INT_S16)w, (INT_S16)h);
    rebuild = 0;
    // Needed because reset keeps the old pixels when the size is unchanged, and the slices may not
    // cover the whole box.
    result->clear(COLOUR_INVISIBLE, 1);
    // A solid copy carries each slice's own alpha into result for the final put; a blend would
    // keep the cleared alpha under partly transparent pixels.
    draw_slices(result, 0, 0, w - 1, h - 1, w, h, stretch, IMAGE_COPY_SOLID);
    draw_overlays(result, 0, 0, w, h, stretch);
    result->put(x1, y1, destination, copy_type);
}

int IMAGE_BOX::original_width(IMAGE* image)
{
    if (image == nullptr)
        return 0;
    return cache ? cache->get_image_orig_width(image) : image->width;
}

int IMAGE_BOX::original_height(IMAGE* image)
{
    if (image == nullptr)
        return 0;
    return cache ? cache->get_image_orig_height(image) : image->height;
}

void IMAGE_BOX::draw_slices(IMAGE* target, int X1, int Y1, int X2, int Y2, int w, int h,
                            INT_U8 stretch, IMAGE_COPY_TYPE type)
{
    // Borders come from the slices' original sizes: a slice fitted smaller for an earlier,
    // narrower draw must not keep the borders narrow at the next, wider one.
    int left = original_width(mid_left), right = original_width(mid_right);
    int top = original_height(top_mid), bottom = original_height(bottom_mid);
    shrink_borders(w, left, right);
    shrink_borders(h, top, bottom);
    // Not negative once the borders are shrunk: width 15 with borders of 10 and 10 gives 7 and 7
    // and leaves 1 here.
    const int cw = w - left - right, ch = h - top - bottom;

    // Tested first, because a full set also fills the slots that both three-slice layouts look at.
    if (top_left && top_mid && top_right && mid_left && mid_mid && mid_right && bottom_left &&
        bottom_mid && bottom_right)
    {
        // Widths are fitted first, then heights, each call passing the slice's current other side:
        // a 30 by 20 corner with left 15 and top 10 becomes 15 by 20, then 15 by 10. A border of 0
        // is skipped, so no slice is fitted to it.
        if (left)
        {
            fit(top_left, (INT_S16)left, (INT_S16)top_left->height);
            fit(mid_left, (INT_S16)left, (INT_S16)mid_left->height);
            fit(bottom_left, (INT_S16)left, (INT_S16)bottom_left->height);
        }
        if (right)
        {
            fit(top_right, (INT_S16)right, (INT_S16)top_right->height);
            fit(mid_right, (INT_S16)right, (INT_S16)mid_right->height);
            fit(bottom_right, (INT_S16)right, (INT_S16)bottom_right->height);
        }
        if (top)
        {
            fit(top_left, (INT_S16)top_left->width, (INT_S16)top);
            fit(top_mid, (INT_S16)top_mid->width, (INT_S16)top);
            fit(top_right, (INT_S16)top_right->width, (INT_S16)top);
        }
        if (bottom)
        {
            fit(bottom_left, (INT_S16)bottom_left->width, (INT_S16)bottom);
            fit(bottom_mid, (INT_S16)bottom_mid->width, (INT_S16)bottom);
            fit(bottom_right, (INT_S16)bottom_right->width, (INT_S16)bottom);
        }
        if (left)
        {
            if (top)
                put_whole(top_left, target, X1, Y1, type);
            if (bottom)
                put_whole(bottom_left, target, X1, Y2 - bottom + 1, type);
        }
        if (right)
        {
            if (top)
                put_whole(top_right, target, X2 - right + 1, Y1, type);
            if (bottom)
                put_whole(bottom_right, target, X2 - right + 1, Y2 - bottom + 1, type);
        }
        if (cw && ch && width_of(mid_mid) > 0 && height_of(mid_mid) > 0)
        {
            IMAGE block;
            IMAGE* tile = tile_for(mid_mid, cw, ch, block);
            const int tile_w = width_of(tile), tile_h = height_of(tile);
            // Whole tiles can run past the middle: tiles 60 wide over 100 start at 0 and 60 and
            // reach 119. Clipping the target cuts the last 20 columns, and because the call
            // intersects, the caller's own clip still holds.
            const INT_S16 a_x1 = target->active_x1, a_y1 = target->active_y1;
            const INT_S16 a_x2 = target->active_x2, a_y2 = target->active_y2;
            target->add_rect_to_active_area((INT_S16)(X1 + left), (INT_S16)(Y1 + top),
                                            (INT_S16)(X1 + left + cw - 1),
                                            (INT_S16)(Y1 + top + ch - 1));
            for (int y = Y1 + top; y < Y1 + top + ch; y += tile_h)
                for (int x = X1 + left; x < X1 + left + cw; x += tile_w)
                    put_whole(tile, target, x, y, type);
            // Written back directly, as add_rect_to_active_area cannot widen the area; without
            // this the edges drawn next would be clipped away.
            target->active_x1 = a_x1;
            target->active_y1 = a_y1;
            target->active_x2 = a_x2;
            target->active_y2 = a_y2;
        }
        // The top slice's width is the step for the bottom slice too, so the two should be equally
        // wide: a narrower bottom slice would leave gaps. The side edges below share the left
        // slice's height in the same way.
        const int step_x = width_of(top_mid);
        if (cw && step_x > 0)
            for (int x = X1 + left; x < X1 + left + cw; x += step_x)
            {
                const int part = step_x < X1 + left + cw - x ? step_x : X1 + left + cw - x;
                put_part(top_mid, target, x, Y1, part, top_mid->height, type);
                put_part(bottom_mid, target, x, Y2 - bottom + 1, part, bottom_mid->height, type);
            }
        const int step_y = height_of(mid_left);
        if (ch && step_y > 0)
            for (int y = Y1 + top; y < Y1 + top + ch; y += step_y)
            {
                const int part = step_y < Y1 + top + ch - y ? step_y : Y1 + top + ch - y;
                put_part(mid_left, target, X1, y, mid_left->width, part, type);
                put_part(mid_right, target, X2 - right + 1, y, mid_right->width, part, type);
            }
    }
    else if (mid_left && mid_mid && mid_right)
    {
        if (left)
            fit(mid_left, (INT_S16)left, (INT_S16)h);
        if (right)
            fit(mid_right, (INT_S16)right, (INT_S16)h);
        // The middle is fitted in height alone and keeps its width, so it repeats across the box
        // instead of being stretched; the column layout below does the same with the sides
        // swapped.
        fit(mid_mid, (INT_S16)mid_mid->width, (INT_S16)h);
        put_whole(mid_left, target, X1, Y1, type);
        put_whole(mid_right, target, X2 - right + 1, Y1, type);
        const int step = width_of(mid_mid);
        for (int x = X1 + left; step > 0 && x < X1 + left + cw; x += step)
        {
            const int part = step < X1 + left + cw - x ? step : X1 + left + cw - x;
            put_part(mid_mid, target, x, Y1, part, mid_mid->height, type);
        }
    }
    else if (top_mid && mid_mid && bottom_mid)
    {
        if (top)
            fit(top_mid, (INT_S16)w, (INT_S16)top);
        if (bottom)
            fit(bottom_mid, (INT_S16)w, (INT_S16)bottom);
        fit(mid_mid, (INT_S16)w, (INT_S16)mid_mid->height);
        put_whole(top_mid, target, X1, Y1, type);
        put_whole(bottom_mid, target, X1, Y2 - bottom + 1, type);
        const int step = height_of(mid_mid);
        for (int y = Y1 + top; step > 0 && y < Y1 + top + ch; y += step)
        {
            const int part = step < Y1 + top + ch - y ? step : Y1 + top + ch - y;
            put_part(mid_mid, target, X1, y, mid_mid->width, part, type);
        }
    }
    else if (mid_mid)
    {
        if (stretch)
            fit(mid_mid, (INT_S16)w, (INT_S16)h);
        // Centred when its size differs from the box: 40 wide in a box of 100 starts 30 in, while
        // 100 wide in a box of 40 starts 30 before it and relies on the target's clip.
        put_whole(mid_mid, target, X1 + (w - mid_mid->width) / 2, Y1 + (h - mid_mid->height) / 2,
                  type);
    }
}

void IMAGE_BOX::draw_overlays(IMAGE* target, int X1, int Y1, int w, int h, INT_U8 stretch)
{
    if (colay != nullptr)
        put_whole(colay, target, X1 + overlay_x_offset + (w - colay->width) / 2,
                  Y1 + overlay_y_offset + (h - colay->height) / 2, IMAGE_COPY_BLEND);
    if (solay != nullptr && w - overlay_x_offset > 0 && h - overlay_y_offset > 0)
    {
        // The overlay stretched over the box keeps only where the box is opaque.
        IMAGE overlay;
        // Works on a copy, so resizing does not touch the slot's own overlay.
        overlay = *solay;
        overlay.resize((INT_S16)(w - overlay_x_offset), (INT_S16)(h - overlay_y_offset),
                       IMAGE::use_quick_resize ? 0 : 1);
        // Draws the box onto the overlay as a mask: the alphas are multiplied, so the overlay
        // vanishes where a drawn slice is clear. direct is 1 because result may be the very target
        // being composed.
        draw(overlay_x_offset, overlay_y_offset, (INT_S16)(w - 1), (INT_S16)(h - 1), stretch,
             &overlay, IMAGE_COPY_ALPHA_MULTIPLY, 1);
        put_whole(&overlay, target, X1, Y1, IMAGE_COPY_BLEND);
    }
    if (tolay != nullptr && tolay->width > 0 && tolay->height > 0)
    {
        IMAGE overlay;
        overlay.reset((INT_S16)w, (INT_S16)h);
        // Starts from what the target already shows, so the tiles are blended over the picture
        // before the box masks the whole.
        overlay.get((INT_S16)X1, (INT_S16)Y1, target, IMAGE_COPY_BLEND);
        // Starting at minus the offset shifts the pattern: offset 5 with tiles 20 high gives rows
        // at -5, 15, 35 and so on. The size test above keeps both steps above 0, so the loops end.
        for (int y = -overlay_y_offset; y < h; y += tolay->height)
            for (int x = -overlay_x_offset; x < w; x += tolay->width)
                put_whole(tolay, &overlay, x, y, IMAGE_COPY_BLEND);
        draw(0, 0, (INT_S16)(w - 1), (INT_S16)(h - 1), stretch, &overlay, IMAGE_COPY_ALPHA_MULTIPLY,
             1);
        put_whole(&overlay, target, X1, Y1, IMAGE_COPY_BLEND);
    }
}

// ---------------------------------------------------------------------------------------------
// Hit test

INT_U8 IMAGE_BOX::is_in_it(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height) const
{
    if (mid_mid == nullptr)
        return 0;
    // These are the slices' present sizes, as last fitted, and not the original ones that
    // draw_slices starts from.
    const int left = width_of(mid_left), right = width_of(mid_right);
    const int top = height_of(top_mid), bottom = height_of(bottom_mid);
    if (top_left && top_mid && top_right && mid_left && mid_right && bottom_left && bottom_mid &&
        bottom_right)
    {
        // x and y count from the box's top left corner. With width 100, right 10 and x 95, the
        // column is 2 and rx is 95 - 90 = 5; in the middle row that is case 5.
        const int column = x < left ? 0 : x >= width - right ? 2 : 1;
        const int row = y < top ? 0 : y >= height - bottom ? 2 : 1;
        const int rx = x - (width - right), by = y - (height - bottom);
        switch (row * 3 + column)
        {
        case 0: return visible(top_left, x, y);
        // A repeated slice is tested at one position along its repeat, and the middle at its first
        // pixel alone, which takes each to be uniform in that direction.
        case 1: return visible(top_mid, 0, y);
        case 2: return visible(top_right, rx, y);
        case 3: return visible(mid_left, x, 0);
        case 4: return visible(mid_mid, 0, 0);
        case 5: return visible(mid_right, rx, 0);
        case 6: return visible(bottom_left, x, by);
        case 7: return visible(bottom_mid, 0, by);
        default: return visible(bottom_right, rx, by);
        }
    }
    if (mid_left && mid_right)
    {
        // The slices of a row were fitted to the box's height, so y is used as it is; in a column
        // the same holds for x.
        if (x < left)
            return visible(mid_left, x, y);
        if (x >= width - right)
            return visible(mid_right, x - (width - right), y);
        return visible(mid_mid, 0, y);
    }
    if (top_mid && bottom_mid)
    {
        if (y < top)
            return visible(top_mid, x, y);
        if (y >= height - bottom)
            return visible(bottom_mid, x, y - (height - bottom));
        return visible(mid_mid, x, 0);
    }
    // The same centring as in draw_slices, so the test matches the picture: width 100 with an
    // image 40 wide gives ox 30, and x 35 tests pixel 5.
    const int ox = (width - mid_mid->width) / 2, oy = (height - mid_mid->height) / 2;
    return visible(mid_mid, x - ox, y - oy);
}
