// Tests of the font table: built-in slots, loading rules, the glyph cache,
// soft failure on unreadable font files, and start-up and shutdown.
#include "font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "folder.h"
#include "image.h"
#include "test_env.h"

namespace {

// Fixture that gives each test a freshly started font system with the built-in fonts loaded. The
// slots, the glyph cache and the switches use_t2k and preload_fonts are shared by the whole
// program, so a test can free slots, load fonts or flip a switch without the next one seeing it.
// Most tests work on slot 10, which start-up fills with BabelSans.ttf.
class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous test leaves the system running, so it is shut down here first. The switches
        // are set before start-up because preload_fonts takes effect there.
        IMAGE::shutdown_font_system();
        use_t2k = 0;
        preload_fonts = 1;
        IMAGE::startup_font_system();
    }
    // Some tests turn use_t2k on, which changes how a free slot is chosen. Clearing it here keeps
    // that from reaching tests outside this fixture.
    void TearDown() override { use_t2k = 0; }
};

TEST_F(FontTest, StartupLoadsTheFreeFontsIntoTheirSlots)
{
    ASSERT_TRUE(IMAGE::is_font_system_setup());
    EXPECT_STREQ(IMAGE::get_font_name(10), "Babel Sans");
    // The id is printed through int because a signed byte would come out as a character.
    for (INT_S8 id : {7, 8, 9, 10, 19, 20, 21, 22})
        EXPECT_TRUE(IMAGE::is_font_valid(id)) << int(id);
    // Slots without a free font stay empty.
    for (INT_S8 id : {0, 6, 11, 18})
        EXPECT_FALSE(IMAGE::is_font_valid(id)) << int(id);
    // Built-in slots run from 0 to 22, so 23 is the first index past them and -1 lies below the
    // table. Both must answer false.
    EXPECT_FALSE(IMAGE::is_font_valid(23));
    EXPECT_FALSE(IMAGE::is_font_valid(-1));
    // An empty slot has a null name, not an empty string, so callers have to check before printing
    // it.
    EXPECT_EQ(IMAGE::get_font_name(0), nullptr);
}

TEST_F(FontTest, BuiltInTableRows)
{
    EXPECT_STREQ(IMAGE::get_font_info_name(10), "Babel Sans");
    EXPECT_STREQ(IMAGE::get_font_info_filename(10), "BabelSans.ttf");
    // Row 22 is the last built-in one. An index just past the table or below it gives null.
    EXPECT_STREQ(IMAGE::get_font_info_name(22), "Libertine Regular");
    EXPECT_EQ(IMAGE::get_font_info_name(23), nullptr);
    EXPECT_EQ(IMAGE::get_font_info_filename(-1), nullptr);
}

TEST_F(FontTest, LoadRefusals)
{
    // Each row must come back as -1. Slot 10 is already filled by start-up, while slot 0 is empty
    // and so fails for its missing file.
    struct Case
    {
        const char* file;
        INT_S8 index;
    } const cases[] = {
        {"BabelSans.ttf", 10},      // occupied
        {"BabelSans-Bold.ttf", 10}, // another built-in file name
        {"babelsans.ttf", 10},      // names compare exactly
        {"BabelSans.ttf", -2},      // negative other than -1
        {"Missing.ttf", -1},        // no such file
        {"Achafexp.ttf", 0},        // built-in name, file not shipped
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IMAGE::load_font(c.file, "x", c.index, nullptr), -1)
            << (c.file ? c.file : "null");
}

