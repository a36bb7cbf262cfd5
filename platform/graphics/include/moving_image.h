// MOVING_IMAGE: a large image panned slowly behind a fixed viewport, driven by the millisecond
// clock once per frame (the installer's moving background).
#ifndef MOVING_IMAGE_H
#define MOVING_IMAGE_H

#include "velk_types.h"

class FOLDER;
class IMAGE;
class IMAGE_CACHE;

class MOVING_IMAGE
{
public:
    INT_S16 x, y; // where the viewport is drawn on the screen
    INT_S16 view_width, view_height;
    INT_S16 x_offset, y_offset;        // the viewport's top-left corner inside the image
    INT_S16 image_width, image_height; // the size the image is loaded at
    INT_S32 period;                    // ms per full cycle; 0: still
    INT_U32 start_time;                // ms count at which the current cycle began
    IMAGE* image;
    IMAGE_CACHE* cache; // set when image is a reference of this cache

    // Image sizes of 0 or less take twice the viewport's.
    MOVING_IMAGE(INT_S16 x, INT_S16 y, FOLDER& folder, const char* name, INT_S16 view_width,
                 INT_S16 view_height, INT_S32 period, INT_S16 image_width, INT_S16 image_height);
    MOVING_IMAGE(INT_S16 x, INT_S16 y, IMAGE_CACHE& cache, const char* path, const char* name,
                 INT_S16 view_width, INT_S16 view_height, INT_S32 period, INT_S16 image_width,
                 INT_S16 image_height);
    ~MOVING_IMAGE();
    MOVING_IMAGE(const MOVING_IMAGE&) = delete;
    MOVING_IMAGE& operator=(const MOVING_IMAGE&) = delete;

    // Recomputes the offsets from the clock; 1 when either changed.
    INT_U8 update_pos();
    // Puts the viewport's part of the image at (x, y) of the back buffer.
    void draw();
    // Begins a new cycle now from the left edge and the vertical middle.
    void restart();

private:
    void init(INT_S16 x, INT_S16 y, INT_S16 view_width, INT_S16 view_height, INT_S32 period,
              INT_S16 image_width, INT_S16 image_height);
};

#endif
