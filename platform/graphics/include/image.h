// IMAGE: the drawing surface of the whole system, a rectangle of COLOUR pixels with a row pitch, an
// active (clip) area and a dirty rectangle, with its blits, primitives and pixel operations.
#ifndef IMAGE_H
#define IMAGE_H

#include "colour.h"
#include "data_device.h"
#include "velk_types.h"

#include <utility>
#include <vector>

class DEBUG_STREAM;
// The image layer's trace channel, "Image Class Debug".
extern DEBUG_STREAM img_debug;

// How a blit combines each source pixel S with the destination pixel D. Any other value blends.
enum IMAGE_COPY_TYPE
{
    IMAGE_COPY_BLEND = 0,         // the blend rule with S's own alpha
    IMAGE_COPY_SOLID = 1,         // D = S, alpha included
    IMAGE_COPY_ALPHA_STENCIL = 2, // D's alpha becomes 255 where S's alpha is non-zero, else 0
    IMAGE_COPY_ALPHA_MULTIPLY = 3 // D's alpha becomes S's alpha x D's alpha / 255
};

// Rectangles are always two inclusive corners given in any order. Every drawing operation clips
// to the active area, does nothing while the image is not drawable (drawing switched off or no
// active area) and grows the dirty rectangle by what it touched.
class IMAGE : public DATA_DEVICE_CLIENT
{
public:
    INT_S16 x_origin; // image coordinate of the first pixel column (0)
    INT_S16 y_origin; // image coordinate of the first pixel row (0)
    INT_S16 height;
    INT_S16 width;
    INT_S16 pitch;          // pixels per row of the array
    INT_S16 extra_rows;     // rows allocated beyond height
    INT_S16 row_alignment;  // 1: pitch = width; n >= 2: width rounded up to a multiple of n;
                            // anything else: odd widths rounded up to even
    COLOUR* pixels;         // pitch x (height + extra_rows) from host_allocate_pixels, or null
    INT_U8 external_pixels; // the array belongs to someone else: never resized or freed here
    INT_S16 active_x1, active_x2, active_y1, active_y2; // all -1: nothing drawable
    INT_U8 drawing_enabled;
    INT_U8 keep_aspect; // resizing keeps the aspect ratio
    INT_S8 font_id;     // default font slot of the short text calls
    INT_S16 font_x_sz, font_y_sz;
    INT_S16 dirty_x1, dirty_x2, dirty_y1, dirty_y2; // -1: not set; all -1: clean
    INT_S16 max_width, max_height;                  // size caps of resizing, 0 = none
    void* cache_entry; // the image cache entry that owns this image, or null

    IMAGE();
    ~IMAGE() override;
    // Copying an image copies its pixels through operator=; a member-wise copy would share them.
    IMAGE(const IMAGE&) = delete;

