// The whole interactive installation, clicked through the real wizard: the demo package, the start
// hook, every page from the language choice to the finish with injected clicks and frames run one
// at a time on the fake clock, then every installed file byte for byte with its mode, the desktop
// shortcut, the menu entry and the install log. Then a patch of it through the same wizard, which
// offers Install only while the earlier installation's log confirms the location.
#include "installer_app_test_util.h"

#include "../installer/install_engine.h"
#include "host_system.h"

#include <csignal>
#include <unistd.h>

#include "host_input.h"
#include "host_install.h"
#include "host_system.h"
#include "os_services.h"
#include "wm_check_box.h"
#include "wm_about.h"
#include "wm_confirm.h"
#include "wm_file_select.h"
#include "wm_grid.h"
#include "wm_script.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace installer_test;

namespace {

#ifndef VELK_INSTALLER_APP_LINKED
// Built without the installer's sources (the demo's CMake part is not included).
TEST(INSTALLER_E2E, NeedsTheInstallerSources)
{
    GTEST_SKIP() << "cmake/demo.cmake gives this test the installer's sources";
}
#else

std::string read_all(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(velk_test::read_file(path, bytes)) << path;
    return bytes;
}

std::string demo_file(const std::string& relative)
{
    return read_all(std::string(VELK_SOURCE_DIR) + "/demo/product/" + relative);
}

// Runs frames until the wizard shows a state (a rebuild takes a frame or two).
bool wait_for_state(INT_S32 state, int limit = 50)
{
    for (int i = 0; i < limit; ++i)
    {
        if (db.state == state && wizard() != nullptr)
            return frames(3);
        if (!frame())
            return false;
    }
    return false;
}

// Drags the wizard by its title in five steps of the pointer.
bool drag_wizard(INT_S16 dx, INT_S16 dy)
{
    EXPECT_NE(wizard()->title, nullptr);
    if (wizard()->title == nullptr)
        return false;
    MOUSE::x = (INT_S16)(wizard()->title->x + 20);
    MOUSE::y = (INT_S16)(wizard()->title->y + wizard()->title->height / 2);
    if (!frame())
        return false;
    MOUSE::process_mouse_button(1, 1);
    MOUSE::buttons = 1;
    for (int step = 0; step < 5; ++step)
    {
        if (!frame())
            return false;
        MOUSE::x = (INT_S16)(MOUSE::x + dx / 5);
        MOUSE::y = (INT_S16)(MOUSE::y + dy / 5);
    }
    if (!frame())
        return false;
    MOUSE::process_mouse_button(1, 0);
    MOUSE::buttons = 0;
    return frames(5);
}

WM_BUTTON* forward()
{
    return wizard() ? wizard()->forward_button : nullptr;
}

class INSTALLER_E2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host_use_fake_clock(1);
        // The host entry starts the font system before the start hook; so does this test.
        if (!IMAGE::is_font_system_setup())
            IMAGE::startup_font_system();
        set_popups_to_console(1);
        host_input_set_window_active(1);
    }
};

