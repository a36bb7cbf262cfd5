// JPEG files through libjpeg: decoding from a byte device or a memory buffer (with a source
// manager of the library's own that supplies an end marker when the data runs out), optionally
// resampled by nearest neighbour while decoding, and encoding to a byte device.
#include "image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "image_file_internal.h"

namespace {

// Connects libjpeg to the image type in both directions. The load calls meet in load_jpeg, which
// owns the scratch image and the libjpeg state, lets decode_jpeg do the work and hands the pixels
// over only on success; save_jpg and encode_jpeg split the work the same way. Source and
// destination callbacks move bytes between libjpeg and a device or a memory block. A libjpeg error
// jumps back to the setjmp in the working function, so whatever needs cleaning up belongs to its
// caller or to libjpeg's memory pools.
const size_t JPEG_IO_BUFFER_SIZE = 16384;
// Memory libjpeg may use for one image, and the most scans a progressive file may carry: beyond
// them a file is refused instead of grinding.
const long JPEG_MEMORY_LIMIT = 512L * 1024 * 1024;
const int JPEG_MAX_SCANS = 500;

// The end-of-image marker supplied when the data runs out.
const JOCTET FakeEOI[2] = {0xFF, JPEG_EOI};

// The error manager with the jump back into the operation that owns it; one per operation.
struct JPEG_ERROR
{
    // Must stay the first member: libjpeg only knows the address of manager, and the error
    // callback casts it back to JPEG_ERROR.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void jpg_error_callback(j_common_ptr cinfo)
{
    // libjpeg requires that error_exit does not return. The jump lands in decode_jpeg or
    // encode_jpeg, where setjmp then yields 1 and the function returns false.
    longjmp(reinterpret_cast<JPEG_ERROR*>(cinfo->err)->jump, 1);
}

// Warnings (a premature end) do not stop decoding and are not printed.
void jpg_quiet_message(j_common_ptr) {}

void jpg_progress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > JPEG_MAX_SCANS)
        ERREXIT(cinfo, JERR_NOTIMPL);
}

void setup_errors(JPEG_ERROR& error)
{
    // Fills in every callback with the library's default, so the two replacements must come after
    // it.
    jpeg_std_error(&error.manager);
    error.manager.error_exit = jpg_error_callback;
    error.manager.output_message = jpg_quiet_message;
}

// ---- the memory source ----

void mem_init_source(j_decompress_ptr) {}

// Called when the bytes run out. It answers with an end marker instead of failing, so a cut file
// keeps the rows decoded so far. It can be called repeatedly and gives the same two bytes each
// time.
boolean mem_fill_input_buffer(j_decompress_ptr cinfo)
{
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = FakeEOI;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void mem_skip_input_data(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // Strictly less: a skip of exactly the remaining bytes, or more, leaves nothing to read and
    // goes straight to the end marker.
    if ((size_t)count < src->bytes_in_buffer)
    {
        src->next_input_byte += count;
        src->bytes_in_buffer -= (size_t)count;
    }
    else
        mem_fill_input_buffer(cinfo);
}

void mem_term_source(j_decompress_ptr) {}

// Installs the memory source. Named apart from libjpeg-turbo's own jpeg_mem_src; the last
// argument is not used.
void velk_jpeg_mem_src(j_decompress_ptr cinfo, const JOCTET* buffer, int length, void* client_data,
                       void*)
{
    // Taken from the permanent pool, so it lives until the decompressor is destroyed and needs no
    // release of its own.
    if (cinfo->src == nullptr)
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    cinfo->client_data = client_data;
    jpeg_source_mgr* src = cinfo->src;
    src->init_source = mem_init_source;
    src->fill_input_buffer = mem_fill_input_buffer;
    src->skip_input_data = mem_skip_input_data;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = mem_term_source;
    // The caller's bytes are read in place, not copied, so the buffer must stay valid until
    // decoding ends.
    src->next_input_byte = buffer;
    src->bytes_in_buffer = (size_t)length;
}

// ---- the byte-device source and destination ----

struct DEVICE_SOURCE
{
    // Must stay first: cinfo->src points at pub, and the callbacks cast that pointer back to
    // DEVICE_SOURCE.
    jpeg_source_mgr pub;
    DATA_DEVICE* device;
    JOCTET* buffer;
};

boolean device_fill_input_buffer(j_decompress_ptr cinfo)
{
    DEVICE_SOURCE* src = reinterpret_cast<DEVICE_SOURCE*>(cinfo->src);
    const INT_S32 got = src->device->read_data_block(src->buffer, (INT_S32)JPEG_IO_BUFFER_SIZE);
    // The end of the data and a failed read look the same here; both continue with the supplied
    // end marker.
    if (got <= 0)
        return mem_fill_input_buffer(cinfo);
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = (size_t)got;
    return TRUE;
}

void device_skip_input_data(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // A skip may span several refills: with 100 bytes buffered and 20000 to skip, 19900 remain, a
    // full refill of 16384 leaves 3516, and the next buffer is entered at that offset. Past the
    // end each refill still brings two bytes, so the loop finishes.
    while (count > (long)src->bytes_in_buffer)
    {
        count -= (long)src->bytes_in_buffer;
        device_fill_input_buffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= (size_t)count;
}

void device_src(j_decompress_ptr cinfo, DATA_DEVICE* device)
{
    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    DEVICE_SOURCE* src = static_cast<DEVICE_SOURCE*>(
        (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(DEVICE_SOURCE)));
    // Both allocations come from the permanent pool and go with jpeg_destroy_decompress, also
    // after an error jump.
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, JPEG_IO_BUFFER_SIZE));
    src->device = device;
    src->pub.init_source = mem_init_source;
    src->pub.fill_input_buffer = device_fill_input_buffer;
    src->pub.skip_input_data = device_skip_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = mem_term_source;
    src->pub.next_input_byte = nullptr;
    // Starting with zero bytes makes libjpeg call the fill function at its first read.
    src->pub.bytes_in_buffer = 0;
    cinfo->src = &src->pub;
}

