// Clock and waits, console, clipboard, text conversions, launching and the
// desktop and menu shortcuts.
#include "test_env.h"

#include "folder.h"
#include "host_files.h"
#include "host_system.h"
#include "os_services.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Relies on the fake clock being switched on before the test starts. Two readings in a row must be
// equal, which a running clock could not promise.
TEST(Clock, FakeClockStartsHighAndMovesOnlyWithWaits)
{
    ASSERT_TRUE(host_is_fake_clock());
    INT_U32 start = get_ms_count();
    EXPECT_GE(start, 1000000u);
    EXPECT_EQ(get_ms_count(), start);
    wait_in_ms(2500);
    EXPECT_EQ(get_ms_count(), start + 2500);
    wait_in_seconds(2);
    EXPECT_EQ(get_ms_count(), start + 4500);
    host_advance_fake_clock(10);
    // Advancing the clock by hand moves the same counter as the waits do: 2500 + 2000 + 10 = 4510.
    EXPECT_EQ(get_ms_count(), start + 4510);
}

TEST(Clock, RealClockIsMonotonicAndStartsHigh)
{
    // The switch applies to the whole process. No assertion that could return early stands between
    // here and the switch back, so later tests get their fake clock again even if the expectations
    // below fail.
    host_use_fake_clock(0);
    INT_U32 a = get_ms_count();
    wait_in_ms(20);
    INT_U32 b = get_ms_count();
    host_use_fake_clock(1);
    EXPECT_GE(a, 1000000u);
    // The difference is unsigned and stays right even if the counter wraps between the readings.
    // The upper bound leaves room for a busy machine, yet a wait that took 20 for seconds would
    // give about 20000 and fail.
    EXPECT_GE(b - a, 20u);
    EXPECT_LT(b - a, 5000u);
}

TEST(Console, WritesTextAndSourcePrefix)
{
    ::testing::internal::CaptureStdout();
    // The one-argument form adds no line end, which is why "plain" and "Debug" run together in the
    // expected text. The forms with a line number end the line, and a null file name drops the
    // whole prefix, the line number included.
    write_to_console("plain");
    write_to_console("a.cpp", 12, "hi");
    write_to_console(nullptr, 3, "bare");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "plainDebug - File: a.cpp Line 12: = hi\nbare\n");
}

TEST(Clipboard, RoundTripsTheInternalTextForm)
{
    // A null text is accepted with the result 0 and does not keep the next call from setting a
    // text.
    EXPECT_EQ(set_clipboard_text(nullptr), 0);
    ASSERT_EQ(set_clipboard_text("Caf\xE9"), 0);
    EXPECT_TRUE(is_text_in_clipboard());
    // The internal form takes one byte for each character, so the accented letter counts once; in
    // UTF-8 the same text would be five bytes long.
    EXPECT_EQ(get_clipboard_text_length(), 4);
    char buffer[16];
    // Filled with a letter so that a terminator found later must have been written by the call and
    // was not there by chance.
    memset(buffer, 'x', sizeof buffer);
    // The size counts the terminator: 1 leaves room for no character and gives an empty string, 3
    // gives "Ca". A shortened text is still a success.
    EXPECT_TRUE(get_clipboard_text(buffer, 1));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(get_clipboard_text(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Caf\xE9");
    EXPECT_TRUE(get_clipboard_text(buffer, 3));
    EXPECT_STREQ(buffer, "Ca");
}

TEST(TextConversions, LengthPrefixedAndUtf16)
{
    INT_U8 p[256];
    std::string long_text(300, 'z');
    C_TO_P_STR_BUFFER(long_text.c_str(), p);
    // The length byte could hold 255, but the conversion stops at 254, so of the 300 letters 254
    // arrive, and with the length byte they fill 255 of the 256 bytes.
    EXPECT_EQ(p[0], 254);
    EXPECT_EQ(std::string(P_TO_C_STR(p)), std::string(254, 'z'));
    EXPECT_STREQ(P_TO_C_STR(C_TO_P_STR("abc")), "abc");
    EXPECT_EQ(C_TO_P_STR("")[0], 0);

    const INT_U16 units[] = {'A', 'B', 0, 'C'};
    const INT_U16 wide[] = {0x0141, 'x'};
    // A length of -1 reads up to the zero unit, so the C behind it is not reached. Any other
    // length here is a number of units, and 0 gives an empty string.
    EXPECT_STREQ(UTF16_TO_C_STR(units, -1), "AB");
    EXPECT_STREQ(UTF16_TO_C_STR(units, 1), "A");
    EXPECT_STREQ(UTF16_TO_C_STR(units, 0), "");
    // Only the low byte of a unit is kept: 0x0141 becomes 0x41, which is the letter A.
    EXPECT_STREQ(UTF16_TO_C_STR(wide, 2), "Ax");
    std::vector<INT_U16> many(400, 'm');
    many.push_back(0);
    // The text is cut to 255 characters, whatever the length of the source.
    EXPECT_EQ(strlen(UTF16_TO_C_STR(many.data(), -1)), 255u);
}

TEST(Launching, RefusesOptionLikeAddresses)
{
    // A text that starts with a dash could be taken as an option by the program it is passed to,
    // so it is refused with a non-zero result, as a null address is.
    EXPECT_NE(open_url_in_default_browser("--help"), 0);
    EXPECT_NE(open_url_in_default_browser(nullptr), 0);
    EXPECT_NE(open_file_with_default_app(nullptr, nullptr), 0);
}

TEST(LaunchingDeathTest, RunProgramStartsItAndEndsThisProcess)
{
    FOLDER bin;
    ASSERT_TRUE(bin.set_from_path_string("/bin"));
    // run_program ends the process that calls it, so it has to run in the child process that
    // EXPECT_EXIT makes; called directly, it would take the whole test program with it. The path
    // is split: the folder comes as a FOLDER, the program as a bare name.
    EXPECT_EXIT(run_program(bin, "true"), ::testing::ExitedWithCode(0), "");
}

TEST(Launching, RunningAppIsThisTestProgram)
{
    FOLDER folder;
    char name[256];
    get_running_app(folder, name);
    // This is the name of the executable itself, so renaming the test's build target means
    // changing it here too.
    EXPECT_STREQ(name, "os_services_test");
    EXPECT_TRUE(folder.file_exists(name));
}

// Gives each test the two folders in which the shortcut functions write, taken from the same
// environment variables. The desktop folder is created here; the menu folder is not, so a test
// that puts a file of its own there before any shortcut is made has to create it first. Files stay
// from one test to the next, as the folders are shared.
class Shortcuts : public ::testing::Test
{
protected:
    std::string desktop;
    std::string menu;
    void SetUp() override
    {
        // The variable must be set by now, as a string cannot be built from the null pointer
        // getenv returns otherwise. A test that changes it has to restore it for the next SetUp.
        desktop = std::string(getenv("XDG_DESKTOP_DIR"));
        velk_test::make_scratch_subdir("home/Desktop");
        menu = std::string(getenv("XDG_DATA_HOME")) + "/applications";
    }
    static bool exists(const std::string& path)
    {
        struct stat st;
        // lstat looks at the name itself, so a symbolic link counts as existing even when its
        // target is gone.
        return lstat(path.c_str(), &st) == 0;
    }
    static std::string read_text(const std::string& path)
    {
        std::string bytes;
        // The marker keeps a file that is missing apart from one that is empty when a comparison
        // fails.
        return velk_test::read_file(path, bytes) ? bytes : std::string("<missing>");
    }
};

TEST_F(Shortcuts, WebLinkIsAnInternetShortcutFile)
{
    ASSERT_EQ(create_desktop_shortcut(SHORTCUT_WEBLINK, "http://example.com/a", nullptr, "Site",
                                      nullptr, nullptr, nullptr),
              0);
    std::string body;
    ASSERT_TRUE(velk_test::read_file(desktop + "/Site.url", body));
    EXPECT_EQ(body, "[InternetShortcut]\nURL=http://example.com/a\n");
    // Removal takes the same arguments as creation, since these are what the file is recognised
    // by.
    EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_WEBLINK, "http://example.com/a", nullptr, "Site",
                                      nullptr, nullptr, nullptr),
              0);
    EXPECT_FALSE(exists(desktop + "/Site.url"));
}

