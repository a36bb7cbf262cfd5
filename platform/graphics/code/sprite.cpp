// SPRITE: one frame of a horizontal strip drawn into a destination image, with the area under
// it saved and put back on request, and collision tests by rectangle and by colour.
#include "sprite.h"

#include "velk_error.h"
#include "window.h"

namespace {

// Draws the current frame of a strip at the sprite's position and can restore what was beneath it.
// A null destination is looked up as the back buffer at each use. The saved area lives in
// background, whose width above zero means that something is saved. The usual order is draw with
// save, hide, move, then draw again.
IMAGE* resolve(IMAGE* destination)
{
    return destination ? destination : get_back_buffer(0);
}

} // namespace

SPRITE::SPRITE(IMAGE* destination_image, IMAGE* strip_image, INT_S16 count)
{
    if (count <= 0)
        display_error(ERROR_SPRITE_COUNT);
    if (strip_image == nullptr)
        display_error(ERROR_SPRITE_MEMORY);
    strip = strip_image;
    destination = destination_image;
    frame = 1;
    frame_count = count;
    frame_height = strip->height;
    frame_width = (INT_S16)(strip->width / count);
    x = y = 0;
}

void SPRITE::move(INT_S16 new_x, INT_S16 new_y, INT_S16 new_frame)
{
    // A frame outside 1 to frame_count rejects the whole move, position included.
    if (new_frame < 1 || new_frame > frame_count)
        return;
    frame = new_frame;
    x = new_x;
    y = new_y;
    // The saved area belongs to the old position and is dropped without being put back, so hide
    // must come before move.
    background.reset(0, 0);
}

void SPRITE::save_background()
{
    IMAGE* target = resolve(destination);
    if (target == nullptr || frame_width <= 0 || frame_height <= 0)
        return;
    if (background.width <= 0)
        background.reset(frame_width, frame_height);
    background.copy(target, x, y, 0, 0, frame_width, frame_height, IMAGE_COPY_BLEND);
}

void SPRITE::draw(INT_U8 save)
{
    draw_sub(0, 0, frame_width, frame_height, save);
}

void SPRITE::draw_sub(INT_S16 sx, INT_S16 sy, INT_S16 w, INT_S16 h, INT_U8 save)
{
    IMAGE* target = resolve(destination);
    if (target == nullptr)
        return;
    // Saving comes before the copy, or the sprite itself would be saved as background.
    if (save)
        save_background();
    target->copy(strip, (INT_S16)((frame - 1) * frame_width + sx), sy, x, y, w, h,
                 IMAGE_COPY_BLEND);
}

void SPRITE::hide()
{
    IMAGE* target = resolve(destination);
    if (background.width > 0 && target != nullptr)
        target->copy(&background, 0, 0, x, y, background.width, background.height,
                     IMAGE_COPY_BLEND);
    background.reset(0, 0);
}

INT_U8 SPRITE::check_for_collision(const SPRITE& other) const
{
    // Edges that only touch do not collide: with a width of 10, sprites at x 0 and x 10 are apart.
    return other.x < x + frame_width && x < other.x + other.frame_width &&
           other.y < y + frame_height && y < other.y + other.frame_height;
}

INT_U8 SPRITE::check_for_collision(COLOUR colour)
{
    // An area saved earlier is searched as it was then; otherwise one is taken from the target now
    // and dropped afterwards.
    const bool was_saved = background.width > 0;
    if (!was_saved)
        save_background();
    bool found = false;
    for (int cx = 0; cx < frame_width && !found; cx++)
        for (int cy = 0; cy < frame_height && !found; cy++)
        {
            // Positions outside the active area count as COLOUR_INVISIBLE, so a search for that
            // colour matches there.
            COLOUR pixel = COLOUR_INVISIBLE;
            if (background.pixels != nullptr && cx >= background.active_x1 &&
                cx <= background.active_x2 && cy >= background.active_y1 &&
                cy <= background.active_y2)
                pixel = background.pixels[(ptrdiff_t)cy * background.pitch + cx];
            found = pixel.colour == colour.colour;
        }
    if (!was_saved)
        background.reset(0, 0);
    return found;
}
