// The splash window and the built-in images: the library's logos and the start and end splash
// images, drawn by code on first use into the embedded image array form.
#include "splash.h"

#include <map>
#include <vector>

#include "image.h"
#include "window.h"

namespace {

// Paints two logos and two splash images from simple shapes and shows an image in a borderless
// window. Each built-in image pairs a size with a painter function: draw_into sizes the target and
// runs the painter, and get_data turns the result into bytes kept for later calls. The painters
// share draw_mark and draw_bars, which scale with the box they are given.
const COLOUR LOGO_DARK(0xFF123A6Bu);
const COLOUR LOGO_LIGHT(0xFF3F8FD8u);
const COLOUR LOGO_ACCENT(0xFFF2A33Au);

// The mark: a rounded tile with a ring and a bar through it, w x h at (x, y).
void draw_mark(IMAGE& image, int x, int y, int w, int h)
{
    // Painted back to front, so the bar crosses the lower part of the ring. In the 80 x 75 logo
    // the radius is 75 * 3 / 10 = 22 and the bar lies 14 to 19 pixels below the centre.
    image.plot_rounded_rect((INT_S16)x, (INT_S16)y, (INT_S16)(x + w - 1), (INT_S16)(y + h - 1), -1,
                            15, LOGO_LIGHT, LOGO_DARK, 0, IMAGE::PLOT_ROUNDED_RECT_VFADED);
    const int cx = x + w / 2, cy = y + h / 2;
    const int radius = (w < h ? w : h) * 3 / 10;
    image.plot_circle((INT_S16)cx, (INT_S16)cy, (INT_S16)radius, COLOUR_WHITE, 0,
                      IMAGE::PLOT_CIRCLE_OUTLINE, (INT_S16)(radius / 3 + 1), 1);
    image.fill_rect((INT_S16)(cx - radius), (INT_S16)(cy + radius * 2 / 3), (INT_S16)(cx + radius),
                    (INT_S16)(cy + radius * 2 / 3 + radius / 4), LOGO_ACCENT, 1);
}

// Lettering without a font: a few bars of different lengths.
void draw_bars(IMAGE& image, int x, int y, int w, int h, COLOUR colour)
{
    // The gaps come off the height before it is split, so the rows stay inside h: 40 gives gaps of
    // 6 and bars of (40 - 12) / 3 = 9.
    const int rows = 3, gap = h / 8 + 1, bar = (h - gap * (rows - 1)) / rows;
    const int lengths[rows] = {100, 70, 85};
    for (int i = 0; i < rows; i++)
    {
        const int top = y + i * (bar + gap);
        image.plot_rounded_rect((INT_S16)x, (INT_S16)top, (INT_S16)(x + w * lengths[i] / 100 - 1),
                                (INT_S16)(top + bar - 1), (INT_S16)(bar / 2), 15, colour, colour, 0,
                                IMAGE::PLOT_ROUNDED_RECT_SOLID);
    }
}

void draw_logo(IMAGE& image)
{
    image.clear(COLOUR_INVISIBLE, 1);
    draw_mark(image, 0, 0, image.width, image.height);
}

void draw_logo_with_text(IMAGE& image)
{
    image.clear(COLOUR_INVISIBLE, 1);
    draw_mark(image, 0, 0, image.height, image.height);
    // At 195 x 80 the bars start at x 92 and the longest is 99 wide, leaving 4 columns free on the
    // right.
    draw_bars(image, image.height + 12, image.height / 4, image.width - image.height - 16,
              image.height / 2, LOGO_DARK);
}

void draw_splash(IMAGE& image, COLOUR top, COLOUR bottom)
{
    // The fade covers the whole image, so no clear is needed first.
    image.fill_vfaded_rect(0, 0, (INT_S16)(image.width - 1), (INT_S16)(image.height - 1), top,
                           bottom, 0);
    const int mark = image.height * 2 / 3;
    draw_mark(image, image.height / 6, image.height / 6, mark, mark);
    draw_bars(image, image.height / 6 + mark + 20, image.height / 3,
              image.width - mark - image.height / 3 - 40, image.height / 3, COLOUR_WHITE);
}

void draw_start_splash(IMAGE& image)
{
    draw_splash(image, 0xFF1D4F86u, 0xFF0B2442u);
}

void draw_end_splash(IMAGE& image)
{
    draw_splash(image, 0xFF2E6B52u, 0xFF0E2C20u);
}

const EMBEDDED_IMAGE velk_logo(80, 75, draw_logo);
const EMBEDDED_IMAGE velk_logo_with_text(195, 80, draw_logo_with_text);

} // namespace

