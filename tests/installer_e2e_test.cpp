// The whole interactive installation, clicked through the real wizard: the demo package, the start
// hook, every page from the language choice to the finish with injected clicks and frames run one
// at a time on the fake clock, then every installed file byte for byte with its mode, the desktop
// shortcut, the menu entry and the install log. Then a patch of it through the same wizard, which
// offers Install only while the earlier installation's log confirms the location.
#include "installer_app_test_util.h"
#include "ordinary_user.h"
#include "small_disk.h"
#include "wizard_controls.h"

#include "../installer/install_engine.h"
#include "host_system.h"

#include <csignal>
#include <unistd.h>

#include "command_line.h"
#include "host_input.h"
#include "host_install.h"
#include "host_system.h"
#include "os_services.h"
#include "wm_about.h"
#include "wm_check_box.h"
#include "wm_confirm.h"
#include "wm_file_select.h"
#include "wm_grid.h"
#include "wm_script.h"
#include "wm_text_win.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installer_test;

namespace {

#ifndef VELK_INSTALLER_APP_LINKED
// Built without the installer's sources: the build always includes cmake/demo.cmake, so this is a
// broken build, and a run of it must not pass as if the installer had been tested.
TEST(INSTALLER_E2E, NeedsTheInstallerSources)
{
    FAIL() << "built without the installer's sources (cmake/demo.cmake links them): none of the "
              "installer's tests ran";
}
#else

std::string read_all(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(velk_test::read_file(path, bytes)) << path;
    return bytes;
}

// True when desktop-file-validate finds nothing to say about the entry; complaint holds what it
// said. scripts/deps.sh installs the tool: without it the entry fails, saying why.
bool passes_desktop_file_validate(const std::string& path, std::string& complaint)
{
    if (std::system("command -v desktop-file-validate > /dev/null 2>&1") != 0)
    {
        complaint = "desktop-file-validate is not installed (Debian package desktop-file-utils, "
                    "which scripts/deps.sh installs)";
        return false;
    }
    const std::string out = velk_test::scratch_dir() + "/validate.txt";
    const int status =
        std::system(("desktop-file-validate '" + path + "' > '" + out + "' 2>&1").c_str());
    velk_test::read_file(out, complaint);
    return status == 0 && complaint.empty();
}

std::string demo_file(const std::string& relative)
{
    return read_all(demo_source_dir() + "/product/" + relative);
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
// The pixels of the back buffer inside the button in the demo's blue of the button that Return
// presses (the other buttons are slate).
int default_blue_pixels(WM_SCREEN_OBJECT* button)
{
    IMAGE* back = get_back_buffer(0);
    if (!back || !button)
        return -1;
    int count = 0;
    for (INT_S16 y = button->y; y < button->y + button->height && y < back->height; ++y)
        for (INT_S16 x = button->x; x < button->x + button->width && x < back->width; ++x)
        {
            const COLOUR c = back->pixels[size_t(y) * size_t(back->pitch) + size_t(x)];
            count += c.get_blue() >= 180 && c.get_red() <= 90 && c.get_green() >= 85 &&
                     c.get_green() <= 150;
        }
    return count;
}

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
    db.clear(); // the builder's model goes; the start hook loads the package itself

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
    // Return does not press Agree, so Agree does not wear the look of the button Return presses;
    // Next on the next page does.
    EXPECT_EQ(default_blue_pixels(forward()), 0);
    ASSERT_TRUE(click(forward())); // Agree

    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_RELEASE_NOTES));
    screenshot("3-release-notes");
    EXPECT_GT(default_blue_pixels(forward()), forward()->width * forward()->height / 2);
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
    WM_CHECK_BOX* system_box = velk_test::system_paths_box();
    const bool offered = system_box != nullptr;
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
    ASSERT_TRUE(click(forward())); // Install

    // The engine copies the files a step a frame, then the shortcuts, then enables Finish.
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
                 {"doc/manual.txt", demo_file("doc/manual.txt")},
                 {"share/velk-demo.png", demo_icon_png()}};
    for (const auto& file : files)
    {
        const std::string path = installed + "/" + file.path;
        EXPECT_EQ(read_all(path), file.bytes) << path;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 07777, 0755u) << path;
    }

    // The desktop shortcut and the menu entry are desktop entries that start the program by its
    // path, in its folder, in a terminal (it is a console program), with the installed icon.
    const std::string desktop = std::string(std::getenv("XDG_DESKTOP_DIR")) + "/VELK-Demo.desktop";
    const std::string menu_entry = home + "/applications/VELK-Demo.desktop";
    struct stat info;
    ASSERT_EQ(lstat(desktop.c_str(), &info), 0) << desktop;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << desktop;
    EXPECT_NE(info.st_mode & S_IXUSR, 0u) << desktop;
    const std::string common =
        "[Desktop Entry]\nType=Application\nName=VELK Demo\nExec=" + installed +
        "/bin/velk-demo\nPath=" + installed + "/bin\nTerminal=true\nIcon=" + installed +
        "/share/velk-demo.png\n";
    EXPECT_EQ(read_all(desktop), common);
    EXPECT_EQ(read_all(menu_entry), common + "Categories=Game;\n");
    for (const std::string& entry : {desktop, menu_entry})
    {
        std::string complaint;
        EXPECT_TRUE(passes_desktop_file_validate(entry, complaint)) << entry << ": " << complaint;
    }
    // Started as the desktop starts it (in the Path folder, by the Exec path), the program finds
    // the levels installed beside it.
    const std::string output = velk_test::scratch_dir() + "/started.txt";
    ASSERT_EQ(std::system(("cd '" + installed + "/bin' && '" + installed + "/bin/velk-demo' > '" +
                           output + "' 2>&1")
                              .c_str()),
              0);
    EXPECT_EQ(read_all(output), "Hello from the VELK Demo!\n  level: Meadow\n  level: " +
                                    demo_file("data/levels/level2.txt")
                                        .substr(0, demo_file("data/levels/level2.txt").find('\n')) +
                                    "\n");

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
    WM_CHECK_BOX* system_box = velk_test::system_paths_box();
    if (system_box && db.use_system_paths)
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
    EXPECT_FALSE(click(forward())); // Finish ends the frame loop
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
        // Each file takes longer than a frame's share of the copy, as on slow media: the first
        // frame of the copy installs one file and leaves the rest for the signal to stop.
        setenv("VELK_TEST_COPY_DELAY_MS", "40", 1);
        host_catch_termination_signals();
        walk_to_options(package);
        if (::testing::Test::HasFatalFailure() || !click(forward()))
            _exit(90);
        // One file installed, then the signal, as a user's Ctrl+C or a shutdown sends it.
        for (int i = 0; i < 50 && install_engine.current_step < 2; ++i)
            frame();
        if (install_engine.current_step < 2 ||
            install_engine.current_step > install_engine.total_steps)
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
    } clean{
        {installed, desktop_dir + "/VELK-Demo.desktop", home + "/applications/VELK-Demo.desktop"}};
    clean.remove();
    mkdir(desktop_dir.c_str(), 0700);

    // The patch package, in its own folder.
    std::string new_manual = demo_file("doc/manual.txt");
    new_manual.replace(0, 1, "*");
    new_manual += "Version 1.1: the levels load faster.\n";
    new_manual += std::string("\0\xff\r\n", 4); // bytes a text conversion would mangle
    const std::string patch_dir =
        build_demo_package("patch-package", [&new_manual](PACKAGE_BUILDER& builder) {
            for (auto& installation : builder.installations)
            {
                installation.shortcuts.clear();
                installation.files.clear();
                builder.add_file(installation, "doc", "manual.txt", new_manual);
            }
            const auto describe = builder.customise;
            builder.customise = [describe](DATABASE& model) {
                describe(model);
                std::snprintf(model.application.version, sizeof(model.application.version), "1.1");
                model.application.build_number = 2;
                std::snprintf(model.log.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "patch");
                std::snprintf(model.patch.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "");
                model.patch.do_check = 1;
            };
        });
    if (HasFailure())
        return;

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

