// Stored records written out by hand, for the tests that pin a format byte by byte: each value is
// appended in the little-endian order the formats use, independently of the writers under test,
// and the small records the formats share (an image, an empty image cache, a style set) are laid
// out here once with each field explained.
#ifndef VELK_TEST_RECORD_BYTES_H
#define VELK_TEST_RECORD_BYTES_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data_device.h"
#include "velk_types.h"

namespace velk_test {

class RECORD_BYTES
{
public:
    std::string bytes;

    RECORD_BYTES& u8(INT_U32 value) { return little(value, 1); }
    RECORD_BYTES& u16(INT_U32 value) { return little(value, 2); }
    RECORD_BYTES& u32(INT_U32 value) { return little(value, 4); }
    RECORD_BYTES& s8(INT_S32 value) { return little((INT_U32)value, 1); }
    RECORD_BYTES& s16(INT_S32 value) { return little((INT_U32)value, 2); }
    RECORD_BYTES& s32(INT_S32 value) { return little((INT_U32)value, 4); }
    // A counted text: its length as a 32-bit number, then its characters without a terminator.
    RECORD_BYTES& text(const std::string& characters)
    {
        u32((INT_U32)characters.size());
        bytes += characters;
        return *this;
    }
    // Characters in a field of a fixed size, the rest of it zero bytes.
    RECORD_BYTES& field(const std::string& characters, size_t size)
    {
        bytes += characters;
        bytes.append(size - characters.size(), '\0');
        return *this;
    }
    RECORD_BYTES& add(const RECORD_BYTES& more)
    {
        bytes += more.bytes;
        return *this;
    }

private:
    RECORD_BYTES& little(INT_U32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes += (char)((value >> (8 * i)) & 0xFF);
        return *this;
    }
};

// An image record: the 10 characters "velkrawimg", version 1, width and height as 16-bit numbers,
// then the pixels row by row, each 4 bytes of 0xAARRGGBB; here all of one colour.
inline RECORD_BYTES image_record(INT_S16 width, INT_S16 height, INT_U32 colour = 0)
{
    RECORD_BYTES record;
    record.bytes += "velkrawimg";
    record.u8(1).s16(width).s16(height);
    for (int i = 0; i < width * height; ++i)
        record.u32(colour);
    return record;
}

// An image cache with nothing in it: stream version 2 (8 bits), then 0 entries (32 bits).
inline RECORD_BYTES empty_image_cache_record()
{
    RECORD_BYTES record;
    record.u8(2).s32(0);
    return record;
}

// The values of a style set's record (version 9) in record order, at a new style set's defaults.
struct STYLE_RECORD
{
    std::string image_filename, name, image_path;
    INT_S32 shading_type = 1; // SCROBJ_SHADING_DEFAULT
    // fg, bg, fading, highlight, highlight text, active, active text, shading base, mouse over,
    // mouse over text, flashing, flashing text, disabled, disabled text, underline
    INT_U32 colours[15] = {0xFFFFFFFFu, 0xFF000000u};
    INT_U8 visible = 1;
    INT_U32 ssf = 5;  // ssf_draw_border | ssf_outstanding_border
    INT_U32 ssef = 0; // no extended flags
    INT_U8 sssf = 0xEE;
    INT_U16 shading_flags = 0x00FF;
    INT_S8 font_id = -1;
    // font width and height; border left, right, top, bottom; cell left, right, top, bottom;
    // x and y spacing; scroll bar button and slider widths; grid scroll bar width; grid two-tone
    INT_S16 sizes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 15, 10, 15, 20};
};

// A style set's record: version 9 (32 bits); the image base name and the name as counted texts;
// the image folder in a field of 2048 bytes; the shading type (32 bits); the 15 colours (32 bits
// each); visible (8); ssf and ssef (32 each); sssf (8); the shading flags (16); the font (8); the
// 16 sizes (16 bits each). 2169 bytes and the two texts' characters.
inline RECORD_BYTES style_set_record(const STYLE_RECORD& style)
{
    RECORD_BYTES record;
    record.s32(9).text(style.image_filename).text(style.name).field(style.image_path, 2048);
    record.s32(style.shading_type);
    for (INT_U32 colour : style.colours)
        record.u32(colour);
    record.u8(style.visible).u32(style.ssf).u32(style.ssef).u8(style.sssf);
    record.u16(style.shading_flags).s8(style.font_id);
    for (INT_S16 size : style.sizes)
        record.s16(size);
    return record;
}

inline STYLE_RECORD named_style_record(const std::string& name)
{
    STYLE_RECORD style;
    style.name = name;
    return style;
}

// The bytes a device holds.
inline std::string bytes_of(MEMORY_DATA_DEVICE& device)
{
    return std::string((const char*)device.get_data(), (size_t)device.get_length());
}

// Two records byte for byte; on a difference, where it lies and the bytes around it.
inline ::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected)
{
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    if (at == got.size() && at == expected.size())
        return ::testing::AssertionSuccess();
    auto around = [at](const std::string& bytes) {
        std::string text;
        for (size_t i = at >= 8 ? at - 8 : 0; i < bytes.size() && i < at + 8; ++i)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, i == at ? "[%02X] " : "%02X ",
                          (unsigned)(unsigned char)bytes[i]);
            text += hex;
        }
        return text;
    };
    return ::testing::AssertionFailure()
           << got.size() << " bytes, " << expected.size() << " expected; the first difference at "
           << at << ": " << around(got) << " not " << around(expected);
}

} // namespace velk_test

#endif
