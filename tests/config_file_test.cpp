// CONFIG_FILE: both ways of working, the file format's edge cases, errors and safe replacement.
#include "config_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "name_planter.h"
#include "small_disk.h"
#include "test_env.h"
#include "velk_error.h"

namespace {

using velk_test::make_scratch_subdir;
using velk_test::read_file;
using velk_test::write_file;

// Runs each check on CONFIG_FILE twice, cached and streaming, with the bool parameter passed on to
// its constructor. Every test gets a scratch folder; put and contents handle the raw bytes of
// test.cfg there, while read and write go through CONFIG_FILE, so one side can check the other.
// Where the two ways differ on purpose, the tests branch on cached(). Errors arrive in the globals
// current_error_code and current_arg_string, which have to be looked at before the next call
// changes them.
class ConfigFileTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        // A parameterised test is named like "ReadsTheFormat/Cached", and the slash would be taken
        // for a folder level. Replacing it gives "ReadsTheFormat_Cached", so the two ways also get
        // separate folders.
        for (char& c : name)
            if (c == '/')
                c = '_';
        dir = make_scratch_subdir(name);
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    }
    bool cached() const { return GetParam(); }
    std::string file_path() const { return dir + "/test.cfg"; }
    // Replaces the whole file. A failed ASSERT in here leaves only put itself; the calling test
    // goes on, with the failure recorded.
    void put(const std::string& text) { ASSERT_TRUE(write_file(file_path(), text)); }
    std::string contents() const
    {
        std::string text;
        read_file(file_path(), text);
        return text;
    }
    // A fresh settings object each time, so that the cached way loads the file again.
    bool read(const char* key, std::string& value)
    {
        CONFIG_FILE config("test.cfg", cached());
        // Starts as an empty string, so that value can be filled from it even when the read fails.
        char buf[CONFIG_FILE::VALUE_SZ] = "";
        bool ok = config.read(folder, key, buf);
        value = buf;
        return ok;
    }
    bool write(const char* key, const char* value)
    {
        CONFIG_FILE config("test.cfg", cached());
        return config.write(folder, key, value);
    }
    std::string dir;
    FOLDER folder;
};

// An entry is a key line followed by a value line. Leading blanks are dropped from both, trailing
// ones are kept, so "name " and "name" are different keys. A "#" starts a comment only in the
// first column of a line where a key is expected: as a value line, or after blanks, it is ordinary
// text. An empty line before a key is skipped, but after a key it is that key's empty value.
TEST_P(ConfigFileTest, ReadsTheFormat)
{
    const struct
    {
        const char* text;
        const char* key;
        const char* value; // null: not found (256)
    } cases[] = {
        {"# sound\nvolume\n  7\n", "volume", "7"},
        {"\n\n#c\nvolume\n\t 7 \n", "volume", "7 "},
        {"  name \nx\n", "name ", "x"},
        {"  name \nx\n", "name", nullptr},
        {"a\n#not a comment\n", "a", "#not a comment"},
        {"a\n\nb\n2\n", "a", ""},
        {"a\n\nb\n2\n", "b", "2"},
        {"Key\n1\n", "key", nullptr}, // keys are case-sensitive
        {"  # after blanks\nv\n", "# after blanks", "v"},
        {"k\r\nv\r\n", "k", "v"},
        {"\xEF\xBB\xBFk\xC3\xA9\n\xCE\xB1\n", "k\xE9", "\x01,03B1\x01"},
        {"\xFF\xFEk\0\n\0v\0\n\0", "k", "v"},
    };
    for (const auto& c : cases)
    {
        // The UTF-16 case contains zero bytes, where strlen would stop early. Its length is given
        // instead: 2 bytes of byte order mark and 4 characters of 2 bytes make 10.
        put(std::string(c.text, c.text[0] == '\xFF' ? 10 : std::strlen(c.text)));
        std::string value;
        bool found = read(c.key, value);
        EXPECT_EQ(found, c.value != nullptr) << c.text;
        if (c.value)
        {
            EXPECT_EQ(value, c.value) << c.text;
            // A success has to clear the code: some of these cases directly follow one that ended
            // with "not found".
            EXPECT_EQ(current_error_code, 0);
        }
        else
        {
            EXPECT_EQ(current_error_code, SOFT_ERROR_CONFIG_ENTRY_NOT_FOUND);
            EXPECT_STREQ(current_arg_string, c.key);
        }
    }
}

