// Image files and streams: PNG, JPEG and PCX reading and writing, damaged files, the raw image
// stream, embedded arrays, loading by name with its fallbacks, frame strips and slice writers.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data_device.h"
#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "test_env.h"
#include "text_file.h"

namespace {

// Rows are pitch pixels apart, which need not equal the width, so an index built from the width
// could land in the wrong row. There is no bounds check: x and y must lie inside the image.
INT_U32 px(const IMAGE& image, int x, int y)
{
    return image.pixels[y * image.pitch + x];
}

// Gives every channel its own formula so that a swapped channel, a lost alpha or a shifted row
// shows up. Pixel (2, 1) gets alpha 74 + 11 = 0x55, red 26 = 0x1A, green 29 = 0x1D and blue 2 ^ 1
// = 3, that is 0x551A1D03. Both sizes must fit in 16 signed bits because of the casts.
void fill_pattern(IMAGE& image, int w, int h)
{
    image.reset((INT_S16)w, (INT_S16)h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            image.pixels[y * image.pitch + x] =
                (INT_U32)((x * 37 + y * 11) & 0xFF) << 24 | (INT_U32)(x * 13 & 0xFF) << 16 |
                (INT_U32)(y * 29 & 0xFF) << 8 | (INT_U32)((x ^ y) & 0xFF);
}

// Only the second argument is read; bytes_of passes the same device for both. The explicit length
// matters because image data contains zero bytes, at which a plain C string would end.
std::string device_bytes(const MEMORY_DATA_DEVICE& device, MEMORY_DATA_DEVICE& from)
{
    (void)device;
    return std::string(reinterpret_cast<const char*>(from.get_data()), (size_t)from.get_length());
}

std::string bytes_of(MEMORY_DATA_DEVICE& device)
{
    return device_bytes(device, device);
}

// A PNG written by libpng directly, so that the reader is checked against files it did not
// write itself.
struct PNG_LAYOUT
{
    // The test cases fill this struct by position, so the order of the fields is part of their
    // meaning: {2, 1, PNG_COLOR_TYPE_GRAY, 8, ...} is 2 wide, 1 high, 8 bits deep. The two flags
    // come last and may be left out.
    int width, height, colour_type, depth;
    std::vector<INT_U8> rows; // packed rows as libpng expects them
    std::vector<png_color> palette;
    // May be shorter than the palette; PNG treats the entries past its end as opaque.
    std::vector<INT_U8> trns; // palette alphas
    bool gamma = false;
    bool interlaced = false;
};

// The write callback for libpng. It can be called many times for one file, so it appends to the
// string that write_png registered as the I/O pointer.
void png_append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Returns the whole file, or an empty string when libpng reports an error, which is why the caller
// checks for emptiness before decoding. The height must not be 0, since it divides the size of the
// row data.
std::string write_png(const PNG_LAYOUT& layout)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where setjmp then returns non-zero. The jump
    // target has to be set before the calls below that may fail.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, png_append, nullptr);
    png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colour_type,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), (int)layout.palette.size());
    if (!layout.trns.empty())
        png_set_tRNS(png, info, layout.trns.data(), (int)layout.trns.size(), nullptr);
    // A file gamma far from the display's would change every grey if it were applied.
    if (layout.gamma)
        png_set_gAMA(png, info, 1.0);
    // Writes the chunks that come before the pixels, so palette, alphas and gamma must already be
    // set at this point.
    png_write_info(png, info);
    // The length of a packed row follows from the data and not from the depth: 81 bytes over 9
    // rows give 9, and the single 16-bit RGB pixel gives 6. All rows must therefore have the same
    // length.
    const size_t row_bytes = layout.rows.size() / layout.height;
    std::vector<png_bytep> rows;
    for (int y = 0; y < layout.height; y++)
        rows.push_back(const_cast<png_bytep>(layout.rows.data() + y * row_bytes));
    // png_write_image runs the interlace passes itself, so an interlaced layout supplies ordinary
    // full rows too.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

INT_U8 load_png_bytes(IMAGE& image, const std::string& bytes)
{
    MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(bytes.data()), (INT_S32)bytes.size());
    return image.load_png(&device);
}

// Uses EXPECT and not ASSERT, here and in the helpers below, because a fatal GoogleTest assertion
// can only be used in a function that returns void. After a failed save the caller still receives
// whatever the device holds.
std::string save_png_bytes(IMAGE& image)
{
    MEMORY_DATA_DEVICE device;
    EXPECT_EQ(image.save_png(&device), 1);
    return bytes_of(device);
}

std::string save_jpg_bytes(IMAGE& image, int quality, int progressive = 0)
{
    MEMORY_DATA_DEVICE device;
    EXPECT_EQ(image.save_jpg(&device, (INT_S16)quality, (INT_U8)progressive), 1);
    return bytes_of(device);
}

std::string save_pcx_bytes(IMAGE& image)
{
    MEMORY_DATA_DEVICE device;
    EXPECT_EQ(image.save_256_colour_pcx(&device), 1);
    return bytes_of(device);
}

INT_U8 load_pcx_bytes(IMAGE& image, const std::string& bytes)
{
    MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(bytes.data()), (INT_S32)bytes.size());
    return image.load_256_colour_pcx(&device);
}

// The swap flag selects the byte order of the device. load_raw_bytes must be given the same value,
// or the sizes and pixels are read in the wrong order.
std::string raw_bytes(IMAGE& image, bool swap = false)
{
    MEMORY_DATA_DEVICE device;
    device.swap = swap;
    EXPECT_TRUE(image.put_to_data_device(device));
    return bytes_of(device);
}

