// Typed parameters: clamping, conversions by type, text formatting, type resets and the stream
// record in either byte order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data_device.h"
#include "parameter.h"

namespace {

// Reads one slot of p, its value or a limit, as get_str formats it for the parameter's current
// type. A text of more than 63 characters would be cut to fit the buffer and its end mark.
std::string text_of(const PARAMETER& p, const PARAMETER::VALUE_TYPE& slot)
{
    char buffer[64];
    p.get_str(slot, buffer, sizeof(buffer));
    return buffer;
}

// The type is set first: reset_to_type clears the slots, and set converts each number into the
// width of the type in force. The value is left wherever the clamping puts it, so callers set it
// themselves afterwards.
PARAMETER typed(PARAM_TYPE type, FLOAT_64 minimum, FLOAT_64 maximum)
{
    PARAMETER p;
    p.reset_to_type(type);
    p.set(p.min, minimum);
    p.set(p.max, maximum);
    return p;
}

TEST(Parameter, ValueIsClampedOnEveryChange)
{
    // The constructor takes value, minimum and maximum, and clamps at once: 150 against 0 to 100
    // gives 100.
    PARAMETER p(150, 0, 100);
    EXPECT_EQ(p.value.s32, 100);
    p.set(p.min, INT_S32(50));
    p.set(p.value, INT_S32(20));
    EXPECT_EQ(p.value.s32, 50);
    // Changing a limit clamps the stored value again. The 50 is raised to the new minimum 120 and
    // then cut to the maximum 100, so the minimum has to be applied before the maximum.
    p.set(p.min, INT_S32(120));
    EXPECT_EQ(p.value.s32, 100); // the maximum wins

    // With the limits crossed (minimum 10, maximum 5) the same order makes each input end at 5: -3
    // and 7 are first raised to 10 and then cut, 12 is cut directly.
    PARAMETER inverted(0, 10, 5);
    for (INT_S32 v : {-3, 7, 12})
    {
        inverted.set(inverted.value, v);
        EXPECT_EQ(inverted.value.s32, 5);
    }
}

TEST(Parameter, SetConvertsIntoTheSlotWidth)
{
    PARAMETER u8 = typed(INT_U8_TYPE, 0, 255);
    // The number is narrowed to the slot before the limits apply: 300 keeps its low eight bits,
    // 300 - 256 = 44. Clamping first would have given 255.
    u8.set(u8.value, "300");
    EXPECT_EQ(u8.value.u8, 44);
    u8.set(u8.value, "junk");
    EXPECT_EQ(u8.value.u8, 44); // unparsable text leaves it
    u8.set(u8.value, static_cast<const char*>(nullptr));
    EXPECT_EQ(u8.value.u8, 44);
    // An integer source wraps like the text did: -1 has all its bits set, and the low eight of
    // them read as 255.
    u8.set(u8.value, INT_S32(-1));
    EXPECT_EQ(u8.value.u8, 255);

    PARAMETER u32 = typed(INT_U32_TYPE, 0, 4294967295.0);
    // A floating source for the 32-bit unsigned slot is held to the slot's range instead of
    // wrapping: -5.0 becomes 0 and 5e9 becomes 4294967295.
    u32.set(u32.value, -5.0);
    EXPECT_EQ(u32.value.u32, 0u);
    u32.set(u32.value, 5e9);
    EXPECT_EQ(u32.value.u32, 4294967295u);
    u32.set(u32.value, "-1");
    EXPECT_EQ(u32.value.u32, 4294967295u);

    PARAMETER s16 = typed(INT_S16_TYPE, -32768, 32767);
    // The fraction is dropped first, then the low sixteen bits are kept: 70000.9 becomes 70000,
    // and 70000 - 65536 = 4464, which lies within the limits.
    s16.set(s16.value, 70000.9);
    EXPECT_EQ(s16.value.s16, INT_S16(70000 - 65536));
    s16.set(s16.value, INT_U32(0xFFFF8000u));
    EXPECT_EQ(s16.value.s16, -32768);

    PARAMETER f = typed(FLOAT_64_TYPE, -1e9, 1e9);
    // Parsing skips the leading blank and stops at the first character that is no part of the
    // number, so the "x" does no harm.
    f.set(f.value, " 2.75x");
    EXPECT_EQ(f.value.f64, 2.75);
    EXPECT_EQ(f.get_long(f.value), 2);
    f.set(f.value, -2.75);
    // get_long cuts towards zero, so -2.75 reads as -2, where rounding down would give -3.
    // get_ulong turns a negative number into 0.
    EXPECT_EQ(f.get_long(f.value), -2);
    EXPECT_EQ(f.get_ulong(f.value), 0u);
}

TEST(Parameter, FormatsEachType)
{
    struct
    {
        PARAM_TYPE type;
        FLOAT_64 number;
        const char* text;
    } cases[] = {
        {INT_S8_TYPE, -5, "-5"},      {INT_U8_TYPE, 200, "200"},
        {INT_S16_TYPE, -300, "-300"}, {INT_U16_TYPE, 60000, "60000"},
        {INT_S32_TYPE, -7, "-7"},     {INT_U32_TYPE, 4000000000.0, "4000000000"},
        {FLOAT_32_TYPE, 2.5, "2.50"}, {FLOAT_64_TYPE, 1.0 / 3, "0.33"},
    };
    for (const auto& c : cases)
    {
        // Both limits equal the number under test, so clamping cannot yield anything else and a
        // mismatch points at the conversion or the formatting.
        PARAMETER p = typed(c.type, c.number, c.number);
        p.set(p.value, c.number);
        EXPECT_EQ(text_of(p, p.value), c.text) << c.type;
    }
    PARAMETER t("a longer text");
    // Five bytes hold four characters and the end mark, so get_str cuts the text instead of
    // overrunning the buffer. get_str_length still reports the full 13 characters, without the end
    // mark.
    char small[5];
    t.get_str(t.value, small, sizeof(small));
    EXPECT_STREQ(small, "a lo");
    EXPECT_EQ(t.get_str_length(), 13);
}

TEST(Parameter, TextParametersOwnTheirTexts)
{
    PARAMETER t(static_cast<const char*>(nullptr));
    // A null text is stored as an empty value, while the limits of a text parameter built this way
    // stay null. Code that reads the limits has to allow for that.
    EXPECT_STREQ(t.value.str, "");
    EXPECT_EQ(t.min.str, nullptr);
    t.set(t.value, INT_S32(-12));
    EXPECT_STREQ(t.value.str, "-12");
    t.set(t.value, 2.0);
    EXPECT_STREQ(t.value.str, "2.00");
    EXPECT_EQ(t.get_long(t.value), 2);
    EXPECT_EQ(t.get_double(t.value), 2.0);
    EXPECT_EQ(t.get_ptr(t.value), nullptr); // a text never becomes an address

    // Copying duplicates the text. With one shared pointer, whichever object released its text
    // first would leave the other one dangling.
    PARAMETER copy(t);
    EXPECT_NE(copy.value.str, t.value.str);
    EXPECT_STREQ(copy.value.str, "2.00");
    PARAMETER assigned;
    assigned = t;
    EXPECT_STREQ(assigned.value.str, "2.00");

    // Leaving the text type zeroes all three slots, so no old pointer can be read as a number.
    // Going back to text gives empty strings in the limits too, unlike the null limits the
    // constructor leaves.
    t.reset_to_type(INT_S16_TYPE);
    EXPECT_EQ(t.value.s16, 0);
    EXPECT_EQ(t.min.s16, 0);
    EXPECT_EQ(t.max.s16, 0);
    EXPECT_EQ(t.get_str_length(), 0);
    t.reset_to_type(STRING_TYPE);
    EXPECT_STREQ(t.min.str, "");
    EXPECT_STREQ(t.max.str, "");
    EXPECT_STREQ(t.value.str, "");
}

TEST(Parameter, PointersKeepTheirWholeValueInMemory)
{
    PARAMETER p;
    p.reset_to_type(PTR_TYPE);
    int target = 0;
    p.set(p.value, static_cast<void*>(&target));
    EXPECT_EQ(p.get_ptr(p.value), &target);
    char text[] = "named";
    // In a pointer parameter a text argument is kept as its address and is not parsed, the reverse
    // of a text parameter, where get_ptr yields null.
    p.set(p.value, text);
    EXPECT_EQ(p.get_ptr(p.value), text);
}

TEST(Parameter, StreamRoundTripsEveryTypeInEitherByteOrder)
{
    for (bool swap : {false, true})
    {
        // All records go into one device one after another, so a record that reads back too few or
        // too many bytes also upsets those behind it.
        MEMORY_DATA_DEVICE device;
        device.swap = swap;
        const PARAM_TYPE numeric[] = {INT_S8_TYPE,  INT_U8_TYPE,  INT_S16_TYPE,  INT_U16_TYPE,
                                      INT_S32_TYPE, INT_U32_TYPE, FLOAT_32_TYPE, FLOAT_64_TYPE};
        for (PARAM_TYPE type : numeric)
        {
            PARAMETER p = typed(type, -100, 120);
            p.set(p.value, 42.5);
            ASSERT_TRUE(p.put_to_data_device(device)) << type;
        }
        PARAMETER text("text value");
        ASSERT_TRUE(text.put_to_data_device(device));
        PARAMETER null_text("x");
        // The constructor would turn a null into an empty text, so the null is put in by hand. The
        // old text is released first, and the slot is cleared at once so that no freed pointer
        // stays in it.
        free(null_text.value.str);
        null_text.value.str = nullptr;
        ASSERT_TRUE(null_text.put_to_data_device(device));

        device.set_pos(0, 0);
        for (PARAM_TYPE type : numeric)
        {
            // The expected numbers come from the same calls as the written ones, so narrowing and
            // clamping act alike on both sides, whatever -100 becomes in an unsigned slot.
            PARAMETER original = typed(type, -100, 120);
            original.set(original.value, 42.5);
            // Starting as a text makes the read replace the type and drop the old string as well.
            PARAMETER back("previous text");
            ASSERT_TRUE(back.get_from_data_device(device)) << type;
            EXPECT_EQ(back.type, type);
            EXPECT_EQ(back.get_double(back.value), original.get_double(original.value)) << type;
            EXPECT_EQ(back.get_double(back.min), original.get_double(original.min)) << type;
            EXPECT_EQ(back.get_double(back.max), original.get_double(original.max)) << type;
        }
        PARAMETER back;
        ASSERT_TRUE(back.get_from_data_device(device));
        EXPECT_EQ(back.type, STRING_TYPE);
        EXPECT_STREQ(back.value.str, "text value");
        EXPECT_EQ(back.min.str, nullptr);
        ASSERT_TRUE(back.get_from_data_device(device));
        EXPECT_EQ(back.value.str, nullptr);
        EXPECT_FALSE(back.get_from_data_device(device)); // end of data
    }
}

TEST(Parameter, StreamBytesOfEachKind)
{
    // A record is the type byte, then value, minimum and maximum at the slot's width: 1 + 3 * 2 =
    // 7 bytes for a 16-bit type. 0x1234 is written 34 12 plainly and 12 34 swapped. The lengths
    // are given because zero bytes would end the literals early.
    const struct
    {
        PARAM_TYPE type;
        FLOAT_64 value, minimum, maximum;
        bool swap;
        std::string bytes;
    } cases[] = {
        {INT_U8_TYPE, 200, 0, 255, false, std::string("\x01\xC8\x00\xFF", 4)},
        {INT_S8_TYPE, -3, -100, 100, true, std::string("\x00\xFD\x9C\x64", 4)},
        {INT_S16_TYPE, 0x1234, 0, 0x7FFF, false, std::string("\x02\x34\x12\x00\x00\xFF\x7F", 7)},
        {INT_S16_TYPE, 0x1234, 0, 0x7FFF, true, std::string("\x02\x12\x34\x00\x00\x7F\xFF", 7)},
        {INT_S32_TYPE, -2, -10, 10, false,
         std::string("\x04\xFE\xFF\xFF\xFF\xF6\xFF\xFF\xFF\x0A\x00\x00\x00", 13)},
        {INT_U32_TYPE, 0x01020304, 0, 0x7FFFFFFF, true,
         std::string("\x05\x01\x02\x03\x04\x00\x00\x00\x00\x7F\xFF\xFF\xFF", 13)},
        {FLOAT_32_TYPE, 2.5, 0, 10, false,
         std::string("\x06\x00\x00\x20\x40\x00\x00\x00\x00\x00\x00\x20\x41", 13)},
        {FLOAT_64_TYPE, 1.0, -1, 2, true,
         std::string("\x07\x3F\xF0\x00\x00\x00\x00\x00\x00\xBF\xF0\x00\x00\x00\x00\x00\x00"
                     "\x40\x00\x00\x00\x00\x00\x00\x00",
                     25)},
    };
    for (const auto& c : cases)
    {
        PARAMETER p = typed(c.type, c.minimum, c.maximum);
        p.set(p.value, c.value);
        MEMORY_DATA_DEVICE device;
        device.swap = c.swap;
        ASSERT_TRUE(p.put_to_data_device(device)) << c.type;
        EXPECT_EQ(std::string((const char*)device.get_data(), (size_t)device.get_length()), c.bytes)
            << c.type << (c.swap ? " swapped" : "");
    }

    // A text parameter: its text as a string record, then two empty records for the limits.
    for (bool swap : {false, true})
    {
        PARAMETER text("Hi");
        MEMORY_DATA_DEVICE device;
        device.swap = swap;
        ASSERT_TRUE(text.put_to_data_device(device));
        // Only the four length bytes follow the byte order; the characters keep theirs and no end
        // mark is stored. The whole record is 1 + 4 + 2 + 8 = 15 bytes.
        const std::string length =
            swap ? std::string("\x00\x00\x00\x02", 4) : std::string("\x02\x00\x00\x00", 4);
        EXPECT_EQ(std::string((const char*)device.get_data(), (size_t)device.get_length()),
                  "\x08" + length + "Hi" + std::string(8, '\0'));
    }
}

TEST(Parameter, FloatsAreReversedAsOneUnit)
{
    MEMORY_DATA_DEVICE device;
    device.swap = true;
    PARAMETER p = typed(FLOAT_32_TYPE, 0, 10);
    p.set(p.value, 2.5); // 0x40200000
    ASSERT_TRUE(p.put_to_data_device(device));
    EXPECT_EQ(device.get_data()[0], FLOAT_32_TYPE);
    // Reversed as one unit, 00 00 20 40 becomes 40 20 00 00. Reversing each 16-bit half by itself
    // would put 00 00 first.
    EXPECT_EQ(device.get_data()[1], 0x40);
    EXPECT_EQ(device.get_data()[2], 0x20);
}

TEST(Parameter, PointerFieldIsNeverReadBackAsAnAddress)
{
    PARAMETER p;
    p.reset_to_type(PTR_TYPE);
    int target = 0;
    p.set(p.value, static_cast<void*>(&target));
    MEMORY_DATA_DEVICE device;
    ASSERT_TRUE(p.put_to_data_device(device));
    ASSERT_EQ(device.get_length(), 1 + 3 * 8);

    // A crafted record with a non-zero address still reads back as NULL.
    INT_U8 crafted[25] = {PTR_TYPE};
    // Starts at 1 to keep the type byte; the 24 bytes behind it fill all three pointer fields.
    for (int i = 1; i < 25; ++i)
        crafted[i] = 0x41;
    MEMORY_DATA_DEVICE reader(crafted, sizeof(crafted));
    PARAMETER back;
    ASSERT_TRUE(back.get_from_data_device(reader));
    EXPECT_EQ(back.type, PTR_TYPE);
    EXPECT_EQ(back.get_ptr(back.value), nullptr);
    EXPECT_EQ(back.get_ptr(back.min), nullptr);
    // The fields are consumed although their contents are dropped, so a record behind this one
    // would still be read from its first byte.
    EXPECT_EQ(reader.get_pos(), 25);
}

TEST(Parameter, DamagedRecordsFailCleanly)
{
    const std::string cases[] = {
        std::string("\x08\xFF\xFF\xFF\xFF", 5),    // negative text length
        std::string("\x08\x00\x00\x00\x40xyz", 8), // text longer than the data
        std::string("\x04\x01\x00", 3),            // value, then nothing for the limits
        std::string(),                             // no type byte
    };
    for (const auto& bytes : cases)
    {
        MEMORY_DATA_DEVICE device(reinterpret_cast<const INT_U8*>(bytes.data()),
                                  INT_S32(bytes.size()));
        // An old text is in place when the read fails, so the failure path also has a string to
        // deal with.
        PARAMETER p("old");
        EXPECT_FALSE(p.get_from_data_device(device)) << bytes.size();
    }
    const INT_U8 unknown_type[] = {42, 1, 2, 3};
    MEMORY_DATA_DEVICE device(unknown_type, 4);
    PARAMETER p;
    // An unknown type is no read error: the call returns true after the type byte alone, as no
    // field width is known for it. A true result therefore does not mean that a value was read.
    EXPECT_TRUE(p.get_from_data_device(device));
    EXPECT_EQ(device.get_pos(), 1);
}

} // namespace
