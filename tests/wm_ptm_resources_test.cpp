// The page layout runtime's resources: folder scans of a scratch data folder (fonts in
// subfolders, ".cfg" colour, constant and image files, ".ss" style sets), look-ups of present and
// absent names, the page look-ups, and a style-set rewrite that cannot finish.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config_file.h"
#include "data_device.h"
#include "debug_stream.h"
#include "folder.h"
#include "image.h"
#include "name_planter.h"
#include "small_disk.h"
#include "test_env.h"
#include "wm_page_manager.h"
#include "wm_page_tool_manager.h"

namespace {

int progress_calls = 0;
void count_progress(void*)
{
    progress_calls++;
}

std::string font_bytes()
{
    std::string bytes;
    velk_test::read_file(std::string(VELK_BINARY_DIR) + "/tests/data/fonts/BabelSans.ttf", bytes);
    return bytes;
}

std::string png_bytes(INT_S16 w, INT_S16 h, COLOUR colour)
{
    IMAGE picture;
    picture.reset(w, h);
    picture.clear(colour, 1);
    MEMORY_DATA_DEVICE png;
    if (!picture.save_png(&png))
        return std::string();
    return std::string(reinterpret_cast<const char*>(png.get_data()), (size_t)png.get_length());
}

class Resources : public ::testing::Test
{
protected:
    WM_PAGE_TOOL_MANAGER manager;
    WM_PTM_APP_INFO& app = manager.app_info;
    FOLDER root;          // "$DATA/<test name>"
    std::string root_dir; // its system path
    std::string folder_name;

    static void SetUpTestSuite() { IMAGE::startup_font_system(); }
    void SetUp() override
    {
        WM_STYLE_SET::cache_ibox_data = 0;
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Resources are opened from the application's data folders only: the scratch folder is
        // one below "$DATA", made afresh and removed after the test.
        folder_name = std::string("ptm_scan_") + name;
        // "$DATA" is the per-user data folder, in the program's scratch home.
        FOLDER user_data;
        ASSERT_TRUE(user_data.set("$USERDATA", 0, nullptr, 1));
        remove_root();
        ASSERT_TRUE(root.set(("$DATA/" + folder_name).c_str(), 1));
        root_dir = root.get_path_string();
        progress_calls = 0;
        WM_PAGE_TOOL_MANAGER::loading_callback = count_progress;
    }
    void TearDown() override
    {
        WM_PAGE_TOOL_MANAGER::loading_callback = nullptr;
        app.clear(); // the fonts leave their slots before the files go
        remove_root();
    }
    void remove_root()
    {
        FOLDER data("$DATA");
        if (data.file_exists(folder_name.c_str()))
            data.remove_directory(folder_name.c_str(), 1);
    }

