// Style sets: defaults, copying with shared skin boxes, state images, gaps, rescaling; the ".ss"
// settings-file form (keys, old keys, required keys, relative image folders) and the stream record
// in every version, with damaged records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config_file.h"
#include "data_file.h"
#include "folder.h"
#include "font.h"
#include "image.h"
#include "image_box.h"
#include "record_bytes.h"
#include "test_env.h"
#include "wm_style_set.h"

namespace {

// A set with every field away from its default.
void fill_sample(WM_STYLE_SET& s)
{
    // The lengths of the name (5) and of the image base name (9) are built into the offsets of
    // DamagedRecordsFailCleanly, such as 8 + 9 for the name's length word. Changing either text
    // means changing those too.
    s.set_name("panel");
    s.set_image_base_string("none_such");
    std::strcpy(s.image_path, "$APP");
    s.shading_type = SCROBJ_SHADING_OUTLINED_DOUBLE;
    COLOUR* colours[15] = {&s.fg_colour,
                           &s.bg_colour,
                           &s.fading_colour,
                           &s.highlight_colour,
                           &s.highlight_text_colour,
                           &s.active_colour,
                           &s.active_text_colour,
                           &s.shading_base_colour,
                           &s.mouse_over_colour,
                           &s.mouse_over_text_colour,
                           &s.flashing_colour,
                           &s.flashing_text_colour,
                           &s.disabled_colour,
                           &s.disabled_text_colour,
                           &s.underline_colour};
    // Each colour gets a value of its own, from FF010203 for the first to FF0F1E2D for the last,
    // so two fields exchanged on the way through a file or record show up as a difference.
    for (int i = 0; i < 15; ++i)
        *colours[i] = COLOUR(0xFF000000u | (INT_U32)(0x010203 * (i + 1)));
    s.visible = 0;
    s.ssf = ssf_draw_border | ssf_wrap_text | ssf_reflect_text | ssf_top_align_text;
    s.ssef = ssef_left_arrow | ssef_grid_underline_y_spacing | ssef_pb_vertical;
    s.sssf = sssf_retain_width | sssf_retain_y_font_size;
    s.shading_flags = 0x1234;
    s.font_id = 7;
    s.font_x_sz = 13;
    s.font_y_sz = 14;
    s.border_left_gap = 1;
    s.border_right_gap = 2;
    s.border_top_gap = 3;
    s.border_bottom_gap = 4;
    s.cell_left_gap = 5;
    s.cell_right_gap = 6;
    s.cell_top_gap = 7;
    s.cell_bottom_gap = -1;
    s.x_spacing = 9;
    s.y_spacing = 10;
    s.scrollbar_button_width = 11;
    s.scrollbar_slider_width = 12;
    s.grid_scrollbar_width = 13;
    s.grid_two_tone_value = -14;
}

// The stream record of a set (written from a copy, so that a const set can be given).
std::string record_of(const WM_STYLE_SET& style)
{
    WM_STYLE_SET copy;
    copy = style;
    MEMORY_DATA_DEVICE device;
    EXPECT_TRUE(copy.put_to_data_device(device));
    return velk_test::bytes_of(device);
}

// Two sets hold the same when their stream records are the same bytes. The record carries every
// field, as the hand-made record in StyleSetStream.EveryFieldHasItsPlaceInTheRecord pins, so this
// keeps no list of fields of its own that could miss one the record misses too.
void expect_same(const WM_STYLE_SET& a, const WM_STYLE_SET& b)
{
    // The record holds no cached images, so equal bytes say nothing about runtime_image_cache.
    // Tests that care about the boxes look at them separately.
    EXPECT_TRUE(velk_test::same_bytes(record_of(a), record_of(b)));
}

INT_S32 record_length(WM_STYLE_SET& s)
{
    MEMORY_DATA_DEVICE device;
    EXPECT_TRUE(s.put_to_data_device(device));
    return device.get_length();
}

// A fixture folder of its own per test, with a helper to write PNG files into it.
class StyleSetFolder : public ::testing::Test
{
protected:
    FOLDER folder;
    // The folder's location in the text form FOLDER gives out, used for image_path. dir is the
    // plain disk path of the same place, for the helpers that work without a FOLDER. Neither
    // follows when a test moves folder elsewhere.
    char path[FOLDER::LOCATION_SIZE] = {0};
    std::string dir;

    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name together make the folder name, so files of one test are not found by
        // another that uses the same file names.
        dir = velk_test::make_scratch_subdir(std::string("ss_") + info->test_suite_name() + "_" +
                                             info->name());
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
        folder.get(path);
        // The switch is a static and one test turns it off for a while; setting it here gives each
        // test of this fixture the same start.
        WM_STYLE_SET::cache_ibox_data = 1;
    }

    // Writes a 4 x 4 image of a single colour, so that a test can tell which file a box came from
    // by looking at one pixel. It writes wherever folder stands at the time. A failing ASSERT
    // leaves only this helper, and the calling test goes on.
    void write_png(const std::string& name, COLOUR colour)
    {
        IMAGE image;
        image.reset(4, 4);
        image.clear(colour, 1);
        DATA_FILE* file = folder.open_data_file((name + ".png").c_str(), FILE_MODE_WRITE, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(image.save_png(file), 1);
        FOLDER::close(file);
    }

    void write_text(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(velk_test::write_file(dir + "/" + name, text));
    }
};

} // namespace

// ---- The record and its queries ---------------------------------------------------------------

