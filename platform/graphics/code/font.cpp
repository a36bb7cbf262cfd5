// The font system: FreeType start-up, the process-wide table of font slots,
// the built-in font list and the glyph cache keyed by code and pixel size.
#include "font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "data_file.h"
#include "debug_stream.h"
#include "folder.h"
#include "folder_trace_hook.h"
#include "image.h"
#include "velk_error.h"

// ---------------------------------------------------------------------------
// Constants

const IMAGE_FONT_INFO font_files[IMAGE_FONT_BUILTIN_COUNT] = {
    {"Achafexp.ttf", "Charming Font Expanded"},
    {"Achafita.ttf", "Charming Font Italic"},
    {"Achaflft.ttf", "Charming Font Left Leaning"},
    {"Achafont.ttf", "Charming Font"},
    {"Achafout.ttf", "Charming Font Outline"},
    {"Achafsex.ttf", "Charming Font Super Extended"},
    {"AdineKirnberg-Script.ttf", "Adine Kirnberg Script"},
    {"BabelSans-BoldOblique.ttf", "Babel Sans Bold Italic"},
    {"BabelSans-Bold.ttf", "Babel Sans Bold"},
    {"BabelSans-Oblique.ttf", "Babel Sans Italic"},
    {"BabelSans.ttf", "Babel Sans"},
    {"Impressed Metal.ttf", "Impressed Metal"},
    {"WeekdaysRomanSlant.ttf", "Weekdays Roman Slant"},
    {"whipsnap.ttf", "Shipper Snapper BRK"},
    {"ZendaEmbossed.ttf", "Zenda Embossed"},
    {"zenda.ttf", "Zenda"},
    {"ZenFraxFreestyleCondensed.ttf", "Zen Frax Freestyle Condensed"},
    {"ZenFrax.ttf", "Zen Frax"},
    {"zxspectr.ttf", "ZX Spectrum"},
    {"LinLibertine_Bd-4.1.0.ttf", "Libertine Bold"},
    {"LinLibertine_BI-4.0.5.ttf", "Libertine Bold Italic"},
    {"LinLibertine_It-4.0.6.ttf", "Libertine Italic"},
    {"LinLibertine_Re-4.4.1.ttf", "Libertine Regular"},
};

// Text sizes come from style-set files and layouts; a glyph bitmap grows with
// the square of its size, so larger requests render as empty glyphs.
static const INT_S16 max_glyph_pixels = 2048;

// Glyphs a font keeps before its cache starts over, so that text drawn at
// ever new sizes cannot fill the memory.
static const size_t max_cached_glyphs = 4096;

// ---------------------------------------------------------------------------
// Types

struct IMAGE_FONT_CACHE
{
    std::unordered_map<INT_U64, IMAGE_FONT_GLYPH> glyphs;
    // The Latin-1 glyphs of the size used last, looked up without hashing.
    INT_S16 quick_x_sz = -1, quick_y_sz = -1;
    IMAGE_FONT_GLYPH* quick[256] = {};
    // The pixel size the face was set to last. Setting a size makes FreeType run the font's
    // size program again before the next glyph (most of a hinted glyph's cost), so a size that
    // is already set is not set again. It belongs to the face, so it outlives a cleared cache.
    INT_S16 face_x_sz = -1, face_y_sz = -1;
};

// ---------------------------------------------------------------------------
// Process-wide state

INT_U8 preload_fonts = 1;
INT_U8 use_t2k = 0;

static IMAGE_FONT* fonts = nullptr;
static INT_S16 fonts_sz = 0;
static FT_Library font_engine = nullptr;
static INT_U8 setup_done = 0;
static INT_U32 render_count = 0;
// The file bytes behind each slot loaded from memory; FreeType reads them while the face lives.
static std::vector<INT_U8> font_bytes[128];

// FreeType asks for small pieces (tables, one glyph's outline): a small cache will do.
static const INT_S32 FONT_PIECES_CACHE = 16 * 1024;

// A font file that lies in pieces of a data file, read there as FreeType asks.
struct FONT_PIECES
{
    // The data file, shared by the fonts that lie in the same one: each read places itself.
    std::shared_ptr<DATA_FILE> data;
    std::vector<std::pair<INT_U32, INT_U32>> pieces; // (position in the data file, length)
    std::vector<INT_U64> starts;                     // where each piece begins in the font file
    FT_StreamRec stream;
};
// The data file the fonts read last, and what it is (folder, name, byte order): the next font
// of the same file shares its handle instead of opening the file again.
static std::weak_ptr<DATA_FILE> shared_font_file;
static std::string shared_font_file_key;

