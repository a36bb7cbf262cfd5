// The skin folder, the skin file and the -s tool: the written file byte for byte, every ".ss" file
// in its member or window manager default, icons and effects, and the file read back the same.

#include "config_file.h"
#include "data_device.h"
#include "database.h"
#include "image_cache.h"
#include "name_planter.h"
#include "payload.h"
#include "record_bytes.h"
#include "skin_file.h"
#include "test_env.h"
#include "wm_button.h"
#include "wm_dialog.h"
#include "wm_file_select.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

struct STYLE_FILE
{
    const char* folder;
    const char* file;
};

// Every ".ss" file of a skin folder.
const STYLE_FILE STYLE_FILES[] = {
    {"button", "button.ss"},
    {"button", "button_hints.ss"},
    {"button", "menu_button.ss"},
    {"menu", "menu_dropdown.ss"},
    {"menu", "menu_item.ss"},
    {"menu", "menu_alt_item.ss"},
    {"check_box", "check_box.ss"},
    {"progress_bar", "progress_bar.ss"},
    {"progress_bar", "progress_bar_script.ss"},
    {"dialog", "background.ss"},
    {"dialog", "text.ss"},
    {"dialog", "title.ss"},
    {"options", "options.ss"},
    {"text_win", "scrollbar.ss"},
    {"text_win", "text_title.ss"},
    {"text_win", "text.ss"},
    {"title", "title.ss"},
};

std::string name_of(const WM_STYLE_SET& style)
{
    return style.name ? style.name : "";
}

class SkinFileTest : public ::testing::Test
{
protected:
    std::string app_data; // stands for "$APPDATA"
    std::string skin;     // "$APPDATA/wug"