TEST(StyleSet, NewSetHasItsDefaults)
{
    WM_STYLE_SET s;
    EXPECT_EQ(s.fg_colour.colour, COLOUR_WHITE.colour);
    EXPECT_EQ(s.bg_colour.colour, COLOUR_BLACK.colour);
    EXPECT_EQ(s.underline_colour.colour, 0u);
    EXPECT_EQ(s.shading_type, SCROBJ_SHADING_DEFAULT);
    // 5 is ssf_draw_border (1) plus ssf_outstanding_border (4), the two ssf keys that a fresh set
    // writes as 1 in FreshSetWritesEveryKeyWithItsDefaultValue.
    EXPECT_EQ(s.ssf, 5u);
    EXPECT_EQ(s.ssef, 0u);
    // Bit 0, sssf_retain_width, is clear and bit 1, sssf_retain_left_border, is set: by default an
    // object may change its width while its left gap stays.
    EXPECT_EQ(s.sssf, 0xEE);
    EXPECT_EQ(s.shading_flags, 0xFF);
    EXPECT_EQ(s.font_id, -1);
    EXPECT_EQ(s.font_x_sz, -1);
    EXPECT_EQ(s.font_y_sz, -1);
    EXPECT_EQ(s.border_left_gap, -1);
    EXPECT_EQ(s.cell_bottom_gap, -1);
    EXPECT_EQ(s.x_spacing, 1);
    EXPECT_EQ(s.y_spacing, 1);
    EXPECT_EQ(s.scrollbar_button_width, 15);
    EXPECT_EQ(s.scrollbar_slider_width, 10);
    EXPECT_EQ(s.grid_scrollbar_width, 15);
    EXPECT_EQ(s.grid_two_tone_value, 20);
    EXPECT_EQ(s.name, nullptr);
    EXPECT_EQ(s.image_filename, nullptr);
    EXPECT_EQ(s.get_image_cache_loaded(), 0);
    for (IMAGE_BOX* box : s.runtime_image_cache)
        EXPECT_EQ(box, nullptr);
}

TEST(StyleSet, ClearKeepsTextsAndEmptyTextsLeaveNone)
{
    WM_STYLE_SET s;
    fill_sample(s);
    // clear() resets the settings to their defaults but leaves both texts, so a caller that wants
    // them gone has to unset them through the setters.
    s.clear();
    EXPECT_STREQ(s.name, "panel");
    EXPECT_STREQ(s.image_filename, "none_such");
    EXPECT_EQ(s.ssf, 5u);
    EXPECT_EQ(s.font_id, -1);
    s.set_name("");
    EXPECT_EQ(s.name, nullptr);
    s.set_name("x");
    s.set_name(nullptr);
    EXPECT_EQ(s.name, nullptr);
    // A set's own text given back to it survives.
    s.set_image_base_string(s.image_filename);
    EXPECT_STREQ(s.image_filename, "none_such");
}

TEST(StyleSet, GapsAndTextFlags)
{
    WM_STYLE_SET s;
    s.shading_type = SCROBJ_SHADING_SINGLE;
    // The gap is the border gap plus the thickness of the shading. A border gap left at -1 counts
    // as 1 here, so a single line gives 1 + 1 = 2; below, 3 + 1 = 4 and, with the outlined
    // triple's thickness of 4, 3 + 4 = 7.
    EXPECT_EQ(s.get_object_y_gap(), 2);
    s.border_left_gap = 3;
    EXPECT_EQ(s.get_object_x_gap(), 4);
    s.shading_type = SCROBJ_SHADING_OUTLINED_TRIPLE;
    EXPECT_EQ(s.get_object_x_gap(), 7);

    IMAGE untouched;
    EXPECT_EQ(s.get_string_length(untouched, nullptr), 0);
    // A null text returns 0 before anything is done to the image, which keeps its width of 0.
    EXPECT_EQ(untouched.width, 0);

    s.ssf = ssf_shadow_text | ssf_right_justify_text | ssf_reflect_text | ssf_draw_border;
    // ssf_draw_border is no text flag and drops out of the result, while the three text flags are
    // translated one by one.
    EXPECT_EQ(s.get_text_drawing_flags(),
              IMAGE_TEXT_SHADOW | IMAGE_TEXT_RIGHT_JUSTIFY | IMAGE_TEXT_REFLECT);
    s.ssf = ssf_top_align_text | ssf_bottom_align_text | ssf_chiseled_text | ssf_inset_text |
            ssf_left_justify_text;
    // Opposite alignments are both passed on; no choice between top and bottom is made at this
    // level.
    EXPECT_EQ(s.get_text_drawing_flags(), IMAGE_TEXT_TOP_ALIGN | IMAGE_TEXT_BOTTOM_ALIGN |
                                              IMAGE_TEXT_CHISELED | IMAGE_TEXT_INSET |
                                              IMAGE_TEXT_LEFT_JUSTIFY);
}

TEST(StyleSet, ScaleFollowsTheRetainFlags)
{
    struct CASE
    {
        INT_U8 sssf;
        INT_S16 ow, oh, nw, nh;
        // The expected left, right, top and bottom gaps, then the font's x and y sizes. They start
        // from 4 for each gap and 12 for each font size.
        INT_S16 l, r, t, b, fx, fy;
    };
    // Without retain flags everything follows its own axis: 100 to 200 doubles 4 to 8 and 12 to
    // 24. With the width retained, the 10 pixels of growth to 110 go into the gaps: all to the
    // right one if the left is kept (4 + 10 = 14), otherwise 5 to each (9 and 9). Font sizes drop
    // their fraction: 12 * 1.1 is 13 and 12 * 60 / 50 is 14.
    const CASE cases[] = {
        {0xEE, 100, 50, 200, 100, 4, 4, 4, 4, 12, 12},
        {0x00, 100, 50, 200, 100, 8, 8, 8, 8, 24, 24},
        {0x00, 100, 50, 200, 50, 8, 8, 4, 4, 24, 12},
        // Width retained with the left gap kept: the right gap takes the growth.
        {sssf_retain_width | sssf_retain_left_border | sssf_retain_height | sssf_retain_top_border |
             sssf_retain_bottom_border | sssf_retain_x_font_size | sssf_retain_y_font_size,
         100, 50, 110, 50, 4, 14, 4, 4, 12, 12},
        // Width retained, no gap kept: the gaps share the growth in proportion.
        {sssf_retain_width | sssf_retain_height, 100, 50, 110, 60, 9, 9, 9, 9, 13, 14},
        // Left gap kept without the width: the right gap scales with the rest.
        {sssf_retain_left_border | sssf_retain_top_border | sssf_retain_bottom_border, 100, 50, 196,
         50, 4, 8, 4, 4, 23, 12},
        // A kept gap as wide as the object: nothing faults.
        {sssf_retain_left_border, 4, 50, 10, 50, 4, 4, 4, 4, 30, 12},
    };
    for (const CASE& c : cases)
    {
        WM_STYLE_SET s;
        s.sssf = c.sssf;
        s.border_left_gap = s.border_right_gap = s.border_top_gap = s.border_bottom_gap = 4;
        s.font_x_sz = s.font_y_sz = 12;
        // A kept left gap is taken out of both widths before the ratio is formed: (196 - 4) / (100
        // - 4) = 2 makes the right gap 8, while the font uses 196 / 100 and becomes 23. In the
        // last case 4 - 4 leaves a divisor of 0, so the right gap is expected to stay 4, and the
        // font still grows to 12 * 10 / 4 = 30.
        s.scale(c.ow, c.oh, c.nw, c.nh);
        SCOPED_TRACE(testing::Message() << "sssf " << (int)c.sssf << " to " << c.nw << "x" << c.nh);
        EXPECT_EQ(s.border_left_gap, c.l);
        EXPECT_EQ(s.border_right_gap, c.r);
        EXPECT_EQ(s.border_top_gap, c.t);
        EXPECT_EQ(s.border_bottom_gap, c.b);
        EXPECT_EQ(s.font_x_sz, c.fx);
        EXPECT_EQ(s.font_y_sz, c.fy);
    }
}

