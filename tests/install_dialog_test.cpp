// The wizard dialog on its own: the buttons and targets of each page for packages of different
// shapes, the callback's actions, the progress line's shortening of paths, the once-per-run
// desktop-size warning, the end of an installation, and what the keyboard reaches on each page
// and box.
#include "installer_app_test_util.h"

#include "config_file.h"
#include "llist.h"
#include "os_services.h"
#include "test_switches.h"
#include "wm_check_box.h"
#include "wm_confirm.h"
#include "wm_file_select.h"
#include "wm_grid.h"
#include "wm_progress_bar.h"
#include "wm_script.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace installer_test;

namespace {

#ifndef VELK_INSTALLER_APP_LINKED
// Built without the installer's sources: the build always includes cmake/demo.cmake, so this is a
// broken build, and a run of it must not pass as if the installer had been tested.
TEST(INSTALL_DIALOG_TEST, NeedsTheInstallerSources)
{
    FAIL() << "built without the installer's sources (cmake/demo.cmake links them): none of the "
              "installer's tests ran";
}
#else

typedef DATABASE::LANGUAGE LANG;

intptr_t word(void* data)
{
    return reinterpret_cast<intptr_t>(data);
}

// A package of the given shape loaded into db, window 0 open, no modal objects.
class INSTALL_DIALOG_TEST : public ::testing::Test
{
protected:
    PACKAGE_BUILDER builder;
    INSTALL_DIALOG* dialog = nullptr;

    void SetUp() override
    {
        set_popups_to_console(1);
        host_use_fake_clock(1);
        // The host entry starts the font system before the start hook; so does this test.
        if (!IMAGE::is_font_system_setup())
            IMAGE::startup_font_system();
        if (!is_window_open(0))
        {
            ASSERT_TRUE(open_window("wizard", 640, 480, 0, 0));
        }
        pm.current_area->manager.resize(640, 480, 1);
        builder.customise = [](DATABASE& model) {
            model.dialog.width = 500;
            model.dialog.height = 360;
            model.dialog.button_gap = 10;
        };
    }

    void TearDown() override
    {
        pm.close_modal_dialogs(1);
        pm.current_area->manager.clear_objects(1, 1, 1);
        dialog = nullptr;
        db.finish();
    }

    PACKAGE_BUILDER::LANGUAGE_ENTRY& language(const std::string& name)
    {
        return builder.add_language(name);
    }

    void load()
    {
        const std::string dir = velk_test::make_scratch_subdir("package");
        FOLDER folder;
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
        ASSERT_TRUE(builder.write(folder, "installer.pkg"));
        db.clear();
        db.data_folder = folder;
        ASSERT_TRUE(db.load_database("installer.pkg"));
    }

    void build(INT_S32 state)
    {
        if (dialog)
            pm.current_area->manager.clear_objects(1, 1, 1);
        db.state = state;
        dialog = new INSTALL_DIALOG(-1, -1);
        pm.current_area->manager.add_object(dialog, 1);
    }

