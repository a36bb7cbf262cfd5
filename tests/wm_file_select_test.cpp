// The file chooser: listing a scratch folder (folders first, extension filter, hidden entries,
// UTF-8 names), walking into a folder by its row, the path menu's levels, the volume view,
// making a new folder through the prompt (and refusing ".", ".." and "/"), the answers of the
// three modes with a bounded name buffer, the list walked by the keys, and a reference screenshot.
#include "widgets_test_util.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compound_test_util.h"
#include "folder.h"
#include "test_switches.h"
#include "text_form.h"
#include "wm_button.h"
#include "wm_file_select.h"
#include "wm_floating_menu.h"
#include "wm_grid.h"
#include "wm_menu.h"
#include "wm_script.h"
#include "wm_text_edit.h"
#include "wm_text_edit_dialog.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

struct ANSWERS
{
    int count = 0;
    void* last = (void*)-1;
};

WM_MESG on_answer(WM_SCREEN_OBJECT*, void* data, void* result)
{
    ANSWERS* answers = static_cast<ANSWERS*>(data);
    ++answers->count;
    answers->last = result;
    return WM_MESG_NONE;
}

class FileSelect : public widgets_test::WIDGET_FIXTURE
{
protected:
    ANSWERS answers;
    std::string root;

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        widgets_test::reopen_window("chooser", 500, 350);
        WM_DIALOG::init_style_sets();
        root = velk_test::make_scratch_subdir(
            std::string("chooser_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/sub/deeper").c_str(), 0755), 0);
        // "café.xml" and "αβ.xml" arrive from the disk in UTF-8.
        for (const char* name : {"a.xml", "b.txt", "caf\xC3\xA9.xml", "\xCE\xB1\xCE\xB2.xml",
                                 ".hidden.xml", "NOTE.XML"})
            ASSERT_TRUE(velk_test::write_file(root + "/" + name, "0123456789"));
    }

    FOLDER start_folder(const std::string& path)
    {
        FOLDER folder;
        EXPECT_TRUE(folder.set_from_path_string(path.c_str()));
        return folder;
    }

    std::vector<std::string> row_names(WM_FILE_SELECT& chooser)
    {
        std::vector<std::string> names;
        for (INT_S16 r = 0; r < chooser.list->rows_sz; ++r)
        {
            WM_SCREEN_OBJECT* cell = chooser.list->get_object(1, r);
            names.push_back(cell ? static_cast<WM_BUTTON*>(cell)->text : "?");
        }
        return names;
    }

    void click_on(WM_SCREEN_OBJECT& root_object, WM_SCREEN_OBJECT& target)
    {
        const INT_S16 cx = (INT_S16)(target.x + target.width / 2);
        const INT_S16 cy = (INT_S16)(target.y + target.height / 2);
        pointer(cx, cy, 1);
        frame(root_object);
        pointer(cx, cy, 0);
        frame(root_object);
        pointer(0, 0, 0);
        frame(root_object);
    }

    // Runs frames until the opening slide and fade are over.
    void settle(WM_SCREEN_OBJECT& dialog)
    {
        for (int i = 0; i < 60; ++i)
            frame(dialog, 20);
    }

    INT_S16 row_of(WM_FILE_SELECT& chooser, const std::string& name)
    {
        std::vector<std::string> names = row_names(chooser);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return (INT_S16)i;
        return -1;
    }

    // Runs the closing prompt's frames until the modal machinery would delete it.
    void finish_prompt(WM_TEXT_EDIT_DIALOG* prompt)
    {
        for (int i = 0; i < 100; ++i)
        {
            host_advance_fake_clock(20);
            if (prompt->update(0) == WM_MESG_DELETE_MODAL)
            {
                prompt->remove_modal_object(prompt, 1, 0);
                return;
            }
        }
        FAIL() << "the prompt did not close";
    }
};

