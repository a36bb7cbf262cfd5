// The process-wide font table: TrueType faces in numbered slots, the built-in
// font list, and the glyph cache that text drawing reads coverage bitmaps from.
#ifndef VELK_FONT_H
#define VELK_FONT_H

#include "velk_types.h"

struct FT_FaceRec_;

// Text drawing flags: effects, box alignment and the reflection.
enum : INT_U16
{
    IMAGE_TEXT_SHADOW = 0x01,
    IMAGE_TEXT_INSET = 0x02,
    IMAGE_TEXT_CHISELED = 0x04,
    IMAGE_TEXT_TOP_ALIGN = 0x08,
    IMAGE_TEXT_BOTTOM_ALIGN = 0x10,
    IMAGE_TEXT_LEFT_JUSTIFY = 0x20,
    IMAGE_TEXT_RIGHT_JUSTIFY = 0x40,
    IMAGE_TEXT_REFLECT = 0x80
};

const INT_S16 IMAGE_FONT_NAME_SZ = 128;
const INT_S16 IMAGE_FONT_BUILTIN_COUNT = 23;
const INT_S8 IMAGE_DEFAULT_FONT = 10;

// One rendered glyph. x_sz and y_sz are the pixel size it was rendered at.
struct IMAGE_FONT_GLYPH
{
    INT_S16 x_sz, y_sz;
    INT_S16 advance;                     // whole pixels
    INT_S16 left, top;                   // bitmap's left bearing and its top above the baseline
    INT_S16 width, rows;                 // bitmap size in pixels
    INT_S16 pitch;                       // bytes per bitmap row
    INT_U8* bitmap;                      // rows x pitch coverage bytes (at least one byte), or null
    INT_S16 face_height, face_descender; // font units, for scaling the descender
};

struct IMAGE_FONT_CACHE;

// One slot of the font table. A slot is valid while its face is set.
struct IMAGE_FONT
{
    char name[IMAGE_FONT_NAME_SZ];
    FT_FaceRec_* face;
    INT_U8 max_coverage;      // the coverage that counts as full
    IMAGE_FONT_CACHE* glyphs; // rendered glyphs by code and size, null until first used
};

// A row of the built-in font table; the row index is the font id.
struct IMAGE_FONT_INFO
{
    const char* file;
    const char* name;
};
extern const IMAGE_FONT_INFO font_files[IMAGE_FONT_BUILTIN_COUNT];

// Start-up options; an application defines a global object of one of these
// classes to change how the font system starts.
extern INT_U8 preload_fonts; // start-up loads the built-in fonts (1)
extern INT_U8 use_t2k;       // loads into "the next free slot" always append a slot (0)

class IMAGE_PREFER_FREETYPE
{
public:
    IMAGE_PREFER_FREETYPE() { use_t2k = 0; }
};

class IMAGE_DONT_PRELOAD_FONTS
{
public:
    IMAGE_DONT_PRELOAD_FONTS() { preload_fonts = 0; }
};

// Makes sure the glyph record holds the bitmap of a character code of a font at
// a pixel size, rendering it when the record holds another size. Returns 0 when
// the font is not valid or the face cannot render the code; the record is then
// an empty glyph of no width.
INT_U8 render_glyph(IMAGE_FONT_GLYPH* glyph, unsigned long code, INT_S8 font, INT_S16 pixel_width,
                    INT_S16 pixel_height);

// The cached glyph of a code in a font at a pixel size, rendered on first use.
// Null when the font is not valid. The pointer stays good until the next call
// that may render a glyph or free a font.
const IMAGE_FONT_GLYPH* get_font_glyph(INT_S8 font, INT_U32 code, INT_S16 pixel_width,
                                       INT_S16 pixel_height);

// The slot of a valid font, else null.
const IMAGE_FONT* get_font_slot(INT_S8 font);

// Number of glyphs rendered by FreeType since start-up (a measure of how well the
// cache works).
INT_U32 get_font_render_count();

#endif