    FOLDER sub(const char* path)
    {
        FOLDER folder(root);
        std::string rest = path;
        size_t slash;
        while ((slash = rest.find('/')) != std::string::npos)
        {
            EXPECT_TRUE(folder.move_down(rest.substr(0, slash).c_str(), 1));
            rest = rest.substr(slash + 1);
        }
        if (!rest.empty())
        {
            EXPECT_TRUE(folder.move_down(rest.c_str(), 1));
        }
        return folder;
    }
    void put(const std::string& path, const std::string& bytes)
    {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            sub(path.substr(0, slash).c_str());
        ASSERT_TRUE(velk_test::write_file(root_dir + "/" + path, bytes)) << path;
    }
    std::string bytes_of(const std::string& path)
    {
        std::string bytes;
        velk_test::read_file(root_dir + "/" + path, bytes);
        return bytes;
    }
    // A settings file written with the library's own writer.
    void write_cfg(const char* folder_path, const char* name,
                   std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        FOLDER folder = sub(folder_path);
        CONFIG_FILE file(name, 1);
        for (const auto& key : keys)
            ASSERT_TRUE(file.write(folder, key.first, key.second));
    }
};

TEST_F(Resources, FontsInSubfoldersAreFoundSortedAndLoadedOnce)
{
    const std::string font = font_bytes();
    ASSERT_FALSE(font.empty()) << "the tests' font folder has no BabelSans.ttf";
    sub("fonts/extra");
    put("fonts/Sans.ttf", font);
    put("fonts/Serif.otf", font);
    put("fonts/extra/Mono.otf", font);
    put("fonts/._Sans.ttf", "not a font"); // a resource fork left by a copy
    put("fonts/Loud.TTF", font);           // the suffix is compared case-sensitively
    FOLDER fonts = sub("fonts");

    manager.load_fonts(fonts);
    ASSERT_EQ(app.font_count, 3);
    const char* expected[] = {"Mono", "Sans", "Serif"};
    INT_U8 slots[3];
    for (int i = 0; i < 3; i++)
    {
        EXPECT_STREQ(app.fonts[i]->name, expected[i]);
        ASSERT_NE(app.fonts[i]->slot, 255) << expected[i];
        slots[i] = app.fonts[i]->slot;
    }
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_NE(slots[1], slots[2]);
    EXPECT_STREQ(app.fonts[0]->filename, "Mono.otf");
    const std::string mono_path = app.fonts[0]->path;
    EXPECT_EQ(mono_path.substr(mono_path.size() - 12), "/fonts/extra") << mono_path;
    EXPECT_EQ(progress_calls, 3);

    // A second scan adds nothing and moves no loaded font to another slot.
    manager.load_fonts(fonts);
    ASSERT_EQ(app.font_count, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(app.fonts[i]->slot, slots[i]);
    long index = 7;
    EXPECT_EQ(manager.find_font("Sans", &index), app.fonts[1]);
    EXPECT_EQ(index, 1);
}

TEST_F(Resources, CfgFilesBecomeSortedColoursConstantsAndImages)
{
    write_cfg("colours/dark", "colours.cfg", {{"panel", "#FF102030"}, {"alert", "#80FF0000"}});
    write_cfg("colours", "more.cfg", {{"zebra", "#FFFFFFFF"}, {"odd", "no colour"}});
    write_cfg("colours", "._more.cfg", {{"ghost", "#FF000000"}});
    write_cfg("constants", "numbers.cfg", {{"speed", "12"}, {"title", "Hello"}});
    put("images/logo.png", png_bytes(4, 3, COLOUR(0xFF00FF00u)));
    put("images/banner.png", png_bytes(5, 2, COLOUR(0xFF0000FFu)));
    put("secret.png", png_bytes(1, 1, COLOUR_BLACK));
    write_cfg("images", "images.cfg",
              {{"logo", "logo.png"}, {"banner", "BANNER.PNG"}, {"escape", "../secret.png"}});

    // An entry made before the scan, whose name sorts after the scanned ones.
    ASSERT_EQ(app.create_new_colour(), 1);
    app.colours[0]->set_name("yellow");
    FOLDER colours = sub("colours");
    manager.load_colours(colours);
    FOLDER constants = sub("constants");
    manager.load_constants(constants);
    FOLDER images = sub("images");
    manager.load_images(images);
    EXPECT_EQ(progress_calls, 4) << "one call per settings file found";

    ASSERT_EQ(app.colour_count, 5);
    EXPECT_EQ(manager.find_colour("panel")->colour, COLOUR(0xFF102030u));
    EXPECT_EQ(manager.find_colour("alert")->colour, COLOUR(0x80FF0000u));
    EXPECT_EQ(
        manager.find_constant("speed")->value.get_long(manager.find_constant("speed")->value.value),
        12);
    char text[32] = "";
    manager.find_constant("title")->value.get_str(manager.find_constant("title")->value.value, text,
                                                  32);
    EXPECT_STREQ(text, "Hello");

    WM_PTM_IMAGE_INFO* logo = manager.find_image("logo");
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->image, nullptr);
    EXPECT_EQ(logo->image->width, 4);
    const std::string logo_path = logo->path;
    EXPECT_EQ(logo_path.substr(logo_path.size() - 7), "/images") << logo_path;
    // A name in another case than the file's finds the one file that matches.
    WM_PTM_IMAGE_INFO* banner = manager.find_image("banner");
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(banner->image, nullptr);
    EXPECT_EQ(banner->image->width, 5);
    // A file name that leaves its folder opens nothing.
    ASSERT_NE(manager.find_image("escape"), nullptr);
    EXPECT_EQ(manager.find_image("escape")->image, nullptr);

    struct CASE
    {
        const char* name;
        bool colour; // found among the colours
        long index;  // its place in the sorted list
    } cases[] = {
        {"alert", true, 0},   {"odd", true, 1},     {"panel", true, 2},   {"yellow", true, 3},
        {"zebra", true, 4},   {"ghost", false, -1}, {"Panel", false, -1}, {"", false, -1},
        {nullptr, false, -1}, {"zzz", false, -1},   {"a", false, -1},
    };
    for (const CASE& c : cases)
    {
        long index = 99;
        WM_PTM_COLOUR_INFO* found = manager.find_colour(c.name, &index);
        EXPECT_EQ(found != nullptr, c.colour) << (c.name ? c.name : "(null)");
        EXPECT_EQ(index, c.index) << (c.name ? c.name : "(null)");
        if (found)
        {
            EXPECT_STREQ(found->name, c.name);
        }
    }
    long index = 5;
    EXPECT_EQ(manager.find_style_set("panel", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(manager.find_font("panel"), nullptr);
    EXPECT_EQ(manager.find_constant("panel"), nullptr);
    EXPECT_EQ(manager.find_image("panel"), nullptr);
}

TEST_F(Resources, StyleSetsAreReadAndRewrittenWithTheirFontByName)
{
    put("fonts/Sans.ttf", font_bytes());
    FOLDER fonts = sub("fonts");
    manager.load_fonts(fonts);
    ASSERT_EQ(app.font_count, 1);
    const INT_U8 slot = app.fonts[0]->slot;
    ASSERT_NE(slot, 255);

    // A style set written by the library's own writer, naming the font.
    FOLDER skins = sub("skins/buttons");
    {
        WM_STYLE_SET style;
        style.set_name("Big button");
        style.fg_colour = COLOUR(0xFF123456u);
        style.font_id = (INT_S8)slot;
        CONFIG_FILE file("big.ss", 1);
        ASSERT_EQ(style.write_to_config_file(file, WM_PAGE_TOOL_MANAGER::style_set_write_find_font,
                                             &manager, &skins),
                  1);
    }
    const std::string written = bytes_of("skins/buttons/big.ss");
    EXPECT_NE(written.find("Sans"), std::string::npos);
    put("skins/broken.ss", "name\nBroken\n");
    const std::string broken = bytes_of("skins/broken.ss");
    put("skins/._big.ss", "junk");

    FOLDER top = sub("skins");
    manager.load_style_sets(top, 1);
    ASSERT_EQ(app.style_set_count, 1) << "a file without the keys of a style set is no style set";
    WM_STYLE_SET* found = manager.find_style_set("Big button");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->font_id, (INT_S8)slot);
    EXPECT_EQ(found->fg_colour, COLOUR(0xFF123456u));
    EXPECT_EQ(bytes_of("skins/broken.ss"), broken) << "a file that did not read was rewritten";
    EXPECT_EQ(bytes_of("skins/._big.ss"), "junk");

    // The rewritten file reads back with the same font.
    ASSERT_EQ(app.delete_style_set(0), 1);
    manager.load_style_sets(top, 0);
    ASSERT_EQ(app.style_set_count, 1);
    EXPECT_EQ(app.style_sets[0]->font_id, (INT_S8)slot);

    EXPECT_EQ(WM_PAGE_TOOL_MANAGER::style_set_read_find_font("Nobody", &manager), -1);
    EXPECT_EQ(WM_PAGE_TOOL_MANAGER::style_set_read_find_font("Sans.ttf", &manager), (INT_S8)slot)
        << "files that name the font file still find it";
    EXPECT_STREQ(WM_PAGE_TOOL_MANAGER::style_set_write_find_font((INT_S8)slot, &manager), "Sans");
    EXPECT_EQ(WM_PAGE_TOOL_MANAGER::style_set_write_find_font(-1, &manager), nullptr);
}

TEST_F(Resources, AStyleSetRewriteThatCannotFinishLosesNothing)
{
    FOLDER skins = sub("skins");
    {
        WM_STYLE_SET style;
        style.set_name("Keep");
        CONFIG_FILE file("keep.ss", 1);
        ASSERT_EQ(style.write_to_config_file(file, nullptr, nullptr, &skins), 1);
    }
    // A file-size limit below the style set's size: the rewrite fails as on a full disk.
    // A key no style set has any more: a rewrite drops it.
    put("skins/keep.ss", bytes_of("skins/keep.ss") + "retired_key\nold\n");
    const std::string before = bytes_of("skins/keep.ss");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const velk_test::FILE_SIZE_LIMIT limit(256);
        manager.load_style_sets(skins, 1);
        _exit(app.style_set_count == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the style set was not read";
    EXPECT_EQ(bytes_of("skins/keep.ss"), before);
    DIR* listing = opendir((root_dir + "/skins").c_str());
    ASSERT_NE(listing, nullptr);
    int entries = 0;
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.')
            entries++;
    closedir(listing);
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";

    // Without the limit the same rewrite goes through.
    manager.load_style_sets(skins, 1);
    const std::string after = bytes_of("skins/keep.ss");
    EXPECT_NE(after, before);
    EXPECT_EQ(after.find("retired_key"), std::string::npos);
    EXPECT_NE(after.find("Keep"), std::string::npos);
}

// The rewrite's files are made under fresh names: a file, a hard link to an outside file or a
// symbolic link to it, planted at such a name as the writer opens it, is not written through, and
// the rewritten file keeps its permission bits.
TEST_F(Resources, AStyleSetRewriteNeverWritesThroughAPlantedName)
{
    FOLDER skins = sub("skins");
    {
        WM_STYLE_SET style;
        style.set_name("Keep");
        CONFIG_FILE file("keep.ss", 1);
        ASSERT_EQ(style.write_to_config_file(file, nullptr, nullptr, &skins), 1);
    }
    ASSERT_EQ(chmod((root_dir + "/skins/keep.ss").c_str(), 0600), 0);
    const std::string outside = velk_test::make_scratch_subdir("ptm_planted_outside") + "/f";
    ASSERT_TRUE(velk_test::make_outside_file(outside));
    for (velk_test::PLANTED kind : {velk_test::PLANTED::FILE, velk_test::PLANTED::HARD_LINK,
                                    velk_test::PLANTED::SYMBOLIC_LINK})
    {
        put("skins/keep.ss", bytes_of("skins/keep.ss") + "retired_key\nold\n");
        // Past the scratch file the keys are gathered in, at the first file of their writer.
        velk_test::arm_name_planter(kind, ".tmp", outside, 1);
        manager.load_style_sets(skins, 1);
        velk_test::disarm_name_planter();
        const std::string planted = velk_test::planted_leaf();
        ASSERT_FALSE(planted.empty()) << int(kind);
        EXPECT_TRUE(velk_test::is_outside_file_untouched(outside)) << int(kind);
        const std::string after = bytes_of("skins/keep.ss");
        EXPECT_EQ(after.find("retired_key"), std::string::npos) << int(kind);
        EXPECT_NE(after.find("Keep"), std::string::npos) << int(kind);
        struct stat info;
        ASSERT_EQ(stat((root_dir + "/skins/keep.ss").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << int(kind);
        ASSERT_EQ(unlink((root_dir + "/skins/" + planted).c_str()), 0);
    }
}

TEST_F(Resources, ResourcePathsStayInsideTheDataFolders)
{
    put("logo.png", png_bytes(3, 3, COLOUR_WHITE));
    put("sub/logo.png", png_bytes(3, 3, COLOUR_WHITE));
    put("Twin.png", png_bytes(3, 3, COLOUR_WHITE));
    put("twin.png", png_bytes(3, 3, COLOUR_WHITE));
    const std::string here = "$DATA/" + folder_name;
    const struct
    {
        std::string path;
        const char* file;
        bool opened;
    } cases[] = {
        {here, "logo.png", true},
        {here, "LOGO.PNG", true}, // the one file that matches ignoring case
        {here, "sub/Logo.png", true},
        {here, "TWIN.png", false}, // two candidates: neither is taken
        {here, "../logo.png", false},
        {here, "/etc/passwd", false},
        {here, "", false},
        {here + "/../..", "logo.png", false},
        {"$NOWHERE/images", "logo.png", false}, // a root the library does not know
        {"$ROOT0/etc", "passwd", false},        // not a data folder
        {"$TEMP", "logo.png", false},
    };
    for (const auto& c : cases)
    {
        WM_PTM_IMAGE_INFO image;
        std::snprintf(image.path, sizeof image.path, "%s", c.path.c_str());
        image.set_filename(c.file);
        EXPECT_EQ(image.load_image() != nullptr, c.opened) << c.path << " " << c.file;
    }
}

// An application's scan of a folder outside the data folders makes records whose files never
// open: the modules debug channel says so, once a scan (for each style set whose skin images
// lie there); a scan of a data folder says nothing. Skin images are on, as in an application.
TEST_F(Resources, AScanOutsideTheDataFoldersIsReported)
{
    WM_STYLE_SET::cache_ibox_data = 1;
    FOLDER debug;
    ASSERT_TRUE(debug.set("$USERPREFS/debug", 1, nullptr, 1));
    const std::string log = std::string(debug.get_location()) + "/VELK Modules.txt";
    std::remove(log.c_str());
    const std::string outside_dir = velk_test::make_scratch_subdir("scan_outside");
    FOLDER outside;
    ASSERT_TRUE(outside.set_from_path_string(outside_dir.c_str()));
    for (const std::string& folder : {root_dir, outside_dir})
    {
        ASSERT_TRUE(velk_test::write_file(folder + "/Sans.ttf", font_bytes()));
        ASSERT_TRUE(velk_test::write_file(folder + "/pic.png", png_bytes(3, 3, COLOUR_WHITE)));
        ASSERT_TRUE(velk_test::write_file(folder + "/images.cfg", "pic\npic.png\n"));
        for (const char* state : {"/pic_up.png", "/pic_down.png"})
            ASSERT_TRUE(velk_test::write_file(folder + state, png_bytes(3, 3, COLOUR_WHITE)));
    }
    // A style set whose skin images lie beside its ".ss" file.
    for (FOLDER* folder : {&root, &outside})
    {
        WM_STYLE_SET style;
        style.set_name(folder == &root ? "inside" : "outside");
        style.set_image_base_string("pic");
        folder->get(style.image_path, nullptr);
        CONFIG_FILE file("skin.ss", 1);
        ASSERT_EQ(style.write_to_config_file(file, nullptr, nullptr, folder), 1);
    }
    const INT_U16 saved = modules_debug_stream.flags;
    modules_debug_stream.flags = DEBUG_WRITE_TO_FILE;
    for (FOLDER* folder : {&root, &outside})
    {
        manager.load_fonts(*folder);
        manager.load_images(*folder);
        manager.load_style_sets(*folder, 0);
    }
    modules_debug_stream.flags = saved;
    WM_STYLE_SET::cache_ibox_data = 0;

    ASSERT_EQ(app.font_count, 2);
    ASSERT_EQ(app.image_count, 2);
    for (INT_S32 i = 0; i < 2; i++)
    {
        const bool inside = std::strncmp(app.fonts[i]->path, "$ROOT0", 6) != 0;
        EXPECT_EQ(app.fonts[i]->slot != 255, inside) << app.fonts[i]->path;
        EXPECT_EQ(app.images[i]->image != nullptr, inside) << app.images[i]->path;
    }
    std::string text;
    ASSERT_TRUE(velk_test::read_file(log, text));
    const std::string said =
        "$ROOT0" + outside_dir + " is not one of the application's data folders: the ";
    EXPECT_NE(text.find(said + "fonts found there are not opened\n"), std::string::npos) << text;
    EXPECT_NE(text.find(said + "images found there are not opened\n"), std::string::npos) << text;
    size_t lines = 0;
    for (size_t at = text.find("data folders:"); at != std::string::npos;
         at = text.find("data folders:", at + 1))
        lines++;
    EXPECT_EQ(lines, 2u) << text;

    WM_STYLE_SET* inside = manager.find_style_set("inside");
    WM_STYLE_SET* refused = manager.find_style_set("outside");
    ASSERT_TRUE(inside && refused);
    EXPECT_NE(inside->runtime_image_cache[WM_STYLE_STATE_UP], nullptr) << "images are off";
    EXPECT_EQ(refused->image_cache_loaded, 1);
    EXPECT_TRUE(refused->images_refused);
    // An application that asks the style set for its images again gets none.
    WM_STYLE_SET::cache_ibox_data = 1;
    refused->load_runtime_image_cache();
    WM_STYLE_SET::cache_ibox_data = 0;
    for (const IMAGE_BOX* box : refused->runtime_image_cache)
        EXPECT_EQ(box, nullptr);
    EXPECT_NE(text.find("the skin images \"pic\" of style set \"outside\" are not opened: $ROOT0" +
                        outside_dir + " is not one"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("of style set \"inside\""), std::string::npos) << text;
}

TEST_F(Resources, PagesAreFoundByIdInTheirArea)
{
    app.page_change_method = 12;
    ASSERT_EQ(app.create_new_area(), 1);
    ASSERT_EQ(app.create_new_area(), 1);
    ASSERT_EQ(app.areas[1].create_new_page(), 1);
    ASSERT_EQ(app.areas[1].create_new_page(), 1);
    app.areas[1].pages[0].id = 0x10;
    app.areas[1].pages[0].set_name("Start");
    app.areas[1].pages[1].id = 0x20;
    app.areas[1].pages[1].set_name("Scores");
    app.areas[1].pages[1].change_method = 19;
    struct CASE
    {
        INT_U32 id;
        INT_S32 area;
        const char* name;
        INT_S32 method;
    } cases[] = {
        {0x10, 1, "Start", 12},  {0x20, 1, "Scores", 19}, {0x30, 1, nullptr, 12},
        {0x10, 0, nullptr, 12},  {0x10, 2, nullptr, 12},  {0x10, -2, nullptr, 12},
        {0x10, -1, nullptr, 12}, // no page manager: the current area is 0
    };
    for (const CASE& c : cases)
    {
        const char* name = manager.get_page_name(c.id, c.area);
        if (c.name)
        {
            EXPECT_STREQ(name, c.name) << c.id << " in " << c.area;
        }
        else
        {
            EXPECT_EQ(name, nullptr) << c.id << " in " << c.area;
        }
        EXPECT_EQ(manager.get_page_change_method(c.id, c.area), c.method)
            << c.id << " in " << c.area;
    }
}

} // namespace