TEST_F(FileSelect, ListsFoldersThenMatchingFilesAndWalksIn)
{
    WM_FILE_SELECT chooser(-1, -1, 1, on_answer, &answers, nullptr, nullptr, nullptr);
    EXPECT_TRUE(chooser.object_type & WM_OBJECT_TYPE_FILE_SELECT);
    EXPECT_EQ(chooser.mode, 0);
    EXPECT_EQ(chooser.list->rows_sz, 0); // nothing listed before set_data
    FOLDER start = start_folder(root);
    EXPECT_STREQ(chooser.get_title(), "");
    chooser.set_data(FILE_SELECT_MODE_EXISTING_FILE, start, "a.xml", ".xml");
    EXPECT_STREQ(chooser.get_title(), "Select a File");
    EXPECT_STREQ(chooser.prompt_label->get_string(), "Select an exsiting file.");
    EXPECT_FALSE(chooser.location_edit->enabled);
    EXPECT_FALSE(chooser.new_folder_button->enabled);
    settle(chooser);

    const std::vector<std::string> expected = {"..", "sub", "a.xml",
                                               text_from_utf8("caf\xC3\xA9.xml"),
                                               text_from_utf8("\xCE\xB1\xCE\xB2.xml")};
    EXPECT_EQ(row_names(chooser), expected);
    // The name from the disk is held in the internal form and converts back exactly.
    EXPECT_EQ(text_to_utf8(row_names(chooser)[3].c_str()), "caf\xC3\xA9.xml");
    EXPECT_EQ(chooser.highlighted_row, 2);
    EXPECT_TRUE(chooser.list->rows[2]->highlighted);
    EXPECT_TRUE(chooser.ok_button->enabled);

    // A file row fills Location and moves the highlight.
    click_on(chooser, *chooser.list->get_object(1, 3));
    EXPECT_EQ(std::string(chooser.location_edit->text.text), row_names(chooser)[3]);
    EXPECT_FALSE(chooser.list->rows[2]->highlighted);
    EXPECT_TRUE(chooser.list->rows[3]->highlighted);

    // A folder row walks in (next frame) and empties Location in this mode.
    click_on(chooser, *chooser.list->get_object(1, 1));
    frame(chooser);
    EXPECT_EQ(std::string(chooser.folder.get_location()), root + "/sub");
    EXPECT_EQ(row_names(chooser), (std::vector<std::string>{"..", "deeper"}));
    EXPECT_FALSE(chooser.ok_button->enabled);
    EXPECT_STREQ(chooser.path_menu->text, "sub");

    // The path menu lists the shown folder, every folder above it and "My Computer".
    WM_FLOATING_MENU* popup = chooser.path_menu->popup;
    ASSERT_NE(popup, nullptr);
    const INT_S16 items = popup->item_count;
    std::string walked = root + "/sub";
    INT_S16 slashes = 0;
    for (char c : walked)
        slashes = (INT_S16)(slashes + (c == '/'));
    EXPECT_EQ(items, slashes + 2);
    EXPECT_STREQ(popup->get_button(0)->text, "sub");
    EXPECT_EQ(popup->get_button(0)->right_click_data, (void*)0);
    EXPECT_EQ(popup->get_button(1)->right_click_data, (void*)1);
    EXPECT_STREQ(popup->get_button((INT_S16)(items - 1))->text, "My Computer");
    EXPECT_EQ(popup->get_button((INT_S16)(items - 1))->right_click_data, (void*)-1);

    // Choosing level 1 goes back up.
    WM_FILE_SELECT::handle_callback(popup->get_button(1), (void*)4, &chooser);
    frame(chooser);
    EXPECT_EQ(std::string(chooser.folder.get_location()), root);

    // Cancel and OK report through the owner's callback with the answer in user_data2.
    click_on(chooser, *chooser.cancel_button);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, (void*)0);
    click_on(chooser, *chooser.list->get_object(1, row_of(chooser, "a.xml")));
    click_on(chooser, *chooser.ok_button);
    EXPECT_EQ(answers.count, 2);
    EXPECT_EQ(answers.last, (void*)1);
    FOLDER chosen;
    char name[FILE_SELECT_NAME_MAX + 8];
    chooser.get_data(chosen, name);
    EXPECT_EQ(std::string(chosen.get_location()), root);
    EXPECT_STREQ(name, "a.xml");
}

