// Typed transfers, byte order, length-prefixed texts and the memory device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data_device.h"

namespace {

// The length is passed explicitly because the data may hold zero bytes. A string built from the
// pointer alone would stop at the first one, so the four zero bytes of an empty text would compare
// as nothing.
std::string bytes_of(MEMORY_DATA_DEVICE& device)
{
    return std::string(reinterpret_cast<const char*>(device.get_data()),
                       size_t(device.get_length()));
}

TEST(DataDevice, SwapFlagReversesSixteenBitValuesBothWays)
{
    const INT_U8 stored[] = {0x34, 0x12};
    MEMORY_DATA_DEVICE reader(stored, 2);
    INT_U16 value = 0;
    ASSERT_TRUE(reader >> value);
    EXPECT_EQ(value, 0x1234);
    // The first read left the position behind both bytes, so the second one needs a rewind. A last
    // argument of 0 counts from the start, 1 from the end.
    reader.set_pos(0, 0);
    reader.swap = true;
    ASSERT_TRUE(reader >> value);
    EXPECT_EQ(value, 0x3412);

    MEMORY_DATA_DEVICE writer;
    writer.swap = true;
    ASSERT_TRUE(writer << INT_U16(0x1234));
    EXPECT_EQ(bytes_of(writer), std::string("\x12\x34", 2));
}

TEST(DataDevice, ThirtyTwoBitAndByteValuesRoundTripInEitherOrder)
{
    for (bool swap : {false, true})
    {
        MEMORY_DATA_DEVICE device;
        device.swap = swap;
        ASSERT_TRUE(device << INT_S32(-123456789));
        ASSERT_TRUE(device << INT_U32(0xDEADBEEF));
        ASSERT_TRUE(device << INT_S16(-2));
        ASSERT_TRUE(device << INT_U8(0xAB));
        ASSERT_TRUE(device << INT_S8(-5));
        // 4 + 4 + 2 + 1 + 1 bytes: the values are stored without padding or type marks, so the
        // reads below must ask for the same types in the same order.
        EXPECT_EQ(device.get_length(), 12);
        // A round trip would also pass if swap did nothing on both sides, so the first stored byte
        // is checked as well: the lowest byte EB in plain order, the highest byte F8 when swapped.
        EXPECT_EQ(device.get_data()[0], swap ? 0xF8 : 0xEB); // -123456789 = 0xF8A432EB

        device.set_pos(0, 0);
        INT_S32 s32 = 0;
        INT_U32 u32 = 0;
        INT_S16 s16 = 0;
        INT_U8 u8 = 0;
        INT_S8 s8 = 0;
        ASSERT_TRUE(device >> s32 && device >> u32 && device >> s16 && device >> u8 &&
                    device >> s8);
        EXPECT_EQ(s32, -123456789);
        EXPECT_EQ(u32, 0xDEADBEEFu);
        EXPECT_EQ(s16, -2);
        EXPECT_EQ(u8, 0xAB);
        EXPECT_EQ(s8, -5);
    }
}

TEST(DataDevice, FailedFlagDescribesOnlyTheLastOperation)
{
    const INT_U8 stored[] = {1, 0, 0, 0, 7};
    MEMORY_DATA_DEVICE device(stored, 5);
    INT_S32 value = 0;
    ASSERT_TRUE(device >> value);
    EXPECT_EQ(value, 1);
    // One byte left: a partial transfer still counts as success.
    EXPECT_TRUE(device >> value);
    EXPECT_FALSE(device.failed);
    EXPECT_FALSE(device >> value);
    EXPECT_TRUE(device.failed);
    device.set_pos(0, 0);
    EXPECT_TRUE(device >> value);
    EXPECT_FALSE(device.failed);
}

TEST(DataDevice, WritesToReadOnlyViewFail)
{
    const INT_U8 stored[] = {0, 0};
    MEMORY_DATA_DEVICE device(stored, 2);
    EXPECT_FALSE(device << INT_U16(5));
    EXPECT_TRUE(device.failed);
    // The refused write leaves the position where it was, so a caller can carry on from the same
    // place.
    EXPECT_EQ(device.get_pos(), 0);
}

TEST(DataDevice, DynamicTextIsCutToTheBufferAndSkipsTheRest)
{
    MEMORY_DATA_DEVICE device;
    ASSERT_TRUE(device.write_dynamic_text("abcdefghij"));
    ASSERT_TRUE(device << INT_S16(77));
    device.set_pos(0, 0);
    char buffer[8];
    memset(buffer, 'x', sizeof(buffer));
    ASSERT_TRUE(device.read_dynamic_text(buffer, 8));
    EXPECT_STREQ(buffer, "abcdefg");
    // The four length bytes and all ten characters are passed, 4 + 10 = 14, though the buffer
    // takes seven characters and a terminator. Stopping at 11, after the copied part, would make
    // the next read take text for a number.
    EXPECT_EQ(device.get_pos(), 14);
    INT_S16 after = 0;
    ASSERT_TRUE(device >> after);
    EXPECT_EQ(after, 77);
}

TEST(DataDevice, NullAndEmptyTextsWriteOnlyAZeroLength)
{
    for (const char* text : {static_cast<const char*>(nullptr), ""})
    {
        MEMORY_DATA_DEVICE device;
        ASSERT_TRUE(device.write_dynamic_text(text));
        EXPECT_EQ(bytes_of(device), std::string(4, '\0'));
        device.set_pos(0, 0);
        // The buffer starts non-empty, so the comparison below passes only if reading a zero
        // length writes the terminator.
        char buffer[4] = "zz";
        ASSERT_TRUE(device.read_dynamic_text(buffer, 4));
        EXPECT_STREQ(buffer, "");
    }
}

TEST(DataDevice, TextsBeyondTheRecordBoundAreNotWritten)
{
    std::string huge(size_t(DATA_DEVICE_MAX_RECORD_LENGTH) + 1, 'x');
    MEMORY_DATA_DEVICE device;
    EXPECT_FALSE(device.write_dynamic_text(huge.c_str()));
    EXPECT_TRUE(device.failed);
    // Not even the length prefix has gone out. A prefix without its text would put later reads out
    // of step.
    EXPECT_EQ(device.get_length(), 0);
}

TEST(DataDevice, BadLengthPrefixesFailWithoutTouchingTheBuffer)
{
    // size is what the device may see, so the zeros that fill up bytes do not count as data. The
    // prefixes read as -1, as 2130706432, as 5 with two characters present, and as half a number.
    struct Case
    {
        const char* name;
        INT_U8 bytes[8];
        INT_S32 size;
    } cases[] = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF}, 4},
        {"beyond the bound", {0x00, 0x00, 0x00, 0x7F, 'a'}, 5},
        {"beyond the data", {0x05, 0x00, 0x00, 0x00, 'a', 'b'}, 6},
        {"no length", {0x05, 0x00}, 2},
    };
    for (const Case& c : cases)
    {
        MEMORY_DATA_DEVICE device(c.bytes, c.size);
        char buffer[16] = "untouched";
        EXPECT_FALSE(device.read_dynamic_text(buffer, 16)) << c.name;
        EXPECT_TRUE(device.failed) << c.name;
        EXPECT_STREQ(buffer, "untouched") << c.name;
    }
}