TEST_F(Shortcuts, ApplicationShortcutIsAnExecutableDesktopEntryThatAReinstallReplaces)
{
    // The space in the folder's name is deliberate: it makes the Exec value need quotes, while the
    // Path value below stays without them.
    std::string dir = velk_test::make_scratch_subdir("my product");
    FOLDER target;
    ASSERT_TRUE(target.set_from_path_string(dir.c_str()));
    ASSERT_EQ(create_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "My Product", nullptr,
                                      nullptr, &target),
              0);
    // The file name has no space; the entry runs the program by its absolute path in its folder.
    const std::string file = desktop + "/My-Product.desktop";
    std::string body;
    ASSERT_TRUE(velk_test::read_file(file, body));
    EXPECT_EQ(body, "[Desktop Entry]\nType=Application\nName=My Product\nExec=\"" + dir +
                        "/run\"\nPath=" + dir + "\nTerminal=false\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The owner's execute bit must be set on the entry itself, not just on the program it starts.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    // A second installation replaces its own earlier entry...
    ASSERT_EQ(create_desktop_shortcut(SHORTCUT_APPLICATION, "other", nullptr, "My Product", nullptr,
                                      nullptr, &target),
              0);
    ASSERT_TRUE(velk_test::read_file(file, body));
    // Both calls give the same shortcut name and so the same file; the new program name in Exec
    // shows that the content was written again.
    EXPECT_NE(body.find("/other\"\n"), std::string::npos) << body;
    // ...but never a file of the user's that happens to have the name.
    ASSERT_TRUE(velk_test::write_file(desktop + "/Notes.desktop", "mine"));
    // The file holds "mine", which does not point to the target in any way, so the call must fail
    // and leave it as it is.
    EXPECT_NE(create_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Notes", nullptr,
                                      nullptr, &target),
              0);
    std::string notes;
    ASSERT_TRUE(velk_test::read_file(desktop + "/Notes.desktop", notes));
    EXPECT_EQ(notes, "mine");
    // A program path that is not absolute cannot be run from a desktop entry.
    EXPECT_EQ(create_desktop_shortcut(SHORTCUT_APPLICATION, "bin/run", nullptr, "Rel", nullptr,
                                      nullptr, nullptr),
              EINVAL);
    // No folder is given to complete "bin/run", so the call is refused before a file is made.
    EXPECT_FALSE(exists(desktop + "/Rel.desktop"));
    // Without a name the entry takes the target's last component; a text file opens by its URL.
    ASSERT_EQ(create_desktop_shortcut(SHORTCUT_TEXTFILE, "/opt/p/readme.txt", nullptr, nullptr,
                                      nullptr, nullptr, nullptr),
              0);
    // The name keeps its own extension and .desktop is added after it.
    ASSERT_TRUE(velk_test::read_file(desktop + "/readme.txt.desktop", body));
    EXPECT_EQ(body, "[Desktop Entry]\nType=Link\nName=readme.txt\nURL=file:///opt/p/readme.txt\n");
    // The remove operation with the arguments the log records deletes what was made.
    EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "My Product", nullptr,
                                      nullptr, &target),
              0);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_TEXTFILE, "/opt/p/readme.txt", nullptr, nullptr,
                                      nullptr, nullptr, nullptr),
              0);
    EXPECT_FALSE(exists(desktop + "/readme.txt.desktop"));
    // Removing the shortcut must not touch the folder it pointed to.
    EXPECT_TRUE(exists(dir));
}