// ---- The ordinary user's failure paths ------------------------------------------------------
//
// These run as the unprivileged user (uid and gid 65534) in a child of this program, so that a
// read-only folder is really read-only even when the suite runs as root: each test starts a copy
// of this program in a child that drops to that user (or as it is when the suite already runs
// unprivileged) and, in the child, does the work. The child has its own scratch folder, HOME and
// XDG folders.

typedef DATABASE::LANGUAGE LANG;

using velk_test::UNPRIVILEGED_ID;

bool in_unprivileged_child()
{
    return std::getenv("VELK_UNPRIVILEGED_CHILD") != nullptr;
}

// The first folder on the way to path (path included) that the unprivileged user may not search,
// or "" when it reaches path.
std::string first_closed_folder(const std::string& path)
{
    for (size_t end = 1; end <= path.size(); ++end)
    {
        if (end < path.size() && path[end] != '/')
            continue;
        const std::string folder = path.substr(0, end);
        struct stat info;
        if (stat(folder.c_str(), &info) != 0)
            return folder;
        const mode_t bit = info.st_uid == UNPRIVILEGED_ID   ? S_IXUSR
                           : info.st_gid == UNPRIVILEGED_ID ? S_IXGRP
                                                            : S_IXOTH;
        if (!(info.st_mode & bit))
            return folder;
    }
    return "";
}

// Makes a copied tree readable by everyone: folders 0755, files 0644, the program 0755.
void open_to_all(const std::string& root, const std::string& program)
{
    std::error_code error;
    chmod(root.c_str(), 0755);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
        chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    chmod(program.c_str(), 0755);
}

// This program and what it reads from outside its scratch folder (data/fonts beside it, the demo
// folder of the source tree), copied once into this run's scratch folder, which the unprivileged
// user can reach where the build folder may not be: a checkout under a folder closed to others (a
// clone in /root, or under mktemp -d) would keep the child from starting. Sets program and demo.
void copy_for_the_child(std::string& program, std::string& demo)
{
    static std::string copied_program, copied_demo;
    if (copied_program.empty())
    {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        ASSERT_FALSE(error) << "/proc/self/exe: " << error.message();
        const std::string root = velk_test::make_scratch_subdir("unprivileged-program");
        const std::string bin = root + "/bin";
        ASSERT_TRUE(std::filesystem::create_directories(bin + "/data", error)) << error.message();
        const std::string copy = bin + "/" + self.filename().string();
        ASSERT_TRUE(std::filesystem::copy_file(self, copy, error))
            << self << ": " << error.message();
        std::filesystem::copy(self.parent_path() / "data/fonts", bin + "/data/fonts",
                              std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << self.parent_path() / "data/fonts"
                            << ": " << error.message();
        std::filesystem::copy(std::string(VELK_SOURCE_DIR) + "/demo", root + "/demo",
                              std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << VELK_SOURCE_DIR << "/demo: " << error.message();
        open_to_all(root, copy);
        copied_program = copy;
        copied_demo = root + "/demo";
    }
    program = copied_program;
    demo = copied_demo;
}

// Runs the named test of this program in a child as the unprivileged user, in a folder of this
// run's scratch folder named by the tag, and expects it to pass. Screenshots the child takes go
// where this run's go.
void run_unprivileged(const std::string& test_name, const std::string& tag)
{
    const bool root = geteuid() == 0;
    ASSERT_EQ(chmod(velk_test::scratch_dir().c_str(), 0711), 0);
    // As root the child drops to the unprivileged user, who must reach the scratch folder.
    const std::string closed = root ? first_closed_folder(velk_test::scratch_dir()) : "";
    ASSERT_EQ(closed, "") << "the scratch folder " << velk_test::scratch_dir() << " lies in "
                          << closed << ", which uid " << UNPRIVILEGED_ID
                          << " cannot enter: set TMPDIR to a folder it can reach, such as /tmp";
    std::string program, demo;
    copy_for_the_child(program, demo);
    if (::testing::Test::HasFatalFailure())
        return;

    // A folder the child can work in, reached through this run's scratch folder.
    const std::string dir = velk_test::make_scratch_subdir(tag);
    const std::string shots = dir + "/screenshots";
    ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(shots.c_str(), 01777), 0);
    ASSERT_EQ(chmod(shots.c_str(), 01777), 0);
    const std::string output = dir + "/output.txt";

    std::vector<std::string> arguments = {program, "--gtest_filter=INSTALLER_E2E." + test_name};
    std::vector<std::string> environment = {"VELK_UNPRIVILEGED_CHILD=1", "TMPDIR=" + dir,
                                            "VELK_SCREENSHOT_DIR=" + shots,
                                            "VELK_TEST_DEMO_DIR=" + demo};
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("TMPDIR=", 0) != 0 && text.rfind("VELK_SCREENSHOT_DIR=", 0) != 0 &&
            text.rfind("VELK_TEST_DEMO_DIR=", 0) != 0)
            environment.push_back(text);
    }
    std::vector<char*> argv = velk_test::c_strings(arguments);
    std::vector<char*> envp = velk_test::c_strings(environment);

    // The child says through the pipe which step failed and why when it cannot start the program;
    // the pipe closes unread when the program starts. Between fork and exec only calls that are
    // safe there.
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0)
    {
        close(report[0]);
        int failure[2] = {0, 0};
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            failure[0] = 1;
        else if (root && (setgroups(0, nullptr) != 0 || setgid(UNPRIVILEGED_ID) != 0 ||
                          setuid(UNPRIVILEGED_ID) != 0))
            failure[0] = 2;
        else
        {
            execve(argv[0], argv.data(), envp.data());
            failure[0] = 3;
        }
        failure[1] = errno;
        if (write(report[1], failure, sizeof failure) != sizeof failure)
            _exit(126);
        _exit(127);
    }
    close(report[1]);
    int failure[2] = {0, 0};
    ssize_t got;
    do
        got = read(report[0], failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string step = failure[0] == 1   ? "open " + output
                             : failure[0] == 2 ? std::string("drop to the unprivileged user")
                                               : "start " + program;
    if (got != 0)
        FAIL() << "the child could not " << step << " as uid "
               << (root ? UNPRIVILEGED_ID : geteuid()) << ": " << std::strerror(failure[1]);
    std::string text;
    velk_test::read_file(output, text);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
    EXPECT_EQ(text.find("SKIPPED"), std::string::npos) << text;

    // The child's screenshots join this run's.
    std::error_code error;
    const char* wanted = std::getenv("VELK_SCREENSHOT_DIR");
    if (wanted && *wanted)
        for (const auto& entry : std::filesystem::directory_iterator(shots, error))
            std::filesystem::copy_file(entry.path(),
                                       std::string(wanted) + "/" + entry.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing, error);
}

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The lines of a confirmation's text, joined by line feeds.
std::string text_of(WM_CONFIRM* confirm)
{
    std::string text;
    if (confirm && confirm->text_win)
        for (INT_S32 i = 0; i < confirm->text_win->data_count; ++i)
            text += std::string(confirm->text_win->data_lines[i].text
                                    ? confirm->text_win->data_lines[i].text
                                    : "") +
                    "\n";
    return text;
}

WM_CONFIRM* open_confirmation()
{
    return static_cast<WM_CONFIRM*>(
        WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_CONFIRM));
}

