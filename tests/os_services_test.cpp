// Clock and waits, console, clipboard, text conversions, launching and the
// desktop and menu shortcuts.
#include "test_env.h"

#include "folder.h"
#include "host_system.h"
#include "os_services.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(Clock, FakeClockStartsHighAndMovesOnlyWithWaits) {
  ASSERT_TRUE(host_is_fake_clock());
  INT_U32 start = get_ms_count();
  EXPECT_GE(start, 1000000u);
  EXPECT_EQ(get_ms_count(), start);
  wait_in_ms(2500);
  EXPECT_EQ(get_ms_count(), start + 2500);
  wait_in_seconds(2);
  EXPECT_EQ(get_ms_count(), start + 4500);
  host_advance_fake_clock(10);
  EXPECT_EQ(get_ms_count(), start + 4510);
}

TEST(Clock, RealClockIsMonotonicAndStartsHigh) {
  host_use_fake_clock(0);
  INT_U32 a = get_ms_count();
  wait_in_ms(20);
  INT_U32 b = get_ms_count();
  host_use_fake_clock(1);
  EXPECT_GE(a, 1000000u);
  EXPECT_GE(b - a, 20u);
  EXPECT_LT(b - a, 5000u);
}

TEST(Console, WritesTextAndSourcePrefix) {
  ::testing::internal::CaptureStdout();
  write_to_console("plain");
  write_to_console("a.cpp", 12, "hi");
  write_to_console(nullptr, 3, "bare");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "plainDebug - File: a.cpp Line 12: = hi\nbare\n");
}

TEST(Clipboard, RoundTripsTheInternalTextForm) {
  EXPECT_EQ(set_clipboard_text(nullptr), 0);
  ASSERT_EQ(set_clipboard_text("Caf\xE9"), 0);
  EXPECT_TRUE(is_text_in_clipboard());
  EXPECT_EQ(get_clipboard_text_length(), 4);
  char buffer[16];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_TRUE(get_clipboard_text(buffer, 1));
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(get_clipboard_text(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "Caf\xE9");
  EXPECT_TRUE(get_clipboard_text(buffer, 3));
  EXPECT_STREQ(buffer, "Ca");
}

TEST(TextConversions, LengthPrefixedAndUtf16) {
  INT_U8 p[256];
  std::string long_text(300, 'z');
  C_TO_P_STR_BUFFER(long_text.c_str(), p);
  EXPECT_EQ(p[0], 254);
  EXPECT_EQ(std::string(P_TO_C_STR(p)), std::string(254, 'z'));
  EXPECT_STREQ(P_TO_C_STR(C_TO_P_STR("abc")), "abc");
  EXPECT_EQ(C_TO_P_STR("")[0], 0);

  const INT_U16 units[] = {'A', 'B', 0, 'C'};
  const INT_U16 wide[] = {0x0141, 'x'};
  EXPECT_STREQ(UTF16_TO_C_STR(units, -1), "AB");
  EXPECT_STREQ(UTF16_TO_C_STR(units, 1), "A");
  EXPECT_STREQ(UTF16_TO_C_STR(units, 0), "");
  EXPECT_STREQ(UTF16_TO_C_STR(wide, 2), "Ax");
  std::vector<INT_U16> many(400, 'm');
  many.push_back(0);
  EXPECT_EQ(strlen(UTF16_TO_C_STR(many.data(), -1)), 255u);
}

TEST(Launching, RefusesOptionLikeAddresses) {
  EXPECT_NE(open_url_in_default_browser("--help"), 0);
  EXPECT_NE(open_url_in_default_browser(nullptr), 0);
  EXPECT_NE(open_file_with_default_app(nullptr, nullptr), 0);
}

TEST(LaunchingDeathTest, RunProgramStartsItAndEndsThisProcess) {
  FOLDER bin;
  ASSERT_TRUE(bin.set_from_path_string("/bin"));
  EXPECT_EXIT(run_program(bin, "true"), ::testing::ExitedWithCode(0), "");
}

TEST(Launching, RunningAppIsThisTestProgram) {
  FOLDER folder;
  char name[256];
  get_running_app(folder, name);
  EXPECT_STREQ(name, "os_services_test");
  EXPECT_TRUE(folder.file_exists(name));
}

class Shortcuts : public ::testing::Test {
 protected:
  std::string desktop;
  std::string menu;
  void SetUp() override {
    desktop = std::string(getenv("XDG_DESKTOP_DIR"));
    velk_test::make_scratch_subdir("home/Desktop");
    menu = std::string(getenv("XDG_DATA_HOME")) + "/applications";
  }
  static bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  static std::string link_target(const std::string &path) {
    char buffer[4096];
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n < 0 ? std::string() : std::string(buffer, (size_t)n);
  }
};

TEST_F(Shortcuts, WebLinkIsAnInternetShortcutFile) {
  ASSERT_EQ(create_desktop_shortcut(SHORTCUT_WEBLINK, "http://example.com/a", nullptr, "Site",
                                    nullptr, nullptr, nullptr),
            0);
  std::string body;
  ASSERT_TRUE(velk_test::read_file(desktop + "/Site.url", body));
  EXPECT_EQ(body, "[InternetShortcut]\nURL=http://example.com/a\n");
  EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_WEBLINK, "http://example.com/a", nullptr, "Site",
                                    nullptr, nullptr, nullptr),
            0);
  EXPECT_FALSE(exists(desktop + "/Site.url"));
}

