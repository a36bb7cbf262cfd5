// The installer data model: defaults, name tables, the wizard state order and the database record
// (round trip, older versions, damaged records), with packages made by the package builder.
#include "debug_stream.h"
#include "image_box.h"
#include "image_cache.h"
#include "package_builder.h"
#include "record_bytes.h"
#include "screenshot.h"
#include "test_env.h"
#include "wm_button.h"
#include "wm_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef DATABASE::LANGUAGE LANG;

// A fresh folder of the scratch area as a FOLDER.
FOLDER scratch_folder(const char* name)
{
    FOLDER folder;
    EXPECT_TRUE(folder.set_from_path_string(velk_test::make_scratch_subdir(name).c_str())) << name;
    return folder;
}

class DatabaseTest : public ::testing::Test
{
protected:
    static std::unique_ptr<DATABASE> make_database()
    {
        return std::unique_ptr<DATABASE>(new DATABASE);
    }

    static bool read_record(DATABASE& db, const INT_U8* bytes, INT_S32 size)
    {
        MEMORY_DATA_DEVICE device(bytes, size);
        return db.get_from_data_device(device);
    }

    static bool read_record(DATABASE& db, MEMORY_DATA_DEVICE& written)
    {
        return read_record(db, written.get_data(), written.get_length());
    }
};

// A model that sets every field the record carries to something other than its default.
PACKAGE_BUILDER full_builder()
{
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& full = builder.add_installation("Full", "$USERAPP/demo");
    PACKAGE_BUILDER::FILE_ENTRY& app = builder.add_file(full, "bin", "demo", "#!binary");
    app.platform = "linux:64";
    app.overwrite = OVERWRITE_IF_OLDER;
    app.switch_user = 1;
    app.system_dest_path = "sysbin";
    builder.add_file(full, "doc", "notes.txt", "notes").overwrite = OVERWRITE_IF_MISSING;
    PACKAGE_BUILDER::SHORTCUT_ENTRY& link =
        builder.add_shortcut(full, SHORTCUT_WEBLINK, "Home page", "http://example.invalid", "Demo");
    link.platform = "macosx";
    link.target_path = "web";
    PACKAGE_BUILDER::INSTALLATION_ENTRY& small = builder.add_installation("Small", "$ROOT0/opt/x");
    small.allow_system_paths = 0;
    builder.add_file(small, "", "only", "1");

    PACKAGE_BUILDER::LANGUAGE_ENTRY& english = builder.add_language("English");
    english.licence = "licence text";
    english.readme = "read me";
    english.installation_names = {"Everything", "Just one"};
    PACKAGE_BUILDER::LANGUAGE_ENTRY& german = builder.add_language("Deutsch");
    for (INT_S16 k = 1; k < LANG::STRING_COUNT; ++k)
        german.strings[k] = "de-" + std::to_string(k);
    german.release_notes = "neu";
    german.readme_lines = 12;
    german.release_notes_lines = 34;
    builder.default_language_name = "Deutsch";

    builder.customise = [](DATABASE& db) {
        db.log_settings_value = 0x01020304;
        db.show_frame_rate = 1;
        db.show_filenames = 0;
        db.show_filepaths = 0;
        db.file_cache_sz = 4096;
        db.window = {640, 480, 1, 1};
        db.dialog = {5, 6, 300, 250, 12, 0};
        db.exit = {1, 2, 3, 4, 0};
        db.error = {5, 6, 7, 8, 0};
        db.file_select = {9, 10, 11, 12, 1, 0};
        db.about = {13, 14, 15, 16, 0};
        strcpy(db.background.path, "$APPDATA/bg");
        strcpy(db.background.filename, "sky");
        db.background.speed = 0;
        db.background.width = 800;
        db.background.height = 600;
        db.background.start_offset_ms = 250;
        strcpy(db.log.dest_path_from_inst_loc, "logs");
        strcpy(db.log.system_dest_path_from_inst_loc, "syslogs");
        strcpy(db.patch.dest_path_from_inst_loc, "old");
        strcpy(db.patch.system_dest_path_from_inst_loc, "sysold");
        db.patch.do_check = 1;
        db.progress_bar_animation_x_rate = 3;
        db.progress_bar_animation_y_rate = -4;
        db.progress_bar_animation_update_rate = 50;
        strcpy(db.application.version, "2.5");
        db.application.build_number = 77;
        strcpy(db.application.app_string, "demoapp");
        db.time_stamp = 123456789;
        db.check_desktop_size = {1024, 768};
        strcpy(db.skin_path, "$APPDATA/wug");
        DATABASE::SHORTCUT& web = db.installations[0].shortcuts[0];
        web.extra_text = "extra";
        web.extra_path_from_inst_loc = "xp";
        web.system_extra_path_from_inst_loc = "sxp";
        web.extra_filename = "xf";
        web.system_target_path_from_inst_loc = "sysweb";
        db.installations[0].files[0].stamp = 9;
        db.installations[0].uninstaller_name = "Remove";
        db.installations[0].uninstaller_filename = "uninstall";
        db.installations[0].uninstaller_path = "bin";
        db.installations[0].uninstaller_syspath = "sbin";
        db.languages[0].licence.path = "texts";
        db.languages[0].licence.filename = "licence.txt";
        db.languages[1].release_notes.path = "texts/de";
        db.languages[1].release_notes.filename = "neu.txt";
        db.clients = new DATABASE::INSTALLER_CLIENT*[2];
        db.client_count = 2;
        for (INT_S16 i = 0; i < 2; ++i)
        {
            db.clients[i] = new DATABASE::INSTALLER_CLIENT;
            db.clients[i]->platform = i == 0 ? "linux" : "windows";
            db.clients[i]->filename = i == 0 ? "client" : "client.exe";
            db.clients[i]->destname = "dest";
            db.clients[i]->compress_data = INT_U8(i);
        }
        db.clients[1]->path.set("$TEMP");
        db.icons[3].reset(8, 9);
        db.icons[3].fill_rect(0, 0, 3, 3, COLOUR(0xFF102030u), 0);
        db.icons[23].reset(2, 2);
        db.icons[23].fill_rect(0, 0, 1, 1, COLOUR(0x80FFFFFFu), 0);
        db.background_image.reset(20, 10);
    };
    return builder;
}

WM_STYLE_SET DATABASE::*const all_styles[] = {
    &DATABASE::title_style,         &DATABASE::dialog_text_style,
    &DATABASE::options_style,       &DATABASE::hidden_scrollbar_style,
    &DATABASE::text_title_style,    &DATABASE::text_style,
    &DATABASE::scrollbar_style,     &DATABASE::check_box_style,
    &DATABASE::progress_bar_style,  &DATABASE::progress_bar_script_style,
    &DATABASE::menu_dropdown_style, &DATABASE::menu_button_style,
    &DATABASE::menu_item_style,     &DATABASE::menu_alt_item_style,
    &DATABASE::option_box_style,    &DATABASE::default_button_style};

// The window manager's defaults that the record carries, in record order.
void get_wm_default(int which, WM_STYLE_SET& style)
{
    switch (which)
    {
    case 0: WM_DIALOG::get_default_dialog_style_set(style); break;
    case 1: WM_DIALOG::get_default_title_style_set(style); break;
    case 2: WM_DIALOG::get_default_object_style_set(style); break;
    default: style = WM_BUTTON::hint_style_set; break;
    }
}

void set_wm_default(int which, WM_STYLE_SET& style)
{
    switch (which)
    {
    case 0: WM_DIALOG::set_default_dialog_style_set(style); break;
    case 1: WM_DIALOG::set_default_title_style_set(style); break;
    case 2: WM_DIALOG::set_default_object_style_set(style); break;
    default: WM_BUTTON::hint_style_set = style; break;
    }
}

// Gives each style set, the window manager's defaults and the effects values of their own.
void set_styles(DATABASE& db)
{
    INT_U32 n = 0;
    for (WM_STYLE_SET DATABASE::*style : all_styles)
    {
        (db.*style).set_name(("style-" + std::to_string(n)).c_str());
        (db.*style).fg_colour = COLOUR(0xFF000000u + n++);
    }
    for (int which = 0; which < 4; ++which)
    {
        WM_STYLE_SET style;
        style.set_name(("default-" + std::to_string(which)).c_str());
        style.x_spacing = INT_S16(10 + which);
        set_wm_default(which, style);
    }
    WM_DIALOG::default_dialog_effect_info = {0x11, 22, 33, 44};
}

// Empties the window manager's defaults, so that a read must bring them back.
void forget_wm_defaults()
{
    WM_STYLE_SET empty;
    for (int which = 0; which < 4; ++which)
        set_wm_default(which, empty);
    WM_DIALOG::default_dialog_effect_info = {0, 0, 0, 0};
    WM_BUTTON::hint_style_set_initialised = 0;
}

void expect_wm_defaults_set()
{
    for (int which = 0; which < 4; ++which)
    {
        WM_STYLE_SET style;
        get_wm_default(which, style);
        ASSERT_NE(nullptr, style.name);
        EXPECT_STREQ(("default-" + std::to_string(which)).c_str(), style.name);
        EXPECT_EQ(10 + which, style.x_spacing);
    }
    EXPECT_EQ(1, WM_BUTTON::hint_style_set_initialised);
    const EFFECT_INFO& effects = WM_DIALOG::default_dialog_effect_info;
    EXPECT_EQ(0x11, effects.flags);
    EXPECT_EQ(22u, effects.open_delay);
    EXPECT_EQ(33u, effects.display_delay);
    EXPECT_EQ(44, effects.dragging_alpha);
}

