// Folder roots, path grammar and texts, the stream form, file operations and listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "data_device.h"
#include "data_file.h"
#include "debug_stream.h"
#include "folder.h"
#include "ordinary_user.h"
#include "test_env.h"
#include "text_file.h"
#include "velk_error.h"

namespace {

// Resolves links so that an expected path compares equal to a resolved one. A path that does not
// exist is returned unchanged, which keeps a failed comparison readable.
std::string real(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// An unset variable reads as an empty text, since constructing a std::string from a null pointer
// is undefined.
std::string env(const char* name)
{
    return std::getenv(name) ? std::getenv(name) : "";
}

// A folder at a platform path (which must exist).
FOLDER at(const std::string& path)
{
    // EXPECT is used because the fatal ASSERT forms need a function that returns void. If the path
    // is not there, the folder stays where a new FOLDER starts, at "$APP".
    FOLDER folder;
    EXPECT_TRUE(folder.set_from_path_string(path.c_str())) << path;
    return folder;
}

std::string path_of(const FOLDER& folder)
{
    return folder.get_path_string();
}

// Runs one whole listing: start, fetch entries until none is left, stop. The names are copied out
// because the same entry is filled again on each round, and they are not sorted here, so comparing
// the result also checks the order of the listing itself.
std::vector<std::string> list_names(FOLDER& folder, const char* filter, INT_U8 hidden,
                                    FOLDER_FILTER_TYPE type, INT_U8 filter_folders)
{
    std::vector<std::string> names;
    void* list = folder.start_contents_list(filter, hidden, type, filter_folders);
    EXPECT_NE(list, nullptr);
    FOLDER_CONTENT_ENTRY entry;
    while (list && FOLDER::get_contents_list_entry(list, entry))
        names.push_back(entry.name);
    FOLDER::stop_contents_list(list);
    return names;
}

// A fresh tree below the scratch folder: base/a/b, base/c and a file base/f.
class FolderTree : public ::testing::Test
{
protected:
    std::string base;
    FOLDER base_folder;

    void SetUp() override
    {
        // The suite and test names become part of the path, so each test gets a tree of its own
        // and may rename or delete in it freely.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = real(velk_test::make_scratch_subdir(std::string("tree/") + info->test_suite_name() +
                                                   "_" + info->name()));
        // make_scratch_subdir wants a path relative to the scratch folder, so that prefix and its
        // slash are cut off. As base went through real(), this relies on scratch_dir() being free
        // of links itself.
        velk_test::make_scratch_subdir(base.substr(velk_test::scratch_dir().size() + 1) + "/a/b");
        mkdir((base + "/c").c_str(), 0700);
        // Several tests count on these four bytes, for instance as the size 4 in
        // FileSettingsAndPermissions.
        ASSERT_TRUE(velk_test::write_file(base + "/f", "file"));
        base_folder = at(base);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Roots

TEST(FolderRoots, AppIsTheExecutableFolderAndBaseIsTheSame)
{
    // A FOLDER made without arguments starts at "$APP"; many tests below use FOLDER() as the value
    // to compare with after a failure.
    FOLDER app, base("$BASE");
    EXPECT_EQ(path_of(app), real(std::string(VELK_BINARY_DIR) + "/tests"));
    EXPECT_TRUE(app == base);
}

TEST(FolderRoots, UserRootsResolveUnderTheXdgFolders)
{
    // The application name is the last level below each per-user home, so with an empty one the
    // expected paths below would mean nothing.
    std::string name = FOLDER::get_app_name();
    ASSERT_FALSE(name.empty());
    struct Case
    {
        const char* root;
        std::string expected;
    } cases[] = {
        {"$USERDATA", env("XDG_DATA_HOME") + "/" + name},
        {"$USERAPP", env("XDG_DATA_HOME") + "/" + name + "/bin"},
        {"$USERPREFS", env("XDG_CONFIG_HOME") + "/" + name},
        {"$USERSAVES", env("XDG_STATE_HOME") + "/" + name},
    };
    for (const Case& c : cases)
    {
        FOLDER folder;
        EXPECT_EQ(folder.set(c.root, 0, nullptr, 1), 1) << c.root;
        EXPECT_EQ(path_of(folder), real(c.expected)) << c.root;
        // Root names are matched without regard to case.
        std::string lower = c.root;
        // Only the root name is lowered, and it must lead to the same directory. Custom roots
        // differ: they match by exact case, as CustomPathsMatchExactly shows.
        for (char& ch : lower)
            ch = static_cast<char>(tolower(ch));
        FOLDER again(lower.c_str());
        EXPECT_TRUE(again == folder) << lower;
    }
}

TEST(FolderRoots, SystemDataIsTheFirstExistingDataDir)
{
    // The folder is made beforehand because the root is asked for without creating anything.
    std::string dir =
        velk_test::make_scratch_subdir(std::string("share/") + FOLDER::get_app_name());
    FOLDER folder;
    EXPECT_EQ(folder.set("$SYSDATA", 0, nullptr, 0, 1), 1);
    EXPECT_EQ(path_of(folder), real(dir));
}

TEST(FolderRoots, MissingRootWithoutFallbackEndsAtApp)
{
    // Starting away from "$APP" lets the comparison below show that the failed call moved the
    // folder there, not that it never moved.
    FOLDER folder("$USERDATA");
    // /opt/<name> does not exist on a test machine; without fallback the root fails.
    EXPECT_EQ(folder.set("$SYSAPP", 0, nullptr, 0, 1), 0);
    EXPECT_TRUE(folder == FOLDER());
    // Fallbacks allowed or not, a system folder never stands in the application folder: the
    // root fails (and the folder is left at "$APP", as for every root that fails).
    EXPECT_EQ(folder.set("$SYSAPP"), 0);
    EXPECT_TRUE(folder == FOLDER());
}

TEST(FolderRoots, UserFoldersThatCannotBeMadeFailWithTheirReason)
{
    // The data home lies below a file: nothing can make it, whoever runs the test.
    const std::string blocker = velk_test::make_scratch_subdir("blocked") + "/file";
    // A regular file stands where a folder level would be needed, so mkdir fails even for the
    // superuser, whom permissions would not stop.
    ASSERT_TRUE(velk_test::write_file(blocker, "x"));
    const std::string saved = env("XDG_DATA_HOME");
    // The variable belongs to the whole process, so it is restored at the end. Between the two
    // calls only EXPECT checks are used: an ASSERT would return early and leave later tests with
    // the blocked data home.
    setenv("XDG_DATA_HOME", (blocker + "/share").c_str(), 1);
    for (const char* root : {"$USERDATA", "$USERAPP", "$USERDATA/sub"})
    {
        SCOPED_TRACE(root);
        // The failure record outlives a single call, so it is emptied first and what is read below
        // belongs to this root.
        FOLDER::clear_last_failure();
        FOLDER folder;
        EXPECT_EQ(folder.set(root, 1, nullptr, 1), 0);
        EXPECT_TRUE(folder == FOLDER());
        // The level that could not be made, and the system's word for why.
        EXPECT_EQ(std::string(FOLDER::get_failed_path()), blocker);
        EXPECT_STREQ(FOLDER::get_failure_reason(), "File exists");
    }
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    FOLDER::clear_last_failure();
    EXPECT_STREQ(FOLDER::get_failed_path(), "");
    EXPECT_STREQ(FOLDER::get_failure_reason(), "");
}

TEST(FolderRoots, TempIsPrivatePerRunAndRemovable)
{
    FOLDER temp("$TEMP");
    std::string path = path_of(temp);
    ASSERT_STRNE(FOLDER::temp_path, "");
    EXPECT_EQ(path, FOLDER::temp_path);
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(path.rfind(real(env("TMPDIR")) + "/", 0), 0u) << path;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits; 0700 means that only the owner can list or enter the
    // folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The same folder for the whole run.
    FOLDER again("$TEMP");
    EXPECT_TRUE(again == temp);

    // A file inside makes sure that removal copes with a folder that is not empty.
    ASSERT_TRUE(velk_test::write_file(path + "/x", "x"));
    FOLDER::remove_temp_folder();
    EXPECT_STREQ(FOLDER::temp_path, "");
    EXPECT_NE(stat(path.c_str(), &st), 0);
    FOLDER::remove_temp_folder(); // a second call does nothing

    // After removal the root does not reuse its old path: the next use makes a folder under
    // another name.
    FOLDER fresh("$TEMP");
    EXPECT_NE(path_of(fresh), path);
}

TEST(FolderRoots, DataRootsBesideTheProgram)
{
    FOLDER app;
    // Only data itself steps down into data/. The fonts check walks a temporary copy, so data does
    // not end up one level too deep.
    FOLDER data = app;
    // The build puts data/fonts beside every test program (cmake/fonts.cmake).
    ASSERT_TRUE(data.move_down("data") && FOLDER(data).move_down("fonts"))
        << "no data/fonts folder beside the test program";
    FOLDER fonts = data;
    ASSERT_EQ(fonts.move_down("fonts"), 1);
    EXPECT_TRUE(FOLDER("$APPDATA") == data);
    EXPECT_TRUE(FOLDER("$INSTDATA") == data);
    EXPECT_TRUE(FOLDER("$FONTDATA") == fonts);
    char text[FOLDER::LOCATION_SIZE];
    // When several roots contain the folder, the closest is chosen: the text is "$FONTDATA", not
    // "$APPDATA/fonts".
    fonts.get(text);
    EXPECT_STREQ(text, "$FONTDATA");
    // With local_only the per-user roots stay inside the program's own folder.
    FOLDER prefs;
    EXPECT_EQ(prefs.set("$USERPREFS", 0, nullptr, 0, 0, 1), 1);
    EXPECT_TRUE(prefs == data);
}

TEST(FolderRoots, AlternativeIconPath)
{
    FOLDER icons("$USERDATA", 1);
    // The alternative icon path is shared by the whole process and is cleared again at the end, as
    // "$ICONDATA" would otherwise keep leading here in later tests.
    FOLDER::set_alt_icon_path(icons);
    EXPECT_TRUE(FOLDER("$ICONDATA") == icons);
    // Starts elsewhere, so that a match can only come from get_alt_icon_path filling it in.
    FOLDER out("$ROOT0");
    FOLDER::get_alt_icon_path(out);
    EXPECT_TRUE(out == icons);
    FOLDER::clear_alt_icon_path();
}

TEST(FolderRoots, VolumeRoots)
{
    ASSERT_GE(FOLDER::get_drive_count(), 1);
    FOLDER folder;
    EXPECT_STREQ(folder.get_drive_name(0), "/");
    // Volume numbers run from 0 to the count minus 1, so the count itself is the first number that
    // has no name.
    EXPECT_EQ(folder.get_drive_name(FOLDER::get_drive_count()), nullptr);
    EXPECT_EQ(folder.get_drive_type(0), 0);
    // A missing number or a letter in its place means volume 0, as do lower case and a trailing
    // slash.
    for (const char* root : {"$ROOT0", "$ROOT", "$ROOTX", "$root0/"})
    {
        FOLDER r;
        EXPECT_EQ(r.set(root), 1) << root;
        EXPECT_EQ(path_of(r), "/") << root;
    }
    FOLDER many;
    // A number beyond the last volume is not turned into volume 0. The call fails and the folder
    // goes to "$APP", like other roots that fail.
    EXPECT_EQ(many.set("$ROOT99"), 0);
    EXPECT_TRUE(many == FOLDER());
    EXPECT_EQ(many.change_to_drive(FOLDER::get_drive_count()), 0);
    EXPECT_TRUE(many == FOLDER());
}

TEST(FolderRoots, CustomPathsMatchExactly)
{
    FOLDER target("$USERDATA", 1);
    // Custom roots live in a table shared by all folders, which is why the test takes its entry
    // out again.
    FOLDER::add_custom_path("$Skin", target);
    FOLDER folder;
    EXPECT_EQ(folder.set("$Skin"), 1);
    EXPECT_TRUE(folder == target);
    EXPECT_TRUE(FOLDER::is_known_root("$Skin"));
    EXPECT_FALSE(FOLDER::is_known_root("$SKIN"));
    FOLDER::remove_custom_path("$Skin");
    EXPECT_FALSE(FOLDER::is_known_root("$Skin"));
}

TEST(FolderRootsDeathTest, UnknownRootInCodeIsFatal)
{
    // The call ends the process, so it runs in a child. The same kind of text read from a stream
    // record only fails the read; see DamagedRecordsFailSoftly.
    EXPECT_DEATH(
        {
            FOLDER folder;
            folder.set("$NOSUCHROOT/x");
        },
        "");
}

TEST(FolderRoots, AlternativeBasePathStandsInForApp)
{
    FOLDER other("$USERDATA", 1);
    // The replacement base applies to the whole process until clear_alt_base_path. While it
    // stands, "$APP" leads to the other folder for every FOLDER that is set.
    FOLDER::set_alt_base_path(other, "");
    FOLDER app("$APP");
    EXPECT_TRUE(app == other);
    // With an empty name the system folders are skipped: "$USERAPP" is the base folder itself.
    FOLDER user_app("$USERAPP");
    EXPECT_TRUE(user_app == other);
    FOLDER copy_out;
    // Filled with "x" first, so the empty text checked below proves that the call wrote to the
    // buffer.
    char name[8] = "x";
    FOLDER::get_alt_base_path(copy_out, name, sizeof(name));
    EXPECT_TRUE(copy_out == other);
    EXPECT_STREQ(name, "");
    FOLDER::clear_alt_base_path();
    EXPECT_EQ(path_of(FOLDER("$APP")), real(std::string(VELK_BINARY_DIR) + "/tests"));
}

TEST(FolderRoots, TraceOfTheRoots)
{
    // The base moves into the scratch folder first: the local "$TEMP" of the trace is made there.
    FOLDER base = at(real(velk_test::make_scratch_subdir("trace_base")));
    // The channel must be on before the base changes, because set_alt_base_path writes the trace
    // itself.
    default_path_trace.flags = DEBUG_WRITE_TO_CONSOLE;
    testing::internal::CaptureStdout();
    FOLDER::set_alt_base_path(base, FOLDER::get_app_name());
    std::string out = testing::internal::GetCapturedStdout();
    // Turned off before the base is cleared, so that the way back leaves no trace on the console.
    default_path_trace.flags = 0;
    FOLDER::clear_alt_base_path();

    EXPECT_EQ(out.rfind("\nBase Path Changed:\n\n", 0), 0u) << out;
    EXPECT_NE(out.find("$APP => " + path_of(base) + " (" + path_of(base) + ")\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("$ROOT0 => / (/)\n"), std::string::npos) << out;
    for (const char* root : {"$APPDATA =>", "$USERAPP =>", "$USERDATA =>", "$USERPREFS =>",
                             "$SYSAPP =>", "$SYSDATA =>", "$SYSPREFS =>", "$DATA =>", "$TEMP =>",
                             "$ROOT1 =>", "$ROOT2 =>", "$FONTDATA =>", "$ICONDATA =>"})
        EXPECT_NE(out.find(root), std::string::npos) << root;
    // The trace does not cover every root: "$USERSAVES" can be set but is not listed.
    EXPECT_EQ(out.find("$USERSAVES"), std::string::npos);
    // Nothing is written while the channel is off.
    testing::internal::CaptureStdout();
    FOLDER::write_default_path_trace();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---------------------------------------------------------------------------------------------
// Path grammar

TEST_F(FolderTree, PathGrammar)
{
    // A path that fails part of the way keeps the levels already walked, unlike a failing root,
    // which ends at "$APP". So "$HERE/a/missing/b" returns 0 but leaves the folder at base/a.
    // Repeated and trailing slashes add no levels.
    struct Case
    {
        const char* path;
        INT_U8 result;
        const char* ends_at; // relative to base, "" for base itself
    } cases[] = {
        {"$HERE", 1, ""},
        {"$HERE/a/../c", 1, "/c"},
        {"$HERE//a///b//", 1, "/a/b"},
        {"$HERE/a/..", 1, ""},
        {"$HERE/a/../", 1, ""},
        {"$HERE/a/missing/b", 0, "/a"}, // stops at the last level reached
        {"$HERE/f", 0, ""},             // a file is no folder
    };
    for (const Case& c : cases)
    {
        // The folder starts at "$APP", outside base, so each expected end point must have been
        // reached through "$HERE".
        FOLDER folder;
        EXPECT_EQ(folder.set(c.path, 0, &base_folder), c.result) << c.path;
        EXPECT_EQ(path_of(folder), base + c.ends_at) << c.path;
    }
}

TEST_F(FolderTree, RelativeAndPlainTexts)
{
    FOLDER folder = at(base + "/a/b");
    // A text that begins with ".." is walked from the folder's present place: from base/a/b two
    // levels up to base, then down into c.
    EXPECT_EQ(folder.set("../../c"), 1);
    EXPECT_EQ(path_of(folder), base + "/c");
    EXPECT_EQ(folder.set(".."), 1);
    EXPECT_EQ(path_of(folder), base);

    // These begin neither with a root nor with "..", so they are refused before any walk and the
    // folder goes to "$APP". Even "a" is refused, although base/a exists.
    for (const char* plain : {"x/y", "/usr/x", "a"})
    {
        FOLDER other = at(base);
        EXPECT_EQ(other.set(plain), 0) << plain;
        EXPECT_TRUE(other == FOLDER()) << plain;
    }
    FOLDER unchanged = at(base);
    // Null is the exception among the failing inputs: the folder stays where it was.
    EXPECT_EQ(unchanged.set(nullptr), 0);
    EXPECT_EQ(path_of(unchanged), base);
}

TEST_F(FolderTree, CreateMakesMissingLevels)
{
    FOLDER folder;
    // Neither level exists yet. The create argument applies to each missing level on the way, not
    // only to the last.
    EXPECT_EQ(folder.set("$HERE/new/deeper", 1, &base_folder), 1);
    EXPECT_EQ(path_of(folder), base + "/new/deeper");
}

TEST_F(FolderTree, WalkingFailsWithoutMoving)
{
    FOLDER folder = at(base);
    // move_down takes exactly one plain name. A file, a missing entry, null, ".." and a path of
    // two levels all return 0, and the single check after them shows that none moved the folder.
    EXPECT_EQ(folder.move_down("f"), 0);
    EXPECT_EQ(folder.move_down("missing"), 0);
    EXPECT_EQ(folder.move_down(nullptr), 0);
    EXPECT_EQ(folder.move_down(".."), 0);
    EXPECT_EQ(folder.move_down("a/b"), 0);
    EXPECT_EQ(path_of(folder), base);
    EXPECT_EQ(folder.move_down("a"), 1);
    EXPECT_STREQ(folder.get_directory_name(), "a");

    FOLDER root("$ROOT0");
    // The file system root has no parent, so the walk fails instead of staying there and reporting
    // success.
    EXPECT_EQ(root.move_up(), 0);
    EXPECT_EQ(path_of(root), "/");
}

TEST_F(FolderTree, CommandLineNames)
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Relative names on a command line count from the working directory. That belongs to the whole
    // process, so it is restored at the end.
    ASSERT_EQ(chdir(base.c_str()), 0);
    char leaf[64];
    FOLDER folder;
    // The result tells the two outcomes apart: 0 when the last part is not a folder, with the
    // folder set to the parent and the part copied to leaf, and 1 when the whole path is a folder.
    // The file need not exist, as here.
    EXPECT_EQ(folder.set_from_command_line("a/b/file.xml", leaf, sizeof(leaf)), 0);
    EXPECT_EQ(path_of(folder), base + "/a/b"); // the folder that holds the file
    EXPECT_STREQ(leaf, "file.xml");
    EXPECT_EQ(folder.set_from_command_line((base + "/c").c_str(), leaf, sizeof(leaf)), 1);
    EXPECT_EQ(path_of(folder), base + "/c");
    // Root texts are accepted besides platform paths, and a null leaf of size 0 is allowed when
    // the caller does not want the name.
    EXPECT_EQ(folder.set_from_command_line("$ROOT0/", nullptr, 0), 1);
    EXPECT_EQ(path_of(folder), "/");
    ASSERT_EQ(chdir(cwd), 0);
}

// ---------------------------------------------------------------------------------------------
// Path texts

TEST_F(FolderTree, RootRelativeTexts)
{
    char text[FOLDER::LOCATION_SIZE];
    FOLDER app;
    app.get(text);
    EXPECT_STREQ(text, "$APP");

    FOLDER data;
    ASSERT_EQ(data.set("$USERDATA/x/y", 1, nullptr, 1), 1);
    data.get(text);
    EXPECT_STREQ(text, "$USERDATA/x/y");

    // Outside every root: the first volume followed by the names.
    FOLDER outside = at(base + "/a/b");
    outside.get(text);
    // base already begins with a slash, so the text is simply "$ROOT0" followed by the whole path.
    // Reading it back gives the same folder, so no information is lost.
    EXPECT_EQ(std::string(text), "$ROOT0" + base + "/a/b");
    FOLDER back;
    EXPECT_EQ(back.set(text), 1);
    EXPECT_TRUE(back == outside);
}

TEST_F(FolderTree, HerePathsReadBack)
{
    // The form of the text depends on the route. The same folder gives plain "$HERE", a route that
    // goes only up ends without a slash, and one that ends by going down has a trailing slash.
    // From /a/b to /c the common parent is base: two levels up, then c, giving "$HERE/../../c/".
    struct Case
    {
        const char* from; // relative to base
        const char* to;
        const char* text;
    } cases[] = {
        {"/a", "/a", "$HERE"},  {"", "/a", "$HERE/a/"},           {"", "/a/b", "$HERE/a/b/"},
        {"/a", "", "$HERE/.."}, {"/a/b", "/c", "$HERE/../../c/"}, {"/a", "/c", "$HERE/../c/"},
    };
    for (const Case& c : cases)
    {
        FOLDER from = at(base + c.from), to = at(base + c.to);
        char text[FOLDER::LOCATION_SIZE];
        to.get(text, &from);
        EXPECT_STREQ(text, c.text) << c.from << " -> " << c.to;
        // The text has meaning only together with the folder it was made from, so the same from is
        // passed when reading it back.
        FOLDER back;
        EXPECT_EQ(back.set(text, 0, &from), 1) << text;
        EXPECT_TRUE(back == to) << text;
    }
}

TEST_F(FolderTree, PlatformPathTexts)
{
    // This only builds text: the entry "nothing" does not exist and the path is still returned.
    EXPECT_EQ(std::string(base_folder.get_path_string("nothing")), base + "/nothing");
    EXPECT_EQ(std::string(base_folder.get_platform_specfic_full_path()), base);
    FOLDER app;
    std::string above = path_of(app).substr(0, path_of(app).rfind('/'));
    // The doubled slash counts as one separator and ".." takes away the program's folder, which
    // leaves its parent plus "x". Nothing named x has to exist there.
    EXPECT_EQ(std::string(FOLDER::get_path_string_from_custom("$APP//../x")), above + "/x");
    EXPECT_EQ(std::string(FOLDER::get_path_string_from_custom("$APP", "y")), path_of(app) + "/y");
    // set_from_path_string: a file gives its folder; nothing there leaves the folder alone.
    FOLDER folder = at(base + "/f");
    EXPECT_EQ(path_of(folder), base);
    EXPECT_EQ(folder.set_from_path_string((base + "/missing").c_str()), 0);
    EXPECT_EQ(path_of(folder), base);
}

TEST_F(FolderTree, EqualityComparesTheDirectoryNotTheText)
{
    ASSERT_EQ(symlink((base + "/a").c_str(), (base + "/link").c_str()), 0);
    FOLDER through_link = base_folder, direct = base_folder;
    ASSERT_EQ(through_link.move_down("link"), 1); // a link to a folder is followed
    ASSERT_EQ(direct.move_down("a"), 1);
    // The two texts differ because the walk keeps the name of the link, while the comparison still
    // finds one directory.
    EXPECT_NE(path_of(through_link), path_of(direct));
    EXPECT_TRUE(through_link == direct);
    FOLDER other = at(base + "/c");
    EXPECT_FALSE(other == direct);
}

// ---------------------------------------------------------------------------------------------
// Stream form

TEST(FolderStream, AppIsStoredAsItsRootText)
{
    FOLDER app;
    MEMORY_DATA_DEVICE device;
    ASSERT_TRUE(app.put_to_data_device(device));
    // The record has a fixed size: one id byte, here 0xFF for a text form, and 2048 bytes of text
    // filled up with zeros.
    ASSERT_EQ(device.get_length(), 2049);
    const INT_U8* bytes = device.get_data();
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 1)), "$APP");
    // Byte 0 is the id, bytes 1 to 4 hold "$APP" and byte 5 its terminator. The rest from 6 on
    // must be zero, so that no leftover memory gets into a saved stream.
    for (int i = 6; i < 2049; ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    FOLDER read_back("$ROOT0");
    // Writing left the position at the end of the record, so it is set back before reading.
    device.set_pos(0, 0);
    EXPECT_TRUE(read_back.get_from_data_device(device));
    EXPECT_TRUE(read_back == app);
}

TEST(FolderStream, RoundTripBelowARoot)
{
    FOLDER data;
    ASSERT_EQ(data.set("$USERDATA/stream/inner", 1, nullptr, 1), 1);
    MEMORY_DATA_DEVICE device;
    ASSERT_TRUE(data.put_to_data_device(device));
    device.set_pos(0, 0);
    FOLDER read_back;
    ASSERT_TRUE(read_back.get_from_data_device(device));
    EXPECT_TRUE(read_back == data);
}

TEST(FolderStream, DamagedRecordsFailSoftly)
{
    // Builds a full record of 2049 bytes. Zeros behind the text terminate it; a fill of 2048
    // overwrites the whole text area with 'a', which leaves no terminator anywhere.
    auto record = [](INT_U8 id, const std::string& text, size_t fill) {
        std::vector<INT_U8> bytes(2049, 0);
        bytes[0] = id;
        memcpy(bytes.data() + 1, text.data(), text.size());
        if (fill)
            memset(bytes.data() + 1, 'a', fill);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<INT_U8> bytes;
        bool result;
        bool at_app; // else the folder stays at (or walks only to) the first volume's root
    } cases[] = {
        {"no terminator", record(0xFF, "", 2048), false, true},
        {"unknown root", record(0xFF, "$NOSUCHROOT/x", 0), false, true},
        {"no root", record(0xFF, "relative/x", 0), false, true},
        {"short record", std::vector<INT_U8>(100, 0xFF), false, false},
        {"empty", std::vector<INT_U8>(), false, false},
        {"foreign raw location", record(17, "/Volumes/x", 0), true, true},
        {"vanished folder", record(0xFF, "$ROOT0/no/such/folder/here", 0), true, false},
    };
    for (const Case& c : cases)
    {
        MEMORY_DATA_DEVICE device(c.bytes.data(), static_cast<INT_S32>(c.bytes.size()));
        // Starts at "/" so that the two outcomes can be told apart: records that send the folder
        // to "$APP", and those that leave it untouched or walk only as far as the root.
        FOLDER folder("$ROOT0");
        // A foreign id and a folder that has vanished are not damage. The read succeeds and the
        // stream stays usable, so data after the record can still be read. For the others the
        // device's failed flag must go up together with the false result.
        EXPECT_EQ(folder.get_from_data_device(device), c.result) << c.what;
        EXPECT_EQ(device.failed, !c.result) << c.what;
        if (c.at_app)
        {
            EXPECT_TRUE(folder == FOLDER()) << c.what;
        }
        else
        {
            EXPECT_EQ(path_of(folder), "/") << c.what;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Listings

TEST_F(FolderTree, ListingsAreSortedAndFiltered)
{
    // The set covers both cases of an extension, another extension and a hidden name. The folder
    // dir.png, made below, matches the filter by name and zdir does not.
    for (const char* name : {"b.PNG", "a.png", "x.txt", ".hidden"})
        ASSERT_TRUE(velk_test::write_file(base + "/c/" + name, "1"));
    mkdir((base + "/c/zdir").c_str(), 0700);
    mkdir((base + "/c/dir.png").c_str(), 0700);
    FOLDER c = at(base + "/c");

    using V = std::vector<std::string>;
    EXPECT_EQ(list_names(c, nullptr, 0, FOLDER_FILTER_ENDS_WITH, 0),
              (V{"a.png", "b.PNG", "dir.png", "x.txt", "zdir"}));
    EXPECT_EQ(list_names(c, nullptr, 1, FOLDER_FILTER_ENDS_WITH, 0),
              (V{".hidden", "a.png", "b.PNG", "dir.png", "x.txt", "zdir"}));
    // Folders pass the name filter unless filter-folders is set.
    EXPECT_EQ(list_names(c, ".png", 0, FOLDER_FILTER_ENDS_WITH_NOCASE, 0),
              (V{"a.png", "b.PNG", "dir.png", "zdir"}));
    // Now the folders are filtered too: zdir drops out and dir.png stays because its own name
    // matches.
    EXPECT_EQ(list_names(c, ".png", 0, FOLDER_FILTER_ENDS_WITH_NOCASE, 1),
              (V{"a.png", "b.PNG", "dir.png"}));

    // Each pair of types differs only in case handling: "B" finds nothing at the start of a name
    // until case is ignored, then b.PNG. The value 42 is not a known type and acts like
    // FOLDER_FILTER_ENDS_WITH.
    struct Case
    {
        const char* filter;
        FOLDER_FILTER_TYPE type;
        V expected;
    } cases[] = {
        {".png", FOLDER_FILTER_ENDS_WITH, {"a.png", "dir.png"}},
        {"B", FOLDER_FILTER_BEGINS_WITH, {}},
        {"B", FOLDER_FILTER_BEGINS_WITH_NOCASE, {"b.PNG"}},
        {"PN", FOLDER_FILTER_CONTAINS, {"b.PNG"}},
        {"pn", FOLDER_FILTER_CONTAINS_NOCASE, {"a.png", "b.PNG", "dir.png"}},
        {"x.txt", FOLDER_FILTER_EQUALS, {"x.txt"}},
        {"X.TXT", FOLDER_FILTER_EQUALS_NOCASE, {"x.txt"}},
        {".png", static_cast<FOLDER_FILTER_TYPE>(42), {"a.png", "dir.png"}},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(list_names(c, k.filter, 0, k.type, 1), k.expected) << k.filter << " " << k.type;
    }

    FOLDER missing = at(base);
    // rmdir works only on empty folders, so b has to go before a.
    ASSERT_EQ(rmdir((base + "/a/b").c_str()), 0);
    // The FOLDER is taken while the directory still exists. Once that is removed the object
    // remains, but a listing cannot start and returns null.
    FOLDER gone = at(base + "/a");
    ASSERT_EQ(rmdir((base + "/a").c_str()), 0);
    EXPECT_EQ(gone.start_contents_list(nullptr, 0, FOLDER_FILTER_ENDS_WITH, 0), nullptr);
}

TEST_F(FolderTree, ListingEntriesCarryTheirSettings)
{
    // 1536 is 1.5 times 1024, which gives the text "1.5 k" checked below.
    ASSERT_TRUE(velk_test::write_file(base + "/c/data.bin", std::string(1536, 'x')));
    FOLDER c = at(base + "/c");
    void* list = c.start_contents_list(nullptr, 0, FOLDER_FILTER_ENDS_WITH, 0);
    FOLDER_CONTENT_ENTRY entry;
    ASSERT_TRUE(FOLDER::get_contents_list_entry(list, entry));
    EXPECT_STREQ(entry.name, "data.bin");
    // The entry points at the very object that was listed, not at a copy, so c must outlive any
    // use of entry.folder.
    EXPECT_EQ(entry.folder, &c);
    EXPECT_EQ(entry.settings.size, 1536u);
    EXPECT_EQ(entry.settings.is_folder, 0);
    EXPECT_STREQ(entry.settings.get_size_string(), "1.5 k");
    EXPECT_FALSE(FOLDER::get_contents_list_entry(list, entry));
    FOLDER::stop_contents_list(list);
}

TEST_F(FolderTree, DirListsSplitFoldersAndFiles)
{
    for (const char* name : {"f2", "f1"})
        ASSERT_TRUE(velk_test::write_file(base + "/" + name, "12"));
    // Mode 0444 has no write bit, and this is what read_only reports for f1; f2 keeps its write
    // permission and reports 0.
    chmod((base + "/f1").c_str(), 0444);
    FOLDER_FILE_INFO* list = nullptr;
    INT_S32 count = 0;
    // Gives the folders alone, a and c. The next call keeps these two and adds the files f, f1 and
    // f2 behind them, so the count goes from 2 to 5 and the files start at index 2.
    base_folder.get_dir_list(1, 0, 0, list, count, nullptr, FOLDER_FILTER_ENDS_WITH, 1, 1);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0].name, "a");
    EXPECT_STREQ(list[1].name, "c");
    EXPECT_TRUE(list[0].is_folder);
    EXPECT_TRUE(list[0].folder == base_folder);
    // Files appended after the folders.
    base_folder.get_dir_list(0, 0, 1, list, count);
    ASSERT_EQ(count, 5);
    EXPECT_STREQ(list[2].name, "f");
    EXPECT_STREQ(list[3].name, "f1");
    EXPECT_EQ(list[3].read_only, 1);
    EXPECT_EQ(list[4].read_only, 0);
    EXPECT_EQ(list[4].size, 2u);
    // Takes the pointer by reference and resets it to null, so the released list cannot be reached
    // through it.
    FOLDER::free_list(list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(FolderTree, NamesCrossAsUtf8AndListAsLatin1WhenNotUtf8)
{
    // Three kinds of name on disk: valid UTF-8 whose character fits in one Latin-1 byte, a byte
    // that is not valid UTF-8, and valid UTF-8 beyond Latin-1.
    ASSERT_TRUE(velk_test::write_file(base + "/c/caf\xC3\xA9", "utf8"));
    ASSERT_TRUE(velk_test::write_file(base + "/c/x\xFF", "latin1"));
    ASSERT_TRUE(velk_test::write_file(base + "/c/\xE2\x82\xAC", "euro"));
    FOLDER c = at(base + "/c");
    std::vector<std::string> names = list_names(c, nullptr, 0, FOLDER_FILTER_ENDS_WITH, 0);
    ASSERT_EQ(names.size(), 3u);
    // U+00E9 fits in one byte and lists as \xE9, the invalid \xFF passes through as it is, and
    // U+20AC becomes a marked run of hex digits. The order matches the bytes on disk (0x63, 0x78,
    // 0xE2); sorted by internal text, the 0x01 marker would come first.
    EXPECT_EQ(names[0], "caf\xE9");
    EXPECT_EQ(names[1], "x\xFF");
    EXPECT_EQ(names[2], "\x01,20AC\x01");
    // Each listed name opens again.
    for (const std::string& name : names)
    {
        // Converted strictly, "x\xFF" would become x C3 BF, a name that is not in this folder. The
        // lookup therefore also has to find the name with the raw byte.
        EXPECT_TRUE(c.file_exists(name.c_str())) << name;
        DATA_FILE* file = c.open_data_file(name.c_str(), FILE_MODE_READ, 0);
        EXPECT_NE(file, nullptr) << name;
        FOLDER::close(file);
    }
    // A new name in the internal form is created as UTF-8.
    FILE* made = c.open_file("\x01,03B1\x01", "w");
    ASSERT_NE(made, nullptr);
    FOLDER::close_file(made);
    struct stat st;
    EXPECT_EQ(stat((base + "/c/\xCE\xB1").c_str(), &st), 0);
}

// ---------------------------------------------------------------------------------------------
// Files and file operations

TEST_F(FolderTree, DataAndTextFilesOpenAndClose)
{
    DATA_FILE* data = base_folder.open_data_file("d.bin", FILE_MODE_WRITE, -1);
    ASSERT_NE(data, nullptr);
    INT_U8 bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(data->write_data_block(bytes, 4), 4);
    // close takes the pointer by reference and sets it to null, for data files and text files
    // alike.
    FOLDER::close(data);
    EXPECT_EQ(data, nullptr);
    std::string content;
    ASSERT_TRUE(velk_test::read_file(base + "/d.bin", content));
    // Five bytes for four written: a zero byte leads the file. The length is given explicitly
    // because the literal starts with NUL and would otherwise count as empty.
    EXPECT_EQ(content, std::string("\0\1\2\3\4", 5));

    TEXT_FILE* text = base_folder.open_text_file("t.txt", FILE_MODE_WRITE);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(*text << "line\n");
    FOLDER::close(text);
    EXPECT_EQ(text, nullptr);
    text = base_folder.open_text_file("t.txt", FILE_MODE_READ);
    ASSERT_NE(text, nullptr);
    VELK_STRING line;
    EXPECT_TRUE(*text >> line);
    FOLDER::close(text);
    FOLDER::close(text); // a null pointer does nothing

    EXPECT_EQ(base_folder.open_data_file("missing", FILE_MODE_READ, 0), nullptr);
    EXPECT_EQ(base_folder.open_text_file("missing", FILE_MODE_READ), nullptr);
    // 3 is not one of the file modes, and an unknown mode is refused instead of being treated as
    // one of the known ones.
    EXPECT_EQ(base_folder.open_data_file("x", static_cast<FILE_MODE>(3), 0), nullptr);
    EXPECT_EQ(base_folder.open_file("missing", "rb"), nullptr);
    EXPECT_FALSE(base_folder.file_exists("missing"));
    EXPECT_TRUE(base_folder.file_exists("missing", 1));
    EXPECT_FALSE(base_folder.file_exists(nullptr));
}

// Names are judged after the conversion to UTF-8: a wide run may turn into ".", "/" or NUL.
TEST(FolderNameRules, NamesAreJudgedAsTheFileSystemSeesThem)
{
    // plain means one usable name, contained means a relative path that stays below its folder.
    // Neither implies the other: "bin/tools" is contained but not plain, and "$HOME" is plain but
    // would be read as a root at the start of a path.
    struct Case
    {
        const char* name;
        bool plain;
        bool contained;
    } cases[] = {
        {"file..txt", true, true},
        {"a..b", true, true},
        {"$HOME", true, false},        // a root at the start of a library path
        {"caf\xe9", true, true},       // Latin-1 in the internal form
        {"\x01,65E5\x01", true, true}, // a wide character
        {"bin/tools", false, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"a/b", false, true},
        {"/etc", false, false},
        {"a/", false, false},
        {"a//b", false, false},
        {"a/./b", false, false},
        {"a/../b", false, false},
        {"..\x01", false, false},             // an open marker vanishes
        {"\x01,002E,002E\x01", false, false}, // ".." spelt as wide characters
        {"..\x01,002F\x01"
         "evil",
         false, false},
        {"\x01,002F\x01", false, false}, // a "/" spelt as a wide character
        {"a\x01,002F\x01"
         "b",
         false, true},
        {"a\x01,0000\x01", false, false}, // a NUL that the conversion would drop
        {"..\x01/evil", false, false},
    };
    for (const Case& c : cases)
    {
        // The wide runs are what make this subtle. "..\x01,002F\x01evil" turns into "../evil" and
        // fails both checks, while "a\x01,002F\x01b" turns into "a/b", which is a proper path but
        // no longer a single name. A check on the unconverted text would see no slash in either.
        EXPECT_EQ(FOLDER::is_plain_name(c.name), c.plain) << c.name;
        EXPECT_EQ(FOLDER::is_contained_path(c.name), c.contained) << c.name;
    }
    EXPECT_FALSE(FOLDER::is_plain_name(nullptr));
    EXPECT_FALSE(FOLDER::is_contained_path(nullptr));
}

// Control characters are found as characters, in whatever form the internal text spells them.
TEST(FolderNameRules, ControlCharactersInAnyForm)
{
    // Control characters are U+0000 to U+001F, U+007F and U+0080 to U+009F, so \x85 counts and
    // \xa0, the first one past the range, does not. In a wide run one of them is enough:
    // "009F,00A0" is reported because of its first character.
    struct Case
    {
        const char* text;
        bool control;
    } cases[] = {
        {"plain name.txt", false},
        {"caf\xe9 \x01,65E5\x01", false}, // Latin-1 and a wide character
        {"\xa0nbsp", false},              // U+00A0 is printable
        {"a\tb", true},
        {"line\nbreak", true},
        {"cr\r", true},
        {"del\x7f", true},
        {"nel\x85", true},       // U+0085 as a Latin-1 byte
        {"\x01,000A\x01", true}, // a line feed spelt as a wide character
        {"x\x01,0085\x01", true},
        {"\x01,009F,00A0\x01", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLDER::has_control_character(c.text), c.control) << c.text;
    EXPECT_FALSE(FOLDER::has_control_character(nullptr));
}

TEST_F(FolderTree, NamesMayNotLeaveTheFolder)
{
    FOLDER a = at(base + "/a");
    EXPECT_EQ(a.open_file("../escape", "w"), nullptr);
    EXPECT_EQ(a.open_file("/tmp/escape", "w"), nullptr);
    // The target name is judged as well as the source name. Walked from a, "b/../../escape" would
    // land in base, which is why the next check looks for the file there.
    EXPECT_EQ(base_folder.copy("f", a, "b/../../escape"), 0);
    EXPECT_FALSE(base_folder.file_exists("escape"));
    // After conversion this is "../escape", the same climb as above in another spelling.
    EXPECT_EQ(a.open_file("..\x01,002F\x01"
                          "escape",
                          "w"),
              nullptr);
    EXPECT_FALSE(a.move_down("\x01,002E,002E\x01"));
    EXPECT_FALSE(base_folder.file_exists("escape"));
    // Names below the folder are fine.
    FILE* inner = a.open_file("b/inner", "w");
    // A path of several levels is accepted by open_file as long as it stays below the folder,
    // unlike in move_down, which takes single names only.
    EXPECT_NE(inner, nullptr);
    FOLDER::close_file(inner);
}

TEST_F(FolderTree, FileSettingsAndPermissions)
{
    FOLDER_FILE_SETTINGS settings;
    ASSERT_EQ(base_folder.set_file_permissions("f", 0640), 1);
    ASSERT_EQ(base_folder.get_file_settings("f", settings), 1);
    EXPECT_EQ(settings.mode, 0640);
    EXPECT_EQ(settings.size, 4u);
    EXPECT_EQ(settings.is_folder, 0);
    // A file past 4 GiB (sparse) keeps its size: a file list shows "5.0 G", not a cut value.
    if (::truncate((base + "/f").c_str(), off_t((INT_U64(5) << 30) + 1)) == 0)
    {
        ASSERT_EQ(base_folder.get_file_settings("f", settings), 1);
        // 5 << 30 is 5 GiB, more than 32 bits can hold; the extra byte would show rounding as
        // well. The block is skipped when the file system cannot make so large a file.
        EXPECT_EQ(settings.size, (INT_U64(5) << 30) + 1);
        EXPECT_STREQ(settings.get_size_string(), "5.0 G");
        // Back to four bytes, so the tree is as SetUp left it apart from the mode.
        ASSERT_EQ(::truncate((base + "/f").c_str(), 4), 0);
    }
    EXPECT_EQ(settings.hidden, 0);
    EXPECT_NE(std::string(settings.get_modtime_string()), "");
    // The time text goes into a line of a list, so it must not carry the newline that ctime and
    // asctime put at the end.
    EXPECT_EQ(std::string(settings.get_modtime_string()).find('\n'), std::string::npos);
    ASSERT_EQ(base_folder.get_file_settings("a", settings), 1);
    EXPECT_NE(settings.is_folder, 0);
    EXPECT_EQ(base_folder.get_file_settings("missing", settings), 0);

    // The error code is global and keeps its last value, so it is cleared first to show that this
    // very call sets it.
    set_error_code(0, nullptr);
    EXPECT_EQ(base_folder.set_file_permissions("missing", 0600), 0);
    EXPECT_NE(current_error_code, 0);
}

TEST(FolderFileSettings, SizeTexts)
{
    // A unit is left only when the size exceeds 1024 of it: 1024 is still "1024.0 b" and 1048576
    // still "1024.0 k", while one byte more gives "1.0 M".
    struct Case
    {
        INT_U64 size;
        const char* text;
    } cases[] = {{0, "0.0 b"},
                 {1024, "1024.0 b"},
                 {1536, "1.5 k"},
                 {1048576, "1024.0 k"},
                 {1048577, "1.0 M"},
                 {1073741825u, "1.0 G"},
                 {(INT_U64(5) << 30) + 1, "5.0 G"}};
    for (const Case& c : cases)
    {
        FOLDER_FILE_SETTINGS settings;
        settings.size = c.size;
        EXPECT_STREQ(settings.get_size_string(), c.text) << c.size;
    }
}

TEST_F(FolderTree, CopyFilesAndReplaceTargets)
{
    FOLDER c = at(base + "/c");
    // Without a third argument the copy keeps the name of its source; with one it takes that name,
    // and a file already there is replaced.
    ASSERT_EQ(base_folder.copy("f", c), 1);
    ASSERT_TRUE(velk_test::write_file(base + "/c/g", "old"));
    ASSERT_EQ(base_folder.copy("f", c, "g"), 1);
    std::string content;
    ASSERT_TRUE(velk_test::read_file(base + "/c/f", content));
    EXPECT_EQ(content, "file");
    ASSERT_TRUE(velk_test::read_file(base + "/c/g", content));
    EXPECT_EQ(content, "file");
    // Onto itself: nothing lost.
    EXPECT_EQ(base_folder.copy("f", base_folder), 1);
    ASSERT_TRUE(velk_test::read_file(base + "/f", content));
    EXPECT_EQ(content, "file");

    set_error_code(0, nullptr);
    EXPECT_EQ(base_folder.copy("missing", c), 0);
    EXPECT_NE(current_error_code, 0);
}

TEST_F(FolderTree, CopyFolderTreesKeepLinksAsLinks)
{
    std::string outside = base + "/outside";
    // Lies beside the tree that is copied, so its file secret could reach the copy only by
    // following the link.
    mkdir(outside.c_str(), 0700);
    ASSERT_TRUE(velk_test::write_file(outside + "/secret", "s"));
    ASSERT_TRUE(velk_test::write_file(base + "/a/b/leaf", "leaf"));
    ASSERT_EQ(symlink(outside.c_str(), (base + "/a/out").c_str()), 0);
    // A target entry of the same name is replaced.
    mkdir((base + "/c/a").c_str(), 0700);
    ASSERT_TRUE(velk_test::write_file(base + "/c/a/stale", "x"));

    FOLDER c = at(base + "/c");
    // The old c/a is replaced as a whole, not merged, which is why its file stale is gone
    // afterwards.
    ASSERT_EQ(base_folder.copy("a", c), 1);
    std::string content;
    ASSERT_TRUE(velk_test::read_file(base + "/c/a/b/leaf", content));
    EXPECT_EQ(content, "leaf");
    struct stat st;
    EXPECT_NE(stat((base + "/c/a/stale").c_str(), &st), 0);
    // lstat describes the link itself. With stat the link would be followed and look like an
    // ordinary folder.
    ASSERT_EQ(lstat((base + "/c/a/out").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A tree copied into itself would never end.
    FOLDER inner = at(base + "/a/b");
    EXPECT_EQ(base_folder.copy("a", inner), 0);
    // The refusal comes before anything is made, so not even an empty a/b/a is left.
    EXPECT_NE(stat((base + "/a/b/a").c_str(), &st), 0);
}

TEST_F(FolderTree, MoveFilesAndFolders)
{
    FOLDER c = at(base + "/c");
    // Moves and renames in one step.
    ASSERT_EQ(base_folder.move("f", c, "moved"), 1);
    EXPECT_FALSE(base_folder.file_exists("f"));
    EXPECT_TRUE(c.file_exists("moved"));
    ASSERT_EQ(base_folder.move("a", c), 1);
    EXPECT_TRUE(c.file_exists("a"));
    // Walks on a copy, since c is still needed at its own place.
    FOLDER moved = c;
    EXPECT_EQ(moved.move_down("a"), 1);
    EXPECT_EQ(moved.move_down("b"), 1);
    // Source and target are the same entry here, and the call reports success.
    EXPECT_EQ(c.move("moved", c), 1);
    EXPECT_EQ(base_folder.move("missing", c), 0);
}

TEST_F(FolderTree, RemovalNeverFollowsLinksOutOfTheTree)
{
    std::string outside = base + "/outside";
    mkdir(outside.c_str(), 0700);
    ASSERT_TRUE(velk_test::write_file(outside + "/keep", "k"));
    // Links to one outside folder stand in three places: deep inside a tree that is removed,
    // inside a folder that is emptied, and as the name that is removed directly. The file keep
    // shows after each removal whether the link was followed.
    ASSERT_EQ(symlink(outside.c_str(), (base + "/a/b/out").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (base + "/c/out").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (base + "/toplink").c_str()), 0);
    struct stat st;

    EXPECT_EQ(base_folder.remove_directory("a", 1), 1);
    EXPECT_NE(lstat((base + "/a").c_str(), &st), 0);
    EXPECT_EQ(stat((outside + "/keep").c_str(), &st), 0);

    // A named link to a folder: the link goes, its target stays whole.
    EXPECT_EQ(base_folder.remove_directory("toplink", 1), 1);
    EXPECT_NE(lstat((base + "/toplink").c_str(), &st), 0);
    EXPECT_EQ(stat((outside + "/keep").c_str(), &st), 0);

    // Unlike remove_directory this leaves the folder itself standing and takes only what is in it.
    EXPECT_EQ(base_folder.remove_directory_contents("c"), 1);
    EXPECT_EQ(stat((base + "/c").c_str(), &st), 0);
    EXPECT_NE(lstat((base + "/c/out").c_str(), &st), 0);
    EXPECT_EQ(stat((outside + "/keep").c_str(), &st), 0);
}

TEST_F(FolderTree, RemoveEntriesAndFolders)
{
    mkdir((base + "/ds").c_str(), 0700);
    ASSERT_TRUE(velk_test::write_file(base + "/ds/.DS_Store", ""));
    // The second argument 0 asks for the folder to be removed only if it is empty. A .DS_Store
    // file does not count as content, so ds still goes, whereas a holds the folder b and stays.
    EXPECT_EQ(base_folder.remove_directory("ds", 0), 1);
    EXPECT_EQ(base_folder.remove_directory("a", 0), 0); // not empty
    EXPECT_TRUE(base_folder.file_exists("a"));
    EXPECT_EQ(base_folder.remove_directory(nullptr, 1), 0);
    EXPECT_EQ(base_folder.remove_directory("missing", 1), 0);
    EXPECT_EQ(base_folder.remove("f"), 1);
    // Cleared so that the code read below comes from the second removal, whose file is already
    // gone.
    set_error_code(0, nullptr);
    EXPECT_EQ(base_folder.remove("f"), 0);
    EXPECT_NE(current_error_code, 0);
}

TEST_F(FolderTree, WritesIntoAReadOnlyFolderFail)
{
    // Permissions do not bind the superuser: as root the work runs as the unprivileged user, in
    // a folder of its own.
    ASSERT_EQ(chmod(velk_test::scratch_dir().c_str(), 0711), 0);
    ASSERT_EQ(chmod((velk_test::scratch_dir() + "/tree").c_str(), 0711), 0);
    ASSERT_EQ(chmod(base.c_str(), 01777), 0);
    ASSERT_EQ(chmod((base + "/f").c_str(), 0644), 0);
    const std::string locked = base + "/locked";
    const bool refused = velk_test::as_ordinary_user([&] {
        // The folder is made by the user who is then tested. As its owner with mode 0500 that user
        // can enter and read it, but not add entries.
        if (mkdir(locked.c_str(), 0500) != 0)
            return false;
        FOLDER target = at(locked);
        set_error_code(0, nullptr);
        const bool copy_refused = base_folder.copy("f", target) == 0 && current_error_code != 0;
        FILE* file = target.open_file("new", "w");
        const bool refused_all = copy_refused && file == nullptr && target.move_down("sub", 1) == 0;
        if (file)
            fclose(file);
        // Gives the owner write permission back, without which nothing added to the folder could
        // be taken out again.
        chmod(locked.c_str(), 0700);
        return refused_all;
    });
    EXPECT_TRUE(refused) << "a copy, a new file or a new folder went into a folder of mode 0500";
    struct stat info;
    EXPECT_NE(lstat((locked + "/f").c_str(), &info), 0);
    EXPECT_NE(lstat((locked + "/new").c_str(), &info), 0);
    EXPECT_NE(lstat((locked + "/sub").c_str(), &info), 0);
}

TEST_F(FolderTree, WritesBlockedByAnEntryFail)
{
    set_error_code(0, nullptr);
    EXPECT_EQ(base_folder.open_file("a", "w"), nullptr); // a folder stands there
    EXPECT_NE(current_error_code, 0);
    FOLDER folder = base_folder;
    // Creation does not replace a file that blocks the way. The walk stops at the last folder
    // reached, which is base.
    EXPECT_EQ(folder.set("$HERE/f/sub", 1, &base_folder), 0); // a file stands there
    EXPECT_EQ(path_of(folder), base);
    EXPECT_EQ(base_folder.move_down("f", 1), 0);
}

TEST_F(FolderTree, UniqueNames)
{
    char name[32];
    // A name has 8 characters before the suffix: 8 + 4 for ".tmp" + 1 for the terminator needs 13
    // bytes. With 12 the call fails instead of giving a shorter name.
    EXPECT_EQ(base_folder.get_unique_name(name, 12, ".tmp"), 0);
    ASSERT_EQ(base_folder.get_unique_name(name, 13, ".tmp"), 1);
    EXPECT_EQ(strlen(name), 12u);
    EXPECT_STREQ(name + 8, ".tmp");
    EXPECT_FALSE(base_folder.file_exists(name));
    // A taken name is skipped.
    ASSERT_TRUE(velk_test::write_file(base + "/" + name, ""));
    char second[32];
    ASSERT_EQ(base_folder.get_unique_name(second, 32, ".tmp"), 1);
    EXPECT_STRNE(second, name);
}

TEST(FolderWalk, ALinkIsNotEnteredWhenTheWalkMustStayInside)
{
    const std::string dir = velk_test::make_scratch_subdir("walk-links");
    const std::string outside = velk_test::make_scratch_subdir("walk-links-outside");
    ASSERT_EQ(symlink(outside.c_str(), (dir + "/linked").c_str()), 0);
    // Its target does not exist. A mkdir by way of the link's target would make outside/missing,
    // and the last check of the test looks for exactly that.
    ASSERT_EQ(symlink((outside + "/missing").c_str(), (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    FOLDER base;
    ASSERT_TRUE(base.set_from_path_string(dir.c_str()));
    const struct
    {
        const char* name;
        INT_U8 create;
        bool entered;
    } cases[] = {{"linked", 0, false},
                 {"linked", 1, false},
                 {"dangling", 1, false},
                 {"real", 0, true},
                 {"made", 1, true}};
    for (const auto& c : cases)
    {
        FOLDER walker = base;
        // The third argument 1 refuses links. An ordinary folder is still entered, and a missing
        // one is made when create is 1.
        EXPECT_EQ(walker.move_down(c.name, c.create, 1) != 0, c.entered) << c.name;
        FOLDER plain = base;
        // Without the refusal a link to a folder is entered as before.
        if (std::strcmp(c.name, "linked") == 0)
        {
            EXPECT_TRUE(plain.move_down(c.name, c.create));
        }
    }
    struct stat info;
    EXPECT_NE(stat((outside + "/missing").c_str(), &info), 0);
}

// A folder reached by a walk that refuses links stays reached from the walk's start: once a
// folder on the way is swapped for a link to another place, every write into it fails there
// instead of landing in the other place, and a replacement begun before the swap finishes in
// the folder it was begun in.
TEST(FolderWalk, WritesBelowARefusingWalkNeverFollowAFolderSwappedForALink)
{
    const std::string dir = velk_test::make_scratch_subdir("walk-swapped");
    const std::string outside = velk_test::make_scratch_subdir("walk-swapped-outside");
    // The other place has a folder b as well, so after the swap the old path text still leads to a
    // real folder. A write that went by that text would succeed there, and the checks could see
    // it.
    ASSERT_EQ(mkdir((outside + "/b").c_str(), 0755), 0);
    ASSERT_TRUE(velk_test::write_file(outside + "/b/kept", "outside"));
    struct stat info;
    ASSERT_EQ(stat((outside + "/b/kept").c_str(), &info), 0);
    // Remembered to show that the refused set_file_permissions call did not change the file of the
    // same name outside.
    const mode_t outside_mode = info.st_mode;
    FOLDER base;
    ASSERT_TRUE(base.set_from_path_string(dir.c_str()));
    FOLDER walker = base;
    ASSERT_TRUE(walker.move_down("a", 1, 1) && walker.move_down("b", 1, 1));
    ASSERT_TRUE(velk_test::write_file(dir + "/a/b/kept", "inside"));
    FOLDER copy = walker; // a copy keeps where the walk began

    // Begun before the swap, with its temporary file already in a/b; late, further down, is begun
    // after it. The two show that the place is fixed when the file is created, not at commit.
    FOLDER_REPLACEMENT begun(walker);
    FILE* stream = begun.create(".tmp");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(fputs("written", stream), 1);
    ASSERT_EQ(fclose(stream), 0);

    // From here on dir/a/b leads to outside/b, while the folder the walk reached lies at
    // dir/a-away/b.
    ASSERT_EQ(rename((dir + "/a").c_str(), (dir + "/a-away").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (dir + "/a").c_str()), 0);
    char name[FOLDER::NAME_SIZE];
    // Creating, changing a mode and removing all have to find the folder again from the start of
    // the walk. Each meets the link at a and fails, although "kept" exists at both places.
    EXPECT_EQ(copy.create_unique_file(name, sizeof(name), ".tmp"), nullptr);
    EXPECT_FALSE(copy.set_file_permissions("kept", 0600));
    EXPECT_FALSE(copy.remove("kept"));
    FOLDER_REPLACEMENT late(copy);
    EXPECT_EQ(late.create(".tmp"), nullptr);
    // The commit still works, and its file turns up under a-away with the mode asked for.
    EXPECT_TRUE(begun.commit("new", 0640));
    FOLDER entered = base;
    EXPECT_FALSE(entered.move_down("a", 1, 1));

    std::string bytes;
    EXPECT_TRUE(velk_test::read_file(dir + "/a-away/b/new", bytes) && bytes == "written");
    ASSERT_EQ(stat((dir + "/a-away/b/new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(velk_test::read_file(outside + "/b/kept", bytes) && bytes == "outside");
    ASSERT_EQ(stat((outside + "/b/kept").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode, outside_mode);
    EXPECT_NE(stat((outside + "/b/new").c_str(), &info), 0);
    // Looks for any entry besides kept, so a temporary file left outside under an unknown name
    // would be noticed too.
    EXPECT_EQ(std::vector<std::string>(), [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(outside + "/b"))
            if (entry.path().filename() != "kept")
                names.push_back(entry.path().filename().string());
        return names;
    }());
}

// Looks into a folder reached by a walk that refuses links go the same way as the writes: before
// the swap they see the folder the walk reached; once a folder on the way is a link to another
// place, they see nothing rather than that place's entries.
TEST(FolderWalk, LooksBelowARefusingWalkNeverFollowAFolderSwappedForALink)
{
    const std::string dir = velk_test::make_scratch_subdir("walk-swapped-looks");
    const std::string outside = velk_test::make_scratch_subdir("walk-swapped-looks-outside");
    ASSERT_EQ(mkdir((outside + "/b").c_str(), 0755), 0);
    // The two files named kept differ in size, 15 bytes outside and 6 inside, so a size tells
    // which of them was reached. The name elsewhere exists only outside.
    ASSERT_TRUE(velk_test::write_file(outside + "/b/kept", "outside, longer"));
    ASSERT_TRUE(velk_test::write_file(outside + "/b/elsewhere", ""));
    FOLDER walker;
    ASSERT_TRUE(walker.set_from_path_string(dir.c_str()));
    ASSERT_TRUE(walker.move_down("a", 1, 1) && walker.move_down("b", 1, 1));
    ASSERT_TRUE(velk_test::write_file(dir + "/a/b/kept", "inside"));
    ASSERT_EQ(symlink((outside + "/b/kept").c_str(), (dir + "/a/b/linked").c_str()), 0);

    // Gives each file as "name:size", so a comparison checks both at once. It reads through walker
    // as it stands at the time of the call and is used before and after the swap.
    auto listed = [&] {
        std::vector<std::string> names;
        FOLDER_FILE_INFO* list = nullptr;
        INT_S32 count = 0;
        walker.get_dir_list(0, 1, 0, list, count);
        for (INT_S32 i = 0; i < count && list; ++i)
            names.push_back(list[i].name + std::string(":") + std::to_string(list[i].size));
        FOLDER::free_list(list);
        return names;
    };
    FOLDER_FILE_SETTINGS settings;
    EXPECT_TRUE(walker.file_exists("kept"));
    EXPECT_FALSE(walker.file_exists("elsewhere"));
    ASSERT_TRUE(walker.get_file_settings("kept", settings));
    EXPECT_EQ(settings.size, 6u);
    // A link at the name itself is still described by what it leads to.
    ASSERT_TRUE(walker.get_file_settings("linked", settings));
    // Only the folders on the way must not be links. A link as the last name is followed, so it
    // has the 15 bytes of its target.
    EXPECT_EQ(settings.size, 15u);
    EXPECT_EQ(listed(), (std::vector<std::string>{"kept:6", "linked:15"}));

    ASSERT_EQ(rename((dir + "/a").c_str(), (dir + "/a-away").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (dir + "/a").c_str()), 0);
    EXPECT_FALSE(walker.file_exists("kept"));
    EXPECT_FALSE(walker.file_exists("elsewhere"));
    EXPECT_FALSE(walker.get_file_settings("kept", settings));
    // After the swap the listing is empty, neither the old names nor those of the other place.
    EXPECT_EQ(listed(), std::vector<std::string>());
    // A walk that follows links, set anew, sees the other place as before.
    FOLDER plain;
    // set_from_path_string does not refuse links, so it reaches outside/b through a. This shows
    // that the empty answers above come from the way walker was walked, not from a missing folder.
    ASSERT_TRUE(plain.set_from_path_string((dir + "/a/b").c_str()));
    EXPECT_TRUE(plain.file_exists("elsewhere"));
}

namespace {

// The names in a folder of the file system, sorted.
std::vector<std::string> names_in(const std::string& path)
{
    // The iterator gives no particular order, so the names are sorted for comparison. Hidden names
    // are included, which means temporary files count too.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the file system under path makes files without a name (O_TMPFILE).
bool makes_unnamed_files(const std::string& path)
{
    // O_TMPFILE takes the folder's path and makes a file without an entry in it, so closing the
    // descriptor already removes it. Where the file system does not support this, open fails and
    // the tests expect a named temporary file instead.
    const int fd = open(path.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

} // namespace

// A folder kept open is the folder the walk reached, for good: once a folder on the way is
// swapped for a link, its files still go to the folder the walk admitted (wherever that now
// lies), never to the place the link leads to, and a copy of the folder shares the kept handle.
TEST(FolderWalk, AKeptFolderTakesItsFilesWhereTheWalkReachedItWhateverItsPathLeadsToLater)
{
    const std::string dir = velk_test::make_scratch_subdir("walk-kept");
    const std::string outside = velk_test::make_scratch_subdir("walk-kept-outside");
    ASSERT_EQ(mkdir((outside + "/b").c_str(), 0755), 0);
    FOLDER walker = at(dir);
    ASSERT_TRUE(walker.move_down("a", 1, 1) && walker.move_down("b", 1, 1));
    // Must come before the swap, since it holds on to the folder reached at this moment. Without
    // it the writes below would fail, as in
    // WritesBelowARefusingWalkNeverFollowAFolderSwappedForALink.
    ASSERT_TRUE(walker.keep_open());
    FOLDER copy = walker;

    // The kept folder only changes its path by this, not its identity, so the handle still leads
    // to it under a-away.
    ASSERT_EQ(rename((dir + "/a").c_str(), (dir + "/a-away").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (dir + "/a").c_str()), 0);
    {
        FOLDER_REPLACEMENT replacement(copy);
        ASSERT_TRUE(replacement.open_new(".tmp"));
        // 7 is the length of "written"; no terminator goes into the file.
        ASSERT_TRUE(replacement.write("written", 7));
        EXPECT_TRUE(replacement.commit("new", 0640));
    }
    EXPECT_TRUE(copy.file_exists("new"));
    // Goes through the kept handle as well: the file was committed with 0640 and ends with 0600.
    EXPECT_TRUE(copy.set_file_permissions("new", 0600));

    std::string bytes;
    EXPECT_TRUE(velk_test::read_file(dir + "/a-away/b/new", bytes) && bytes == "written");
    struct stat info;
    ASSERT_EQ(stat((dir + "/a-away/b/new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(names_in(outside + "/b"), std::vector<std::string>());
    // Walked again, the folder refuses the link as before: the kept handle went with the move.
    FOLDER again = walker;
    // Moving drops the handle, so the next step is checked from the start of the walk again and
    // meets the link at a.
    ASSERT_TRUE(again.move_up());
    EXPECT_FALSE(again.move_down("b", 0, 1));
}

// At most KEPT_OPEN_LIMIT folders are kept open; the next is refused and its files are written
// as before, its folder opened for each.
TEST(FolderWalk, KeptFoldersAreBoundedAndTheNextOneWorksWithoutBeingKept)
{
    const std::string dir = velk_test::make_scratch_subdir("walk-kept-many");
    std::vector<FOLDER> kept;
    for (int i = 0; i < FOLDER::KEPT_OPEN_LIMIT; ++i)
    {
        FOLDER folder = at(dir);
        ASSERT_TRUE(folder.move_down(("d" + std::to_string(i)).c_str(), 1, 1));
        ASSERT_TRUE(folder.keep_open()) << i;
        // The copy in the vector keeps the handle open after the local folder of this round is
        // gone. Without the vector each handle would be let go at once and the limit would never
        // be reached.
        kept.push_back(folder);
    }
    FOLDER last = at(dir);
    ASSERT_TRUE(last.move_down("last", 1, 1));
    // Being refused is no failure of the folder itself: the replacement below still writes and
    // commits its file there.
    EXPECT_FALSE(last.keep_open());
    FOLDER_REPLACEMENT replacement(last);
    ASSERT_TRUE(replacement.open_new(".tmp"));
    ASSERT_TRUE(replacement.write("x", 1));
    EXPECT_TRUE(replacement.commit("file"));
    EXPECT_TRUE(last.file_exists("file"));
    // Once one is let go, another can be kept.
    kept.pop_back();
    EXPECT_TRUE(last.keep_open());
}

// A new file written through open_new has no name in its folder until commit, where the file
// system makes such files: a run killed while writing leaves nothing there. It then takes a free
// name directly, and replaces what stands at a taken one (a file, a planted link, which is not
// written through) as a temporary file would.
TEST(FolderReplacementTest, ANewFileHasNoNameUntilCommitAndThenReplacesWhatStandsThere)
{
    const std::string dir = velk_test::make_scratch_subdir("replacement-new");
    const std::string outside = velk_test::make_scratch_subdir("replacement-new-outside");
    ASSERT_TRUE(velk_test::write_file(outside + "/precious", "keep me"));
    ASSERT_TRUE(velk_test::write_file(dir + "/taken", "old"));
    ASSERT_EQ(symlink((outside + "/precious").c_str(), (dir + "/linked").c_str()), 0);
    FOLDER folder = at(dir);
    // Asked once for this file system, because it decides what the folder shows while a file is
    // being written.
    const bool unnamed = makes_unnamed_files(dir);
    const struct
    {
        const char* name;
        // -1 asks for no particular mode, so the mode is not checked for that case.
        INT_S32 mode;
    } cases[] = {{"free", 0751}, {"taken", 0640}, {"linked", -1}};
    for (const auto& c : cases)
    {
        // The comparison needs a fresh list on each round, as every commit may add a name.
        const std::vector<std::string> before = names_in(dir);
        FOLDER_REPLACEMENT replacement(folder);
        ASSERT_TRUE(replacement.open_new(".part")) << c.name;
        ASSERT_TRUE(replacement.write(c.name, std::strlen(c.name)));
        // Brings the written bytes out to the file, so the folder is examined at a point where a
        // temporary file would exist if one were used.
        ASSERT_TRUE(replacement.flush());
        // Without a name the folder looks exactly as before. Otherwise there is one entry more,
        // the temporary file, which commit has to turn into the final name.
        if (unnamed)
        {
            EXPECT_EQ(names_in(dir), before) << c.name;
        }
        else
        {
            EXPECT_EQ(names_in(dir).size(), before.size() + 1) << c.name;
        }
        EXPECT_TRUE(replacement.commit(c.name, c.mode)) << c.name;
        std::string bytes;
        EXPECT_TRUE(velk_test::read_file(dir + "/" + c.name, bytes) && bytes == c.name);
        struct stat info;
        // lstat does not follow links, so for "linked" the check for a regular file proves that
        // the link itself was replaced and not written through.
        ASSERT_EQ(lstat((dir + "/" + c.name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
        if (c.mode >= 0)
        {
            EXPECT_EQ(info.st_mode & 07777, mode_t(c.mode)) << c.name;
        }
    }
    // The three final names and nothing else: no file ending in .part is left over from a round.
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"free", "linked", "taken"}));
    std::string bytes;
    EXPECT_TRUE(velk_test::read_file(outside + "/precious", bytes) && bytes == "keep me");

    // Discarded, or never committed, the file leaves nothing.
    {
        // Leaves the scope without a commit, so the destructor has to discard the file together
        // with the bytes already written.
        FOLDER_REPLACEMENT replacement(folder);
        ASSERT_TRUE(replacement.open_new(".part"));
        ASSERT_TRUE(replacement.write("lost", 4));
    }
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"free", "linked", "taken"}));
}