    // The callback as a released button calls it.
    WM_MESG release(WM_BUTTON* button)
    {
        button->releasing = 1;
        const WM_MESG result =
            INSTALL_DIALOG::callback(button, button->user_data, button->user_data2);
        button->releasing = 0;
        return result;
    }
};

TEST_F(INSTALL_DIALOG_TEST, LicencePathTargetsAndButtons)
{
    language("English").licence = "The terms.";
    builder.add_installation("only", "$USERDATA");
    load();
    // One language and a licence: the wizard starts at the licence.
    ASSERT_EQ(db.state, INSTALLER_STATE_LICENCE);

    build(INSTALLER_STATE_LICENCE);
    EXPECT_STREQ(dialog->previous_button->text, "DISAGREE");
    EXPECT_EQ(word(dialog->previous_button->user_data2), INSTALLER_STATE_FINISH);
    EXPECT_STREQ(dialog->forward_button->text, "AGREE");
    EXPECT_EQ(word(dialog->forward_button->user_data2), INSTALLER_STATE_SELECT_OPTIONS);
    EXPECT_STREQ(dialog->quit_button->text, "QUIT");
    // Disagree ends the run.
    EXPECT_EQ(release(dialog->previous_button), WM_MESG_EXIT);

    build(INSTALLER_STATE_SELECT_OPTIONS);
    // Back would lead to the licence, which is neither the notes nor the type page.
    EXPECT_EQ(word(dialog->previous_button->user_data2), INSTALLER_STATE_LICENCE);
    EXPECT_FALSE(dialog->previous_button->enabled);
    EXPECT_STREQ(dialog->forward_button->text, "INSTALL");
    EXPECT_EQ(word(dialog->forward_button->user_data2), INSTALLER_STATE_INSTALLING);
    // The three buttons share one line, Forward at the right edge.
    EXPECT_EQ(dialog->forward_button->y, dialog->quit_button->y);
    EXPECT_EQ(dialog->previous_button->y, dialog->quit_button->y);
    EXPECT_EQ(dialog->previous_button->x + dialog->previous_button->width + 10,
              dialog->forward_button->x);
    EXPECT_LT(dialog->quit_button->x, dialog->previous_button->x);
}

TEST_F(INSTALL_DIALOG_TEST, CallbackCountsOnlyReleasesAndMovesTheState)
{
    language("English").release_notes = "Notes.";
    builder.add_installation("a", "$USERDATA");
    builder.add_installation("b", "$TEMP");
    load();
    ASSERT_EQ(db.state, INSTALLER_STATE_RELEASE_NOTES);
    build(INSTALLER_STATE_INSTALL_TYPE);
    EXPECT_TRUE(dialog->previous_button->enabled);
    EXPECT_EQ(word(dialog->previous_button->user_data2), INSTALLER_STATE_RELEASE_NOTES);

    // A press alone does nothing.
    WM_BUTTON* forward = dialog->forward_button;
    forward->releasing = 0;
    EXPECT_EQ(INSTALL_DIALOG::callback(forward, forward->user_data, forward->user_data2),
              WM_MESG_NONE);
    EXPECT_EQ(db.state, INSTALLER_STATE_INSTALL_TYPE);
    EXPECT_EQ(release(forward), WM_MESG_REBUILD_PAGE_CLEAR_MODALS);
    EXPECT_EQ(db.state, INSTALLER_STATE_SELECT_OPTIONS);
    EXPECT_EQ(
        INSTALL_DIALOG::callback(nullptr, reinterpret_cast<void*>(INSTALL_ACTION_GO_ON), nullptr),
        WM_MESG_CLOSE);
    EXPECT_EQ(INSTALL_DIALOG::callback(nullptr, reinterpret_cast<void*>(77), nullptr),
              WM_MESG_NONE);
}

TEST_F(INSTALL_DIALOG_TEST, ExactlyOneInstallationIsTicked)
{
    language("English");
    builder.add_installation("a", "$USERDATA");
    builder.add_installation("b", "$TEMP");
    load();
    build(INSTALLER_STATE_INSTALL_TYPE);
    ASSERT_NE(INSTALL_DIALOG::grid, nullptr);
    auto box = [](INT_S16 row) {
        return static_cast<WM_CHECK_BOX*>(INSTALL_DIALOG::grid->get_object(0, row));
    };
    ASSERT_NE(box(0), nullptr);
    ASSERT_NE(box(1), nullptr);
    EXPECT_TRUE(box(0)->checked);
    EXPECT_FALSE(box(1)->checked);

    for (INT_S16 chosen : {1, 1, 0})
    {
        INSTALL_DIALOG::callback(box(chosen), box(chosen)->user_data, box(chosen)->user_data2);
        EXPECT_EQ(db.current_installation, chosen);
        EXPECT_EQ(box(0)->checked ? 1 : 0, chosen == 0 ? 1 : 0);
        EXPECT_EQ(box(1)->checked ? 1 : 0, chosen == 1 ? 1 : 0);
        EXPECT_STREQ(db.install_location, chosen == 0 ? "$USERDATA" : "$TEMP");
    }
}

// Next is the default button and has the focus on every page but the licence, whose text has it
// and scrolls with its keys; the text pages' texts are Tab stops; the installation types are one
// group. The boxes answer Return with their default and Escape with their cancel-like button:
// Back in the copy and path errors, No in the quit question, whose default is No.
TEST_F(INSTALL_DIALOG_TEST, KeyboardRolesOfThePagesAndBoxes)
{
    PACKAGE_BUILDER::LANGUAGE_ENTRY& english = language("English");
    english.licence = "The terms.";
    english.release_notes = "Notes.";
    builder.add_installation("a", "$USERDATA");
    builder.add_installation("b", "$TEMP");
    load();
    for (INT_S32 state : {INSTALLER_STATE_LICENCE, INSTALLER_STATE_RELEASE_NOTES,
                          INSTALLER_STATE_INSTALL_TYPE, INSTALLER_STATE_SELECT_OPTIONS})
    {
        build(state);
        WM_SCREEN_OBJECT* focal = WM_SCREEN_OBJECT::focal_object;
        ASSERT_NE(focal, nullptr) << "state " << state;
        if (state == INSTALLER_STATE_LICENCE)
        {
            EXPECT_FALSE(dialog->forward_button->default_button);
            EXPECT_TRUE(focal->object_type & WM_OBJECT_TYPE_TEXT_WIN);
            EXPECT_FALSE(focal->answers_return_key()) << "Return would accept unseen terms";
        }
        else
        {
            EXPECT_TRUE(dialog->forward_button->default_button) << "state " << state;
            EXPECT_EQ(focal, dialog->forward_button) << "state " << state;
        }
        if (state == INSTALLER_STATE_RELEASE_NOTES)
        {
            // Tab wraps from Next to the text.
            EXPECT_TRUE(pm.give_focus_to_next_object());
            EXPECT_TRUE(WM_SCREEN_OBJECT::focal_object->object_type & WM_OBJECT_TYPE_TEXT_WIN);
        }
    }

    build(INSTALLER_STATE_INSTALL_TYPE);
    auto box = [](INT_S16 row) {
        return static_cast<WM_CHECK_BOX*>(INSTALL_DIALOG::grid->get_object(0, row));
    };
    EXPECT_EQ(box(0)->group_next, box(1));
    EXPECT_EQ(box(1)->group_next, box(0));
    EXPECT_TRUE(box(0)->box->can_have_focus());
    EXPECT_FALSE(box(1)->box->can_have_focus()) << "two Tab stops in one choice";

    // The engine's boxes and the quit question.
    WIZARD_ENGINE_UI ui(db, dialog);
    ui.show_copy_error("/x/file", "/x", "Permission denied");
    ui.show_path_error("/x", "Permission denied");
    WM_CONFIRM* path_error =
        static_cast<WM_CONFIRM*>(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_CONFIRM));
    ASSERT_NE(path_error, nullptr);
    ASSERT_EQ(path_error->button2, nullptr);
    EXPECT_TRUE(path_error->button1->default_button);
    EXPECT_EQ(path_error->button1->hotkey, (INT_U32)KEY_ESCAPE);
    pm.current_area->manager.remove_modal_object(path_error, 1, 0);
    WM_CONFIRM* copy_error =
        static_cast<WM_CONFIRM*>(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_CONFIRM));
    ASSERT_NE(copy_error, nullptr);
    ASSERT_NE(copy_error->button2, nullptr);
    EXPECT_TRUE(copy_error->button1->default_button);            // Go on
    EXPECT_EQ(copy_error->button2->hotkey, (INT_U32)KEY_ESCAPE); // Back
    EXPECT_NE(copy_error->button1->hotkey, (INT_U32)KEY_ESCAPE);
    pm.current_area->manager.remove_modal_object(copy_error, 1, 0);

    EXPECT_EQ(app_close(0), 0);
    ASSERT_NE(exit_confirm, nullptr);
    EXPECT_FALSE(exit_confirm->button1->default_button) << "a stray Return would quit";
    EXPECT_TRUE(exit_confirm->button2->default_button);
    EXPECT_EQ(exit_confirm->button2->hotkey, (INT_U32)KEY_ESCAPE);
    EXPECT_EQ(WM_SCREEN_OBJECT::focal_object, exit_confirm->button2);
}