TEST_F(INSTALLER_E2E, ClicksThroughEveryPageAndInstallsTheDemo)
{
    const std::string package_dir = build_demo_package("package");
    // A desktop as every graphical session has one.
    mkdir(std::getenv("XDG_DESKTOP_DIR"), 0700);
    ASSERT_TRUE(db.data_folder.set_from_path_string(package_dir.c_str()));
    db.clear();  // the builder's model goes; the start hook loads the package itself

    char program[] = "installer";
    char* argv[] = {program, nullptr};
    app_construct(1, argv);
    ASSERT_TRUE(is_window_open(0));
    EXPECT_EQ(get_window_width(0), DEMO_WINDOW_WIDTH);
    EXPECT_EQ(get_window_height(0), DEMO_WINDOW_HEIGHT);

    // The first page fades in; two languages make it the language page.
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_SELECT_LANGUAGE));
    ASSERT_TRUE(frames(50));
    screenshot("1-language");
    ASSERT_NE(INSTALL_DIALOG::grid, nullptr);
    EXPECT_FALSE(forward()->enabled);

    // Quit, then No: the wizard stays exactly where it was.
    ASSERT_TRUE(click(wizard()->quit_button));
    ASSERT_TRUE(frames(20));
    ASSERT_NE(exit_confirm, nullptr);
    screenshot("0-exit-confirmation");
    ASSERT_NE(exit_confirm->button2, nullptr);
    ASSERT_TRUE(click(exit_confirm->button2));
    ASSERT_TRUE(frames(20));
    EXPECT_EQ(exit_confirm, nullptr);
    EXPECT_EQ(db.state, INSTALLER_STATE_SELECT_LANGUAGE);

    // Dragging the wizard by its title moves it; the next page's dialog is built where it was left.
    const INT_S16 start_x = wizard()->get_x(), start_y = wizard()->get_y();
    ASSERT_TRUE(drag_wizard(-30, 20));
    const INT_S16 moved_x = wizard()->get_x(), moved_y = wizard()->get_y();
    EXPECT_EQ(moved_x, start_x - 30);
    EXPECT_EQ(moved_y, start_y + 20);

    // English.
    ASSERT_TRUE(click(INSTALL_DIALOG::grid->get_object(0, 0)));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_LICENCE));
    EXPECT_EQ(db.current_language, 0);
    EXPECT_EQ(wizard()->get_x(), moved_x);
    EXPECT_EQ(wizard()->get_y(), moved_y);
    ASSERT_TRUE(drag_wizard(30, -20));
    EXPECT_EQ(wizard()->get_x(), start_x);
    EXPECT_EQ(wizard()->get_y(), start_y);
    screenshot("2-licence");
    ASSERT_TRUE(click(forward()));  // Agree

    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_RELEASE_NOTES));
    screenshot("3-release-notes");
    EXPECT_FALSE(wizard()->previous_button->enabled);
    ASSERT_TRUE(click(forward()));

    // Two installation types: pick the minimal one, then the full one again.
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALL_TYPE));
    ASSERT_NE(INSTALL_DIALOG::grid, nullptr);
    EXPECT_TRUE(wizard()->previous_button->enabled);
    ASSERT_TRUE(click(INSTALL_DIALOG::grid->get_object(0, 1)));
    EXPECT_EQ(db.current_installation, 1);
    ASSERT_TRUE(click(INSTALL_DIALOG::grid->get_object(0, 0)));
    EXPECT_EQ(db.current_installation, 0);
    ASSERT_TRUE(frames(5));
    screenshot("4-install-type");
    ASSERT_TRUE(click(forward()));

    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_SELECT_OPTIONS));
    ASSERT_NE(INSTALL_DIALOG::install_path, nullptr);
    // The superuser is offered the system-wide folder, chosen at first; this test installs into
    // the user's folder inside the scratch folder, so it unticks the choice (and stops before
    // installing anything if that fails).
    WM_SCREEN_OBJECT* system_box = INSTALL_DIALOG::grid->get_object(1, 2);
    const bool offered = system_box && (system_box->object_type & WM_OBJECT_TYPE_CHECK_BOX);
    EXPECT_EQ(offered, host_is_superuser() != 0);
    if (offered)
    {
        EXPECT_TRUE(db.use_system_paths);
        EXPECT_FALSE(INSTALL_DIALOG::install_path->enabled);
        ASSERT_TRUE(click(system_box));
    }
    ASSERT_FALSE(db.use_system_paths && can_use_system_paths(db));
    EXPECT_TRUE(INSTALL_DIALOG::install_path->enabled);
    ASSERT_TRUE(frames(5));
    screenshot("5-options");

    // "..." opens the folder chooser; Cancel closes it and keeps the location.
    ASSERT_TRUE(click(INSTALL_DIALOG::install_button));
    ASSERT_TRUE(frames(20));
    WM_FILE_SELECT* chooser = static_cast<WM_FILE_SELECT*>(
        WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_FILE_SELECT));
    ASSERT_NE(chooser, nullptr);
    screenshot("5-folder-chooser");
    ASSERT_NE(chooser->cancel_button, nullptr);
    ASSERT_TRUE(click(chooser->cancel_button));
    ASSERT_TRUE(frames(20));
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_FILE_SELECT), nullptr);
    EXPECT_STREQ(db.install_location, DEMO_DEFAULT_PATH);
    EXPECT_EQ(db.state, INSTALLER_STATE_SELECT_OPTIONS);
    EXPECT_TRUE(wizard()->previous_button->enabled);
    ASSERT_TRUE(click(forward()));  // Install

    // The engine copies one file per frame, then the shortcuts, then enables Finish.
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALLING));
    for (int i = 0; i < 200 && !forward()->enabled; ++i)
        ASSERT_TRUE(frame());
    ASSERT_TRUE(forward()->enabled);
    ASSERT_TRUE(frames(5));
    screenshot("6-installing");
    ASSERT_TRUE(click(forward()));

    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_README));
    screenshot("7-readme");
    // Quit has become About; its box closes with its own button.
    EXPECT_STREQ(wizard()->quit_button->text, "About");
    ASSERT_TRUE(click(wizard()->quit_button));
    ASSERT_TRUE(frames(20));
    WM_ABOUT* about =
        static_cast<WM_ABOUT*>(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_ABOUT));
    ASSERT_NE(about, nullptr);
    ASSERT_NE(about->close_button, nullptr);
    ASSERT_TRUE(click(about->close_button));
    ASSERT_TRUE(frames(20));
    EXPECT_EQ(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_ABOUT), nullptr);
    EXPECT_EQ(db.state, INSTALLER_STATE_README);
    // Finish ends the frame loop.
    EXPECT_FALSE(click(forward()));
    app_destruct();
    EXPECT_FALSE(is_window_open(0));
    EXPECT_EQ(velk_exit_status, 0);

    // Every file of the full installation, byte for byte, with its mode.
    const std::string home = std::getenv("XDG_DATA_HOME");
    const std::string installed = home + "/" + DEMO_APP_STRING;
    const struct
    {
        const char* path;
        std::string bytes;
    } files[] = {{"bin/velk-demo", demo_file("bin/velk-demo")},
                 {"data/levels/level1.txt", demo_file("data/levels/level1.txt")},
                 {"data/levels/level2.txt", demo_file("data/levels/level2.txt")},
                 {"data/palette.bin", demo_palette_bytes()},
                 {"doc/manual.txt", demo_file("doc/manual.txt")}};
    for (const auto& file : files)
    {
        const std::string path = installed + "/" + file.path;
        EXPECT_EQ(read_all(path), file.bytes) << path;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 07777, 0755u) << path;
    }

    // The desktop shortcut points at the program; the menu entry starts it.
    const std::string desktop = std::string(std::getenv("XDG_DESKTOP_DIR")) + "/VELK Demo";
    char target[4096] = {0};
    const ssize_t length = readlink(desktop.c_str(), target, sizeof(target) - 1);
    ASSERT_GT(length, 0) << desktop;
    EXPECT_EQ(std::string(target, size_t(length)), installed + "/bin/velk-demo");
    const std::string entry = read_all(home + "/applications/VELK Demo.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]"), std::string::npos) << entry;
    EXPECT_NE(entry.find(installed + "/bin/velk-demo"), std::string::npos) << entry;

    // The log names the language, the settings, every file and both shortcuts, without errors.
    const std::string log = read_all(installed + "/install_log.txt");
    EXPECT_EQ(log.rfind("Installed Files\n---------------\n\nLanguage: English\n", 0), 0u) << log;
    EXPECT_NE(log.find("Settings: 0 0 $USERDATA\n"), std::string::npos) << log;
    for (const auto& file : files)
        EXPECT_NE(log.find("Installed \"" + installed + "/" + file.path + "\"\n"),
                  std::string::npos)
            << file.path;
    EXPECT_NE(log.find("create_desktop_shortcut( 1, \"velk-demo\""), std::string::npos) << log;
    EXPECT_NE(log.find("create_os_menu_shortcut( 1, \"velk-demo\""), std::string::npos) << log;
    EXPECT_NE(log.find("Installation completed without any errors.\n"), std::string::npos) << log;
}