    void SetUp() override
    {
        app_data = velk_test::make_scratch_subdir(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        skin = app_data + "/wug";
        ASSERT_EQ(mkdir(skin.c_str(), 0755), 0);
        FOLDER folder;
        ASSERT_TRUE(folder.set_from_path_string(app_data.c_str()));
        FOLDER::add_custom_path("$APPDATA", folder);
        reset_defaults();
    }

    // The window manager's defaults are shared: each test starts from plain ones.
    static void reset_defaults()
    {
        WM_STYLE_SET plain;
        plain.set_name("plain");
        WM_DIALOG::set_default_dialog_style_set(plain);
        WM_DIALOG::set_default_title_style_set(plain);
        WM_DIALOG::set_default_object_style_set(plain);
        WM_BUTTON::hint_style_set = plain;
    }

    void TearDown() override { FOLDER::remove_custom_path("$APPDATA"); }

    FOLDER enter(const char* sub)
    {
        FOLDER folder;
        EXPECT_TRUE(folder.set_from_path_string(skin.c_str()));
        EXPECT_TRUE(folder.move_down(sub, 1));
        return folder;
    }

    // A style-set file whose name tells where it came from.
    void write_style(const char* sub, const char* file)
    {
        FOLDER folder = enter(sub);
        WM_STYLE_SET style;
        style.set_name((std::string(sub) + "/" + file).c_str());
        CONFIG_FILE config(file, 1);
        ASSERT_TRUE(style.write_to_config_file(config, nullptr, nullptr, &folder));
    }

    void write_icon(const char* name, INT_S16 width, INT_S16 height)
    {
        FOLDER folder = enter("icons");
        IMAGE image;
        image.setup(width, height);
        DATA_FILE* file =
            folder.open_data_file((std::string(name) + ".png").c_str(), FILE_MODE_WRITE, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(image.save_png(file));
        FOLDER::close(file);
    }

    void write_effects()
    {
        FOLDER folder;
        ASSERT_TRUE(folder.set_from_path_string(skin.c_str()));
        CONFIG_FILE config(SKIN_EFFECTS_FILE, 1);
        const char* const keys[][2] = {{"flags", "19"},
                                       {"open_delay", "300"},
                                       {"display_delay", "70000"},
                                       {"dragging_alpha", "128"},
                                       {"progress_bar_animation_x_rate", "-2"},
                                       {"progress_bar_animation_update_rate", "40"}};
        for (const auto& key : keys)
            ASSERT_TRUE(config.write(folder, key[0], key[1]));
    }
};

} // namespace

TEST_F(SkinFileTest, SkinToolWritesTheWholeSkinAndItReadsBack)
{
    for (const STYLE_FILE& file : STYLE_FILES)
        write_style(file.folder, file.file);
    write_icon("forw_icon", 4, 3);
    write_icon("disk-cdrom", 6, 6);
    write_icon("folder", 2, 5);
    write_effects();

    std::unique_ptr<DATABASE> model(new DATABASE);
    WM_DIALOG::default_dialog_effect_info = EFFECT_INFO{0, 1, 2, 3};
    std::string out = app_data + "/out.skin";
    ASSERT_TRUE(run_skin_tool(*model, out.c_str()));
    EXPECT_STREQ(model->skin_path, "$APPDATA/wug");

    std::string bytes;
    ASSERT_TRUE(velk_test::read_file(out, bytes));
    ASSERT_GT(bytes.size(), 18u);

    // The expected file, put together from the skin folder's files in the file's order: the
    // byte-order header, the image cache, the 14 style sets, the 24 icons, the four window
    // manager defaults, then the effects and the rates in the machine's byte order.
    MEMORY_DATA_DEVICE expected;
    const INT_U8 header = 0;
    expected.write_data_block(&header, 1);
    ASSERT_TRUE(WM_SCREEN_OBJECT::image_cache.put_to_data_device(expected));
    auto put_style = [&](const char* sub, const char* file) {
        WM_STYLE_SET style;
        FOLDER folder = enter(sub);
        CONFIG_FILE config(file, 1);
        ASSERT_TRUE(style.read_from_config_file(config, nullptr, nullptr, &folder));
        ASSERT_TRUE(style.put_to_data_device(expected));
    };
    const STYLE_FILE stream_order[] = {{"check_box", "check_box.ss"},
                                       {"progress_bar", "progress_bar.ss"},
                                       {"progress_bar", "progress_bar_script.ss"},
                                       {"menu", "menu_dropdown.ss"},
                                       {"button", "menu_button.ss"},
                                       {"menu", "menu_item.ss"},
                                       {"menu", "menu_alt_item.ss"},
                                       {"dialog", "text.ss"},
                                       {"text_win", "scrollbar.ss"},
                                       {"text_win", "text_title.ss"},
                                       {"text_win", "text.ss"},
                                       {"title", "title.ss"},
                                       {"options", "options.ss"}};
    for (const STYLE_FILE& file : stream_order)
        put_style(file.folder, file.file);
    ASSERT_TRUE(model->hidden_scrollbar_style.put_to_data_device(expected));
    FOLDER icons = enter("icons");
    for (INT_S16 i = 0; i < DATABASE_ICON_COUNT; ++i)
    {
        const char* name = SKIN_ICON_NAMES[i];
        IMAGE icon;
        icon.load(icons, name, -1, -1);
        ASSERT_TRUE(icon.put_to_data_device(expected));
    }
    put_style("dialog", "background.ss");
    put_style("dialog", "title.ss");
    put_style("button", "button.ss");
    put_style("button", "button_hints.ss");
    std::string expected_bytes(reinterpret_cast<const char*>(expected.get_data()),
                               size_t(expected.get_length()));
    INT_U16 flags = 19;
    INT_U32 open_delay = 300, display_delay = 70000;
    INT_U8 alpha = 128;
    INT_S16 rates[3] = {-2, 0, 40};
    std::string tail;
    tail.append(reinterpret_cast<const char*>(&flags), 2);
    tail.append(reinterpret_cast<const char*>(&open_delay), 4);
    tail.append(reinterpret_cast<const char*>(&display_delay), 4);
    tail.append(reinterpret_cast<const char*>(&alpha), 1);
    tail.append(reinterpret_cast<const char*>(rates), 6);
    EXPECT_EQ(bytes.size(), expected_bytes.size() + tail.size());
    EXPECT_TRUE(bytes == expected_bytes + tail);

    // Into a fresh model and plain window manager defaults.
    reset_defaults();
    std::unique_ptr<DATABASE> again(new DATABASE);
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(app_data.c_str()));
    DATA_FILE* file =
        folder.open_data_file("out.skin", FILE_MODE_READ, DATA_FILE_BYTE_ORDER_HEADER);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(read_skin_from_file(*again, *file));
    EXPECT_EQ(file->get_pos(), file->get_length());
    FOLDER::close(file);