// The folder the options page's field stands for: its text, or its tooltip where the field
// shows the path cut short. A cut path keeps the folder's own name and begins with "...".
std::string field_path()
{
    WM_BUTTON* field = INSTALL_DIALOG::install_path;
    if (field == nullptr || field->text == nullptr)
        return "";
    const std::string shown = field->text;
    if (field->hint == nullptr || field->hint->get_string() == nullptr ||
        *field->hint->get_string() == 0)
        return shown;
    const std::string whole = field->hint->get_string();
    EXPECT_EQ(shown.compare(0, 3, "..."), 0) << shown;
    EXPECT_GE(whole.size(), shown.size() - 3);
    EXPECT_EQ(whole.compare(whole.size() - (shown.size() - 3), std::string::npos, shown, 3,
                            std::string::npos),
              0)
        << shown << " is not the end of " << whole;
    return whole;
}

std::string title_text()
{
    return wizard() && wizard()->title && wizard()->title->text.value.str
               ? wizard()->title->text.value.str
               : "";
}

TEST_F(INSTALLER_E2E, EveryLanguageOfTheDemoNamesTheFailures)
{
    if (in_unprivileged_child())
        return;
    const std::string package_dir = build_demo_package("package-languages");
    ASSERT_TRUE(db.data_folder.set_from_path_string(package_dir.c_str()));
    db.clear();
    ASSERT_TRUE(db.load_database("installer.pkg"));
    ASSERT_EQ(db.language_count, 2);
    for (INT_S16 i = 0; i < db.language_count; ++i)
    {
        const DATABASE::LANGUAGE& language = db.languages[i];
        SCOPED_TRACE(language.strings[LANG::NAME]);
        for (INT_S16 k : {LANG::INSTALL_FAILED_TITLE, LANG::INSTALL_FAILED,
                          LANG::SELECT_OPTIONS_LOCATION_FAILED})
            EXPECT_STRNE(language.strings[k], "") << LANG::string_keys[k];
        const std::string failed = language.strings[LANG::INSTALL_FAILED].c_str();
        EXPECT_LT(failed.find("%d"), failed.find("%s")) << failed;
    }
    EXPECT_STRNE(db.languages[0].strings[LANG::INSTALL_FAILED],
                 db.languages[1].strings[LANG::INSTALL_FAILED]);
    db.finish();
}

// The copy-error and path-error boxes in every language of the demo, for a path as long as a
// user's scratch home gives: the whole message shows without scrolling, within the window; the
// path breaks only after a "/"; each button's icon sits beside its label, the button wide enough
// for both.
TEST_F(INSTALLER_E2E, ErrorBoxesShowTheirWholeMessageInEveryLanguage)
{
    if (in_unprivileged_child())
        return;
    const std::string package_dir = build_demo_package("package-boxes");
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;
    ASSERT_NE(wizard(), nullptr);
    const std::string folder = "/tmp/velk-test-rZx2LF/user2/velk-test-wdGKgG/home/.local/share/"
                               "velk-demo/bin";
    const std::string path = folder + "/velk-demo";
    for (INT_S16 language = 0; language < db.language_count; ++language)
        for (int which = 0; which < 2; ++which)
        {
            SCOPED_TRACE(std::string(db.languages[language].strings[LANG::NAME].c_str()) +
                         (which ? ", path error" : ", copy error"));
            db.current_language = language;
            WIZARD_ENGINE_UI ui(db, wizard());
            if (which == 0)
                ui.show_copy_error(path.c_str(), folder.c_str(), "Permission denied");
            else
                ui.show_path_error(folder.c_str(), "Permission denied");
            ASSERT_TRUE(frames(30));
            WM_CONFIRM* box = open_confirmation();
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->text_win, nullptr);
            EXPECT_EQ(box->text_win->scrollbar, nullptr);
            EXPECT_LE(box->text_win->screen_count, box->text_win->view_size);
            EXPECT_GE(box->x, 0);
            EXPECT_LE(box->x + box->width, get_window_width(0));
            EXPECT_GE(box->y, 0);
            EXPECT_LE(box->y + box->height, get_window_height(0));
            // Every display line that ends inside the path ends with a "/".
            std::string shown;
            for (INT_S32 i = 0; i < box->text_win->screen_count; ++i)
            {
                const WM_TEXT_WIN_SCREEN_LINE& line = box->text_win->screen_lines[i];
                const std::string text(line.text, size_t(line.length));
                const size_t at = path.find(text.substr(text.rfind(' ') + 1));
                if (!text.empty() && at != std::string::npos &&
                    at + text.size() - text.rfind(' ') - 1 < folder.size())
                {
                    EXPECT_EQ(text.back(), '/') << text;
                }
                shown += text;
            }
            for (WM_BUTTON* button : {box->button1, box->button2})
            {
                if (button == nullptr)
                    continue;
                ASSERT_GT(button->icon.width, 0) << button->text;
                EXPECT_TRUE(button->flags & bf_icon_left) << button->text;
                EXPECT_TRUE(button->flags & bf_icon_attach_to_text) << button->text;
                const INT_S32 label = WM_SCREEN_OBJECT::surface->get_string_width(
                    button->font_id, button->font_x_sz, button->font_y_sz, button->text);
                EXPECT_GE(button->width,
                          label + button->icon.width + button->left_gap + button->right_gap)
                    << button->text;
            }
            WM_SCREEN_OBJECT::pm->close_modal_dialogs(1);
            ASSERT_TRUE(frames(10));
        }
    db.current_language = 0;
}

// The About box's credits are in the wizard's language: the package's text, with the product
// and the build's date and time filled in, the date in the language's own form, whole in the
// demo's box.
TEST_F(INSTALLER_E2E, TheAboutBoxSpeaksTheWizardsLanguage)
{
    if (in_unprivileged_child())
        return;
    const std::string package_dir = build_demo_package("package-about");
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;
    // The build's date ("Dec 17 2026", the day padded with a blank) as German writes it.
    struct tm parsed = {};
    ASSERT_NE(strptime(velk_build_date, "%b %d %Y", &parsed), nullptr) << velk_build_date;
    char german_date[32];
    ASSERT_GT(strftime(german_date, sizeof german_date, "%d.%m.%Y", &parsed), 0u);
    const std::string english_built = std::string("Built on ") + velk_build_date + " at ";
    const std::string german_built =
        std::string("Erstellt am ") + german_date + " um " + velk_build_time + " Uhr";
    const struct
    {
        const char* name;
        std::string built;
        const char* thanks;
    } cases[] = {{"English", english_built, "Thank you for using this program."},
                 {"Deutsch", german_built, "Danke, dass Sie dieses Programm verwenden."}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        INT_S16 language = -1;
        for (INT_S16 i = 0; i < db.language_count; ++i)
            if (std::string(db.languages[i].strings[LANG::NAME].c_str()) == c.name)
                language = i;
        ASSERT_GE(language, 0);
        db.current_language = language;
        INSTALL_DIALOG::callback(nullptr, reinterpret_cast<void*>(INSTALL_ACTION_ABOUT), nullptr);
        ASSERT_TRUE(frames(30));
        WM_ABOUT* about =
            static_cast<WM_ABOUT*>(WM_SCREEN_OBJECT::get_active_modal_object(WM_OBJECT_TYPE_ABOUT));
        ASSERT_NE(about, nullptr);
        ASSERT_NE(about->credits, nullptr);
        std::string text;
        for (INT_S32 i = 0; i < about->credits->data_count; ++i)
            text +=
                std::string(about->credits->data_lines[i].text ? about->credits->data_lines[i].text
                                                               : "") +
                "\n";
        EXPECT_EQ(
            text.find(std::string(db.languages[language].strings[LANG::INSTALLER_TITLE].c_str())),
            0u)
            << text;
        EXPECT_NE(text.find(c.built), std::string::npos) << text;
        EXPECT_NE(text.find(c.thanks), std::string::npos) << text;
        // No English word in the German text: neither the build's English date nor "Built".
        if (c.name == std::string("Deutsch"))
        {
            EXPECT_EQ(text.find(velk_build_date), std::string::npos) << text;
            EXPECT_EQ(text.find("Built"), std::string::npos) << text;
        }
        // All of it in sight, from its first line.
        EXPECT_EQ(about->credits->scrollbar, nullptr);
        WM_SCREEN_OBJECT::pm->close_modal_dialogs(1);
        ASSERT_TRUE(frames(10));
    }
    db.current_language = 0;
}