bool load_raw_bytes(IMAGE& image, const std::string& bytes, bool swap = false)
{
    MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(bytes.data()), (INT_S32)bytes.size());
    device.swap = swap;
    return image.get_from_data_device(device);
}

// Found by fuzzing: a text chunk whose length field asks libpng for 128 MB.
const char PNG_HUGE_CHUNK[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x09\x00\x00"
    "\x00\x07\x08\x06\x00\x00\x00\xDA\x9B\x67\x60\x00\x00\x00\x04\x73\x42\x49\x54\x08\x08\x08"
    "\x00\x64\x88\x08\x7C\x08\x00\x00\x13\x74\x45\x58\x74\x41\x75\x74\x68\x6F\x72\x00\x56\x45"
    "\x4C\xBA\x20\x6C\x69\x62\x72\x61\x72\x79\x70\x1D\xA2\x22\x00\x00\x00\x08\x74\x45\x58\x74"
    "\x57\x28\x65\x62\x73\x69\x74\x65\x00\x8C\x75\xD7\x18\x00\x00\x00\x46\x49\x44\x41\x54\x18"
    "\xFF\xFF\x69\x62\x65\x00\x8C\x75\xD7\x18\x00\x00\x00\x46\x49\x44\x41\x1D\xCC\x6D\x00\x00"
    "\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

// Reads the lowest byte only, which is enough where the three colour channels are expected to be
// equal.
int grey_of(INT_U32 pixel)
{
    return (int)(pixel & 0xFF);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PNG

TEST(ImagePng, SaveThenLoadIsLossless)
{
    IMAGE image, back;
    fill_pattern(image, 37, 19);
    ASSERT_EQ(load_png_bytes(back, save_png_bytes(image)), 1);
    ASSERT_EQ(back.width, 37);
    ASSERT_EQ(back.height, 19);
    for (int y = 0; y < 19; y++)
        for (int x = 0; x < 37; x++)
            ASSERT_EQ(px(back, x, y), px(image, x, y)) << x << "," << y;
    // The rectangle limits are inclusive, so they are one less than the size: 37 - 1 = 36 and 19 -
    // 1 = 18. Loading has to set them along with the pixels.
    EXPECT_EQ(back.active_x2, 36);
    EXPECT_EQ(back.dirty_y2, 18);
}

TEST(ImagePng, ColourTypesDecodeAsStored)
{
    struct CASE
    {
        const char* what;
        PNG_LAYOUT layout;
        // Pixels in reading order, row after row, as 0xAARRGGBB.
        std::vector<INT_U32> expected;
    };
    std::vector<CASE> cases;
    cases.push_back(
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {128, 7}, {}, {}}, {0xFF808080u, 0xFF070707u}});
    // Expects the same pixels as the case before it: the stored greys must come through unchanged
    // although the file names a gamma.
    cases.push_back({"grey 8 with a gAMA chunk",
                     {2, 1, PNG_COLOR_TYPE_GRAY, 8, {128, 7}, {}, {}, true},
                     {0xFF808080u, 0xFF070707u}});
    // 0xA0 is 1010 0000 in binary. The first three bits are the pixels 1, 0, 1, which widen to
    // white, black, white; the other bits pad the byte.
    cases.push_back({"grey 1",
                     {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}, {}, {}},
                     {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}});
    // Four-bit greys widen by a factor of 17, so that 15 reaches 255: the half bytes 5 and 15
    // become 0x55 and 0xFF.
    cases.push_back(
        {"grey 4", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x5F}, {}, {}}, {0xFF555555u, 0xFFFFFFFFu}});
    // Grey 200 is 0xC8 and is repeated in three channels; the second byte, 50 = 0x32, is the
    // alpha.
    cases.push_back(
        {"grey alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 50}, {}, {}}, {0x32C8C8C8u}});
    // PNG stores 16-bit samples with the high byte first. 0x1234 is reduced to 0x12, and the low
    // byte has no effect here.
    cases.push_back(
        {"grey 16", {1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34}, {}, {}}, {0xFF121212u}});
    cases.push_back({"rgb 8", {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}}, {0xFF010203u}});
    cases.push_back(
        {"rgb 16", {1, 1, PNG_COLOR_TYPE_RGB, 16, {1, 0, 2, 0, 3, 0}, {}, {}}, {0xFF010203u}});
    // The file holds R, G, B, A while a pixel has alpha on top, so 9, 8, 7, 6 becomes 0x06090807.
    cases.push_back(
        {"rgba 8", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {9, 8, 7, 6}, {}, {}}, {0x06090807u}});
    cases.push_back({"palette 8",
                     {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1}, {{10, 20, 30}, {40, 50, 60}}, {}},
                     {0xFF0A141Eu, 0xFF28323Cu, 0xFF28323Cu}});
    // 0x10 is 00 01 00 00 in binary, so the two pixels are the entries 0 and 1. The single tRNS
    // value applies to entry 0, and entry 1 stays opaque.
    cases.push_back(
        {"palette 2 with tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x10}, {{10, 20, 30}, {40, 50, 60}}, {0x80}},
         {0x800A141Eu, 0xFF28323Cu}});
    // At 9 x 9 all seven Adam7 passes contain pixels, so a mistake in any of them can be seen.
    PNG_LAYOUT interlaced{9,     9,   PNG_COLOR_TYPE_GRAY, 8, std::vector<INT_U8>(81), {}, {},
                          false, true};
    std::vector<INT_U32> interlaced_expected;
    for (int i = 0; i < 81; i++)
    {
        interlaced.rows[i] = (INT_U8)(i * 3);
        // Multiplying by 0x010101 copies the grey into red, green and blue: i = 10 gives 30 = 0x1E
        // and the pixel 0xFF1E1E1E. The largest value is 80 * 3 = 240, so nothing overflows the
        // byte.
        interlaced_expected.push_back(0xFF000000u | (INT_U32)(i * 3) * 0x010101u);
    }
    cases.push_back({"interlaced grey", interlaced, interlaced_expected});

    for (const CASE& c : cases)
    {
        IMAGE image;
        const std::string bytes = write_png(c.layout);
        ASSERT_FALSE(bytes.empty()) << c.what;
        ASSERT_EQ(load_png_bytes(image, bytes), 1) << c.what;
        ASSERT_EQ(image.width, c.layout.width) << c.what;
        ASSERT_EQ(image.height, c.layout.height) << c.what;
        for (size_t i = 0; i < c.expected.size(); i++)
            EXPECT_EQ(px(image, (int)(i % c.layout.width), (int)(i / c.layout.width)),
                      c.expected[i])
                << c.what << " pixel " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Damaged files of every reader leave the image untouched

TEST(ImageFiles, DamagedFilesFailAndLeaveTheImage)
{
    // One valid file per format is made first and each damaged file is derived from it, so a case
    // differs from a readable file mainly in the damage it names. The exceptions are the empty
    // files, the JPEG garbage and the fixed PNG bytes.
    IMAGE source;
    fill_pattern(source, 20, 10);
    const std::string png = save_png_bytes(source);
    const std::string jpg = save_jpg_bytes(source, 90);
    const std::string pcx = save_pcx_bytes(source);
    const std::string raw = raw_bytes(source);

    // Takes the string by value, so the valid original stays intact for the next case.
    auto with = [](std::string s, size_t at, char value) {
        s[at] = value;
        return s;
    };
    // A PNG header claiming 30000 x 30000 pixels, with a correct CRC, and nothing after it.
    std::string huge_png = png.substr(0, 33);
    {
        // 0x7530 is 30000, high byte first. The width starts at offset 16, after the 8-byte
        // signature, the 4-byte chunk length and the 4-byte chunk type, and the height follows it.
        const INT_U8 size[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
        memcpy(&huge_png[16], size, 8);
        // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and
        // is stored at 29 with the high byte first. Without this the file would already fail on
        // its checksum, as another case does on purpose.
        const INT_U32 crc = (INT_U32)crc32(0, reinterpret_cast<const Bytef*>(&huge_png[12]), 17);
        for (int i = 0; i < 4; i++)
            huge_png[29 + i] = (char)(crc >> (24 - 8 * i));
    }
    std::string zero_height_jpg = jpg;
    {
        // FF C0 is the baseline frame header, which is what save_jpg_bytes writes when it is not
        // asked for a progressive file. After the two marker bytes come two of length and one of
        // precision, so the height sits at +5 and +6.
        const size_t sof = zero_height_jpg.find("\xFF\xC0");
        EXPECT_NE(sof, std::string::npos);
        zero_height_jpg[sof + 5] = zero_height_jpg[sof + 6] = 0;
    }
    // The raw header is 10 magic bytes, the version at 10, the width at 11 and 12, the height at
    // 13 and 14, low byte first here. These two bytes make the width 0x7FFF = 32767, far more than
    // the pixels present.
    std::string raw_huge = raw;
    raw_huge[11] = (char)0xFF;
    raw_huge[12] = (char)0x7F;
    std::string raw_negative = raw;
    // Sets the top bit of the height: 10 becomes 0x800A, which is -32758 as a signed 16-bit
    // number.
    raw_negative[14] = (char)0x80;

    struct CASE
    {
        const char* what;
        char codec; // p, j, x (PCX), r
        std::string bytes;
    };
    // The offsets follow the formats. The last 12 bytes of a PNG are its end chunk, and byte 30
    // lies in the header checksum at 29 to 32. A PCX ends with 769 bytes, the marker 12 and 256
    // colours of 3 bytes, so the cut file keeps its palette but has only 50 data bytes for 200
    // pixels. The length given with PNG_HUGE_CHUNK keeps its inner zero bytes and drops the
    // closing one.
    const CASE cases[] = {
        {"png empty", 'p', ""},
        {"png signature only", 'p', png.substr(0, 8)},
        {"png cut in the header", 'p', png.substr(0, 20)},
        {"png cut in the data", 'p', png.substr(0, png.size() / 2)},
        {"png without its end", 'p', png.substr(0, png.size() - 12)},
        {"png bad signature", 'p', with(png, 1, 'Q')},
        {"png bad header CRC", 'p', with(png, 30, (char)(png[30] ^ 1))},
        {"png huge size", 'p', huge_png},
        {"png huge chunk", 'p', std::string(PNG_HUGE_CHUNK, sizeof PNG_HUGE_CHUNK - 1)},
        {"jpg empty", 'j', ""},
        {"jpg header only", 'j', jpg.substr(0, 2)},
        {"jpg garbage", 'j', std::string(300, 'x')},
        {"jpg cut in the tables", 'j', jpg.substr(0, 150)},
        {"jpg zero height", 'j', zero_height_jpg},
        {"pcx empty", 'x', ""},
        {"pcx no palette marker", 'x', with(pcx, pcx.size() - 769, 11)},
        {"pcx wrong manufacturer", 'x', with(pcx, 0, 9)},
        {"pcx cut data", 'x', pcx.substr(0, 128 + 50) + pcx.substr(pcx.size() - 769)},
        {"raw empty", 'r', ""},
        {"raw wrong tenth magic byte", 'r', with(raw, 9, 'h')},
        {"raw version 2", 'r', with(raw, 10, 2)},
        {"raw cut pixels", 'r', raw.substr(0, raw.size() - 1)},
        {"raw huge size", 'r', raw_huge},
        {"raw negative size", 'r', raw_negative},
    };
    for (const CASE& c : cases)
    {
        // A fresh 3 x 2 image for each case acts as the witness. Its size differs from the 20 x 10
        // source, so a reader that resizes before it has checked the file is caught by the width
        // and height.
        IMAGE image;
        fill_pattern(image, 3, 2);
        const INT_U32 before = px(image, 2, 1);
        bool ok = true;
        MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(c.bytes.data()),
                                  (INT_S32)c.bytes.size());
        switch (c.codec)
        {
        case 'p': ok = image.load_png(&device); break;
        case 'j': ok = image.load_jpg(&device); break;
        case 'x': ok = image.load_256_colour_pcx(&device); break;
        default: ok = image.get_from_data_device(device); break;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(image.width, 3) << c.what;
        EXPECT_EQ(image.height, 2) << c.what;
        EXPECT_EQ(px(image, 2, 1), before) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// JPEG

TEST(ImageJpeg, RoundTripIsCloseAndOpaque)
{
    IMAGE image, back;
    image.reset(16, 16);
    // Alpha 0x80, red 255, green 128, blue 0. JPEG has no alpha channel, so the test expects it
    // back as 0xFF; the colours may drift a little.
    image.clear(0x80FF8000u, 1);
    // The temporary string that owns the data lives until the whole expression ends, so the
    // pointer stays valid during the load. The size comes from a second encoding of the same image
    // with the same settings, which must give the same length.
    ASSERT_EQ(back.load_jpg_from_buffer(save_jpg_bytes(image, 95).data(),
                                        (INT_S32)save_jpg_bytes(image, 95).size()),
              1);
    ASSERT_EQ(back.width, 16);
    const INT_U32 p = px(back, 5, 5);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR((int)((p >> 16) & 0xFF), 255, 6);
    EXPECT_NEAR((int)((p >> 8) & 0xFF), 128, 6);
    EXPECT_NEAR((int)(p & 0xFF), 0, 6);

    // Progressive files decode as well.
    const std::string progressive = save_jpg_bytes(image, 80, 1);
    MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(progressive.data()),
                              (INT_S32)progressive.size());
    // A requested size of -1 keeps the size stored in the file.
    ASSERT_EQ(back.load_jpg(&device, -1, -1), 1);
    EXPECT_EQ(back.height, 16);
}

TEST(ImageJpeg, DecodingToAnotherSizeMapsRowsAndColumns)
{
    // Four grey columns far apart; loaded 8 wide they land on 0, 2, 4, 7 and gaps repeat the
    // pixel to their left.
    IMAGE columns;
    columns.reset(4, 1);
    const int greys[4] = {0, 80, 160, 240};
    for (int x = 0; x < 4; x++)
        columns.pixels[x] = 0xFF000000u | (INT_U32)greys[x] * 0x010101u;
    const std::string wide = save_jpg_bytes(columns, 100);
    IMAGE image;
    ASSERT_EQ(image.load_jpg_from_buffer(wide.data(), (INT_S32)wide.size(), 8, -1), 1);
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 1);
    // Source column i lands on i * 7 / 3, rounded down: 0, 2, 4 and 7. Column 1 then repeats
    // source 0, column 3 source 1, and columns 5 and 6 source 2. The greys are 80 apart, so the
    // tolerance of 30 still tells neighbouring columns from each other.
    const int expect_columns[8] = {0, 0, 1, 1, 2, 2, 2, 3};
    for (int x = 0; x < 8; x++)
        EXPECT_NEAR(grey_of(px(image, x, 0)), greys[expect_columns[x]], 30) << x;

    // Eight rows loaded 4 high: rows 0, 3, 5 and 7 survive.
    IMAGE rows;
    rows.reset(1, 8);
    for (int y = 0; y < 8; y++)
        rows.pixels[y * rows.pitch] = 0xFF000000u | (INT_U32)(y * 32) * 0x010101u;
    const std::string tall = save_jpg_bytes(rows, 100);
    ASSERT_EQ(image.load_jpg_from_buffer(tall.data(), (INT_S32)tall.size(), -1, 4), 1);
    ASSERT_EQ(image.height, 4);
    // The same rule shrinking: source row y goes to y * 3 / 7, which gives 0, 0, 0, 1, 1, 2, 2, 3.
    // The expected rows are the first to reach each destination: 0, 3, 5 and 7.
    const int expect_rows[4] = {0, 3, 5, 7};
    for (int y = 0; y < 4; y++)
        EXPECT_NEAR(grey_of(px(image, 0, y)), expect_rows[y] * 32, 20) << y;

    // A one-pixel source fills every destination pixel.
    IMAGE dot;
    // With one source pixel the span between first and last is 0, so the proportional rule of the
    // cases above has nothing to divide by. This checks both directions at once, 3 wide and 2
    // high.
    dot.reset(1, 1);
    dot.clear(0xFFFFFFFFu, 1);
    const std::string one = save_jpg_bytes(dot, 100);
    ASSERT_EQ(image.load_jpg_from_buffer(one.data(), (INT_S32)one.size(), 3, 2), 1);
    for (int i = 0; i < 6; i++)
        EXPECT_GT(grey_of(px(image, i % 3, i / 3)), 240) << i;
}

namespace {

// A one-component JPEG written by libjpeg directly: a grey ramp of 16 x 8.
std::string grey_jpeg()
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The error handler must be in place before jpeg_create_compress, which can already report
    // errors. The standard handler ends the process on a fatal one.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and the caller has to free it. The
    // pointer and the size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 8;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that is set first. The quality comes
    // afterwards because the defaults would overwrite its tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPLE row[16];
    for (int x = 0; x < 16; x++)
        row[x] = (JSAMPLE)(x * 16);
    JSAMPROW rows[1] = {row};
    // Each call advances next_scanline, which ends the loop. The same row is passed all 8 times,
    // so the ramp runs only from left to right.
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copies the file before the buffer is released.
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

} // namespace

TEST(ImageJpeg, GreyFilesGiveGreyOpaquePixels)
{
    const std::string jpg = grey_jpeg();
    // -1 decodes at the stored width of 16 and 8 makes the decoder resample, so one-component
    // files are checked both ways.
    for (int width : {-1, 8})
    {
        IMAGE image;
        ASSERT_EQ(image.load_jpg_from_buffer(jpg.data(), (INT_S32)jpg.size(), (INT_S16)width, -1),
                  1);
        ASSERT_EQ(image.width, width < 1 ? 16 : 8);
        // The last source column maps to the last destination column at either width, so both runs
        // expect the ramp's end, 15 * 16 = 240.
        const INT_U32 p = px(image, image.width - 1, 3);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
        EXPECT_NEAR((int)(p & 0xFF), 240, 6);
    }
}

TEST(ImageJpeg, CutBufferDecodesWhatItHolds)
{
    IMAGE image;
    fill_pattern(image, 64, 64);
    const std::string jpg = save_jpg_bytes(image, 90);
    IMAGE back;
    // Two thirds of the file still include the header, so the size is known and the load counts as
    // a success even though the end of the picture is absent. The damaged-file test covers the
    // other side, a cut within the tables, which fails.
    EXPECT_EQ(back.load_jpg_from_buffer(jpg.data(), (INT_S32)jpg.size() * 2 / 3), 1);
    EXPECT_EQ(back.width, 64);
    // A null pointer or a length of 0 is refused with 0.
    EXPECT_EQ(back.load_jpg_from_buffer(nullptr, 10), 0);
    EXPECT_EQ(back.load_jpg_from_buffer(jpg.data(), 0), 0);
}

TEST(ImageJpeg, QualityOutsideRangeWritesNothing)
{
    IMAGE image;
    image.reset(4, 4);
    // 300 would become 44 if it were narrowed to a byte, which is a valid quality, so this value
    // needs the range check to work on the full number. The length of 0 shows that the check comes
    // before any output.
    for (int quality : {101, -1, 300})
    {
        MEMORY_DATA_DEVICE device;
        EXPECT_EQ(image.save_jpg(&device, (INT_S16)quality, 0), 0) << quality;
        EXPECT_EQ(device.get_length(), 0) << quality;
    }
}

// ---------------------------------------------------------------------------------------------
// PCX

TEST(ImagePcx, TransparentKeyAndRoundTrip)
{
    IMAGE image;
    image.reset(3, 2);
    // The format has no alpha: the writer drops it, and the reader makes pixels of the colour
    // 0x8B9A25 transparent and the others opaque. So the opaque key pixel comes back with alpha 0
    // and the transparent 0x123456 with alpha 0xFF.
    image.pixels[0] = 0xFF8B9A25u; // the key colour, opaque
    image.pixels[1] = 0x00123456u; // transparent but not the key
    image.pixels[2] = 0xFF0000FFu;
    image.pixels[image.pitch] = 0x008B9A25u;
    image.pixels[image.pitch + 1] = 0xFFFFFFFFu;
    image.pixels[image.pitch + 2] = 0xFF0000FFu;
    IMAGE back;
    ASSERT_EQ(load_pcx_bytes(back, save_pcx_bytes(image)), 1);
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    EXPECT_EQ(px(back, 0, 0), 0x008B9A25u);
    EXPECT_EQ(px(back, 1, 0), 0xFF123456u);
    EXPECT_EQ(px(back, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(px(back, 0, 1), 0x008B9A25u);
    EXPECT_EQ(px(back, 1, 1), 0xFFFFFFFFu);
}

TEST(ImagePcx, WriterIndexesAndRunBytes)
{
    // 300 colours in one row: 255 get entries, every later new colour is index 0.
    IMAGE image;
    image.reset(300, 1);
    // Gives pixel x the colour x + 1, so all 300 differ. Pixels 0 to 254 take the indices 0 to 254
    // and the 45 from 255 to 299 fall back to index 0, which makes 64 + 382 + 45 = 491 data bytes.
    for (int x = 0; x < 300; x++)
        image.pixels[x] = 0xFF000000u | (INT_U32)(x + 1);
    const std::string pcx = save_pcx_bytes(image);
    const std::string data = pcx.substr(128, pcx.size() - 128 - 769);
    // Indices 0..63 are single bytes, 64..254 take a 0xC1 run byte, 255 further pixels are 0.
    ASSERT_EQ(data.size(), (size_t)(64 + 191 * 2 + 45));
    EXPECT_EQ((INT_U8)data[63], 63);
    EXPECT_EQ((INT_U8)data[64], 0xC1);
    EXPECT_EQ((INT_U8)data[65], 0x40);
    EXPECT_EQ((INT_U8)data[data.size() - 1], 0);
    IMAGE back;
    ASSERT_EQ(load_pcx_bytes(back, pcx), 1);
    // Pixel 299 has lost its own colour and shows that of index 0. Pixel 254 is the last to keep
    // its colour, 255 = 0xFF.
    EXPECT_EQ(px(back, 299, 0), px(back, 0, 0));
    EXPECT_EQ(px(back, 254, 0), 0xFF0000FFu);

    // Few colours: no run byte at all.
    IMAGE small;
    small.reset(5, 5);
    small.clear(0xFF102030u, 1);
    const std::string few = save_pcx_bytes(small);
    // All 25 pixels have index 0 and are written as 25 single bytes: this writer does not join
    // equal neighbours into runs.
    EXPECT_EQ(few.substr(128, 25).find((char)0xC1), std::string::npos);
    EXPECT_EQ(few[0], 10);
    EXPECT_EQ((INT_U8)few[few.size() - 769], 12);
}

TEST(ImagePcx, OnePixelFileIs898Bytes)
{
    IMAGE image;
    image.reset(1, 1);
    image.pixels[0] = 0x80C0A020u; // alpha is not stored
    const std::string pcx = save_pcx_bytes(image);
    // 128 header bytes, 1 data byte and 769 for marker and palette make 898.
    ASSERT_EQ(pcx.size(), 898u);
    // manufacturer, version, encoding, depth; the window 0,0 .. 0,0; resolution 1 x 1; the colour
    // map; reserved; one plane; one byte per line; palette information 1; the filler.
    std::string header("\x0A\x05\x01\x08"
                       "\x00\x00\x00\x00\x00\x00\x00\x00"
                       "\x01\x00\x01\x00",
                       16);
    // Lengths are given explicitly because the strings contain zero bytes. The parts add up to 16
    // + 48 + 6 + 58 = 128, which puts the number of planes at offset 65 and the bytes per line at
    // 66.
    header +=
        std::string(48, '\0') + std::string("\x00\x01\x01\x00\x01\x00", 6) + std::string(58, '\0');
    ASSERT_EQ(header.size(), 128u);
    EXPECT_EQ(pcx.substr(0, 128), header);
    EXPECT_EQ(pcx.substr(128, 2), std::string("\x00\x0C", 2)); // index 0, then the palette mark
    EXPECT_EQ(pcx.substr(130, 3), "\xC0\xA0\x20");             // entry 0: R, G, B
    // The 255 unused palette entries are zero: 255 * 3 = 765.
    EXPECT_EQ(pcx.substr(133), std::string(765, '\0'));
}

TEST(ImagePcx, ReaderDecodesRunsAcrossRowsAndSkipsEmptyRuns)
{
    // 3 x 2, bytes per line 4: a run of 5 crossing the row end, an empty run (0xC0), then 3
    // literal bytes.
    std::string pcx(128, '\0');
    pcx[0] = 10;
    // The window limits are inclusive, so 2 and 1 mean 3 columns and 2 rows.
    pcx[8] = 2;  // xmax
    pcx[10] = 1; // ymax
    pcx[66] = 4; // bytes per line
    // A byte with its two top bits set holds a count in the low six: 0xC5 repeats index 1 five
    // times, and 0xC0 repeats 7 zero times but still uses up that byte. The result is 1 1 1 1 and
    // 1 2 3 4, where the fourth byte of each line is padding and not a pixel.
    pcx += std::string("\xC5\x01\xC0\x07\x02\x03\x04", 7);
    std::string palette(769, '\0');
    palette[0] = 12;
    for (int i = 0; i < 5; i++)
        palette[1 + i * 3] = (char)(i * 10);
    pcx += palette;
    IMAGE image;
    ASSERT_EQ(load_pcx_bytes(image, pcx), 1);
    EXPECT_EQ(px(image, 0, 0), 0xFF0A0000u);
    EXPECT_EQ(px(image, 2, 0), 0xFF0A0000u);
    EXPECT_EQ(px(image, 0, 1), 0xFF0A0000u);
    EXPECT_EQ(px(image, 1, 1), 0xFF140000u);
    EXPECT_EQ(px(image, 2, 1), 0xFF1E0000u);
}

// ---------------------------------------------------------------------------------------------
// The raw stream

TEST(ImageRaw, StreamRoundTripsInBothByteOrders)
{
    IMAGE image;
    fill_pattern(image, 7, 5);
    for (bool swap : {false, true})
    {
        const std::string bytes = raw_bytes(image, swap);
        // The header takes 10 + 1 + 2 + 2 = 15 bytes, and the 35 pixels take 4 each.
        ASSERT_EQ(bytes.size(), 15u + 7 * 5 * 4);
        EXPECT_EQ(bytes.substr(0, 10), "velkrawimg");
        EXPECT_EQ(bytes[10], 1);
        // The width 7 has its low byte at 11, or at 12 when the order is swapped.
        EXPECT_EQ(bytes[swap ? 12 : 11], 7);
        IMAGE back;
        ASSERT_TRUE(load_raw_bytes(back, bytes, swap));
        ASSERT_EQ(back.width, 7);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                ASSERT_EQ(px(back, x, y), px(image, x, y));
    }
    // The pixels are 32-bit values in the device's order: B, G, R, A on a little-endian device.
    const std::string plain = raw_bytes(image);
    EXPECT_EQ((INT_U8)plain[15], px(image, 0, 0) & 0xFF);
    const std::string swapped = raw_bytes(image, true);
    // Offset 19 is the first byte of the second pixel, 0x250D0001. Swapped, it starts with the
    // alpha 0x25; in plain order it would start with 0x01.
    EXPECT_EQ((INT_U8)swapped[19], px(image, 1, 0) >> 24);

    IMAGE empty, back;
    fill_pattern(back, 2, 2);
    // An image without pixels is a valid stream of just the header. Loading it succeeds and
    // replaces the 2 x 2 image with an empty one, unlike a failed load, which leaves the image
    // alone.
    const std::string nothing = raw_bytes(empty);
    EXPECT_EQ(nothing.size(), 15u);
    EXPECT_TRUE(load_raw_bytes(back, nothing));
    EXPECT_EQ(back.width, 0);
}

// ---------------------------------------------------------------------------------------------
// Embedded arrays

TEST(ImageEmbedded, ArraysLoadAndWriteAsSourceText)
{
    // The five leading bytes are a 1, then the width and the height with the high byte first,
    // unlike the raw stream above. Pixels follow as B, G, R, A. No length is passed in, so the
    // header must match the size of the array.
    const INT_U8 data[5 + 8] = {1, 0, 2, 0, 1, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    IMAGE image;
    ASSERT_EQ(image.load_embedded_image_def(data), 1);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(px(image, 0, 0), 0x40302010u);
    EXPECT_EQ(px(image, 1, 0), 0x80706050u);
    EXPECT_EQ(image.load_embedded_image_def(nullptr), 0);

    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(velk_test::make_scratch_subdir("embedded").c_str()));
    TEXT_FILE* text = folder.open_text_file("logo.h", FILE_MODE_WRITE);
    ASSERT_NE(text, nullptr);
    image.save_embedded_image_def(text, "logo");
    // The file is closed before it is read back, so that the text has reached the disk.
    FOLDER::close(text);
    std::string written;
    ASSERT_TRUE(velk_test::read_file(velk_test::scratch_dir() + "/embedded/logo.h", written));
    EXPECT_EQ(written, "static INT_U8 logo[13] =\n{\n\t0x01,0x00,0x02,0x00,0x01,\n\t"
                       "0x10,0x20,0x30,0x40,0x50,0x60,0x70,0x80\n};\n");

    // Every row starts a line; the byte count covers the five header bytes.
    IMAGE two_rows;
    two_rows.reset(1, 2);
    // 0xFF0A0B0C must come out as 0x0C, 0x0B, 0x0A, 0xFF, lowest byte first. The second row is
    // addressed through pitch, so padding at the end of a row must not appear in the text.
    two_rows.pixels[0] = 0xFF0A0B0Cu;
    two_rows.pixels[two_rows.pitch] = 0x01020304u;
    text = folder.open_text_file("rows.h", FILE_MODE_WRITE);
    ASSERT_NE(text, nullptr);
    two_rows.save_embedded_image_def(text, "rows");
    FOLDER::close(text);
    ASSERT_TRUE(velk_test::read_file(velk_test::scratch_dir() + "/embedded/rows.h", written));
    EXPECT_EQ(written, "static INT_U8 rows[13] =\n{\n\t0x01,0x00,0x01,0x00,0x02,\n\t"
                       "0x0C,0x0B,0x0A,0xFF,\n\t0x04,0x03,0x02,0x01\n};\n");
}

// ---------------------------------------------------------------------------------------------
// Loading by name

class ImageLoad : public ::testing::Test
{
protected:
    FOLDER folder;
    std::string dir;

    // Each test gets a folder named after itself, so files such as logo.png cannot be found by
    // another test's fallbacks. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = velk_test::make_scratch_subdir(std::string("load_") + info->name());
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    }

    // A failed ASSERT leaves only this helper; the test that called it goes on with its next
    // statement.
    void put(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(velk_test::write_file(dir + "/" + name, bytes));
    }

    static std::string solid_png(int w, int h, INT_U32 colour)
    {
        IMAGE image;
        image.reset((INT_S16)w, (INT_S16)h);
        image.clear(colour, 1);
        return save_png_bytes(image);
    }
};

TEST_F(ImageLoad, ExtensionsAndFallbacks)
{
    IMAGE image;
    put("logo.png", solid_png(4, 3, 0xFF112233u));
    put("logo.jpg", std::string("not read"));
    // Without an extension the PNG is found although a file with the .jpg name exists too. That
    // file holds plain text, so picking it could not give the expected size and colour.
    ASSERT_EQ(image.load(folder, "logo", -1, -1), 1);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(px(image, 0, 0), 0xFF112233u);

    // An upper-case extension picks the codec.
    put("upper.PNG", solid_png(2, 2, 0xFF445566u));
    ASSERT_EQ(image.load(folder, "upper.PNG", -1, -1), 1);
    EXPECT_EQ(px(image, 1, 1), 0xFF445566u);

    // A missing "x.png" still finds "x.png.pcx".
    IMAGE pcx_source;
    pcx_source.reset(5, 1);
    pcx_source.clear(0xFF0000FFu, 1);
    // The fallback extension is appended to the full name and does not replace the .png.
    put("x.png.pcx", save_pcx_bytes(pcx_source));
    ASSERT_EQ(image.load(folder, "x.png", -1, -1), 1);
    EXPECT_EQ(image.width, 5);

    // A bare name holding a PNG, and a raw file with the byte-order header.
    put("bare", solid_png(6, 1, 0xFF010101u));
    ASSERT_EQ(image.load(folder, "bare", -1, -1), 1);
    EXPECT_EQ(image.width, 6);
    {
        DATA_FILE* file = folder.open_data_file("stream.raw", FILE_MODE_WRITE, -1);
        ASSERT_NE(file, nullptr);
        IMAGE source;
        fill_pattern(source, 3, 3);
        ASSERT_TRUE(source.put_to_data_device(*file));
        // The file must be closed before load opens it by its bare name "stream" and finds the
        // .raw extension itself.
        FOLDER::close(file);
        ASSERT_EQ(image.load(folder, "stream", -1, -1), 1);
        EXPECT_EQ(px(image, 2, 2), px(source, 2, 2));
    }

    // Nothing found: 0 and an empty image.
    EXPECT_EQ(image.load(folder, "missing", -1, -1), 0);
    // Loading by name clears the image when nothing is found, whereas the readers called directly
    // leave it as it was.
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.load(folder, "", -1, -1), 0);
    EXPECT_EQ(image.load(folder, nullptr, -1, -1), 0);

    // A requested size resizes afterwards.
    ASSERT_EQ(image.load(folder, "logo.png", 8, -1), 1);
    // Width and height are handled independently: the width goes from 4 to 8 while -1 keeps the
    // height of 3.
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 3);
}

TEST_F(ImageLoad, JpegIsResampledByItsDecoder)
{
    IMAGE source;
    fill_pattern(source, 16, 16);
    put("photo.jpg", save_jpg_bytes(source, 90));
    IMAGE image;
    ASSERT_EQ(image.load(folder, "photo.jpg", 8, 4), 1);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 4);
}