TEST(DataDevice, RecordLengthAtTheBoundIsAcceptedWhenTheDeviceCannotTell)
{
    // A device that does not know its length: only the fixed bound applies.
    class UNSIZED : public DATA_DEVICE
    {
    public:
        INT_S32 get_pos() override { return 0; }
        void set_pos(INT_S32, INT_U8) override {}
        // Hands out the bytes of next on each call without advancing, so one device can offer
        // several lengths in turn. The copy is capped at the four bytes of value.
        INT_S32 read_data_block(INT_U8* buffer, INT_S32 count) override
        {
            INT_S32 value = next;
            memcpy(buffer, &value, size_t(count < 4 ? count : 4));
            return count < 4 ? count : 4;
        }
        INT_S32 write_data_block(const INT_U8*, INT_S32) override { return 0; }
        INT_S32 next = 0;
    } device;
    INT_S32 length = -1;
    device.next = DATA_DEVICE_MAX_RECORD_LENGTH;
    EXPECT_TRUE(device.read_record_length(length));
    EXPECT_EQ(length, DATA_DEVICE_MAX_RECORD_LENGTH);
    device.next = DATA_DEVICE_MAX_RECORD_LENGTH + 1;
    EXPECT_FALSE(device.read_record_length(length));
}

TEST(DataDevice, MemoryDevicePositionsFromEndAndOverwrites)
{
    MEMORY_DATA_DEVICE device;
    ASSERT_TRUE(device << INT_U32(0x11111111));
    ASSERT_TRUE(device << INT_U32(0x22222222));
    // Eight bytes are stored, so -4 from the end is position 4, the start of the second value. The
    // two bytes written there replace old ones, which is why the length stays 8.
    device.set_pos(-4, 1);
    EXPECT_EQ(device.get_pos(), 4);
    ASSERT_TRUE(device << INT_U16(0x3333));
    EXPECT_EQ(device.get_length(), 8);
    device.set_pos(0, 1);
    EXPECT_EQ(device.get_pos(), 8);
    // This would be position -92, and it stops at the start instead.
    device.set_pos(-100, 1);
    EXPECT_EQ(device.get_pos(), 0);
    device.set_pos(4, 0);
    INT_U32 value = 0;
    ASSERT_TRUE(device >> value);
    EXPECT_EQ(value, 0x22223333u);
    device.reset();
    EXPECT_EQ(device.get_length(), 0);
}

TEST(DataDevice, FloatingPointBytesAreReversedAsOneUnit)
{
    MEMORY_DATA_DEVICE device;
    device.swap = true;
    FLOAT_64 value = 1.5;
    // Block transfers move raw bytes, so the caller swaps in place before writing and again after
    // reading. Between the two swaps the variable does not hold a usable number.
    device.swap_bytes_if_needed(&value, 8);
    ASSERT_EQ(device.write_data_block(reinterpret_cast<INT_U8*>(&value), 8), 8);
    // Reversing the two four-byte halves separately would put 00 here, because the low half of 1.5
    // is zero.
    EXPECT_EQ(device.get_data()[0], 0x3F); // 1.5 = 0x3FF8000000000000
    device.set_pos(0, 0);
    FLOAT_64 back = 0;
    ASSERT_EQ(device.read_data_block(reinterpret_cast<INT_U8*>(&back), 8), 8);
    device.swap_bytes_if_needed(&back, 8);
    EXPECT_EQ(back, 1.5);
}

TEST(DataDevice, RowsOfWordsAreReversedWordByWordOnlyWhenSwapping)
{
    MEMORY_DATA_DEVICE device;
    // The count passed below is in four-byte words, so two words cover eight bytes. The ninth
    // stands behind them to show that the swap stops in time.
    INT_U8 bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    device.swap_words_if_needed(bytes, 2);
    EXPECT_EQ(bytes[0], 1);
    device.swap = true;
    device.swap_words_if_needed(bytes, 2);
    const INT_U8 expected[9] = {4, 3, 2, 1, 8, 7, 6, 5, 9};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;
}

} // namespace