    const struct
    {
        const WM_STYLE_SET& style;
        const char* from;
    } members[] = {{again->menu_button_style, "button/menu_button.ss"},
                   {again->menu_dropdown_style, "menu/menu_dropdown.ss"},
                   {again->menu_item_style, "menu/menu_item.ss"},
                   {again->menu_alt_item_style, "menu/menu_alt_item.ss"},
                   {again->check_box_style, "check_box/check_box.ss"},
                   {again->progress_bar_style, "progress_bar/progress_bar.ss"},
                   {again->progress_bar_script_style, "progress_bar/progress_bar_script.ss"},
                   {again->dialog_text_style, "dialog/text.ss"},
                   {again->options_style, "options/options.ss"},
                   {again->scrollbar_style, "text_win/scrollbar.ss"},
                   {again->text_title_style, "text_win/text_title.ss"},
                   {again->text_style, "text_win/text.ss"},
                   {again->title_style, "title/title.ss"},
                   {WM_DIALOG::default_dialog_style_set, "dialog/background.ss"},
                   {WM_DIALOG::default_title_style_set, "dialog/title.ss"},
                   {WM_DIALOG::default_object_style_set, "button/button.ss"},
                   {WM_BUTTON::hint_style_set, "button/button_hints.ss"}};
    for (const auto& member : members)
        EXPECT_EQ(name_of(member.style), member.from);
    EXPECT_EQ(name_of(again->hidden_scrollbar_style), name_of(model->hidden_scrollbar_style));

    EXPECT_EQ(again->icons[0].width, 4);
    EXPECT_EQ(again->icons[0].height, 3);
    EXPECT_EQ(again->icons[23].height, 5);
    EXPECT_EQ(again->icons[1].width, model->icons[1].width);
    EXPECT_EQ(WM_FILE_SELECT::disk_icon[1].width, 6);
    EXPECT_EQ(WM_FILE_SELECT::folder_icon.height, 5);
    EXPECT_EQ(WM_DIALOG::default_dialog_effect_info.flags, 19);
    EXPECT_EQ(WM_DIALOG::default_dialog_effect_info.open_delay, 300u);
    EXPECT_EQ(WM_DIALOG::default_dialog_effect_info.display_delay, 70000u);
    EXPECT_EQ(WM_DIALOG::default_dialog_effect_info.dragging_alpha, 128);
    EXPECT_EQ(again->progress_bar_animation_x_rate, -2);
    EXPECT_EQ(again->progress_bar_animation_y_rate, 0);
    EXPECT_EQ(again->progress_bar_animation_update_rate, 40);

    // What was read writes the same stream again.
    MEMORY_DATA_DEVICE rewritten;
    ASSERT_TRUE(write_skin_to_device(*again, rewritten));
    EXPECT_TRUE(velk_test::same_bytes(velk_test::bytes_of(rewritten), bytes.substr(1)));

    // A file cut short reads as a failure.
    MEMORY_DATA_DEVICE cut(reinterpret_cast<const INT_U8*>(bytes.data()) + 1,
                           INT_S32(bytes.size() - 5));
    EXPECT_FALSE(read_skin_from_file(*again, cut));
}

