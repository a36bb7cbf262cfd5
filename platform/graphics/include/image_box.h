// IMAGE_BOX: a skin element drawn at any size from nine, three or one slice images of the image
// cache, with centred, stretched and tiled overlays and a hit test by pixel.
#ifndef IMAGE_BOX_H
#define IMAGE_BOX_H

#include "colour.h"
#include "image.h"
#include "velk_types.h"

class FOLDER;
class IMAGE_CACHE;

class IMAGE_BOX
{
public:
    IMAGE_CACHE* cache; // where the slices come from (not owned)
    // Slices; each holds one cache reference.
    IMAGE* mid_left;
    IMAGE* mid_mid;
    IMAGE* mid_right;
    IMAGE* top_mid;
    IMAGE* bottom_mid;
    IMAGE* top_left;
    IMAGE* top_right;
    IMAGE* bottom_left;
    IMAGE* bottom_right;
    // Overlays: centred, stretched, tiled; each holds one cache reference.
    IMAGE* colay;
    IMAGE* solay;
    IMAGE* tolay;
    IMAGE* result; // the composed box, owned; null until first composed
    INT_S16 overlay_x_offset, overlay_y_offset;
    INT_U8 rebuild;        // recompose at the next composed draw even at the same size
    INT_U8 private_slices; // slices fitted for drawing become private copies in the cache

    // Boxes compose once per size into result and reuse it (1, the default).
    static INT_U8 store_local_result;

    explicit IMAGE_BOX(IMAGE_CACHE* image_cache = nullptr);
    // Shares the other box's slices (as operator=).
    IMAGE_BOX(const IMAGE_BOX& other);
    // Deletes result only: owners return the slices with clear_images first.
    ~IMAGE_BOX();

    // Releases the current images and opens the base name's slices "%s_top_left" ... (nine),
    // "%s_left", "%s_mid", "%s_right" (row), "%s_top", "%s_mid", "%s_bottom" (column) or the base
    // name alone, and the overlays "%s_colay", "%s_solay", "%s_tolay"; flags go to every
    // open_image. True when a complete set was found.
    INT_U8 load_images(const char* path, const char* base_name, INT_U8 flags);
    INT_U8 load_images(FOLDER& folder, const char* base_name, INT_U8 flags);
    INT_U8 are_images_valid() const { return mid_mid != nullptr; }

    // Draws the box into the inclusive rectangle of destination (null: the back buffer). direct
    // draws straight through with the copy type instead of composing result first.
    void draw(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_U8 stretch, IMAGE* destination,
              IMAGE_COPY_TYPE copy_type, INT_U8 direct);
    // Whether the pixel at (x, y) of the box drawn width x height is visible.
    INT_U8 is_in_it(INT_S16 x, INT_S16 y, INT_S16 width, INT_S16 height) const;

    // Releases this box's images and shares the other's twelve images (not its result).
    IMAGE_BOX& operator=(const IMAGE_BOX& other);
    // Returns the twelve images to the cache and deletes result; nothing without a cache.
    void clear_images();

    // The cache's colour operations on each image present (private copies first).
    void make_grey();
    void recolour(COLOUR colour);
    void set_trialpha_colours(COLOUR c1, COLOUR c2, COLOUR c3);
    void replace_colour(COLOUR from, COLOUR to);

private:
    IMAGE** image_slot(int index);
    void fit(IMAGE*& image, INT_S16 width, INT_S16 height);
    int original_width(IMAGE* image);
    int original_height(IMAGE* image);
    void draw_slices(IMAGE* target, int X1, int Y1, int X2, int Y2, int w, int h, INT_U8 stretch,
                     IMAGE_COPY_TYPE type);
    void draw_overlays(IMAGE* target, int X1, int Y1, int w, int h, INT_U8 stretch);
};

#endif