TEST_P(ConfigFileTest, KeyLineAtTheEndIsMalformed)
{
    put("a\n1\nlast\n");
    std::string value;
    EXPECT_FALSE(read("last", value));
    // The streaming way meets the end of the file while looking for the value and can say so. In
    // the cached way the incomplete entry is simply not among the entries.
    EXPECT_EQ(current_error_code,
              cached() ? SOFT_ERROR_CONFIG_ENTRY_NOT_FOUND : SOFT_ERROR_CONFIG_EARLY_END);
    EXPECT_TRUE(read("a", value));
    EXPECT_EQ(value, "1");
}

TEST_P(ConfigFileTest, WritesKeepTheFileOrder)
{
    put("# head\nb\n\t2\n\n# mid\na\n\t1\n");
    EXPECT_TRUE(write("a", "one"));
    EXPECT_EQ(current_error_code, 0);
    if (cached())
        EXPECT_EQ(contents(), "b\n\t2\na\n\tone\n"); // comments are lost, file order kept
    else
        EXPECT_EQ(contents(), "# head\nb\n\t2\n\n# mid\na\n\tone\n");
    EXPECT_TRUE(write("new", "x"));
    std::string text = contents();
    // "new\n\tx\n" is 7 characters long, so this checks that a new key is added at the very end.
    EXPECT_EQ(text.substr(text.size() - 7), "new\n\tx\n");
    // Two entries of one key: the streaming way changes both.
    put("k\n1\nx\n2\nk\n3\n");
    EXPECT_TRUE(write("k", "9"));
    if (!cached())
    {
        // The value of x was not written to, yet it gains a tab: value lines are written out again
        // in the standard form.
        EXPECT_EQ(contents(), "k\n\t9\nx\n\t2\nk\n\t9\n");
    }
}

TEST_P(ConfigFileTest, MissingFileIsCreatedByAWrite)
{
    std::string value;
    EXPECT_FALSE(read("k", value));
    EXPECT_EQ(current_error_code, SOFT_ERROR_CONFIG_OPEN);
    EXPECT_STREQ(current_arg_string, "test.cfg");
    // A null value is stored as an empty one: the key line, then a line with just the tab.
    EXPECT_TRUE(write("k", nullptr));
    EXPECT_EQ(contents(), "k\n\t\n");
    // The file holds UTF-8 while callers use the internal form. The byte E9 becomes C3 A9, the run
    // holding 20AC becomes E2 82 AC, and reading turns both back.
    EXPECT_TRUE(write("k", "v\xE9\x01,20AC\x01"));
    EXPECT_EQ(contents(), "k\n\tv\xC3\xA9\xE2\x82\xAC\n");
    EXPECT_TRUE(read("k", value));
    EXPECT_EQ(value, "v\xE9\x01,20AC\x01");

    // A name with a folder before it is written in that folder; one that leaves the folder is not.
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    CONFIG_FILE below("sub/test.cfg", cached());
    EXPECT_TRUE(below.write(folder, "k", "below"));
    std::string text;
    EXPECT_TRUE(read_file(dir + "/sub/test.cfg", text) && text == "k\n\tbelow\n");
    CONFIG_FILE up("../test.cfg", cached());
    EXPECT_FALSE(up.write(folder, "k", "up"));
}