TEST_F(FileSelect, NewFolderIsMadeAndChosenInFolderMode)
{
    WM_FILE_SELECT chooser(-1, -1, 1, on_answer, &answers, nullptr, nullptr, nullptr);
    FOLDER start = start_folder(root);
    chooser.set_data(FILE_SELECT_MODE_FOLDER, start, "ignored", nullptr);
    EXPECT_STREQ(chooser.location_edit->text.text, "");
    settle(chooser);
    // Folder mode lists folders only; OK is enabled in every folder.
    EXPECT_EQ(row_names(chooser), (std::vector<std::string>{"..", "sub"}));
    EXPECT_TRUE(chooser.ok_button->enabled);
    EXPECT_TRUE(chooser.new_folder_button->enabled);

    auto answer_prompt = [&](const char* text, INT_U8 ok) {
        click_on(chooser, *chooser.new_folder_button);
        WM_TEXT_EDIT_DIALOG* prompt = static_cast<WM_TEXT_EDIT_DIALOG*>(
            WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_TEXT_EDIT_DIALOG));
        ASSERT_NE(prompt, nullptr);
        EXPECT_STREQ(prompt->prompt_label->get_string(), "Enter new folder name");
        EXPECT_EQ(prompt->text_edit->filter, text_edit_filename_filter);
        EXPECT_EQ(prompt->width, 450);
        prompt->text_edit->set_buffer(text);
        WM_TEXT_EDIT_DIALOG::handle_callback(ok ? prompt->ok_button : prompt->cancel_button,
                                             (void*)(intptr_t)(ok ? 1 : 2), prompt);
        finish_prompt(prompt);
        frame(chooser);
    };
    // Refused names and Cancel make nothing and stay in the folder.
    for (const char* refused : {".", "..", "x/y", ""})
    {
        answer_prompt(refused, 1);
        EXPECT_EQ(std::string(chooser.folder.get_location()), root) << refused;
    }
    answer_prompt("cancelled", 0);
    EXPECT_FALSE(FOLDER(root.c_str()).file_exists("cancelled"));
    struct stat info;
    EXPECT_NE(stat((root + "/x").c_str(), &info), 0);

    // A name the folder cannot be made under (a file is there): the prompt stays, titled, and
    // says which folder and why, where the name was asked for.
    ASSERT_TRUE(velk_test::write_file(root + "/taken", "a file"));
    click_on(chooser, *chooser.new_folder_button);
    WM_TEXT_EDIT_DIALOG* refused = static_cast<WM_TEXT_EDIT_DIALOG*>(
        WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_TEXT_EDIT_DIALOG));
    ASSERT_NE(refused, nullptr);
    EXPECT_GT(refused->get_title_height(), 0) << "the prompt has no title";
    refused->text_edit->set_buffer("taken");
    WM_TEXT_EDIT_DIALOG::handle_callback(refused->ok_button, (void*)1, refused);
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_TEXT_EDIT_DIALOG), refused);
    const std::string said = refused->prompt_label->get_string();
    EXPECT_EQ(said.find("The folder " + root + "/taken cannot be made ("), 0u) << said;
    EXPECT_GT(said.size(), std::string("The folder " + root + "/taken cannot be made ().").size())
        << "no reason: " << said;
    EXPECT_EQ(std::string(chooser.folder.get_location()), root);
    WM_TEXT_EDIT_DIALOG::handle_callback(refused->cancel_button, (void*)2, refused);
    finish_prompt(refused);
    frame(chooser);

    answer_prompt("made", 1);
    EXPECT_EQ(std::string(chooser.folder.get_location()), root + "/made");
    EXPECT_EQ(stat((root + "/made").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(row_names(chooser), (std::vector<std::string>{".."}));

    // With new_folder_too the prompt covers the chooser exactly.
    chooser.new_folder_too = 1;
    click_on(chooser, *chooser.new_folder_button);
    WM_TEXT_EDIT_DIALOG* cover = static_cast<WM_TEXT_EDIT_DIALOG*>(
        WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_TEXT_EDIT_DIALOG));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->width, chooser.width);
    EXPECT_EQ(cover->height, chooser.height);
    WM_TEXT_EDIT_DIALOG::handle_callback(cover->cancel_button, (void*)2, cover);
    finish_prompt(cover);
    frame(chooser);

    // Icons on the chooser's buttons: the prompt's buttons carry them beside their labels,
    // each grown by the icon and its gap, OK still at its right edge, Cancel clear of OK.
    chooser.new_folder_too = 0;
    IMAGE tick;
    tick.reset(16, 14);
    tick.clear(COLOUR_GREEN, 1);
    for (WM_BUTTON* button : {chooser.ok_button, chooser.cancel_button})
    {
        button->set_icon(tick);
        button->flags |= bf_icon_left | bf_icon_attach_to_text;
        button->icon_x_gap = 4;
    }
    click_on(chooser, *chooser.new_folder_button);
    WM_TEXT_EDIT_DIALOG* plain = static_cast<WM_TEXT_EDIT_DIALOG*>(
        WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_TEXT_EDIT_DIALOG));
    ASSERT_NE(plain, nullptr);
    WM_TEXT_EDIT_DIALOG bare(-1, -1, -1, -1, chooser.edit_style, 0, nullptr, nullptr,
                             chooser.ok_button->text, chooser.cancel_button->text, nullptr, 8);
    WM_BUTTON* ok = plain->ok_button;
    WM_BUTTON* cancel = plain->cancel_button;
    EXPECT_EQ(ok->icon.width, 16);
    EXPECT_TRUE(ok->flags & bf_icon_left);
    EXPECT_TRUE(cancel->flags & bf_icon_attach_to_text);
    EXPECT_EQ(ok->width, bare.ok_button->width + 20);
    EXPECT_EQ(cancel->width, bare.cancel_button->width + 20);
    EXPECT_EQ(ok->x + ok->width, bare.ok_button->x + bare.ok_button->width);
    EXPECT_EQ(ok->x - (cancel->x + cancel->width),
              bare.ok_button->x - (bare.cancel_button->x + bare.cancel_button->width));
    WM_TEXT_EDIT_DIALOG::handle_callback(cancel, (void*)2, plain);
    finish_prompt(plain);
    frame(chooser);

    click_on(chooser, *chooser.ok_button);
    EXPECT_EQ(answers.last, (void*)1);
    FOLDER chosen;
    char name[8] = "x";
    chooser.get_data(chosen, name, sizeof(name));
    EXPECT_EQ(std::string(chosen.get_location()), root + "/made");
    EXPECT_STREQ(name, "");
}