// The value of one key of an entry (the first line that starts with "<key>=").
static std::string entry_key(const std::string& body, const std::string& key)
{
    // The line break in front ties the match to the start of a line, so "Exec" does not find a key
    // that merely ends in it. The very first line of the text can never match; in an entry that is
    // the group header.
    size_t at = body.find("\n" + key + "=");
    if (at == std::string::npos)
        return "<none>";
    // Skips the line break, the key and the equals sign: 4 + 2 = 6 characters for "Exec".
    at += key.size() + 2;
    // If the last line has no line break, find gives npos, the length becomes huge and substr
    // takes the rest of the text.
    return body.substr(at, body.find('\n', at) - at);
}

static size_t count_lines_starting(const std::string& body, const std::string& start)
{
    size_t n = 0;
    // Moving on by one character only passes the line break just matched, so two matching lines
    // directly after each other are both counted.
    for (size_t at = 0; (at = body.find("\n" + start, at)) != std::string::npos; ++at)
        ++n;
    return n;
}

// Two layers of escaping meet here. Quoting turns a dollar sign into backslash and dollar, and the
// string escape then doubles that backslash, so the file has two. A backslash in the path becomes
// two and then four. A percent sign would start a field code, so it is doubled, but it does not
// call for quotes by itself: "/opt/%u" stays unquoted.
TEST_F(Shortcuts, ExecQuotesReservedCharactersAndDoublesPercent)
{
    // Each program path as it stands in the file: string escapes on top of the quoting rules.
    const struct
    {
        const char* path;
        // The value as it stands in the file; the C++ literal adds one more layer of backslashes
        // on top.
        const char* exec;
    } cases[] = {
        {"/opt/app/run", "/opt/app/run"},
        {"/opt/my app/run", "\"/opt/my app/run\""},
        {"/opt/a$b/run", "\"/opt/a\\\\$b/run\""},
        {"/opt/a\"b/run", "\"/opt/a\\\\\"b/run\""},
        {"/opt/a`b/run", "\"/opt/a\\\\`b/run\""},
        {"/opt/a\\b/run", "\"/opt/a\\\\\\\\b/run\""},
        {"/opt/a;b&c|d/run", "\"/opt/a;b&c|d/run\""},
        {"/opt/100%/run %f", "\"/opt/100%%/run %%f\""},
        {"/opt/%u", "/opt/%%u"},
    };
    for (const auto& c : cases)
    {
        // Each entry made afresh: an entry of another folder's program is not replaced.
        remove((menu + "/Prog.desktop").c_str());
        ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_APPLICATION, c.path, nullptr, "Prog", "Games",
                                          nullptr, nullptr, nullptr),
                  0)
            << c.path;
        std::string body;
        ASSERT_TRUE(velk_test::read_file(menu + "/Prog.desktop", body));
        // Compares only the Exec value, so a change to other keys of the entry does not disturb
        // these cases.
        EXPECT_EQ(entry_key(body, "Exec"), c.exec) << c.path;
    }
    // A line break in the program path cannot be run safely: refused, nothing written.
    EXPECT_EQ(create_os_menu_shortcut(SHORTCUT_APPLICATION, "/opt/a\nb", nullptr, "Broken", "Games",
                                      nullptr, nullptr, nullptr),
              EINVAL);
    // The error alone would not show that no half-made entry was left behind.
    EXPECT_FALSE(exists(menu + "/Broken.desktop"));
}

TEST_F(Shortcuts, NamesNeverLeaveTheirFolder)
{
    // A slash or a dot name would lead out of the folder or name a folder. The empty name is
    // refused as well, unlike a null name, which is replaced by the target's last component.
    const char* bad[] = {"../escape", "a/b", "..", ".", ""};
    for (const char* name : bad)
    {
        EXPECT_NE(create_desktop_shortcut(SHORTCUT_APPLICATION, "/bin/true", nullptr, name, nullptr,
                                          nullptr, nullptr),
                  0)
            << name;
        EXPECT_NE(create_os_menu_shortcut(SHORTCUT_APPLICATION, "/bin/true", nullptr, name, "Group",
                                          nullptr, nullptr, nullptr),
                  0)
            << name;
        // Removal needs the same check as creation, or a name could delete a file outside the
        // folder.
        EXPECT_NE(remove_desktop_shortcut(SHORTCUT_WEBLINK, "x", nullptr, name, nullptr, nullptr,
                                          nullptr),
                  0)
            << name;
    }
    // From home/Desktop the name "../escape" leads to home/escape, so that is where a file would
    // turn up, with or without the extension of a web link.
    EXPECT_FALSE(exists(velk_test::scratch_dir() + "/home/escape"));
    EXPECT_FALSE(exists(velk_test::scratch_dir() + "/home/escape.url"));
}