std::string record_of(DATABASE& db)
{
    MEMORY_DATA_DEVICE device;
    EXPECT_TRUE(db.put_to_data_device(device));
    return velk_test::bytes_of(device);
}

// Two models hold the same when they write the same record, and pick the same language. The
// record carries every field, as the hand-made record in EveryFieldHasItsPlaceInTheNewestRecord
// pins, so this keeps no list of fields of its own that could miss one the record misses too.
void expect_same_model(DATABASE& a, DATABASE& b)
{
    EXPECT_TRUE(velk_test::same_bytes(record_of(a), record_of(b)));
    EXPECT_EQ(a.current_language, b.current_language);
}

// ---------------------------------------------------------------------------------------------
// Hand-made records of older versions, written field by field from the record's table

class OLD_RECORD
{
public:
    MEMORY_DATA_DEVICE device;
    INT_U8 v;

    explicit OLD_RECORD(INT_U8 version) : v(version) { device << v; }

    void u8(INT_U8 x) { device << x; }
    void s16(INT_S16 x) { device << x; }
    void u32(INT_U32 x) { device << x; }
    void text(const std::string& s) { device.write_dynamic_text(s.c_str()); }
    void platform(INT_U8 code, const std::string& name) { v >= 16 ? text(name) : u8(code); }
    void text_from(INT_U8 from, const std::string& s)
    {
        if (v >= from)
            text(s);
    }

    INT_S32 default_language_name_offset = 0;

    void style_set(const char* name)
    {
        WM_STYLE_SET style;
        style.set_name(name);
        style.put_to_data_device(device);
    }
    void image(INT_S16 width, INT_S16 height)
    {
        IMAGE picture;
        picture.reset(width, height);
        picture.put_to_data_device(device);
    }

    // Everything up to and including the installation count.
    void head(INT_S16 installation_count)
    {
        wm_image_cache().put_to_data_device(device);
        image(0, 0); // background image
        if (v >= 10)
            u32(99);
        u8(1); // show_frame_rate
        if (v >= 2)
            u8(0);
        if (v >= 3)
            u8(0);
        u32(2048); // file_cache_sz
        default_language_name_offset = device.get_length();
        text("Second"); // default_language_name
        s16(320), s16(240), u8(0), u8(1);
        s16(1), s16(2), s16(210), s16(160), s16(8);
        if (v < 4)
        {
            s16(111), s16(112), s16(421), s16(322);
        }
        else
        {
            u8(0);
            s16(3), s16(4), s16(111), s16(112), u8(0);
            s16(5), s16(6), s16(421), s16(322), u8(0);
            s16(7), s16(8), s16(9), s16(10), u8(1), u8(0);
            s16(11), s16(12), s16(13), s16(14), u8(0);
        }
        text("bg"), text("sky"), u32(900), s16(-1), s16(-1), s16(0);
        text("logs"), text("syslogs");
        if (v >= 13)
            text("p1"), text("p2"), u8(1);
        for (int i = 0; i < 14; ++i)
            style_set(("s" + std::to_string(i)).c_str());
        if (v >= 20)
            style_set("option-box"), style_set("default-button");
        for (int i = 0; i < DATABASE_ICON_COUNT; ++i)
            image(i == 5 ? 3 : 0, i == 5 ? 2 : 0);
        for (int i = 0; i < 4; ++i)
            style_set(("default-" + std::to_string(i)).c_str());
        if (v >= 4)
            device << INT_U16(0x1), u32(2), u32(3), u8(4);
        if (v >= 5)
            s16(5), s16(6), s16(7);
        text("1.0"), u32(12), text("app");
        if (v >= 8)
            u32(1000);
        if (v >= 9)
            s16(800), s16(600);
        s16(installation_count);
    }

    void installation(const std::string& name)
    {
        text(name), u8(1);
        text_from(7, "$ROOT0/x");
        s16(1); // one file
        text("src"), text("xml"), text("dest");
        platform(17, "macosx");
        text("dname"), text("sysdest"), u8(1);
        if (v >= 18)
            u8(1);
        if (v >= 8)
            u8(OVERWRITE_IF_MISSING);
        text("packed");
        s16(1); // one shortcut
        u8(SHORTCUT_TEXTFILE), text("t"), text("n"), text("");
        platform(200, "unknown");
        for (int i = 0; i < 6; ++i)
            text("x");
        if (v >= 9)
            for (int i = 0; i < 4; ++i)
                text("u");
    }

    void language(const std::string& name, INT_S16 installation_count)
    {
        text("title:" + name);
        text_from(6, name);
        for (int k = 2; k <= 6; ++k)
            text("s" + std::to_string(k));
        for (int k = 7; k <= 9; ++k)
            text_from(17, "s" + std::to_string(k));
        for (int k = 10; k <= 32; ++k)
            text("s" + std::to_string(k));
        text_from(15, "s33");
        for (int k = 34; k <= 42; ++k)
            text("s" + std::to_string(k));
        for (int k = 43; k <= 44; ++k)
            text_from(3, "s" + std::to_string(k));
        for (int k = 45; k <= 58; ++k)
            text("s" + std::to_string(k));
        for (int k = 59; k <= 60; ++k)
            text_from(9, "s" + std::to_string(k));
        text_from(14, "s61");
        for (int k = 62; k <= 64; ++k)
            text_from(19, "s" + std::to_string(k));
        for (int k = 65; k <= 68; ++k)
            text_from(20, "s" + std::to_string(k));
        for (INT_S16 i = 0; i < installation_count; ++i)
            text("inst" + std::to_string(i));
        text("lp"), text("lf"), text("rp"), text("rf"), s16(40);
        if (v >= 15)
            text("np"), text("nf"), s16(50);
    }

    void tail()
    {
        text_from(11, "$APPDATA/skin");
        if (v >= 12)
        {
            s16(1);
            platform(33, "windows");
            FOLDER folder("$TEMP");
            folder.put_to_data_device(device);
            text("client.exe"), text("dest"), u8(1);
        }
    }