// The list is one Tab stop whose rows the arrow keys walk: Return opens the focused folder,
// Backspace goes up with the focus on the folder it left, Return on a row leaves OK alone, and
// Escape answers Cancel.
TEST_F(FileSelect, TheListIsWalkedByTheKeys)
{
    ASSERT_EQ(mkdir((root + "/tub").c_str(), 0755), 0);
    WM_FILE_SELECT chooser(-1, -1, 1, on_answer, &answers, nullptr, nullptr, nullptr);
    FOLDER start = start_folder(root);
    chooser.set_data(FILE_SELECT_MODE_FOLDER, start, nullptr, nullptr);
    settle(chooser);
    ASSERT_EQ(row_names(chooser), (std::vector<std::string>{"..", "sub", "tub"}));
    pointer(0, 0, 0);
    auto tap = [&](INT_U32 key) {
        KEYBOARD::code = (INT_S32)key;
        host_input_set_key_down(key, 1);
        frame(chooser);
        host_input_set_key_down(key, 0);
        frame(chooser);
        frame(chooser);
    };
    auto focused_row = [&]() {
        INT_S16 column = -1, row = -1;
        return chooser.list->find_focal_child_object(column, row, 1) && column == 1 ? row : -1;
    };

    EXPECT_TRUE(chooser.path_menu->can_have_focus()) << "the folder menu is no Tab stop";
    EXPECT_TRUE(chooser.list->is_one_tab_stop());
    ASSERT_EQ(chooser.list->get_tab_stop(), chooser.list->get_object(1, 0));
    EXPECT_TRUE(chooser.ok_button->takes_focus_first());
    chooser.list->get_tab_stop()->take_focus();
    tap(KEY_DOWN);
    EXPECT_EQ(focused_row(), 1);
    EXPECT_EQ(chooser.list->get_tab_stop(), chooser.list->get_object(1, 1));
    tap(KEY_RETURN);
    EXPECT_EQ(std::string(chooser.folder.get_location()), root + "/sub");
    EXPECT_EQ(row_names(chooser), (std::vector<std::string>{"..", "deeper"}));
    EXPECT_EQ(focused_row(), 0) << "the focus did not stay in the list";
    EXPECT_EQ(answers.count, 0) << "Return on a row pressed OK";
    tap(KEY_DOWN);
    tap(KEY_RETURN);
    EXPECT_EQ(std::string(chooser.folder.get_location()), root + "/sub/deeper");
    for (const char* back : {"/sub", ""})
    {
        tap(KEY_BACKSPACE);
        EXPECT_EQ(std::string(chooser.folder.get_location()), root + back);
        EXPECT_STREQ(static_cast<WM_BUTTON*>(chooser.list->get_object(1, focused_row()))->text,
                     *back ? "deeper" : "sub");
    }
    // Return on ".." goes up too, and the focus lands on the folder left.
    tap(KEY_UP);
    tap(KEY_RETURN);
    EXPECT_EQ(std::string(chooser.folder.get_location()), root.substr(0, root.find_last_of('/')));
    EXPECT_EQ(static_cast<WM_BUTTON*>(chooser.list->get_object(1, focused_row()))->text,
              root.substr(root.find_last_of('/') + 1));
    // A Backspace in a text box edits it, and one left over from before does nothing.
    const std::string here = chooser.folder.get_location();
    WM_SCREEN_OBJECT::focal_object = chooser.location_edit;
    tap(KEY_BACKSPACE);
    EXPECT_EQ(std::string(chooser.folder.get_location()), here);
    chooser.list->get_tab_stop()->take_focus();
    KEYBOARD::code = KEY_BACKSPACE;
    frame(chooser);
    EXPECT_EQ(std::string(chooser.folder.get_location()), here);
    KEYBOARD::code = -1;

    tap(KEY_ESCAPE);
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.last, (void*)0);
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