TEST_F(ImageLoad, FrameStripFromNumberedFiles)
{
    // Number 3 is left out on purpose, and the frames differ in size so that positions and padding
    // can be checked.
    put("f1.png", solid_png(3, 2, 0xFF000001u));
    put("f2.png", solid_png(4, 3, 0xFF000002u));
    put("f4.png", solid_png(5, 2, 0xFF000004u));
    IMAGE strip;
    strip.create_sprite_image_from_path(folder, "f%d", 1, -1);
    // With -1 as the last number the strip ends at the first absent file: 3 + 4 = 7 wide, and as
    // high as the tallest frame, 3.
    ASSERT_EQ(strip.width, 7);
    ASSERT_EQ(strip.height, 3);
    EXPECT_EQ(px(strip, 0, 0), 0xFF000001u);
    // The first frame is 2 high, so the row below it is filled with 0. The second frame starts at
    // x = 3.
    EXPECT_EQ(px(strip, 0, 2), 0u);
    EXPECT_EQ(px(strip, 3, 2), 0xFF000002u);

    strip.create_sprite_image_from_path(folder, "f%d", 1, 4);
    // With an explicit last number the gap at 3 is skipped and takes no space: 3 + 4 + 5 = 12, and
    // x = 11 is the last column of f4.
    ASSERT_EQ(strip.width, 12);
    EXPECT_EQ(px(strip, 11, 0), 0xFF000004u);

    // A first number above the last gives an empty strip. So does a pattern with %s, which in
    // printf-style formatting would take the number for a pointer.
    strip.create_sprite_image_from_path(folder, "f%d", 4, 2);
    EXPECT_EQ(strip.width, 0);
    strip.create_sprite_image_from_path(folder, "f%s", 1, 4);
    EXPECT_EQ(strip.width, 0);
}