// ---- State images and copying -----------------------------------------------------------------

TEST_F(StyleSetFolder, StateImagesFillTheirSlotsAndAltStandsForAlternate)
{
    write_png("btn", 0xFF102030u);
    write_png("btn_up", 0xFF203040u);
    write_png("btn_alt", 0xFF304050u);
    write_png("btn_more_over", 0xFF405060u);
    WM_STYLE_SET s;
    std::strcpy(s.image_path, path);
    s.set_image_base_string("btn");
    s.load_runtime_image_cache();
    EXPECT_EQ(s.get_image_cache_loaded(), 1);
    // All slots are visited, so a state without a file has to stay null as well; an image that
    // landed in a neighbouring slot would fail twice.
    for (int slot = 0; slot < WM_STYLE_SET::RUNTIME_CACHE_SZ; ++slot)
    {
        const bool expected = slot == WM_STYLE_STATE_BASE || slot == WM_STYLE_STATE_UP ||
                              slot == WM_STYLE_STATE_ALTERNATE || slot == WM_STYLE_STATE_MORE_OVER;
        EXPECT_EQ(s.runtime_image_cache[slot] != nullptr, expected) << "slot " << slot;
    }
    ASSERT_NE(s.runtime_image_cache[WM_STYLE_STATE_ALTERNATE], nullptr);
    // The colour is that of btn_alt.png, which shows that the short suffix filled the slot of the
    // alternate state.
    EXPECT_EQ(s.runtime_image_cache[WM_STYLE_STATE_ALTERNATE]->mid_mid->pixels[0].colour,
              0xFF304050u);

    // A base name too long for its state names loads nothing, without overrunning anything.
    WM_STYLE_SET long_name;
    std::strcpy(long_name.image_path, path);
    long_name.set_image_base_string(std::string(600, 'b').c_str());
    long_name.load_runtime_image_cache();
    for (IMAGE_BOX* box : long_name.runtime_image_cache)
        EXPECT_EQ(box, nullptr);

    // Switched off, loading leaves the slots and the loaded flag alone.
    WM_STYLE_SET off;
    std::strcpy(off.image_path, path);
    off.set_image_base_string("btn");
    WM_STYLE_SET::cache_ibox_data = 0;
    off.load_runtime_image_cache();
    // The switch goes back on straight after the call, ahead of the checks, because it applies to
    // all style sets.
    WM_STYLE_SET::cache_ibox_data = 1;
    EXPECT_EQ(off.get_image_cache_loaded(), 0);
    for (IMAGE_BOX* box : off.runtime_image_cache)
        EXPECT_EQ(box, nullptr);
}

TEST_F(StyleSetFolder, AStyleReadFromAPackageTakesItsStateImagesFromTheImageCacheAlone)
{
    // As a package is made: the states found on the disk enter the shared image cache.
    write_png("pkg", 0xFF102030u);
    write_png("pkg_up", 0xFF203040u);
    WM_STYLE_SET made;
    std::strcpy(made.image_path, path);
    made.set_image_base_string("pkg");
    // This load is what makes the folder known to the shared cache. The reading further down
    // relies on it: images of a known folder come from the cache, and the disk is left alone.
    made.load_runtime_image_cache();
    ASSERT_NE(made.runtime_image_cache[WM_STYLE_STATE_UP], nullptr);
    MEMORY_DATA_DEVICE device;
    // The record is written before pkg_over.png exists, which matches a package finished before
    // the file turned up.
    ASSERT_TRUE(made.put_to_data_device(device));

    // An image that appears on the disk later is not part of the package and is not looked for.
    write_png("pkg_over", 0xFF304050u);
    // Writing left the device at its end, so it has to be set back before the record can be read.
    device.set_pos(0, 0);
    WM_STYLE_SET read;
    ASSERT_TRUE(read.get_from_data_device(device));
    ASSERT_NE(read.runtime_image_cache[WM_STYLE_STATE_BASE], nullptr);
    ASSERT_NE(read.runtime_image_cache[WM_STYLE_STATE_UP], nullptr);
    EXPECT_EQ(read.runtime_image_cache[WM_STYLE_STATE_UP]->mid_mid->pixels[0].colour, 0xFF203040u);
    // The file is on the disk by now, so a null slot proves that the disk was not searched for
    // this folder.
    EXPECT_EQ(read.runtime_image_cache[WM_STYLE_STATE_OVER], nullptr);

    // A folder the cache holds nothing of is read from the disk as before.
    ASSERT_TRUE(folder.move_down("other", 1));
    write_png("pkg_over", 0xFF405060u);
    char other[FOLDER::LOCATION_SIZE] = {0};
    folder.get(other);
    WM_STYLE_SET elsewhere;
    std::strcpy(elsewhere.image_path, other);
    elsewhere.set_image_base_string("pkg");
    MEMORY_DATA_DEVICE other_device;
    // The set was never asked to load its images, so the cache still knows nothing of this folder
    // when the record is read back. The reader then has to go to the disk, where it finds
    // pkg_over.png.
    ASSERT_TRUE(elsewhere.put_to_data_device(other_device));
    other_device.set_pos(0, 0);
    WM_STYLE_SET read_elsewhere;
    ASSERT_TRUE(read_elsewhere.get_from_data_device(other_device));
    EXPECT_NE(read_elsewhere.runtime_image_cache[WM_STYLE_STATE_OVER], nullptr);
}