TEST_F(INSTALLER_E2E, DataFolderThatCannotBeMadeOffersNoDefault)
{
    if (!in_unprivileged_child())
        return run_unprivileged("DataFolderThatCannotBeMadeOffersNoDefault", "user1");
    ASSERT_NE(geteuid(), 0u);
    // The user's data folder cannot be made: the folder above it is read-only.
    const std::string home = std::getenv("HOME");
    const std::string share = std::getenv("XDG_DATA_HOME");
    ASSERT_EQ(share, home + "/.local/share");
    ASSERT_EQ(mkdir((home + "/.local").c_str(), 0755), 0);
    ASSERT_EQ(chmod((home + "/.local").c_str(), 0555), 0);
    mkdir(std::getenv("XDG_DESKTOP_DIR"), 0700);
    const std::string package_dir = build_demo_package("package");
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;

    // The options page says which folder and why, and offers no folder to install into.
    ASSERT_TRUE(frames(60));
    WM_CONFIRM* box = open_confirmation();
    ASSERT_NE(box, nullptr);
    const std::string message = text_of(box);
    EXPECT_NE(message.find("The folder " + share + " cannot be used (Permission denied)"),
              std::string::npos)
        << message;
    ASSERT_NE(INSTALL_DIALOG::install_path, nullptr);
    EXPECT_EQ(field_path(), share);
    EXPECT_FALSE(forward()->enabled);
    screenshot("11-folder-refused");
    ASSERT_NE(box->button1, nullptr);
    ASSERT_TRUE(click(box->button1));
    for (int k = 0; k < 200 && open_confirmation() == box; ++k)
        ASSERT_TRUE(frame());
    EXPECT_EQ(open_confirmation(), nullptr);
    // Once the box is closed, the page still says why, on its own line under the field.
    ASSERT_NE(INSTALL_DIALOG::location_note, nullptr);
    EXPECT_STREQ(INSTALL_DIALOG::location_note->get_string(), "Permission denied");
    EXPECT_TRUE(INSTALL_DIALOG::location_note->visible);

    // Install stays unavailable: nothing is installed anywhere, least of all beside the program.
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(frames(10));
    EXPECT_EQ(db.state, INSTALLER_STATE_SELECT_OPTIONS);
    FOLDER app("$APP");
    const std::string beside = app.get_path_string();
    EXPECT_FALSE(exists(beside + "/data/" + DEMO_APP_STRING));
    EXPECT_FALSE(exists(beside + "/" + DEMO_APP_STRING));
    EXPECT_FALSE(exists(share));

    // A folder that is there but read-only is refused the same way.
    const std::string read_only = velk_test::make_scratch_subdir("read-only");
    ASSERT_EQ(chmod(read_only.c_str(), 0555), 0);
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(read_only.c_str()));
    folder.get(db.install_location);
    ASSERT_TRUE(rebuild_options_page());
    ASSERT_TRUE(frames(60));
    box = open_confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(text_of(box).find("The folder " + read_only + " cannot be used (Permission denied)"),
              std::string::npos)
        << text_of(box);
    EXPECT_FALSE(forward()->enabled);
    ASSERT_TRUE(click(box->button1));
    for (int k = 0; k < 200 && open_confirmation() == box; ++k)
        ASSERT_TRUE(frame());
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_empty(read_only, error));

    // A folder the user can write brings Install back, and the product goes there.
    const std::string chosen = velk_test::make_scratch_subdir("chosen");
    ASSERT_TRUE(folder.set_from_path_string(chosen.c_str()));
    folder.get(db.install_location);
    // The menu entry would go below the same read-only folder: not asked for this time.
    db.menu_shortcut = 0;
    ASSERT_TRUE(rebuild_options_page());
    EXPECT_EQ(open_confirmation(), nullptr);
    EXPECT_EQ(field_path(), chosen);
    EXPECT_STREQ(INSTALL_DIALOG::location_note->get_string(), "");
    install_and_finish();
    EXPECT_EQ(read_all(chosen + "/bin/velk-demo"), demo_file("bin/velk-demo"));
}

TEST_F(INSTALLER_E2E, FailedInstallationIsReportedAsFailedAndKeepsTheWorkingShortcuts)
{
    if (!in_unprivileged_child())
        return run_unprivileged("FailedInstallationIsReportedAsFailedAndKeepsTheWorkingShortcuts",
                                "user2");
    ASSERT_NE(geteuid(), 0u);
    const std::string home = std::getenv("XDG_DATA_HOME");
    const std::string installed = home + "/" + DEMO_APP_STRING;
    const std::string desktop = std::string(std::getenv("XDG_DESKTOP_DIR")) + "/VELK-Demo.desktop";
    const std::string menu_entry = home + "/applications/VELK-Demo.desktop";
    mkdir(std::getenv("XDG_DESKTOP_DIR"), 0700);

    // A working earlier installation with its shortcuts.
    const std::string package_dir = build_demo_package("package");
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;
    install_and_finish();
    if (HasFatalFailure())
        return;
    const std::string entry_before = read_all(menu_entry);
    const std::string desktop_before = read_all(desktop);
    ASSERT_NE(desktop_before, "") << desktop;

    // Its program and manual folders have become read-only for this user.
    ASSERT_EQ(chmod((installed + "/bin").c_str(), 0555), 0);
    ASSERT_EQ(chmod((installed + "/doc").c_str(), 0555), 0);
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(forward()->enabled);
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALLING));

    // One copy error per file that cannot be written, each naming the folder and the reason and
    // saying where Back leads; Go on goes through them.
    int copy_errors = 0;
    for (int i = 0; i < 400 && !forward()->enabled; ++i)
    {
        WM_CONFIRM* box = open_confirmation();
        if (box == nullptr)
        {
            ASSERT_TRUE(frame());
            continue;
        }
        ASSERT_TRUE(frames(60)); // the box opens before it takes a click
        const std::string message = text_of(box);
        EXPECT_NE(message.find("Back returns to the options"), std::string::npos) << message;
        EXPECT_NE(message.find(": Permission denied"), std::string::npos) << message;
        EXPECT_TRUE(message.find(installed + "/bin: ") != std::string::npos ||
                    message.find(installed + "/doc: ") != std::string::npos)
            << message;
        if (copy_errors++ == 0)
            screenshot("8-copy-error");
        ASSERT_NE(box->button1, nullptr);
        ASSERT_TRUE(click(box->button1));
        // It closes with its closing effect.
        for (int k = 0; k < 200 && open_confirmation() == box; ++k)
            ASSERT_TRUE(frame());
        ASSERT_NE(open_confirmation(), box);
    }
    ASSERT_TRUE(forward()->enabled);
    EXPECT_EQ(copy_errors, 2); // bin/velk-demo and doc/manual.txt

    // The progress page calls it failed: how many, and where the log is.
    ASSERT_TRUE(frames(5));
    EXPECT_EQ(title_text(), "Installation failed");
    ASSERT_NE(wizard()->status_script, nullptr);
    // The first failures named with their reasons, the rest counted.
    const std::string status = wizard()->status_script->text.value.str;
    EXPECT_EQ(status, "The installation failed: 4 files or shortcuts could not be installed. "
                      "The log is " +
                          installed + "/install_log.txt\n" + installed +
                          "/bin/velk-demo: Permission denied\n" + installed +
                          "/doc/manual.txt: Permission denied\n" + desktop +
                          ": its target was not installed\nand 1 more");
    screenshot("9-failed-installing");

    // So does the page after it, instead of thanking the user.
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_README));
    EXPECT_EQ(title_text(), "Installation failed");
    screenshot("10-failed-readme");
    EXPECT_FALSE(click(forward()));
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    app_destruct();
    window_aborted = 0;
    EXPECT_NE(velk_exit_status, 0);

    // The earlier program and both shortcuts still work: neither shortcut was rewritten.
    EXPECT_EQ(read_all(installed + "/bin/velk-demo"), demo_file("bin/velk-demo"));
    EXPECT_EQ(read_all(menu_entry), entry_before);
    EXPECT_EQ(read_all(desktop), desktop_before);
    const std::string log = read_all(installed + "/install_log.txt");
    EXPECT_NE(log.find("Shortcut \"VELK Demo\" not made (its target was not installed)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Installation completed with 4 errors.\n"), std::string::npos) << log;
}

