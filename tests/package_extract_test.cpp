// Extraction into a folder that others can write to: links planted at the target name, targets
// named like temporary files, and the folder operations extraction relies on (exclusive unique
// files, moves and their failures, the folder of a file object before opening).
#include "package.h"

#include "scratch_folder.h"
#include "test_env.h"
#include "velk_error.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Scratch = velk_test::SCRATCH_FOLDER;

// Accepts exactly eight hex digits followed by the suffix, such as "0A1B2C3D.tmp" with its 12
// characters. The length is tested first, because compare at position 8 throws for a shorter name.
bool is_unique_name(const std::string& name, const std::string& suffix)
{
    if (name.size() != 8 + suffix.size() || name.compare(8, std::string::npos, suffix) != 0)
        return false;
    // The cast matters: isxdigit is undefined for a negative char, and a name may hold bytes above
    // 127.
    for (size_t i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// One link points at an existing file and the other at a name that does not exist. Following the
// first would overwrite "victim", and following the second would create "new" outside the folder.
TEST(PackageExtract, LinksAtTheTargetNameAreReplacedNotWrittenThrough)
{
    Scratch s("links"), outside("links_outside");
    outside.put("victim", "keep");
    ASSERT_EQ(symlink(outside.file("victim").c_str(), s.file("to_file").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("new").c_str(), s.file("dangling").c_str()), 0);
    s.put("payload", "packed bytes");
    PACKAGE package(s.folder, "p.pkg", 1, 64, 0, 0);
    ASSERT_TRUE(package.pack_file(s.folder, "payload", "x", 0, nullptr, nullptr));
    for (const char* name : {"to_file", "dangling"})
    {
        // The link itself must give way to a regular file holding the packed bytes; the link's
        // destination plays no part.
        ASSERT_TRUE(package.extract_file(s.folder, name, "x", nullptr, nullptr)) << name;
        EXPECT_FALSE(s.is_link(name)) << name;
        EXPECT_EQ(s.get(name), "packed bytes") << name;
    }
    EXPECT_EQ(outside.get("victim"), "keep");
    // The set is compared whole, so a "new" created through the dangling link would show up here.
    EXPECT_EQ(outside.entries(), std::set<std::string>{"victim"});
    // An exact match also proves that extraction left no temporary file beside its targets.
    EXPECT_EQ(s.entries(), (std::set<std::string>{"dangling", "p.pkg", "payload", "to_file"}));
}

TEST(PackageExtract, EscapedNamesAreJudgedAsTheFileSystemSeesThem)
{
    // Wide runs of the internal text form that become "..", "." or "/" once converted.
    Scratch parent("escaped");
    Scratch s("escaped/inside");
    s.put("payload", "packed bytes");
    PACKAGE package(s.folder, "p.pkg", 1, 64, 0, 0);
    ASSERT_TRUE(package.pack_file(s.folder, "payload", "x", 0, nullptr, nullptr));
    // Several literals are split because a \x escape swallows all hex digits that follow: "\x01"
    // directly before "evil" or "b" would otherwise read the e or b as part of the number.
    const char* const escaped[] = {"..\x01",
                                   "\x01,002E,002E\x01",
                                   "..\x01,002F\x01"
                                   "evil",
                                   "\x01,002E\x01",
                                   "a\x01,002F\x01"
                                   "b",
                                   "\x01,0000\x01"};
    for (const char* name : escaped)
    {
        EXPECT_FALSE(package.extract_file(s.folder, name, "x", nullptr, nullptr)) << name;
        // A refusal must also leave a readable reason; the successful extraction further down has
        // to clear it again.
        EXPECT_STRNE(package.get_failure_reason(), "") << name;
    }
    // The parent may hold nothing but the inner folder; a "../evil" that got through would appear
    // beside it.
    EXPECT_EQ(parent.entries(), std::set<std::string>{"inside"});
    EXPECT_EQ(s.entries(), (std::set<std::string>{"p.pkg", "payload"}));
    // A plain name still goes where it is told.
    ASSERT_TRUE(package.extract_file(s.folder, "plain", "x", nullptr, nullptr));
    EXPECT_STREQ(package.get_failure_reason(), "");
    EXPECT_EQ(s.get("plain"), "packed bytes");
}

TEST(PackageExtract, ExtractionTemporaryNames)
{
    // A temporary name is the prefix at the very start, eight hex digits in either case, then
    // exactly ".tmp" or ".part". The false rows each break one part: seven digits, a G, a longer
    // suffix, no suffix, text before the prefix, or a suffix in capitals.
    const struct
    {
        const char* name;
        bool temporary;
    } cases[] = {{".velk-extract-0A1B2C3D.tmp", true},
                 {".velk-extract-deadBEEF.part", true},
                 // A user's own names of the same shape, without the extraction's prefix.
                 {"0A1B2C3D.tmp", false},
                 {"20231201.tmp", false},
                 {"deadBEEF.part", false},
                 {".velk-extract-0A1B2C3.tmp", false},
                 {".velk-extract-0A1B2C3G.tmp", false},
                 {".velk-extract-0A1B2C3D.tmpx", false},
                 {".velk-extract-0A1B2C3D", false},
                 {"x.velk-extract-0A1B2C3D.tmp", false},
                 {"", false},
                 {".velk-extract-0A1B2C3D.TMP", false}};
    for (const auto& entry : cases)
        EXPECT_EQ(PACKAGE::is_extraction_temp_name(entry.name), entry.temporary) << entry.name;
    // A null name is answered with false, so callers need no test of their own.
    EXPECT_FALSE(PACKAGE::is_extraction_temp_name(nullptr));
}

// A target may have the very shape extraction gives its own temporary files. It must still be
// written and kept, whether the name is taken already, as 0000ABCD is here, or new.
TEST(PackageExtract, TargetsNamedLikeTemporaryFiles)
{
    Scratch s("tempnames");
    s.put("payload", "contents");
    s.put(".velk-extract-0000ABCD.tmp", "earlier");
    PACKAGE package(s.folder, "p.pkg", 1, 64, 0, 0);
    ASSERT_TRUE(package.pack_file(s.folder, "payload", "x", 0, nullptr, nullptr));
    for (const char* name : {".velk-extract-0000ABCD.tmp", ".velk-extract-1234ABCD.tmp",
                             ".velk-extract-1234ABCD.part", "1234ABCD.tmp", ".tmp"})
    {
        ASSERT_TRUE(package.extract_file(s.folder, name, "x", nullptr, nullptr)) << name;
        EXPECT_EQ(s.get(name), "contents") << name;
    }
    // Five targets plus the package and the payload: a target cleared away as a leftover, or a
    // real leftover, would break the match.
    EXPECT_EQ(s.entries(), (std::set<std::string>{
                               ".tmp", ".velk-extract-0000ABCD.tmp", ".velk-extract-1234ABCD.part",
                               ".velk-extract-1234ABCD.tmp", "1234ABCD.tmp", "p.pkg", "payload"}));
}

TEST(FolderUniqueFile, CreatesFreshFilesExclusively)
{
    Scratch s("unique");
    // The umask can be read only by setting it, so it is set to 022 and put back at once.
    mode_t mask = umask(022);
    umask(mask);
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i)
    {
        char name[32];
        FILE* file = s.folder.create_unique_file(name, sizeof(name), ".tmp");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(is_unique_name(name, ".tmp")) << name;
        EXPECT_EQ(std::fputs("x", file), 1);
        EXPECT_EQ(std::fclose(file), 0);
        EXPECT_EQ(s.get(name), "x");
        struct stat st;
        // lstat does not follow links, so a link to a regular file would fail the check below.
        ASSERT_EQ(::lstat(s.file(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // The mode must be what an ordinary creation gives: with a umask of 022, 0666 becomes
        // 0644.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        names.insert(name);
    }
    // The set drops duplicates, so a repeated name would leave fewer than 20.
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(s.entries(), names);

    // Size 12 is one short: eight digits, four characters of ".tmp" and the closing null need 13.
    // The second case has ample room and fails for the slash in its suffix.
    struct Case
    {
        const char* why;
        const char* suffix;
        INT_S16 size;
    } cases[] = {{"buffer too small", ".tmp", 12}, {"suffix with a folder", "/x", 32}};
    for (const Case& c : cases)
    {
        // The buffer starts with text so that the empty string expected below proves the failing
        // call cleared it.
        char name[32] = "unchanged";
        current_error_code = SOFT_ERROR_NONE;
        EXPECT_EQ(s.folder.create_unique_file(name, c.size, c.suffix), nullptr) << c.why;
        EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_CREATE) << c.why;
        EXPECT_STREQ(name, "") << c.why;
    }
    EXPECT_EQ(s.entries(), names);

    // A folder that has gone away gets nothing created.
    Scratch gone("unique_gone");
    ASSERT_EQ(rmdir(gone.path.c_str()), 0);
    char name[32];
    EXPECT_EQ(gone.folder.create_unique_file(name, sizeof(name), ".tmp"), nullptr);
    EXPECT_EQ(current_error_code, SOFT_ERROR_FILE_CREATE);
}

TEST(FolderMove, MissingSourcesAreToldFromFailedMoves)
{
    Scratch s("move");
    s.put("a", "first");
    s.put("b", "second");
    ASSERT_TRUE(s.folder.move("a", s.folder, "b"));
    EXPECT_EQ(s.get("b"), "first");
    // Moving a file onto itself succeeds and must not lose the contents.
    EXPECT_TRUE(s.folder.move("b", s.folder, "b"));
    EXPECT_EQ(s.get("b"), "first");

    // The same missing name on both sides must still fail, so the success of a move onto itself
    // depends on the file being there. A source path that leaves the folder counts as not found.
    struct Case
    {
        const char* name;
        const char* new_name;
        INT_U16 code;
    } cases[] = {{"missing", "c", SOFT_ERROR_FILE_NOT_FOUND},
                 {"missing", "missing", SOFT_ERROR_FILE_NOT_FOUND},
                 {"b", "full", SOFT_ERROR_FILE_WRITE}, // a folder with something in it
                 {"../b", "c", SOFT_ERROR_FILE_NOT_FOUND}};
    // The target folder gets a file inside it, because a rename cannot replace a folder that is
    // not empty.
    ASSERT_EQ(mkdir(s.file("full").c_str(), 0700), 0);
    s.put("full/inside", "x");
    for (const Case& c : cases)
    {
        // The code is reset for each case so that one left by the previous move cannot satisfy the
        // check.
        current_error_code = SOFT_ERROR_NONE;
        EXPECT_FALSE(s.folder.move(c.name, s.folder, c.new_name)) << c.name << " " << c.new_name;
        EXPECT_EQ(current_error_code, c.code) << c.name << " " << c.new_name;
    }
    EXPECT_EQ(s.get("b"), "first");
    EXPECT_EQ(s.entries(), (std::set<std::string>{"b", "full"}));
}

TEST(FolderCopies, KeepTheLocationAndTheUnopenedFilesAreInApp)
{
    Scratch s("copies");
    FOLDER copy(s.folder);
    EXPECT_STREQ(copy.get_location(), s.folder.get_location());
    EXPECT_TRUE(copy == s.folder);
    FOLDER other;
    other = copy;
    // Self-assignment must not destroy the location before copying it.
    other = other;
    EXPECT_STREQ(other.get_location(), s.folder.get_location());

    // File objects that were never opened must already name a valid folder, the same one as
    // "$APP".
    FOLDER app("$APP");
    DATA_FILE data;
    TEXT_FILE text;
    EXPECT_STREQ(data.folder.get_location(), app.get_location());
    EXPECT_STREQ(text.folder.get_location(), app.get_location());
}

} // namespace
