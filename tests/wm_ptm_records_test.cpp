// The layout records: their stream forms (the newest and the older ones a reader converts), the
// refusal of damaged counts, and the in-memory list, copy, move and id operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data_device.h"
#include "wm_page_tool_manager.h"
#include "wm_ptm_records.h"
#include "wm_screen_object.h"

namespace {

// Builds a stream by hand, in the machine's byte order.
class STREAM
{
public:
    // Collects the written bytes. read_into() opens a second device over them, so one stream can
    // be read several times and writing never disturbs a read position.
    MEMORY_DATA_DEVICE device;
    // Each writer returns the stream, so a chain of calls spells a record field by field. The
    // bytes carry no field names or widths: a call of the wrong width shifts everything after it
    // for the reader.
    STREAM& u8(INT_U8 v)
    {
        device << v;
        return *this;
    }
    STREAM& s16(INT_S16 v)
    {
        device << v;
        return *this;
    }
    STREAM& u16(INT_U16 v)
    {
        device << v;
        return *this;
    }
    STREAM& s32(INT_S32 v)
    {
        device << v;
        return *this;
    }
    STREAM& u32(INT_U32 v)
    {
        device << v;
        return *this;
    }
    // write_dynamic_text() works out the length itself, so a test that needs a wrong length puts
    // one in with s32() and adds the characters with bytes().
    STREAM& text(const char* t)
    {
        device.write_dynamic_text(t);
        return *this;
    }
    STREAM& record(DATA_DEVICE_CLIENT& r)
    {
        r.put_to_data_device(device);
        return *this;
    }
    // Raw bytes with neither a length before them nor a terminator after them, as a fixed-size
    // field or a deliberately damaged text needs.
    STREAM& bytes(const std::string& b)
    {
        device.write_data_block(reinterpret_cast<const INT_U8*>(b.data()), (INT_S32)b.size());
        return *this;
    }
    // A fresh reader over what was written.
    template <typename T>
    bool read_into(T& target, INT_U16 version, INT_S32* left = nullptr)
    {
        // The version is a static that the records consult while reading, not something found in
        // these bytes, so it has to be set before the read. It stays set until TearDown() or the
        // next assignment, so a test that reads a current stream through its own device assigns
        // the version itself.
        WM_PAGE_TOOL_MANAGER::file_version = version;
        MEMORY_DATA_DEVICE in(device.get_data(), device.get_length());
        bool ok = target.get_from_data_device(in);
        // Filled in even when the read failed. Zero after a successful read shows that the reader
        // took exactly the fields written; a field skipped or read too narrow would leave bytes
        // over.
        if (left)
            *left = in.get_remaining();
        return ok;
    }
};

// Gives each test a new manager with empty lists. Records read in a test find their style sets and
// images by index in this manager's app_info, although the read call does not name it. That is why
// tests can compare the pointers read with entries of app.
class Records : public ::testing::Test
{
protected:
    WM_PAGE_TOOL_MANAGER manager;
    WM_PTM_APP_INFO& app = manager.app_info;
    // A static shared by all tests. With 0 the style sets do not load their skin images, so a base
    // name such as "btn" needs no files behind it.
    void SetUp() override { WM_STYLE_SET::cache_ibox_data = 0; }
    // Puts back the static that read_into() changes, so that a test which follows does not read
    // its streams in an old form.
    void TearDown() override { WM_PAGE_TOOL_MANAGER::file_version = WM_PTM_FILE_VERSION; }
};

// The fields of an old (8..26) object record up to the style-set index, for a plain label.
void old_object_head(STREAM& s, INT_U16 version, INT_S32 kind_or_type)
{
    if (version >= 22)
        s.u8(0);
    // Before version 13 the field is a small kind number that the reader translates, as 4 becomes
    // WM_OBJECT_TYPE_IMAGE. From 13 on it holds the type itself, so 0x1000 is read as 0x1000.
    if (version >= 13)
        s.u32((INT_U32)kind_or_type);
    else
        s.s32(kind_or_type);
    // The four 16-bit values end with the height, 40. They all differ, so a reader that is one
    // field out shows up in the checked height.
    s.text("").s32(1).s32(2).text("").s32(0).s16(10).s16(20).s16(30).s16(40);
    // Present in versions 11 to 17 alone. The reader must step over it; otherwise the 99 would be
    // taken for the byte and the text that follow.
    if (version >= 11 && version <= 17)
        s.s32(99); // dropped
    s.u8(0).text("Hello");
}

TEST_F(Records, ObjectRecordRoundTripsEveryFieldAndWritesNoHotkeyWithoutOne)
{
    // Two sets, so that the two references below have different indexes, 1 and 0, and a mix-up of
    // the fields would show. A reference is a pointer in memory but an index in the stream, so the
    // entries must exist before the record is written and still be there when it is read.
    app.create_new_style_set();
    app.create_new_style_set();
    app.create_new_image();
    WM_PTM_OBJECT_INFO source;
    source.skip = 1;
    // Needs 33 bits: a type cut to 32 bits anywhere on the way would come back as 0x23456789.
    source.type = 0x123456789ULL;
    WM_PTM_OBJECT_INFO::set_id(source.action_name, "next", "AID_");
    source.action_id = 4;
    source.user_data = 0xDEADBEEF;
    // A negative position shows that the sign survives the 16-bit field.
    source.x = -3;
    source.height = 77;
    // Must come before the colour is set, because the record's own style set is reached through a
    // pointer that this call fills.
    source.create_custom_style_set();
    source.custom_style_set->fg_colour = COLOUR(0xFF123456u);
    source.set_text("Go");
    source.name = "Button A";
    source.style_set = app.style_sets[1];
    source.scrollbar_style_set = app.style_sets[0];
    source.image = app.images[0];
    source.spare_word = 5;
    // Any value other than -1 counts as a hot key and is written as a flag byte followed by four
    // bytes.
    source.hotkey = 'q';
    source.set_grid_column_ratios("1,2");
    source.cell_row = 3;
    source.create_new_object(WM_OBJECT_TYPE_BUTTON);
    source.children[0].set_hint("inner");

    MEMORY_DATA_DEVICE out;
    ASSERT_TRUE(source.put_to_data_device(out));
    WM_PAGE_TOOL_MANAGER::file_version = WM_PTM_FILE_VERSION;
    MEMORY_DATA_DEVICE in(out.get_data(), out.get_length());
    WM_PTM_OBJECT_INFO copy;
    ASSERT_TRUE(copy.get_from_data_device(in));
    EXPECT_EQ(in.get_remaining(), 0);
    EXPECT_EQ(copy.skip, 1);
    EXPECT_EQ(copy.type, 0x123456789ULL);
    EXPECT_STREQ(copy.action_name, "AID_NEXT");
    EXPECT_EQ(copy.user_data, 0xDEADBEEFu);
    EXPECT_EQ(copy.x, -3);
    EXPECT_EQ(copy.height, 77);
    ASSERT_NE(copy.custom_style_set, nullptr);
    EXPECT_EQ((INT_U32)copy.custom_style_set->fg_colour, 0xFF123456u);
    EXPECT_STREQ(copy.text, "Go");
    EXPECT_STREQ(copy.name.get_string(), "Button A");
    // The same pointer, not an equal copy: the index 1 in the stream was looked up again in the
    // application's list.
    EXPECT_EQ(copy.style_set, app.style_sets[1]);
    EXPECT_EQ(copy.scrollbar_style_set, app.style_sets[0]);
    EXPECT_EQ(copy.image, app.images[0]);
    EXPECT_EQ(copy.hotkey, 'q');
    EXPECT_STREQ(copy.column_ratios, "1,2");
    EXPECT_EQ(copy.cell_row, 3);
    ASSERT_EQ(copy.child_count, 1);
    EXPECT_STREQ(copy.children[0].hint, "inner");
    // The name was given by create_new_object() from the child's position, counted from 1, and
    // travels in the stream like any other text.
    EXPECT_STREQ(copy.children[0].name.get_string(), "Object 1");

    // No hot key: a 0 flag byte and no value, four bytes shorter.
    source.hotkey = -1;
    MEMORY_DATA_DEVICE shorter;
    ASSERT_TRUE(source.put_to_data_device(shorter));
    EXPECT_EQ(shorter.get_length(), out.get_length() - 4);
}

TEST_F(Records, ReferenceOutsideItsListReadsAsNone)
{
    // Five sets make 0 to 4 the valid indexes. The stream below holds 7, which is outside, and 4,
    // the last valid one.
    for (int i = 0; i < 5; i++)
        app.create_new_style_set();
    STREAM v21;
    old_object_head(v21, 21, 0x10);
    v21.s32(7).u32(0).text("").u8(1).u8(2).u8(0).u8(2).u8(1).s32(-1);
    v21.s16(5).s16(3).text("").s32(4).s16(1).s16(2).s32(0);
    WM_PTM_OBJECT_INFO record;
    INT_S32 left = -1;
    // A reference out of range does not fail the read, unlike a damaged count: the pointer becomes
    // null, and the rest of the record is still read to its end.
    ASSERT_TRUE(v21.read_into(record, 21, &left));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(record.style_set, nullptr);
    EXPECT_EQ(record.scrollbar_style_set, app.style_sets[4]);
    EXPECT_EQ(record.column_count, 3);
}

TEST_F(Records, OldObjectFormsConvertByVersion)
{
    { // Version 11: 32-bit kinds for the type and both trigger modes.
        STREAM s;
        old_object_head(s, 11, 4);
        // The two 32-bit modes, 1 and 5, come out as 2 and 3, so they are translated through a
        // mapping and not just narrowed to a byte.
        s.s32(-1).text("").u8(1).s32(1).s32(5).u8(1).s32(0);
        WM_PTM_OBJECT_INFO r;
        INT_S32 left = -1;
        ASSERT_TRUE(s.read_into(r, 11, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r.type, (INT_U64)WM_OBJECT_TYPE_IMAGE);
        EXPECT_EQ(r.trigger_mode, 2);
        EXPECT_EQ(r.image_trigger_mode, 3);
        // This form has no name field of its own, so the record takes its text, "Hello", as its
        // name.
        EXPECT_STREQ(r.name.get_string(), "Hello");
    }
    { // Version 15: a 32-bit type and one dropped value after the height.
        STREAM s;
        old_object_head(s, 15, 0x1000);
        // By this version the modes are single bytes, where version 11 has 32-bit values.
        s.s32(-1).text("").u8(1).u8(1).u8(2).u8(1).s32(0);
        WM_PTM_OBJECT_INFO r;
        INT_S32 left = -1;
        ASSERT_TRUE(s.read_into(r, 15, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r.type, 0x1000u);
        // 40 and not 99: the dropped value stands right behind the height and must not replace it.
        EXPECT_EQ(r.height, 40);
        EXPECT_STREQ(r.name.get_string(), "Hello");
    }
    { // Version 20 has the cell; version 19 has neither cell nor grid fields.
        STREAM s20, s19;
        old_object_head(s20, 20, 0x10);
        // The hot-key flag is 0 here, so no value follows it. The version 19 stream below has the
        // flag 1 and then the 32-bit 'k'. The two 16-bit values before the child count are the
        // cell, row 4 and column 6.
        s20.s32(-1).text("").u8(1).u8(2).u8(0).u8(2).u8(1).s32(-1).s16(4).s16(6).s32(0);
        old_object_head(s19, 19, 0x10);
        s19.s32(-1).text("").u8(1).u8(2).u8(1).s32('k').u8(2).u8(1).s32(-1).s32(0);
        WM_PTM_OBJECT_INFO r20, r19;
        INT_S32 left = -1;
        ASSERT_TRUE(s20.read_into(r20, 20, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r20.cell_row, 4);
        EXPECT_EQ(r20.cell_column, 6);
        // This version stores no row height, so 20 is what a record has without one. In the same
        // way a cell row of -1 below stands for no cell.
        EXPECT_EQ(r20.row_height, 20);
        ASSERT_TRUE(s19.read_into(r19, 19, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(r19.cell_row, -1);
        EXPECT_EQ(r19.hotkey, 'k');
    }
}

// The oldest button form up to the flag word.
void old_button(STREAM& s, INT_U16 version, INT_U32 flags, INT_U16 shading_flags,
                const std::string& base)
{
    // Starts with the kind number, 2 for a button. The fields that follow depend on the version,
    // and the caller adds the child count, and any children, after this function returns.
    s.s32(2).s32(1).s32(7).s32(8).s32(9).u8(1).s16(1).s16(2).s16(3).s16(4);
    if (version >= 2)
        s.text("act").text("cb");
    s.text("Press");
    if (version == 7)
        s.text("tip");
    // Six colours that differ in their last byte, so each can be told from its neighbours.
    for (int i = 0; i < 6; i++)
        s.u32(0xFF000000u + (INT_U32)i);
    s.s32(123);
    // The flag word is 16 bits wide before version 5 and 32 bits from then on. With the wrong
    // width the shading flags and the base name after it would be read two bytes out of place.
    if (version >= 5)
        s.u32(flags);
    else
        s.u16((INT_U16)flags);
    s.u16(shading_flags).u8(0).u8(1);
    if (version >= 3)
        s.text(base.c_str());
    if (version >= 4)
        s.u8(0);
    if (version >= 6)
        s.u8(3).s16(12).s16(14);
}

TEST_F(Records, OldestButtonFlagsAndSkinName)
{
    struct CASE
    {
        INT_U16 shading_flags;
        // The two cases differ in the top bit of the shading flags alone. Without it the style
        // flags are 0x45, that is 0x40, 0x04 and 0x01; with it 0x02 takes the place of 0x04, which
        // gives 0x43.
        INT_U32 ssf;
    } cases[] = {{0x0001, 0x45}, {0x8001, 0x43}};
    for (const CASE& c : cases)
    {
        STREAM s;
        old_button(s, 4, 0x1201, c.shading_flags, "btn");
        s.s32(0);
        WM_PTM_OBJECT_INFO r;
        INT_S32 left = -1;
        ASSERT_TRUE(s.read_into(r, 4, &left));
        EXPECT_EQ(left, 0);
        ASSERT_NE(r.custom_style_set, nullptr);
        EXPECT_EQ(r.custom_style_set->ssf, c.ssf) << std::hex << c.shading_flags;
        EXPECT_EQ(r.custom_style_set->ssef, (INT_U32)ssef_indent_when_active);
        EXPECT_EQ(r.type, (INT_U64)WM_OBJECT_TYPE_BUTTON);
        EXPECT_EQ(r.enabled, 0);
        EXPECT_STREQ(r.action_name, "act");
        // These oldest buttons get no name, although the text "Press" is there; the forms of
        // versions 11 and 15 above do use the text.
        EXPECT_EQ(r.name.length(), 0);
    }
    // Version 3: a 300-byte base name, of which 255 bytes are used; the record goes on after it.
    STREAM s;
    const std::string base(300, 'b');
    // The name must be consumed whole even though 255 bytes of it are kept. In version 3 the child
    // count follows at once, so a reader that stopped at 255 would take the first of the 45
    // remaining bytes for that count.
    old_button(s, 3, 0x10, 0, base);
    s.s32(1);
    s.s32(4).s32(0).s32(0).s32(0).s32(0).u8(1).s16(0).s16(0).s16(0).s16(0).text("").text("").s32(0);
    WM_PTM_OBJECT_INFO r;
    INT_S32 left = -1;
    ASSERT_TRUE(s.read_into(r, 3, &left));
    EXPECT_EQ(left, 0);
    ASSERT_NE(r.custom_style_set, nullptr);
    ASSERT_NE(r.custom_style_set->image_filename, nullptr);
    EXPECT_EQ(std::strlen(r.custom_style_set->image_filename), 255u);
    // The flag value 0x10 adds the left arrow; the indent is there in both streams, whatever the
    // flags.
    EXPECT_EQ(r.custom_style_set->ssef, (INT_U32)(ssef_left_arrow | ssef_indent_when_active));
    ASSERT_EQ(r.child_count, 1);
    EXPECT_EQ(r.children[0].type, (INT_U64)WM_OBJECT_TYPE_IMAGE);
}

TEST_F(Records, OldestLabelFlags)
{
    STREAM s;
    s.s32(3).s32(2).s32(0).s32(0).s32(0).u8(1).s16(0).s16(0).s16(5).s16(5).text("a").text("c");
    // A label has three colours where a button has six, and the first is the background. Of the
    // two flag words, 0x0603 is translated into the style flags 0x7, while 0x12 is kept as the
    // shading flags.
    s.text("Label").u32(0xFF0000FFu).u32(0xFFFFFFFFu).u32(0xFF00FF00u).u16(0x0603).u16(0x12);
    s.u8(4).s16(9).s16(11).s32(0);
    WM_PTM_OBJECT_INFO r;
    INT_S32 left = -1;
    ASSERT_TRUE(s.read_into(r, 7, &left));
    EXPECT_EQ(left, 0);
    ASSERT_NE(r.custom_style_set, nullptr);
    EXPECT_EQ(r.type, (INT_U64)WM_OBJECT_TYPE_SCRIPT);
    EXPECT_EQ(r.custom_style_set->ssf, 0x7u);
    EXPECT_EQ(r.custom_style_set->shading_flags, 0x12);
    EXPECT_EQ(r.custom_style_set->font_id, 4);
    EXPECT_EQ((INT_U32)r.custom_style_set->bg_colour, 0xFF0000FFu);
}

TEST_F(Records, OldConstantAndPageBackground)
{
    STREAM c;
    // In this version a constant holds a plain 32-bit number. The reader turns it into a string
    // parameter, so -5 becomes the text "-5".
    c.text("Speed").s32(-5);
    WM_PTM_CONSTANT_INFO constant;
    ASSERT_TRUE(c.read_into(constant, 16));
    ASSERT_EQ(constant.value.type, STRING_TYPE);
    EXPECT_STREQ(constant.value.value.str, "-5");

    STREAM p;
    p.u32(0x1A2B).text("Sky page").text("sky.png").s32(0);
    WM_PTM_PAGE_INFO page;
    // Reading an old page also changes the application: the background file name in the record
    // becomes a new entry of the image list, and the page points to that entry.
    ASSERT_TRUE(p.read_into(page, 16));
    ASSERT_EQ(app.image_count, 1);
    // Named from the page id in lower-case hex, 0x1A2B, and not from the page's own name, "Sky
    // page".
    EXPECT_STREQ(app.images[0]->name, "Page 1a2b");
    EXPECT_STREQ(app.images[0]->filename, "sky.png");
    EXPECT_STREQ(app.images[0]->path, "$DATA/images");
    EXPECT_EQ(page.background, app.images[0]);
    EXPECT_EQ(page.change_method, 0);

    STREAM empty;
    empty.u32(7).text("Plain").text("").s32(0);
    WM_PTM_PAGE_INFO plain;
    ASSERT_TRUE(empty.read_into(plain, 16));
    // An empty background name adds no image, so the count is still the 1 left by the page before.
    EXPECT_EQ(app.image_count, 1);
    EXPECT_EQ(plain.background, nullptr);
}

TEST_F(Records, DamagedCountsAndLengthsAreRefused)
{
    // A negative count, one just past the 16-bit range, the largest 32-bit value, and a believable
    // 1000 with no bytes behind it.
    const INT_S32 counts[] = {-1, 32768, 0x7FFFFFFF, 1000};
    for (INT_S32 count : counts)
    {
        STREAM s;
        s.text("Area").s16(0).s16(0).s16(10).s16(10).s32(-1).s32(count);
        WM_PTM_AREA_INFO area;
        EXPECT_FALSE(s.read_into(area, 27)) << count;
        // A refused count must not be left in the record: code that walks the pages up to
        // page_count, clean-up included, would run past what was really read.
        EXPECT_EQ(area.page_count, 0) << count;
    }
    // The last length, 100, is an ordinary one, but just three characters follow it.
    const INT_S32 lengths[] = {-1, 0x7FFFFFFF, 100};
    for (INT_S32 length : lengths)
    {
        STREAM s;
        s.s32(length).bytes("abc");
        WM_PTM_COLOUR_INFO colour;
        EXPECT_FALSE(s.read_into(colour, 27)) << length;
        EXPECT_EQ(colour.name, nullptr);
    }
}

// Gives the record a chain of descendants, each the only child of the one before.
void nest(WM_PTM_OBJECT_INFO& root, int descendants)
{
    // Adding a child can move the array it joins, so the pointer is taken after the call. Each
    // record here gets one child, so an array already passed on the way down is not moved again.
    WM_PTM_OBJECT_INFO* at = &root;
    for (int i = 0; i < descendants; i++)
    {
        ASSERT_EQ(at->create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
        at = &at->children[0];
    }
}

TEST_F(Records, ObjectsNestedTooDeepAreNeitherWrittenNorRead)
{
    WM_PAGE_TOOL_MANAGER::file_version = WM_PTM_FILE_VERSION;
    WM_PTM_OBJECT_INFO deepest;
    // The root is not counted: a root with WM_PTM_MAX_OBJECT_DEPTH generations below it is the
    // deepest tree that both the writer and the reader accept.
    nest(deepest, WM_PTM_MAX_OBJECT_DEPTH);
    MEMORY_DATA_DEVICE out;
    ASSERT_TRUE(deepest.put_to_data_device(out));
    {
        MEMORY_DATA_DEVICE in(out.get_data(), out.get_length());
        WM_PTM_OBJECT_INFO copy;
        EXPECT_TRUE(copy.get_from_data_device(in));
    }

    // One level more: the writer refuses what the reader would refuse.
    WM_PTM_OBJECT_INFO too_deep;
    nest(too_deep, WM_PTM_MAX_OBJECT_DEPTH + 1);
    MEMORY_DATA_DEVICE refused;
    EXPECT_FALSE(too_deep.put_to_data_device(refused));
    // The refusal also marks the device as failed, so it can be noticed from the device as well as
    // from the return value.
    EXPECT_TRUE(refused.failed);

    // The same depth in a stream made by hand: the deepest record of the chain written above
    // (its list count 0 last) given one child.
    WM_PTM_OBJECT_INFO leaf;
    MEMORY_DATA_DEVICE leaf_bytes;
    ASSERT_TRUE(leaf.put_to_data_device(leaf_bytes));
    MEMORY_DATA_DEVICE stream;
    // The child list is the last part of a record, so nothing of the outer records comes after the
    // deepest one. The final four bytes are therefore its child count, and cutting them off lets a
    // 1 and a leaf take their place.
    stream.write_data_block(out.get_data(), out.get_length() - 4);
    stream << (INT_S32)1;
    stream.write_data_block(leaf_bytes.get_data(), leaf_bytes.get_length());
    MEMORY_DATA_DEVICE in(stream.get_data(), stream.get_length());
    WM_PTM_OBJECT_INFO copy;
    EXPECT_FALSE(copy.get_from_data_device(in));
}

TEST_F(Records, PathFieldIsAlwaysTerminated)
{
    STREAM s;
    // The path is a field of fixed size, filled here to its last byte with no terminator. The
    // reader has to put a zero in the last place, which leaves WM_PTM_PATH_SZ - 1 characters, and
    // must still consume the whole field for the slot byte to be read as 255.
    s.text("F").text("font.ttf").bytes(std::string(WM_PTM_PATH_SZ, 'x')).u8(255);
    WM_PTM_FONT_INFO font;
    ASSERT_TRUE(s.read_into(font, 27));
    EXPECT_EQ(std::strlen(font.path), (size_t)WM_PTM_PATH_SZ - 1);
    EXPECT_EQ(font.slot, 255);
}

TEST_F(Records, PointerListsNameByPositionAndShrinkInPlace)
{
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(app.create_new_font(), 1);
    EXPECT_STREQ(app.fonts[0]->name, "Font 1");
    EXPECT_STREQ(app.fonts[2]->name, "Font 3");
    WM_PTM_FONT_INFO* third = app.fonts[2];
    // Deleting the middle entry moves the later pointers down one place and clears the place left
    // free. The records themselves stay where they are, so third remains a valid pointer.
    ASSERT_EQ(app.delete_font(1), 1);
    EXPECT_EQ(app.fonts[1], third);
    EXPECT_EQ(app.fonts[2], nullptr);
    ASSERT_EQ(app.create_new_font(), 1);
    // The name comes from the number of entries, which was 2 again after the deletion. The list
    // now holds two fonts called "Font 3", so default names cannot be relied on to be unique.
    EXPECT_STREQ(app.fonts[2]->name, "Font 3");
    EXPECT_EQ(app.delete_font(3), 0);
    EXPECT_EQ(app.delete_font(-1), 0);
    EXPECT_EQ(app.font_count, 3);

    app.create_new_colour();
    ASSERT_EQ(app.delete_colour(0), 1);
    EXPECT_EQ(app.colour_count, 0);
    // An emptied list keeps its array, with null in the first place, and the next creation starts
    // again from "Colour 1".
    EXPECT_EQ(app.colours[0], nullptr);
    ASSERT_EQ(app.create_new_colour(), 1);
    EXPECT_STREQ(app.colours[0]->name, "Colour 1");
}

TEST_F(Records, AreasAndDialogTemplatesAreDeletedByPosition)
{
    for (int i = 0; i < 3; i++)
    {
        ASSERT_EQ(app.create_new_area(), 1);
        ASSERT_EQ(app.create_new_dialog(), 1);
    }
    ASSERT_EQ(app.areas[2].create_new_page(), 1);
    // Copied as a value, because areas are held in an array of records and the deletion below
    // changes which area stands at a position. Dialogs are held as pointers, so the address of the
    // third can be kept.
    const INT_U32 id = app.areas[2].pages[0].id;
    WM_PTM_DIALOG_INFO* third = app.dialogs[2];
    // One past the last position, and a negative one. Both return 0 and leave the two counts
    // alone.
    for (long bad : {3L, -1L})
    {
        EXPECT_EQ(app.delete_area(bad), 0) << bad;
        EXPECT_EQ(app.delete_dialog(bad), 0) << bad;
    }
    ASSERT_EQ(app.area_count, 3);
    ASSERT_EQ(app.dialog_count, 3);

    ASSERT_EQ(app.delete_area(1), 1);
    ASSERT_EQ(app.area_count, 2);
    EXPECT_STREQ(app.areas[0].name, "Area 1");
    EXPECT_STREQ(app.areas[1].name, "Area 3");
    ASSERT_EQ(app.areas[1].page_count, 1);
    // The third area moved to position 1 together with its page, and the page kept its id.
    EXPECT_EQ(app.areas[1].pages[0].id, id);
    ASSERT_EQ(app.delete_dialog(1), 1);
    ASSERT_EQ(app.dialog_count, 2);
    EXPECT_STREQ(app.dialogs[0]->name, "Dialog 1");
    EXPECT_EQ(app.dialogs[1], third);
    EXPECT_EQ(app.dialogs[2], nullptr);

    ASSERT_EQ(app.delete_area(1), 1);
    ASSERT_EQ(app.delete_area(0), 1);
    EXPECT_EQ(app.area_count, 0);
    EXPECT_EQ(app.delete_area(0), 0);
}

TEST_F(Records, NewPagesGetRisingIdsAndKeepTheirContentWhenMoved)
{
    ASSERT_EQ(app.create_new_area(), 1);
    WM_PTM_AREA_INFO& area = app.areas[0];
    EXPECT_STREQ(area.name, "Area 1");
    ASSERT_EQ(area.create_new_page(), 1);
    area.pages[0].create_new_object(WM_OBJECT_TYPE_BUTTON);
    // Kept for the comparison alone: the next page is added by moving all pages to a new array,
    // after which this address must not be used.
    WM_PTM_PAGE_INFO* before = area.pages;
    INT_U32 first_id = area.pages[0].id;
    ASSERT_EQ(area.create_new_page(), 1);
    EXPECT_NE(area.pages, before);
    EXPECT_GT(area.pages[1].id, first_id);
    EXPECT_STREQ(area.pages[0].name, "Page 1");
    EXPECT_STREQ(area.pages[1].name, "Page 2");
    EXPECT_EQ(area.pages[0].id, first_id);
    ASSERT_EQ(area.pages[0].object_count, 1);

    // A known id makes the generated image name predictable: 255 is written in hex as "ff".
    area.pages[1].id = 255;
    area.pages[1].set_background_from_filename("bg.png");
    ASSERT_EQ(app.image_count, 1);
    EXPECT_STREQ(app.images[0]->name, "Page ff");

    // The copy replaces what the page held. Copying from an empty page therefore leaves no objects
    // and a null array, not the object of the copy before.
    area.pages[1].copy_objects_from(area.pages[0]);
    EXPECT_EQ(area.pages[1].object_count, 1);
    WM_PTM_PAGE_INFO empty;
    area.pages[1].copy_objects_from(empty);
    EXPECT_EQ(area.pages[1].object_count, 0);
    EXPECT_EQ(area.pages[1].objects, nullptr);
}

TEST_F(Records, ObjectArrayCopyAndMove)
{
    WM_PTM_OBJECT_INFO parent;
    parent.create_new_object(WM_OBJECT_TYPE_SCRIPT);
    // The grandchild is added before the later siblings, so the children array has to grow with a
    // non-empty child in it. The checks below show that the child kept its name and its own list.
    parent.children[0].create_new_object(WM_OBJECT_TYPE_IMAGE);
    parent.create_new_object(WM_OBJECT_TYPE_SCRIPT);
    ASSERT_EQ(parent.create_new_object(WM_OBJECT_TYPE_BUTTON), 1);
    ASSERT_EQ(parent.child_count, 3);
    EXPECT_STREQ(parent.children[2].name.get_string(), "Object 3");
    EXPECT_EQ(parent.children[2].type, (INT_U64)WM_OBJECT_TYPE_BUTTON);
    EXPECT_STREQ(parent.children[0].name.get_string(), "Object 1");
    EXPECT_EQ(parent.children[0].child_count, 1);

    WM_PTM_OBJECT_INFO single;
    single.create_new_object(0);
    EXPECT_EQ(single.delete_object(1), 0);
    EXPECT_EQ(single.delete_object(0), 1);
    EXPECT_EQ(single.child_count, 0);

    WM_PTM_OBJECT_INFO styled;
    styled.create_custom_style_set();
    styled.custom_style_set->bg_colour = COLOUR(0xFF010203u);
    styled.set_text("t");
    WM_PTM_OBJECT_INFO copy;
    copy.copy_from(styled);
    ASSERT_NE(copy.custom_style_set, nullptr);
    EXPECT_NE(copy.custom_style_set, styled.custom_style_set);
    // Deleting the source's style set while the copy is still in use shows that the copy owns its
    // own. A shared pointer would make the next line read freed memory.
    styled.delete_custom_style_set();
    EXPECT_EQ((INT_U32)copy.custom_style_set->bg_colour, 0xFF010203u);
    EXPECT_NE(copy.text, styled.text);

    WM_PTM_OBJECT_INFO moved;
    // Taken after the last creation, when the array has its final place. The move hands over the
    // child array itself, so the grandchild's address stays the same and the source is left
    // without children or name, with nothing to free twice.
    WM_PTM_OBJECT_INFO* grandchild = &parent.children[0].children[0];
    moved.move_from(parent.children[0]);
    EXPECT_EQ(&moved.children[0], grandchild);
    EXPECT_EQ(parent.children[0].child_count, 0);
    EXPECT_EQ(parent.children[0].name.length(), 0);
    EXPECT_STREQ(moved.name.get_string(), "Object 1");
}

// A top-level record of a page carrying a named action or callback id.
void add_named(WM_PTM_PAGE_INFO& page, const char* action, INT_U32 action_id, const char* callback,
               INT_U32 callback_id)
{
    page.create_new_object(WM_OBJECT_TYPE_BUTTON);
    // The new record is the last one. The reference holds until the page gets another object,
    // which can move the array; for the same reason the tests below take self after all objects
    // are made.
    WM_PTM_OBJECT_INFO& r = page.objects[page.object_count - 1];
    if (action)
        WM_PTM_OBJECT_INFO::set_id(r.action_name, action, "AID_");
    r.action_id = action_id;
    if (callback)
        WM_PTM_OBJECT_INFO::set_id(r.callback_name, callback, "CID_");
    r.callback_id = callback_id;
}

TEST_F(Records, IdsAreNamedAndNumbered)
{
    char* id = nullptr;
    // The name is put in upper case, its space becomes an underscore, and the prefix goes in
    // front. A name that already has the prefix, in any case, does not get a second one, as
    // "aid_ok" shows.
    WM_PTM_OBJECT_INFO::set_id(id, "next page", "AID_");
    EXPECT_STREQ(id, "AID_NEXT_PAGE");
    delete[] id;
    WM_PTM_OBJECT_INFO::set_id(id, "aid_ok", "AID_");
    EXPECT_STREQ(id, "AID_OK");
    delete[] id;

    { // A shared name takes the other record's number.
        WM_PTM_PAGE_INFO page;
        add_named(page, "next page", 7, nullptr, 0);
        page.create_new_object(0);
        WM_PTM_OBJECT_INFO& self = page.objects[1];
        // "Next Page" and "next page" both become AID_NEXT_PAGE, so the two records share the
        // number 7. An empty callback name gives a null name and the number 0.
        self.set_ids("Next Page", "", &page);
        EXPECT_EQ(self.action_id, 7u);
        EXPECT_EQ(self.callback_name, nullptr);
        EXPECT_EQ(self.callback_id, 0u);
    }
    { // Free numbers after those in use; the callback never repeats the action number.
        WM_PTM_PAGE_INFO page;
        add_named(page, "x", 1, "y", 2);
        page.create_new_object(0);
        WM_PTM_OBJECT_INFO& self = page.objects[1];
        self.set_ids("A", "B", &page);
        // New numbers are the lowest free ones from 1. With 1 and 2 taken, the action gets 3, and
        // that counts as taken when the callback is numbered, which gives 4.
        EXPECT_EQ(self.action_id, 3u);
        EXPECT_EQ(self.callback_id, 4u);
    }
    { // Both names carry one number elsewhere: the action keeps it, the callback gets its own.
        WM_PTM_PAGE_INFO page;
        add_named(page, "a", 5, nullptr, 0);
        add_named(page, nullptr, 0, "b", 5);
        page.create_new_object(0);
        WM_PTM_OBJECT_INFO& self = page.objects[2];
        self.set_ids("A", "B", &page);
        EXPECT_EQ(self.action_id, 5u);
        // The callback would have inherited 5, but the action has just taken it, so the callback
        // falls back to the lowest free number, 1.
        EXPECT_EQ(self.callback_id, 1u);
    }
    { // A number without a name does not block it.
        WM_PTM_PAGE_INFO page;
        add_named(page, nullptr, 1, nullptr, 0);
        page.create_new_object(0);
        page.objects[1].set_ids("A", "", &page);
        EXPECT_EQ(page.objects[1].action_id, 1u);
    }
    { // Without a page: action 1, and the callback takes the next number, not the same one.
        WM_PTM_OBJECT_INFO alone;
        alone.set_ids("A", "B", static_cast<WM_PTM_PAGE_INFO*>(nullptr));
        EXPECT_EQ(alone.action_id, 1u);
        EXPECT_EQ(alone.callback_id, 2u);
        // Empty names clear what the call before had set, number and name alike.
        alone.set_ids("", "", static_cast<WM_PTM_PAGE_INFO*>(nullptr));
        EXPECT_EQ(alone.action_id, 0u);
        EXPECT_EQ(alone.action_name, nullptr);
    }
    { // Over dialog templates: a number used in any template is skipped.
        WM_PTM_DIALOG_INFO first, second;
        first.create_new_object(0);
        WM_PTM_OBJECT_INFO::set_id(first.objects[0].action_name, "p", "AID_");
        first.objects[0].action_id = 2;
        second.create_new_object(0);
        WM_PTM_OBJECT_INFO::set_id(second.objects[0].action_name, "q", "AID_");
        second.objects[0].action_id = 1;
        WM_PTM_DIALOG_INFO* templates[] = {&first, &second};
        WM_PTM_OBJECT_INFO fresh;
        // The lower number stands in the second template, so a search that settled on 1 after
        // looking through the first would clash. With 2 and 1 both taken, the result is 3.
        fresh.set_ids("r", "", templates, 2);
        EXPECT_EQ(fresh.action_id, 3u);
    }
}

TEST_F(Records, LookForIdSkipsOnlyTheGivenRecordAndUnnamedMatchesHideNothing)
{
    WM_PTM_OBJECT_INFO root;
    root.action_id = 5;
    WM_PTM_OBJECT_INFO::set_id(root.action_name, "self", "AID_");
    root.create_new_object(0);
    root.children[0].action_id = 5;
    WM_PTM_OBJECT_INFO::set_id(root.children[0].action_name, "child", "AID_");
    // The record passed as the second argument is left out of the search, but its children are
    // not: the child with the same number is still found.
    EXPECT_STREQ(root.look_for_id(5u, &root), "AID_CHILD");
    WM_PTM_OBJECT_INFO lone;
    lone.action_id = 5;
    WM_PTM_OBJECT_INFO::set_id(lone.action_name, "self", "AID_");
    EXPECT_EQ(lone.look_for_id(5u, &lone), nullptr);

    // A record whose number matches without a name does not hide its named child.
    WM_PTM_OBJECT_INFO unnamed;
    unnamed.action_id = 9;
    unnamed.create_new_object(0);
    unnamed.children[0].callback_id = 9;
    WM_PTM_OBJECT_INFO::set_id(unnamed.children[0].callback_name, "deep", "CID_");
    EXPECT_STREQ(unnamed.look_for_id(9u, nullptr), "CID_DEEP");
    EXPECT_EQ(unnamed.look_for_id("CID_DEEP", nullptr), 9u);
    // A null name matches nothing and gives 0, the number that stands for no id.
    EXPECT_EQ(unnamed.look_for_id(static_cast<const char*>(nullptr), nullptr), 0u);
}

TEST_F(Records, ApplicationRecordRoundTripsInSwappedOrder)
{
    app.set_name("Swapped");
    app.width = 1024;
    app.menu_effect_info.open_delay = 1234;
    app.create_new_constant();
    app.constants[0]->value = PARAMETER(42, 0, 100);
    app.create_new_area();
    app.areas[0].create_new_page();
    MEMORY_DATA_DEVICE out;
    // The byte order is a setting of the device and is not recorded in the stream, so the reader
    // below must be given the same value before it reads.
    out.swap = true;
    ASSERT_TRUE(app.put_to_data_device(out));
    WM_PAGE_TOOL_MANAGER::file_version = WM_PTM_FILE_VERSION;
    MEMORY_DATA_DEVICE in(out.get_data(), out.get_length());
    in.swap = true;
    WM_PTM_APP_INFO copy;
    ASSERT_TRUE(copy.get_from_data_device(in));
    EXPECT_EQ(in.get_remaining(), 0);
    EXPECT_STREQ(copy.name, "Swapped");
    EXPECT_EQ(copy.width, 1024);
    EXPECT_EQ(copy.menu_effect_info.open_delay, 1234u);
    ASSERT_EQ(copy.constant_count, 1);
    EXPECT_EQ(copy.constants[0]->value.get_long(copy.constants[0]->value.value), 42);
    ASSERT_EQ(copy.area_count, 1);
    EXPECT_EQ(copy.areas[0].pages[0].id, app.areas[0].pages[0].id);

    // The one 64-bit value, an object's type, is reversed as eight bytes: right after the skip
    // byte stand the native bytes of the type in reverse order.
    WM_PTM_OBJECT_INFO object;
    object.type = 0x0102030405060708ULL;
    MEMORY_DATA_DEVICE typed;
    typed.swap = true;
    ASSERT_TRUE(object.put_to_data_device(typed));
    INT_U8 native[8];
    // Comparing with the bytes as they lie in memory keeps the test independent of the machine's
    // own order. On a little-endian machine the stream holds 01 to 08 in rising order; reversing
    // the two 32-bit halves separately would start with 05 and fail at the first byte.
    std::memcpy(native, &object.type, 8);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(typed.get_data()[1 + i], native[7 - i]) << i;
    MEMORY_DATA_DEVICE typed_in(typed.get_data(), typed.get_length());
    typed_in.swap = true;
    WM_PTM_OBJECT_INFO typed_copy;
    ASSERT_TRUE(typed_copy.get_from_data_device(typed_in));
    EXPECT_EQ(typed_copy.type, 0x0102030405060708ULL);
}

} // namespace