struct DEVICE_DESTINATION
{
    // First for the same reason as in DEVICE_SOURCE: the callbacks get back to the device through
    // a cast of cinfo->dest.
    jpeg_destination_mgr pub;
    DATA_DEVICE* device;
    JOCTET* buffer;
};

void device_init_destination(j_compress_ptr cinfo)
{
    DEVICE_DESTINATION* dest = reinterpret_cast<DEVICE_DESTINATION*>(cinfo->dest);
    // Also called after each full block, to start again at the front of the same buffer.
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = JPEG_IO_BUFFER_SIZE;
}

boolean device_empty_output_buffer(j_compress_ptr cinfo)
{
    DEVICE_DESTINATION* dest = reinterpret_cast<DEVICE_DESTINATION*>(cinfo->dest);
    // The whole buffer is written without looking at free_in_buffer: libjpeg calls this only when
    // the buffer counts as full, and its fields need not be current then.
    if (!image_file::write_exact(*dest->device, dest->buffer, (INT_S32)JPEG_IO_BUFFER_SIZE))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    device_init_destination(cinfo);
    return TRUE;
}

void device_term_destination(j_compress_ptr cinfo)
{
    DEVICE_DESTINATION* dest = reinterpret_cast<DEVICE_DESTINATION*>(cinfo->dest);
    // What was filled since the last full block: with 16000 bytes free, 16384 - 16000 = 384 are
    // written. An untouched buffer writes nothing.
    const size_t count = JPEG_IO_BUFFER_SIZE - dest->pub.free_in_buffer;
    if (count > 0 && !image_file::write_exact(*dest->device, dest->buffer, (INT_S32)count))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

void device_dest(j_compress_ptr cinfo, DATA_DEVICE* device)
{
    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    DEVICE_DESTINATION* dest = static_cast<DEVICE_DESTINATION*>(
        (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(DEVICE_DESTINATION)));
    // The image pool lasts until jpeg_finish_compress has called device_term_destination, so the
    // last partial block is still there to be written.
    dest->buffer =
        static_cast<JOCTET*>((*cinfo->mem->alloc_small)(common, JPOOL_IMAGE, JPEG_IO_BUFFER_SIZE));
    dest->device = device;
    dest->pub.init_destination = device_init_destination;
    dest->pub.empty_output_buffer = device_empty_output_buffer;
    dest->pub.term_destination = device_term_destination;
    cinfo->dest = &dest->pub;
}

// ---- decoding ----

// One decoded scanline as ARGB pixels.
void scanline_to_pixels(const j_decompress_ptr cinfo, const JSAMPLE* sample, COLOUR* out)
{
    const JDIMENSION width = cinfo->output_width;
    switch (cinfo->out_color_space)
    {
    // Multiplying by 0x010101 copies the grey value into all three channels: 0x80 becomes
    // 0xFF808080 with the opaque alpha.
    case JCS_GRAYSCALE:
        for (JDIMENSION x = 0; x < width; x++)
            out[x] = 0xFF000000u | (INT_U32)sample[x] * 0x010101u;
        break;
    case JCS_CMYK:
        // Adobe writes CMYK inverted; the product of each ink with black gives the channel.
        for (JDIMENSION x = 0; x < width; x++, sample += 4)
        {
            // Inverted means 255 is no ink, so a plain product darkens: a sample of 200 with k =
            // 128 gives 200 * 128 / 255 = 100.
            const INT_U32 k = sample[3];
            out[x] = 0xFF000000u | (sample[0] * k / 255) << 16 | (sample[1] * k / 255) << 8 |
                     (sample[2] * k / 255);
        }
        break;
    default:
        for (JDIMENSION x = 0; x < width; x++, sample += 3)
            out[x] = 0xFF000000u | (INT_U32)sample[0] << 16 | (INT_U32)sample[1] << 8 | sample[2];
        break;
    }
}

// Maps source index i of a line of source_size onto a line of target_size; the last source
// index lands on the last target index.
inline int map_index(int i, int source_size, int target_size)
{
    // A single source line has nothing to spread, and the division below would be by zero.
    if (source_size <= 1)
        return 0;
    // Enlarging 4 to 7 maps 0, 1, 2, 3 to 0, 2, 4, 6 and leaves gaps for the caller to fill.
    // Shrinking 5 to 3 gives 0, 0, 1, 1, 2, so some targets are hit twice.
    return (int)((unsigned)i * (unsigned)(target_size - 1) / (unsigned)(source_size - 1));
}

// Decodes into scratch at width x height (below 1: the file's own). Nothing with a destructor
// lives in this frame: libjpeg's errors jump back to the setjmp here.
bool decode_jpeg(j_decompress_ptr cinfo, JPEG_ERROR* error, DATA_DEVICE* device,
                 const JOCTET* buffer, INT_S32 length, IMAGE* scratch, const IMAGE* target,
                 int requested_width, int requested_height)
{
    // Has to run before the first libjpeg call that can fail. It returns 0 when set and 1 when an
    // error jumps back; the caller then destroys cinfo.
    if (setjmp(error->jump))
        return false;
    jpeg_create_decompress(cinfo);
    // The memory manager exists only after jpeg_create_decompress, and the limit must be in place
    // before the image's working memory is requested.
    cinfo->mem->max_memory_to_use = JPEG_MEMORY_LIMIT;
    if (device != nullptr)
        device_src(cinfo, device);
    else
        velk_jpeg_mem_src(cinfo, buffer, (int)length, nullptr, nullptr);
    jpeg_read_header(cinfo, TRUE);
    // libjpeg does not turn CMYK or YCCK into RGB, so both are taken as CMYK and
    // scanline_to_pixels does the rest. Grey stays at one sample a pixel.
    switch (cinfo->jpeg_color_space)
    {
    case JCS_GRAYSCALE: cinfo->out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: cinfo->out_color_space = JCS_CMYK; break;
    default: cinfo->out_color_space = JCS_RGB; break;
    }
    // Gives the output size before decompression starts, so that an oversized file is refused
    // before its pixels are allocated.
    jpeg_calc_output_dimensions(cinfo);
    const int source_width = (int)cinfo->output_width, source_height = (int)cinfo->output_height;
    if (!image_file::size_ok(source_width, source_height))
        return false;
    // Each side falls back on its own: a 200 x 100 file asked for at 0 x 50 comes out at 200 x 50,
    // without keeping its proportions.
    const int width = requested_width < 1 ? source_width : requested_width;
    const int height = requested_height < 1 ? source_height : requested_height;
    // The requested size needs its own check, since two sides that are fine alone can still ask
    // for too many pixels.
    if (!image_file::size_ok(width, height))
        return false;

    const bool same_size = width == source_width && height == source_height;
#ifdef JCS_ALPHA_EXTENSIONS
    // At the file's own size a colour or grey file decodes straight into the rows.
    const bool direct = same_size && cinfo->out_color_space != JCS_CMYK;
    // Four bytes a pixel, blue first and an opaque alpha last, so libjpeg-turbo's rows need no
    // conversion. It must be chosen before jpeg_start_decompress.
    if (direct)
        cinfo->out_color_space = JCS_EXT_BGRA;
#else
    const bool direct = false;
#endif
    // The scratch image belongs to the caller, so an error jump out of this function does not lose
    // its pixels.
    if (!image_file::begin(*scratch, *target, (INT_S16)width, (INT_S16)height))
        return false;
    JSAMPARRAY sample = nullptr;
    COLOUR* line = nullptr;
    if (!direct)
    {
        const JDIMENSION components = cinfo->out_color_space == JCS_GRAYSCALE ? 1
                                      : cinfo->out_color_space == JCS_CMYK    ? 4
                                                                              : 3;
        // Both line buffers come from libjpeg's image pool rather than from containers, because a
        // jump would skip their destructors; destroying cinfo releases them.
        sample = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                             (JDIMENSION)source_width * components, 1);
        line = static_cast<COLOUR*>(
            (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                       sizeof(COLOUR) * (size_t)source_width));
    }
    jpeg_start_decompress(cinfo);

    // The first target row not yet written; every row above it is complete, which is what lets a
    // gap be filled from the row before.
    int next_row = 0;
    while (cinfo->output_scanline < cinfo->output_height)
    {
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on.
        const int y = (int)cinfo->output_scanline;
        if (direct)
        {
            JSAMPROW row =
                reinterpret_cast<JSAMPROW>(scratch->pixels + (ptrdiff_t)y * scratch->pitch);
            if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
                return false;
            continue;
        }
        if (jpeg_read_scanlines(cinfo, sample, 1) != 1)
            return false;
        // Enlarging 2 rows to 4 sends source row 0 to 0 and row 1 to 3; the loop below then fills
        // rows 1 and 2 from row 0.
        const int target_row = same_size ? y : map_index(y, source_height, height);
        // Rows the mapping skipped repeat the row above them.
        for (; next_row < target_row; next_row++)
            if (next_row > 0)
                memcpy(static_cast<void*>(scratch->pixels + (ptrdiff_t)next_row * scratch->pitch),
                       scratch->pixels + (ptrdiff_t)(next_row - 1) * scratch->pitch,
                       sizeof(COLOUR) * (size_t)width);
        // When shrinking, several source rows land on one target row and the first wins: 5 rows to
        // 3 keep source rows 0, 2 and 4. The others still had to be decoded, as scanlines come
        // only in order.
        if (next_row != target_row)
            continue;
        COLOUR* out = scratch->pixels + (ptrdiff_t)target_row * scratch->pitch;
        if (width == source_width)
            scanline_to_pixels(cinfo, sample[0], out);
        else
        {
            // Converted at full source width first, since the target row may be narrower than the
            // scanline.
            scanline_to_pixels(cinfo, sample[0], line);
            int next_column = 0;
            for (int x = 0; x < source_width; x++)
            {
                // Columns follow the same scheme as rows: widening the pixels a, b to four columns
                // maps them to 0 and 3 and gives a, a, a, b.
                const int column = map_index(x, source_width, width);
                for (; next_column < column; next_column++)
                    out[next_column] = next_column > 0 ? out[next_column - 1] : line[x];
                if (next_column == column)
                    out[next_column++] = line[x];
            }
            // The last source column lands on the last target column, so this has work only when
            // the source is one pixel wide.
            for (; next_column < width; next_column++)
                out[next_column] = out[next_column - 1];
        }
        next_row = target_row + 1;
    }
    // A source one row high fills the rest from its only row.
    for (; next_row < height && !direct; next_row++)
        if (next_row > 0)
            memcpy(static_cast<void*>(scratch->pixels + (ptrdiff_t)next_row * scratch->pitch),
                   scratch->pixels + (ptrdiff_t)(next_row - 1) * scratch->pitch,
                   sizeof(COLOUR) * (size_t)width);
    // Reads on to the end of the image; an error raised here still jumps back and makes the load
    // fail, although all rows were decoded.
    jpeg_finish_decompress(cinfo);
    return true;
}