static void close_font_file(DATA_FILE* data)
{
    data->close_stream();
    delete data;
}

// A read-only handle on a data file for fonts' pieces; null when it cannot be opened.
static std::shared_ptr<DATA_FILE> open_font_file(FOLDER& folder, const char* name, char byte_order)
{
    std::string key = std::string(folder.get_location()) + '\n' + name + '\n' + byte_order;
    std::shared_ptr<DATA_FILE> data = shared_font_file.lock();
    if (data && key == shared_font_file_key)
        return data;
    DATA_FILE* opened = new (std::nothrow) DATA_FILE(FONT_PIECES_CACHE);
    if (!opened)
        return nullptr;
    if (!folder.open_data_file(name, FILE_MODE_READ, byte_order, opened))
    {
        delete opened;
        return nullptr;
    }
    try
    {
        data = std::shared_ptr<DATA_FILE>(opened, close_font_file);
    }
    catch (...)
    {
        close_font_file(opened);
        return nullptr;
    }
    shared_font_file = data;
    shared_font_file_key.swap(key);
    return data;
}
// The pieces behind each slot loaded from them; kept while the face lives.
static FONT_PIECES* font_pieces[128];

// FreeType's read of a stream: count bytes at offset, or with count 0 a seek (0 when it can
// be made).
static unsigned long read_font_pieces(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                      unsigned long count)
{
    FONT_PIECES* source = static_cast<FONT_PIECES*>(stream->descriptor.pointer);
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    // The piece that holds offset: the last that begins at or before it.
    size_t i =
        size_t(std::upper_bound(source->starts.begin(), source->starts.end(), INT_U64(offset)) -
               source->starts.begin());
    if (i == 0)
        return 0;
    --i;
    unsigned long done = 0;
    while (done < count && i < source->pieces.size())
    {
        const INT_U64 within = INT_U64(offset) + done - source->starts[i];
        const INT_U32 length = source->pieces[i].second;
        if (within >= length)
        {
            ++i;
            continue;
        }
        const INT_U64 wanted = std::min<INT_U64>(count - done, length - within);
        source->data->set_pos(INT_S32(source->pieces[i].first + within), 0);
        const INT_S32 got = source->data->read_data_block(buffer + done, INT_S32(wanted));
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
        if (INT_U64(got) < wanted)
            break;
    }
    return done;
}

// ---------------------------------------------------------------------------
// Static helpers

static bool slot_valid(INT_S8 index)
{
    return fonts && index >= 0 && index < fonts_sz && fonts[index].face;
}

static void free_glyph_bitmap(IMAGE_FONT_GLYPH& glyph)
{
    free(glyph.bitmap);
    glyph.bitmap = nullptr;
}

static void clear_cache(IMAGE_FONT_CACHE& cache)
{
    for (auto& entry : cache.glyphs)
        free_glyph_bitmap(entry.second);
    cache.glyphs.clear();
    cache.quick_x_sz = cache.quick_y_sz = -1;
    memset(cache.quick, 0, sizeof cache.quick);
}