TEST_F(StyleSetFolder, AssignmentCopiesDeeplyAndSharesImages)
{
    write_png("card", 0xFF0000FFu);
    // The source lives on the heap so that it can be deleted while its copies are still in use.
    WM_STYLE_SET* source = new WM_STYLE_SET;
    fill_sample(*source);
    std::strcpy(source->image_path, path);
    source->set_image_base_string("card");
    source->load_runtime_image_cache();
    ASSERT_NE(source->runtime_image_cache[0], nullptr);
    IMAGE* shared = source->runtime_image_cache[0]->mid_mid;

    // Self-assignment keeps everything, boxes included.
    WM_STYLE_SET& same = *source;
    *source = same;
    ASSERT_NE(source->runtime_image_cache[0], nullptr);
    EXPECT_EQ(source->runtime_image_cache[0]->mid_mid, shared);
    EXPECT_STREQ(source->name, "panel");

    WM_STYLE_SET copy;
    copy = *source;
    expect_same(copy, *source);
    EXPECT_NE(copy.name, source->name);
    ASSERT_NE(copy.runtime_image_cache[0], nullptr);
    // Each set has IMAGE_BOX objects of its own, but the images inside them are the same ones:
    // different box pointers, equal mid_mid pointers.
    EXPECT_NE(copy.runtime_image_cache[0], source->runtime_image_cache[0]);
    EXPECT_EQ(copy.runtime_image_cache[0]->mid_mid, shared);
    EXPECT_EQ(copy.get_image_cache_loaded(), 1);

    WM_STYLE_SET constructed(*source);
    delete source;
    ASSERT_NE(copy.runtime_image_cache[0]->mid_mid, nullptr);
    // The source and its boxes are gone by now. The shared image must live on as long as a copy
    // uses it, so its pixel can still be read.
    EXPECT_EQ(copy.runtime_image_cache[0]->mid_mid->pixels[0].colour, 0xFF0000FFu);
    EXPECT_STREQ(constructed.name, "panel");
    ASSERT_NE(constructed.runtime_image_cache[0], nullptr);
}

// ---- ".ss" files ------------------------------------------------------------------------------

TEST_F(StyleSetFolder, FreshSetWritesEveryKeyWithItsDefaultValue)
{
    WM_STYLE_SET s;
    CONFIG_FILE file("fresh.ss", 1);
    // No font callback is given, so the font name is written as an empty text.
    ASSERT_EQ(s.write_to_config_file(file, nullptr, nullptr, &folder), 1);

    CONFIG_FILE reader("fresh.ss", 0);
    struct
    {
        const char* key;
        const char* value;
    } expected[] = {
        {"name", ""},
        {"font_name", ""},
        {"fg_colour", "#FFFFFFFF"},
        {"bg_colour", "#FF000000"},
        {"fading_colour", "#00000000"},
        {"underline_colour", "#00000000"},
        {"font_id", "-1"},
        {"border_top_gap", "-1"},
        {"shading_flags", "255"},
        {"sssf_retain_width", "0"},
        {"sssf_retain_left_border", "1"},
        {"ssf_draw_border", "1"},
        {"ssf_outstanding_border", "1"},
        {"ssef_grid_underline_y_spacing", "0"},
        {"ssf_reflect_text", "0"},
    };
    for (const auto& e : expected)
    {
        // The buffer starts as "?" so that a key that was not found cannot pass for one with an
        // empty value.
        char value[CONFIG_FILE::VALUE_SZ] = "?";
        EXPECT_TRUE(reader.read(folder, e.key, value)) << e.key;
        EXPECT_STREQ(value, e.value) << e.key;
    }
    // 98 keys, each a key line and a value line.
    std::string text;
    ASSERT_TRUE(velk_test::read_file(dir + "/fresh.ss", text));
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 196u);
    // drawing_flags is an old key that the reader still understands, as
    // FlagKeysOldNamesAndDrawingFlags shows, but the writer uses the separate flag keys instead.
    EXPECT_EQ(text.find("drawing_flags"), std::string::npos);
}

TEST_F(StyleSetFolder, FileRoundTripKeepsEveryFieldAndTheImageFolder)
{
    ASSERT_TRUE(folder.move_down("images", 1));
    char image_folder[FOLDER::LOCATION_SIZE];
    folder.get(image_folder);
    // The settings file goes into the parent and the image folder is its child, which lets the
    // path be stored relative to the file, starting with $HERE.
    ASSERT_TRUE(folder.move_up());

    WM_STYLE_SET written;
    fill_sample(written);
    std::strcpy(written.image_path, image_folder);
    // The file stores the font by name, not by id. The writer turns 7 into "Seven" and the
    // reader's callback turns it back; any other text would give 3, so the id comes out as 7 only
    // if the name made the trip intact.
    auto font_name = [](INT_S8 id, void*) -> const char* { return id == 7 ? "Seven" : ""; };
    CONFIG_FILE file("round.ss", 1);
    ASSERT_EQ(written.write_to_config_file(file, font_name, nullptr, &folder), 1);

    char stored[CONFIG_FILE::VALUE_SZ];
    CONFIG_FILE reader("round.ss", 1);
    ASSERT_TRUE(reader.read(folder, "image_path", stored));
    EXPECT_EQ(std::strncmp(stored, "$HERE", 5), 0) << stored;

    WM_STYLE_SET read;
    auto font_id = [](const char* font, void* data) -> INT_S8 {
        *static_cast<int*>(data) += 1;
        return std::strcmp(font, "Seven") == 0 ? 7 : 3;
    };
    int calls = 0;
    ASSERT_EQ(read.read_from_config_file(reader, font_id, &calls, &folder), 1);
    // The data pointer reaches the callback unchanged, and one file asks for its font once.
    EXPECT_EQ(calls, 1);
    expect_same(read, written);
}