TEST_F(FontTest, LoadsFromTheBytesOfAFile)
{
    FOLDER fonts("$FONTDATA");
    std::string bytes;
    ASSERT_TRUE(velk_test::read_file(std::string(fonts.get_location()) + "/BabelSans.ttf", bytes));
    // With slot 10 emptied, the wrong file name is the one thing left that can make the next load
    // fail.
    IMAGE::free_font(10);
    const INT_U8* data = reinterpret_cast<const INT_U8*>(bytes.data());
    const INT_S32 size = (INT_S32)bytes.size();
    // The same rules as from a folder: a built-in slot takes only its own file name.
    EXPECT_EQ(IMAGE::load_font_from_memory(data, size, "BabelSans-Bold.ttf", "x", 10), -1);
    ASSERT_EQ(IMAGE::load_font_from_memory(data, size, "BabelSans.ttf", "Babel Sans", 10), 10);
    EXPECT_EQ(IMAGE::load_font_from_memory(data, size, "BabelSans.ttf", "x", 10), -1); // taken
    // The caller's bytes may go: the font keeps its own copy.
    std::string().swap(bytes);
    // Swapping with a temporary destroyed the buffer, so data now points at freed memory.
    // Measuring text needs glyph data, which has to come from the font's own copy.
    IMAGE image;
    EXPECT_GT(image.get_string_width(10, 20, 20, "Hello", -1, 0), 0);
    // Bytes that are not a font are refused and leave the slot free.
    const INT_U8 junk[16] = {1, 2, 3};
    // The slot is emptied again so that the refusal below comes from the junk bytes and not from
    // an occupied slot.
    IMAGE::free_font(10);
    EXPECT_EQ(IMAGE::load_font_from_memory(junk, sizeof junk, "BabelSans.ttf", "x", 10), -1);
    EXPECT_FALSE(IMAGE::is_font_valid(10));
}

TEST_F(FontTest, LoadsFromPiecesOfAFileAsFromItsBytes)
{
    FOLDER fonts("$FONTDATA");
    std::string bytes;
    ASSERT_TRUE(velk_test::read_file(std::string(fonts.get_location()) + "/BabelSans.ttf", bytes));
    // The cuts are at 1000 and at half the size. More than 3000 bytes puts the second cut at 1500
    // or later, so all three pieces are non-empty.
    ASSERT_GT(bytes.size(), 3000u);
    // The font in three pieces, stored out of order between other bytes, as a package's blocks
    // may lie: [junk][third][junk][first][second][junk].
    const size_t a = 1000, b = bytes.size() / 2;
    const std::string junk(37, 'j');
    std::string stored = junk;
    // Each offset is taken just before its piece is appended. The third piece therefore starts at
    // 37, right after the first run of junk.
    const INT_U32 third_at = INT_U32(stored.size());
    stored += bytes.substr(b) + junk;
    const INT_U32 first_at = INT_U32(stored.size());
    stored += bytes.substr(0, a);
    const INT_U32 second_at = INT_U32(stored.size());
    stored += bytes.substr(a, b - a) + junk;
    const std::string dir = velk_test::make_scratch_subdir("font-pieces");
    ASSERT_TRUE(velk_test::write_file(dir + "/stored.bin", stored));
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    // Pairs of offset and length, listed in the order of the font and not of the stored file. The
    // lengths a, b - a and size - b add up to the whole font.
    const std::vector<std::pair<INT_U32, INT_U32>> pieces = {
        {first_at, INT_U32(a)}, {second_at, INT_U32(b - a)}, {third_at, INT_U32(bytes.size() - b)}};

    // Both images go through the same drawing steps, so a difference in their pixels can only come
    // from the way the font was loaded.
    auto render = [](IMAGE& image) {
        image.reset(300, 40);
        image.clear(COLOUR_BLACK, 1);
        image.font_id = 10;
        image.font_x_sz = image.font_y_sz = 20;
        image.draw_string(2, 2, COLOUR_WHITE, COLOUR_INVISIBLE, "Hello, pieces 0123 Qy");
    };
    // Start-up filled slot 10 from the folder. It is freed so that the reference picture is drawn
    // with the font loaded from memory.
    IMAGE::free_font(10);
    const INT_U8* data = reinterpret_cast<const INT_U8*>(bytes.data());
    ASSERT_EQ(IMAGE::load_font_from_memory(data, (INT_S32)bytes.size(), "BabelSans.ttf", "m", 10),
              10);
    IMAGE from_memory, from_pieces;
    render(from_memory);
    // The reference is already drawn into its own image, so its pixels outlive the font and the
    // slot can be used for the pieces.
    IMAGE::free_font(10);
    ASSERT_EQ(IMAGE::load_font_from_pieces(folder, "stored.bin", 0, pieces, "BabelSans.ttf",
                                           "Babel Sans", 10),
              10);
    EXPECT_STREQ(IMAGE::get_font_name(10), "Babel Sans");
    render(from_pieces);
    // Two blank pictures would also compare equal, so some text must be visible first. The mask
    // leaves out the top byte, so a black background pixel counts as unlit whatever that byte
    // holds.
    size_t lit = 0;
    for (INT_S32 i = 0; i < from_memory.pitch * from_memory.height; ++i)
        lit += (from_memory.pixels[i].colour & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 100u);
    EXPECT_EQ(std::memcmp(from_memory.pixels, from_pieces.pixels,
                          sizeof(COLOUR) * size_t(from_memory.pitch) * from_memory.height),
              0);
    EXPECT_EQ(
        IMAGE::load_font_from_pieces(folder, "stored.bin", 0, pieces, "BabelSans.ttf", "x", 10),
        -1); // taken
    // Fonts of the same file share one handle on it; freeing one leaves the other readable.
    const INT_S8 other =
        IMAGE::load_font_from_pieces(folder, "stored.bin", 0, pieces, "BabelSans.ttf", "again", -1);
    // An index of -1 asks for a free slot above the built-in ones, so the answer is 23 or higher.
    ASSERT_GE(other, 23);
    // Slot 10 goes before the other font has drawn anything, so the glyphs below must still be
    // read through the shared handle.
    IMAGE::free_font(10);
    IMAGE again;
    again.reset(300, 40);
    again.clear(COLOUR_BLACK, 1);
    again.font_id = other;
    again.font_x_sz = again.font_y_sz = 20;
    again.draw_string(2, 2, COLOUR_WHITE, COLOUR_INVISIBLE, "Hello, pieces 0123 Qy");
    EXPECT_EQ(std::memcmp(from_memory.pixels, again.pixels,
                          sizeof(COLOUR) * size_t(from_memory.pitch) * from_memory.height),
              0);
    IMAGE::free_font(other);

    // Pieces that are not a font, a missing file and no pieces leave the slot free.
    IMAGE::free_font(10);
    // In order: 37 bytes of pure junk, real pieces in the wrong order with the middle one left
    // out, a file that does not exist, and an empty list.
    const struct
    {
        const char* file;
        std::vector<std::pair<INT_U32, INT_U32>> pieces;
    } refused[] = {
        {"stored.bin", {{0, 37}}},
        {"stored.bin", {{third_at, INT_U32(bytes.size() - b)}, {first_at, INT_U32(a)}}},
        {"missing.bin", pieces},
        {"stored.bin", {}},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(
            IMAGE::load_font_from_pieces(folder, c.file, 0, c.pieces, "BabelSans.ttf", "x", 10),
            -1);
        // The slot must be free after each row, or the next row would be refused for being taken
        // and prove nothing.
        EXPECT_FALSE(IMAGE::is_font_valid(10));
    }
}

