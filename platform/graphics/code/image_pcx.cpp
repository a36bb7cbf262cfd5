// 256-colour PCX files, read and written by the library itself: a 128-byte header, run-length
// coded index rows and a trailing palette, with one palette colour as the transparent key.
#include "image.h"

#include <cstring>
#include <vector>

#include "image_file_internal.h"

namespace {

const int PCX_HEADER_SIZE = 128;
const int PCX_PALETTE_SIZE = 769; // the marker byte 12 and 256 R, G, B entries
const INT_U8 PCX_PALETTE_MARKER = 12;
const INT_U8 PCX_MANUFACTURER = 10;
// The palette colour that loads fully transparent.
const INT_U32 PCX_TRANSPARENT_KEY = 0x8B9A25;
// A run byte carries at most 63 repeats of the byte after it.
const int PCX_MAX_RUN = 63;

INT_U16 header_u16(const INT_U8* header, int offset, const DATA_DEVICE& device)
{
    INT_U16 value;
    memcpy(&value, header + offset, 2);
    device.swap_bytes_if_needed(&value, 2);
    return value;
}

void put_header_u16(INT_U8* header, int offset, INT_U16 value, const DATA_DEVICE& device)
{
    device.swap_bytes_if_needed(&value, 2);
    memcpy(header + offset, &value, 2);
}

// Reads the run-length data through a block buffer; fails at the end of the data.
class PCX_READER
{
public:
    PCX_READER(DATA_DEVICE& device, INT_S32 length) : device(device), left(length) {}

    bool next(INT_U8& byte)
    {
        if (pos == filled)
        {
            if (left <= 0)
                return false;
            const INT_S32 want = left < (INT_S32)sizeof buffer ? left : (INT_S32)sizeof buffer;
            filled = device.read_data_block(buffer, want);
            pos = 0;
            if (filled <= 0)
            {
                device.failed = true;
                return false;
            }
            left -= filled;
        }
        byte = buffer[pos++];
        return true;
    }

private:
    DATA_DEVICE& device;
    INT_S32 left;
    INT_U8 buffer[16384];
    INT_S32 pos = 0, filled = 0;
};

} // namespace

INT_U8 IMAGE::load_256_colour_pcx(DATA_DEVICE* file)
{
    if (file == nullptr || external_pixels)
        return 0;
    const INT_S32 length = file->get_length();
    if (length >= 0 && length < PCX_HEADER_SIZE + PCX_PALETTE_SIZE)
        return 0;

    INT_U8 palette_bytes[PCX_PALETTE_SIZE];
    file->set_pos(-PCX_PALETTE_SIZE, 1);
    if (!image_file::read_exact(*file, palette_bytes, PCX_PALETTE_SIZE) ||
        palette_bytes[0] != PCX_PALETTE_MARKER)
        return 0;
    COLOUR palette[256];
    for (int i = 0; i < 256; i++)
    {
        const INT_U8* entry = palette_bytes + 1 + i * 3;
        const INT_U32 rgb = (INT_U32)entry[0] << 16 | (INT_U32)entry[1] << 8 | entry[2];
        palette[i] = rgb == PCX_TRANSPARENT_KEY ? rgb : 0xFF000000u | rgb;
    }

    INT_U8 header[PCX_HEADER_SIZE];
    file->set_pos(0, 0);
    if (!image_file::read_exact(*file, header, PCX_HEADER_SIZE) || header[0] != PCX_MANUFACTURER)
        return 0;
    const int xmin = (INT_S16)header_u16(header, 4, *file);
    const int ymin = (INT_S16)header_u16(header, 6, *file);
    const int xmax = (INT_S16)header_u16(header, 8, *file);
    const int ymax = (INT_S16)header_u16(header, 10, *file);
    const int bytes_per_line = header_u16(header, 66, *file);
    const int w = xmax + 1 - xmin, h = ymax + 1 - ymin;
    // Rows shorter than the image would take pixels from the next row's data.
    if (!image_file::size_ok(w, h) || bytes_per_line < w)
        return 0;
    // Runs give at most 63 bytes for two bytes of data: a file too short for its size is
    // refused before the pixels are allocated.
    const INT_S32 data_length = length >= 0 ? length - PCX_HEADER_SIZE - PCX_PALETTE_SIZE : -1;
    if (data_length >= 0 && (INT_S64)data_length * PCX_MAX_RUN < (INT_S64)h * bytes_per_line)
        return 0;

    IMAGE scratch;
    image_file::begin(scratch, *this, (INT_S16)w, (INT_S16)h);
    PCX_READER reader(*file, data_length >= 0 ? data_length : 0x7FFFFFFF);
    int run = 0;
    INT_U8 value = 0;
    for (int y = 0; y < h; y++)
    {
        COLOUR* row = scratch.pixels + (ptrdiff_t)y * scratch.pitch;
        for (int x = 0; x < bytes_per_line; x++)
        {
            // A run of length 0 (the byte 0xC0) carries nothing: its value byte is skipped.
            while (run == 0)
            {
                INT_U8 byte;
                if (!reader.next(byte))
                    return 0;
                if (byte >= 192)
                {
                    run = byte & 0x3F;
                    if (!reader.next(value))
                        return 0;
                }
                else
                {
                    run = 1;
                    value = byte;
                }
            }
            run--;
            if (x < w)
                row[x] = palette[value];
        }
    }
    image_file::finish(*this, scratch);
    return 1;
}