TEST_F(StyleSetFolder, RequiredKeysAloneAndMissingRequiredKeys)
{
    const std::string required =
        "image_filename\n\tbase\nimage_path\n\t$APP\nshading_type\n\t4\n"
        "fg_colour\n\t#FF010203\nbg_colour\n\t#FF040506\nfading_colour\n\t#00000000\n"
        "highlight_colour\n\t#00000000\nhighlight_text_colour\n\t#00000000\n"
        "active_colour\n\t#00000000\nvisible\n\t1\nshading_flags\n\t15\nfont_id\n\t-1\n"
        "font_x_sz\n\t12\nfont_y_sz\n\t12\nborder_left_gap\n\t1\nborder_right_gap\n\t1\n"
        "border_top_gap\n\t1\nborder_bottom_gap\n\t1\ncell_left_gap\n\t0\ncell_right_gap\n\t0\n"
        "cell_top_gap\n\t0\ncell_bottom_gap\n\t0\nx_spacing\n\t1\ny_spacing\n\t1\n"
        "scrollbar_button_width\n\t15\nscrollbar_slider_width\n\t10\n"
        "grid_scrollbar_width\n\t15\ngrid_two_tone_value\n\t20\n";
    write_text("required.ss", required);
    WM_STYLE_SET s;
    // Starting from a filled set shows which fields the reader resets itself and which it leaves
    // alone when their keys are absent.
    fill_sample(s);
    CONFIG_FILE file("required.ss", 1);
    ASSERT_EQ(s.read_from_config_file(file, nullptr, nullptr, &folder), 1);
    // Absent flag keys do not bring back the default 5: ssf and ssef are built up from 0, while
    // sssf starts from 0xEE.
    EXPECT_EQ(s.ssf, 0u);
    EXPECT_EQ(s.ssef, 0u);
    EXPECT_EQ(s.sssf, 0xEE);
    EXPECT_EQ(s.fg_colour.colour, 0xFF010203u);
    // The optional colours are cleared when their keys are absent, although the sample had set
    // this one.
    EXPECT_EQ(s.mouse_over_colour.colour, 0u);
    EXPECT_EQ(s.underline_colour.colour, 0u);
    EXPECT_EQ(s.shading_type, SCROBJ_SHADING_SINGLE);
    EXPECT_STREQ(s.image_filename, "base");
    EXPECT_STREQ(s.name, "panel"); // no "name" key: the name stays

    // Without "image_filename": 0, flag words reset, the name taken, the rest untouched.
    write_text("no_base.ss", "name\n\tnamed\nfont_id\n\t3\nshading_type\n\t9\n");
    WM_STYLE_SET t;
    fill_sample(t);
    CONFIG_FILE missing("no_base.ss", 1);
    EXPECT_EQ(t.read_from_config_file(missing, nullptr, nullptr, &folder), 0);
    EXPECT_STREQ(t.name, "named");
    EXPECT_EQ(t.ssf, 0u);
    EXPECT_EQ(t.ssef, 0u);
    EXPECT_EQ(t.sssf, 0xEE);
    // The file says 3, but reading stopped at the missing image_filename before font_id was looked
    // at, so the sample's 7 remains. The name and the flag words are dealt with before that point.
    EXPECT_EQ(t.font_id, 7);
    EXPECT_EQ(t.shading_type, SCROBJ_SHADING_OUTLINED_DOUBLE);

    // An image path with a root nobody knows fails the file, and the program goes on.
    for (const char* unknown : {"$BOGUS/demo", "$HEREZ", "$HEREZ/images", "$APPDATAX"})
    {
        std::string text = required;
        // Four characters are replaced, the length of $APP; the line break after it stays, so the
        // next key still starts on its own line.
        text.replace(text.find("$APP\n"), 4, unknown);
        write_text("unknown_root.ss", text);
        WM_STYLE_SET u;
        CONFIG_FILE file_with_root("unknown_root.ss", 1);
        EXPECT_EQ(u.read_from_config_file(file_with_root, nullptr, nullptr, &folder), 0) << unknown;
    }

    // A file that is not there at all.
    CONFIG_FILE absent("absent.ss", 1);
    EXPECT_EQ(t.read_from_config_file(absent, nullptr, nullptr, &folder), 0);

    // Each later required key missing stops the reading with 0.
    for (const char* key : {"image_path", "shading_type", "active_colour", "visible", "font_y_sz",
                            "grid_two_tone_value"})
    {
        std::string text = required;
        const size_t at = text.find(std::string(key) + "\n");
        ASSERT_NE(at, std::string::npos);
        // Renaming the key instead of removing it keeps its value line and the rest of the file in
        // place, so this one key is all that is missing. The last key of the file is among those
        // tried, so even a nearly complete read gives 0.
        text.replace(at, std::strlen(key), std::string("gone_") + key);
        write_text("cut.ss", text);
        CONFIG_FILE cut("cut.ss", 1);
        WM_STYLE_SET u;
        EXPECT_EQ(u.read_from_config_file(cut, nullptr, nullptr, &folder), 0) << key;
    }
}

TEST_F(StyleSetFolder, FlagKeysOldNamesAndDrawingFlags)
{
    const std::string base =
        "image_filename\n\tb\nimage_path\n\t$APP\nshading_type\n\t1\n"
        "fg_colour\n\t#FF000000\nbg_colour\n\tnot a colour\nfading_colour\n\t#0\n"
        "highlight_colour\n\t#0\nhighlight_text_colour\n\t#0\nactive_colour\n\t#0\n"
        "visible\n\t1\nshading_flags\n\t255\nfont_id\n\t-1\nfont_x_sz\n\t-1\nfont_y_sz\n\t-1\n"
        "border_left_gap\n\t-1\nborder_right_gap\n\t-1\nborder_top_gap\n\t-1\n"
        "border_bottom_gap\n\t-1\ncell_left_gap\n\t-1\ncell_right_gap\n\t-1\ncell_top_gap\n\t-1\n"
        "cell_bottom_gap\n\t-1\nx_spacing\n\t1\ny_spacing\n\t1\nscrollbar_button_width\n\t15\n"
        "scrollbar_slider_width\n\t10\ngrid_scrollbar_width\n\t15\ngrid_two_tone_value\n\t20\n";
    struct CASE
    {
        const char* extra;
        INT_U32 ssf, ssef;
        INT_U8 sssf;
    };
    // drawing_flags carries both words: 196613 is 3 * 65536 + 5, so ssef gets 3 and ssf gets 5.
    // Separate keys are applied on top and can set a bit (3 becomes 7) or clear one (1 becomes 0).
    // ssf_left_arrow is the old name of an ssef bit, and the new name wins over it. A value of 256
    // leaves its flag clear. For sssf, 0xEE plus bit 0 without bit 1 is 0xED.
    const CASE cases[] = {
        {"drawing_flags\n\t196613\n", 5, 3, 0xEE},
        {"drawing_flags\n\t196613\nssef_left_arrow\n\t1\n", 5, 7, 0xEE},
        {"ssf_left_arrow\n\t1\n", 0, 4, 0xEE},
        {"ssf_left_arrow\n\t1\nssef_left_arrow\n\t0\n", 0, 0, 0xEE},
        {"ssf_wrap_text\n\t256\nssf_draw_border\n\t1\n", 1, 0, 0xEE},
        {"drawing_flags\n\t1\nssf_draw_border\n\t0\n", 0, 0, 0xEE},
        {"sssf_retain_width\n\t1\nsssf_retain_left_border\n\t0\n", 0, 0, 0xED},
    };
    for (const CASE& c : cases)
    {
        write_text("flags.ss", base + c.extra);
        CONFIG_FILE file("flags.ss", 1);
        WM_STYLE_SET s;
        ASSERT_EQ(s.read_from_config_file(file, nullptr, nullptr, &folder), 1) << c.extra;
        EXPECT_EQ(s.ssf, c.ssf) << c.extra;
        EXPECT_EQ(s.ssef, c.ssef) << c.extra;
        EXPECT_EQ(s.sssf, c.sssf) << c.extra;
        // An unrecognised colour text leaves the colour as it was.
        EXPECT_EQ(s.bg_colour.colour, COLOUR_BLACK.colour);
    }
}