TEST_F(FontTest, NextFreeSlotIsReusedUnlessAppending)
{
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", "Extra", -1, nullptr), 23);
    EXPECT_STREQ(IMAGE::get_font_name(23), "Extra");
    IMAGE::free_font(23);
    EXPECT_FALSE(IMAGE::is_font_valid(23));
    // Without a display name the font takes its file name as its name.
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", nullptr, -1, nullptr), 23);
    EXPECT_STREQ(IMAGE::get_font_name(23), "BabelSans.ttf");
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", nullptr, -1, nullptr), 24);
    IMAGE::free_font(23);
    // Slot 24 is still loaded, so this fills the gap at 23 instead of going on to 25.
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", nullptr, -1, nullptr), 23);
    IMAGE::free_font(23);
    // With use_t2k on, -1 appends after the highest slot in use. Slot 23 is free again and 24 is
    // taken, yet the font lands in 25.
    use_t2k = 1;
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", nullptr, -1, nullptr), 25);
}

TEST_F(FontTest, SlotIdsStayWithinASignedByte)
{
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", nullptr, 127, nullptr), 127);
    // Slot 127 is the highest a signed byte can hold. Appending after it would need 128, so the
    // load is refused instead of wrapping to a negative id, even though lower slots are free.
    use_t2k = 1;
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", nullptr, -1, nullptr), -1);
}

TEST_F(FontTest, LongDisplayNameIsCut)
{
    const std::string name(200, 'n');
    ASSERT_EQ(IMAGE::load_font("BabelSans.ttf", name.c_str(), -1, nullptr), 23);
    // A name that is too long still loads: the first 127 of the 200 characters are kept.
    EXPECT_EQ(std::string(IMAGE::get_font_name(23)), name.substr(0, 127));
}

