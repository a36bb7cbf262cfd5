// IMAGE: the drawing surface of the whole system, a rectangle of COLOUR pixels with a row pitch, an
// active (clip) area and a dirty rectangle, with its blits, primitives and pixel operations.
#ifndef IMAGE_H
#define IMAGE_H

#include "velk_types.h"
#include "colour.h"
#include "data_device.h"

// How a blit combines each source pixel S with the destination pixel D. Any other value blends.
enum IMAGE_COPY_TYPE
{
    IMAGE_COPY_BLEND = 0,           // the blend rule with S's own alpha
    IMAGE_COPY_SOLID = 1,           // D = S, alpha included
    IMAGE_COPY_ALPHA_STENCIL = 2,   // D's alpha becomes 255 where S's alpha is non-zero, else 0
    IMAGE_COPY_ALPHA_MULTIPLY = 3   // D's alpha becomes S's alpha x D's alpha / 255
};

// Rectangles are always two inclusive corners given in any order. Every drawing operation clips
// to the active area, does nothing while the image is not drawable (drawing switched off or no
// active area) and grows the dirty rectangle by what it touched.
class IMAGE : public DATA_DEVICE_CLIENT
{
public:
    INT_S16 x_origin;       // image coordinate of the first pixel column (0)
    INT_S16 y_origin;       // image coordinate of the first pixel row (0)
    INT_S16 height;
    INT_S16 width;
    INT_S16 pitch;          // pixels per row of the array
    INT_S16 extra_rows;     // rows allocated beyond height
    INT_S16 row_alignment;  // 1: pitch = width; n >= 2: width rounded up to a multiple of n;
                            // anything else: odd widths rounded up to even
    COLOUR* pixels;         // pitch x (height + extra_rows), or null for an empty image
    INT_U8 external_pixels; // the array belongs to someone else: never resized or freed here
    INT_S16 active_x1, active_x2, active_y1, active_y2; // all -1: nothing drawable
    INT_U8 drawing_enabled;
    INT_U8 keep_aspect;     // resizing keeps the aspect ratio
    INT_S8 font_id;         // default font slot of the short text calls
    INT_S16 font_x_sz, font_y_sz;
    INT_S16 dirty_x1, dirty_x2, dirty_y1, dirty_y2;     // -1: not set; all -1: clean
    INT_S16 max_width, max_height;                      // size caps of resizing, 0 = none
    void* cache_entry;      // the image cache entry that owns this image, or null

    IMAGE();
    ~IMAGE() override;
    // Copying an image copies its pixels through operator=; a member-wise copy would share them.
    IMAGE(const IMAGE&) = delete;

    // Gives a raw object its default members and sizes it; it does not free pixels.
    void setup(INT_S16 w, INT_S16 h);
    // Sizes the pixel array (transparent black); the same size keeps the content and marks it all
    // dirty; a size of 0 or less empties the image. Leaves an image over external pixels alone.
    void reset(INT_S16 w, INT_S16 h);
    IMAGE& operator=(const IMAGE& src);

    // Makes the image a view of pixels that belong to someone else (the window's back buffer):
    // pitch in pixels, the whole view active and dirty, drawing enabled.
    void set_external_pixels(COLOUR* external, INT_S16 w, INT_S16 h, INT_S16 row_pitch);
    // Lets go of external pixels, leaving an empty image that owns nothing.
    void release_external_pixels();

    void set_active_area(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);
    // Intersects the active area with a rectangle; all four bounds -1 when nothing is left.
    void add_rect_to_active_area(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);
    void mark_dirty_area(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);

    // Blits the w x h rectangle of src at (sx, sy) to (dx, dy) of this image.
    void copy(const IMAGE* src, INT_S16 sx, INT_S16 sy, INT_S16 dx, INT_S16 dy, INT_S16 w, INT_S16 h,
              IMAGE_COPY_TYPE type);
    // Draws a rectangle of this image into dest; a null dest is the window's back buffer.
    void put(INT_S16 dx, INT_S16 dy, INT_S16 sx, INT_S16 sy, INT_S16 w, INT_S16 h, IMAGE* dest,
             IMAGE_COPY_TYPE type);
    // Draws this whole image at (x, y) of dest; a null dest is the window's back buffer.
    void put(INT_S16 x, INT_S16 y, IMAGE* dest, IMAGE_COPY_TYPE type);
    // Fills this image from src starting at (x, y) of src; a null src is the window's back buffer.
    void get(INT_S16 x, INT_S16 y, IMAGE* src, IMAGE_COPY_TYPE type);

    // Lines, rectangles and fills. An invisible colour for a line, an outline or an XOR frame is a
    // fatal error, as is drawing into a drawable image without pixels.
    void fill_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour, INT_U8 blend);
    void draw_line(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour, INT_S16 line_width,
                   INT_U8 blend);
    // Sides: 1 left, 2 right, 4 top, 8 bottom.
    void draw_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour, INT_S16 line_width,
                   INT_U8 sides);
    // Corners: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right (the lowest set bit counts).
    void draw_rounding(INT_S16 x, INT_S16 y, INT_S16 radius, INT_U8 corner, COLOUR colour);
    // Radius -1 takes calc_rounded_rect_radius.
    void draw_rounded_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                           INT_S16 radius, INT_U8 corners);
    static INT_S16 calc_rounded_rect_radius(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2);
    void fill_hfaded_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR c1, COLOUR c2,
                          INT_U8 blend);
    void fill_vfaded_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR c1, COLOUR c2,
                          INT_U8 blend);
    void draw_xor_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour);
    void darken_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 amount);
    // Overwrites the active area, or with whole the whole image, with one colour.
    void clear(COLOUR colour, INT_U8 whole);

    // Pixel operations over the active area; they ignore drawing_enabled.
    void recolour(COLOUR colour);
    void set_trialpha_colours(COLOUR c1, COLOUR c2, COLOUR c3, INT_U8 keep_alpha);
    void make_grey();
    void replace_colour(COLOUR from, COLOUR to, INT_U8 rgb_only);
    void replace_transparent(COLOUR colour, INT_U8 threshold);
    void realpha(INT_U8 alpha, INT_U8 multiply, INT_U8 only_visible);

    // Writes every pixel into a caller's buffer for presentation: buffer_width units per row (-1:
    // the image width), direction 1 top-down or -1 bottom-up, transpose turning the image a
    // quarter turn. Formats: 0 as stored (32-bit), 1 red and blue exchanged (32-bit), 2 5-6-5
    // (16-bit units), 3 rotated left by 8 bits (32-bit).
    void get_opengl_format_buffer(void* buffer, INT_S16 buffer_width, INT_S8 direction, INT_S8 format,
                                  INT_U8 transpose);

    // Text drawing (image_text.cpp)

    // End of text drawing

    // Anti-aliased shapes and image transforms (image_shapes.cpp)

    // End of anti-aliased shapes and image transforms

    // Image files, resampling and streams (image_file.cpp)

    // The raw image stream.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // End of image files, resampling and streams
};

#endif
