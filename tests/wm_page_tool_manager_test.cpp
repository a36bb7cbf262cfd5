// The page tool manager: the bytes of a saved layout, a round trip of every record kind, older
// files read from hand-made fixtures, damaged files refused with the earlier layout kept, a save
// that cannot finish leaving the old file whole, rescaling, page names and page manager ownership.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data_device.h"
#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "small_disk.h"
#include "test_env.h"
#include "window.h"
#include "wm_logo_page.h"
#include "wm_page_manager.h"
#include "wm_page_tool_manager.h"
#include "wm_screen_object.h"

namespace {

int progress_calls = 0;
void count_progress(void*)
{
    progress_calls++;
}

// Each test gets its own manager. Only one may exist in a process at a time, so a test in this
// fixture must not declare another.
class ToolManager : public ::testing::Test
{
protected:
    WM_PAGE_TOOL_MANAGER manager;
    // A reference into manager, so it has to be declared after it.
    WM_PTM_APP_INFO& app = manager.app_info;
    std::string dir;
    FOLDER folder;

    void SetUp() override
    {
        WM_STYLE_SET::cache_ibox_data = 0;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A directory named after the test, so files of the same name in two tests do not meet.
        dir = velk_test::make_scratch_subdir(info->name());
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
        progress_calls = 0;
        WM_PAGE_TOOL_MANAGER::loading_callback = nullptr;
        // "$DATA" is the per-user data folder, in the program's scratch home; "$DATA/images"
        // holds only what the test itself puts there.
        FOLDER user_data;
        ASSERT_TRUE(user_data.set("$USERDATA", 0, nullptr, 1));
        // Done at both ends of a test, so pictures left by a run that was broken off cannot be
        // found by this one.
        remove_images();
    }
    void TearDown() override
    {
        // The callback is static and would otherwise go on counting during the next test's loads.
        WM_PAGE_TOOL_MANAGER::loading_callback = nullptr;
        remove_images();
    }
    static void remove_images()
    {
        FOLDER data("$DATA");
        if (data.file_exists("images"))
            data.remove_directory("images", 1);
    }