// From the start of a run to the options page in English with the full installation, the
// system-wide choice unticked so that nothing leaves the scratch folder. Fatal failures end the
// calling test through HasFatalFailure.
void walk_to_options(const std::string& package_dir)
{
    // Pages an earlier run in this process left behind (a test that ended without the host's
    // teardown) go first, so that the start hook's main page is built anew.
    if (pm_destructor)
        pm_destructor();
    window_aborted = 0;
    ASSERT_TRUE(db.data_folder.set_from_path_string(package_dir.c_str()));
    db.clear();
    char program[] = "installer";
    char* argv[] = {program, nullptr};
    app_construct(1, argv);
    ASSERT_TRUE(is_window_open(0));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_SELECT_LANGUAGE));
    ASSERT_TRUE(frames(50));
    ASSERT_NE(INSTALL_DIALOG::grid, nullptr);
    ASSERT_TRUE(click(INSTALL_DIALOG::grid->get_object(0, 0)));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_LICENCE));
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_RELEASE_NOTES));
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALL_TYPE));
    ASSERT_TRUE(click(INSTALL_DIALOG::grid->get_object(0, 0)));
    ASSERT_EQ(db.current_installation, 0);
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_SELECT_OPTIONS));
    WM_SCREEN_OBJECT* system_box = INSTALL_DIALOG::grid->get_object(1, 2);
    if (system_box && (system_box->object_type & WM_OBJECT_TYPE_CHECK_BOX) && db.use_system_paths)
    {
        ASSERT_TRUE(click(system_box));
    }
    ASSERT_FALSE(db.use_system_paths && can_use_system_paths(db));
    ASSERT_TRUE(frames(5));
}