TEST_F(FontTest, UnreadableFontFileIsRefusedWithoutEndingTheProgram)
{
    const std::string dir = velk_test::make_scratch_subdir("bad_fonts");
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. Four escaped bytes and seven letters make 11.
    ASSERT_TRUE(velk_test::write_file(dir + "/broken.ttf", std::string("\0\1\0\0garbage", 11)));
    ASSERT_TRUE(velk_test::write_file(dir + "/empty.ttf", ""));
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    EXPECT_EQ(IMAGE::load_font("broken.ttf", nullptr, -1, &folder), -1);
    // A fixed slot is named here so that the test can check that the failed load left it empty.
    EXPECT_EQ(IMAGE::load_font("empty.ttf", nullptr, 40, &folder), -1);
    EXPECT_FALSE(IMAGE::is_font_valid(40));
}

TEST_F(FontTest, GlyphsAreCachedPerCodeAndSize)
{
    // The render count keeps running across tests, so checks are made against its value at the
    // start. One more means a glyph was drawn, and no change means it came from the cache.
    const INT_U32 before = get_font_render_count();
    const IMAGE_FONT_GLYPH* a21 = get_font_glyph(10, 'A', 21, 21);
    ASSERT_NE(a21, nullptr);
    EXPECT_GT(a21->advance, 0);
    EXPECT_GT(a21->width, 0);
    EXPECT_GT(a21->rows, 0);
    EXPECT_EQ(a21->x_sz, 21);
    EXPECT_EQ(get_font_render_count(), before + 1);
    get_font_glyph(10, 'A', 21, 21);
    EXPECT_EQ(get_font_render_count(), before + 1);
    const IMAGE_FONT_GLYPH* a29 = get_font_glyph(10, 'A', 29, 29);
    // The first glyph is read again after a second one was cached, so adding an entry must leave
    // earlier pointers usable.
    EXPECT_GT(a29->rows, a21->rows);
    EXPECT_EQ(get_font_render_count(), before + 2);
    // Both sizes stay cached: alternating sizes renders nothing more.
    for (int k = 0; k < 3; k++)
    {
        get_font_glyph(10, 'A', 21, 21);
        get_font_glyph(10, 'A', 29, 29);
    }
    // Wide characters are cached as well.
    get_font_glyph(10, 0x03B1, 21, 21);
    get_font_glyph(10, 0x03B1, 21, 21);
    EXPECT_EQ(get_font_render_count(), before + 3);
    EXPECT_EQ(get_font_glyph(0, 'A', 21, 21), nullptr);
}

TEST_F(FontTest, GlyphCacheIsBoundedPerFont)
{
    ASSERT_NE(get_font_glyph(10, 'A', 15, 15), nullptr);
    // This asks for 0x1200, or 4608, different codes, which is more than one font's cache holds.
    for (INT_U32 code = 0x100; code < 0x1300; code++)
        ASSERT_NE(get_font_glyph(10, code, 8, 8), nullptr);
    // The cache started over on the way, so 'A' is rendered again.
    const INT_U32 before = get_font_render_count();
    // The glyph is looked up again instead of using the pointer from before the loop, since its
    // entry was dropped when the cache started over.
    const IMAGE_FONT_GLYPH* glyph = get_font_glyph(10, 'A', 15, 15);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->x_sz, 15);
    EXPECT_EQ(get_font_render_count(), before + 1);
}