// A skin stream laid out by hand, every part a value of its own (the small records inside are
// laid out by tests/support/record_bytes.h): each part is read into its own place and every byte
// used, and what was read writes exactly these bytes again. A skin file is the byte-order header
// (0: least significant byte first) and then this stream.
TEST_F(SkinFileTest, EveryPartHasItsPlaceInTheSkinStream)
{
    const char* const styles[14] = {"check_box",
                                    "progress_bar",
                                    "progress_bar_script",
                                    "menu_dropdown",
                                    "menu_button",
                                    "menu_item",
                                    "menu_alt_item",
                                    "dialog_text",
                                    "scrollbar",
                                    "text_title",
                                    "text",
                                    "title",
                                    "options",
                                    "hidden_scrollbar"};
    velk_test::RECORD_BYTES hand;
    // The shared image cache (empty); the 14 style sets in stream order, each named after its
    // member; the 24 icons, icon 5 of 2 x 2 pixels and the others empty; the window manager's
    // dialog, title, object and hint style sets.
    hand.add(velk_test::empty_image_cache_record());
    for (const char* style : styles)
        hand.add(velk_test::style_set_record(velk_test::named_style_record(style)));
    for (int i = 0; i < DATABASE_ICON_COUNT; ++i)
        hand.add(i == 5 ? velk_test::image_record(2, 2, 0xFF405060u)
                        : velk_test::image_record(0, 0));
    for (const char* style : {"dialog-default", "title-default", "object-default", "hint"})
        hand.add(velk_test::style_set_record(velk_test::named_style_record(style)));
    // Dialog effects: flags (16 bits), open and display delays (32 each), dragging alpha (8);
    // progress animation: x rate, y rate, update rate (16 bits each).
    hand.u16(0x0013).u32(300).u32(70000).u8(128);
    hand.s16(-2).s16(7).s16(40);

    std::unique_ptr<DATABASE> model(new DATABASE);
    MEMORY_DATA_DEVICE input(reinterpret_cast<const INT_U8*>(hand.bytes.data()),
                             INT_S32(hand.bytes.size()));
    ASSERT_TRUE(read_skin_from_file(*model, input));
    EXPECT_EQ(input.get_pos(), input.get_length()) << "bytes left unread";
    WM_STYLE_SET* const members[14] = {&model->check_box_style,
                                       &model->progress_bar_style,
                                       &model->progress_bar_script_style,
                                       &model->menu_dropdown_style,
                                       &model->menu_button_style,
                                       &model->menu_item_style,
                                       &model->menu_alt_item_style,
                                       &model->dialog_text_style,
                                       &model->scrollbar_style,
                                       &model->text_title_style,
                                       &model->text_style,
                                       &model->title_style,
                                       &model->options_style,
                                       &model->hidden_scrollbar_style};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(name_of(*members[i]), styles[i]);
    EXPECT_EQ(model->icons[5].width, 2);
    EXPECT_EQ(name_of(WM_DIALOG::default_dialog_style_set), "dialog-default");
    EXPECT_EQ(name_of(WM_DIALOG::default_object_style_set), "object-default");
    EXPECT_EQ(name_of(WM_BUTTON::hint_style_set), "hint");
    EXPECT_EQ(WM_DIALOG::default_dialog_effect_info.flags, 0x13);
    EXPECT_EQ(WM_DIALOG::default_dialog_effect_info.display_delay, 70000u);
    EXPECT_EQ(model->progress_bar_animation_y_rate, 7);
    EXPECT_EQ(model->progress_bar_animation_update_rate, 40);

    MEMORY_DATA_DEVICE written;
    ASSERT_TRUE(write_skin_to_device(*model, written));
    EXPECT_TRUE(velk_test::same_bytes(velk_test::bytes_of(written), hand.bytes));
}

TEST_F(SkinFileTest, PartialSkinFolders)
{
    std::unique_ptr<DATABASE> model(new DATABASE);
    model->text_style.set_name("kept");
    model->progress_bar_animation_x_rate = 9;
    write_icon("quit_icon", 7, 2);
    model->read_in_skin("$APPDATA/wug");
    EXPECT_EQ(model->icons[4].width, 7);
    EXPECT_EQ(name_of(model->text_style), "kept");
    EXPECT_EQ(model->progress_bar_animation_x_rate, 0); // no effects file: the rates are 0
    EXPECT_EQ(name_of(WM_DIALOG::default_dialog_style_set), "plain");

    // Without background.ss the default dialog style set still takes the shared temporary set,
    // as the last read left it.
    write_style("button", "button_hints.ss");
    write_style("dialog", "title.ss");
    model->read_in_skin("$APPDATA/wug");
    EXPECT_EQ(name_of(WM_BUTTON::hint_style_set), "button/button_hints.ss");
    EXPECT_EQ(name_of(WM_DIALOG::default_dialog_style_set), "button/button_hints.ss");
    EXPECT_EQ(name_of(WM_DIALOG::default_title_style_set), "dialog/title.ss");

    EXPECT_FALSE(run_skin_tool(*model, (app_data + "/missing/out.skin").c_str()));
}