// From the options page: Install, wait for the engine, on to the read-me, Finish.
void install_and_finish()
{
    ASSERT_TRUE(forward()->enabled);
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALLING));
    for (int i = 0; i < 200 && !forward()->enabled; ++i)
        ASSERT_TRUE(frame());
    ASSERT_TRUE(forward()->enabled);
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_README));
    EXPECT_FALSE(click(forward()));  // Finish ends the frame loop
    // The host's teardown: the pages go before the application's own, so that the next run in
    // this process starts from an empty page manager.
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    app_destruct();
    window_aborted = 0;
    EXPECT_FALSE(is_window_open(0));
    EXPECT_EQ(velk_exit_status, 0);
}

// Back to the installation types and forward again: the options page is built anew, and with it
// the check of the earlier installation's log.
bool rebuild_options_page()
{
    return click(wizard()->previous_button) && wait_for_state(INSTALLER_STATE_INSTALL_TYPE) &&
           click(forward()) && wait_for_state(INSTALLER_STATE_SELECT_OPTIONS);
}

// A patch of the demo: both installation types carry only a new manual, no shortcuts; the wizard
// checks the earlier installation's log in the installation folder and writes its own log into
// "patch" below it, as the patch tool lays a patch out.
// A termination signal in the middle of the copy: the run ends with 128 + the signal and the
// log says the installation was interrupted. The child installs into a data folder of its own.
TEST_F(INSTALLER_E2E, ASignalDuringTheCopyEndsTheRunAsInterrupted)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string package = build_demo_package("interrupted");
    const std::string data_home = velk_test::make_scratch_subdir("interrupted-home");
    const std::string installed = data_home + "/" + DEMO_APP_STRING;
    auto child = [&]() {
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        host_catch_termination_signals();
        walk_to_options(package);
        if (::testing::Test::HasFatalFailure() || !click(forward()))
            _exit(90);
        // One file installed, then the signal, as a user's Ctrl+C or a shutdown sends it.
        for (int i = 0; i < 50 && install_engine.current_step < 2; ++i)
            frame();
        if (install_engine.current_step < 2 || install_engine.current_step > install_engine.total_steps)
            _exit(91);
        kill(getpid(), SIGTERM);
        // The host's loop and teardown (velk_run): the request ends the loop, the hooks tear down.
        while (frame() && !host_termination_requested())
        {
        }
        window_aborted = 1;
        if (pm_destructor)
            pm_destructor();
        app_destruct();
        fflush(nullptr);
        _exit(host_termination_requested() ? 128 + host_termination_signal() : velk_exit_status);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(128 + SIGTERM), "");
    const std::string log = read_all(installed + "/install_log.txt");
    EXPECT_NE(log.find("Installed \""), std::string::npos) << log;
    EXPECT_NE(log.find("Installation interrupted with 0 errors.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Installation completed"), std::string::npos) << log;
}