namespace {

// Kept at file scope because the writers receive a plain function and no context to carry results.
// They must be cleared before each writer is tested.
std::vector<std::string> saved_names;
std::vector<std::pair<int, int>> saved_sizes;

// Stands in for the real saver: it notes name and size, writes no file and reports success with 1.
INT_U8 record_piece(IMAGE& piece, FOLDER&, const char* name)
{
    saved_names.push_back(name);
    saved_sizes.push_back({piece.width, piece.height});
    return 1;
}

} // namespace

TEST_F(ImageLoad, SliceWritersCutOddImagesExactly)
{
    IMAGE image;
    image.reset(21, 11);
    saved_names.clear();
    saved_sizes.clear();
    image.save_nine_titled_images(folder, "box", record_piece);
    const std::vector<std::string> names = {
        "box_top_left.png",     "box_bottom_left.png", "box_top_right.png",
        "box_bottom_right.png", "box_mid_left.png",    "box_mid_right.png",
        "box_top_mid.png",      "box_bottom_mid.png",  "box_mid_mid.png"};
    // 21 x 11 leaves a middle of one pixel: 10 + 1 + 10 and 5 + 1 + 5. The pieces therefore cover
    // the image without gap or overlap. Entries match the names by position, so the order of the
    // calls is checked as well.
    const std::vector<std::pair<int, int>> sizes = {{10, 5}, {10, 5}, {10, 5}, {10, 5}, {10, 1},
                                                    {10, 1}, {1, 5},  {1, 5},  {1, 1}};
    EXPECT_EQ(saved_names, names);
    EXPECT_EQ(saved_sizes, sizes);

    saved_names.clear();
    saved_sizes.clear();
    image.save_three_horizontal_titled_images(folder, "bar", record_piece);
    EXPECT_EQ(saved_names,
              (std::vector<std::string>{"bar_left.png", "bar_right.png", "bar_mid.png"}));
    // The horizontal split cuts the width only, so every piece keeps the full height of 11, and
    // the middle is saved last.
    EXPECT_EQ(saved_sizes, (std::vector<std::pair<int, int>>{{10, 11}, {10, 11}, {1, 11}}));
}
