// MOVING_IMAGE: pans a large image behind a fixed viewport, a full cycle per period: left to
// right and back horizontally, a quarter cycle later middle, bottom, middle, top vertically.
#include "moving_image.h"

#include "folder.h"
#include "image.h"
#include "image_cache.h"
#include "os_services.h"

namespace {

// How far the viewport can travel along one side; an image smaller than its viewport does not
// move along that side.
INT_S64 travel(INT_S16 image_side, INT_S16 view_side)
{
    return image_side > view_side ? (INT_S64)image_side - view_side : 0;
}

} // namespace

void MOVING_IMAGE::init(INT_S16 x_pos, INT_S16 y_pos, INT_S16 view_w, INT_S16 view_h, INT_S32 cycle,
                        INT_S16 image_w, INT_S16 image_h)
{
    x = x_pos;
    y = y_pos;
    view_width = view_w;
    view_height = view_h;
    period = cycle;
    image_width = image_w > 0 ? image_w : (INT_S16)(2 * view_w);
    image_height = image_h > 0 ? image_h : (INT_S16)(2 * view_h);
    x_offset = 0;
    y_offset = (INT_S16)(travel(image_height, view_height) / 2);
    start_time = 0;
    image = nullptr;
    cache = nullptr;
}

MOVING_IMAGE::MOVING_IMAGE(INT_S16 x_pos, INT_S16 y_pos, FOLDER& folder, const char* name,
                           INT_S16 view_w, INT_S16 view_h, INT_S32 cycle, INT_S16 image_w,
                           INT_S16 image_h)
{
    init(x_pos, y_pos, view_w, view_h, cycle, image_w, image_h);
    image = new IMAGE;
    image->load(folder, name, image_width, image_height);
}

MOVING_IMAGE::MOVING_IMAGE(INT_S16 x_pos, INT_S16 y_pos, IMAGE_CACHE& image_cache, const char* path,
                           const char* name, INT_S16 view_w, INT_S16 view_h, INT_S32 cycle,
                           INT_S16 image_w, INT_S16 image_h)
{
    init(x_pos, y_pos, view_w, view_h, cycle, image_w, image_h);
    cache = &image_cache;
    image = image_cache.open_image(path, name, image_width, image_height, 0);
}

MOVING_IMAGE::~MOVING_IMAGE()
{
    if (cache != nullptr)
    {
        if (image != nullptr)
            cache->do_close(cache->get_entry(image));
    }
    else
        delete image;
    image = nullptr;
}

INT_U8 MOVING_IMAGE::update_pos()
{
    if (period <= 0)
        return 0;
    const INT_U32 now = get_ms_count();
    if (now > start_time + (INT_U32)period || now < start_time)
        start_time = now;
    const INT_S64 t = (INT_S64)(INT_U32)(now - start_time);
    const INT_S64 half = period / 2;
    const INT_S16 old_x = x_offset, old_y = y_offset;
    const INT_S64 dx = travel(image_width, view_width), d = travel(image_height, view_height);
    if (half == 0)
    {
        // A cycle of 1 ms has no halves to move through: the viewport rests at its start.
        x_offset = 0;
        y_offset = (INT_S16)(d / 2);
    }
    else
    {
        const INT_S64 f = t > half ? period - t : t;
        x_offset = (INT_S16)(f * dx / half);
        if (t > half)
        {
            const INT_S64 v = (period - t) * d / half - d / 2;
            y_offset = (INT_S16)(v < 0 ? -v : v);
        }
        else
        {
            const INT_S64 v = t * d / half + d / 2;
            y_offset = (INT_S16)(v <= d ? v : 2 * d - v);
        }
    }
    return x_offset != old_x || y_offset != old_y;
}

void MOVING_IMAGE::draw()
{
    if (image == nullptr)
        return;
    image->put(x, y, x_offset, y_offset, view_width, view_height, nullptr, IMAGE_COPY_BLEND);
}

void MOVING_IMAGE::restart()
{
    x_offset = 0;
    y_offset = (INT_S16)(travel(image_height, view_height) / 2);
    start_time = get_ms_count();
}