TEST_P(ConfigFileTest, ReplacementKeepsPermissions)
{
    put("k\nv\n");
    // Saving puts a new file in place of the old one. A new file commonly gets 0644, so 0600 shows
    // that the old mode was carried over.
    ASSERT_EQ(chmod(file_path().c_str(), 0600), 0);
    EXPECT_TRUE(write("k", "w"));
    struct stat st;
    ASSERT_EQ(stat(file_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(contents(), "k\n\tw\n");
}

// A file, a hard link to an outside file or a symbolic link to it, planted at the new text's name
// as the writer opens it, is not written through: the writer takes another name, and the outside
// file keeps its text and its bits.
TEST_P(ConfigFileTest, AnEntryPlantedAtTheNewTextsNameIsNotWrittenThrough)
{
    const std::string outside = dir + "-outside";
    ASSERT_TRUE(velk_test::make_outside_file(outside));
    put("k\nv\n");
    for (velk_test::PLANTED kind : {velk_test::PLANTED::FILE, velk_test::PLANTED::HARD_LINK,
                                    velk_test::PLANTED::SYMBOLIC_LINK})
    {
        velk_test::arm_name_planter(kind, ".tmp", outside);
        const bool written = write("k", "w");
        // Disarmed before the checks, so that only the opens made by the write can set off the
        // planter.
        velk_test::disarm_name_planter();
        const std::string planted = velk_test::planted_leaf();
        // An empty name would mean that nothing was planted, and the checks below would prove
        // nothing.
        ASSERT_FALSE(planted.empty()) << int(kind);
        EXPECT_TRUE(written) << int(kind);
        EXPECT_EQ(contents(), "k\n\tw\n") << int(kind);
        EXPECT_TRUE(velk_test::is_outside_file_untouched(outside)) << int(kind);
        std::string text;
        if (kind == velk_test::PLANTED::FILE)
        {
            EXPECT_TRUE(read_file(dir + "/" + planted, text) && text == "planted");
        }
        // Clears the folder for the next kind and sets the value back to "v", so that the next "w"
        // is a visible change again.
        ASSERT_EQ(unlink((dir + "/" + planted).c_str()), 0);
        ASSERT_TRUE(write("k", "v"));
    }
}

TEST_P(ConfigFileTest, NumbersRoundTrip)
{
    CONFIG_FILE config("test.cfg", cached());
    EXPECT_TRUE(config.write(folder, "hex", INT_U32(255), 1));
    EXPECT_TRUE(config.write(folder, "dec", INT_U32(0xFFFFFFFF), 0));
    EXPECT_TRUE(config.write(folder, "pi", 3.14159, INT_S16(2)));
    // The last argument of the integer writes selects hexadecimal (1) or signed decimal (0), so
    // 0xFFFFFFFF is stored as -1 and wraps back to the same bits when read. The float is written
    // with 2 decimals, so 3.14 comes back, not 3.14159.
    EXPECT_EQ(contents(), "hex\n\tFF\ndec\n\t-1\npi\n\t3.14\n");
    CONFIG_FILE again("test.cfg", cached());
    INT_U32 n = 0;
    EXPECT_TRUE(again.read(folder, "hex", n, 1));
    EXPECT_EQ(n, 255u);
    EXPECT_TRUE(again.read(folder, "dec", n, 0));
    EXPECT_EQ(n, 0xFFFFFFFFu);
    FLOAT_64 d = 0;
    EXPECT_TRUE(again.read(folder, "pi", d));
    EXPECT_DOUBLE_EQ(d, 3.14);
}

TEST_P(ConfigFileTest, LongKeysAndValuesAreCut)
{
    std::string key(100, 'k'), value(1500, 'v');
    EXPECT_TRUE(write(key.c_str(), value.c_str()));
    std::string back;
    EXPECT_TRUE(read(key.substr(0, 79).c_str(), back)); // significant up to 79 characters
    EXPECT_EQ(back, value.substr(0, 1023));
    // The full key of 100 characters finds the entry too, since a key is cut the same way for
    // reading as for writing.
    EXPECT_TRUE(read(key.c_str(), back));
    // A cut never splits a wide character: the run is closed after the last whole one.
    auto run = [](int n) {
        // Builds a run of n wide characters: 5 bytes for each, plus the opening and closing 0x01,
        // so 5n + 2 bytes.
        std::string r = "\x01";
        for (int i = 0; i < n; ++i)
            r += ",03B1";
        return r + "\x01";
    };
    EXPECT_TRUE(write("w", run(300).c_str()));
    EXPECT_TRUE(read("w", back));
    // A value holds 1023 bytes. 204 characters need 5 * 204 + 2 = 1022 and fit, 205 would need
    // 1027.
    EXPECT_EQ(back, run(204));
    EXPECT_TRUE(write(run(20).c_str(), "v"));
    // The same rule with the key limit of 79: 15 characters take 77 bytes, 16 would take 82. The
    // key written with 20 is therefore found under 15.
    EXPECT_TRUE(read(run(15).c_str(), back));
    EXPECT_EQ(back, "v");
}

TEST_P(ConfigFileTest, ReadAllVisitsEveryEntry)
{
    put("# c\nzeta\n1\nalpha\n2\n");
    CONFIG_FILE config("test.cfg", cached());
    std::vector<std::string> seen;
    // A lambda without captures, so that it converts to a plain function pointer; the vector
    // travels through the user pointer instead.
    auto collect = [](char* key, char* value, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(std::string(key) + "=" + value);
    };
    EXPECT_TRUE(config.read_all(folder, collect, &seen));
    // The cached way visits the entries sorted by key, the streaming way as they stand in the
    // file.
    if (cached())
        EXPECT_EQ(seen, (std::vector<std::string>{"alpha=2", "zeta=1"}));
    else
        EXPECT_EQ(seen, (std::vector<std::string>{"zeta=1", "alpha=2"}));
    EXPECT_FALSE(config.read_all(folder, nullptr, nullptr));
    EXPECT_EQ(current_error_code, SOFT_ERROR_CONFIG_NO_CALLBACK);
}

TEST_P(ConfigFileTest, BadKeysAreRefused)
{
    CONFIG_FILE config("test.cfg", cached());
    char buf[CONFIG_FILE::VALUE_SZ];
    // No test.cfg was put here, yet the error is the one for the key and not
    // SOFT_ERROR_CONFIG_OPEN: the key is checked before the file is opened.
    EXPECT_FALSE(config.read(folder, nullptr, buf));
    EXPECT_EQ(current_error_code, SOFT_ERROR_CONFIG_BAD_ID);
    EXPECT_FALSE(config.write(folder, "", "x"));
    EXPECT_EQ(current_error_code, SOFT_ERROR_CONFIG_BAD_ID);
}

TEST_P(ConfigFileTest, AFailedSaveKeepsTheOldFile)
{
    const std::string original = "# keep me\nkey\n\told\n";
    put(original);
    // The folder disappears: the new text cannot even be created.
    FOLDER gone;
    std::string lost = make_scratch_subdir(std::string("gone_") + (cached() ? "c" : "s"));
    // The folder must still exist when it is set, so it is removed only afterwards.
    ASSERT_TRUE(gone.set_from_path_string(lost.c_str()));
    ASSERT_EQ(rmdir(lost.c_str()), 0);
    CONFIG_FILE config("test.cfg", cached());
    EXPECT_FALSE(config.write(gone, "key", "new"));
    EXPECT_EQ(current_error_code, SOFT_ERROR_CONFIG_OPEN);

    // The disk fills while the new text is written: the old file stays whole and no temporary
    // file is left behind.
    velk_test::FILE_SIZE_LIMIT limit(512);
    ASSERT_TRUE(limit.ok);
    std::string big(1000, 'b');
    // The 1000-byte value cannot fit under the limit of 512, so the write fails partway. The
    // result is kept in a variable so that the limit can be lifted before anything is checked or
    // reported.
    bool saved = write("key", big.c_str());
    limit.lift();
    EXPECT_FALSE(saved);
    EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_WRITE);
    EXPECT_EQ(contents(), original);
    std::string listing;
    FOLDER_FILE_INFO* list = nullptr;
    INT_S32 count = 0;
    folder.get_dir_list(0, 1, 0, list, count);
    // Only test.cfg may be listed; a temporary file left behind would make it 2. The list belongs
    // to the caller, who releases it with free_list.
    EXPECT_EQ(count, 1);
    FOLDER::free_list(list);
}

TEST_P(ConfigFileTest, OverlongLineIsCutNotTakenForTheNextLine)
{
    // If the rest of the long line were read as a further line, keys and values would change
    // places from there on, and "next" would no longer be found as a key.
    put("k\n" + std::string(3000, 'v') + "\nnext\n1\n");
    std::string value;
    EXPECT_TRUE(read("next", value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(read("k", value));
    EXPECT_EQ(value, std::string(1023, 'v'));
}

INSTANTIATE_TEST_SUITE_P(BothWays, ConfigFileTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs in place of the default index; SetUp uses these
                             // names for the scratch folders as well.
                             return info.param ? "Cached" : "Streaming";
                         });

} // namespace
