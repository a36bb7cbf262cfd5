// The splash window shown while the program starts and ends, and the built-in logos and splash
// images in the embedded image array form.
#ifndef SPLASH_H
#define SPLASH_H

#include "velk_types.h"

class IMAGE;

// A built-in image in the embedded array form (see IMAGE::load_embedded_image_def). The bytes
// are drawn by code the first time they are asked for, so the program carries no artwork files;
// the object converts to the array itself.
class EMBEDDED_IMAGE
{
public:
    typedef void (*DRAW_FUNCTION)(IMAGE& image);

    constexpr EMBEDDED_IMAGE(INT_S16 w, INT_S16 h, DRAW_FUNCTION draw_function)
        : width(w), height(h), draw(draw_function)
    {
    }
    // The array: version, big-endian width and height, B, G, R, A per pixel.
    const INT_U8* get_data() const;
    operator const INT_U8*() const { return get_data(); }
    // Draws the image into `image`, sized to it: the pixels load_embedded_image_def gives from
    // the array, without making the array (a splash shown once need not be kept twice). False
    // when there is no memory for the pixels.
    bool draw_into(IMAGE& image) const;

    const INT_S16 width, height;

private:
    DRAW_FUNCTION draw;
};

// The start and end splash images, 353 x 143.
extern const EMBEDDED_IMAGE startsplash;
extern const EMBEDDED_IMAGE endsplash;

// Opens window 0 borderless, titled "Please Wait", at the image's size, and shows the image
// centred in it. The short is not used.
void open_splash_window(IMAGE& image, INT_S16 unused = 0);

// The library's logo, 80 x 75, and the logo with its lettering, 195 x 80.
void get_velk_logo(IMAGE& image);
void get_velk_logo_with_text(IMAGE& image);

#endif