TEST_F(Shortcuts, ApplicationLinkPointsIntoTheTargetFolderAndAReinstallReplacesIt) {
  std::string dir = velk_test::make_scratch_subdir("product");
  FOLDER target;
  ASSERT_TRUE(target.set_from_path_string(dir.c_str()));
  ASSERT_EQ(create_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Product", nullptr,
                                    nullptr, &target),
            0);
  EXPECT_EQ(link_target(desktop + "/Product"), dir + "/run");
  // A second installation replaces its own earlier link...
  EXPECT_EQ(create_desktop_shortcut(SHORTCUT_APPLICATION, "other", nullptr, "Product", nullptr,
                                    nullptr, &target),
            0);
  EXPECT_EQ(link_target(desktop + "/Product"), dir + "/other");
  ASSERT_EQ(create_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Product", nullptr,
                                    nullptr, &target),
            0);
  EXPECT_EQ(link_target(desktop + "/Product"), dir + "/run");
  // ...but never a file of the user's that happens to have the name.
  ASSERT_TRUE(velk_test::write_file(desktop + "/Notes", "mine"));
  EXPECT_NE(create_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Notes", nullptr,
                                    nullptr, &target),
            0);
  std::string notes;
  ASSERT_TRUE(velk_test::read_file(desktop + "/Notes", notes));
  EXPECT_EQ(notes, "mine");
  // Without a name the link takes the target's last component.
  ASSERT_EQ(create_desktop_shortcut(SHORTCUT_TEXTFILE, "/opt/p/readme.txt", nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(link_target(desktop + "/readme.txt"), "/opt/p/readme.txt");
  EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Product", nullptr,
                                    nullptr, &target),
            0);
  EXPECT_FALSE(exists(desktop + "/Product"));
  EXPECT_TRUE(exists(dir));
}

TEST_F(Shortcuts, NamesNeverLeaveTheirFolder) {
  const char *bad[] = {"../escape", "a/b", "..", ".", ""};
  for (const char *name : bad) {
    EXPECT_NE(create_desktop_shortcut(SHORTCUT_APPLICATION, "/bin/true", nullptr, name, nullptr,
                                      nullptr, nullptr),
              0)
        << name;
    EXPECT_NE(create_os_menu_shortcut(SHORTCUT_APPLICATION, "/bin/true", nullptr, name, "Group",
                                      nullptr, nullptr, nullptr),
              0)
        << name;
    EXPECT_NE(remove_desktop_shortcut(SHORTCUT_WEBLINK, "x", nullptr, name, nullptr, nullptr,
                                      nullptr),
              0)
        << name;
  }
  EXPECT_FALSE(exists(velk_test::scratch_dir() + "/home/escape"));
  EXPECT_FALSE(exists(velk_test::scratch_dir() + "/home/escape.url"));
}

TEST_F(Shortcuts, MenuEntryIsAnXdgDesktopEntry) {
  ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_APPLICATION, "/opt/my app/run$x", nullptr,
                                    "My\nExec=evil", "Group", nullptr, nullptr, nullptr),
            0);
  std::string body;
  ASSERT_TRUE(velk_test::read_file(menu + "/My\nExec=evil.desktop", body));
  EXPECT_EQ(body,
            "[Desktop Entry]\nType=Application\nName=My\\nExec=evil\n"
            "Exec=\"/opt/my app/run\\\\$x\"\n");
  ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_TEXTFILE, "/opt/p/read me.txt", nullptr, "Read",
                                    "Group", nullptr, nullptr, nullptr),
            0);
  ASSERT_TRUE(velk_test::read_file(menu + "/Read.desktop", body));
  EXPECT_EQ(body, "[Desktop Entry]\nType=Link\nName=Read\nURL=file:///opt/p/read%20me.txt\n");
  EXPECT_EQ(remove_os_menu_shortcut(SHORTCUT_TEXTFILE, nullptr, nullptr, "Read", "Group", nullptr,
                                    nullptr, nullptr),
            0);
  EXPECT_FALSE(exists(menu + "/Read.desktop"));
}

TEST_F(Shortcuts, DesktopFolderComesFromUserDirsWhenTheVariableIsUnset) {
  std::string saved = desktop;
  unsetenv("XDG_DESKTOP_DIR");
  std::string config = std::string(getenv("XDG_CONFIG_HOME"));
  velk_test::make_scratch_subdir("home/.config");
  ASSERT_TRUE(velk_test::write_file(config + "/user-dirs.dirs",
                                    "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"));
  char dir[4096];
  ASSERT_TRUE(host_get_desktop_dir(dir, sizeof dir));
  EXPECT_EQ(std::string(dir), std::string(getenv("HOME")) + "/Bureau");
  unlink((config + "/user-dirs.dirs").c_str());
  ASSERT_TRUE(host_get_desktop_dir(dir, sizeof dir));
  EXPECT_EQ(std::string(dir), std::string(getenv("HOME")) + "/Desktop");
  setenv("XDG_DESKTOP_DIR", saved.c_str(), 1);
}

TEST(Popups, StayOnStandardErrorWithoutADisplayEvenWhenSwitchedOff) {
  set_popups_to_console(0);
  EXPECT_TRUE(are_popups_on_console());  // VELK_HEADLESS=1 and the dummy driver: no display
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(display_popup_dialog("Title", "Caf\xE9"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Title: Caf\xC3\xA9\n");
  set_popups_to_console(1);
}