// The names in a folder, sorted; links are listed, not followed.
std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// An earlier version installed the demo: its desktop shortcut a symbolic link named after it, its
// menu entry named with spaces, a shortcut the new version no longer has, and a shortcut whose
// place now holds a file of the user's. Installing the new version over it leaves exactly the
// new shortcuts and the user's file; installing again duplicates nothing; removing the shortcuts
// with the log's arguments, as an uninstaller does, takes them all, also when the user deleted
// one by hand; and a new installation after that makes them again.
TEST_F(INSTALLER_E2E, InstallingOverAnEarlierVersionLeavesExactlyTheNewShortcuts)
{
    if (!in_unprivileged_child())
        return run_unprivileged("InstallingOverAnEarlierVersionLeavesExactlyTheNewShortcuts",
                                "user-upgrade");
    const std::string home = std::getenv("XDG_DATA_HOME");
    const std::string installed = home + "/" + DEMO_APP_STRING;
    const std::string desktop = std::getenv("XDG_DESKTOP_DIR");
    const std::string menu = home + "/applications";
    const std::string bin = installed + "/bin", doc = installed + "/doc";
    std::error_code error;
    for (const std::string& dir : {bin, doc, desktop, menu})
        ASSERT_TRUE(std::filesystem::create_directories(dir, error) ||
                    std::filesystem::is_directory(dir))
            << dir;
    ASSERT_TRUE(velk_test::write_file(bin + "/velk-demo", "old program"));
    ASSERT_TRUE(velk_test::write_file(doc + "/manual.txt", "old manual"));
    ASSERT_TRUE(velk_test::write_file(
        installed + "/install_log.txt",
        "Installed Files\n---------------\n\nLanguage: English\nSettings: 0 0 $USERDATA\n\n"
        "Installed \"" +
            bin +
            "/velk-demo\"\n"
            "Installed \"" +
            doc +
            "/manual.txt\"\n"
            "create_desktop_shortcut( 1, \"velk-demo\", \"\", \"VELK Demo\", \"null\", \"\", \"" +
            bin +
            "\" );\n"
            "create_os_menu_shortcut( 1, \"velk-demo\", \"\", \"VELK Demo\", \"Games\", \"null\", "
            "\"\", \"" +
            bin +
            "\" );\n"
            "create_desktop_shortcut( 3, \"manual.txt\", \"\", \"Old Manual\", \"null\", \"\", \"" +
            doc +
            "\" );\n"
            "create_desktop_shortcut( 3, \"notes.txt\", \"\", \"Notes\", \"null\", \"\", \"" +
            doc +
            "\" );\n"
            "Installation completed without any errors.\n"));
    ASSERT_EQ(symlink((bin + "/velk-demo").c_str(), (desktop + "/VELK Demo").c_str()), 0);
    ASSERT_EQ(symlink((doc + "/manual.txt").c_str(), (desktop + "/Old Manual").c_str()), 0);
    ASSERT_TRUE(velk_test::write_file(desktop + "/Notes", "the user's own notes"));
    ASSERT_TRUE(velk_test::write_file(menu + "/VELK Demo.desktop",
                                      "[Desktop Entry]\nType=Application\nName=VELK Demo\nExec=\"" +
                                          bin + "/velk-demo\"\n"));

    const std::string package_dir = build_demo_package("package");
    const std::vector<std::string> new_desktop = {"Notes", "VELK-Demo.desktop"};
    const std::vector<std::string> new_menu = {"VELK-Demo.desktop"};
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;
    install_and_finish();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(names_in(desktop), new_desktop);
    EXPECT_EQ(names_in(menu), new_menu);
    EXPECT_EQ(read_all(desktop + "/Notes"), "the user's own notes");
    std::string log = read_all(installed + "/install_log.txt");
    for (const std::string& line :
         {"Removed earlier shortcut \"" + desktop + "/VELK Demo\"\n",
          "Removed earlier shortcut \"" + menu + "/VELK Demo.desktop\"\n",
          "Removed earlier shortcut \"" + desktop + "/Old Manual\"\n",
          "Kept \"" + desktop + "/Notes\": not a shortcut of this installation\n",
          std::string("Installation completed without any errors.\n")})
        EXPECT_EQ(count_of(log, line), 1u) << line << log;
    EXPECT_EQ(read_all(bin + "/velk-demo"), demo_file("bin/velk-demo"));

    // The same version again into the same folder: the same shortcuts, each logged once.
    const std::string entry = read_all(desktop + "/VELK-Demo.desktop");
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;
    install_and_finish();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(names_in(desktop), new_desktop);
    EXPECT_EQ(names_in(menu), new_menu);
    EXPECT_EQ(read_all(desktop + "/VELK-Demo.desktop"), entry);
    log = read_all(installed + "/install_log.txt");
    EXPECT_EQ(count_of(log, "create_desktop_shortcut("), 1u) << log;
    EXPECT_EQ(count_of(log, "create_os_menu_shortcut("), 1u) << log;
    EXPECT_EQ(count_of(log, "earlier shortcut"), 0u) << log;
    EXPECT_EQ(count_of(log, "Kept "), 0u) << log;

    // Uninstalled by the log's shortcut lines, after the user deleted the desktop shortcut by
    // hand: nothing fails, and only the user's file is left.
    ASSERT_EQ(unlink((desktop + "/VELK-Demo.desktop").c_str()), 0);
    FOLDER log_folder;
    ASSERT_TRUE(log_folder.set_from_path_string(installed.c_str()));
    std::vector<INSTALL_LOG_SHORTCUT> shortcuts;
    ASSERT_TRUE(INSTALL_LOG::read_shortcuts(log_folder, shortcuts));
    ASSERT_EQ(shortcuts.size(), 2u);
    for (INSTALL_LOG_SHORTCUT& shortcut : shortcuts)
    {
        FOLDER target, extra;
        ASSERT_TRUE(target.set_from_path_string(shortcut.target_folder.c_str()));
        ASSERT_TRUE(extra.set_from_path_string(shortcut.extra_folder.c_str()));
        const INT_S32 status =
            shortcut.menu
                ? remove_os_menu_shortcut(shortcut.type, shortcut.target.c_str(),
                                          shortcut.extra_text.c_str(), shortcut.name.c_str(),
                                          shortcut.menu_group.c_str(), &extra,
                                          shortcut.extra_filename.c_str(), &target)
                : remove_desktop_shortcut(shortcut.type, shortcut.target.c_str(),
                                          shortcut.extra_text.c_str(), shortcut.name.c_str(),
                                          &extra, shortcut.extra_filename.c_str(), &target);
        EXPECT_EQ(status, 0) << shortcut.name << ": " << get_system_error_text(status);
    }
    EXPECT_EQ(names_in(desktop), std::vector<std::string>{"Notes"});
    EXPECT_TRUE(names_in(menu).empty());
    std::filesystem::remove_all(installed);

    // Installed anew after that: the shortcuts are there again, and nothing else is logged.
    walk_to_options(package_dir);
    if (HasFatalFailure())
        return;
    install_and_finish();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(names_in(desktop), new_desktop);
    EXPECT_EQ(names_in(menu), new_menu);
    log = read_all(installed + "/install_log.txt");
    EXPECT_EQ(count_of(log, "earlier shortcut"), 0u) << log;
    EXPECT_NE(log.find("Installation completed without any errors.\n"), std::string::npos) << log;
}