// The face keeps the size it was set to last, and a size already set is not set again: glyphs
// asked for at sizes that take turns (through the cache and through render_glyph directly) must
// come out as each alone in a fresh font system.
TEST_F(FontTest, GlyphsOfSizesTakingTurnsMatchFreshRenders)
{
    struct ASK
    {
        INT_U32 code;
        INT_S16 size;
    } const asks[] = {{'A', 15}, {'B', 29}, {'C', 15}, {'D', 15}, {'g', 21}, {'C', 29}, {'h', 29}};
    // Copies the bitmap and the main measures out of the glyph, because the cache that owns it is
    // gone after the shutdowns below.
    auto bytes_of = [](const IMAGE_FONT_GLYPH& glyph) {
        std::vector<INT_U8> bytes(glyph.bitmap, glyph.bitmap + glyph.rows * glyph.pitch);
        bytes.push_back((INT_U8)glyph.rows);
        bytes.push_back((INT_U8)glyph.width);
        bytes.push_back((INT_U8)glyph.advance);
        bytes.push_back((INT_U8)glyph.top);
        return bytes;
    };
    std::vector<std::vector<INT_U8>> in_turn;
    for (const ASK& ask : asks)
    {
        // A direct render at another size between the cached ones.
        IMAGE_FONT_GLYPH direct;
        memset(&direct, 0, sizeof direct);
        ASSERT_TRUE(render_glyph(&direct, 'W', 10, 40, 40));
        // A glyph rendered directly belongs to the caller, who frees its bitmap. One from
        // get_font_glyph belongs to the cache and must not be freed here.
        free(direct.bitmap);
        const IMAGE_FONT_GLYPH* glyph = get_font_glyph(10, ask.code, ask.size, ask.size);
        ASSERT_NE(glyph, nullptr);
        in_turn.push_back(bytes_of(*glyph));
    }
    for (size_t i = 0; i < sizeof asks / sizeof asks[0]; ++i)
    {
        // A restart loads the face anew, so the size asked for is the first one set on it and no
        // earlier size can have an influence.
        IMAGE::shutdown_font_system();
        IMAGE::startup_font_system();
        const IMAGE_FONT_GLYPH* glyph =
            get_font_glyph(10, asks[i].code, asks[i].size, asks[i].size);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(bytes_of(*glyph), in_turn[i]) << i;
    }
}

TEST_F(FontTest, RenderGlyphRecordFollowsTheRequestedSize)
{
    IMAGE_FONT_GLYPH glyph;
    memset(&glyph, 0, sizeof glyph);
    ASSERT_TRUE(render_glyph(&glyph, 'g', 10, 21, 21));
    // The row count is saved because the second render writes into the same record. The bitmap is
    // freed once, after both renders.
    const INT_S16 rows21 = glyph.rows;
    EXPECT_LT(glyph.face_descender, 0);
    EXPECT_GT(glyph.face_height, 0);
    ASSERT_TRUE(render_glyph(&glyph, 'g', 10, 29, 29));
    EXPECT_GT(glyph.rows, rows21);
    EXPECT_EQ(glyph.y_sz, 29);
    free(glyph.bitmap);
}

TEST_F(FontTest, DegenerateSizesGiveEmptyOrTinyGlyphs)
{
    struct Case
    {
        INT_S16 w, h;
    } const cases[] = {{0, 0}, {0, 5}, {5, 0}, {-3, -3}, {30000, 30000}};
    for (const Case& c : cases)
    {
        const IMAGE_FONT_GLYPH* glyph = get_font_glyph(10, 'W', c.w, c.h);
        ASSERT_NE(glyph, nullptr);
        // Even zero, negative and huge sizes give a glyph with a bitmap, so drawing code gets
        // something it can read. The row limit keeps a request for 30000 from allocating a picture
        // of that height.
        EXPECT_NE(glyph->bitmap, nullptr);
        EXPECT_LE(glyph->rows, 2048);
    }
}

TEST_F(FontTest, ShutdownIsIdempotentAndTheSystemRestarts)
{
    IMAGE::shutdown_font_system();
    EXPECT_FALSE(IMAGE::is_font_system_setup());
    EXPECT_FALSE(IMAGE::is_font_valid(10));
    // Loading while the system is down is refused and does not start it again.
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", nullptr, 10, nullptr), -1);
    IMAGE::shutdown_font_system();
    IMAGE::startup_font_system();
    EXPECT_TRUE(IMAGE::is_font_valid(10));
}

TEST_F(FontTest, WithoutPreloadTheTableStartsEmpty)
{
    // SetUp has already started the system with preloading, so it has to go down before the
    // changed switch can count.
    IMAGE::shutdown_font_system();
    preload_fonts = 0;
    IMAGE::startup_font_system();
    EXPECT_FALSE(IMAGE::is_font_valid(10));
    // The first load with -1 creates the reserved slots and lands above them.
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", nullptr, -1, nullptr), 23);
    // Slot 22 now exists but is empty. Reserved slots can still be filled later by index with
    // their own file, as slot 10 is next.
    EXPECT_FALSE(IMAGE::is_font_valid(22));
    EXPECT_EQ(IMAGE::load_font("BabelSans.ttf", "Babel Sans", 10, nullptr), 10);
}

} // namespace
