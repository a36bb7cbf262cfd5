// PNG files through libpng: reading any colour type and depth into ARGB pixels, writing 8-bit
// RGBA with significant bits and two text chunks. libpng reads and writes through the byte
// device, so compressed data files and memory devices work as plain files do.
#include "image.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include "image_file_internal.h"

namespace {

// Largest ancillary chunk libpng may buffer; image data is streamed and not limited by it.
const png_alloc_size_t PNG_CHUNK_LIMIT = 8 * 1024 * 1024;
const png_alloc_size_t PNG_ALLOCATION_LIMIT = 2 * PNG_CHUNK_LIMIT;
// zlib cannot shrink data by more than about this factor; a file too short for its own header's
// size is refused before the pixels are allocated.
const INT_S64 PNG_MAX_INFLATE_RATIO = 1032;

void png_read_device(png_structp png, png_bytep data, png_size_t length)
{
    DATA_DEVICE* device = static_cast<DATA_DEVICE*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFF || device->read_data_block(data, (INT_S32)length) != (INT_S32)length)
        png_error(png, "read past the end");
}

void png_write_device(png_structp png, png_bytep data, png_size_t length)
{
    DATA_DEVICE* device = static_cast<DATA_DEVICE*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFF || device->write_data_block(data, (INT_S32)length) != (INT_S32)length)
    {
        device->failed = true;
        png_error(png, "write failed");
    }
}

void png_flush_device(png_structp) {}

// libpng's default handlers print; a damaged file is an ordinary failure here.
void png_quiet_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void png_quiet_warning(png_structp, png_const_charp) {}

// libpng's own buffers (rows, chunks, inflate state) stay far below this; a damaged length field
// must not make it reserve more on a file's word.
void* png_bounded_malloc(png_structp, png_alloc_size_t size)
{
    return size > PNG_ALLOCATION_LIMIT ? nullptr : malloc(size);
}

void png_bounded_free(png_structp, png_voidp pointer)
{
    free(pointer);
}

// Decodes after the signature into scratch. No object with a destructor lives in this frame:
// every libpng error jumps back to the setjmp below. The row array goes to rows_out at once so
// that the caller frees it whatever happens.
bool decode_png(png_structp png, png_infop info, DATA_DEVICE* device, IMAGE* scratch,
                const IMAGE* target, png_bytep** rows_out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, device, png_read_device);
    png_set_sig_bytes(png, 4);
    png_set_user_limits(png, IMAGE::IMAGE_FILE_MAX_SIDE, IMAGE::IMAGE_FILE_MAX_SIDE);
    png_set_chunk_malloc_max(png, PNG_CHUNK_LIMIT);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour_type, &interlace, nullptr, nullptr);
    if (!image_file::size_ok((INT_S32)width, (INT_S32)height))
        return false;
    const INT_S32 remaining = device->get_remaining();
    const INT_S64 row_bytes = ((INT_S64)width * png_get_channels(png, info) * depth + 7) / 8 + 1;
    if (remaining >= 0 && (INT_S64)remaining * PNG_MAX_INFLATE_RATIO < row_bytes * height)
        return false;

    png_set_strip_16(png);
    png_set_packing(png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Pixels are B, G, R, A in memory: the COLOUR layout.
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (png_size_t)width * 4)
        return false;

    if (!image_file::begin(*scratch, *target, (INT_S16)width, (INT_S16)height))
        return false;
    png_bytep* rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    *rows_out = rows;
    if (rows == nullptr)
        return false;
    for (png_uint_32 y = 0; y < height; y++)
        rows[y] = reinterpret_cast<png_bytep>(scratch->pixels + (ptrdiff_t)y * scratch->pitch);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Encodes image; as decode_png, nothing with a destructor lives in this frame.
bool encode_png(png_structp png, png_infop info, DATA_DEVICE* device, const IMAGE* image,
                png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, device, png_write_device, png_flush_device);
    png_set_IHDR(png, info, (png_uint_32)image->width, (png_uint_32)image->height, 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant;
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    significant.gray = 0;
    png_set_sBIT(png, info, &significant);
    png_text text[2];
    memset(text, 0, sizeof text);
    text[0].compression = text[1].compression = PNG_TEXT_COMPRESSION_NONE;
    text[0].key = const_cast<char*>("Author");
    text[0].text = const_cast<char*>(IMAGE::png_author_text ? IMAGE::png_author_text : "");
    text[1].key = const_cast<char*>("Website");
    text[1].text = const_cast<char*>(IMAGE::png_website_text ? IMAGE::png_website_text : "");
    png_set_text(png, info, text, 2);
    png_write_info(png, info);
    // B, G, R, A in memory leave as R, G, B, A.
    png_set_bgr(png);
    for (int y = 0; y < image->height; y++)
        rows[y] = reinterpret_cast<png_bytep>(image->pixels + (ptrdiff_t)y * image->pitch);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

INT_U8 IMAGE::load_png(DATA_DEVICE* file)
{
    if (file == nullptr || external_pixels)
        return 0;
    png_byte signature[4];
    if (!image_file::read_exact(*file, signature, 4) || png_sig_cmp(signature, 0, 4) != 0)
        return 0;

    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning,
                                 nullptr, png_bounded_malloc, png_bounded_free);
    if (png == nullptr)
        return 0;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 0;
    }
    IMAGE scratch;
    png_bytep* rows = nullptr;
    const bool ok = decode_png(png, info, file, &scratch, this, &rows);
    free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return 0;
    image_file::finish(*this, scratch);
    return 1;
}

INT_U8 IMAGE::save_png(DATA_DEVICE* file)
{
    if (file == nullptr || pixels == nullptr || width <= 0 || height <= 0)
        return 0;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning);
    if (png == nullptr)
        return 0;
    png_infop info = png_create_info_struct(png);
    png_bytep* rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * (size_t)height));
    bool ok = false;
    if (info != nullptr && rows != nullptr)
        ok = encode_png(png, info, file, this, rows);
    free(rows);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok ? 1 : 0;
}