// The second looks: on/off check boxes and the default button have style sets of their own
// beside the check box's and the buttons'; a skin without them shows both in those looks. The
// skin file carries neither: read back, they take those looks too.
TEST_F(SkinFileTest, SecondLooksAndTheirFallbacks)
{
    write_style("check_box", "check_box.ss");
    write_style("button", "button.ss");
    std::unique_ptr<DATABASE> model(new DATABASE);
    model->read_in_skin("$APPDATA/wug");
    EXPECT_EQ(name_of(model->option_box_style), "check_box/check_box.ss");
    EXPECT_EQ(name_of(model->default_button_style), "button/button.ss");

    write_style("check_box", "option_box.ss");
    write_style("button", "default_button.ss");
    model->read_in_skin("$APPDATA/wug");
    EXPECT_EQ(name_of(model->check_box_style), "check_box/check_box.ss");
    EXPECT_EQ(name_of(model->option_box_style), "check_box/option_box.ss");
    EXPECT_EQ(name_of(WM_DIALOG::default_object_style_set), "button/button.ss");
    EXPECT_EQ(name_of(model->default_button_style), "button/default_button.ss");

    MEMORY_DATA_DEVICE bytes;
    ASSERT_TRUE(write_skin_to_device(*model, bytes));
    std::unique_ptr<DATABASE> again(new DATABASE);
    MEMORY_DATA_DEVICE input(bytes.get_data(), bytes.get_length());
    ASSERT_TRUE(read_skin_from_file(*again, input));
    EXPECT_EQ(input.get_pos(), input.get_length());
    EXPECT_EQ(name_of(again->option_box_style), "check_box/check_box.ss");
    EXPECT_EQ(name_of(again->default_button_style), "button/button.ss");
}

// The copy is made under a fresh name: a file, a hard link to an outside file or a symbolic link
// to it, planted at that name as the writer opens it, is not written through; a copy that cannot
// be put in place leaves nothing beside its target.
TEST_F(SkinFileTest, TheAppendedCopyNeverWritesThroughAPlantedName)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(app_data.c_str()));
    const std::string outside = velk_test::make_scratch_subdir("skin_planted_outside") + "/f";
    ASSERT_TRUE(velk_test::make_outside_file(outside));
    ASSERT_TRUE(velk_test::write_file(app_data + "/setup", "program"));
    std::unique_ptr<DATABASE> model(new DATABASE);
    for (velk_test::PLANTED kind : {velk_test::PLANTED::FILE, velk_test::PLANTED::HARD_LINK,
                                    velk_test::PLANTED::SYMBOLIC_LINK})
    {
        velk_test::arm_name_planter(kind, ".skin-part", outside);
        EXPECT_TRUE(append_skin_to_executable(*model, folder, "setup", folder, "setup-skinned"));
        velk_test::disarm_name_planter();
        const std::string planted = velk_test::planted_leaf();
        ASSERT_FALSE(planted.empty()) << int(kind);
        EXPECT_TRUE(velk_test::is_outside_file_untouched(outside)) << int(kind);
        std::string bytes;
        ASSERT_TRUE(velk_test::read_file(app_data + "/setup-skinned", bytes));
        EXPECT_EQ(bytes.compare(0, 7, "program"), 0);
        ASSERT_EQ(unlink((app_data + "/" + planted).c_str()), 0);
    }
    ASSERT_EQ(mkdir((app_data + "/in-the-way").c_str(), 0755), 0);
    ASSERT_TRUE(velk_test::write_file(app_data + "/in-the-way/x", ""));
    EXPECT_FALSE(append_skin_to_executable(*model, folder, "setup", folder, "in-the-way"));
    for (const auto& entry : std::filesystem::directory_iterator(app_data))
        EXPECT_EQ(entry.path().filename().string().find(".skin-part"), std::string::npos);
}