    // Reads the file without the manager's own loading code, so what was saved can be judged apart
    // from how it is read.
    std::string bytes_of(const char* name)
    {
        std::string bytes;
        velk_test::read_file(dir + "/" + name, bytes);
        return bytes;
    }
    // Fills the layout with one or more records of every kind, the lists already in name order.
    void fill_every_kind()
    {
        app.set_name("Every kind");
        app.width = 640;
        app.show_logo = 1;
        app.menu_effect_info.flags = 0x31;
        app.hint_style_set.bg_colour = COLOUR(0xFF102030u);
        app.create_new_style_set();
        app.create_new_style_set();
        app.style_sets[1]->fg_colour = COLOUR(0xFFABCDEFu);
        app.create_new_font();
        // No such file exists. The record must survive the round trip all the same, with only the
        // loaded font or picture absent.
        app.fonts[0]->set_filename("missing.ttf");
        app.create_new_colour();
        app.colours[0]->colour = COLOUR(0xFF445566u);
        app.create_new_image();
        app.images[0]->set_filename("missing.png");
        app.create_new_image();
        app.create_new_constant();
        app.constants[0]->value = PARAMETER(17, 0, 100);
        app.create_new_dialog();
        app.dialogs[0]->set_title("Question");
        app.dialogs[0]->create_new_object(WM_OBJECT_TYPE_BUTTON);
        app.dialogs[0]->objects[0].style_set = app.style_sets[0];
        app.create_new_area();
        app.create_new_area();
        // Taken after both areas were created, so growth of the list cannot leave this reference
        // behind. The page and label references below follow the same order.
        WM_PTM_AREA_INFO& area = app.areas[1];
        area.x = 10;
        area.create_new_page();
        WM_PTM_PAGE_INFO& page = area.pages[0];
        // The second image, not the first, so a reference that always came back as entry 0 would
        // be noticed.
        page.background = app.images[1];
        page.change_method = 12;
        page.spare_text = "spare";
        page.create_new_object(WM_OBJECT_TYPE_SCRIPT);
        WM_PTM_OBJECT_INFO& label = page.objects[0];
        label.set_text("Hello");
        label.style_set = app.style_sets[1];
        label.image = app.images[0];
        // The label now has both a shared style set and one of its own; the file has to carry the
        // two side by side.
        label.create_custom_style_set();
        label.create_new_object(WM_OBJECT_TYPE_BUTTON);
        label.children[0].hotkey = 'x';
        // The round trip expects these to come back as AID_GO with id 1 and CID_BUILT with id 2.
        label.children[0].set_ids("Go", "Built", &page);
    }
};

// The header and the opening of the application record, byte for byte as wm_ptm_records.h
// documents them, and the file read back.
TEST_F(ToolManager, FreshLayoutSavesTheDocumentedHeader)
{
    ASSERT_EQ(manager.save(folder, "fresh.lay", 0), 1);
    const std::string bytes = bytes_of("fresh.lay");
    // Numbers are stored low byte first: 0x20, 0x03 is 0x0320 = 800, 0x58, 0x02 is 0x0258 = 600
    // and 0xBC, 0x02 is 0x02BC = 700.
    const unsigned char expected[] = {0x00,                    // byte-order header: no swap
                                      0x1B, 0x00,              // version 27
                                      0x00,                    // no image cache
                                      0x00, 0x00, 0x00, 0x00,  // no name
                                      0x20, 0x03, 0x58, 0x02,  // 800 x 600
                                      0x00, 0x00,              // windowed, no first-page fade
                                      0xBC, 0x02, 0x00, 0x00,  // 700 ms
                                      0x0A, 0x00, 0x00, 0x00}; // go to page
    // Has to stop the test if it fails, since memcmp would read past the end of a shorter string.
    ASSERT_GE(bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);

    app.set_name("changed");
    // 9 is not a value load should give, so a load that never writes the flag is caught.
    INT_U8 has_cache = 9;
    ASSERT_EQ(manager.load(folder, "fresh.lay", &has_cache), 1);
    EXPECT_EQ(has_cache, 0);
    // The name was changed before loading; a stored empty name must replace it with a null
    // pointer, not leave it alone.
    EXPECT_EQ(app.name, nullptr);
    EXPECT_EQ(app.width, 800);
    EXPECT_EQ(manager.loaded, 1);
}

TEST_F(ToolManager, EveryRecordKindRoundTrips)
{
    fill_every_kind();
    ASSERT_EQ(manager.save(folder, "every.lay", 0), 1);
    const std::string first = bytes_of("every.lay");
    // Emptied first, so each value checked below can only have come from the file.
    app.clear();
    WM_PAGE_TOOL_MANAGER::loading_callback = count_progress;
    ASSERT_EQ(manager.load(folder, "every.lay"), 1);
    // The exact number of calls is left open; the test only asks that progress is reported
    // repeatedly during a load.
    EXPECT_GT(progress_calls, 5);
    EXPECT_STREQ(app.name, "Every kind");
    EXPECT_EQ(app.width, 640);
    EXPECT_EQ(app.show_logo, 1);
    EXPECT_EQ(app.menu_effect_info.flags, 0x31);
    EXPECT_EQ((INT_U32)app.hint_style_set.bg_colour, 0xFF102030u);
    ASSERT_EQ(app.style_set_count, 2);
    ASSERT_EQ(app.image_count, 2);
    ASSERT_EQ(app.dialog_count, 1);
    ASSERT_EQ(app.area_count, 2);
    // Compares pointers: the reference must lead to the entry in the newly loaded list, not merely
    // to one with equal contents.
    EXPECT_EQ(app.dialogs[0]->objects[0].style_set, app.style_sets[0]);
    const WM_PTM_PAGE_INFO& page = app.areas[1].pages[0];
    EXPECT_EQ(page.background, app.images[1]);
    EXPECT_EQ(page.change_method, 12);
    EXPECT_STREQ(const_cast<VELK_STRING&>(page.spare_text).get_string(), "spare");
    const WM_PTM_OBJECT_INFO& label = page.objects[0];
    EXPECT_EQ(label.style_set, app.style_sets[1]);
    EXPECT_EQ(label.image, app.images[0]);
    EXPECT_NE(label.custom_style_set, nullptr);
    ASSERT_EQ(label.child_count, 1);
    EXPECT_STREQ(label.children[0].action_name, "AID_GO");
    EXPECT_STREQ(label.children[0].callback_name, "CID_BUILT");
    EXPECT_EQ(label.children[0].action_id, 1u);
    EXPECT_EQ(label.children[0].callback_id, 2u);
    // Slot 255 stands for a font that could not be loaded, just as the null image below does for a
    // picture.
    EXPECT_EQ(app.fonts[0]->slot, 255); // the font file is missing
    EXPECT_EQ(app.images[0]->image, nullptr);
    EXPECT_EQ(app.constants[0]->value.get_long(app.constants[0]->value.value), 17);

    // Saving the loaded layout again must give identical bytes. This also covers fields that no
    // check above names, because a value lost in loading would change the second file.
    ASSERT_EQ(manager.save(folder, "again.lay", 0), 1);
    EXPECT_EQ(bytes_of("again.lay"), first);
}

TEST_F(ToolManager, ListsAreSortedByNameAndReferencesFollow)
{
    app.create_new_style_set();
    app.style_sets[0]->set_name("zeta");
    app.create_new_style_set();
    app.style_sets[1]->set_name("alpha");
    app.create_new_area();
    app.areas[0].create_new_page();
    app.areas[0].pages[0].create_new_object(0);
    // Refers to "zeta" while it is entry 0. After sorting it is entry 1, so the reference has to
    // move with the style set and not keep its old index.
    app.areas[0].pages[0].objects[0].style_set = app.style_sets[0];
    ASSERT_EQ(manager.save(folder, "sort.lay", 0), 1);
    ASSERT_EQ(manager.load(folder, "sort.lay"), 1);
    EXPECT_STREQ(app.style_sets[0]->name, "alpha");
    EXPECT_EQ(app.areas[0].pages[0].objects[0].style_set, app.style_sets[1]);
}

TEST_F(ToolManager, EveryCutOfAFileIsRefusedAndTheLayoutKept)
{
    app.set_name("Sample");
    app.create_new_colour();
    app.create_new_constant();
    app.create_new_area();
    app.areas[0].create_new_page();
    app.areas[0].pages[0].create_new_object(WM_OBJECT_TYPE_BUTTON);
    ASSERT_EQ(manager.save(folder, "sample.lay", 0), 1);
    const std::string whole = bytes_of("sample.lay");
    app.clear();
    app.set_name("Kept");
    app.create_new_area();
    // Set by hand, so that a failed load which resets the flag is noticed in the loop.
    manager.loaded = 1;
    const INT_S32 cache_size = DATA_FILE::default_cache_sz;
    DATA_FILE::default_cache_sz = 4096; // ten thousand opens: a small cache each
    // Runs from the empty file up to one byte short of the whole, so each possible place for the
    // data to stop is tried.
    for (size_t cut = 0; cut < whole.size(); cut++)
    {
        ASSERT_TRUE(velk_test::write_file(dir + "/cut.lay", whole.substr(0, cut)));
        ASSERT_EQ(manager.load(folder, "cut.lay"), 0) << cut;
        ASSERT_STREQ(app.name, "Kept") << cut;
        ASSERT_EQ(app.area_count, 1) << cut;
        // The sample has one colour and the kept layout none, so a load that had already handed
        // over part of its lists before failing would show here.
        ASSERT_EQ(app.colour_count, 0) << cut;
        ASSERT_EQ(manager.loaded, 1) << cut;
    }
    DATA_FILE::default_cache_sz = cache_size;
    // The uncut file still loads, so the refusals above were due to the cut and not to something
    // else in the sample.
    ASSERT_EQ(manager.load(folder, "sample.lay"), 1);
    EXPECT_STREQ(app.name, "Sample");
}

TEST_F(ToolManager, HugeNegativeCountsAndNewerVersionsAreRefused)
{
    ASSERT_EQ(manager.save(folder, "base.lay", 0), 1);
    const std::string base = bytes_of("base.lay");
    // The style-set list count is the four bytes after the fixed defaults; find it as the first
    // of the six list counts at the end of a fresh layout (all 0, then the area count 0).
    const size_t counts_at = base.size() - 7 * 4;
    // Two negative counts, the first value above the signed 16-bit range, the largest 32-bit one,
    // and 5000, a modest count for which the file simply has no bytes left.
    for (INT_S32 bad : {-1, -32768, 32768, 0x7FFFFFFF, 5000})
    {
        std::string damaged = base;
        for (int list = 0; list < 7; list++)
        {
            // Starts again from the intact bytes, so exactly one count is wrong in each attempt.
            damaged = base;
            std::memcpy(&damaged[counts_at + 4 * list], &bad, 4);
            ASSERT_TRUE(velk_test::write_file(dir + "/bad.lay", damaged));
            EXPECT_EQ(manager.load(folder, "bad.lay"), 0) << bad << " list " << list;
        }
    }
    std::string newer = base;
    // Byte 0 is the byte-order header, so byte 1 is the low byte of the version: 27 becomes 28.
    newer[1] = 28;
    ASSERT_TRUE(velk_test::write_file(dir + "/newer.lay", newer));
    WM_PAGE_TOOL_MANAGER::loading_callback = count_progress;
    EXPECT_EQ(manager.load(folder, "newer.lay"), 0);
    // A newer version is turned down before any progress is reported.
    EXPECT_EQ(progress_calls, 0);
    EXPECT_EQ(manager.load(folder, "no such file.lay"), 0);
}

// A layout file of an older version, written by hand.
class OLD_FILE
{
public:
    MEMORY_DATA_DEVICE d;
    // Each writer returns the object, so the fields of a record can be chained in file order. The
    // parameter's type selects the overload of << and with it the number of bytes written, so
    // calling the wrong one shifts all that follows.
    OLD_FILE& u8(INT_U8 v)
    {
        d << v;
        return *this;
    }
    OLD_FILE& s16(INT_S16 v)
    {
        d << v;
        return *this;
    }
    OLD_FILE& u16(INT_U16 v)
    {
        d << v;
        return *this;
    }
    OLD_FILE& s32(INT_S32 v)
    {
        d << v;
        return *this;
    }
    OLD_FILE& u32(INT_U32 v)
    {
        d << v;
        return *this;
    }
    OLD_FILE& text(const char* t)
    {
        d.write_dynamic_text(t);
        return *this;
    }
    // Uses the object's own writing code, so an embedded record such as a style set does not have
    // to be spelled out byte by byte.
    OLD_FILE& record(DATA_DEVICE_CLIENT& r)
    {
        r.put_to_data_device(d);
        return *this;
    }
    // Built with an explicit length, because the data contains zero bytes that would end a C
    // string.
    std::string bytes()
    {
        return std::string(reinterpret_cast<const char*>(d.get_data()), (size_t)d.get_length());
    }
};

// The application record of versions 8 to 25 with one image, one constant and one area whose
// page names its background by file (before version 17) or by its place in the image list; from
// version 24 on, one dialog template.
std::string old_layout(INT_U16 version)
{
    OLD_FILE f;
    WM_STYLE_SET style;
    // Same start as a current file: the byte-order header, then the version in 16 bits.
    f.u8(0).u16(version);
    // The image cache flag is present from version 15 on.
    if (version > 14)
        f.u8(0);
    f.text("Old").s16(320).s16(240).u8(0).u8(1).s32(500);
    // The page change method. Older files have none, and the test then expects the default, 10.
    if (version >= 17)
        f.s32(12);
    f.u32(0xFF000001u).u32(0xFF000002u).u32(0xFF000003u);
    f.u8(1);
    if (version >= 23)
        f.u8(0).u8(0); // the spare flags, 1 by default
    // The first value here is read back as object_effects_delay.
    f.s16(150).s32(4).u32(0xFF000004u).u32(0xFF000005u);
    // Two bytes that files have up to version 17 and no longer after it. Left out or written at
    // the wrong version, they would shift everything behind them.
    if (version <= 17)
        f.u8(0).u8(0);
    // Read back as menu_mode.
    f.s32(2);
    if (version >= 25)
    {
        // From version 25 an effect is a set of flags with its timings. 1234 is the opening delay
        // the test looks for in the menu effect.
        f.u16(EFFECT_SLIDE_IN | EFFECT_FADE_IN).s32(1234).s32(0).u8(0);
        f.u16(EFFECT_SLIDE_OUT | EFFECT_FADE_OUT).s32(0).s32(0).u8(0);
    }
    else
    {
        // Before version 25 an effect is four separate bytes, in the order slide in, slide out,
        // fade in, fade out, which loading has to turn into flags.
        f.u8(1).u8(0).u8(1).u8(0); // menu effect: slide in, fade in
        f.u8(0).u8(1).u8(0).u8(1); // list box effect: slide out, fade out
    }
    f.record(style);
    if (version >= 25)
        f.u16(EFFECT_FADE_OUT).s32(0).s32(0).u8(0); // the dialog effect
    f.record(style).record(style).record(style);
    f.u8(0);
    if (version >= 25)
        f.u8(0); // default_can_drag, 1 by default
    f.u8(1);
    // Read back as darken_background, which older files leave at 0.
    if (version >= 18)
        f.u8(1);
    FOLDER images("$DATA/images");
    // Two areas, so that a misread of the first one's end shows in the second.
    auto areas = [&f, version]() {
        f.s32(2).text("Main").s16(0).s16(0).s16(320).s16(240).s32(-1);
        if (version >= 17)
            f.s32(1).u32(0x1A2B).text("First").s32(0).s32(0).s32(0); // background: image 0
        else
            f.s32(1).u32(0x1A2B).text("First").text("sky.png").s32(0);
        if (version <= 17)
            f.u8(0).u8(0);
        f.text("Side").s16(0).s16(0).s16(10).s16(10).s32(-1).s32(0);
        if (version <= 17)
            f.u8(0).u8(0);
    };
    if (version == 8)
        areas();
    f.s32(0).s32(0).s32(0);                 // style sets, fonts, colours
    f.s32(1).text("logo").text("logo.png"); // images
    if (version >= 16)
    {
        // The initialiser fills the rest of the array with zeros, so the whole fixed-size block
        // has defined contents.
        char path[WM_PTM_PATH_SZ] = "$DATA/images";
        f.d.write_data_block(reinterpret_cast<INT_U8*>(path), WM_PTM_PATH_SZ);
    }
    else if (version >= 10)
        f.record(images);
    // The same constant in two forms: a parameter record from version 17 on, a plain 32-bit number
    // before. Both have to come back as the text "-5".
    PARAMETER speed("-5");
    if (version >= 17)
        f.s32(1).text("Speed").record(speed); // constants
    else
        f.s32(1).text("Speed").s32(-5);
    if (version >= 24)
        f.s32(1).text("Ask").text("Sure?").s16(-1).s16(-1).s16(200).s16(100).s32(0);
    if (version >= 9)
        areas();
    return f.bytes();
}

TEST_F(ToolManager, OlderVersionsAreConverted)
{
    // The layouts' image "logo" exists, so every form of its folder must find it.
    FOLDER images("$DATA/images", 1);
    IMAGE picture;
    picture.reset(2, 2);
    MEMORY_DATA_DEVICE png;
    ASSERT_EQ(picture.save_png(&png), 1);
    ASSERT_TRUE(velk_test::write_file(
        std::string(images.get_path_string()) + "/logo.png",
        std::string(reinterpret_cast<const char*>(png.get_data()), (size_t)png.get_length())));
    // Each field that comes or goes at a version is read on both sides of it.
    for (INT_U16 version : {8, 14, 16, 17, 20, 22, 23, 24, 25})
    {
        ASSERT_TRUE(velk_test::write_file(dir + "/old.lay", old_layout(version)));
        // Neither 0 nor 1, so the check below proves that load wrote the flag, also for versions 8
        // and 14, which do not store it.
        INT_U8 has_cache = 7;
        ASSERT_EQ(manager.load(folder, "old.lay", &has_cache), 1) << version;
        EXPECT_EQ(has_cache, 0);
        EXPECT_STREQ(app.name, "Old");
        EXPECT_EQ(app.page_change_method, version >= 17 ? 12 : 10);
        EXPECT_EQ(app.darken_background, version >= 18 ? 1 : 0);
        EXPECT_EQ(app.menu_effect_info.flags, EFFECT_SLIDE_IN | EFFECT_FADE_IN) << version;
        EXPECT_EQ(app.list_box_effect_info.flags, EFFECT_SLIDE_OUT | EFFECT_FADE_OUT);
        EXPECT_EQ(app.spare_flag_1, version >= 23 ? 0 : 1) << version;
        // Compares two truth values, so it also fails if a file older than version 25 somehow
        // yields 1234.
        EXPECT_EQ(app.menu_effect_info.open_delay == 1234u, version >= 25) << version;
        EXPECT_EQ(app.dialog_effect_info.flags == EFFECT_FADE_OUT, version >= 25) << version;
        EXPECT_EQ(app.default_can_drag, version >= 25 ? 0 : 1) << version;
        EXPECT_EQ(app.dialog_count, version >= 24 ? 1 : 0) << version;
        EXPECT_EQ(app.object_effects_delay, 150);
        EXPECT_EQ(app.menu_mode, 2);
        ASSERT_EQ(app.constant_count, 1);
        EXPECT_STREQ(app.constants[0]->value.value.str, "-5");
        // The last entry is "logo" in both cases: the only image from version 17 on, and the
        // second of two before that, since "Page 1a2b" sorts ahead of it.
        WM_PTM_IMAGE_INFO* logo = app.images[app.image_count - 1];
        EXPECT_STREQ(logo->name, "logo");
        EXPECT_NE(logo->image, nullptr) << version << " " << logo->path;
        ASSERT_EQ(app.area_count, 2);
        EXPECT_STREQ(app.areas[1].name, "Side") << version;
        WM_PTM_IMAGE_INFO* background = app.areas[0].pages[0].background;
        ASSERT_NE(background, nullptr);
        if (version >= 17)
        {
            ASSERT_EQ(app.image_count, 1);
            EXPECT_EQ(background, app.images[0]);
            // The stored index 0 must lead to the file's own image, without an extra entry being
            // made for the background.
            EXPECT_STREQ(background->name, "logo");
            continue;
        }
        // The page background joins the image list after the file's own images, even when the
        // areas come first (version 8), and points at a live entry.
        ASSERT_EQ(app.image_count, 2) << version;
        // The name is made from the page's id, 0x1A2B, written in hexadecimal.
        EXPECT_STREQ(background->name, "Page 1a2b");
        EXPECT_STREQ(background->filename, "sky.png");
        EXPECT_STREQ(app.images[0]->name, "Page 1a2b"); // sorted before "logo"
    }
}

TEST_F(ToolManager, OldestFormsCarryOnlyColoursAndAreas)
{
    // The two versions lie on either side of the fields that arrive at versions 1 and 2.
    for (INT_U16 version : {0, 5})
    {
        OLD_FILE f;
        f.u8(0).u16(version).text("Oldest").s16(640).s16(480).u8(0).u8(0).s32(300);
        f.u32(0xFF000001u).u32(0xFF000002u).u32(0xFF000003u);
        // Eight colours in a row with the values ...10 to ...17. The checks look at the first,
        // which becomes the dialog background, and the last, the highlighted text of objects, so a
        // shift in between is noticed.
        for (INT_U32 c = 0; c < 8; c++)
            f.u32(0xFF000010u + c);
        f.u8(0);
        f.s32(1).text("Main").s16(1).s16(2).s16(3).s16(4).s32(-1);
        f.s32(1).u32(9).text("Only").text("").s32(1);
        // One object record. The 7 is its callback id, checked below.
        f.s32(4).s32(1).s32(5).s32(6).s32(7).u8(1).s16(0).s16(0).s16(8).s16(8);
        if (version >= 2)
            f.text("act").text("cb");
        f.s32(0);
        // Read back as system_default_shading_type; a version 0 file lacks it and the default, 6,
        // is expected.
        if (version >= 1)
            f.s32(3);
        ASSERT_TRUE(velk_test::write_file(dir + "/oldest.lay", f.bytes()));
        ASSERT_EQ(manager.load(folder, "oldest.lay"), 1) << version;
        EXPECT_STREQ(app.name, "Oldest");
        EXPECT_EQ(app.transition_ms, 300);
        EXPECT_EQ((INT_U32)app.dialog_style_set.bg_colour, 0xFF000010u);
        EXPECT_EQ((INT_U32)app.object_style_set.highlight_text_colour, 0xFF000017u);
        EXPECT_EQ(app.grey_background, 0);
        EXPECT_EQ(app.system_default_shading_type, version >= 1 ? 3 : 6);
        // These files hold no border colour, so it has to come from the default.
        EXPECT_EQ((INT_U32)app.border_colour, (INT_U32)COLOUR_BLACK);
        ASSERT_EQ(app.area_count, 1);
        ASSERT_EQ(app.areas[0].page_count, 1);
        ASSERT_EQ(app.areas[0].pages[0].object_count, 1);
        const WM_PTM_OBJECT_INFO& image = app.areas[0].pages[0].objects[0];
        EXPECT_EQ(image.type, (INT_U64)WM_OBJECT_TYPE_IMAGE);
        EXPECT_EQ(image.callback_id, 7u);
        ASSERT_NE(image.custom_style_set, nullptr);
        EXPECT_EQ(image.custom_style_set->shading_type, (SCROBJ_SHADING_TYPE)1);
        if (version >= 2)
            EXPECT_STREQ(image.action_name, "act");
        else
            EXPECT_EQ(image.action_name, nullptr);
    }
}

TEST_F(ToolManager, FailedSaveLeavesTheOldFileWhole)
{
    app.set_name("First");
    ASSERT_EQ(manager.save(folder, "keep.lay", 0), 1);
    const std::string before = bytes_of("keep.lay");
    // A file-size limit applies to the whole process, so it is set in a child and the parent can
    // go on writing files afterwards.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // A file-size limit below the layout's size: the write fails as on a full disk.
        const velk_test::FILE_SIZE_LIMIT limit(512);
        app.set_name("Second");
        // Reports through the exit code, 0 meaning that the save failed as it should. _exit leaves
        // at once, without running exit handlers or the fixture's clean-up a second time in the
        // child.
        _exit(manager.save(folder, "keep.lay", 0) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(bytes_of("keep.lay"), before);
    DIR* listing = opendir(dir.c_str());
    ASSERT_NE(listing, nullptr);
    int entries = 0;
    // Names starting with a dot are passed over, which takes out the "." and ".." entries.
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.')
            entries++;
    closedir(listing);
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
    // A name that climbs out of the given folder is refused.
    EXPECT_EQ(manager.save(folder, "../escape.lay", 0), 0);

    // A save that goes through keeps the bits of the layout it replaces.
    ASSERT_EQ(chmod((dir + "/keep.lay").c_str(), 0600), 0);
    ASSERT_EQ(manager.save(folder, "keep.lay", 0), 1);
    struct stat info;
    ASSERT_EQ(stat((dir + "/keep.lay").c_str(), &info), 0);
    // The mask drops the file type, which st_mode holds together with the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ToolManager, ASaveRefusesRecordsNestedDeeperThanALoadReads)
{
    app.create_new_area();
    app.areas[0].create_new_page();
    WM_PTM_PAGE_INFO& page = app.areas[0].pages[0];
    page.create_new_object(WM_OBJECT_TYPE_SCRIPT);
    // The page's record and its descendants: WM_PTM_MAX_OBJECT_DEPTH levels in all.
    WM_PTM_OBJECT_INFO* deepest = &page.objects[0];
    // Starts at 1 because the page's own record is the first level. After the loop, deepest is the
    // record on level WM_PTM_MAX_OBJECT_DEPTH.
    for (int level = 1; level < WM_PTM_MAX_OBJECT_DEPTH; level++)
    {
        ASSERT_EQ(deepest->create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
        deepest = &deepest->children[0];
    }
    ASSERT_EQ(manager.save(folder, "deep.lay", 0), 1);
    ASSERT_EQ(manager.load(folder, "deep.lay"), 1);
    // Kept for comparison: the refused save further down must leave exactly these bytes in place.
    const std::string saved = bytes_of("deep.lay");

    // Loading has rebuilt the records, so the pointer from the first loop can no longer be used
    // and the way down is walked again.
    deepest = &app.areas[0].pages[0].objects[0];
    while (deepest->child_count)
        deepest = &deepest->children[0];
    // Adding the record one level too deep succeeds in memory; it is the save that enforces the
    // limit.
    ASSERT_EQ(deepest->create_new_object(WM_OBJECT_TYPE_SCRIPT), 1);
    EXPECT_EQ(manager.save(folder, "deep.lay", 0), 0);
    EXPECT_EQ(bytes_of("deep.lay"), saved);
}

TEST_F(ToolManager, AddedPagesRecordTheShownObjectsAndAreSaved)
{
    WM_PAGE_MANAGER pm(1, -1);
    manager.page_manager = &pm;
    WM_MANAGER& shown = pm.areas[0].manager;
    // Two empty containers serve as the shown objects. Only their number matters, as each one is
    // expected to give a record with default values.
    shown.add_object(new WM_MANAGER(), 0);
    shown.add_object(new WM_MANAGER(), 0);

    // A layout without areas gets one; an area it does not have means the first. Each object
    // shown in the current area becomes a default label record of the new page.
    ASSERT_EQ(manager.add_page(folder, "added.lay", 7, 0), 1);
    ASSERT_EQ(app.area_count, 1);
    ASSERT_EQ(app.areas[0].page_count, 1);
    ASSERT_EQ(manager.add_page(folder, "added.lay", -1, 0), 1);
    ASSERT_EQ(app.area_count, 1);
    ASSERT_EQ(app.areas[0].page_count, 2);
    // The test never calls save itself, so a successful load after this clear shows that add_page
    // wrote the file.
    app.clear();
    ASSERT_EQ(manager.load(folder, "added.lay"), 1);
    ASSERT_EQ(app.area_count, 1);
    ASSERT_EQ(app.areas[0].page_count, 2);
    const WM_PTM_PAGE_INFO& page = app.areas[0].pages[1];
    ASSERT_EQ(page.object_count, 2);
    for (INT_S32 i = 0; i < 2; i++)
    {
        EXPECT_EQ(page.objects[i].type, (INT_U64)WM_OBJECT_TYPE_SCRIPT);
        EXPECT_EQ(page.objects[i].width, -1);
    }

    // Into a parent record instead; with neither, nothing happens.
    WM_PTM_OBJECT_INFO parent;
    // With no page given, the records go under the parent record as its children.
    manager.add_screen_objects(shown.children, nullptr, &parent);
    ASSERT_EQ(parent.child_count, 2);
    EXPECT_EQ(parent.children[1].type, (INT_U64)WM_OBJECT_TYPE_SCRIPT);
    manager.add_screen_objects(shown.children, nullptr, nullptr);
    // pm is local and is destroyed before the fixture's manager, which must not be left pointing
    // at it.
    manager.page_manager = nullptr;
}

TEST_F(ToolManager, RescalingTruncatesAndRefusesAnEmptyDesignSize)
{
    app.create_new_area();
    app.areas[0].width = 800;
    app.areas[0].create_new_page();
    app.areas[0].pages[0].create_new_object(0);
    WM_PTM_OBJECT_INFO& record = app.areas[0].pages[0].objects[0];
    record.width = 101;
    record.x = 30000;
    record.create_new_object(0);
    record.children[0].height = 60;
    manager.overide_screen_size(400, 300, 1); // nothing loaded: nothing happens
    EXPECT_EQ(app.width, 800);
    manager.loaded = 1;
    // 800 x 600 to 400 x 300 halves everything: 101 becomes 50, its half cut off, and the child's
    // height goes from 60 to 30, so nested records are scaled too.
    manager.overide_screen_size(400, 300, 1);
    EXPECT_EQ(app.width, 400);
    EXPECT_EQ(app.areas[0].width, 400);
    EXPECT_EQ(record.width, 50);
    EXPECT_EQ(record.children[0].height, 30);

    manager.overide_screen_size(32000, 300, 1); // 30000 / 2 * 80: kept within 16 bits
    // x was halved to 15000 by the first call. Going from 400 to 32000 multiplies it by 80, giving
    // 1200000, which is held at the largest 16-bit value.
    EXPECT_EQ(record.x, 32767);
    // A design width of 0 gives no ratio to scale by. The new size is taken over, while the
    // records keep theirs.
    app.width = 0;
    manager.overide_screen_size(640, 480, 1);
    EXPECT_EQ(app.width, 640);
    // 50 * 80 = 4000 from the call before; the last call left it alone.
    EXPECT_EQ(record.width, 4000);
}

TEST_F(ToolManager, PageNamesByIdAndArea)
{
    app.create_new_area();
    app.areas[0].create_new_page();
    app.areas[0].pages[0].id = 0xAB;
    // Found by its id and not by its position. The area must hold the page: index 1 is past the
    // only area and -2 is no area, so both give null, while -1 still finds it.
    EXPECT_STREQ(manager.get_page_name(0xAB, 0), "Page 1");
    EXPECT_EQ(manager.get_page_name(0xAC, 0), nullptr);
    EXPECT_EQ(manager.get_page_name(0xAB, 1), nullptr);
    EXPECT_EQ(manager.get_page_name(0xAB, -2), nullptr);
    EXPECT_STREQ(manager.get_page_name(0xAB, -1), "Page 1");
}

TEST_F(ToolManager, OnlyAPageManagerItMadeIsDeleted)
{
    app.create_new_area();
    EXPECT_EQ(manager.init_app(nullptr), nullptr); // nothing loaded
    manager.loaded = 1;
    {
        WM_PAGE_MANAGER given(1, -1);
        EXPECT_EQ(manager.init_app(&given), &given);
        EXPECT_EQ(manager.owns_page_manager, 0);
        // Detached before the block ends, since the fixture's manager lives longer than this page
        // manager.
        manager.page_manager = nullptr; // given dies first here
    }
    // Given null, init_app makes a page manager itself and records in owns_page_manager that it is
    // the one to delete it.
    WM_PAGE_MANAGER* made = manager.init_app(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager.owns_page_manager, 1);
    EXPECT_EQ(WM_SCREEN_OBJECT::pm, made);
}

TEST_F(ToolManager, ALayoutWithoutAreasIsRefusedByInitAppUnlessAPageManagerIsGiven)
{
    app.set_name("No areas");
    app.border_colour = COLOUR(0xFF123456u);
    ASSERT_EQ(manager.save(folder, "empty.lay", 0), 1);
    app.clear();
    // A layout without areas is a valid file: load accepts it and only init_app turns it down.
    ASSERT_EQ(manager.load(folder, "empty.lay"), 1);
    ASSERT_EQ(app.area_count, 0);
    ASSERT_EQ(WM_SCREEN_OBJECT::pm, nullptr);
    // The border colour is static. It is remembered here for the comparison after the refusal and
    // put back at the end for the tests that follow.
    const COLOUR border = WM_SCREEN_OBJECT::border_colour;
    EXPECT_EQ(manager.init_app(nullptr), nullptr);
    EXPECT_EQ(manager.page_manager, nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::pm, nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::border_colour, border) << "defaults pushed for a refused layout";
    {
        WM_PAGE_MANAGER given(1, -1);
        EXPECT_EQ(manager.init_app(&given), &given);
        EXPECT_EQ(WM_SCREEN_OBJECT::border_colour, COLOUR(0xFF123456u));
        // The layout has no pages, so there is none to set up and the call reports 0.
        EXPECT_EQ(manager.setup_page(1, nullptr), 0);
        manager.page_manager = nullptr;
    }
    WM_SCREEN_OBJECT::border_colour = border;
}

int setup_calls = 0;
// Stands in for the application's own set-up; the number of calls shows whether init_areas ran it
// at once or left it for later.
void count_setup()
{
    setup_calls++;
}

TEST_F(ToolManager, AreasAreCentredInASmallerWindowAndTheLogoShowsOnce)
{
    app.set_name("Centred");
    app.create_new_area();
    app.areas[0].x = 10;
    app.areas[0].y = 20;
    app.areas[0].width = 100;
    app.areas[0].height = 50;
    app.create_new_area();
    EXPECT_EQ(manager.open_graphics(), 0); // nothing loaded
    manager.loaded = 1;
    WM_PAGE_MANAGER* pm = manager.init_app(nullptr);
    ASSERT_NE(pm, nullptr);
    // The page manager that init_app made has one area for each of the layout's.
    EXPECT_EQ(pm->area_count, 2);
    // The tests run on SDL's dummy video driver, which always opens a window.
    ASSERT_TRUE(open_window("small", 400, 300, 0, 0)) << "no window on the dummy video driver";
    setup_calls = 0;
    manager.init_areas(count_setup);
    EXPECT_EQ(setup_calls, 1);
    WM_MANAGER& container = pm->areas[0].manager;
    // The 800 x 600 layout is larger than the window, so the offsets are negative: -200 + 10 =
    // -190 here and -150 + 20 = -130 for y. The area's size is not scaled.
    EXPECT_EQ(container.x, (400 - 800) / 2 + 10);
    EXPECT_EQ(container.y, (300 - 600) / 2 + 20);
    EXPECT_EQ(container.width, 100);
    EXPECT_EQ(container.height, 50);

    // With the logo asked for, the first run of a process shows it. Without a logo image the
    // set-up runs at once (in a child: its run is a first run too).
    app.show_logo = 1;
    // The child has its own copy of the process state. Its run there does not use up the first run
    // of the parent, which the logo part below still needs.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        manager.init_areas(count_setup);
        // The copied counter stood at 1, so 2 means the set-up ran in the child.
        _exit(setup_calls == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no logo, yet no set-up";
    // The logo is whatever the image loader opens for "logo" in "$DATA/images": a logo.png shows
    // the logo page, and the set-up waits for its end; a second run goes straight to the set-up.
    FOLDER images;
    ASSERT_TRUE(images.set("$DATA/images", 1));
    IMAGE logo;
    logo.reset(8, 6);
    MEMORY_DATA_DEVICE png;
    ASSERT_EQ(logo.save_png(&png), 1);
    ASSERT_TRUE(velk_test::write_file(
        images.get_path_string("logo.png"),
        std::string(reinterpret_cast<const char*>(png.get_data()), (size_t)png.get_length())));
    manager.init_areas(count_setup);
    // Still 1: the logo page is queued and holds the set-up back.
    EXPECT_EQ(setup_calls, 1);
    EXPECT_EQ(pm->areas[0].next_page.setup, wm_logo_page_setup);
    manager.init_areas(count_setup);
    EXPECT_EQ(setup_calls, 2);

    // Switched there and back, so the window and the flag end as they began before the window is
    // closed.
    EXPECT_EQ(manager.toggle_fullscreen(), 1);
    EXPECT_EQ(app.fullscreen, 1);
    EXPECT_EQ(manager.toggle_fullscreen(), 1);
    EXPECT_EQ(app.fullscreen, 0);
    close_window(0);
}

// A plain TEST, because the fixture already owns a manager and the first one declared here would
// be fatal.
TEST(ToolManagerDeathTest, ASecondManagerIsFatal)
{
    WM_PAGE_TOOL_MANAGER first;
    // The statement runs in a child process, so the exit ends only that one and me still points at
    // the first manager here.
    EXPECT_EXIT({ WM_PAGE_TOOL_MANAGER second; }, ::testing::ExitedWithCode(1),
                "Two page tool managers declared");
    EXPECT_EQ(WM_PAGE_TOOL_MANAGER::me, &first);
}

TEST_F(ToolManager, ResourcesOutsideTheDataFoldersAreNotOpened)
{
    FOLDER images("$DATA/images", 1);
    IMAGE picture;
    picture.reset(4, 4);
    MEMORY_DATA_DEVICE png;
    ASSERT_EQ(picture.save_png(&png), 1);
    std::string bytes(reinterpret_cast<const char*>(png.get_data()), (size_t)png.get_length());
    // The same valid picture is put in both places, so a refusal can only come from where the file
    // lies and not from its contents.
    ASSERT_TRUE(velk_test::write_file(std::string(images.get_path_string()) + "/pic.png", bytes));
    ASSERT_TRUE(velk_test::write_file(dir + "/pic.png", bytes));

    // No path is set, so the record's default folder has to lead to "$DATA/images".
    WM_PTM_IMAGE_INFO inside;
    inside.set_filename("pic.png");
    EXPECT_NE(inside.load_image(), nullptr);

    WM_PTM_IMAGE_INFO outside;
    outside.set_filename("pic.png");
    // Names an existing picture through an absolute path outside the data folders.
    std::snprintf(outside.path, sizeof outside.path, "$ROOT0%s", dir.c_str());
    EXPECT_EQ(outside.load_image(), nullptr);

    WM_PTM_IMAGE_INFO climbing;
    // Here the folder is a permitted one but the file name steps out of it. That is refused even
    // though the name leads back into "$DATA/images", where the picture exists.
    climbing.set_filename("../images/pic.png");
    std::strcpy(climbing.path, "$DATA/fonts");
    EXPECT_EQ(climbing.load_image(), nullptr);
}

} // namespace
