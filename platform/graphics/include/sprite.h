// SPRITE: one frame of a horizontal frame strip drawn at a position of a destination image, with
// the background under it saved and restored on request, and two collision tests.
#ifndef SPRITE_H
#define SPRITE_H

#include "colour.h"
#include "image.h"
#include "velk_types.h"

class SPRITE
{
public:
    IMAGE* strip;       // frames of equal width side by side (not owned)
    IMAGE* destination; // where the sprite is drawn (not owned)
    IMAGE background;   // the saved area under the sprite; width 0 when nothing is saved
    INT_S16 frame;      // current frame, 1-based
    INT_S16 frame_count;
    INT_S16 frame_height, frame_width;
    INT_S16 x, y;

    // Note the order: the destination first, then the strip. A count below 1 or a null strip is
    // a fatal error.
    SPRITE(IMAGE* destination, IMAGE* strip, INT_S16 frame_count);
    SPRITE(const SPRITE&) = delete;
    SPRITE& operator=(const SPRITE&) = delete;

    // A frame outside 1..frame_count changes nothing; the saved background is discarded.
    void move(INT_S16 x, INT_S16 y, INT_S16 frame);
    void draw(INT_U8 save_background);
    // Draws only the part (sx, sy, width, height) of the current frame at (x, y).
    void draw_sub(INT_S16 sx, INT_S16 sy, INT_S16 width, INT_S16 height, INT_U8 save_background);
    // Puts a saved background back and discards it.
    void hide();
    // Bounding rectangles overlap (touching edges do not count).
    INT_U8 check_for_collision(const SPRITE& other) const;
    // Some destination pixel under the sprite equals the colour exactly.
    INT_U8 check_for_collision(COLOUR colour);

private:
    void save_background();
};

#endif