TEST_F(INSTALL_DIALOG_TEST, ProgressLineShortensDestinationPaths)
{
    language("English").strings[LANG::INITIALIZING_STRING] = "Copying...";
    builder.add_installation("a", "$USERDATA");
    load();
    build(INSTALLER_STATE_INSTALLING);
    ASSERT_NE(dialog->progress_bar, nullptr);
    ASSERT_NE(dialog->status_script, nullptr);
    auto shown = [&]() { return std::string(dialog->status_script->text.value.str); };

    db.show_filenames = 0;
    db.show_filepaths = 1;
    dialog->update_progress_bar(10, "/home/u/app/bin/one");
    EXPECT_EQ(shown(), "/home/u/app/bin/");
    EXPECT_EQ(dialog->progress_bar->pos, 10);
    dialog->update_progress_bar(10, "/home/u/app/bin/two");
    EXPECT_EQ(shown(), "/home/u/app/bin/");
    dialog->update_progress_bar(20, "/home/u/app/doc/three");
    EXPECT_EQ(shown(), "/home/u/app/doc/");
    EXPECT_EQ(dialog->progress_bar->pos, 20);

    db.show_filepaths = 0;
    dialog->update_progress_bar(30, "/home/u/app/doc/four");
    EXPECT_EQ(shown(), "Copying...");
    db.show_filenames = 1;
    dialog->update_progress_bar(40, "/home/u/app/doc/five");
    EXPECT_EQ(shown(), "/home/u/app/doc/five");
    dialog->update_progress_bar(100, "Done.");
    EXPECT_EQ(shown(), "Done.");
    EXPECT_EQ(dialog->progress_bar->pos, 100);
}