TEST_F(Shortcuts, MenuEntryIsCompleteAndItsNameCannotAddKeys)
{
    std::string dir = velk_test::make_scratch_subdir("tool");
    // The icon has to exist before the entry is made, because the Icon key is written only for a
    // file that is found.
    ASSERT_TRUE(velk_test::write_file(dir + "/tool.png", "png"));
    FOLDER target;
    ASSERT_TRUE(target.set_from_path_string(dir.c_str()));
    // A console program with its icon (the extra folder and file name) in the group "Games".
    ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_APPLICATION, "tool", "Terminal", "The Tool", "Games",
                                      &target, "tool.png", &target),
              0);
    std::string body;
    ASSERT_TRUE(velk_test::read_file(menu + "/The-Tool.desktop", body));
    // Neither the folder nor the program has a reserved character here, so Exec stands without
    // quotes. The group and the icon add the last two keys, which the desktop entry above did not
    // have.
    EXPECT_EQ(body, "[Desktop Entry]\nType=Application\nName=The Tool\nExec=" + dir +
                        "/tool\nPath=" + dir + "\nTerminal=true\nIcon=" + dir +
                        "/tool.png\nCategories=Game;\n");
    // An icon that is not there is left out; any other extra text is no terminal flag.
    ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_APPLICATION, "tool", "a terminal tool", "The Tool",
                                      "Games", &target, "missing.png", &target),
              0);
    ASSERT_TRUE(velk_test::read_file(menu + "/The-Tool.desktop", body));
    // The same name and the same program were used, so the earlier entry was replaced and its Icon
    // line must be gone, not left over.
    EXPECT_EQ(entry_key(body, "Icon"), "<none>");
    EXPECT_EQ(entry_key(body, "Terminal"), "false");

    // A name from the package is one value: no line break and no field code makes a key of it.
    ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_APPLICATION, "/opt/app/run", nullptr,
                                      "My\nExec=evil %f", "Group", nullptr, nullptr, nullptr),
              0);
    // In the file name the line break, the equals sign, the space and the percent sign each become
    // a dash. The last two stand side by side, hence the double dash before the f.
    ASSERT_TRUE(velk_test::read_file(menu + "/My-Exec-evil--f.desktop", body));
    // The line break is written as a backslash and an n, which keeps the value on one line. The
    // percent sign is not doubled here, as field codes belong to Exec only.
    EXPECT_EQ(entry_key(body, "Name"), "My\\nExec=evil %f");
    // A raw line break in the name would have given a second line starting with Exec.
    EXPECT_EQ(count_lines_starting(body, "Exec="), 1u);
    EXPECT_EQ(entry_key(body, "Exec"), "/opt/app/run");

    ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_TEXTFILE, "/opt/p/read me.txt", nullptr, "Read",
                                      "Group", nullptr, nullptr, nullptr),
              0);
    ASSERT_TRUE(velk_test::read_file(menu + "/Read.desktop", body));
    // The target becomes a URL, so its space is written as %20, while the Exec values above use
    // quotes for the same purpose.
    EXPECT_EQ(body, "[Desktop Entry]\nType=Link\nName=Read\nURL=file:///opt/p/read%20me.txt\n");
    // Without its target nothing proves an entry the installer's: it stays.
    EXPECT_EQ(remove_os_menu_shortcut(SHORTCUT_TEXTFILE, nullptr, nullptr, "Read", "Group", nullptr,
                                      nullptr, nullptr),
              EEXIST);
    EXPECT_TRUE(exists(menu + "/Read.desktop"));
    // With the target given, the entry can be compared with what the installer would have written,
    // and now it goes.
    EXPECT_EQ(remove_os_menu_shortcut(SHORTCUT_TEXTFILE, "/opt/p/read me.txt", nullptr, "Read",
                                      "Group", nullptr, nullptr, nullptr),
              0);
    EXPECT_FALSE(exists(menu + "/Read.desktop"));
    // The entry was last written without an icon, yet the call names tool.png: an application
    // entry is recognised by the program it runs, not by its icon.
    EXPECT_EQ(remove_os_menu_shortcut(SHORTCUT_APPLICATION, "tool", "Terminal", "The Tool", "Games",
                                      &target, "tool.png", &target),
              0);
    EXPECT_FALSE(exists(menu + "/The-Tool.desktop"));
}

// Only the first part of the group counts and its case does not matter: "games/Arcade" gives the
// same as "Games". A group that is unknown or empty falls back to Utility, so an entry always has
// a category.
TEST_F(Shortcuts, MenuGroupsBecomeRegisteredCategories)
{
    const struct
    {
        const char* group;
        const char* categories;
    } cases[] = {
        {"Games", "Game;"},          {"games/Arcade", "Game;"},
        {"Internet", "Network;"},    {"Music", "AudioVideo;Audio;"},
        {"Office", "Office;"},       {"Accessories", "Utility;"},
        {"System Tools", "System;"}, {"Development", "Development;"},
        {"Spiele", "Utility;"},      {"", "Utility;"},
    };
    // All cases write the same App.desktop without removing it in between; this works because each
    // entry runs the same program as the one it replaces.
    for (const auto& c : cases)
    {
        ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_APPLICATION, "/opt/app/run", nullptr, "App",
                                          c.group, nullptr, nullptr, nullptr),
                  0)
            << c.group;
        std::string body;
        ASSERT_TRUE(velk_test::read_file(menu + "/App.desktop", body));
        EXPECT_EQ(entry_key(body, "Categories"), c.categories) << c.group;
    }
}