const EMBEDDED_IMAGE startsplash(353, 143, draw_start_splash);
const EMBEDDED_IMAGE endsplash(353, 143, draw_end_splash);

bool EMBEDDED_IMAGE::draw_into(IMAGE& image) const
{
    image.reset(width, height);
    if (image.pixels == nullptr)
        return false;
    draw(image);
    return true;
}

const INT_U8* EMBEDDED_IMAGE::get_data() const
{
    // Keyed by the object's address. Map nodes stay put when others are inserted, so a returned
    // pointer remains valid after later calls for other images.
    static std::map<const EMBEDDED_IMAGE*, std::vector<INT_U8>> made;
    std::vector<INT_U8>& bytes = made[this];
    if (bytes.empty())
    {
        IMAGE image;
        // On failure the entry stays empty, so the next call tries again.
        if (!draw_into(image))
            return nullptr;
        // Sized once and written in place: the splash is made while the user waits for it.
        bytes.resize((size_t)width * height * 4 + 5);
        // Width and height go high byte first: 353 is written as 1, 97. These five bytes are the +
        // 5 in the size above.
        INT_U8* out = bytes.data();
        *out++ = 1;
        *out++ = (INT_U8)(width >> 8);
        *out++ = (INT_U8)width;
        *out++ = (INT_U8)(height >> 8);
        *out++ = (INT_U8)height;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++, out += 4)
            {
                const COLOUR pixel = image.pixels[(ptrdiff_t)y * image.pitch + x];
                out[0] = pixel.get_blue();
                out[1] = pixel.get_green();
                out[2] = pixel.get_red();
                out[3] = pixel.get_alpha();
            }
    }
    return bytes.data();
}

void open_splash_window(IMAGE& image, INT_S16)
{
    OPEN_WINDOW_SETTINGS settings;
    settings.title = "Please Wait";
    settings.width = image.width;
    settings.height = image.height;
    settings.fullscreen = 0;
    // Here -1 means no limit; for x and y below it leaves the window centred in the usable desktop
    // area.
    settings.min_width = settings.max_width = -1;
    settings.min_height = settings.max_height = -1;
    settings.borderless = 1;
    settings.x = settings.y = -1;
    if (!open_window(settings, 0))
        return;
    IMAGE* back = get_back_buffer(0);
    if (back == nullptr)
        return;
    back->set_active_area(0, 0, (INT_S16)(back->width - 1), (INT_S16)(back->height - 1));
    // Measured from the opened window because open_window may cut the requested size; a larger
    // image then gets a negative offset and stays centred.
    image.put((INT_S16)((get_window_width(0) - image.width) / 2),
              (INT_S16)((get_window_height(0) - image.height) / 2), back, IMAGE_COPY_SOLID);
    blit_to_window(-1);
}

void get_velk_logo(IMAGE& image)
{
    image.load_embedded_image_def(velk_logo);
    image.resize(velk_logo.width, velk_logo.height, IMAGE::use_quick_resize ? 0 : 1);
}

void get_velk_logo_with_text(IMAGE& image)
{
    image.load_embedded_image_def(velk_logo_with_text);
    image.resize(velk_logo_with_text.width, velk_logo_with_text.height,
                 IMAGE::use_quick_resize ? 0 : 1);
}