TEST_F(INSTALL_DIALOG_TEST, PathsAreDrawnAtADisplaysRateAndTheLatestWhenShown)
{
    language("English");
    builder.add_installation("a", "$USERDATA");
    load();
    build(INSTALLER_STATE_INSTALLING);
    ASSERT_NE(dialog->progress_bar, nullptr);
    ASSERT_NE(dialog->status_script, nullptr);
    IMAGE* back = get_back_buffer(0);
    ASSERT_NE(back, nullptr);
    // The pixels of the status line and the bar as the back buffer holds them.
    auto screen = [&]() {
        std::vector<INT_U32> pixels;
        for (WM_SCREEN_OBJECT* object : {static_cast<WM_SCREEN_OBJECT*>(dialog->status_script),
                                         static_cast<WM_SCREEN_OBJECT*>(dialog->progress_bar)})
            for (INT_S16 y = object->y; y < object->y + object->height; ++y)
                for (INT_S16 x = object->x; x < object->x + object->width; ++x)
                    if (x >= 0 && y >= 0 && x < back->width && y < back->height)
                        pixels.push_back(back->pixels[y * back->pitch + x].colour);
        return pixels;
    };
    // The pixels they would show if drawn now.
    auto as_drawn_now = [&]() {
        WM_SCREEN_OBJECT::force_draw_object(dialog->status_script);
        WM_SCREEN_OBJECT::force_draw_object(dialog->progress_bar);
        return screen();
    };

    host_set_fake_clock(1000000);
    dialog->update_progress_bar(10, "/home/u/app/one");
    const std::vector<INT_U32> first = screen();
    EXPECT_EQ(first, as_drawn_now());
    // Within the same display frame the next file's name and percent are taken but not drawn.
    dialog->update_progress_bar(60, "/home/u/app/a-much-longer-second-name");
    EXPECT_STREQ(dialog->status_script->text.value.str, "/home/u/app/a-much-longer-second-name");
    EXPECT_EQ(dialog->progress_bar->pos, 60);
    EXPECT_EQ(screen(), first);
    // The copy pauses: the latest name and percent are shown.
    dialog->show_progress();
    const std::vector<INT_U32> second = screen();
    EXPECT_NE(second, first);
    EXPECT_EQ(second, as_drawn_now());

    // A display frame later a name is drawn at once.
    host_advance_fake_clock(INSTALL_DIALOG::PROGRESS_DRAW_MS);
    dialog->update_progress_bar(70, "/home/u/app/three");
    EXPECT_NE(screen(), second);
    EXPECT_EQ(screen(), as_drawn_now());

    // A text that is not a path (the end of the copy) is drawn at once, and the bar is full.
    dialog->update_progress_bar(80, "/home/u/app/four");
    dialog->update_progress_bar(100, "Done.");
    EXPECT_EQ(dialog->progress_bar->pos, 100);
    EXPECT_STREQ(dialog->status_script->text.value.str, "Done.");
    const std::vector<INT_U32> done = screen();
    EXPECT_EQ(done, as_drawn_now());
}