TEST_F(SkinFileTest, ASkinAppendedToTheExecutableIsFoundAndRead)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(app_data.c_str()));
    const std::string program = "\x7f"
                                "ELF-stand-in-for-a-program";
    ASSERT_TRUE(velk_test::write_file(app_data + "/setup", program));

    std::unique_ptr<DATABASE> model(new DATABASE);
    model->icons[5].reset(7, 2);
    model->progress_bar_animation_x_rate = 11;
    model->progress_bar_animation_y_rate = -3;
    model->progress_bar_animation_update_rate = 25;
    model->title_style.set_name("appended");
    ASSERT_TRUE(append_skin_to_executable(*model, folder, "setup", folder, "setup-skinned"));
    std::string bytes;
    ASSERT_TRUE(velk_test::read_file(app_data + "/setup-skinned", bytes));
    EXPECT_EQ(bytes.compare(0, program.size(), program), 0);
    struct stat info;
    ASSERT_EQ(stat((app_data + "/setup-skinned").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);

    reset_defaults();
    std::unique_ptr<DATABASE> again(new DATABASE);
    // No executable known, or one without a skin: nothing found.
    EXPECT_FALSE(again->load_skin_from_exe());
    std::snprintf(again->executable_path, sizeof(again->executable_path), "%s/setup",
                  app_data.c_str());
    EXPECT_FALSE(again->load_skin_from_exe());

    std::snprintf(again->executable_path, sizeof(again->executable_path), "%s/setup-skinned",
                  app_data.c_str());
    EXPECT_TRUE(again->load_skin_from_exe());
    EXPECT_EQ(again->icons[5].width, 7);
    EXPECT_EQ(again->icons[5].height, 2);
    EXPECT_EQ(name_of(again->title_style), "appended");
    EXPECT_EQ(again->progress_bar_animation_x_rate, 11);
    EXPECT_EQ(again->progress_bar_animation_y_rate, -3);
    EXPECT_EQ(again->progress_bar_animation_update_rate, 25);

    // Trailers that do not fit the file: an offset past the end, a magic that is not ours.
    const size_t trailer = bytes.size() - 16;
    std::string past = bytes;
    past[trailer + 8] = char(0x7F);
    std::string other = bytes;
    other[trailer] = 'X';
    for (const std::string& damaged : {past, other})
    {
        ASSERT_TRUE(velk_test::write_file(app_data + "/setup-damaged", damaged));
        std::snprintf(again->executable_path, sizeof(again->executable_path), "%s/setup-damaged",
                      app_data.c_str());
        EXPECT_FALSE(again->load_skin_from_exe());
    }

    // A skin written on a machine of the other byte order: every value swapped, and a header
    // byte of 0xFF (any byte but 0 says so). A skin cut short is not reported as loaded.
    MEMORY_DATA_DEVICE swapped;
    swapped.swap = true;
    ASSERT_TRUE(write_skin_to_device(*model, swapped));
    const std::string swapped_stream(reinterpret_cast<const char*>(swapped.get_data()),
                                     size_t(swapped.get_length()));
    const std::string stream = bytes.substr(program.size() + 1, trailer - program.size() - 1);
    const struct
    {
        char header;
        std::string stream;
        bool loads;
    } forms[] = {{'\xFF', swapped_stream, true},
                 {'\x01', swapped_stream, true},
                 {'\0', stream.substr(0, stream.size() / 2), false}};
    for (const auto& form : forms)
    {
        reset_defaults();
        std::unique_ptr<DATABASE> other(new DATABASE);
        ASSERT_TRUE(
            velk_test::write_file(app_data + "/setup-other",
                                  program + form.header + form.stream + bytes.substr(trailer)));
        std::snprintf(other->executable_path, sizeof(other->executable_path), "%s/setup-other",
                      app_data.c_str());
        EXPECT_EQ(other->load_skin_from_exe() != 0, form.loads) << int(form.header);
        if (!form.loads)
            continue;
        EXPECT_EQ(other->icons[5].width, 7);
        EXPECT_EQ(name_of(other->title_style), "appended");
        EXPECT_EQ(other->progress_bar_animation_y_rate, -3);
        EXPECT_EQ(other->progress_bar_animation_update_rate, 25);
    }
}