// Copies FreeType's bitmap into the record as top-down rows of 8-bit coverage.
static bool copy_bitmap(IMAGE_FONT_GLYPH* glyph, const FT_Bitmap& bitmap)
{
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    INT_S32 rows = (INT_S32)bitmap.rows, width = (INT_S32)bitmap.width;
    INT_S32 source_pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    if ((!mono && !grey) || !bitmap.buffer)
        rows = width = 0;
    INT_S32 pitch = mono ? width : source_pitch;
    if (rows > max_glyph_pixels * 2 || pitch > max_glyph_pixels * 2)
        rows = width = pitch = 0;
    glyph->width = (INT_S16)width;
    glyph->rows = (INT_S16)rows;
    glyph->pitch = (INT_S16)pitch;
    size_t size = (size_t)rows * (size_t)pitch;
    glyph->bitmap = (INT_U8*)calloc(size ? size : 1, 1);
    if (!glyph->bitmap)
        display_error(ERROR_FONT_MEMORY);
    if (!rows || !pitch)
        return true;
    for (INT_S32 r = 0; r < rows; r++)
    {
        // A negative pitch stores the rows bottom-up.
        const unsigned char* src =
            bitmap.buffer + (bitmap.pitch < 0 ? (size_t)(rows - 1 - r) : (size_t)r) * source_pitch;
        INT_U8* dst = glyph->bitmap + (size_t)r * pitch;
        if (grey)
            memcpy(dst, src, (size_t)pitch);
        else
            for (INT_S32 c = 0; c < width; c++)
                dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Glyphs

// Sets the face's pixel size unless the slot's cache knows it is set already; false when the
// face refuses the size.
static bool set_face_size(FT_Face face, IMAGE_FONT_CACHE* cache, INT_S16 pixel_width,
                          INT_S16 pixel_height)
{
    if (cache && cache->face_x_sz == pixel_width && cache->face_y_sz == pixel_height)
        return true;
    if (cache)
        cache->face_x_sz = cache->face_y_sz = -1;
    if (FT_Set_Pixel_Sizes(face, (FT_UInt)pixel_width, (FT_UInt)pixel_height) != 0)
        return false;
    if (cache)
    {
        cache->face_x_sz = pixel_width;
        cache->face_y_sz = pixel_height;
    }
    return true;
}

INT_U8 render_glyph(IMAGE_FONT_GLYPH* glyph, unsigned long code, INT_S8 font, INT_S16 pixel_width,
                    INT_S16 pixel_height)
{
    if (!glyph)
        return 0;
    if (glyph->x_sz == pixel_width && glyph->y_sz == pixel_height && glyph->bitmap)
        return 1;
    free_glyph_bitmap(*glyph);
    memset(glyph, 0, sizeof *glyph);
    glyph->x_sz = pixel_width;
    glyph->y_sz = pixel_height;
    if (!slot_valid(font))
        return 0;
    FT_Face face = fonts[font].face;
    glyph->face_height = face->height;
    glyph->face_descender = face->descender;

    // A face that refuses a size or a code leaves an empty glyph: one bad font
    // must not end the program.
    INT_U8 ok = 0;
    IMAGE_FONT_CACHE* cache = fonts[font].glyphs;
    if (pixel_width >= 0 && pixel_height >= 0 && pixel_width <= max_glyph_pixels &&
        pixel_height <= max_glyph_pixels && set_face_size(face, cache, pixel_width, pixel_height))
    {
        FT_Error error = FT_Load_Char(face, code, FT_LOAD_RENDER);
        render_count++;
        if (error == 0)
        {
            FT_GlyphSlot slot = face->glyph;
            glyph->advance = (INT_S16)(slot->advance.x >> 6);
            glyph->left = (INT_S16)slot->bitmap_left;
            glyph->top = (INT_S16)slot->bitmap_top;
            ok = 1;
            copy_bitmap(glyph, slot->bitmap);
        }
        else if (img_debug.flags)
        {
            char message[64];
            snprintf(message, sizeof message, "  render for '%c' failed with code 0x%2X\n",
                     (int)(code & 0xFF), (unsigned)error);
            img_debug.write_to_stream("platform/graphics/code/font.cpp", __LINE__, message, 0);
        }
    }
    if (!glyph->bitmap)
    {
        glyph->bitmap = (INT_U8*)calloc(1, 1);
        if (!glyph->bitmap)
            display_error(ERROR_FONT_MEMORY);
    }
    return ok;
}

const IMAGE_FONT_GLYPH* get_font_glyph(INT_S8 font, INT_U32 code, INT_S16 pixel_width,
                                       INT_S16 pixel_height)
{
    if (!slot_valid(font))
        return nullptr;
    IMAGE_FONT& slot = fonts[font];
    if (!slot.glyphs)
    {
        slot.glyphs = new (std::nothrow) IMAGE_FONT_CACHE;
        if (!slot.glyphs)
            display_error(ERROR_FONT_MEMORY);
    }
    IMAGE_FONT_CACHE& cache = *slot.glyphs;
    bool quick_size = cache.quick_x_sz == pixel_width && cache.quick_y_sz == pixel_height;
    if (quick_size && code < 256 && cache.quick[code])
        return cache.quick[code];

    const INT_U64 key = ((INT_U64)code << 32) | ((INT_U64)(INT_U16)pixel_width << 16) |
                        (INT_U64)(INT_U16)pixel_height;
    IMAGE_FONT_GLYPH* glyph;
    auto found = cache.glyphs.find(key);
    if (found != cache.glyphs.end())
    {
        glyph = &found->second;
    }
    else
    {
        if (cache.glyphs.size() >= max_cached_glyphs)
        {
            clear_cache(cache);
            quick_size = false;
        }
        try
        {
            glyph = &cache.glyphs[key];
        }
        catch (const std::bad_alloc&)
        {
            display_error(ERROR_FONT_MEMORY);
        }
        memset(glyph, 0, sizeof *glyph);
        glyph->x_sz = -1;
        render_glyph(glyph, code, font, pixel_width, pixel_height);
    }
    if (code < 256)
    {
        if (!quick_size)
        {
            memset(cache.quick, 0, sizeof cache.quick);
            cache.quick_x_sz = pixel_width;
            cache.quick_y_sz = pixel_height;
        }
        cache.quick[code] = glyph;
    }
    return glyph;
}

const IMAGE_FONT* get_font_slot(INT_S8 font)
{
    return slot_valid(font) ? &fonts[font] : nullptr;
}

INT_U32 get_font_render_count()
{
    return render_count;
}

// ---------------------------------------------------------------------------
// The font table

void IMAGE::startup_font_system()
{
    if (setup_done)
        return;
    folder_trace_start_up_done = is_font_system_setup;
    if (FT_Init_FreeType(&font_engine) != 0)
    {
        font_engine = nullptr;
        display_error(ERROR_FONT_STARTUP);
    }
    for (INT_S8 id = 0; id < IMAGE_FONT_BUILTIN_COUNT && preload_fonts; id++)
        load_font(font_files[id].file, font_files[id].name, id, nullptr);
    setup_done = 1;
    // Every text falls back on the default font, so without it nothing could be shown.
    if (preload_fonts && !slot_valid(IMAGE_DEFAULT_FONT))
        display_error(ERROR_FONT_LOAD, font_files[IMAGE_DEFAULT_FONT].file);
}

void IMAGE::shutdown_font_system()
{
    if (!setup_done)
        return;
    free_font(-1);
    free(fonts);
    fonts = nullptr;
    fonts_sz = 0;
    FT_Done_FreeType(font_engine);
    font_engine = nullptr;
    setup_done = 0;
}

INT_U8 IMAGE::is_font_system_setup()
{
    return setup_done;
}

// The slot a font of that file name goes to (index -1: the next free one from 23 on), grown
// as needed; -1 when refused.
static INT_S32 claim_font_slot(const char* file, INT_S8 index)
{
    INT_S32 target;
    if (index == -1)
    {
        target = fonts_sz > IMAGE_FONT_BUILTIN_COUNT ? fonts_sz : IMAGE_FONT_BUILTIN_COUNT;
    }
    else if (index >= 0 && index < IMAGE_FONT_BUILTIN_COUNT)
    {
        if (strcmp(file, font_files[index].file) != 0)
            return -1;
        target = index;
    }
    else if (index > 0)
    {
        target = index;
    }
    else
    {
        return -1;
    }
    return target;
}

// Makes room for slot target and picks a free slot for index -1; false when the slot is taken.
static bool make_font_slot(INT_S32& target, INT_S8 index)
{
    if (target < fonts_sz)
    {
        if (fonts[target].face)
            return false;
    }
    else if (index == -1 && fonts_sz > IMAGE_FONT_BUILTIN_COUNT && !use_t2k)
    {
        for (INT_S32 i = IMAGE_FONT_BUILTIN_COUNT; i < fonts_sz; i++)
            if (!fonts[i].face)
            {
                target = i;
                break;
            }
    }
    if (target >= fonts_sz)
    {
        if (target > 127)
            return false; // font ids are signed bytes
        IMAGE_FONT* grown = (IMAGE_FONT*)realloc(fonts, sizeof(IMAGE_FONT) * (size_t)(target + 1));
        if (!grown)
            display_error(ERROR_FONT_MEMORY);
        memset(grown + fonts_sz, 0, sizeof(IMAGE_FONT) * (size_t)(target + 1 - fonts_sz));
        fonts = grown;
        fonts_sz = (INT_S16)(target + 1);
    }
    return true;
}

static INT_S8 name_font_slot(INT_S32 target, const char* display_name, const char* file)
{
    IMAGE_FONT& slot = fonts[target];
    slot.max_coverage = 255;
    const char* name = display_name ? display_name : file;
    strncpy(slot.name, name, IMAGE_FONT_NAME_SZ - 1);
    slot.name[IMAGE_FONT_NAME_SZ - 1] = 0;
    return (INT_S8)target;
}

INT_S8 IMAGE::load_font(const char* file, const char* display_name, INT_S8 index,
                        class FOLDER* folder)
{
    if (!font_engine || !file || !*file)
        return -1;
    INT_S32 target = claim_font_slot(file, index);
    if (target < 0)
        return -1;

    // The font folder is looked for only when no folder was given.
    FOLDER font_data;
    if (!folder)
    {
        font_data.set("$FONTDATA");
        folder = &font_data;
    }
    FILE* probe = folder->open_file(file, "rb");
    if (!probe)
        return -1;
    FOLDER::close_file(probe);

    if (!make_font_slot(target, index))
        return -1;
    // A file that FreeType cannot read is refused like a missing one.
    IMAGE_FONT& slot = fonts[target];
    if (FT_New_Face(font_engine, folder->get_platform_specfic_full_path(file), 0, &slot.face) != 0)
    {
        slot.face = nullptr;
        return -1;
    }
    return name_font_slot(target, display_name, file);
}

INT_S8 IMAGE::load_font_from_memory(const INT_U8* bytes, INT_S32 size, const char* file,
                                    const char* display_name, INT_S8 index)
{
    if (!font_engine || !file || !*file || !bytes || size <= 0)
        return -1;
    INT_S32 target = claim_font_slot(file, index);
    if (target < 0 || !make_font_slot(target, index))
        return -1;
    std::vector<INT_U8>& kept = font_bytes[target];
    try
    {
        kept.assign(bytes, bytes + size);
    }
    catch (...)
    {
        return -1;
    }
    IMAGE_FONT& slot = fonts[target];
    if (FT_New_Memory_Face(font_engine, kept.data(), (FT_Long)kept.size(), 0, &slot.face) != 0)
    {
        slot.face = nullptr;
        std::vector<INT_U8>().swap(kept);
        return -1;
    }
    return name_font_slot(target, display_name, file);
}

INT_S8 IMAGE::load_font_from_pieces(FOLDER& folder, const char* data_file, char byte_order,
                                    const std::vector<std::pair<INT_U32, INT_U32>>& pieces,
                                    const char* file, const char* display_name, INT_S8 index)
{
    if (!font_engine || !file || !*file || !data_file || pieces.empty())
        return -1;
    FONT_PIECES* source = new (std::nothrow) FONT_PIECES();
    if (!source)
        return -1;
    INT_U64 size = 0;
    try
    {
        source->pieces = pieces;
        for (const auto& piece : pieces)
        {
            source->starts.push_back(size);
            size += piece.second;
        }
    }
    catch (...)
    {
        delete source;
        return -1;
    }
    if (size == 0 || size > 0x7FFFFFFF ||
        !(source->data = open_font_file(folder, data_file, byte_order)))
    {
        delete source;
        return -1;
    }
    INT_S32 target = claim_font_slot(file, index);
    if (target < 0 || !make_font_slot(target, index))
    {
        delete source;
        return -1;
    }
    std::memset(&source->stream, 0, sizeof(source->stream));
    source->stream.size = (unsigned long)size;
    source->stream.descriptor.pointer = source;
    source->stream.read = read_font_pieces;
    FT_Open_Args args;
    std::memset(&args, 0, sizeof(args));
    args.flags = FT_OPEN_STREAM;
    args.stream = &source->stream;
    IMAGE_FONT& slot = fonts[target];
    if (FT_Open_Face(font_engine, &args, 0, &slot.face) != 0)
    {
        slot.face = nullptr;
        delete source;
        return -1;
    }
    std::vector<INT_U8>().swap(font_bytes[target]);
    delete font_pieces[target];
    font_pieces[target] = source;
    return name_font_slot(target, display_name, file);
}

void IMAGE::free_font(INT_S8 index)
{
    if (!fonts)
        return;
    if (index == -1)
    {
        for (INT_S32 i = 0; i < fonts_sz; i++)
            free_font((INT_S8)i);
        return;
    }
    if (index < 0 || index >= fonts_sz)
        return;
    IMAGE_FONT& slot = fonts[index];
    if (slot.face)
        FT_Done_Face(slot.face);
    slot.face = nullptr;
    std::vector<INT_U8>().swap(font_bytes[index]);
    delete font_pieces[index];
    font_pieces[index] = nullptr;
    if (slot.glyphs)
    {
        clear_cache(*slot.glyphs);
        delete slot.glyphs;
        slot.glyphs = nullptr;
    }
}

INT_U8 IMAGE::is_font_valid(INT_S8 index)
{
    return slot_valid(index) ? 1 : 0;
}

const char* IMAGE::get_font_name(INT_S8 index)
{
    return slot_valid(index) ? fonts[index].name : nullptr;
}

const char* IMAGE::get_font_info_name(INT_S8 index)
{
    INT_U8 row = (INT_U8)index;
    return row < IMAGE_FONT_BUILTIN_COUNT ? font_files[row].name : nullptr;
}

const char* IMAGE::get_font_info_filename(INT_S8 index)
{
    INT_U8 row = (INT_U8)index;
    return row < IMAGE_FONT_BUILTIN_COUNT ? font_files[row].file : nullptr;
}