TEST_F(INSTALL_DIALOG_TEST, DesktopSizeWarningComesOncePerRun)
{
    language("English");
    builder.add_installation("a", "$USERDATA");
    builder.customise = [](DATABASE& model) {
        model.dialog.width = 500;
        model.dialog.height = 360;
        model.check_desktop_size.width = 30000;
        model.check_desktop_size.height = 30000;
    };
    load();
    db.desktop_size_checked = 0;
    build(INSTALLER_STATE_SELECT_OPTIONS);
    WM_SCREEN_OBJECT* warning = WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_CONFIRM);
    ASSERT_NE(warning, nullptr);
    EXPECT_NE(
        std::strstr(db.desktop_size_message, "does not meet minimum requirement of 30000x30000"),
        nullptr);
    EXPECT_TRUE(db.desktop_size_checked);
    // No closes the warning and keeps the page.
    EXPECT_EQ(INSTALL_DIALOG::callback(
                  warning, reinterpret_cast<void*>(INSTALL_ACTION_DESKTOP_SIZE_WARNING), nullptr),
              WM_MESG_NONE);
    EXPECT_EQ(db.state, INSTALLER_STATE_SELECT_OPTIONS);
    pm.close_modal_dialogs(1);
    for (int i = 0; i < 5; ++i)
    {
        host_advance_fake_clock(FRAME_MS);
        pm.monitor(0);
    }

    build(INSTALLER_STATE_SELECT_OPTIONS);
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_CONFIRM), nullptr);
    // Yes ends the run.
    EXPECT_EQ(INSTALL_DIALOG::callback(nullptr,
                                       reinterpret_cast<void*>(INSTALL_ACTION_DESKTOP_SIZE_WARNING),
                                       reinterpret_cast<void*>(1)),
              WM_MESG_EXIT);
}

TEST_F(INSTALL_DIALOG_TEST, EndOfInstallationEnablesFinishAndAbout)
{
    language("English");
    builder.add_installation("a", "$USERDATA");
    load();
    build(INSTALLER_STATE_INSTALLING);
    // Without a read-me the installation is the last page: Forward is Finish.
    EXPECT_STREQ(dialog->forward_button->text, "FINISH");
    EXPECT_FALSE(dialog->forward_button->enabled);
    EXPECT_FALSE(dialog->previous_button->enabled);
    dialog->db_done();
    EXPECT_TRUE(dialog->forward_button->enabled);
    EXPECT_STREQ(dialog->quit_button->text, "ABOUT");
    EXPECT_EQ(word(dialog->quit_button->user_data), INSTALL_ACTION_ABOUT);
    EXPECT_EQ(release(dialog->forward_button), WM_MESG_EXIT);
}

TEST_F(INSTALL_DIALOG_TEST, ExitConfirmationIsReplacedAndAnswered)
{
    language("English");
    builder.add_installation("a", "$USERDATA");
    load();
    build(INSTALLER_STATE_SELECT_OPTIONS);
    auto confirmations = []() {
        int count = 0;
        for (LISTNODE* node = WM_SCREEN_OBJECT::modal_screen_objects.first; node; node = node->next)
        {
            WM_SCREEN_OBJECT* object = nullptr;
            std::memcpy(&object, node->data, sizeof(object));
            if (object && (object->object_type & WM_OBJECT_TYPE_CONFIRM))
                ++count;
        }
        return count;
    };

    // Closing the window (or Quit) never ends the run by itself; a second request replaces the
    // open confirmation.
    EXPECT_EQ(app_close(0), 0);
    WM_CONFIRM* first = exit_confirm;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app_close(0), 0);
    EXPECT_NE(exit_confirm, nullptr);
    EXPECT_EQ(confirmations(), 1);

    // Yes ends the run; No closes the confirmation and leaves the page as it was.
    ASSERT_NE(exit_confirm->button1, nullptr);
    exit_confirm->button1->releasing = 1;
    EXPECT_EQ(exit_callback(exit_confirm->button1, reinterpret_cast<void*>(1),
                            reinterpret_cast<void*>(1)),
              WM_MESG_EXIT);
    exit_confirm->button1->releasing = 0;
    EXPECT_EQ(exit_callback(exit_confirm->button2, reinterpret_cast<void*>(1), nullptr),
              WM_MESG_NONE); // a press alone
    exit_confirm->button2->releasing = 1;
    EXPECT_EQ(exit_callback(exit_confirm->button2, reinterpret_cast<void*>(1), nullptr),
              WM_MESG_NONE);
    EXPECT_EQ(exit_confirm, nullptr);
    EXPECT_EQ(db.state, INSTALLER_STATE_SELECT_OPTIONS);
}