// The labels of the check boxes the options page offers, top down.
std::vector<std::string> offered_check_boxes()
{
    std::vector<std::string> labels;
    for (WM_CHECK_BOX* box : velk_test::option_check_boxes())
        labels.push_back(box->label && box->label->text ? box->label->text : "");
    return labels;
}

// A shortcut kind is offered only where its folder can take it: a desktop or a menu folder the
// user cannot write offers no such shortcut, and everything offered installs without an error.
// A desktop that stops taking files after the options page leaves every file installed and
// only its shortcut missing, and the page after says exactly that, naming the entry and why.
TEST_F(INSTALLER_E2E, ShortcutsAreOfferedOnlyWhereTheirFolderCanBeWritten)
{
    if (!in_unprivileged_child())
        return run_unprivileged("ShortcutsAreOfferedOnlyWhereTheirFolderCanBeWritten",
                                "user-desktop");
    const std::string home = std::getenv("XDG_DATA_HOME");
    const std::string installed = home + "/" + DEMO_APP_STRING;
    const std::string desktop = std::getenv("XDG_DESKTOP_DIR");
    const std::string menu = home + "/applications";
    const std::string desktop_entry = desktop + "/VELK-Demo.desktop";
    const std::string menu_entry = menu + "/VELK-Demo.desktop";
    const std::string package = build_demo_package("package");
    const std::string desktop_label = "A shortcut on the desktop",
                      menu_label = "An entry in the applications menu";
    std::error_code error;
    const struct
    {
        const char* what;
        const char* read_only; // before the options page
        std::vector<std::string> offered;
        std::vector<std::string> made;
    } cases[] = {
        {"a read-only desktop", "desktop", {menu_label}, {menu_entry}},
        {"a read-only menu folder", "menu", {desktop_label}, {desktop_entry}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(installed, error);
        for (const std::string& dir : {desktop, menu})
        {
            std::filesystem::create_directories(dir, error);
            chmod(dir.c_str(), 0700);
            for (const std::string& name : names_in(dir))
                std::filesystem::remove(dir + "/" + name, error);
        }
        ASSERT_EQ(chmod((std::string(c.read_only) == "desktop" ? desktop : menu).c_str(), 0500), 0);
        walk_to_options(package);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(offered_check_boxes(), c.offered);
        install_and_finish();
        if (HasFatalFailure())
            return;
        for (const std::string& entry : {desktop_entry, menu_entry})
            EXPECT_EQ(exists(entry), std::find(c.made.begin(), c.made.end(), entry) != c.made.end())
                << entry;
        const std::string log = read_all(installed + "/install_log.txt");
        EXPECT_NE(log.find("Installation completed without any errors.\n"), std::string::npos)
            << log;
    }

    // Both offered, then the desktop becomes read-only before Install.
    for (const std::string& dir : {desktop, menu})
        chmod(dir.c_str(), 0700);
    std::filesystem::remove_all(installed, error);
    std::filesystem::remove(menu_entry, error);
    std::filesystem::remove(desktop_entry, error);
    walk_to_options(package);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(offered_check_boxes(), (std::vector<std::string>{desktop_label, menu_label}));
    ASSERT_EQ(chmod(desktop.c_str(), 0500), 0);
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALLING));
    for (int i = 0; i < 200 && !forward()->enabled; ++i)
        ASSERT_TRUE(frame());
    ASSERT_TRUE(forward()->enabled);
    EXPECT_EQ(open_confirmation(), nullptr);
    ASSERT_TRUE(frames(5));
    EXPECT_EQ(title_text(), "Installed without all shortcuts");
    ASSERT_NE(wizard()->status_script, nullptr);
    EXPECT_EQ(std::string(wizard()->status_script->text.value.str),
              "Every file was installed, but not every shortcut (missing: 1). The log is " +
                  installed + "/install_log.txt\n" + desktop_entry + ": Permission denied");
    screenshot("12-shortcut-missing");
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_README));
    EXPECT_EQ(title_text(), "Installed without all shortcuts");
    EXPECT_FALSE(click(forward()));
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    app_destruct();
    window_aborted = 0;
    EXPECT_NE(velk_exit_status, 0);

    EXPECT_TRUE(names_in(desktop).empty());
    EXPECT_EQ(read_all(installed + "/bin/velk-demo"), demo_file("bin/velk-demo"));
    EXPECT_EQ(read_all(installed + "/doc/manual.txt"), demo_file("doc/manual.txt"));
    EXPECT_TRUE(exists(menu_entry));
    const std::string log = read_all(installed + "/install_log.txt");
    EXPECT_NE(log.find("Shortcut \"VELK Demo\" not made (Permission denied)\n"), std::string::npos)
        << log;
    EXPECT_EQ(count_of(log, "create_os_menu_shortcut("), 1u) << log;
    EXPECT_NE(log.find("Installation completed with 1 errors.\n"), std::string::npos) << log;
}