TEST_F(StyleSetFolder, OverlongAndBinaryValuesStayBounded)
{
    std::string garbage;
    // Every byte value except 0, line feed and carriage return goes into the name. The two line
    // characters would end the value line and 0 would end the text.
    for (int i = 1; i < 256; ++i)
        if (i != '\n' && i != '\r')
            garbage += (char)i;
    const std::string text = "name\n\t" + garbage + "\nimage_filename\n\t" +
                             std::string(3000, 'f') + "\nimage_path\n\t" + std::string(3000, 'p') +
                             "\nshading_type\n\t99999999999\nfg_colour\n\t#\n";
    write_text("long.ss", text);
    WM_STYLE_SET s;
    CONFIG_FILE file("long.ss", 1);
    // The text stops after fg_colour, so required keys such as visible are missing and the result
    // is 0. What was stored before that point still has to be terminated and within its limits.
    EXPECT_EQ(s.read_from_config_file(file, nullptr, nullptr, &folder), 0);
    ASSERT_NE(s.image_filename, nullptr);
    EXPECT_LT(std::strlen(s.image_filename), (size_t)CONFIG_FILE::VALUE_SZ);
    EXPECT_LT(std::strlen(s.image_path), (size_t)WM_STYLE_SET::IMAGE_PATH_SZ);
    for (IMAGE_BOX* box : s.runtime_image_cache)
        EXPECT_EQ(box, nullptr);
}