TEST_F(INSTALL_DIALOG_TEST, FrameRateIsDrawnAboveTheBottomWhenAsked)
{
    language("English");
    builder.add_installation("a", "$USERDATA");
    load();
    IMAGE* back = get_back_buffer(0);
    ASSERT_NE(back, nullptr);
    auto white_rows = [&]() {
        int first = -1, last = -1;
        for (INT_S16 y = 0; y < back->height; ++y)
            for (INT_S16 x = 0; x < 200 && x < back->width; ++x)
                if ((back->pixels[y * back->pitch + x].colour & 0xFFFFFF) == 0xFFFFFF)
                {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        return std::make_pair(first, last);
    };
    back->clear(COLOUR_BLACK, 1);
    db.show_frame_rate = 0;
    app_main();
    EXPECT_EQ(white_rows().first, -1);

    db.show_frame_rate = 1;
    host_advance_fake_clock(FRAME_MS);
    app_main();
    const auto rows = white_rows();
    ASSERT_GE(rows.first, 0);
    const int bottom = get_window_height(0) - 10;
    EXPECT_GE(rows.first, bottom - back->font_y_sz);
    EXPECT_LE(rows.second, bottom);
}

TEST_F(INSTALL_DIALOG_TEST, XmlPageOpensDespiteASavedPathWithAnUnknownRoot)
{
    language("English");
    db.clear();
    FOLDER prefs("$USERPREFS", 1);
    CONFIG_FILE saved("settings.cfg", 1);
    for (const char* unknown : {"$BOGUS/demo", "$HEREZ"})
    {
        ASSERT_TRUE(saved.write(prefs, "last_path", unknown));
        xml_screen_setup(pm);
        WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(
            WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_FILE_SELECT));
        ASSERT_NE(chooser, nullptr) << unknown;
        pm.current_area->manager.remove_modal_object(chooser, 1, 0);
    }
    prefs.remove("settings.cfg");
}

TEST_F(INSTALL_DIALOG_TEST, XmlPageLoadsTheChosenPackageAndRemembersIt)
{
    language("English");
    builder.add_installation("a", "$USERDATA");
    const std::string dir = velk_test::make_scratch_subdir("xml-package");
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    ASSERT_TRUE(builder.write(folder, "installer.pkg"));
    db.clear();

    xml_screen_setup(pm);
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(
        WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_FILE_SELECT));
    ASSERT_NE(chooser, nullptr);
    if (chooser->cancel_button)
    {
        EXPECT_FALSE(chooser->cancel_button->enabled);
    }
    chooser->set_data(1, folder, "setup.xml", ".xml");

    // Cancelled (not accepted): nothing happens.
    EXPECT_EQ(xml_screen_callback(chooser, reinterpret_cast<void*>(1), nullptr), WM_MESG_NONE);
    EXPECT_EQ(db.installation_count, 0);
    // Accepted: the package of that folder is loaded and the main page comes in.
    EXPECT_EQ(xml_screen_callback(chooser, reinterpret_cast<void*>(1), reinterpret_cast<void*>(1)),
              WM_MESG_MIX_TO_PAGE);
    EXPECT_EQ(db.installation_count, 1);
    EXPECT_TRUE(db.data_folder == folder);
    EXPECT_STREQ(db.xml_filename.text, "setup.xml");

    FOLDER prefs("$USERPREFS");
    CONFIG_FILE settings("settings.cfg", 1);
    char value[CONFIG_FILE::VALUE_SZ] = "";
    ASSERT_TRUE(settings.read(prefs, "last_filename", value));
    EXPECT_STREQ(value, "setup.xml");
    ASSERT_TRUE(settings.read(prefs, "last_path", value));
    FOLDER remembered;
    ASSERT_TRUE(remembered.set(value));
    EXPECT_TRUE(remembered == folder);
}

#endif

} // namespace