INT_U8 IMAGE::save_256_colour_pcx(DATA_DEVICE* file)
{
    if (file == nullptr)
        return 0;
    const int w = pixels && width > 0 ? width : 0, h = pixels && height > 0 ? height : 0;
    INT_U8 header[PCX_HEADER_SIZE];
    memset(header, 0, sizeof header);
    header[0] = PCX_MANUFACTURER;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    put_header_u16(header, 8, (INT_U16)(w - 1), *file);
    put_header_u16(header, 10, (INT_U16)(h - 1), *file);
    put_header_u16(header, 12, (INT_U16)w, *file);
    put_header_u16(header, 14, (INT_U16)h, *file);
    header[65] = 1;
    put_header_u16(header, 66, (INT_U16)w, *file);
    put_header_u16(header, 68, 1, *file);
    image_file::write_exact(*file, header, PCX_HEADER_SIZE);

    // Colours take indices in order of first appearance; past 255 entries new colours become 0.
    INT_U32 entries[256] = {0};
    int entry_count = 0;
    INT_U32 last_rgb = 0;
    int last_index = 0;
    std::vector<INT_U8> line;
    line.reserve((size_t)w * 2);
    for (int y = 0; y < h; y++)
    {
        line.clear();
        const COLOUR* row = pixels + (ptrdiff_t)y * pitch;
        for (int x = 0; x < w; x++)
        {
            const INT_U32 rgb = row[x].colour & 0xFFFFFFu;
            int index = 0;
            if (entry_count > 0 && rgb == last_rgb)
                index = last_index;
            else
            {
                while (index < entry_count && entries[index] != rgb)
                    index++;
                if (index == entry_count)
                {
                    if (entry_count < 255)
                        entries[entry_count++] = rgb;
                    else
                        index = 0;
                }
                last_rgb = rgb;
                last_index = index;
            }
            if (index >= 64)
                line.push_back(0xC1);
            line.push_back((INT_U8)index);
        }
        if (!line.empty())
            image_file::write_exact(*file, line.data(), (INT_S32)line.size());
    }

    INT_U8 palette[PCX_PALETTE_SIZE];
    palette[0] = PCX_PALETTE_MARKER;
    for (int i = 0; i < 256; i++)
    {
        palette[1 + i * 3] = (INT_U8)(entries[i] >> 16);
        palette[2 + i * 3] = (INT_U8)(entries[i] >> 8);
        palette[3 + i * 3] = (INT_U8)entries[i];
    }
    image_file::write_exact(*file, palette, PCX_PALETTE_SIZE);
    return 1;
}