TEST_F(StyleSetFolder, RelativeImagePathResolvesAgainstTheFolderOrTheDataRoot)
{
    ASSERT_TRUE(folder.move_down("images", 1));
    char image_folder[FOLDER::LOCATION_SIZE];
    folder.get(image_folder);
    ASSERT_TRUE(folder.move_up());
    const std::string text =
        "image_filename\n\tb\nimage_path\n\t$HERE/images\nshading_type\n\t1\n"
        "fg_colour\n\t#0\nbg_colour\n\t#0\nfading_colour\n\t#0\nhighlight_colour\n\t#0\n"
        "highlight_text_colour\n\t#0\nactive_colour\n\t#0\nvisible\n\t1\nshading_flags\n\t255\n";
    write_text("here.ss", text);

    WM_STYLE_SET with_folder;
    CONFIG_FILE file("here.ss", 1);
    // The text ends before font_id, which makes the result 0, but image_path was already read and
    // resolved by then. This is the part being checked.
    EXPECT_EQ(with_folder.read_from_config_file(file, nullptr, nullptr, &folder), 0);
    EXPECT_STREQ(with_folder.image_path, image_folder);

    // Without a folder the settings file's own folder is read, and the path falls back.
    WM_STYLE_SET without;
    CONFIG_FILE own("here.ss", 1);
    // With no folder passed in, this is how the reader finds here.ss at all.
    own.folder = folder;
    EXPECT_EQ(without.read_from_config_file(own, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(without.image_path, "$APPDATA/config");
}

// ---- Stream record ----------------------------------------------------------------------------

TEST(StyleSetStream, VersionNineLayout)
{
    WM_STYLE_SET s;
    s.set_image_base_string("abc");
    std::strcpy(s.image_path, "$APP/skin");
    s.ssf = 0x11223344u;
    s.grid_two_tone_value = 0x0102;
    MEMORY_DATA_DEVICE device;
    ASSERT_TRUE(s.put_to_data_device(device));
    // An empty record has 2169 bytes: 12 for the version and the two length words, 2048 for the
    // path and 109 for the settings from shading_type on. The three characters of "abc" make it
    // 2172.
    ASSERT_EQ(device.get_length(), 2172);
    const INT_U8* d = device.get_data();
    INT_S32 word;
    // The word is copied out because texts of any length shift what follows, so later numbers,
    // such as the one at offset 11, are not aligned.
    std::memcpy(&word, d, 4);
    EXPECT_EQ(word, 9);
    std::memcpy(&word, d + 4, 4);
    EXPECT_EQ(word, 3);
    EXPECT_EQ(std::memcmp(d + 8, "abc", 3), 0);
    std::memcpy(&word, d + 11, 4);
    EXPECT_EQ(word, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(d + 15), "$APP/skin");
    // The path area has a fixed size and must be zero behind its 9 characters, so leftover memory
    // does not get into the record.
    for (int i = 15 + 9; i < 15 + 2048; ++i)
        ASSERT_EQ(d[i], 0) << i;
    std::memcpy(&word, d + 2063, 4);
    EXPECT_EQ(word, 1); // shading_type
    // 65 is shading_type (4) plus fifteen colours (60) plus visible (1). The two flag words take 8
    // more, which puts sssf at 73.
    std::memcpy(&word, d + 2063 + 65, 4);
    EXPECT_EQ((INT_U32)word, 0x11223344u);
    EXPECT_EQ(d[2063 + 73], 0xEE);
    INT_S16 last;
    std::memcpy(&last, d + 2170, 2);
    EXPECT_EQ(last, 0x0102);

    WM_STYLE_SET named;
    named.set_name("nm");
    named.set_image_base_string("abcd");
    EXPECT_EQ(record_length(named), 2169 + 4 + 2);
}

// One record laid out by hand with every field a value of its own: a set given those values field
// by field writes exactly these bytes, and the reader takes them all, so that writing what it read
// gives them again. A field the writer or the reader leaves out shifts or changes the bytes.
TEST(StyleSetStream, EveryFieldHasItsPlaceInTheRecord)
{
    velk_test::STYLE_RECORD hand;
    hand.image_filename = "base";  // counted text after the version
    hand.name = "panel";           // counted text
    hand.image_path = "$APP/skin"; // 2048-byte field
    hand.shading_type = 7;         // SCROBJ_SHADING_OUTLINED_DOUBLE
    for (int i = 0; i < 15; ++i)   // fg ... underline, in the order of STYLE_RECORD::colours
        hand.colours[i] = 0xFF000000u | (INT_U32)(0x010203 * (i + 1));
    hand.visible = 0;
    hand.ssf = 0x00540005u;
    hand.ssef = 0x00000C01u;
    hand.sssf = 0x21;
    hand.shading_flags = 0x1234;
    hand.font_id = 7;
    // The sizes run from 100 to 114, so a pair written in the wrong order changes the bytes. The
    // last is negative to show that the sign is kept.
    for (int i = 0; i < 16; ++i) // font x ... grid two-tone, in the order of STYLE_RECORD::sizes
        hand.sizes[i] = (INT_S16)(i == 15 ? -14 : 100 + i);
    const std::string bytes = velk_test::style_set_record(hand).bytes;
    ASSERT_EQ(bytes.size(), 2169u + 4 + 5); // and the two texts' characters

    WM_STYLE_SET s;
    s.set_image_base_string("base");
    s.set_name("panel");
    std::strcpy(s.image_path, "$APP/skin");
    s.shading_type = SCROBJ_SHADING_OUTLINED_DOUBLE;
    COLOUR* colours[15] = {&s.fg_colour,
                           &s.bg_colour,
                           &s.fading_colour,
                           &s.highlight_colour,
                           &s.highlight_text_colour,
                           &s.active_colour,
                           &s.active_text_colour,
                           &s.shading_base_colour,
                           &s.mouse_over_colour,
                           &s.mouse_over_text_colour,
                           &s.flashing_colour,
                           &s.flashing_text_colour,
                           &s.disabled_colour,
                           &s.disabled_text_colour,
                           &s.underline_colour};
    for (int i = 0; i < 15; ++i)
        *colours[i] = COLOUR(hand.colours[i]);
    s.visible = 0;
    s.ssf = 0x00540005u;
    s.ssef = 0x00000C01u;
    s.sssf = 0x21;
    s.shading_flags = 0x1234;
    s.font_id = 7;
    // The order has to be that of STYLE_RECORD::sizes, because the loop below pairs the two lists
    // by index alone.
    INT_S16* sizes[16] = {&s.font_x_sz,
                          &s.font_y_sz,
                          &s.border_left_gap,
                          &s.border_right_gap,
                          &s.border_top_gap,
                          &s.border_bottom_gap,
                          &s.cell_left_gap,
                          &s.cell_right_gap,
                          &s.cell_top_gap,
                          &s.cell_bottom_gap,
                          &s.x_spacing,
                          &s.y_spacing,
                          &s.scrollbar_button_width,
                          &s.scrollbar_slider_width,
                          &s.grid_scrollbar_width,
                          &s.grid_two_tone_value};
    for (int i = 0; i < 16; ++i)
        *sizes[i] = hand.sizes[i];
    MEMORY_DATA_DEVICE written;
    ASSERT_TRUE(s.put_to_data_device(written));
    EXPECT_TRUE(velk_test::same_bytes(velk_test::bytes_of(written), bytes)) << "written";

    // The reader gets the hand-made bytes, not the ones just written, so a mistake shared by
    // writer and reader cannot cancel itself out.
    MEMORY_DATA_DEVICE input((const INT_U8*)bytes.data(), (INT_S32)bytes.size());
    WM_STYLE_SET read;
    ASSERT_TRUE(read.get_from_data_device(input));
    EXPECT_EQ(input.get_remaining(), 0) << "bytes left unread";
    EXPECT_STREQ(read.name, "panel");
    EXPECT_EQ(read.underline_colour.colour, hand.colours[14]);
    EXPECT_EQ(read.grid_two_tone_value, -14);
    EXPECT_TRUE(velk_test::same_bytes(record_of(read), bytes)) << "written again";
}

TEST(StyleSetStream, RoundTripInBothByteOrders)
{
    for (bool swap : {false, true})
    {
        WM_STYLE_SET s;
        fill_sample(s);
        MEMORY_DATA_DEVICE device;
        // The setting stays on the device for both writing and reading. The comparison afterwards
        // writes both sets to fresh devices, so it does not depend on it.
        device.swap = swap;
        ASSERT_TRUE(s.put_to_data_device(device));
        device.set_pos(0, 0);
        WM_STYLE_SET read;
        ASSERT_TRUE(read.get_from_data_device(device));
        expect_same(read, s);
        EXPECT_EQ(device.get_remaining(), 0);
    }
}

namespace {

// Writes s as a record of an older version, leaving out what that version lacks.
void put_old_record(WM_STYLE_SET& s, INT_U32 version, const char* folder_path,
                    MEMORY_DATA_DEVICE& device)
{
    device << version;
    // A text is a length word followed by its characters without a terminator; a null text is a
    // length of 0 and nothing else.
    auto text = [&](const char* t) {
        const INT_U32 n = t ? (INT_U32)std::strlen(t) : 0;
        device << n;
        if (n)
            device.write_data_block(reinterpret_cast<const INT_U8*>(t), (INT_S32)n);
    };
    text(s.image_filename);
    text(s.name);
    if (version < 6)
    {
        // Versions before 6 hold a folder record in place of the plain path: one byte for the
        // platform, then the text, in a block of fixed size.
        INT_U8 record[FOLDER::STREAM_SIZE] = {0};
        record[0] = FOLDER::PORTABLE_PLATFORM_ID;
        std::strcpy(reinterpret_cast<char*>(record + 1), folder_path);
        device.write_data_block(record, FOLDER::STREAM_SIZE);
    }
    else
    {
        INT_U8 path[WM_STYLE_SET::IMAGE_PATH_SZ] = {0};
        std::strcpy(reinterpret_cast<char*>(path), s.image_path);
        device.write_data_block(path, sizeof path);
    }
    // The type of the value decides how many bytes go out, so the fields must be passed with their
    // own types. The enum is cast to 32 bits for this reason.
    auto put = [&](auto value) { device << value; };
    put((INT_S32)s.shading_type);
    for (COLOUR c : {s.fg_colour, s.bg_colour, s.fading_colour, s.highlight_colour,
                     s.highlight_text_colour, s.active_colour})
        put(c.colour);
    if (version >= 5)
        put(s.active_text_colour.colour);
    put(s.shading_base_colour.colour);
    if (version >= 2)
    {
        put(s.mouse_over_colour.colour);
        put(s.mouse_over_text_colour.colour);
    }
    if (version >= 4)
        put(s.flashing_colour.colour);
    if (version >= 3)
        put(s.flashing_text_colour.colour);
    // Fields stand by topic, not by version: the disabled colours of version 9 come before the
    // underline colour of version 8. The reader therefore has to decide field by field what a
    // version holds.
    if (version >= 9)
    {
        put(s.disabled_colour.colour);
        put(s.disabled_text_colour.colour);
    }
    if (version >= 8)
        put(s.underline_colour.colour);
    put(s.visible);
    put(s.ssf);
    put(s.ssef);
    if (version >= 7)
        put(s.sssf);
    put(s.shading_flags);
    put(s.font_id);
    for (INT_S16 v :
         {s.font_x_sz, s.font_y_sz, s.border_left_gap, s.border_right_gap, s.border_top_gap,
          s.border_bottom_gap, s.cell_left_gap, s.cell_right_gap, s.cell_top_gap, s.cell_bottom_gap,
          s.x_spacing, s.y_spacing, s.scrollbar_button_width, s.scrollbar_slider_width,
          s.grid_scrollbar_width, s.grid_two_tone_value})
        put(v);
}

} // namespace

TEST_F(StyleSetFolder, EveryVersionReadsBackWhatItHolds)
{
    // Versions 10 to 12 are written with the layout of version 9 under a higher number, and the
    // reader is expected to take them the same way.
    for (INT_U32 version = 0; version <= 12; ++version)
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        WM_STYLE_SET s;
        fill_sample(s);
        std::strcpy(s.image_path, path);
        MEMORY_DATA_DEVICE device;
        put_old_record(s, version, path, device);
        device.set_pos(0, 0);
        WM_STYLE_SET read;
        ASSERT_TRUE(read.get_from_data_device(device));
        EXPECT_EQ(device.get_remaining(), 0);

        WM_STYLE_SET expected;
        // The expected set starts as the full sample; each step below then replaces what the
        // version could not carry with the value the reader must supply.
        expected = s;
        if (version < 2)
            expected.mouse_over_colour = expected.mouse_over_text_colour = COLOUR_INVISIBLE;
        if (version < 3)
            expected.flashing_text_colour = COLOUR_INVISIBLE;
        if (version < 4)
            expected.flashing_colour = COLOUR_INVISIBLE;
        if (version < 5)
            expected.active_text_colour = COLOUR_INVISIBLE;
        if (version < 7)
            expected.sssf = 0xEE;
        if (version < 8)
            expected.underline_colour = COLOUR_INVISIBLE;
        if (version < 9)
            expected.disabled_colour = expected.disabled_text_colour = COLOUR_INVISIBLE;
        // Both sets are written out in the current layout for this, whatever version was read.
        expect_same(read, expected);
    }
}

TEST(StyleSetStream, DamagedRecordsFailCleanly)
{
    WM_STYLE_SET s;
    fill_sample(s);
    MEMORY_DATA_DEVICE good;
    ASSERT_TRUE(s.put_to_data_device(good));
    const std::vector<INT_U8> bytes(good.get_data(), good.get_data() + good.get_length());

    // Every truncation fails, and a text cut inside its bytes is dropped rather than half set.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        MEMORY_DATA_DEVICE device(bytes.data(), (INT_S32)cut);
        WM_STYLE_SET read;
        read.set_name("before");
        EXPECT_FALSE(read.get_from_data_device(device)) << cut;
        // The base name occupies bytes 8 to 16, so cuts from 9 to 16 leave some but not all of its
        // characters.
        if (cut > 8 && cut < 8 + std::strlen("none_such"))
        {
            EXPECT_EQ(read.image_filename, nullptr);
        }
    }

    struct CASE
    {
        const char* what;
        size_t offset;
        INT_U32 value;
    };
    // Offset 4 is the length of the base name and 8 + 9 that of the name, which follows the 9
    // characters of "none_such". The whole record has 2169 + 9 + 5 = 2183 bytes, so a length of
    // 5000 points past its end.
    const CASE cases[] = {
        {"huge base-name length", 4, 0x7FFFFFFFu},
        {"negative base-name length", 4, 0xFFFFFFF0u},
        {"base-name length past the end", 4, 5000},
        {"huge name length", 8 + 9, 0x40000000u},
    };
    for (const CASE& c : cases)
    {
        std::vector<INT_U8> damaged = bytes;
        std::memcpy(&damaged[c.offset], &c.value, 4);
        MEMORY_DATA_DEVICE device(damaged.data(), (INT_S32)damaged.size());
        WM_STYLE_SET read;
        EXPECT_FALSE(read.get_from_data_device(device)) << c.what;
    }

    // A length within the data but above the text limit is refused before anything is allocated.
    std::vector<INT_U8> big(8 + 70000 + 2169, 'a');
    const INT_U32 version = 9, length = 70000;
    std::memcpy(&big[0], &version, 4);
    std::memcpy(&big[4], &length, 4);
    MEMORY_DATA_DEVICE big_device(big.data(), (INT_S32)big.size());
    WM_STYLE_SET read_big;
    EXPECT_FALSE(read_big.get_from_data_device(big_device));

    // An image path without its terminator is cut at the last byte of its area.
    std::vector<INT_U8> unterminated = bytes;
    // The path follows the version and first length (8), the base name (9), the second length (4)
    // and the name (5), so it starts at byte 26.
    const size_t path_at = 8 + 9 + 4 + 5;
    std::memset(&unterminated[path_at], 'p', WM_STYLE_SET::IMAGE_PATH_SZ);
    MEMORY_DATA_DEVICE device(unterminated.data(), (INT_S32)unterminated.size());
    WM_STYLE_SET read_path;
    EXPECT_TRUE(read_path.get_from_data_device(device));
    // All 2048 bytes were filled, so the last one has to give way to the terminator and 2047
    // characters remain.
    EXPECT_EQ(std::strlen(read_path.image_path), (size_t)WM_STYLE_SET::IMAGE_PATH_SZ - 1);

    // A writer refuses texts no reader would accept.
    WM_STYLE_SET too_long;
    too_long.set_name(std::string(70000, 'n').c_str());
    MEMORY_DATA_DEVICE refused;
    // This is the length the reader turned down above. Writing it would produce a record that
    // could not be read back.
    EXPECT_FALSE(too_long.put_to_data_device(refused));
}