    // Gives a raw object its default members and sizes it; it does not free pixels.
    void setup(INT_S16 w, INT_S16 h);
    // Sizes the pixel array (transparent black); the same size keeps the content and marks it all
    // dirty; a size of 0 or less empties the image. Leaves an image over external pixels alone.
    void reset(INT_S16 w, INT_S16 h);
    // As reset, but a new array's w x h pixels are left unset, for a caller that writes every one
    // of them at once (a copy of a whole picture, a decoded file): a screen-sized image is not
    // cleared only to be overwritten. What lies beyond them (a row's padding, the extra rows) is
    // still cleared.
    void reset_to_overwrite(INT_S16 w, INT_S16 h);
    IMAGE& operator=(const IMAGE& src);
    // What `*this = src` gives, for a source that is not needed again: the pixels change hands
    // rather than being copied, and src is left empty. An image over external pixels, a cached
    // one or one whose rows are laid out differently is copied as by operator= and kept.
    void take_over(IMAGE& src);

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
    void copy(const IMAGE* src, INT_S16 sx, INT_S16 sy, INT_S16 dx, INT_S16 dy, INT_S16 w,
              INT_S16 h, IMAGE_COPY_TYPE type);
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
    void draw_line(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                   INT_S16 line_width, INT_U8 blend);
    // Sides: 1 left, 2 right, 4 top, 8 bottom.
    void draw_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                   INT_S16 line_width, INT_U8 sides);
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
    void get_opengl_format_buffer(void* buffer, INT_S16 buffer_width, INT_S8 direction,
                                  INT_S8 format, INT_U8 transpose);

    // Text drawing (image_text.cpp)

    // The process-wide font table (font.cpp). Font ids are slots: 0..22 the built-in fonts, 10 the
    // default of every image, 23 and up fonts loaded later.
    static void startup_font_system();
    static void shutdown_font_system();
    static INT_U8 is_font_system_setup();
    // Loads a font file of a folder ("$FONTDATA" when null) into slot index, or with -1 into the next
    // free slot from 23 on. Returns the slot, or -1 when refused or when the file is missing or not
    // a font.
    static INT_S8 load_font(const char* file, const char* display_name, INT_S8 index,
                            class FOLDER* folder);
    // The same from the bytes of a font file (a copy is kept while the font is loaded); file is
    // the file's name, which a built-in slot must match.
    static INT_S8 load_font_from_memory(const INT_U8* bytes, INT_S32 size, const char* file,
                                        const char* display_name, INT_S8 index);
    // The same from pieces of a data file that together hold the font file in order, as a
    // package keeps its files: pieces are (position, length) as a DATA_FILE opened on data_file
    // with byte_order counts them. The file stays open and FreeType reads the pieces as it needs
    // them, so the font's bytes are not held in memory.
    static INT_S8 load_font_from_pieces(class FOLDER& folder, const char* data_file,
                                        char byte_order,
                                        const std::vector<std::pair<INT_U32, INT_U32>>& pieces,
                                        const char* file, const char* display_name, INT_S8 index);
    // Frees one slot's face and glyphs, or every slot's with -1; the slots stay, free.
    static void free_font(INT_S8 index);
    static INT_U8 is_font_valid(INT_S8 index);
    static const char* get_font_name(INT_S8 index);
    // Display name and file name of a row of the built-in font table; null above 22.
    static const char* get_font_info_name(INT_S8 index);
    static const char* get_font_info_filename(INT_S8 index);

    // Effect settings of process_and_render_string.
    static INT_S16 shadow_x_offset, shadow_y_offset, shadow_alpha;
    static INT_S16 inset_x_offset, inset_y_offset, inset_alpha;
    static INT_S16 chiseled_x_offset, chiseled_y_offset;
    static FLOAT_64 chiseled_light_blend_value, chiseled_dark_blend_value;

    // Texts are in the internal text form and may carry colour markup. Font -1 and sizes -1 take
    // this image's defaults; a font slot without a font draws with the default font, slot 10.
    // len counts characters (-1: all); hex starts the text inside a wide-character run.

    // The width in pixels: the sum of the characters' advances. Without any usable font, the
    // text's length in bytes.
    INT_S32 get_string_width(INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, const char* text,
                             INT_S32 len = -1, INT_U8 hex = 0);
    // One line whose box starts at (x, y) and is y_sz high. A lightness other than 0 lightens or
    // darkens what lies under the glyphs instead of drawing in fg; reflect is the gap of a fading
    // mirror image below the line (-1: none).
    void render_string(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, COLOUR line, FLOAT_64 lightness,
                       INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, const char* text, INT_S32 len,
                       INT_U8 hex, INT_S16 reflect);
    // One line with the effect and reflection chosen by the IMAGE_TEXT_ flags (font.h).
    void process_and_render_string(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, COLOUR line,
                                   INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, const char* text,
                                   INT_S16 flags, INT_S32 len = -1, INT_U8 hex = 0);
    // Text word-wrapped in the box (x1, y1)-(x2, y2), hyphenated and cut with "..." as needed and
    // aligned by the flags (image_wrap.cpp); the line height is y_sz.
    void draw_string(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR fg, COLOUR bg,
                     COLOUR line, INT_S8 font, INT_S16 x_sz, INT_S16 y_sz, const char* text,
                     INT_S16 flags);
    // One line at (x, y) in this image's default font, without an underline.
    void draw_string(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, const char* text,
                     INT_S16 flags = 0, INT_S32 len = -1);
    void draw_char(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, COLOUR line, INT_S8 font,
                   INT_S16 x_sz, INT_S16 y_sz, char c, INT_S16 flags);
    // printf-style lines (at most 5119 characters).
    void draw_text(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, COLOUR line, INT_S8 font,
                   INT_S16 x_sz, INT_S16 y_sz, const char* format, ...)
        __attribute__((format(printf, 10, 11)));
    void draw_text(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, INT_S8 font, INT_S16 x_sz,
                   INT_S16 y_sz, const char* format, ...) __attribute__((format(printf, 9, 10)));
    void draw_text(INT_S16 x, INT_S16 y, COLOUR fg, COLOUR bg, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

    // End of text drawing

    // Anti-aliased shapes and image transforms (image_shapes.cpp)

    enum PLOT_CIRCLE_TYPE
    {
        PLOT_CIRCLE_OUTLINE = 0, // a ring
        PLOT_CIRCLE_FILLED = 1,  // a disc in the colour
        PLOT_CIRCLE_SHADED = 2   // the pixels under the disc darkened
    };
    enum PLOT_ROUNDED_RECT_TYPE
    {
        PLOT_ROUNDED_RECT_SOLID = 0,
        PLOT_ROUNDED_RECT_HFADED = 1,
        PLOT_ROUNDED_RECT_VFADED = 2,
        PLOT_ROUNDED_RECT_SHADED = 3
    };
    // A circle centred on pixel (x, y), anti-aliased by 3 x 3 supersampling; thickness is the
    // ring's width, amount the shading percentage. With blend the edge coverage scales the alpha.
    void plot_circle(INT_S16 x, INT_S16 y, INT_S16 radius, COLOUR colour, INT_S16 amount,
                     PLOT_CIRCLE_TYPE type, INT_S16 thickness, INT_U8 blend);
    // A filled rectangle with the selected corners rounded (1 top-left, 2 top-right, 4 bottom-left,
    // 8 bottom-right); radius -1 takes calc_rounded_rect_radius.
    void plot_rounded_rect(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 radius,
                           INT_U8 corners, COLOUR c1, COLOUR c2, INT_S16 amount,
                           PLOT_ROUNDED_RECT_TYPE type);
    // Turn the content clockwise into a new, larger pixel array; they ignore the active area and
    // the drawing switch.
    IMAGE& rotate_rad(FLOAT_32 angle);
    IMAGE& rotate_deg(FLOAT_32 degrees);
    void flip_verticle();
    void flip_horizontal();

    // End of anti-aliased shapes and image transforms

    // Image files, resampling and streams (image_file.cpp)

    // Loaders, the image cache and skin boxes resize by nearest neighbour while this is set (the
    // default, 1) and through the two-pass bilinear filter while it is 0.
    static INT_U8 use_quick_resize;
    // Size limits of every image reader.
    static constexpr INT_S32 IMAGE_FILE_MAX_SIDE = 32766;
    static constexpr INT_S32 IMAGE_FILE_MAX_PIXELS = 32 * 1024 * 1024;
    // Values of the two text chunks ("Author", "Website") that save_png writes.
    static const char* png_author_text;
    static const char* png_website_text;

    // Every reader checks a file's size before it allocates: a width and a height from 1 to
    // IMAGE_FILE_MAX_SIDE and at most IMAGE_FILE_MAX_PIXELS pixels. A reader that fails leaves the
    // image as it was; one that succeeds leaves it at the file's size, all active and dirty.
    // Readers and writers take any byte device, a DATA_FILE opened without the byte-order header
    // as a rule.

    // The raw image stream: "velkrawimg", version 1, 16-bit width and height, then the ARGB
    // pixels row by row, all in the device's byte order.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

    // PNG: any colour type and depth loads as ARGB with colours as stored (no gamma change);
    // saving writes 8-bit RGBA. 1 on success, 0 on failure.
    INT_U8 load_png(DATA_DEVICE* file);
    INT_U8 save_png(DATA_DEVICE* file);
    // JPEG, decoded straight at width x height by nearest neighbour (below 1: the file's own).
    INT_U8 load_jpg(DATA_DEVICE* file, INT_S16 width = -1, INT_S16 height = -1);
    INT_U8 load_jpg_from_buffer(const char* data, INT_S32 length, INT_S16 width = -1,
                                INT_S16 height = -1);
    // Quality 0..100 (else 0 and nothing written); alpha is dropped.
    INT_U8 save_jpg(DATA_DEVICE* file, INT_S16 quality, INT_U8 progressive);
    // 256-colour PCX; the palette colour 8B 9A 25 is the transparent key.
    INT_U8 load_256_colour_pcx(DATA_DEVICE* file);
    INT_U8 save_256_colour_pcx(DATA_DEVICE* file);

    // Resamples to width x height: -1 keeps a side (or, with keep_aspect, derives it), the caps
    // max_width and max_height apply; filtered 1 uses the two-pass bilinear filter, 0 nearest
    // neighbour. An image over external pixels keeps its size.
    void resize(INT_S16 width, INT_S16 height, INT_U8 filtered);

    // Embedded image arrays: version byte, big-endian 16-bit width and height, then B, G, R, A
    // bytes per pixel row by row. Loading answers 0 for a null pointer.
    INT_U8 load_embedded_image_def(const INT_U8* data);
    // Writes the image as a C array definition named name.
    void save_embedded_image_def(class TEXT_FILE* file, const char* name);

    // Loads a file by name: a ".png", ".jpg", ".pcx" or ".raw" extension (any case) picks the
    // codec first; then the name with each extension appended, then the bare name with every
    // codec. The image is then resized to width x height (-1 keeps a side). When nothing loads
    // the image is left empty.
    INT_U8 load(class FOLDER& folder, const char* name, INT_S16 width = -1, INT_S16 height = -1);
    // A horizontal frame strip from the numbered files format % first .. last (last -1: up to
    // the first missing number); empty when no frame loads.
    void create_sprite_image_from_path(class FOLDER& folder, const char* format, INT_S16 first,
                                       INT_S16 last);

    // Receives each slice of the slice writers with its folder and file name.
    typedef INT_U8 (*SAVE_IMAGE_FUNCTION)(IMAGE& piece, class FOLDER& folder, const char* name);
    // Cut this image into the "%s_top_left.png" ... "%s_mid_mid.png" nine slices, the "%s_top",
    // "%s_bottom", "%s_mid" column or the "%s_left", "%s_right", "%s_mid" row of skin boxes.
    void save_nine_titled_images(FOLDER& folder, const char* base_name, SAVE_IMAGE_FUNCTION save);
    void save_three_verticle_titled_images(FOLDER& folder, const char* base_name,
                                           SAVE_IMAGE_FUNCTION save);
    void save_three_horizontal_titled_images(FOLDER& folder, const char* base_name,
                                             SAVE_IMAGE_FUNCTION save);

    // End of image files, resampling and streams

private:
    // reset and reset_to_overwrite: clear says whether a new array's pixels are cleared.
    void resize_pixels(INT_S16 w, INT_S16 h, bool clear);
};

#endif