// An earlier log that is not to be trusted (a forged line, another product's, a broken run's)
// and files of the user's where shortcuts go: installing over it removes and replaces only what
// provably is this installation's. Lines with an empty target or URL match nothing; a web link of
// the user's with the same URL, but not the installer's bytes, stays; a desktop entry of the
// user's for another program and a file of notes at a shortcut's name stay, those shortcuts are
// not made, and the page after says that every file was installed but not every shortcut.
TEST_F(INSTALLER_E2E, AForgedLogAndTheUsersOwnFilesAreLeftAlone)
{
    if (in_unprivileged_child())
        return;
    const std::string home = std::getenv("XDG_DATA_HOME");
    const std::string installed = home + "/" + DEMO_APP_STRING;
    const std::string desktop = std::getenv("XDG_DESKTOP_DIR");
    const std::string menu = home + "/applications";
    std::error_code error;
    std::filesystem::remove_all(installed, error);
    for (const std::string& dir : {installed, desktop, menu})
    {
        std::filesystem::create_directories(dir, error);
        for (const std::string& name : names_in(dir))
            std::filesystem::remove_all(dir + "/" + name, error);
    }

    // The demo with a web link on the desktop as well.
    const std::string package =
        build_demo_package("package-web-link", [](PACKAGE_BUILDER& builder) {
            builder.add_shortcut(builder.installations[0], SHORTCUT_WEBLINK, "Demo Site",
                                 "https://example.com/velk");
        });

    const struct
    {
        std::string path, bytes;
    } users[] = {
        {menu + "/firefox.desktop",
         "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n"},
        {desktop + "/bookmarks.url", "[InternetShortcut]\r\nURL=https://example.org/\r\n"},
        {menu + "/Example.desktop",
         "[Desktop Entry]\nType=Link\nName=Example\nURL=https://example.com\nComment=mine\n"},
        {menu + "/VELK-Demo.desktop",
         "[Desktop Entry]\nType=Application\nName=VELK Demo\nExec=/usr/bin/my-own-demo\n"},
        {desktop + "/Demo Site.url", "my notes about the demo's site\n"},
    };
    for (const auto& user : users)
        ASSERT_TRUE(velk_test::write_file(user.path, user.bytes)) << user.path;
    // The installer's own earlier web link, byte for byte: that one goes.
    const std::string own = desktop + "/Old Site.url";
    ASSERT_TRUE(velk_test::write_file(own, "[InternetShortcut]\nURL=https://example.com/old\n"));
    ASSERT_TRUE(velk_test::write_file(
        installed + "/install_log.txt",
        "Installed Files\n---------------\n\nLanguage: English\nSettings: 0 0 $USERDATA\n\n"
        "create_os_menu_shortcut( 2, \"\", \"\", \"firefox\", \"\", \"\", \"\", \"\" );\n"
        "create_desktop_shortcut( 2, \"\", \"\", \"bookmarks\", \"\", \"\", \"\" );\n"
        "create_desktop_shortcut( 2, \"https://example.org/\", \"\", \"bookmarks\", \"\", "
        "\"\", \"\" );\n"
        "create_os_menu_shortcut( 2, \"https://example.com\", \"\", \"Example\", \"\", \"\", "
        "\"\", \"\" );\n"
        "create_desktop_shortcut( 2, \"https://example.com/old\", \"\", \"Old Site\", \"\", "
        "\"\", \"\" );\n"
        "Installation completed without any errors.\n"));

    walk_to_options(package);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALLING));
    for (int i = 0; i < 200 && !forward()->enabled; ++i)
        ASSERT_TRUE(frame());
    ASSERT_TRUE(forward()->enabled);
    ASSERT_TRUE(frames(5));
    EXPECT_EQ(title_text(), "Installed without all shortcuts");
    ASSERT_NE(wizard()->status_script, nullptr);
    const std::string status = wizard()->status_script->text.value.str;
    EXPECT_NE(status.find("Every file was installed, but not every shortcut (missing: 2)."),
              std::string::npos)
        << status;
    EXPECT_NE(status.find(menu + "/VELK-Demo.desktop: a file that is not this installation's"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find(desktop + "/Demo Site.url: a file that is not this installation's"),
              std::string::npos)
        << status;
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    app_destruct();
    window_aborted = 0;

    for (const auto& user : users)
        EXPECT_EQ(read_all(user.path), user.bytes) << user.path;
    EXPECT_FALSE(exists(own));
    EXPECT_TRUE(exists(desktop + "/VELK-Demo.desktop"));
    EXPECT_EQ(read_all(installed + "/bin/velk-demo"), demo_file("bin/velk-demo"));
    const std::string log = read_all(installed + "/install_log.txt");
    for (const std::string& line :
         {"Kept \"" + menu + "/firefox.desktop\": not a shortcut of this installation\n",
          "Kept \"" + menu + "/Example.desktop\": not a shortcut of this installation\n",
          "Kept \"" + menu + "/VELK-Demo.desktop\": not a shortcut of this installation\n",
          "Kept \"" + desktop + "/Demo Site.url\": not a shortcut of this installation\n",
          "Removed earlier shortcut \"" + own + "\"\n",
          std::string("Installation completed with 2 errors.\n")})
        EXPECT_EQ(count_of(log, line), 1u) << line << log;
    // Named by two lines of the earlier log, kept for each.
    EXPECT_EQ(count_of(log, "Kept \"" + desktop +
                                "/bookmarks.url\": not a shortcut of this installation\n"),
              2u)
        << log;
    EXPECT_EQ(count_of(log, "\ncreate_os_menu_shortcut("), 0u) << log;
    EXPECT_EQ(count_of(log, "\ncreate_desktop_shortcut("), 1u) << log;
}

// Every entry below a folder (paths relative to it), links not followed, the folders given in
// skip (relative) left out with what is in them.
std::vector<std::string> tree_below(const std::string& dir, const std::vector<std::string>& skip)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::string relative = it->path().string().substr(dir.size());
        if (std::find(skip.begin(), skip.end(), relative) != skip.end())
        {
            it.disable_recursion_pending();
            continue;
        }
        found.push_back(relative);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Up to the options page and out again with Quit: nothing is made on disk (the run's private
// temporary folder aside), not the per-user data folder, its parents or the menu folder, also
// for a chosen folder several levels below any that is there, which the page accepts.
TEST_F(INSTALLER_E2E, NothingIsMadeBeforeInstall)
{
    if (in_unprivileged_child())
        return;
    const std::string package = build_demo_package("package-nothing-made");
    const std::string scratch = velk_test::scratch_dir();
    const std::string home = std::getenv("HOME");
    std::error_code error;
    // What earlier tests of this program installed goes first.
    std::filesystem::remove_all(home + "/.local", error);
    const std::vector<std::string> skip = {"/tmp", "/package-nothing-made"};
    const std::vector<std::string> before = tree_below(scratch, skip);

    walk_to_options(package);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(open_confirmation(), nullptr) << text_of(open_confirmation());
    EXPECT_TRUE(forward()->enabled);
    EXPECT_EQ(tree_below(scratch, skip), before);

    // A folder far below the folders that are there.
    const std::string deep = scratch + "/not-yet/a/b";
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(scratch.c_str()));
    folder.get(db.install_location);
    std::strcat(db.install_location, "/not-yet/a/b");
    ASSERT_TRUE(rebuild_options_page());
    EXPECT_EQ(open_confirmation(), nullptr) << text_of(open_confirmation());
    // The field shows the folder whole or, where a long scratch path is wider than the field, its
    // end from a "/" on behind "...".
    const std::string shown = INSTALL_DIALOG::install_path->text;
    if (shown != deep)
    {
        ASSERT_GT(shown.size(), 3u) << shown;
        EXPECT_EQ(shown.compare(0, 4, ".../"), 0) << shown;
        EXPECT_TRUE(
            deep.size() > shown.size() - 3 &&
            deep.compare(deep.size() - (shown.size() - 3), std::string::npos, shown.substr(3)) == 0)
            << shown << " is not the end of " << deep;
    }
    EXPECT_TRUE(forward()->enabled);

    // Quit, Yes.
    ASSERT_TRUE(click(wizard()->quit_button));
    ASSERT_TRUE(frames(20));
    ASSERT_NE(exit_confirm, nullptr);
    ASSERT_NE(exit_confirm->button1, nullptr);
    click(exit_confirm->button1);
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    app_destruct();
    window_aborted = 0;
    EXPECT_EQ(tree_below(scratch, skip), before);
}

// ---- Real failing writes: every error box names the system's reason ------------------------

// From the options page with the location set to product below the folder parent (which the
// page accepts), the disk is broken, Install is pressed, and the first box is expected: a path
// error or a copy error whose first line names a folder below parent and the system's reason.
// Back returns to the options.
void expect_error_box_with_reason(const std::string& package, const std::string& parent,
                                  const std::function<bool()>& break_disk, bool path_error,
                                  const std::string& reason)
{
    walk_to_options(package);
    if (::testing::Test::HasFatalFailure())
        return;
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(parent.c_str()));
    folder.get(db.install_location);
    ASSERT_LT(std::strlen(db.install_location) + 8, sizeof(db.install_location));
    std::strcat(db.install_location, "/product");
    ASSERT_TRUE(rebuild_options_page());
    ASSERT_EQ(open_confirmation(), nullptr) << text_of(open_confirmation());
    ASSERT_TRUE(forward()->enabled);
    ASSERT_TRUE(break_disk());
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALLING));
    for (int i = 0; i < 200 && open_confirmation() == nullptr; ++i)
        ASSERT_TRUE(frame());
    WM_CONFIRM* box = open_confirmation();
    ASSERT_NE(box, nullptr) << "no error box";
    ASSERT_TRUE(frames(60));
    const std::string message = text_of(box);
    EXPECT_NE(message.find(path_error ? "The installation folder cannot be created"
                                      : "could not be written"),
              std::string::npos)
        << message;
    // The first line: the folder below parent, then the system's reason.
    const std::string first = message.substr(0, message.find('\n'));
    EXPECT_EQ(first.rfind(parent + "/", 0), 0u) << message;
    EXPECT_EQ(first.size() >= reason.size() + 2 ? first.substr(first.size() - reason.size() - 2)
                                                : first,
              ": " + reason)
        << message;
    ASSERT_TRUE(click(path_error ? box->button1 : box->button2));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_SELECT_OPTIONS));
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    app_destruct();
    window_aborted = 0;
}