// The files an earlier version made for a shortcut "My Demo" to bin/run of an installation, and
// files of the user's in their places: the clean-up of an installation over it removes only what
// is still the installer's, and says what it found.
TEST_F(Shortcuts, EarlierShortcutFilesGoOnlyWhileTheyAreStillTheInstallers)
{
    // The space in the installation's path makes the quoted form of Exec part of what has to be
    // recognised.
    const std::string inst = velk_test::make_scratch_subdir("earlier/My Demo");
    const std::string bin = velk_test::make_scratch_subdir("earlier/My Demo/bin");
    ASSERT_TRUE(velk_test::write_file(bin + "/run", "program"));
    FOLDER installation;
    ASSERT_TRUE(installation.set_from_path_string(inst.c_str()));
    // The two forms differ in name and kind: the earlier one is a symbolic link with the space
    // kept, the present one a .desktop file with a dash in its place.
    const std::string old_link = desktop + "/My Demo", entry = desktop + "/My-Demo.desktop";
    const std::string old_menu = menu + "/My Demo.desktop";
    // This form has neither Path nor Terminal, so it cannot be recognised by comparing it with a
    // whole entry of today; the program in Exec has to decide.
    const std::string old_menu_body =
        "[Desktop Entry]\nType=Application\nName=My Demo\nExec=\"" + bin + "/run\"\n";
    // symlink fails if something has the name already, so the place must be cleared before each
    // use.
    auto link = [](const std::string& to, const std::string& at) {
        return symlink(to.c_str(), at.c_str()) == 0;
    };
    auto file = [](const std::string& bytes, const std::string& at) {
        return velk_test::write_file(at, bytes);
    };
    // Each row puts one file in place and states what the clean-up must report. In the row with
    // "..", the link's text begins with the installation's path, but three steps up from bin lead
    // to the folder above "earlier", so comparing the start of the text would be wrong. A pipe
    // blocks a plain open until a writer comes, so a clean-up that opened it that way would hang
    // here.
    const struct
    {
        const char* what;
        bool menu;
        // Run only when the loop reaches the row, so the files of different rows do not get in
        // each other's way.
        std::function<bool()> make; // what stands at path before the clean-up
        std::string path;
        // -1 differs from the not-ours result: nothing stood there, so the list must stay empty.
        int fate; // SHORTCUT_FILE_FATE, or -1 when nothing is listed
    } cases[] = {
        {"earlier link into the installation", false, [&] { return link(bin + "/run", old_link); },
         old_link, SHORTCUT_FILE_REMOVED},
        {"link to elsewhere", false, [&] { return link("/usr/bin/true", old_link); }, old_link,
         SHORTCUT_FILE_NOT_OURS},
        {"link out through ..", false, [&] { return link(bin + "/../../../x", old_link); },
         old_link, SHORTCUT_FILE_NOT_OURS},
        {"user's own file", false, [&] { return file("my notes", old_link); }, old_link,
         SHORTCUT_FILE_NOT_OURS},
        {"already gone", false, [] { return true; }, old_link, -1},
        {"this version's entry", false,
         [&] {
             // The folder and the program name must match those given to the clean-up below, or
             // the entry would count as another program's.
             FOLDER target;
             return target.set_from_path_string(bin.c_str()) &&
                    create_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "My Demo",
                                            nullptr, nullptr, &target) == 0;
         },
         entry, SHORTCUT_FILE_REMOVED},
        {"user's entry for another program", false,
         [&] { return file("[Desktop Entry]\nType=Application\nExec=/usr/bin/x\n", entry); }, entry,
         SHORTCUT_FILE_NOT_OURS},
        {"pipe at the entry's name", false, [&] { return mkfifo(entry.c_str(), 0600) == 0; }, entry,
         SHORTCUT_FILE_NOT_OURS},
        {"earlier menu entry", true, [&] { return file(old_menu_body, old_menu); }, old_menu,
         SHORTCUT_FILE_REMOVED},
        {"user's menu entry of that name", true,
         [&] { return file("[Desktop Entry]\nType=Link\nURL=https://example.com\n", old_menu); },
         old_menu, SHORTCUT_FILE_NOT_OURS},
    };
    for (const auto& c : cases)
    {
        // Clears all three places, so that a file the previous row was meant to keep is not
        // reported again. remove takes a symbolic link away and leaves its target.
        remove(old_link.c_str());
        remove(entry.c_str());
        remove(old_menu.c_str());
        // The result is ignored because the folder exists already from the second round on, and
        // perhaps from an earlier test.
        mkdir(menu.c_str(), 0700);
        ASSERT_TRUE(c.make()) << c.what;
        std::vector<SHORTCUT_FILE> files;
        ASSERT_EQ(remove_shortcut_files(c.menu, SHORTCUT_APPLICATION, "run", "My Demo", bin.c_str(),
                                        "", "", &installation, {}, files),
                  0)
            << c.what;
        // Exactly one entry, although there is more than one place to look: a place with nothing
        // in it is not listed.
        ASSERT_EQ(files.size(), c.fate < 0 ? 0u : 1u) << c.what;
        if (c.fate >= 0)
        {
            EXPECT_EQ(files[0].path, c.path) << c.what;
            EXPECT_EQ(int(files[0].fate), c.fate) << c.what;
            // The report alone is not enough; the file must really be gone, or really be there
            // still.
            EXPECT_EQ(exists(c.path), c.fate != SHORTCUT_FILE_REMOVED) << c.what;
        }
    }
    // A file this installation made again is passed over.
    ASSERT_TRUE(link(bin + "/run", old_link));
    std::vector<SHORTCUT_FILE> files;
    // The link leads into the installation and would be removed as in the first row above, but its
    // path is in the list of files just made, so it is neither removed nor reported.
    ASSERT_EQ(remove_shortcut_files(false, SHORTCUT_APPLICATION, "run", "My Demo", bin.c_str(), "",
                                    "", &installation, {old_link}, files),
              0);
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(exists(old_link));
    // A log's target outside the installation names nothing to remove.
    EXPECT_EQ(remove_shortcut_files(false, SHORTCUT_APPLICATION, "true", "My Demo", "/usr/bin", "",
                                    "", &installation, {}, files),
              0);
    // Something does stand at the shortcut's name, but /usr/bin lies outside the installation, so
    // the call succeeds without even listing it.
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(exists(old_link));
    // The clean-up acts on the links and entries; the program they lead to has to survive all of
    // it.
    EXPECT_TRUE(exists(bin + "/run"));
    // Making the entry does not wait on a pipe planted at its name either.
    remove(entry.c_str());
    ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
    FOLDER target;
    ASSERT_TRUE(target.set_from_path_string(bin.c_str()));
    // The call has to come back with an error; opening the pipe to see whose it is could wait for
    // ever.
    EXPECT_EQ(create_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "My Demo", nullptr,
                                      nullptr, &target),
              EEXIST);
    // The desktop folder is shared by the tests of this fixture, so the pipe and the link must not
    // stay behind.
    remove(entry.c_str());
    remove(old_link.c_str());
}

