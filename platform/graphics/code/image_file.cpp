// Image streams and loading: the raw image stream, embedded image arrays, loading by name with
// the codec fallbacks, frame strips from numbered files and the skin slice writers.
#include "image.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "data_file.h"
#include "folder.h"
#include "image_file_internal.h"
#include "text_file.h"

// Turns files and byte streams into images and writes images back out. Loading by name works
// through extension guesses; each attempt opens the file afresh, hands it to one decoder and
// closes it again. The raw reader builds its rows in a scratch image between begin and finish, so
// a stream that breaks off does not disturb the target. Frame strips load their numbered files
// through the same load call and join them side by side. The slice writers cut an image around its
// middle row and column and pass each piece to a save callback.
INT_U8 IMAGE::use_quick_resize = 1;
const char* IMAGE::png_author_text = "VELK library";
const char* IMAGE::png_website_text = "";

namespace {

// Ten characters with no terminating zero, so sizeof gives exactly the bytes in the stream and the
// reader compares with memcmp, not strcmp.
const char RAW_MAGIC[10] = {'v', 'e', 'l', 'k', 'r', 'a', 'w', 'i', 'm', 'g'};
const INT_U8 RAW_VERSION = 1;
// Names built from a caller's name or format.
const size_t NAME_BUFFER_SIZE = 256;

enum CODEC
{
    CODEC_PNG,
    CODEC_JPG,
    CODEC_PCX,
    CODEC_RAW
};

// Tries one file with one codec; a file that is missing or does not open counts as a failure.
bool load_with_codec(IMAGE& image, FOLDER& folder, const char* name, CODEC codec, INT_S16 width,
                     INT_S16 height)
{
    if (!folder.file_exists(name))
        return false;
    // A small cache: image codecs read their files once from start to end.
    DATA_FILE file(65536);
    // Only the raw stream has its sizes and pixels swapped through the device, so only that codec
    // opens the file with the byte order header; the others pass 0.
    const char byte_order = codec == CODEC_RAW ? DATA_FILE_BYTE_ORDER_HEADER : 0;
    if (!folder.open_data_file(name, FILE_MODE_READ, byte_order, &file, 0))
        return false;
    INT_U8 ok = 0;
    switch (codec)
    {
    case CODEC_PNG: ok = image.load_png(&file); break;
    // JPEG is the only codec given the requested size, because its decoder can resample as it
    // reads. The others are left to the resize at the end of load.
    case CODEC_JPG: ok = image.load_jpg(&file, width, height); break;
    case CODEC_PCX: ok = image.load_256_colour_pcx(&file); break;
    case CODEC_RAW: ok = image.get_from_data_device(file) ? 1 : 0; break;
    }
    file.close_stream();
    return ok != 0;
}

bool extension_codec(const char* name, CODEC& codec)
{
    const size_t length = strlen(name);
    // At least one character must stand before the dot: "a.png" has five characters and passes,
    // ".png" has four and does not. Only three-letter extensions match, so "photo.jpeg" fails
    // here.
    if (length <= 4 || name[length - 4] != '.')
        return false;
    const char* ext = name + length - 3;
    static const struct
    {
        const char* ext;
        CODEC codec;
    } table[] = {{"png", CODEC_PNG}, {"pcx", CODEC_PCX}, {"jpg", CODEC_JPG}, {"raw", CODEC_RAW}};
    for (const auto& row : table)
        if (strcasecmp(ext, row.ext) == 0)
        {
            // codec is written only on a match, so a caller may read it only after a true result.
            codec = row.codec;
            return true;
        }
    return false;
}

// True when the format holds exactly one integer conversion (flags and width allowed) and
// otherwise only "%%": anything else would read arguments that are not there.
bool is_single_integer_format(const char* format)
{
    int conversions = 0;
    for (const char* p = format; *p; p++)
    {
        if (*p != '%')
            continue;
        p++;
        if (*p == '%')
            continue;
        // The test of *p comes first because strchr also finds the terminating zero, which would
        // carry p past the end of the format.
        while (*p && strchr("-+ #0", *p))
            p++;
        while (*p >= '0' && *p <= '9')
            p++;
        // "frame%03d.png" passes: 0 is taken as a flag, 3 as the width, d as the conversion.
        // "%.3d" and "%ld" stop here, and so does a lone "%" at the end, where *p is already zero.
        if (!*p || !strchr("diuxXo", *p))
            return false;
        conversions++;
    }
    return conversions == 1;
}

void write_piece(IMAGE& source, FOLDER& folder, const char* base_name, const char* suffix, int sx,
                 int sy, int w, int h, IMAGE::SAVE_IMAGE_FUNCTION save)
{
    char name[NAME_BUFFER_SIZE];
    // snprintf returns the length the whole name needs, so 256 or more means it was cut; the piece
    // is then skipped rather than saved under a shortened name.
    if (snprintf(name, sizeof name, "%s%s", base_name, suffix) >= (int)sizeof name)
        return;
    IMAGE piece;
    piece.reset((INT_S16)w, (INT_S16)h);
    // Cleared before the copy, so that a pixel the copy does not write stays invisible.
    piece.clear(COLOUR_INVISIBLE, 1);
    piece.copy(&source, (INT_S16)sx, (INT_S16)sy, 0, 0, (INT_S16)w, (INT_S16)h, IMAGE_COPY_SOLID);
    save(piece, folder, name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared reader helpers

namespace image_file {

bool size_ok(INT_S32 width, INT_S32 height)
{
    if (width < 1 || height < 1 || width > IMAGE::IMAGE_FILE_MAX_SIDE ||
        height > IMAGE::IMAGE_FILE_MAX_SIDE)
        return false;
    // Widened before multiplying, so that the product cannot wrap in 32 bits and slip under the
    // limit.
    return (INT_S64)width * height <= IMAGE::IMAGE_FILE_MAX_PIXELS;
}

bool begin(IMAGE& scratch, const IMAGE& target, INT_S16 width, INT_S16 height, bool whole_rows)
{
    if (target.external_pixels)
        return false;
    // Alignment and extra rows are set before the reset, so that the scratch rows are laid out as
    // the target's would be and finish can hand them over unchanged.
    scratch.row_alignment = target.row_alignment;
    scratch.extra_rows = target.extra_rows;
    if (whole_rows)
        scratch.reset_to_overwrite(width, height);
    else
        scratch.reset(width, height);
    return true;
}

void finish(IMAGE& target, IMAGE& scratch)
{
    // The target lets go of its old pixels before it takes the new pointer. The pixels move
    // without being copied, so pitch and extra_rows must come across with them.
    target.reset(0, 0);
    target.pixels = scratch.pixels;
    target.width = scratch.width;
    target.height = scratch.height;
    target.pitch = scratch.pitch;
    target.extra_rows = scratch.extra_rows;
    // From here only the target refers to the pixels; a scratch image that kept the pointer would
    // share them when it is destroyed.
    scratch.pixels = nullptr;
    scratch.width = scratch.height = scratch.pitch = 0;
    // The old dirty rectangle is dropped first, so that the mark below describes only the new
    // picture. Dirty coordinates include the origin: with x_origin 10 and width 100 the mark runs
    // from 10 to 109.
    target.dirty_x1 = target.dirty_x2 = target.dirty_y1 = target.dirty_y2 = -1;
    target.mark_dirty_area(target.x_origin, target.y_origin,
                           (INT_S16)(target.x_origin + target.width - 1),
                           (INT_S16)(target.y_origin + target.height - 1));
    // Unlike the dirty mark, the active area is given without the origin, with both ends included.
    target.set_active_area(0, 0, (INT_S16)(target.width - 1), (INT_S16)(target.height - 1));
    target.drawing_enabled = 1;
}

bool read_exact(DATA_DEVICE& device, void* buffer, INT_S32 count)
{
    const INT_S32 got = device.read_data_block(static_cast<INT_U8*>(buffer), count);
    // The flag is assigned, not accumulated: a later full read would clear an earlier failure, so
    // callers stop at the first false.
    device.failed = got != count;
    return !device.failed;
}

bool write_exact(DATA_DEVICE& device, const void* buffer, INT_S32 count)
{
    const INT_S32 put = device.write_data_block(static_cast<const INT_U8*>(buffer), count);
    // As in read_exact, each call overwrites the flag, so a writer has to return at the first
    // short block.
    device.failed = put != count;
    return !device.failed;
}

} // namespace image_file

// ---------------------------------------------------------------------------------------------
// The raw image stream

bool IMAGE::put_to_data_device(DATA_DEVICE& device)
{
    using image_file::write_exact;
    // Without pixels both sides are written as 0, whatever width and height say, so the header
    // never announces rows that do not follow.
    INT_S16 w = width > 0 && pixels ? width : 0;
    INT_S16 h = height > 0 && pixels ? height : 0;
    if (!write_exact(device, RAW_MAGIC, sizeof RAW_MAGIC) || !write_exact(device, &RAW_VERSION, 1))
        return false;
    INT_S16 sizes[2] = {w, h};
    for (INT_S16& side : sizes)
    {
        // The swap works in place, which is why the sizes were copied into a local array and the
        // image's own fields are not touched.
        device.swap_bytes_if_needed(&side, 2);
        if (!write_exact(device, &side, 2))
            return false;
    }
    // For an empty image the header is the whole stream; the reader accepts it in the same form.
    if (w == 0 || h == 0)
        return true;
    // Swapping needs a copy of the row, because the image's own pixels must keep their order.
    // Without a swap the vector stays empty and rows go out directly.
    std::vector<COLOUR> row;
    if (device.swap)
        row.resize((size_t)w);
    for (int y = 0; y < h; y++)
    {
        // The step is pitch but only w pixels are written, so padding at the end of a row does not
        // reach the stream.
        const COLOUR* source = pixels + (ptrdiff_t)y * pitch;
        if (device.swap)
        {
            std::copy(source, source + w, row.begin());
            device.swap_words_if_needed(row.data(), w);
            source = row.data();
        }
        if (!write_exact(device, source, (INT_S32)w * 4))
            return false;
    }
    return true;
}

bool IMAGE::get_from_data_device(DATA_DEVICE& device)
{
    using image_file::read_exact;
    char magic[sizeof RAW_MAGIC];
    INT_U8 version = 0;
    INT_S16 sizes[2];
    // The read comes first in the test, since magic holds nothing defined until it succeeds.
    if (!read_exact(device, magic, sizeof magic) || memcmp(magic, RAW_MAGIC, sizeof magic) != 0)
        return false;
    if (!read_exact(device, &version, 1) || version != RAW_VERSION)
        return false;
    for (INT_S16& side : sizes)
    {
        if (!read_exact(device, &side, 2))
            return false;
        device.swap_bytes_if_needed(&side, 2);
    }
    const INT_S16 w = sizes[0], h = sizes[1];
    if (w < 0 || h < 0 || external_pixels)
        return false;
    // An empty stream is a success: the image becomes empty and the result is true.
    if (w == 0 || h == 0)
    {
        reset(0, 0);
        return true;
    }
    if (!image_file::size_ok(w, h))
        return false;
    const INT_S32 remaining = device.get_remaining();
    // Refuses a header that promises more than the device holds before memory is taken: 100 x 50
    // needs 20000 bytes. A negative remaining count skips the test, and the row reads then catch a
    // short stream.
    if (remaining >= 0 && (INT_S64)remaining < (INT_S64)w * h * 4)
    {
        // Set by hand, because no read has come up short at this point.
        device.failed = true;
        return false;
    }

    // Every row is read whole, or the scratch image is dropped.
    IMAGE scratch;
    // The result need not be checked: begin refuses only external pixels, and those were ruled out
    // above.
    image_file::begin(scratch, *this, w, h, true);
    for (int y = 0; y < h; y++)
    {
        COLOUR* row = scratch.pixels + (ptrdiff_t)y * scratch.pitch;
        if (!read_exact(device, row, (INT_S32)w * 4))
            return false;
        // Swapped only after the whole row has arrived, and only its w pixels, not the padding.
        device.swap_words_if_needed(row, w);
    }
    image_file::finish(*this, scratch);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Embedded image arrays

INT_U8 IMAGE::load_embedded_image_def(const INT_U8* data)
{
    if (data == nullptr)
        return 0;
    // Sizes are stored high byte first: 0x01, 0x2C gives 300. Byte 0 is not examined. The array
    // carries no length of its own, so w * h * 4 bytes must follow the five header bytes.
    const INT_S16 w = (INT_S16)((data[1] << 8) | data[2]);
    const INT_S16 h = (INT_S16)((data[3] << 8) | data[4]);
    // Every row is copied whole below.
    reset_to_overwrite(w, h);
    if (w <= 0 || h <= 0 || pixels == nullptr)
        return 1;
    // The source rows are packed without padding, while the destination steps by pitch, so each
    // row needs its own copy.
    const INT_U8* source = data + 5;
    for (int y = 0; y < h; y++, source += (size_t)w * 4)
        memcpy(static_cast<void*>(pixels + (ptrdiff_t)y * pitch), source, (size_t)w * 4);
    return 1;
}

void IMAGE::save_embedded_image_def(TEXT_FILE* file, const char* name)
{
    if (file == nullptr || name == nullptr)
        return;
    const int w = width > 0 && pixels ? width : 0, h = height > 0 && pixels ? height : 0;
    // Four bytes a pixel plus the five header bytes: a 2 x 3 image declares 3 * 2 * 4 + 5 = 29.
    file->printf("static INT_U8 %s[%ld] =\n{\n\t", name, (long)h * w * 4 + 5);
    file->printf("0x%02X,0x%02X,0x%02X,0x%02X,0x%02X", 1, (w >> 8) & 0xFF, w & 0xFF,
                 (h >> 8) & 0xFF, h & 0xFF);
    for (int y = 0; y < h; y++)
    {
        *file << ",\n\t";
        // Channels go out as blue, green, red, alpha. load_embedded_image_def copies them into the
        // pixels as they stand, so the two must keep the same order.
        const COLOUR* row = pixels + (ptrdiff_t)y * pitch;
        for (int x = 0; x < w; x++)
            file->printf("%s0x%02X,0x%02X,0x%02X,0x%02X", x ? "," : "", row[x].get_blue(),
                         row[x].get_green(), row[x].get_red(), row[x].get_alpha());
    }
    *file << "\n};\n";
}

// ---------------------------------------------------------------------------------------------
// Loading by name

INT_U8 IMAGE::load(FOLDER& folder, const char* name, INT_S16 w, INT_S16 h)
{
    bool loaded = false;
    CODEC codec;
    // A matching extension only decides what is tried first. If the file does not decode that way,
    // the rounds below still run.
    if (name != nullptr && *name != 0 && extension_codec(name, codec))
        loaded = load_with_codec(*this, folder, name, codec, w, h);

    static const struct
    {
        const char* ext;
        CODEC codec;
    } fallbacks[] = {
        {".png", CODEC_PNG}, {".jpg", CODEC_JPG}, {".pcx", CODEC_PCX}, {".raw", CODEC_RAW}};
    // This round also runs for a name that already has an extension: after "a.png" fails,
    // "a.png.png" is tried. The order decides which file wins when several exist.
    for (const auto& fallback : fallbacks)
    {
        if (loaded || name == nullptr || *name == 0)
            break;
        char candidate[NAME_BUFFER_SIZE];
        // A candidate that does not fit is passed over; the bare name below does not go through
        // this buffer and is still tried.
        if (snprintf(candidate, sizeof candidate, "%s%s", name, fallback.ext) >=
            (int)sizeof candidate)
            continue;
        loaded = load_with_codec(*this, folder, candidate, fallback.codec, w, h);
    }
    // Last, the name exactly as given is read by every codec in turn, which finds files without an
    // extension and files whose extension does not match their content.
    for (CODEC bare : {CODEC_PNG, CODEC_JPG, CODEC_PCX, CODEC_RAW})
    {
        if (loaded || name == nullptr || *name == 0)
            break;
        loaded = load_with_codec(*this, folder, name, bare, w, h);
    }
    if (!loaded)
    {
        // Callers test the size after a failed load: nothing found leaves nothing behind.
        reset(0, 0);
        return 0;
    }
    // The flag is inverted on the way: use_quick_resize set passes 0, clear passes 1.
    resize(w, h, use_quick_resize ? 0 : 1);
    return 1;
}

void IMAGE::create_sprite_image_from_path(FOLDER& folder, const char* format, INT_S16 first,
                                          INT_S16 last)
{
    // A last of -1 means open ended. The format is checked before it reaches snprintf, which
    // trusts it to match the single int passed.
    if ((last < first && last != -1) || format == nullptr || !is_single_integer_format(format))
    {
        reset(0, 0);
        return;
    }
    std::vector<IMAGE*> frames;
    int strip_width = 0, strip_height = 0;
    // An int counter can step past 32767 and end the loop; a 16-bit one could not.
    for (int i = first; i <= 32767; i++)
    {
        if (last != -1 && i > last)
            break;
        char name[NAME_BUFFER_SIZE];
        const int length = snprintf(name, sizeof name, format, i);
        IMAGE* frame = new IMAGE;
        // The length is tested before load, so a cut name is never looked up. The -1 sizes ask for
        // the frame as it is, and a frame that would make the strip too wide is treated like a
        // missing one.
        if (length < 0 || length >= (int)sizeof name || !frame->load(folder, name, -1, -1) ||
            frame->width <= 0 || strip_width + frame->width > IMAGE_FILE_MAX_SIDE)
        {
            delete frame;
            // Open ended, the first gap ends the strip. With a given last, gaps are skipped: 1 to
            // 4 without 3 puts 1, 2 and 4 next to each other.
            if (last == -1)
                break;
            continue;
        }
        // The vector now owns the frame until the copy loop below deletes it.
        frames.push_back(frame);
        strip_width += frame->width;
        if (frame->height > strip_height)
            strip_height = frame->height;
    }
    if (frames.empty())
    {
        reset(0, 0);
        return;
    }
    reset((INT_S16)strip_width, (INT_S16)strip_height);
    // Frames shorter than the tallest one leave invisible pixels beneath them.
    clear(COLOUR_INVISIBLE, 1);
    // Frames are placed from the right: widths 10, 20 and 30 start at x = 60, and the copies land
    // at 30, 10 and 0.
    int x = strip_width;
    for (size_t i = frames.size(); i-- > 0;)
    {
        x -= frames[i]->width;
        copy(frames[i], 0, 0, (INT_S16)x, 0, frames[i]->width, frames[i]->height, IMAGE_COPY_SOLID);
        delete frames[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Skin slice writers

void IMAGE::save_nine_titled_images(FOLDER& folder, const char* base_name, SAVE_IMAGE_FUNCTION save)
{
    if (base_name == nullptr || save == nullptr)
        return;
    // The middle row and column are one pixel thick and the corners lie on either side: width 9
    // gives hw 4, so left is 0 to 3, middle 4 and right 5 to 8.
    const int hw = width / 2, hh = height / 2;
    write_piece(*this, folder, base_name, "_top_left.png", 0, 0, hw, hh, save);
    write_piece(*this, folder, base_name, "_bottom_left.png", 0, hh + 1, hw, hh, save);
    write_piece(*this, folder, base_name, "_top_right.png", hw + 1, 0, hw, hh, save);
    write_piece(*this, folder, base_name, "_bottom_right.png", hw + 1, hh + 1, hw, hh, save);
    write_piece(*this, folder, base_name, "_mid_left.png", 0, hh, hw, 1, save);
    write_piece(*this, folder, base_name, "_mid_right.png", hw + 1, hh, hw, 1, save);
    write_piece(*this, folder, base_name, "_top_mid.png", hw, 0, 1, hh, save);
    write_piece(*this, folder, base_name, "_bottom_mid.png", hw, hh + 1, 1, hh, save);
    write_piece(*this, folder, base_name, "_mid_mid.png", hw, hh, 1, 1, save);
}

void IMAGE::save_three_verticle_titled_images(FOLDER& folder, const char* base_name,
                                              SAVE_IMAGE_FUNCTION save)
{
    if (base_name == nullptr || save == nullptr)
        return;
    // Height 7 gives hh 3: the top takes rows 0 to 2, the middle row 3 and the bottom rows 4 to 6,
    // each at full width.
    const int hh = height / 2;
    write_piece(*this, folder, base_name, "_top.png", 0, 0, width, hh, save);
    write_piece(*this, folder, base_name, "_bottom.png", 0, hh + 1, width, hh, save);
    write_piece(*this, folder, base_name, "_mid.png", 0, hh, width, 1, save);
}

void IMAGE::save_three_horizontal_titled_images(FOLDER& folder, const char* base_name,
                                                SAVE_IMAGE_FUNCTION save)
{
    if (base_name == nullptr || save == nullptr)
        return;
    // Width 5 gives hw 2: columns 0 to 1 on the left, 2 in the middle, 3 to 4 on the right, each
    // at full height.
    const int hw = width / 2;
    write_piece(*this, folder, base_name, "_left.png", 0, 0, hw, height, save);
    write_piece(*this, folder, base_name, "_right.png", hw + 1, 0, hw, height, save);
    write_piece(*this, folder, base_name, "_mid.png", hw, 0, 1, height, save);
}