TEST_F(FileSelect, NewFileNamesGetTheExtensionWithinTheBuffer)
{
    WM_FILE_SELECT chooser(-1, -1, 1, on_answer, &answers, nullptr, nullptr, nullptr);
    FOLDER start = start_folder(root);
    chooser.set_data(FILE_SELECT_MODE_NEW_FILE, start, "setup", ".xml");
    settle(chooser);
    EXPECT_TRUE(chooser.location_edit->enabled);
    EXPECT_TRUE(chooser.ok_button->enabled);
    struct CASE
    {
        const char* typed;
        const char* returned;
    };
    const CASE cases[] = {
        {"setup", "setup.xml"}, {"setup.xml", "setup.xml"}, {"SETUP.XML", "SETUP.XML.xml"}};
    for (const CASE& c : cases)
    {
        chooser.location_edit->set_buffer(c.typed);
        FOLDER chosen;
        char name[FILE_SELECT_NAME_MAX + 8];
        chooser.get_data(chosen, name);
        EXPECT_STREQ(name, c.returned);
    }
    // A small buffer gets a cut name, never an overrun.
    char small[6];
    FOLDER chosen;
    chooser.location_edit->set_buffer("abcdefgh");
    chooser.get_data(chosen, small, sizeof(small));
    EXPECT_STREQ(small, "abcde");
    // An empty Location disables OK (the Location box reports every edit).
    chooser.location_edit->take_focus();
    KEYBOARD::set_buffer_sz(10);
    chooser.location_edit->set_buffer("");
    WM_FILE_SELECT::handle_callback(chooser.location_edit, (void*)8, &chooser);
    EXPECT_FALSE(chooser.ok_button->enabled);
}

TEST_F(FileSelect, VolumeRootLeadsToTheDriveView)
{
    WM_FILE_SELECT chooser(-1, -1, 1, on_answer, &answers, nullptr, nullptr, nullptr);
    FOLDER top = start_folder("/");
    chooser.set_data(FILE_SELECT_MODE_FOLDER, top, nullptr, nullptr);
    settle(chooser);
    EXPECT_EQ(chooser.list->get_object(1, 0)->right_click_data, (void*)-1);
    EXPECT_EQ(chooser.path_menu->popup->item_count, 2);
    click_on(chooser, *chooser.list->get_object(1, 0));
    frame(chooser);
    EXPECT_TRUE(chooser.drive_view);
    EXPECT_FALSE(chooser.ok_button->enabled);
    EXPECT_FALSE(chooser.new_folder_button->enabled);
    EXPECT_EQ(chooser.path_menu->popup->item_count, 1);
    EXPECT_STREQ(chooser.path_menu->text, "My Computer");
    ASSERT_EQ(chooser.list->rows_sz, FOLDER::get_drive_count());
    EXPECT_STREQ(static_cast<WM_BUTTON*>(chooser.list->get_object(1, 0))->text, "/");
    // A drive row leaves the view at that volume's root.
    click_on(chooser, *chooser.list->get_object(1, 0));
    frame(chooser);
    EXPECT_FALSE(chooser.drive_view);
    EXPECT_STREQ(chooser.folder.get_location(), "/");
    EXPECT_TRUE(chooser.ok_button->enabled);
}