// A double click on Next moves one page on: the second click is not a press of the Next button of
// the page that replaced it. On the type page that would skip the options (as root, straight into
// a system-wide installation).
TEST_F(INSTALLER_E2E, ADoubleClickOnNextMovesOnePage)
{
    const std::string package = build_demo_package("double-click");
    if (pm_destructor)
        pm_destructor();
    window_aborted = 0;
    ASSERT_TRUE(db.data_folder.set_from_path_string(package.c_str()));
    db.clear();
    char program[] = "installer";
    char* argv[] = {program, nullptr};
    app_construct(1, argv);
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_SELECT_LANGUAGE));
    ASSERT_TRUE(frames(50));
    ASSERT_TRUE(click(INSTALL_DIALOG::grid->get_object(0, 0)));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_LICENCE));
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_RELEASE_NOTES));

    const struct
    {
        INT_S32 from, to;
    } steps[] = {{INSTALLER_STATE_RELEASE_NOTES, INSTALLER_STATE_INSTALL_TYPE},
                 {INSTALLER_STATE_INSTALL_TYPE, INSTALLER_STATE_SELECT_OPTIONS}};
    for (const auto& step : steps)
    {
        ASSERT_EQ(db.state, step.from);
        WM_BUTTON* next = forward();
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(double_click_at((INT_S16)(next->x + next->width / 2),
                                    (INT_S16)(next->y + next->height / 2)));
        ASSERT_TRUE(frames(5));
        EXPECT_EQ(db.state, step.to) << "from " << step.from;
    }
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    app_destruct();
    window_aborted = 0;
}