INT_U8 load_jpeg(IMAGE& image, DATA_DEVICE* device, const JOCTET* buffer, INT_S32 length,
                 INT_S16 width, INT_S16 height)
{
    // Refused up front, so that no input is consumed for a target that could not take the result.
    if (image.external_pixels)
        return 0;
    jpeg_decompress_struct cinfo;
    // Zeroed so that jpeg_destroy_decompress finds no memory manager, and does nothing, if
    // creation itself fails.
    memset(&cinfo, 0, sizeof cinfo);
    JPEG_ERROR error;
    setup_errors(error);
    // Must be set before jpeg_create_decompress, which keeps this pointer and already reports its
    // own errors through it.
    cinfo.err = &error.manager;
    jpeg_progress_mgr progress;
    progress.progress_monitor = jpg_progress;
    cinfo.progress = &progress;
    // Lives in this frame and not in decode_jpeg, so its destructor runs on success and after an
    // error jump alike.
    IMAGE scratch;
    const bool ok =
        decode_jpeg(&cinfo, &error, device, buffer, length, &scratch, &image, width, height);
    // Needed on both paths: it releases the pools with the source manager and line buffers. The
    // scratch pixels are not part of them.
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        return 0;
    image_file::finish(image, scratch);
    return 1;
}

// Encodes image; as decode_jpeg, nothing with a destructor lives in this frame.
bool encode_jpeg(j_compress_ptr cinfo, JPEG_ERROR* error, DATA_DEVICE* device, const IMAGE* image,
                 int quality, bool progressive)
{
    if (setjmp(error->jump))
        return false;
    jpeg_create_compress(cinfo);
    // Comes after creation because the destination is allocated from cinfo's own pools.
    device_dest(cinfo, device);
    cinfo->image_width = (JDIMENSION)image->width;
    cinfo->image_height = (JDIMENSION)image->height;
    // Red, green and blue only; alpha is dropped when the image is saved.
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // Depends on in_color_space being set, and overwrites the coding settings, so quality and
    // progression must follow it.
    jpeg_set_defaults(cinfo);
    // TRUE keeps the quantisation values within 1 to 255, as baseline JPEG requires.
    jpeg_set_quality(cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(cinfo);
    JSAMPARRAY sample = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                    JPOOL_IMAGE, (JDIMENSION)image->width * 3, 1);
    jpeg_start_compress(cinfo, TRUE);
    for (int y = 0; y < image->height; y++)
    {
        // Each row is repacked into three bytes a pixel, because the image holds four and its rows
        // may be padded to pitch.
        const COLOUR* row = image->pixels + (ptrdiff_t)y * image->pitch;
        JSAMPLE* out = sample[0];
        for (int x = 0; x < image->width; x++, out += 3)
        {
            out[0] = row[x].get_red();
            out[1] = row[x].get_green();
            out[2] = row[x].get_blue();
        }
        jpeg_write_scanlines(cinfo, sample, 1);
    }
    // Flushes the last partial block through device_term_destination, so a write failure can still
    // surface here and end in false.
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

INT_U8 IMAGE::load_jpg(DATA_DEVICE* file, INT_S16 w, INT_S16 h)
{
    if (file == nullptr)
        return 0;
    return load_jpeg(*this, file, nullptr, 0, w, h);
}

INT_U8 IMAGE::load_jpg_from_buffer(const char* data, INT_S32 length, INT_S16 w, INT_S16 h)
{
    // The length is later cast to size_t, where a negative value would become a huge one.
    if (data == nullptr || length <= 0)
        return 0;
    return load_jpeg(*this, nullptr, reinterpret_cast<const JOCTET*>(data), length, w, h);
}

INT_U8 IMAGE::save_jpg(DATA_DEVICE* file, INT_S16 quality, INT_U8 progressive)
{
    // All checks come before the encoder starts, so a refused call leaves the device without a
    // single byte written.
    if (quality < 0 || quality > 100 || file == nullptr || pixels == nullptr || width <= 0 ||
        height <= 0)
        return 0;
    jpeg_compress_struct cinfo;
    memset(&cinfo, 0, sizeof cinfo);
    JPEG_ERROR error;
    setup_errors(error);
    cinfo.err = &error.manager;
    // Blocks go out while encoding runs, so after a failure the device may already hold the
    // beginning of a file.
    const bool ok = encode_jpeg(&cinfo, &error, file, this, quality, progressive != 0);
    jpeg_destroy_compress(&cinfo);
    return ok ? 1 : 0;
}