// What a log line (outside data) and the arguments of a new shortcut may replace or remove:
// only a file provably the installer's. A web link is that only byte for byte as the installer
// writes it for those arguments (with or without the icon the log names, which may be gone by
// now); an empty target or URL matches nothing; anything else at the name is the user's and
// stays, and a new shortcut there is not made (EEXIST).
TEST_F(Shortcuts, OnlyFilesProvablyTheInstallersAreReplacedOrRemoved)
{
    const std::string inst = velk_test::make_scratch_subdir("provable/Product");
    const std::string share = velk_test::make_scratch_subdir("provable/Product/share");
    ASSERT_TRUE(velk_test::write_file(share + "/icon.png", "png"));
    FOLDER installation, icons;
    ASSERT_TRUE(installation.set_from_path_string(inst.c_str()));
    ASSERT_TRUE(icons.set_from_path_string(share.c_str()));
    // Creates the menu folder, into which the rows below write directly, and checks that it is the
    // one the environment names.
    ASSERT_EQ(velk_test::make_scratch_subdir("home/.local/share/applications"), menu);
    const std::string site = "https://example.com/product";
    const std::string link_entry = menu + "/Site.desktop", url_file = desktop + "/Site.url";
    const std::string installers_link = "[InternetShortcut]\nURL=" + site + "\n";
    // The Icon line is there because the icon file was created above. The removal compares byte
    // for byte, so the order of the keys matters too.
    const std::string installers_entry =
        "[Desktop Entry]\nType=Link\nName=Site\nURL=" + site + "\nIcon=" + share + "/icon.png\n";
    // Makes the same web link in either place, always with the same arguments. The installation
    // comes last; the calls in the earlier tests leave it out.
    auto made = [&](bool menu_entry) {
        return menu_entry ? create_os_menu_shortcut(SHORTCUT_WEBLINK, site.c_str(), nullptr, "Site",
                                                    "", &icons, "icon.png", nullptr, &installation)
                          : create_desktop_shortcut(SHORTCUT_WEBLINK, site.c_str(), nullptr, "Site",
                                                    nullptr, nullptr, nullptr, &installation);
    };
    // Each file that must stay is close to the installer's own: one more comment line, other line
    // ends, or an empty URL that would equal the text written for an empty target. None of these
    // may be enough to delete it.
    const struct
    {
        const char* what;
        bool menu;
        std::string path, bytes; // what stands there before ("" nothing)
        const char* target;      // the log line's URL
        int fate;                // SHORTCUT_FILE_FATE
    } removals[] = {
        {"a forged line without a URL, the user's menu entry", true, menu + "/firefox.desktop",
         "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox\n", "",
         SHORTCUT_FILE_NOT_OURS},
        {"a forged line without a URL, the user's .url", false, desktop + "/firefox.url",
         "[InternetShortcut]\nURL=\n", "", SHORTCUT_FILE_NOT_OURS},
        {"the user's link entry with the same URL", true, link_entry,
         "[Desktop Entry]\nType=Link\nName=Site\nURL=" + site + "\n# mine\n", site.c_str(),
         SHORTCUT_FILE_NOT_OURS},
        {"the installer's link entry", true, link_entry, installers_entry, site.c_str(),
         SHORTCUT_FILE_REMOVED},
        {"the user's .url with the same URL", false, url_file,
         "[InternetShortcut]\r\nURL=" + site + "\r\n", site.c_str(), SHORTCUT_FILE_NOT_OURS},
        {"the installer's .url", false, url_file, installers_link, site.c_str(),
         SHORTCUT_FILE_REMOVED},
    };
    for (const auto& c : removals)
    {
        ASSERT_TRUE(velk_test::write_file(c.path, c.bytes)) << c.what;
        // The shortcut's name is the file name without folder and extension: ".../firefox.desktop"
        // gives "firefox". The call adds the extension for its kind again.
        const std::string name = c.path.substr(c.path.rfind('/') + 1);
        std::vector<SHORTCUT_FILE> files;
        ASSERT_EQ(remove_shortcut_files(c.menu, SHORTCUT_WEBLINK, c.target,
                                        name.substr(0, name.rfind('.')).c_str(), "", share.c_str(),
                                        "icon.png", &installation, {}, files),
                  0)
            << c.what;
        // A file that is kept is listed too, so the caller can tell the user about it.
        ASSERT_EQ(files.size(), 1u) << c.what;
        EXPECT_EQ(int(files[0].fate), c.fate) << c.what;
        EXPECT_EQ(exists(c.path), c.fate != SHORTCUT_FILE_REMOVED) << c.what;
        remove(c.path.c_str());
    }

    // Made anew: the installer's own files are replaced; the user's stay and the shortcut is not
    // made.
    for (bool menu_entry : {true, false})
    {
        SCOPED_TRACE(menu_entry ? "menu" : "desktop");
        const std::string path = menu_entry ? link_entry : url_file;
        const std::string written = menu_entry ? installers_entry : installers_link;
        ASSERT_EQ(made(menu_entry), 0);
        EXPECT_EQ(read_text(path), written);
        // The second call finds exactly the bytes it would write, which proves the file its own.
        EXPECT_EQ(made(menu_entry), 0) << "the same file again";
        ASSERT_TRUE(velk_test::write_file(path, "my notes\n"));
        // The notes have the right name but not the right content, so the call fails, and the next
        // line checks that nothing was written over them.
        EXPECT_EQ(made(menu_entry), EEXIST);
        EXPECT_EQ(read_text(path), "my notes\n");
        remove(path.c_str());
    }
    const std::string bin = velk_test::make_scratch_subdir("provable/Product/bin");
    FOLDER program;
    ASSERT_TRUE(program.set_from_path_string(bin.c_str()));
    const std::string app_entry = desktop + "/Product.desktop";
    // The target folder is bin, but the whole installation is passed as well, so an entry that
    // leads to another folder of it can still be recognised.
    auto make_app = [&](const char* target) {
        return create_desktop_shortcut(SHORTCUT_APPLICATION, target, nullptr, "Product", nullptr,
                                       nullptr, &program, &installation);
    };
    // The path "Product-other" begins with the text "Product", so a test for being inside the
    // installation must look for the separator after it. The last row has a fitting Exec line but
    // more than 70000 bytes, and a file of that size is not accepted as an entry.
    const struct
    {
        const char* what;
        std::string bytes;
        int result;
    } replacements[] = {
        {"an entry of an earlier version, into the installation",
         "[Desktop Entry]\nType=Application\nName=Product\nExec=" + inst + "/old/run\n", 0},
        {"the user's entry for another program",
         "[Desktop Entry]\nType=Application\nName=Product\nExec=/usr/bin/other\n", EEXIST},
        {"an entry whose Path only names a folder beside the installation",
         "[Desktop Entry]\nType=Application\nExec=x\nPath=" + inst + "-other\n", EEXIST},
        {"an entry into the installation, but longer than any entry",
         "[Desktop Entry]\nExec=" + inst + "/run\n" + std::string(70000, '#'), EEXIST},
    };
    for (const auto& c : replacements)
    {
        ASSERT_TRUE(velk_test::write_file(app_entry, c.bytes)) << c.what;
        EXPECT_EQ(make_app("run"), c.result) << c.what;
        if (c.result != 0)
        {
            // Compares the whole content, so a file that was cut short or partly written before
            // the refusal would show.
            EXPECT_EQ(read_text(app_entry), c.bytes) << c.what;
        }
        else
        {
            // The old entry led to old/run, the new one must lead to bin/run; finding just the
            // installation's path would not tell them apart.
            EXPECT_NE(read_text(app_entry).find("Exec=" + bin + "/run\n"), std::string::npos)
                << c.what;
        }
        remove(app_entry.c_str());
    }
    // A link planted at the entry's name is not written through, nor replaced.
    ASSERT_EQ(symlink((bin + "/run").c_str(), app_entry.c_str()), 0);
    // The link leads into the installation, which is enough for the clean-up to remove an earlier
    // link but not for a new entry to take its place. The program was never created in this test,
    // so writing through the link would have made a file there.
    EXPECT_EQ(make_app("run"), EEXIST);
    std::string held;
    // Reads the link itself, which shows that it is still a link and was not replaced by a regular
    // file.
    EXPECT_TRUE(host_read_link(app_entry.c_str(), held));
    remove(app_entry.c_str());
}