TEST_F(INSTALLER_E2E, PatchesTheInstalledDemoOnceTheEarlierLogConfirmsTheLocation)
{
    const std::string home = std::getenv("XDG_DATA_HOME");
    const std::string installed = home + "/" + DEMO_APP_STRING;
    const std::string desktop_dir = std::getenv("XDG_DESKTOP_DIR");
    // Whatever another test of this program installed goes first, and what this one installs
    // goes at its end: an existing desktop link is not replaced by a later installation.
    struct CLEAN_SLATE
    {
        std::string paths[3];
        void remove() const
        {
            std::error_code ignored;
            for (const auto& path : paths)
                std::filesystem::remove_all(path, ignored);
        }
        ~CLEAN_SLATE() { remove(); }
    } clean{{installed, desktop_dir + "/VELK Demo", home + "/applications/VELK Demo.desktop"}};
    clean.remove();
    mkdir(desktop_dir.c_str(), 0700);

    // The patch package, in its own folder.
    std::string new_manual = demo_file("doc/manual.txt");
    new_manual.replace(0, 1, "*");
    new_manual += "Version 1.1: the levels load faster.\n";
    new_manual += std::string("\0\xff\r\n", 4);  // bytes a text conversion would mangle
    const std::string patch_dir = velk_test::make_scratch_subdir("patch-package");
    {
        FOLDER out;
        ASSERT_TRUE(out.set_from_path_string(patch_dir.c_str()));
        FOLDER skin(out);
        ASSERT_TRUE(skin.move_down("skin", 1));
        ASSERT_TRUE(write_demo_skin(skin));
        FOLDER::add_custom_path("$DEMOSKIN", skin);
        PACKAGE_BUILDER builder;
        std::string error;
        ASSERT_TRUE(describe_demo_product(builder, std::string(VELK_SOURCE_DIR) + "/demo", error))
            << error;
        for (auto& installation : builder.installations)
        {
            installation.shortcuts.clear();
            installation.files.clear();
            builder.add_file(installation, "doc", "manual.txt", new_manual);
        }
        const auto describe = builder.customise;
        builder.customise = [describe](DATABASE& model) {
            describe(model);
            WM_STYLE_SET::cache_flags = 1;
            model.read_in_skin("$DEMOSKIN");
            draw_demo_background(model.background_image, DEMO_WINDOW_WIDTH, DEMO_WINDOW_HEIGHT);
            std::snprintf(model.application.version, sizeof(model.application.version), "1.1");
            model.application.build_number = 2;
            std::snprintf(model.log.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "patch");
            std::snprintf(model.patch.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "");
            model.patch.do_check = 1;
        };
        ASSERT_TRUE(builder.write(out, "installer.pkg"));
    }

    // The demo itself, clicked through as above.
    const std::string package_dir = build_demo_package("package-before-patch");
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;
    install_and_finish();
    if (HasFatalFailure())
        return;
    const std::string log_before = read_all(installed + "/install_log.txt");
    ASSERT_NE(log_before.find("Installation completed without any errors.\n"), std::string::npos)
        << log_before;

    // The patch: its options page shows the patch message, and Install waits for the log.
    walk_to_options(patch_dir);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(forward()->enabled);
    // Without the earlier log the same page does not offer Install.
    ASSERT_EQ(rename((installed + "/install_log.txt").c_str(), (installed + "/log.away").c_str()),
              0);
    ASSERT_TRUE(rebuild_options_page());
    EXPECT_FALSE(forward()->enabled);
    ASSERT_EQ(rename((installed + "/log.away").c_str(), (installed + "/install_log.txt").c_str()),
              0);
    ASSERT_TRUE(rebuild_options_page());
    install_and_finish();
    if (HasFatalFailure())
        return;

    // The manual is replaced byte for byte; everything else is as the demo left it.
    EXPECT_EQ(read_all(installed + "/doc/manual.txt"), new_manual);
    EXPECT_EQ(read_all(installed + "/bin/velk-demo"), demo_file("bin/velk-demo"));
    EXPECT_EQ(read_all(installed + "/data/palette.bin"), demo_palette_bytes());
    EXPECT_EQ(read_all(installed + "/install_log.txt"), log_before);

    // The patch's log names the manual only, without errors, for the same location.
    const std::string log = read_all(installed + "/patch/install_log.txt");
    EXPECT_EQ(log.rfind("Installed Files\n---------------\n\nLanguage: English\n", 0), 0u) << log;
    EXPECT_NE(log.find("Settings: 0 0 $USERDATA\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Installed \"" + installed + "/doc/manual.txt\"\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("/bin/velk-demo\""), std::string::npos) << log;
    EXPECT_EQ(log.find("create_"), std::string::npos) << log;
    EXPECT_NE(log.find("Installation completed without any errors.\n"), std::string::npos) << log;
}

#endif

} // namespace