TEST_F(INSTALLER_E2E, ErrorBoxesOnAFullOrReadOnlyDiskNameTheSystemsReason)
{
    if (in_unprivileged_child())
        return;
    const std::string package = build_demo_package("package-full-disk");
    const struct
    {
        const char* what;
        const char* options;
        bool folder_there; // the installation folder is made before Install
        bool inodes;       // the disk's inodes run out too, not only its blocks
        bool read_only;
        bool path_error;
        const char* reason;
    } cases[] = {
        {"a write on a full disk", "size=256k", true, false, false, false,
         "No space left on device"},
        {"a folder on a disk without inodes", "size=256k,nr_inodes=64", false, true, false, true,
         "No space left on device"},
        {"the log on a read-only disk", "size=256k", true, false, true, false,
         "Read-only file system"},
        {"a folder on a read-only disk", "size=256k", false, false, true, true,
         "Read-only file system"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        velk_test::SMALL_DISK disk(velk_test::make_scratch_subdir("disk-" + std::to_string(n++)),
                                   c.options);
        if (!disk.mounted)
        {
            GTEST_SKIP() << disk.problem;
        }
        if (c.folder_there)
        {
            ASSERT_EQ(mkdir((disk.dir + "/product").c_str(), 0755), 0);
        }
        expect_error_box_with_reason(
            package, disk.dir,
            [&] { return c.read_only ? disk.make_read_only() : disk.fill(c.inodes); }, c.path_error,
            c.reason);
        if (HasFatalFailure())
            return;
    }
}

// A disk that fills during the copy, after the log has taken its name: the log keeps what it
// recorded, and the failure page calls it incomplete with the system's reason, never a whole log
// nor one that was not written.
TEST_F(INSTALLER_E2E, ALogThatEndsEarlyIsNamedIncompleteOnTheFailurePage)
{
    if (in_unprivileged_child())
        return;
    const std::string package = build_demo_package("package-incomplete-log");
    velk_test::SMALL_DISK disk(velk_test::make_scratch_subdir("disk-incomplete-log"), "size=256k");
    if (!disk.mounted)
    {
        GTEST_SKIP() << disk.problem;
    }
    // Lines of well over a kilobyte each (the folder's path is in every one): the page the log
    // already has on the disk holds its header and a line or two, and a later line needs a page
    // the full disk no longer has.
    std::string parent = disk.dir;
    for (char level = 'a'; level < 'g'; ++level)
    {
        parent += "/" + std::string(240, level);
        ASSERT_EQ(mkdir(parent.c_str(), 0755), 0) << parent;
    }
    const std::string folder = parent + "/product";
    const std::string log = folder + "/install_log.txt";
    walk_to_options(package);
    if (HasFatalFailure())
        return;
    FOLDER chosen;
    ASSERT_TRUE(chosen.set_from_path_string(parent.c_str()));
    chosen.get(db.install_location);
    ASSERT_LT(std::strlen(db.install_location) + 8, sizeof(db.install_location));
    std::strcat(db.install_location, "/product");
    ASSERT_TRUE(rebuild_options_page());
    ASSERT_EQ(open_confirmation(), nullptr) << text_of(open_confirmation());
    ASSERT_TRUE(forward()->enabled);
    // Each file takes longer than a frame's share of the copy, as on slow media, so that the
    // files are still to come when the log has taken its name (a step copies what fits its time).
    setenv("VELK_TEST_COPY_DELAY_MS", "20", 1);
    struct SLOW_COPY_ENDS
    {
        ~SLOW_COPY_ENDS() { unsetenv("VELK_TEST_COPY_DELAY_MS"); }
    } slow_copy_ends;
    ASSERT_TRUE(click(forward()));
    ASSERT_TRUE(wait_for_state(INSTALLER_STATE_INSTALLING));
    // The disk fills once the log has its name.
    struct stat info;
    for (int i = 0; i < 400 && lstat(log.c_str(), &info) != 0; ++i)
        ASSERT_TRUE(frame());
    ASSERT_EQ(lstat(log.c_str(), &info), 0) << "the log never took its name";
    ASSERT_TRUE(disk.fill(false));

    // Go on through every copy error: the files that no longer fit, then the log's own.
    bool log_box = false;
    for (int i = 0; i < 2000 && !forward()->enabled; ++i)
    {
        WM_CONFIRM* box = open_confirmation();
        if (box == nullptr)
        {
            ASSERT_TRUE(frame());
            continue;
        }
        ASSERT_TRUE(frames(60)); // the box opens before it takes a click
        const std::string message = text_of(box);
        EXPECT_NE(message.find(": No space left on device"), std::string::npos) << message;
        log_box = log_box || message.find("install_log.txt") != std::string::npos;
        ASSERT_NE(box->button1, nullptr);
        ASSERT_TRUE(click(box->button1));
        for (int k = 0; k < 200 && open_confirmation() == box; ++k)
            ASSERT_TRUE(frame());
        ASSERT_NE(open_confirmation(), box);
    }
    ASSERT_TRUE(forward()->enabled);
    EXPECT_TRUE(log_box) << "the log's failure had no box of its own";
    ASSERT_TRUE(frames(5));
    EXPECT_EQ(title_text(), "Installation failed");
    ASSERT_NE(wizard()->status_script, nullptr);
    const std::string status = wizard()->status_script->text.value.str;
    const std::string first = status.substr(0, status.find('\n'));
    const std::string named = "The log is " + log + " (incomplete: No space left on device)";
    EXPECT_EQ(first.size() >= named.size() ? first.substr(first.size() - named.size()) : first,
              named)
        << status;
    window_aborted = 1;
    if (pm_destructor)
        pm_destructor();
    app_destruct();
    window_aborted = 0;
    EXPECT_NE(velk_exit_status, 0);
    // What the log recorded before the disk filled is still there under its name.
    const std::string kept = read_all(log);
    EXPECT_EQ(kept.compare(0, 16, "Installed Files\n"), 0) << kept;
    EXPECT_NE(kept.find("\nSettings: "), std::string::npos) << kept;
}

TEST_F(INSTALLER_E2E, ErrorBoxesOnAFolderTheUserCannotWriteNameTheReason)
{
    if (!in_unprivileged_child())
        return run_unprivileged("ErrorBoxesOnAFolderTheUserCannotWriteNameTheReason",
                                "user-permission");
    ASSERT_NE(geteuid(), 0u);
    const std::string package = build_demo_package("package-permission");
    for (bool path_error : {true, false})
    {
        SCOPED_TRACE(path_error ? "the folder cannot be made" : "the log cannot be written");
        const std::string parent =
            velk_test::make_scratch_subdir(path_error ? "perm-folder" : "perm-log");
        const std::string locked = path_error ? parent : parent + "/product";
        if (!path_error)
        {
            ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
        }
        expect_error_box_with_reason(
            package, parent, [&] { return chmod(locked.c_str(), 0555) == 0; }, path_error,
            "Permission denied");
        if (HasFatalFailure())
            return;
    }
}

#endif

} // namespace