// An earlier installation's shortcuts removed with the arguments its log recorded, as an
// uninstaller does: both forms go, and what is gone already is no failure.
TEST_F(Shortcuts, RemovingWithTheLoggedArgumentsTakesEarlierFormsAndNothingLeftIsNoFailure)
{
    const std::string bin = velk_test::make_scratch_subdir("uninstalled/bin");
    ASSERT_TRUE(velk_test::write_file(bin + "/run", "program"));
    FOLDER target;
    ASSERT_TRUE(target.set_from_path_string(bin.c_str()));
    // The result is ignored, since an earlier test may have made the folder already.
    mkdir(menu.c_str(), 0700);
    ASSERT_EQ(symlink((bin + "/run").c_str(), (desktop + "/Old Demo").c_str()), 0);
    ASSERT_TRUE(velk_test::write_file(menu + "/Old Demo.desktop",
                                      "[Desktop Entry]\nType=Application\nName=Old Demo\nExec=\"" +
                                          bin + "/run\"\n"));
    // No installation is passed here, so the target folder and the program name alone have to
    // prove that both old forms are the installer's.
    EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Old Demo", nullptr,
                                      nullptr, &target),
              0);
    EXPECT_EQ(remove_os_menu_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Old Demo", "Games",
                                      nullptr, nullptr, &target),
              0);
    EXPECT_FALSE(exists(desktop + "/Old Demo"));
    EXPECT_FALSE(exists(menu + "/Old Demo.desktop"));
    // Removing the desktop link must not follow it to the program.
    EXPECT_TRUE(exists(bin + "/run"));
    // Again, and with the desktop folder deleted: nothing there, nothing to report.
    EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Old Demo", nullptr,
                                      nullptr, &target),
              0);
    // Points to a folder that was never created; a missing folder is treated like a missing file
    // and gives 0.
    setenv("XDG_DESKTOP_DIR", (velk_test::scratch_dir() + "/deleted/Desktop").c_str(), 1);
    EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Old Demo", nullptr,
                                      nullptr, &target),
              0);
    setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    // A file of the user's at the entry's name stays, and the caller hears of it.
    ASSERT_TRUE(velk_test::write_file(desktop + "/Old-Demo.desktop", "mine"));
    // Unlike the missing file above, a file that is there but not the installer's is reported, so
    // the caller can tell "gone" from "left alone".
    EXPECT_EQ(remove_desktop_shortcut(SHORTCUT_APPLICATION, "run", nullptr, "Old Demo", nullptr,
                                      nullptr, &target),
              EEXIST);
    EXPECT_TRUE(exists(desktop + "/Old-Demo.desktop"));
    remove((desktop + "/Old-Demo.desktop").c_str());
}

// What desktop-file-validate says about the file: empty when it finds nothing wrong.
static bool validate_entry(const std::string& path, std::string& complaint)
{
    std::string out = velk_test::scratch_dir() + "/validate.txt";
    // The path stands in single quotes for the shell, so it must not contain one itself. Error
    // output goes into the same file, so that a failure to start the validator shows up in the
    // complaint.
    std::string command = "desktop-file-validate '" + path + "' > '" + out + "' 2>&1";
    int status = system(command.c_str());
    velk_test::read_file(out, complaint);
    // The validator can print a warning and still end with 0, so the output has to be empty as
    // well.
    return status == 0 && complaint.empty();
}