TEST_F(FileSelect, Screenshot)
{
    // Fixed times and sizes, so that the listing draws the same on every run.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string shot = velk_test::make_scratch_subdir("chooser_shot");
    for (const char* name : {"install.xml", "notes.txt", "readme.xml"})
    {
        ASSERT_TRUE(velk_test::write_file(shot + "/" + name, std::string(1536, 'x')));
        struct utimbuf times = {1600000000, 1600000000};
        ASSERT_EQ(utime((shot + "/" + name).c_str(), &times), 0);
    }
    IMAGE saved_file, saved_parent;
    saved_file = WM_FILE_SELECT::file_icon;
    saved_parent = WM_FILE_SELECT::parent_folder_icon;
    WM_FILE_SELECT::file_icon.reset(12, 14);
    WM_FILE_SELECT::file_icon.clear(COLOUR_WHITE, 1);
    WM_FILE_SELECT::file_icon.draw_rect(0, 0, 11, 13, COLOUR_BLACK, 1, 15);
    WM_FILE_SELECT::parent_folder_icon.reset(14, 12);
    WM_FILE_SELECT::parent_folder_icon.clear(COLOUR_YELLOW, 1);

    WM_FILE_SELECT chooser(-1, -1, 1, on_answer, &answers, nullptr, nullptr, nullptr);
    FOLDER start = start_folder(shot);
    chooser.set_data(FILE_SELECT_MODE_NEW_FILE, start, "readme.xml", nullptr);
    frame(chooser);
    compound_test::draw_tree(chooser);
    for (int i = 0; i < 60; ++i)
        frame(chooser, 20);
    get_back_buffer(0)->clear(COLOUR_BLACK, 1);
    compound_test::draw_tree(chooser);
    compound_test::expect_screenshot("file_select", chooser.x, chooser.y, chooser.width,
                                     chooser.height);
    WM_FILE_SELECT::file_icon = saved_file;
    WM_FILE_SELECT::parent_folder_icon = saved_parent;
}

// Larger fonts and a long prompt: the prompt, the location label and the path menu never
// overlap, and every one of them is as tall as its text and above the list.
TEST_F(FileSelect, TopRowLaidOutFromTheMeasuredTexts)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->font_x_sz = back->font_y_sz = 24;
    WM_FILE_SELECT chooser(-1, -1, 1, on_answer, &answers, nullptr, nullptr, nullptr);
    FOLDER start = start_folder(root + "/sub/deeper");
    chooser.set_data(FILE_SELECT_MODE_FOLDER, start, nullptr, nullptr);
    chooser.prompt_label->set_string("Install the program into:", 0);
    chooser.location_label->set_string("Look in:", 0);
    frame(chooser);
    compound_test::draw_tree(chooser);
    for (int i = 0; i < 60; ++i)
        frame(chooser, 20);

    auto text_width = [&](WM_SCRIPT* label) {
        return back->get_string_width(label->font_id, label->font_x_sz, label->font_y_sz,
                                      label->get_string(), -1, 0);
    };
    WM_SCRIPT* prompt = chooser.prompt_label;
    WM_SCRIPT* location = chooser.location_label;
    // Too long to share the line with the label: the prompt has a line of its own, as tall as its
    // text, above the label and the path menu; the label's text (centred in its cell) ends
    // before the menu; the list starts below them all.
    const int location_text_x = location->x + (location->width - text_width(location)) / 2;
    EXPECT_GE(text_width(prompt), prompt->width / 2);
    EXPECT_LE(text_width(prompt), prompt->width);
    EXPECT_LE(prompt->y + prompt->height, location->y);
    EXPECT_LE(prompt->y + prompt->height, chooser.path_menu->y);
    EXPECT_GE(location_text_x, prompt->x);
    EXPECT_LE(location_text_x + text_width(location), chooser.path_menu->x);
    for (WM_SCREEN_OBJECT* item : {(WM_SCREEN_OBJECT*)prompt, (WM_SCREEN_OBJECT*)location,
                                   (WM_SCREEN_OBJECT*)chooser.path_menu})
    {
        EXPECT_GE(item->height, 24);
        EXPECT_LE(item->y + item->height, chooser.list->y);
    }

    back->clear(COLOUR_BLACK, 1);
    compound_test::draw_tree(chooser);
    compound_test::expect_screenshot("file_select_large_font", chooser.x, chooser.y, chooser.width,
                                     chooser.height);
    back->font_x_sz = back->font_y_sz = 12;
}

} // namespace