    // A whole record: one installation, two languages named "First" and "Second".
    void whole()
    {
        head(1);
        installation("only");
        s16(2);
        language("First", 1);
        language("Second", 1);
        tail();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Defaults and name tables

TEST_F(DatabaseTest, ClearedModelHoldsTheDefaults)
{
    INT_U32 before = INT_U32(time(nullptr));
    auto db = make_database();
    db->use_system_paths = 0;
    db->state = 7;
    db->packing_filter = 33;
    db->package_unpacked = 1;
    db->clear();
    EXPECT_EQ(INSTALLER_STATE_WELCOME, db->state);
    EXPECT_STREQ("$ROOT0", db->install_location);
    EXPECT_EQ(1, db->use_system_paths);
    EXPECT_EQ(1, db->desktop_shortcut);
    EXPECT_EQ(1, db->menu_shortcut);
    EXPECT_EQ(0, db->installation_count);
    EXPECT_EQ(nullptr, db->installations);
    EXPECT_EQ(0, db->language_count);
    EXPECT_EQ(0, db->client_count);
    EXPECT_GE(db->time_stamp, before);
    EXPECT_LE(db->time_stamp, INT_U32(time(nullptr)));
    EXPECT_EQ(0x100000, db->file_cache_sz);
    EXPECT_EQ(300, db->window.width);
    EXPECT_EQ(-1, db->exit.x);
    EXPECT_EQ(400, db->error.width);
    EXPECT_EQ(-1, db->file_select.width);
    EXPECT_EQ(600u, db->background.speed);
    EXPECT_EQ(-1, db->check_desktop_size.width);
    // Kept by clear(): the packing filter and whether the package was unpacked.
    EXPECT_EQ(33, db->packing_filter);
    EXPECT_EQ(1, db->package_unpacked);
    EXPECT_EQ(0, db->import_xml());
    // The system information is there without anyone asking for it again.
    EXPECT_EQ(OS_TYPE_INTEL_LINUX, db->caps.os_type);
    EXPECT_EQ(1, db->caps.desktop_icons);
}

TEST_F(DatabaseTest, PlatformAndShortcutNames)
{
    const struct
    {
        INT_U8 code;
        const char* name;
    } platforms[] = {{1, "linux"},        {17, "macosx"}, {33, "windows"}, {129, "gp2x"},
                     {130, "winmob_arm"}, {131, "psp"},   {132, "nds"},    {0, ""},
                     {133, ""},           {255, ""}};
    for (const auto& p : platforms)
        EXPECT_STREQ(p.name, DATABASE::get_platform_string(p.code)) << int(p.code);

    EXPECT_EQ(SHORTCUT_APPLICATION, DATABASE::get_shortcut_type_from_string("Application"));
    EXPECT_EQ(SHORTCUT_WEBLINK, DATABASE::get_shortcut_type_from_string("WEBLINK"));
    EXPECT_EQ(SHORTCUT_TEXTFILE, DATABASE::get_shortcut_type_from_string("textfile"));
    EXPECT_EQ(0, DATABASE::get_shortcut_type_from_string("link"));
    EXPECT_EQ(0, DATABASE::get_shortcut_type_from_string(nullptr));

    auto db = make_database();
    const struct
    {
        const char* name;
        INT_U8 filter;
    } filters[] = {{"WIN32", 33},   {"bsd", 33},   {"linux_i86", 1},    {"MacOSX", 17},
                   {"windows", 33}, {"gp2x", 129}, {"winmob_arm", 130}, {"PSP", 131},
                   {"nds", 132},    {"", 132}};
    for (const auto& f : filters)
    {
        db->set_packing_filter_from_platform_string(f.name);
        EXPECT_EQ(f.filter, db->packing_filter) << f.name;
    }
    EXPECT_STREQ("PATCH_MSG", LANG::string_keys[LANG::PATCH_MSG]);
    EXPECT_STREQ("COPY_ERROR_MSG", LANG::string_keys[11]);
    EXPECT_STREQ("CHECK_DESKTOP_FAILED_TITLE", LANG::string_keys[59]);
}

// ---------------------------------------------------------------------------------------------
// Wizard state order

namespace {

struct STATE_CASE
{
    INT_S16 languages, installations;
    bool licence, release_notes, readme, packing;
    INT_S32 state;
    int next, prev;
};

} // namespace

TEST_F(DatabaseTest, StateOrderFollowsWhatThePackageHolds)
{
    const STATE_CASE cases[] = {
        // One language, a licence, one installation: welcome, licence, options.
        {1, 1, true, false, false, false, 2, 4, 2},
        {1, 1, true, false, false, false, 4, 7, 2},
        {1, 1, true, false, false, false, 7, 8, 4},
        // Two installations and release notes: release notes, install type, options.
        {1, 2, false, true, false, false, 2, 5, 2},
        {1, 2, false, true, false, false, 5, 6, 2},
        {1, 2, false, true, false, false, 6, 7, 5},
        {1, 2, false, true, false, false, 7, 8, 6},
        // Several languages: the language page follows the welcome page and precedes the rest.
        {2, 1, false, false, false, false, 2, 3, 2},
        {2, 1, false, false, false, false, 3, 7, 2},
        {2, 1, false, false, false, false, 7, 8, 3},
        {2, 1, true, true, false, false, 5, 7, 4},
        {2, 2, true, true, false, false, 5, 6, 4},
        {2, 1, false, true, false, false, 4, 5, 3},
        {2, 1, false, false, false, false, 4, 7, 3},
        // Nothing at all.
        {1, 1, false, false, false, false, 2, 7, 2},
        {0, 0, false, false, false, false, 2, 7, 2},
        {0, 0, false, false, false, false, 4, 7, 2},
        // Installing, read-me and finish.
        {1, 1, false, false, true, false, 8, 9, 7},
        {1, 1, false, false, true, false, 9, 10, 8},
        {1, 1, false, false, true, false, 10, 10, 9},
        {1, 1, false, false, false, false, 8, 10, 7},
        {1, 1, false, false, false, false, 10, 10, 8},
        // Packing pages.
        {2, 1, true, false, false, true, 3, 0, 2},
        {1, 1, true, false, false, true, 2, 0, 2},
        {1, 1, false, false, false, true, 0, 1, 0},
        {1, 1, false, false, false, true, 1, 10, 1},
        // Out of range in both directions.
        {1, 1, true, true, true, false, 11, 2, 2},
        {1, 1, true, true, true, false, -1, 2, 2},
    };

    FOLDER folder = scratch_folder("state_order");
    for (const STATE_CASE& c : cases)
    {
        auto db = make_database();
        db->language_count = c.languages;
        db->installation_count = c.installations;
        db->packing = c.packing;
        db->state = c.state;
        // The counts are all the state order reads of the records.
        PACKAGE_BUILDER texts;
        PACKAGE_BUILDER::LANGUAGE_ENTRY& language = texts.add_language("L");
        language.licence = c.licence ? "l" : "";
        language.release_notes = c.release_notes ? "r" : "";
        language.readme = c.readme ? "m" : "";
        ASSERT_TRUE(texts.write(folder, "states.pkg"));
        db->package = new PACKAGE(folder, "states.pkg", 0, 1024, 1, 1);
        SCOPED_TRACE(testing::Message()
                     << "languages " << c.languages << " installations " << c.installations
                     << " licence " << c.licence << " notes " << c.release_notes << " readme "
                     << c.readme << " packing " << c.packing << " state " << c.state);
        EXPECT_EQ(c.next, db->get_next_state());
        EXPECT_EQ(c.prev, db->get_prev_state());
        db->language_count = 0;
        db->installation_count = 0;
    }
}

TEST_F(DatabaseTest, StateOrderUsesTheCurrentLanguageAndNeedsAPackage)
{
    FOLDER folder = scratch_folder("state_language");
    PACKAGE_BUILDER texts;
    texts.add_language("zero");
    texts.add_language("one").licence = "only the second language has a licence";
    ASSERT_TRUE(texts.write(folder, "lang.pkg"));

    auto db = make_database();
    db->language_count = 2;
    db->installation_count = 1;
    db->state = INSTALLER_STATE_SELECT_LANGUAGE;
    // No package: no text counts as present.
    db->current_language = 1;
    EXPECT_EQ(INSTALLER_STATE_SELECT_OPTIONS, db->get_next_state());

    db->package = new PACKAGE(folder, "lang.pkg", 0, 1024, 1, 1);
    db->current_language = 0;
    EXPECT_EQ(INSTALLER_STATE_SELECT_OPTIONS, db->get_next_state());
    // Choosing the second language changes the page that follows the language page.
    db->current_language = 1;
    EXPECT_EQ(INSTALLER_STATE_LICENCE, db->get_next_state());
    db->state = INSTALLER_STATE_SELECT_OPTIONS;
    EXPECT_EQ(INSTALLER_STATE_LICENCE, db->get_prev_state());
    db->language_count = 0;
    db->installation_count = 0;
}

// ---------------------------------------------------------------------------------------------
// The record: round trips

TEST_F(DatabaseTest, FullModelRoundTripsAtTheNewestVersion)
{
    PACKAGE_BUILDER builder = full_builder();
    for (bool swap : {false, true})
    {
        auto written = make_database();
        builder.fill(*written);
        set_styles(*written);
        MEMORY_DATA_DEVICE device;
        device.swap = swap;
        ASSERT_TRUE(written->put_to_data_device(device));
        EXPECT_EQ(DATABASE_RECORD_VERSION, device.get_data()[0]);

        forget_wm_defaults();
        WM_STYLE_SET::cache_flags = 1;
        auto read = make_database();
        MEMORY_DATA_DEVICE input(device.get_data(), device.get_length());
        input.swap = swap;
        ASSERT_TRUE(read->get_from_data_device(input));
        EXPECT_EQ(input.get_length(), input.get_pos()) << "the whole record is read";
        // Written again, what was read gives the same bytes.
        MEMORY_DATA_DEVICE again;
        again.swap = swap;
        ASSERT_TRUE(read->put_to_data_device(again));
        EXPECT_TRUE(velk_test::same_bytes(velk_test::bytes_of(again), velk_test::bytes_of(device)));
        expect_same_model(*written, *read);
        EXPECT_EQ(1, read->current_language) << "the default language name picks the language";

        // The window manager's defaults came back in their places.
        expect_wm_defaults_set();
        EXPECT_EQ(8, WM_STYLE_SET::cache_flags) << "state images come from the cache only";
        // No package: nothing but the counts decide the first page.
        EXPECT_EQ(INSTALLER_STATE_SELECT_LANGUAGE, read->state);
    }
}

// The style sets of a record open their skin images only from the application's data folders:
// a set whose images lie elsewhere opens none of them though the files are there, keeps its names
// (the record is written back as it was read), and the modules debug channel says why. The same
// images in a data folder open.
TEST_F(DatabaseTest, SkinImagesOfStyleSetsOpenOnlyFromTheDataFolders)
{
    const std::string outside_dir = velk_test::make_scratch_subdir("skin_outside");
    FOLDER inside;
    ASSERT_TRUE(inside.set("$DATA/skin_inside", 1));
    IMAGE state;
    state.reset(4, 4);
    state.clear(COLOUR_WHITE, 1);
    for (const std::string& dir : {outside_dir, std::string(inside.get_location())})
        for (const char* name : {"/box.png", "/box_up.png", "/box_down.png"})
            ASSERT_TRUE(velk_test::save_png_file(state, dir + name)) << dir;
    FOLDER debug;
    ASSERT_TRUE(debug.set("$USERPREFS/debug", 1, nullptr, 1));
    const std::string log = std::string(debug.get_location()) + "/VELK Modules.txt";
    std::remove(log.c_str());
    const INT_U8 images_on = WM_STYLE_SET::cache_ibox_data;
    const INT_U16 channel = modules_debug_stream.flags;
    WM_STYLE_SET::cache_ibox_data = 1;
    for (bool in_data : {true, false})
    {
        auto written = make_database();
        WM_STYLE_SET& style = written->check_box_style;
        style.set_name("boxes");
        style.set_image_base_string("box");
        std::snprintf(style.image_path, sizeof style.image_path, "%s",
                      in_data ? "$DATA/skin_inside" : ("$ROOT0" + outside_dir).c_str());
        MEMORY_DATA_DEVICE device;
        ASSERT_TRUE(written->put_to_data_device(device));

        auto read = make_database();
        WM_STYLE_SET::cache_flags = 1; // as before the first read of a run
        modules_debug_stream.flags = DEBUG_WRITE_TO_FILE;
        const bool ok = read_record(*read, device);
        modules_debug_stream.flags = channel;
        ASSERT_TRUE(ok) << in_data;
        const WM_STYLE_SET& got = read->check_box_style;
        EXPECT_STREQ(got.image_path, style.image_path);
        EXPECT_EQ(got.runtime_image_cache[WM_STYLE_STATE_UP] != nullptr, in_data) << in_data;
        EXPECT_EQ(got.images_refused != 0, !in_data);
        for (const IMAGE_BOX* box : got.runtime_image_cache)
            EXPECT_TRUE(in_data || box == nullptr);
        // Refused images change nothing of the record (opened ones join the image cache, which
        // the record carries).
        MEMORY_DATA_DEVICE again;
        ASSERT_TRUE(read->put_to_data_device(again));
        if (!in_data)
        {
            EXPECT_TRUE(
                velk_test::same_bytes(velk_test::bytes_of(again), velk_test::bytes_of(device)));
        }
    }
    WM_STYLE_SET::cache_ibox_data = images_on;
    std::string text;
    ASSERT_TRUE(velk_test::read_file(log, text));
    EXPECT_NE(text.find("Installer database: the skin images \"box\" of style set \"boxes\" are "
                        "not opened: $ROOT0" +
                        outside_dir + " is not one of the application's data folders\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("skin_inside"), std::string::npos) << text;
}

TEST_F(DatabaseTest, ClearedModelRoundTrips)
{
    auto written = make_database();
    MEMORY_DATA_DEVICE device;
    ASSERT_TRUE(written->put_to_data_device(device));
    auto read = make_database();
    read->time_stamp = 0;
    ASSERT_TRUE(read_record(*read, device));
    expect_same_model(*written, *read);
    EXPECT_EQ(INSTALLER_STATE_SELECT_OPTIONS, read->state);
}

TEST_F(DatabaseTest, PackageFromTheBuilderReadsBack)
{
    FOLDER folder = scratch_folder("builder");
    PACKAGE_BUILDER builder = full_builder();
    // The default font, packed under its slot's file name.
    const char* font_file = IMAGE::get_font_info_filename(10);
    ASSERT_NE(nullptr, font_file);
    FOLDER fonts("$FONTDATA");
    ASSERT_TRUE(fonts.file_exists(font_file)) << font_file;
    builder.add_font(10, fonts, font_file);
    ASSERT_TRUE(builder.write(folder, "installer.pkg"));

    PACKAGE package(folder, "installer.pkg", 0, 1024, 1, 1);
    ASSERT_NE(nullptr, package.file);
    for (const char* member : {"database.bin", "file-0-0", "file-0-1", "file-1-0", "licence-0",
                               "readme-0", "release_notes-1", font_file})
        EXPECT_TRUE(package.is_file_packed(member)) << member;
    for (const char* member : {"licence-1", "readme-1", "release_notes-0"})
        EXPECT_FALSE(package.is_file_packed(member)) << member;

    auto db = make_database();
    db->package = new PACKAGE(folder, "installer.pkg", 0, 1024, 1, 1);
    DATA_FILE* record = db->package->open_data_file("database.bin", FILE_MODE_READ, -1);
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(db->get_from_data_device(*record));
    PACKAGE::close(record);
    EXPECT_EQ(2, db->installation_count);
    EXPECT_STREQ("Deutsch", db->languages[db->current_language].strings[LANG::NAME]);
    // Two languages: the wizard starts on the language page.
    EXPECT_EQ(INSTALLER_STATE_SELECT_LANGUAGE, db->state);

    auto expected = make_database();
    builder.fill(*expected);
    expect_same_model(*expected, *db);
    // The packed data is what the file records name.
    FOLDER out = scratch_folder("builder_out");
    ASSERT_TRUE(db->package->extract_file(
        out, "notes.txt", db->installations[0].files[1].packed_name, nullptr, nullptr));
    std::string bytes;
    ASSERT_TRUE(velk_test::read_file(out.get_path_string("notes.txt"), bytes));
    EXPECT_EQ("notes", bytes);
    ASSERT_TRUE(db->package->extract_file(out, "font", font_file, nullptr, nullptr));
    FOLDER_FILE_SETTINGS packed_font, original_font;
    ASSERT_TRUE(out.get_file_settings("font", packed_font));
    ASSERT_TRUE(fonts.get_file_settings(font_file, original_font));
    EXPECT_EQ(original_font.size, packed_font.size);
}

TEST_F(DatabaseTest, SaveAndLoadTheIndexFile)
{
    auto written = make_database();
    full_builder().fill(*written);
    written->data_folder = scratch_folder("idx");
    ASSERT_TRUE(written->save());
    EXPECT_TRUE(written->data_folder.file_exists("installer.idx"));

    auto read = make_database();
    read->data_folder = written->data_folder;
    ASSERT_TRUE(read->load());
    expect_same_model(*written, *read);

    auto missing = make_database();
    missing->data_folder = scratch_folder("idx_missing");
    EXPECT_FALSE(missing->load());
}

// ---------------------------------------------------------------------------------------------
// The record laid out by hand

// The texts of the installation, its file and shortcut and the language in a hand-made record:
// their names, or each of one length (cut to a limit) in a letter of its own.
struct RECORD_TEXTS
{
    size_t length = std::string::npos; // npos: the names themselves
    size_t limit = std::string::npos;
    size_t packed_limit = std::string::npos; // for the packed name

    std::string operator()(const std::string& name, bool packed = false) const
    {
        if (length == std::string::npos)
            return name;
        const size_t most = packed ? packed_limit : limit;
        return std::string(length < most ? length : most,
                           char('a' + std::hash<std::string>()(name) % 26));
    }
};

// The record of the newest version (20), field by field in record order, every field a value of
// its own. Numbers are little-endian; a text is its length (32 bits) and its characters; the
// small records inside (images, style sets, the image cache) are laid out by
// tests/support/record_bytes.h.
velk_test::RECORD_BYTES newest_record_by_hand(const RECORD_TEXTS& t = RECORD_TEXTS())
{
    using velk_test::named_style_record;
    using velk_test::style_set_record;
    velk_test::RECORD_BYTES r;
    // The record version; the shared image cache (empty); the background image, 3 x 2 pixels.
    r.u8(20);
    r.add(velk_test::empty_image_cache_record());
    r.add(velk_test::image_record(3, 2, 0xFF112233u));
    // Log settings (32 bits); show frame rate, file names, file paths (8 bits each); the file
    // cache size (32); the default language's name.
    r.u32(0x0A0B0C0Du).u8(1).u8(0).u8(0).s32(4096).text("Lingua");
    // The window: width, height (16 bits each), fullscreen, title over the background (8 each).
    r.s16(640).s16(480).u8(1).u8(0);
    // Dialogs: x, y, width, height (16 bits each); the dialog's button gap (16); may be dragged (8).
    r.s16(5).s16(6).s16(300).s16(250).s16(12).u8(0);
    r.s16(1).s16(2).s16(3).s16(4).u8(1);  // the exit confirmation
    r.s16(7).s16(8).s16(9).s16(10).u8(0); // the error box
    r.s16(11).s16(12).s16(13).s16(14);    // the file chooser, with New folder (8) before dragging
    r.u8(1).u8(0);
    r.s16(15).s16(16).s16(17).s16(18).u8(1); // the About box
    // The background: folder, file name, speed (32 bits); width, height, start offset (16 each).
    r.text("$APPDATA/bg").text("sky").u32(70).s16(800).s16(600).s16(250);
    // The log's folder and system folder; the patch's, and whether to check the earlier log (8).
    r.text("logs").text("syslogs");
    r.text("old").text("sysold").u8(1);
    // The 14 style sets in record order, each named after its member; then, since version 20, the
    // second looks: the check boxes that switch one option on or off, and the default button.
    for (const char* style :
         {"check_box", "progress_bar", "progress_bar_script", "menu_dropdown", "menu_button",
          "menu_item", "menu_alt_item", "dialog_text", "scrollbar", "text_title", "text", "title",
          "options", "hidden_scrollbar", "option_box", "default_button"})
        r.add(style_set_record(named_style_record(style)));
    // The 24 icons: icon 3 is 2 x 1 pixels, icon 23 one pixel, the others empty.
    for (int i = 0; i < DATABASE_ICON_COUNT; ++i)
    {
        if (i == 3)
            r.add(velk_test::image_record(2, 1, 0xFF102030u));
        else if (i == 23)
            r.add(velk_test::image_record(1, 1, 0x80FFFFFFu));
        else
            r.add(velk_test::image_record(0, 0));
    }
    // The window manager's defaults: dialog, title, object and hint style sets.
    for (const char* style : {"dialog-default", "title-default", "object-default", "hint"})
        r.add(style_set_record(named_style_record(style)));
    // Dialog effects: flags (16 bits), open and display delays (32 each), dragging alpha (8).
    r.u16(0x0011).u32(22).u32(33).u8(44);
    // Progress animation: x rate, y rate, update rate (16 bits each).
    r.s16(3).s16(-4).s16(50);
    // The application: version, build number (32 bits), base name; the time stamp (32); the
    // desktop size to check for, width and height (16 each).
    r.text("2.5").u32(77).text("demoapp").u32(123456789).s16(1024).s16(768);

    // One installation (a 16-bit count): name, system paths allowed (8 bits), default folder.
    r.s16(1);
    r.text(t("Full")).u8(1).text(t("$USERAPP/demo"));
    // One file: source name, its XML folder, destination folder, platform, destination name,
    // system destination folder; stamp, switch user, overwrite rule (8 bits each); packed name.
    r.s16(1);
    r.text(t("src")).text(t("xml")).text(t("bin")).text("linux:64");
    r.text(t("demo")).text(t("sysbin")).u8(9).u8(1).u8(OVERWRITE_IF_OLDER);
    r.text(t("file-0-0", true));
    // One shortcut: type (8 bits), target, name, menu group, platform, extra text, its folder and
    // system folder, extra file name, target folder and system target folder.
    r.s16(1);
    r.u8(SHORTCUT_WEBLINK).text(t("http://x.invalid")).text(t("Home")).text(t("Demo"));
    r.text("macosx").text(t("extra")).text(t("xp")).text(t("sxp")).text(t("xf"));
    r.text(t("web")).text(t("sysweb"));
    // The uninstaller: name, file name, folder, system folder.
    r.text(t("Remove")).text(t("uninstall")).text(t("ubin")).text(t("usbin"));

    // One language: string 1 (the title) first, then string 0 (the name), then 2 to 68 (65 to 68
    // since version 20: the title and message of an installation that lacks only shortcuts, the
    // count of the failures the failure page does not name, and the About box's text).
    r.s16(1);
    r.text(t("Title")).text(t("Lingua"));
    for (int k = 2; k < DATABASE::LANGUAGE::STRING_COUNT; ++k)
        r.text(t("t" + std::to_string(k)));
    // A name for each installation; licence and read-me folder and file, the read-me's lines
    // (16 bits); the release notes' folder, file and lines.
    r.text(t("Everything"));
    r.text(t("lp")).text(t("lf")).text(t("rp")).text(t("rf")).s16(40);
    r.text(t("np")).text(t("nf")).s16(50);

    // The skin folder. One installer client: platform, folder (the portable platform byte 0xFF
    // and a 2048-byte path field), file name, destination name, compressed (8 bits).
    r.text("$APPDATA/wug");
    r.s16(1);
    r.text("windows").u8(0xFF).field("$TEMP", 2048).text("client.exe").text("dest").u8(1);
    return r;
}

// The same values given to a model field by field.
void fill_as_the_hand_record(DATABASE& db, const RECORD_TEXTS& t = RECORD_TEXTS())
{
    db.background_image.reset(3, 2);
    db.background_image.clear(COLOUR(0xFF112233u), 1);
    db.log_settings_value = 0x0A0B0C0Du;
    db.show_frame_rate = 1;
    db.show_filenames = 0;
    db.show_filepaths = 0;
    db.file_cache_sz = 4096;
    strcpy(db.default_language_name, "Lingua");
    db.window = {640, 480, 1, 0};
    db.dialog = {5, 6, 300, 250, 12, 0};
    db.exit = {1, 2, 3, 4, 1};
    db.error = {7, 8, 9, 10, 0};
    db.file_select = {11, 12, 13, 14, 1, 0};
    db.about = {15, 16, 17, 18, 1};
    strcpy(db.background.path, "$APPDATA/bg");
    strcpy(db.background.filename, "sky");
    db.background.speed = 70;
    db.background.width = 800;
    db.background.height = 600;
    db.background.start_offset_ms = 250;
    strcpy(db.log.dest_path_from_inst_loc, "logs");
    strcpy(db.log.system_dest_path_from_inst_loc, "syslogs");
    strcpy(db.patch.dest_path_from_inst_loc, "old");
    strcpy(db.patch.system_dest_path_from_inst_loc, "sysold");
    db.patch.do_check = 1;
    const std::pair<WM_STYLE_SET DATABASE::*, const char*> styles[] = {
        {&DATABASE::check_box_style, "check_box"},
        {&DATABASE::progress_bar_style, "progress_bar"},
        {&DATABASE::progress_bar_script_style, "progress_bar_script"},
        {&DATABASE::menu_dropdown_style, "menu_dropdown"},
        {&DATABASE::menu_button_style, "menu_button"},
        {&DATABASE::menu_item_style, "menu_item"},
        {&DATABASE::menu_alt_item_style, "menu_alt_item"},
        {&DATABASE::dialog_text_style, "dialog_text"},
        {&DATABASE::scrollbar_style, "scrollbar"},
        {&DATABASE::text_title_style, "text_title"},
        {&DATABASE::text_style, "text"},
        {&DATABASE::title_style, "title"},
        {&DATABASE::options_style, "options"},
        {&DATABASE::hidden_scrollbar_style, "hidden_scrollbar"},
        {&DATABASE::option_box_style, "option_box"},
        {&DATABASE::default_button_style, "default_button"}};
    for (const auto& style : styles)
    {
        db.*style.first = WM_STYLE_SET();
        (db.*style.first).set_name(style.second);
    }
    db.icons[3].reset(2, 1);
    db.icons[3].clear(COLOUR(0xFF102030u), 1);
    db.icons[23].reset(1, 1);
    db.icons[23].clear(COLOUR(0x80FFFFFFu), 1);
    const char* const defaults[] = {"dialog-default", "title-default", "object-default", "hint"};
    for (int which = 0; which < 4; ++which)
    {
        WM_STYLE_SET style;
        style.set_name(defaults[which]);
        set_wm_default(which, style);
    }
    WM_DIALOG::default_dialog_effect_info = {0x0011, 22, 33, 44};
    db.progress_bar_animation_x_rate = 3;
    db.progress_bar_animation_y_rate = -4;
    db.progress_bar_animation_update_rate = 50;
    strcpy(db.application.version, "2.5");
    db.application.build_number = 77;
    strcpy(db.application.app_string, "demoapp");
    db.time_stamp = 123456789;
    db.check_desktop_size = {1024, 768};

    db.installations = new DATABASE::INSTALLATION[1];
    db.installation_count = 1;
    DATABASE::INSTALLATION& in = db.installations[0];
    in.name = t("Full").c_str();
    in.allow_system_paths = 1;
    in.default_path = t("$USERAPP/demo").c_str();
    in.files = new DATABASE::FILE[1];
    in.file_count = 1;
    DATABASE::FILE& file = in.files[0];
    file.src_name = t("src").c_str();
    file.src_path_from_xml = t("xml").c_str();
    file.dest_path_from_inst_loc = t("bin").c_str();
    file.platform = "linux:64";
    file.dest_name = t("demo").c_str();
    file.system_dest_path_from_inst_loc = t("sysbin").c_str();
    file.stamp = 9;
    file.switch_user = 1;
    file.overwrite = OVERWRITE_IF_OLDER;
    file.packed_name = t("file-0-0", true).c_str();
    in.shortcuts = new DATABASE::SHORTCUT[1];
    in.shortcut_count = 1;
    DATABASE::SHORTCUT& link = in.shortcuts[0];
    link.type = SHORTCUT_WEBLINK;
    link.target = t("http://x.invalid").c_str();
    link.name = t("Home").c_str();
    link.menu_group = t("Demo").c_str();
    link.platform = "macosx";
    link.extra_text = t("extra").c_str();
    link.extra_path_from_inst_loc = t("xp").c_str();
    link.system_extra_path_from_inst_loc = t("sxp").c_str();
    link.extra_filename = t("xf").c_str();
    link.target_path_from_inst_loc = t("web").c_str();
    link.system_target_path_from_inst_loc = t("sysweb").c_str();
    in.uninstaller_name = t("Remove").c_str();
    in.uninstaller_filename = t("uninstall").c_str();
    in.uninstaller_path = t("ubin").c_str();
    in.uninstaller_syspath = t("usbin").c_str();

    db.languages = new LANG[1];
    db.language_count = 1;
    LANG& language = db.languages[0];
    language.strings[LANG::LANGUAGE_TITLE] = t("Title").c_str();
    language.strings[LANG::NAME] = t("Lingua").c_str();
    for (int k = 2; k < LANG::STRING_COUNT; ++k)
        language.strings[k] = t("t" + std::to_string(k)).c_str();
    language.installation_names = new DATABASE_TEXT[1];
    language.installation_name_count = 1;
    language.installation_names[0] = t("Everything").c_str();
    language.licence.path = t("lp").c_str();
    language.licence.filename = t("lf").c_str();
    language.readme.path = t("rp").c_str();
    language.readme.filename = t("rf").c_str();
    language.readme.lines = 40;
    language.release_notes.path = t("np").c_str();
    language.release_notes.filename = t("nf").c_str();
    language.release_notes.lines = 50;
    strcpy(db.skin_path, "$APPDATA/wug");

    db.clients = new DATABASE::INSTALLER_CLIENT*[1];
    db.client_count = 1;
    db.clients[0] = new DATABASE::INSTALLER_CLIENT;
    db.clients[0]->platform = "windows";
    db.clients[0]->path.set("$TEMP");
    db.clients[0]->filename = "client.exe";
    db.clients[0]->destname = "dest";
    db.clients[0]->compress_data = 1;
}

// The reader takes every byte of the hand-made record and each value into its own field, a model
// given the values field by field writes exactly those bytes, and what was read writes them
// again. A field the writer, the reader or both leave out changes or shifts the bytes.
TEST_F(DatabaseTest, EveryFieldHasItsPlaceInTheNewestRecord)
{
    ASSERT_EQ(20, DATABASE_RECORD_VERSION) << "lay the new version out in newest_record_by_hand";
    const std::string hand = newest_record_by_hand().bytes;

    // The shared image cache as the record has it (empty), the window manager's defaults unset.
    const std::string empty_cache = velk_test::empty_image_cache_record().bytes;
    MEMORY_DATA_DEVICE cache(reinterpret_cast<const INT_U8*>(empty_cache.data()),
                             INT_S32(empty_cache.size()));
    ASSERT_TRUE(wm_image_cache().get_from_data_device(cache));
    forget_wm_defaults();
    auto given = make_database();
    fill_as_the_hand_record(*given);
    EXPECT_TRUE(velk_test::same_bytes(record_of(*given), hand))
        << "the values given field by field";

    auto read = make_database();
    MEMORY_DATA_DEVICE input(reinterpret_cast<const INT_U8*>(hand.data()), INT_S32(hand.size()));
    ASSERT_TRUE(read->get_from_data_device(input));
    EXPECT_EQ(input.get_length(), input.get_pos()) << "bytes left unread";
    EXPECT_EQ(70u, read->background.speed);
    EXPECT_STREQ("hidden_scrollbar", read->hidden_scrollbar_style.name);
    EXPECT_STREQ("option_box", read->option_box_style.name);
    EXPECT_STREQ("default_button", read->default_button_style.name);
    EXPECT_STREQ("hint", WM_BUTTON::hint_style_set.name);
    EXPECT_EQ(44, WM_DIALOG::default_dialog_effect_info.dragging_alpha);
    EXPECT_EQ(9, read->installations[0].files[0].stamp);
    EXPECT_STREQ("xf", read->installations[0].shortcuts[0].extra_filename);
    EXPECT_STREQ("Lingua", read->languages[0].strings[LANG::NAME]);
    EXPECT_STREQ("t64", read->languages[0].strings[64]);
    EXPECT_STREQ("t67", read->languages[0].strings[LANG::FAILED_MORE]);
    EXPECT_STREQ("t68", read->languages[0].strings[LANG::ABOUT_TEXT]);
    EXPECT_EQ(50, read->languages[0].release_notes.lines);
    EXPECT_EQ(1, read->clients[0]->compress_data);
    EXPECT_TRUE(velk_test::same_bytes(record_of(*read), hand)) << "what was read, written again";
}

// ---------------------------------------------------------------------------------------------
// The record: older versions

TEST_F(DatabaseTest, OlderVersionsTakeTheDefaultsOfWhatTheyLack)
{
    for (INT_U8 v = 0; v <= DATABASE_RECORD_VERSION + 1; ++v)
    {
        SCOPED_TRACE(testing::Message() << "version " << int(v));
        WM_DIALOG::default_dialog_effect_info = {0x99, 1, 1, 1};
        OLD_RECORD record(v);
        record.whole();
        auto db = make_database();
        db->progress_bar_animation_x_rate = 42;
        ASSERT_TRUE(read_record(*db, record.device));
        INT_U8 r = v > DATABASE_RECORD_VERSION ? DATABASE_RECORD_VERSION : v;

        EXPECT_EQ(r >= 10 ? 99u : 0u, db->log_settings_value);
        EXPECT_EQ(r >= 2 ? 0 : 1, db->show_filenames);
        EXPECT_EQ(r >= 3 ? 0 : 1, db->show_filepaths);
        EXPECT_EQ(2048, db->file_cache_sz);
        EXPECT_EQ(210, db->dialog.width);
        EXPECT_EQ(r >= 4 ? 0 : 1, db->dialog.can_drag);
        EXPECT_EQ(r >= 4 ? 3 : -1, db->exit.x);
        EXPECT_EQ(111, db->exit.width);
        EXPECT_EQ(112, db->exit.height);
        EXPECT_EQ(r >= 4 ? 0 : 1, db->exit.can_drag);
        EXPECT_EQ(r >= 4 ? 6 : -1, db->error.y);
        EXPECT_EQ(421, db->error.width);
        EXPECT_EQ(322, db->error.height);
        EXPECT_EQ(r >= 4 ? 9 : -1, db->file_select.width);
        EXPECT_EQ(r >= 4 ? 1 : 0, db->file_select.new_folder_too);
        EXPECT_EQ(r >= 4 ? 13 : -1, db->about.width);
        EXPECT_EQ(r >= 4 ? 0x1 : 0x99, WM_DIALOG::default_dialog_effect_info.flags)
            << "effects before 4 stay unchanged";
        EXPECT_EQ(3, db->icons[5].width);
        ASSERT_NE(nullptr, db->options_style.name);
        EXPECT_STREQ("s12", db->options_style.name) << "the record's style set order";
        EXPECT_STREQ("s0", db->check_box_style.name);
        EXPECT_STREQ("default-3", WM_BUTTON::hint_style_set.name);
        // Before the second looks, on/off options look like the choice of one and the default
        // button like the others.
        EXPECT_STREQ(r >= 20 ? "option-box" : "s0", db->option_box_style.name);
        EXPECT_STREQ(r >= 20 ? "default-button" : "default-2", db->default_button_style.name);
        EXPECT_EQ(r >= 5 ? 5 : 42, db->progress_bar_animation_x_rate);
        EXPECT_EQ(900u, db->background.speed);
        EXPECT_STREQ(r >= 13 ? "p1" : "", db->patch.dest_path_from_inst_loc);
        EXPECT_EQ(r >= 13 ? 1 : 0, db->patch.do_check);
        if (r >= 8)
            EXPECT_EQ(1000u, db->time_stamp);
        else
            EXPECT_GT(db->time_stamp, 1000u);
        EXPECT_EQ(r >= 9 ? 800 : -1, db->check_desktop_size.width);
        EXPECT_STREQ(r >= 11 ? "$APPDATA/skin" : "", db->skin_path);

        ASSERT_EQ(1, db->installation_count);
        DATABASE::INSTALLATION& installation = db->installations[0];
        EXPECT_STREQ("only", installation.name);
        EXPECT_STREQ(r >= 7 ? "$ROOT0/x" : "", installation.default_path);
        EXPECT_STREQ(r >= 9 ? "u" : "", installation.uninstaller_name);
        ASSERT_EQ(1, installation.file_count);
        EXPECT_STREQ("macosx", installation.files[0].platform.get_string());
        EXPECT_EQ(r >= 18 ? 1 : 0, installation.files[0].switch_user);
        EXPECT_EQ(r >= 8 ? OVERWRITE_IF_MISSING : OVERWRITE_ALWAYS,
                  installation.files[0].overwrite);
        EXPECT_STREQ("packed", installation.files[0].packed_name);
        ASSERT_EQ(1, installation.shortcut_count);
        EXPECT_STREQ(r >= 16 ? "unknown" : "", installation.shortcuts[0].platform.get_string())
            << "an unknown code has no name";
        EXPECT_STREQ("x", installation.shortcuts[0].system_target_path_from_inst_loc);

        ASSERT_EQ(2, db->language_count);
        for (INT_S16 l = 0; l < 2; ++l)
        {
            LANG& language = db->languages[l];
            const char* name = l == 0 ? "First" : "Second";
            std::string title = std::string("title:") + name;
            EXPECT_STREQ(title.c_str(), language.strings[LANG::LANGUAGE_TITLE]);
            EXPECT_STREQ(r >= 6 ? name : title.c_str(), language.strings[LANG::NAME])
                << "before 6 the title stands for the name";
            EXPECT_STREQ(r >= 17 ? "s8" : "", language.strings[LANG::PATH_ERROR_MSG]);
            EXPECT_STREQ("s32", language.strings[32]);
            EXPECT_STREQ(r >= 15 ? "s33" : "", language.strings[LANG::RELEASE_NOTES_TITLE]);
            EXPECT_STREQ(r >= 3 ? "s44" : "", language.strings[LANG::INITIALIZING_STRING]);
            EXPECT_STREQ("s58", language.strings[58]);
            EXPECT_STREQ(r >= 9 ? "s60" : "", language.strings[LANG::CHECK_DESKTOP_FAILED]);
            EXPECT_STREQ(r >= 14 ? "s61" : "", language.strings[LANG::PATCH_MSG]);
            EXPECT_STREQ(r >= 19 ? "s63" : "", language.strings[LANG::INSTALL_FAILED]);
            EXPECT_STREQ(r >= 20 ? "s66" : "", language.strings[LANG::SHORTCUTS_FAILED]);
            EXPECT_STREQ(r >= 20 ? "s68" : "", language.strings[LANG::ABOUT_TEXT]);
            ASSERT_EQ(1, language.installation_name_count);
            EXPECT_STREQ("inst0", language.installation_names[0]);
            EXPECT_STREQ("rf", language.readme.filename);
            EXPECT_EQ(40, language.readme.lines);
            EXPECT_STREQ(r >= 15 ? "nf" : "", language.release_notes.filename);
        }
        // The default name only matches once names exist.
        EXPECT_EQ(r >= 6 ? 1 : 0, db->current_language);

        ASSERT_EQ(r >= 12 ? 1 : 0, db->client_count);
        if (r >= 12)
        {
            EXPECT_STREQ("windows", db->clients[0]->platform.get_string());
            EXPECT_STREQ("client.exe", db->clients[0]->filename.get_string());
            EXPECT_EQ(1, db->clients[0]->compress_data);
        }
        EXPECT_EQ(INSTALLER_STATE_SELECT_LANGUAGE, db->state);
    }
}

TEST_F(DatabaseTest, RecordWithoutInstallationsOrLanguagesReads)
{
    // No installations: languages carry no installation names and still their text references.
    OLD_RECORD record(18);
    record.head(0);
    record.s16(1);
    record.language("Only", 0);
    record.tail();
    auto db = make_database();
    ASSERT_TRUE(read_record(*db, record.device));
    EXPECT_EQ(0, db->installation_count);
    ASSERT_EQ(1, db->language_count);
    EXPECT_EQ(nullptr, db->languages[0].installation_names);
    EXPECT_FALSE(db->has_installation_data());
    EXPECT_STREQ("lf", db->languages[0].licence.filename);
    EXPECT_STREQ("nf", db->languages[0].release_notes.filename);
    EXPECT_EQ(INSTALLER_STATE_SELECT_OPTIONS, db->state);

    // Nothing at all: an empty model that the state order still handles.
    OLD_RECORD empty(18);
    empty.head(0);
    empty.s16(0);
    empty.tail();
    ASSERT_TRUE(read_record(*db, empty.device));
    EXPECT_EQ(0, db->installation_count);
    EXPECT_EQ(0, db->language_count);
    EXPECT_FALSE(db->has_installation_data());
    EXPECT_EQ(INSTALLER_STATE_SELECT_OPTIONS, db->state);

    // Installations but no language.
    OLD_RECORD no_language(18);
    no_language.head(1);
    no_language.installation("a");
    no_language.s16(0);
    no_language.tail();
    ASSERT_TRUE(read_record(*db, no_language.device));
    EXPECT_EQ(1, db->installation_count);
    EXPECT_FALSE(db->has_installation_data());
    EXPECT_EQ(INSTALLER_STATE_SELECT_OPTIONS, db->state);

    OLD_RECORD both(18);
    both.whole();
    ASSERT_TRUE(read_record(*db, both.device));
    EXPECT_TRUE(db->has_installation_data());
    EXPECT_EQ(INSTALLER_STATE_WELCOME, db->get_prev_state());
}

TEST_F(DatabaseTest, LastLanguageWithTheDefaultNameWins)
{
    OLD_RECORD record(18);
    record.head(1);
    record.installation("a");
    record.s16(3);
    record.language("Second", 1);
    record.language("Other", 1);
    record.language("Second", 1);
    record.tail();
    auto db = make_database();
    ASSERT_TRUE(read_record(*db, record.device));
    EXPECT_EQ(2, db->current_language);
}

// ---------------------------------------------------------------------------------------------
// The record: long texts and damage

TEST_F(DatabaseTest, OverlongTextsKeepTheirStartAndTheStreamStaysInStep)
{
    auto written = make_database();
    PACKAGE_BUILDER builder = full_builder();
    builder.languages[0].strings[LANG::QUIT] = std::string(2000, 'q');
    builder.installations[0].files[0].packed_name = std::string(1500, 'p');
    builder.fill(*written);
    // Fields written straight from a longer source: the writer never reads past a field.
    std::string long_skin(3000, 's');
    memcpy(written->skin_path, long_skin.data(), DATABASE_PATH_SZ);

    MEMORY_DATA_DEVICE device;
    ASSERT_TRUE(written->put_to_data_device(device));
    auto read = make_database();
    ASSERT_TRUE(read_record(*read, device));
    EXPECT_EQ(std::string(1023, 'q'), read->languages[0].strings[LANG::QUIT]);
    EXPECT_STREQ("QUIT_HINT", read->languages[0].strings[LANG::QUIT_HINT]);
    EXPECT_EQ(std::string(1023, 'p'), read->installations[0].files[0].packed_name);
    EXPECT_EQ(std::string(2047, 's'), read->skin_path);
    EXPECT_EQ(2, read->client_count);

    // A 2000-character text in a 1024-character field, hand-made.
    OLD_RECORD record(18);
    record.head(1);
    record.text(std::string(2000, 'n'));
    record.u8(1);
    record.text("after");
    record.s16(0), record.s16(0);
    for (int i = 0; i < 4; ++i)
        record.text("u");
    record.s16(0);
    record.tail();
    ASSERT_TRUE(read_record(*read, record.device));
    EXPECT_EQ(std::string(1023, 'n'), read->installations[0].name);
    EXPECT_STREQ("after", read->installations[0].default_path);
}

// Texts of the lengths around the 1024-character limit in every text of an installation, its file
// and shortcut and a language, against the record laid out by hand: a model given such texts
// keeps at most 1023 characters of each (a packed name 1024) and writes them so; a record holding
// them whole reads back with each cut to 1023, and what was read writes so.
TEST_F(DatabaseTest, TextsAtTheLimitAreWrittenAndReadAsLaidOutByHand)
{
    const std::string empty_cache = velk_test::empty_image_cache_record().bytes;
    for (size_t length : {size_t(0), size_t(1), size_t(1023), size_t(1024), size_t(2000)})
    {
        SCOPED_TRACE(length);
        const RECORD_TEXTS given{length}, held{length, 1023, 1024}, read_back{length, 1023, 1023};

        MEMORY_DATA_DEVICE cache(reinterpret_cast<const INT_U8*>(empty_cache.data()),
                                 INT_S32(empty_cache.size()));
        ASSERT_TRUE(wm_image_cache().get_from_data_device(cache));
        auto model = make_database();
        fill_as_the_hand_record(*model, given);
        EXPECT_TRUE(velk_test::same_bytes(record_of(*model), newest_record_by_hand(held).bytes));

        const std::string whole = newest_record_by_hand(given).bytes;
        auto read = make_database();
        MEMORY_DATA_DEVICE input(reinterpret_cast<const INT_U8*>(whole.data()),
                                 INT_S32(whole.size()));
        ASSERT_TRUE(read->get_from_data_device(input));
        EXPECT_EQ(input.get_length(), input.get_pos());
        EXPECT_EQ(read_back("file-0-0", true), read->installations[0].files[0].packed_name.c_str());
        EXPECT_EQ(read_back("t33"), read->languages[0].strings[33].c_str());
        EXPECT_TRUE(
            velk_test::same_bytes(record_of(*read), newest_record_by_hand(read_back).bytes));
    }

    // A NUL inside a file's packed name, a language's text or a text over the limit damages the
    // record.
    const std::string named = newest_record_by_hand().bytes;
    const RECORD_TEXTS long_texts{2000};
    const std::string over = newest_record_by_hand(long_texts).bytes;
    const struct
    {
        const std::string& record;
        std::string inside;
    } damages[] = {{named, "file-0-0"}, {named, "t12"}, {over, long_texts("extra")}};
    for (const auto& damage : damages)
    {
        std::string damaged = damage.record;
        const size_t at = damaged.find(damage.inside);
        ASSERT_NE(std::string::npos, at) << damage.inside.substr(0, 20);
        damaged[at + damage.inside.size() - 2] = 0;
        auto db = make_database();
        EXPECT_FALSE(read_record(*db, reinterpret_cast<const INT_U8*>(damaged.data()),
                                 INT_S32(damaged.size())))
            << damage.inside.substr(0, 20);
    }
}

// Every text of a model's files, shortcuts, installations and languages, with whether it is a
// packed name (one character more in memory, cut to the others' limit when read).
std::vector<std::pair<const char*, bool>> record_texts(const DATABASE& db)
{
    std::vector<std::pair<const char*, bool>> texts;
    for (INT_S16 i = 0; i < db.installation_count; ++i)
    {
        const DATABASE::INSTALLATION& in = db.installations[i];
        for (const DATABASE_TEXT* text :
             {&in.name, &in.default_path, &in.uninstaller_name, &in.uninstaller_filename,
              &in.uninstaller_path, &in.uninstaller_syspath})
            texts.push_back({text->c_str(), false});
        for (INT_S16 f = 0; f < in.file_count; ++f)
        {
            const DATABASE::FILE& file = in.files[f];
            for (const char* text : {file.src_name.c_str(), file.src_path_from_xml.c_str(),
                                     file.dest_path_from_inst_loc.c_str(), file.dest_name.c_str(),
                                     file.system_dest_path_from_inst_loc.c_str()})
                texts.push_back({text, false});
            texts.push_back({file.packed_name.c_str(), true});
        }
        for (INT_S16 k = 0; k < in.shortcut_count; ++k)
        {
            const DATABASE::SHORTCUT& link = in.shortcuts[k];
            for (const DATABASE_TEXT* text :
                 {&link.target, &link.name, &link.menu_group, &link.extra_text,
                  &link.extra_path_from_inst_loc, &link.system_extra_path_from_inst_loc,
                  &link.extra_filename, &link.target_path_from_inst_loc,
                  &link.system_target_path_from_inst_loc})
                texts.push_back({text->c_str(), false});
        }
    }
    for (INT_S16 l = 0; l < db.language_count; ++l)
    {
        const LANG& language = db.languages[l];
        for (const DATABASE_TEXT& text : language.strings)
            texts.push_back({text.c_str(), false});
        for (INT_S16 i = 0; i < language.installation_name_count; ++i)
            texts.push_back({language.installation_names[i].c_str(), false});
        for (const DATABASE_TEXT* text :
             {&language.licence.path, &language.licence.filename, &language.readme.path,
              &language.readme.filename, &language.release_notes.path,
              &language.release_notes.filename})
            texts.push_back({text->c_str(), false});
    }
    return texts;
}

TEST_F(DatabaseTest, TextsAroundTheLimitRoundTrip)
{
    const struct
    {
        size_t given, held, packed_held, read;
    } cases[] = {{0, 0, 0, 0},
                 {1, 1, 1, 1},
                 {1023, 1023, 1023, 1023},
                 // The limit cuts a longer text, in memory and when it is read.
                 {1024, 1023, 1024, 1023},
                 {2000, 1023, 1024, 1023}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        const std::string given(c.given, 't');
        auto written = make_database();
        written->installations = new DATABASE::INSTALLATION[1];
        written->installation_count = 1;
        DATABASE::INSTALLATION& in = written->installations[0];
        in.files = new DATABASE::FILE[1];
        in.file_count = 1;
        in.shortcuts = new DATABASE::SHORTCUT[1];
        in.shortcut_count = 1;
        written->languages = new LANG[1];
        written->language_count = 1;
        LANG& language = written->languages[0];
        language.installation_names = new DATABASE_TEXT[1];
        language.installation_name_count = 1;

        // Every text set through its field; each must then hold what the limit leaves.
        for (DATABASE_TEXT* text : {&in.name,
                                    &in.default_path,
                                    &in.uninstaller_name,
                                    &in.uninstaller_filename,
                                    &in.uninstaller_path,
                                    &in.uninstaller_syspath,
                                    &in.files[0].src_name,
                                    &in.files[0].src_path_from_xml,
                                    &in.files[0].dest_path_from_inst_loc,
                                    &in.files[0].dest_name,
                                    &in.files[0].system_dest_path_from_inst_loc,
                                    &in.shortcuts[0].target,
                                    &in.shortcuts[0].name,
                                    &in.shortcuts[0].menu_group,
                                    &in.shortcuts[0].extra_text,
                                    &in.shortcuts[0].extra_path_from_inst_loc,
                                    &in.shortcuts[0].system_extra_path_from_inst_loc,
                                    &in.shortcuts[0].extra_filename,
                                    &in.shortcuts[0].target_path_from_inst_loc,
                                    &in.shortcuts[0].system_target_path_from_inst_loc,
                                    &language.installation_names[0],
                                    &language.licence.path,
                                    &language.licence.filename,
                                    &language.readme.path,
                                    &language.readme.filename,
                                    &language.release_notes.path,
                                    &language.release_notes.filename})
            *text = given.c_str();
        for (DATABASE_TEXT& text : language.strings)
            text = given.c_str();
        in.files[0].packed_name = given.c_str();
        const auto held = record_texts(*written);
        ASSERT_EQ(6u + 6u + 9u + size_t(LANG::STRING_COUNT) + 1u + 6u, held.size());
        for (const auto& text : held)
            EXPECT_EQ(text.second ? c.packed_held : c.held, strlen(text.first));

        MEMORY_DATA_DEVICE device;
        ASSERT_TRUE(written->put_to_data_device(device));
        auto read = make_database();
        ASSERT_TRUE(read_record(*read, device));
        const auto back = record_texts(*read);
        ASSERT_EQ(held.size(), back.size());
        for (const auto& text : back)
            EXPECT_EQ(std::string(c.read, 't'), text.first);
    }
}

TEST_F(DatabaseTest, TextFieldsHoldOnlyWhatTheyHave)
{
    DATABASE_TEXT text;
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ("", text);
    text = "abc";
    EXPECT_FALSE(text.empty());
    EXPECT_STREQ("abc", text);
    // A text given from inside itself, a copy, and an empty text that holds nothing again.
    text = text.c_str() + 1;
    EXPECT_STREQ("bc", text);
    DATABASE_TEXT copy = text;
    text = "";
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ("bc", copy);
    EXPECT_NE(copy.c_str(), DATABASE_TEXT(copy).c_str()) << "a copy holds its own characters";
    copy = nullptr;
    EXPECT_TRUE(copy.empty());
    // A model's file record costs its pointers, not its limits.
    EXPECT_LT(sizeof(DATABASE::FILE), size_t(128));

    // Texts kept in a pool: many of them, one longer than a pool block's start, replaced by a
    // text of their own and emptied, all before the pool goes.
    DATABASE_TEXT_POOL pool;
    std::vector<DATABASE_TEXT> texts(3000);
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(texts[i].assign(std::string(i % 1500, char('a' + i % 26)).c_str(), &pool));
    EXPECT_EQ(std::string(1023, 'a' + 1499 % 26), texts[1499]) << "cut to the limit";
    EXPECT_EQ(std::string(7, 'a' + 7), texts[7]);
    texts[7] = "own";
    texts[8] = texts[9];
    texts[10].clear();
    EXPECT_STREQ("own", texts[7]);
    EXPECT_EQ(std::string(9, 'a' + 9), texts[8]);
    EXPECT_TRUE(texts[10].empty());
    texts.clear();
}

TEST_F(DatabaseTest, DamagedRecordsFailCleanly)
{
    // Where each count sits in a record of one installation (one file, one shortcut) and two
    // languages: found by writing the record up to it.
    auto count_offset = [](int which) {
        OLD_RECORD r(18);
        r.head(1);
        if (which == 0)
            return r.device.get_length() - 2;
        r.text("only"), r.u8(1), r.text("$ROOT0/x");
        return r.device.get_length();
    };
    OLD_RECORD good(18);
    good.whole();
    std::vector<INT_U8> bytes(good.device.get_data(),
                              good.device.get_data() + good.device.get_length());
    auto db = make_database();
    ASSERT_TRUE(read_record(*db, bytes.data(), INT_S32(bytes.size())));

    auto patched = [&](INT_S32 offset, std::vector<INT_U8> value) {
        std::vector<INT_U8> copy = bytes;
        for (size_t i = 0; i < value.size(); ++i)
            copy[size_t(offset) + i] = value[i];
        return copy;
    };
    // Negative and oversized installation and file counts.
    for (std::vector<INT_U8> value :
         {std::vector<INT_U8>{0xFF, 0xFF}, std::vector<INT_U8>{0x00, 0x80},
          std::vector<INT_U8>{0xFF, 0x7F}})
        for (int which : {0, 1})
        {
            std::vector<INT_U8> damaged = patched(count_offset(which), value);
            EXPECT_FALSE(read_record(*db, damaged.data(), INT_S32(damaged.size())))
                << "count " << which;
        }

    // Negative, huge and past-the-end text lengths (default_language_name, just after the
    // stand-in image cache and background image, the flags and the cache size).
    const INT_S32 text_offset = good.default_language_name_offset;
    for (INT_U32 length : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x04000001u, 100000u})
    {
        std::vector<INT_U8> damaged = bytes;
        memcpy(&damaged[text_offset], &length, 4);
        EXPECT_FALSE(read_record(*db, damaged.data(), INT_S32(damaged.size()))) << length;
    }

    // Negative language and client counts, written by hand.
    {
        OLD_RECORD r(18);
        r.head(1);
        r.installation("only");
        r.s16(-1);
        EXPECT_FALSE(read_record(*db, r.device));
        EXPECT_EQ(1, db->installation_count) << "what was read stays";
    }
    {
        OLD_RECORD r(18);
        r.head(0);
        r.s16(0);
        r.text("");
        r.s16(-3);
        EXPECT_FALSE(read_record(*db, r.device));
    }
    // A language count far beyond the bytes left fails before allocating the languages.
    {
        OLD_RECORD r(18);
        r.head(0);
        r.s16(32767);
        r.language("x", 0);
        EXPECT_FALSE(read_record(*db, r.device));
        EXPECT_EQ(0, db->language_count);
    }

    // Every truncation of a good record fails, and a later good read still succeeds.
    for (size_t size = 0; size < bytes.size(); ++size)
        ASSERT_FALSE(read_record(*db, bytes.data(), INT_S32(size))) << "cut at " << size;
    EXPECT_TRUE(read_record(*db, bytes.data(), INT_S32(bytes.size())));
    EXPECT_EQ(2, db->language_count);
}