TEST_F(Shortcuts, EveryEntryPassesTheDesktopEntryValidator)
{
    // A missing validator makes the test fail and does not skip it, so the check cannot drop out
    // unnoticed.
    ASSERT_EQ(system("command -v desktop-file-validate > /dev/null 2>&1"), 0)
        << "desktop-file-validate is not installed (Debian package desktop-file-utils, which "
           "scripts/deps.sh installs): the entries cannot be validated";
    // Folders of this test's own, so that only its entries are judged.
    const std::string saved_desktop = desktop, saved_data = getenv("XDG_DATA_HOME");
    // The members are moved together with the variables, since the functions follow the variables
    // and the loop below reads the members.
    desktop = velk_test::make_scratch_subdir("validated/Desktop");
    menu = velk_test::make_scratch_subdir("validated/data") + "/applications";
    setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    setenv("XDG_DATA_HOME", (velk_test::scratch_dir() + "/validated/data").c_str(), 1);
    // The folder's name brings a space, a dollar sign, parentheses and a percent sign into Exec,
    // Path and Icon at once.
    std::string dir = velk_test::make_scratch_subdir("odd $dir (x86) 100%");
    ASSERT_TRUE(velk_test::write_file(dir + "/icon.png", "png"));
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    // Each name tries one way of spoiling an entry: spaces, quotes, a line break with a key after
    // it, field codes, a backslash. The last holds a single-byte accented letter, which is not
    // valid UTF-8 unless it is converted.
    const char* names[] = {"Plain",           "With space",    "Quote\"s and 'ticks'",
                           "Line\nExec=evil", "Percent %f %%", "back\\slash",
                           "Caf\xE9"};
    for (const char* name : names)
    {
        ASSERT_EQ(create_desktop_shortcut(SHORTCUT_APPLICATION, "run me", "terminal", name, &folder,
                                          "icon.png", &folder),
                  0)
            << name;
        // The program's name has a dollar sign, a backquote and a backslash, each of which needs
        // both layers of escaping in Exec.
        ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_APPLICATION, "run$`\\me", nullptr, name, "Games",
                                          &folder, "icon.png", &folder),
                  0)
            << name;
    }
    ASSERT_EQ(create_os_menu_shortcut(SHORTCUT_TEXTFILE, "read me.txt", nullptr, "Read", "Docs",
                                      nullptr, nullptr, &folder),
              0);
    ASSERT_EQ(create_desktop_shortcut(SHORTCUT_TEXTFILE, "read me.txt", nullptr, "Read", nullptr,
                                      nullptr, &folder),
              0);
    for (const std::string& where : {desktop, menu})
    {
        std::vector<std::string> files;
        ASSERT_TRUE(host_list_folder(where.c_str(), files));
        size_t entries = 0;
        for (const std::string& file : files)
        {
            // The length is tested first because size() - 8 is unsigned and would wrap for a
            // shorter name. Other files in the folder are not judged.
            if (file.size() < 8 || file.compare(file.size() - 8, 8, ".desktop") != 0)
                continue;
            ++entries;
            EXPECT_EQ(file.find(' '), std::string::npos) << file;
            std::string complaint;
            EXPECT_TRUE(validate_entry(where + "/" + file, complaint)) << file << ": " << complaint;
        }
        // Seven names and the text file make eight entries in each folder. Fewer would mean that
        // two names ended up as the same file, or that the loop found nothing to check.
        EXPECT_GE(entries, 8u) << where;
    }
    // The fixture reads these variables in SetUp, so the tests that follow depend on the old
    // values.
    setenv("XDG_DESKTOP_DIR", saved_desktop.c_str(), 1);
    setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
}

TEST_F(Shortcuts, DesktopFolderComesFromUserDirsWhenTheVariableIsUnset)
{
    std::string saved = desktop;
    // The variable would win over the configuration file, so it has to go before the file can be
    // tested.
    unsetenv("XDG_DESKTOP_DIR");
    std::string config = std::string(getenv("XDG_CONFIG_HOME"));
    // The folder must exist before the file can be written into it.
    velk_test::make_scratch_subdir("home/.config");
    ASSERT_TRUE(velk_test::write_file(config + "/user-dirs.dirs",
                                      "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"));
    char dir[4096];
    ASSERT_TRUE(host_get_desktop_dir(dir, sizeof dir));
    // The value in the file is quoted and starts with $HOME; the quotes are dropped, the variable
    // is replaced, and the comment line before it is passed over.
    EXPECT_EQ(std::string(dir), std::string(getenv("HOME")) + "/Bureau");
    unlink((config + "/user-dirs.dirs").c_str());
    ASSERT_TRUE(host_get_desktop_dir(dir, sizeof dir));
    // With neither the variable nor the file, the folder is Desktop in the home folder. Nothing
    // creates it in this test, as only the path is asked for.
    EXPECT_EQ(std::string(dir), std::string(getenv("HOME")) + "/Desktop");
    setenv("XDG_DESKTOP_DIR", saved.c_str(), 1);
}

TEST(Popups, StayOnStandardErrorWithoutADisplayEvenWhenSwitchedOff)
{
    set_popups_to_console(0);
    EXPECT_TRUE(are_popups_on_console()); // VELK_HEADLESS=1 and the dummy driver: no display
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(display_popup_dialog("Title", "Caf\xE9"), 0);
    // The message comes in the single-byte internal form and leaves as UTF-8: E9 becomes the two
    // bytes C3 A9. Title and text share one line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Title: Caf\xC3\xA9\n");
    // The switch outlives this test, so popups are sent to the console again for whatever runs
    // next.
    set_popups_to_console(1);
}
