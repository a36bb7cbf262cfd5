// The tar reader against archives made by GNU tar and against hand-built hostile ones.
#include "tar.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "folder.h"
#include "link_swapper.h"
#include "ordinary_user.h"
#include "test_env.h"
#include "text_form.h"

// Tests extract_tar_file by handing it archives that are either written by the system's tar or
// assembled byte by byte from small header and data helpers. Each test works in scratch folders of
// its own, extracts into a destination folder, then compares the return value (1 for an archive
// read to its end, 0 for one refused) and what is on disk with what is expected. The tree helper
// turns a folder into a sorted map of paths, modes and bytes, so two extractions can be compared
// with one equality check. The callback tests also collect names and percentages through record.
// Tests that call tar need it on the PATH.
extern char** environ;

namespace {

// Runs tar without a shell, in the folder dir; true when it exits with 0.
bool run(std::vector<std::string> args, const std::string& dir)
{
    // The option goes directly after the program name because tar applies -C only to the member
    // names that follow it. A call with {"tar", "-cf", x, "."} becomes tar -C dir -cf x ".". The
    // list must hold at least the program name, and archive paths are passed absolute so that the
    // change of folder does not move them.
    args.insert(args.begin() + 1, {"-C", dir});
    std::vector<char*> argv = velk_test::c_strings(args);
    pid_t pid;
    int status = -1;
    // The order matters: waitpid is reached only after a successful spawn, so pid is never read
    // unset. A tar that a signal ended fails WIFEXITED and counts as a failure.
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Uses EXPECT_TRUE and not ASSERT_TRUE because a fatal assertion can only be used in a function
// returning void. A path that cannot be set therefore marks the test as failed, but the FOLDER is
// still returned and the caller goes on.
FOLDER folder_at(const std::string& path)
{
    FOLDER f;
    EXPECT_TRUE(f.set_from_path_string(path.c_str()));
    return f;
}

// What the callback was told, one element per call in both lists, so the same index in names and
// percents belongs to the same call.
struct PROGRESS
{
    std::vector<std::string> names;
    std::vector<int> percents;
};

// The callback given to extract_tar_file, with user pointing at a PROGRESS. A null name is stored
// as the text "(null)", since a std::string cannot be built from a null pointer; the tests look
// for that text to recognise the calls made at the start and the end.
void record(char* name, INT_S16 percent, void* user)
{
    auto* p = static_cast<PROGRESS*>(user);
    p->names.push_back(name ? name : "(null)");
    p->percents.push_back(percent);
}

// One ustar header block with a correct checksum.
std::string header(const std::string& name, size_t size, char type, unsigned mode = 0644,
                   const std::string& prefix = "")
{
    // Starting from 512 zero bytes leaves each field not set below empty, and ends a name shorter
    // than its field with a NUL.
    std::string h(512, '\0');
    // A name of 100 bytes or more fills the field with no NUL after it, and the rest is cut off.
    // The long-name case with 100 letters y relies on this.
    memcpy(&h[0], name.data(), std::min<size_t>(name.size(), 100));
    snprintf(&h[100], 8, "%07o", mode);
    // Eleven octal digits and a NUL fill the 12 bytes, so the largest size that fits is one byte
    // less than 8 GiB. A size of 5 gives 00000000005.
    snprintf(&h[124], 12, "%011zo", size);
    h[156] = type;
    memcpy(&h[257], "ustar", 6);
    memcpy(&h[263], "00", 2);
    memcpy(&h[345], prefix.data(), std::min<size_t>(prefix.size(), 155));
    // The checksum is defined as the sum of the header's bytes with its own field counted as eight
    // spaces, so the spaces must be in place before the loop, and any field changed after it makes
    // the sum wrong.
    memset(&h[148], ' ', 8);
    unsigned sum = 0;
    // Bytes are added as unsigned char: with a signed char a name byte such as 0xC4 would be
    // subtracted and the sum would come out different.
    for (unsigned char c : h)
        sum += c;
    // The sum is at most 512 * 255 = 130560, which is 377000 in octal, so six digits are enough.
    // The NUL that snprintf writes lands at 154 and the space at 155 closes the field.
    snprintf(&h[148], 8, "%06o", sum);
    h[155] = ' ';
    return h;
}

// Pads data with zeros to whole 512-byte blocks, as the next header must begin on a block
// boundary. Five bytes become 512, 513 become 1024, 512 stay as they are, and empty data gives no
// block at all.
std::string data_blocks(const std::string& data)
{
    std::string d = data;
    d.resize((data.size() + 511) / 512 * 512, '\0');
    return d;
}

// Two blocks of zeros, the mark that ends a tar archive.
std::string end_blocks()
{
    return std::string(1024, '\0');
}

// Uses lstat so that a link counts as existing even when its target does not. With stat, a
// dangling link left behind by an extraction would go unnoticed.
bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A GNU long-name record carrying the name.
std::string long_name_record(const std::string& name)
{
    // The NUL is part of the record's data and is counted in its size, as in the records GNU tar
    // writes.
    std::string data = name + '\0';
    return header("././@LongLink", data.size(), 'L') + data_blocks(data);
}

// A pax extended header with one "path" record.
std::string pax_path_header(const std::string& path)
{
    std::string body = " path=" + path + "\n";
    // A pax record begins with its own length in decimal, and that length includes its digits, so
    // it is searched for upwards. For "../evil" the body has 14 bytes: 15 is tried, but 2 + 14 is
    // 16, and 16 then fits, giving "16 path=../evil" and a newline. Starting at one digit more
    // than the body also finds lengths whose digit count grows on the way, as from 99 to 101.
    size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length)
        length++;
    std::string records = std::to_string(length) + body;
    return header("PaxHeaders/entry", records.size(), 'x') + data_blocks(records);
}

// Every entry below root, by its name's bytes: "d <mode>" for a folder, "f <mode> <bytes>" for a
// file, "l" for a link.
void list_tree(const std::string& root, const std::string& relative,
               std::map<std::string, std::string>& out)
{
    // A folder that cannot be opened adds nothing below itself; its own entry was already stored
    // by the call that descended into it.
    DIR* dir = opendir((root + relative).c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = relative + "/" + name;
        struct stat st;
        // lstat keeps the walk inside root: a link to a folder is recorded as "l" and never
        // entered.
        if (lstat((root + path).c_str(), &st) != 0)
            continue;
        char mode[8];
        // The mask 07777 keeps the set-id and sticky bits along with the permissions, so a
        // difference in those shows up in a comparison too.
        snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(st.st_mode & 07777));
        if (S_ISDIR(st.st_mode))
        {
            out[path] = std::string("d ") + mode;
            list_tree(root, path, out);
        }
        else if (S_ISREG(st.st_mode))
        {
            std::string bytes;
            velk_test::read_file(root + path, bytes);
            out[path] = std::string("f ") + mode + " " + bytes;
        }
        else
            out[path] = "l";
    }
    closedir(dir);
}

// Keys are relative to root and begin with a slash, such as "/sub/f.txt"; root itself has no
// entry. Being a sorted map, the result does not depend on the order in which readdir returns
// names, so trees of different folders can be compared directly.
std::map<std::string, std::string> tree(const std::string& root)
{
    std::map<std::string, std::string> out;
    list_tree(root, "", out);
    return out;
}

} // namespace

// The path of the deep file is over 150 bytes, too long for the 100-byte name field, so ustar has
// to split it between the prefix and name fields and the reader has to join them again. The same
// tree is read plain and through gzip, and must give the same files.
TEST(Tar, GnuArchivesExtractWithLongNamesAndCompression)
{
    std::string root = velk_test::make_scratch_subdir("tar-gnu");
    std::string src = velk_test::make_scratch_subdir("tar-gnu/src");
    std::string long_dir = "a_rather_long_folder_name_that_goes_on_and_on_for_quite_a_while/"
                           "and_another_long_folder_name_beneath_it_that_is_also_quite_long";
    ASSERT_TRUE(velk_test::make_scratch_subdir("tar-gnu/src/" + long_dir).size());
    // One byte more than a block: the file takes two blocks, and the reader must write 513 bytes
    // yet skip the 511 bytes of padding to find the next header.
    std::string body(513, 'x');
    ASSERT_TRUE(velk_test::write_file(src + "/" + long_dir + "/file_with_a_long_name.txt", body));
    ASSERT_TRUE(velk_test::write_file(src + "/top.txt", "top"));
    ASSERT_TRUE(run({"tar", "--format=ustar", "-cf", root + "/plain.tar", "."}, src));
    ASSERT_TRUE(run({"tar", "--format=ustar", "-czf", root + "/packed.tar.gz", "."}, src));

    const struct
    {
        const char* archive;
        INT_U8 compressed;
    } cases[] = {{"plain.tar", 0}, {"packed.tar.gz", 1}};
    for (const auto& c : cases)
    {
        std::string out = velk_test::make_scratch_subdir(std::string("tar-gnu/out-") + c.archive);
        PROGRESS progress;
        ASSERT_EQ(extract_tar_file(folder_at(root), c.archive, folder_at(out), c.compressed, record,
                                   &progress, 0),
                  1)
            << c.archive;
        std::string back;
        ASSERT_TRUE(
            velk_test::read_file(out + "/" + long_dir + "/file_with_a_long_name.txt", back));
        EXPECT_EQ(back, body);
        ASSERT_TRUE(velk_test::read_file(out + "/top.txt", back));
        EXPECT_EQ(back, "top");
        // The first and last calls carry no name, with 0 and 100 percent. Between them the exact
        // figures are not fixed, only that none passes 100, for the compressed archive as well.
        EXPECT_EQ(progress.names.front(), "(null)");
        EXPECT_EQ(progress.percents.front(), 0);
        EXPECT_EQ(progress.names.back(), "(null)");
        EXPECT_EQ(progress.percents.back(), 100);
        for (int p : progress.percents)
            EXPECT_LE(p, 100);
    }
}

// Pins the sequence of calls for a tiny archive: one without a name, one for each entry in archive
// order, and one without a name at the end. The folder stored as "d/" is reported as "d", without
// its slash.
TEST(Tar, DirectoryThenFileCallsBackInOrder)
{
    std::string root = velk_test::make_scratch_subdir("tar-order");
    std::string archive = header("d/", 0, '5', 0755) + header("d/f", 5, '0', 0640) +
                          data_blocks("hello") + end_blocks();
    ASSERT_TRUE(velk_test::write_file(root + "/a.tar", archive));
    std::string out = velk_test::make_scratch_subdir("tar-order/out");
    PROGRESS progress;
    ASSERT_EQ(extract_tar_file(folder_at(root), "a.tar", folder_at(out), 0, record, &progress, 0),
              1);
    EXPECT_EQ(progress.names, (std::vector<std::string>{"(null)", "d", "d/f", "(null)"}));
    struct stat st;
    ASSERT_EQ(stat((out + "/d/f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 5);
}

// Each hostile entry has data of its own, and the harmless entry comes last. The result of 1 and
// the presence of "setid" therefore show that a refused entry is skipped along with its data
// block, and that reading goes on at the right place.
TEST(Tar, HostileEntriesAreSkippedAndNothingLandsOutside)
{
    std::string root = velk_test::make_scratch_subdir("tar-hostile");
    std::string outside = velk_test::make_scratch_subdir("tar-hostile/outside");
    std::string out = velk_test::make_scratch_subdir("tar-hostile/out");
    // Two traps are laid in the destination beforehand: a link to a folder outside, and a link to
    // a file outside that does not exist yet. Writing through the second would create "target",
    // which is what the check below looks for.
    ASSERT_EQ(symlink(outside.c_str(), (out + "/link").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/target").c_str(), (out + "/file_link").c_str()), 0);
    std::string archive = header("../escape", 3, '0') + data_blocks("bad") +
                          header(outside + "/absolute", 3, '0') + data_blocks("bad") +
                          header("link/through", 3, '0') + data_blocks("bad") +
                          header("file_link", 3, '0') + data_blocks("bad") + header("sym", 0, '2') +
                          header("setid", 2, '0', 06755) + data_blocks("ok") + end_blocks();
    ASSERT_TRUE(velk_test::write_file(root + "/h.tar", archive));
    ASSERT_EQ(extract_tar_file(folder_at(root), "h.tar", folder_at(out), 0, nullptr, nullptr, 0),
              1);
    // The destination is a folder directly inside root, so "../escape" would land here.
    EXPECT_FALSE(exists(root + "/escape"));
    EXPECT_FALSE(exists(outside + "/absolute"));
    EXPECT_FALSE(exists(outside + "/through"));
    EXPECT_FALSE(exists(outside + "/target"));
    EXPECT_FALSE(exists(out + "/sym"));
    struct stat st;
    ASSERT_EQ(stat((out + "/setid").c_str(), &st), 0);
    // The entry asks for 06755 and gets 0755: the set-user-ID and set-group-ID bits are dropped
    // while the ordinary permissions are kept.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// A folder of the destination swapped for a link to a place outside again and again while an
// archive is extracted into it: an extraction may stop at a folder it finds to be a link, but
// nothing lands outside, and what was written is whole.
TEST(Tar, AFolderSwappedForALinkDuringTheExtractionSendsNothingOutside)
{
    std::string root = velk_test::make_scratch_subdir("tar-race");
    std::string outside = velk_test::make_scratch_subdir("tar-race/outside");
    std::string out = velk_test::make_scratch_subdir("tar-race/out");
    // The outside folder has the same "deeper" inside, so that sub/deeper/f0 also resolves while
    // "sub" is the link. Without it, an extraction that followed the link could fail on a missing
    // folder and the test would pass for the wrong reason.
    ASSERT_EQ(mkdir((outside + "/deeper").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((out + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((out + "/sub/deeper").c_str(), 0755), 0);
    std::string archive;
    const int count = 300;
    for (int i = 0; i < count; ++i)
        archive += header("sub/deeper/f" + std::to_string(i), 4, '0', 0600) + data_blocks("data");
    ASSERT_TRUE(velk_test::write_file(root + "/r.tar", archive + end_blocks()));
    velk_test::LINK_SWAPPER swapper(out + "/sub", outside);
    if (!swapper.ok)
        GTEST_SKIP() << "this file system cannot exchange two names (renameat2)";
    // The return values are left unchecked because either outcome is allowed here; the state on
    // disk is what is judged.
    for (int run = 0; run < 30; ++run)
        extract_tar_file(folder_at(root), "r.tar", folder_at(out), 0, nullptr, nullptr, 0);
    swapper.finish();

    // Without at least one swap the checks below would prove nothing.
    EXPECT_GT(swapper.swaps.load(), 0);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(outside))
        found.push_back(entry.path().string());
    // "deeper" was put there by the test, so it must be the only entry found; a file inside it
    // would appear as a second one, as the iterator is recursive.
    EXPECT_EQ(found, std::vector<std::string>{outside + "/deeper"});
    for (const auto& entry : std::filesystem::directory_iterator(out + "/sub/deeper"))
    {
        std::string bytes;
        EXPECT_TRUE(velk_test::read_file(entry.path().string(), bytes) && bytes == "data")
            << entry.path();
    }
}

// Covers both sides of the limit: damage that must give 0, and departures from the format that are
// still accepted with 1. In each case "first" must be on disk, since entries are written as they
// are read and are not taken back when a later one fails.
TEST(Tar, DamagedArchivesFailAfterTheEntriesBeforeThem)
{
    std::string root = velk_test::make_scratch_subdir("tar-damaged");
    std::string good = header("first", 2, '0') + data_blocks("ok");
    std::string bad_sum = header("second", 2, '0');
    // Changing a name byte after the sum was made leaves a header whose checksum no longer
    // matches.
    bad_sum[0] = 'S';
    std::string no_sum = header("nosum", 2, '0');
    // A checksum field of zero bytes only is treated differently from a wrong sum: the case below
    // expects the archive to be accepted.
    memset(&no_sum[148], 0, 8);
    const struct
    {
        const char* name;
        std::string bytes;
        INT_U8 result;
    } cases[] = {
        {"checksum.tar", good + bad_sum + data_blocks("no") + end_blocks(), 0},
        {"truncated_data.tar", good + header("cut", 1000, '0') + std::string(512, 'x'), 0},
        {"truncated_header.tar", good + std::string(100, 'h'), 0},
        {"no_checksum.tar", good + no_sum + data_blocks("ok") + end_blocks(), 1},
        {"no_end_blocks.tar", good, 1},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(velk_test::write_file(root + "/" + c.name, c.bytes));
        std::string out = velk_test::make_scratch_subdir(std::string("tar-damaged/out-") + c.name);
        EXPECT_EQ(extract_tar_file(folder_at(root), c.name, folder_at(out), 0, nullptr, nullptr, 0),
                  c.result)
            << c.name;
        EXPECT_TRUE(exists(out + "/first")) << c.name;
    }
    EXPECT_EQ(
        extract_tar_file(folder_at(root), "absent.tar", folder_at(root), 0, nullptr, nullptr, 0),
        0);
}

// Archives made by GNU tar in its own format and in the POSIX one (long names in records of
// their own, UTF-8 names, a file whose folder has no entry) extract exactly as tar -xf does.
TEST(Tar, GnuAndPaxArchivesExtractLikeTar)
{
    std::string root = velk_test::make_scratch_subdir("tar-like");
    std::string src = velk_test::make_scratch_subdir("tar-like/src");
    std::string long_dir = std::string(120, 'd');
    std::string long_file = long_dir + "/" + std::string(150, 'n');
    // With 19 + 100 bytes in common, the two names differ only beyond the 100-byte field. A reader
    // that cut them there would write both files to one name.
    std::string shared = "same_first_hundred_" + std::string(100, 'p');
    std::string nested = long_dir + "/" + std::string(110, 'e');
    for (const std::string& dir :
         {std::string("sub"), long_dir, nested, std::string("Ωμέγα"), std::string("locked")})
        velk_test::make_scratch_subdir("tar-like/src/" + dir);
    const std::pair<std::string, std::string> files[] = {
        {"sub/f.txt", "no folder entry"}, {long_file, std::string(513, 'x')},
        {nested + "/x.txt", "deep"},      {shared + "_one.txt", "one"},
        {shared + "_two.txt", "two"},     {"Ä.txt", "latin"},
        {"Ωμέγα/ζ.txt", "greek"},         {"日本語.txt", "cjk"},
        {"private.txt", "mode 600"},      {"locked/inside.txt", "in a 700 folder"},
    };
    for (const auto& f : files)
        ASSERT_TRUE(velk_test::write_file(src + "/" + f.first, f.second)) << f.first;
    // Modes narrower than the usual defaults are set explicitly, so that the comparison with tar
    // also covers modes.
    ASSERT_EQ(chmod((src + "/private.txt").c_str(), 0600), 0);
    ASSERT_EQ(chmod((src + "/locked").c_str(), 0700), 0);
    // "sub/f.txt" alone: the archive has no entry for "sub".
    const std::vector<std::string> members = {
        "sub/f.txt",         long_dir,      shared + "_one.txt",
        shared + "_two.txt", "Ä.txt",       "Ωμέγα",
        "日本語.txt",        "private.txt", "locked"};

    const struct
    {
        const char* archive;
        const char* format;
        INT_U8 compressed;
    } cases[] = {{"gnu.tar", "--format=gnu", 0},
                 {"pax.tar", "--format=pax", 0},
                 {"pax.tar.gz", "--format=pax", 1}};
    for (const auto& c : cases)
    {
        std::vector<std::string> create = {"tar", c.format, c.compressed ? "-czf" : "-cf",
                                           root + "/" + c.archive};
        create.insert(create.end(), members.begin(), members.end());
        ASSERT_TRUE(run(create, src)) << c.archive;
        std::string by_tar =
            velk_test::make_scratch_subdir(std::string("tar-like/tar-") + c.archive);
        std::string ours =
            velk_test::make_scratch_subdir(std::string("tar-like/ours-") + c.archive);
        ASSERT_TRUE(run({"tar", "-xf", root + "/" + c.archive}, by_tar)) << c.archive;

        PROGRESS progress;
        EXPECT_EQ(extract_tar_file(folder_at(root), c.archive, folder_at(ours), c.compressed,
                                   record, &progress, 0),
                  1)
            << c.archive;
        std::map<std::string, std::string> expected = tree(by_tar);
        // Guards the reference: if tar had extracted nothing, comparing two empty trees would
        // succeed.
        ASSERT_EQ(expected.count("/" + long_file), 1u) << c.archive;
        EXPECT_EQ(tree(ours), expected) << c.archive;
        // The callback hears each name in the internal text form, which is the name on disk.
        for (const std::string& name : progress.names)
        {
            if (name == "(null)")
                continue;
            EXPECT_EQ(expected.count("/" + text_to_utf8(name.c_str())), 1u) << name;
        }
    }
}

// Each archive holds one entry under test, then "ok.txt": an entry whose name is unsafe in any
// form, or that the folders cannot name as written, is skipped and nothing else is created;
// a usable name is created under the bytes the file system is given for it.
TEST(Tar, NamesAreCheckedInTheFormThatIsCreated)
{
    const std::string greek = "\xCE\xA9\xCE\xBC/\xCE\xB6.txt"; // "Ωμ/ζ.txt"
    std::string greek_run;
    // Each letter takes two bytes in UTF-8, so the name is 120 bytes in the archive. In the
    // internal form it is a marker, five characters such as ",03B1" for each letter, and a closing
    // marker: 2 + 60 * 5 = 302. The length has to be judged in that form, not in the archive's.
    for (int i = 0; i < 60; i++)
        greek_run += "\xCE\xB1"; // 60 alphas: 302 bytes in the internal form
    const struct
    {
        const char* label;
        std::string entry;
        std::vector<std::string> created; // besides "/ok.txt"
    } cases[] = {
        {"marker before slash", header("..\x01/evil", 3, '0') + data_blocks("bad"), {}},
        {"run of dots", header("\x01,002E,002E\x01/evil", 3, '0') + data_blocks("bad"), {}},
        {"run of slash", header("a\x01,002F\x01../evil", 3, '0') + data_blocks("bad"), {}},
        {"long name with marker",
         long_name_record("..\x01/" + std::string(120, 'x')) + header("x", 3, '0') +
             data_blocks("bad"),
         {}},
        {"long name climbing",
         long_name_record("../" + std::string(120, 'x')) + header("x", 3, '0') + data_blocks("bad"),
         {}},
        {"pax path climbing",
         pax_path_header("../evil") + header("x", 3, '0') + data_blocks("bad"),
         {}},
        {"pax path with runs",
         pax_path_header("a\x01,002F\x01..\x01,002F\x01"
                         "evil") +
             header("x", 3, '0') + data_blocks("bad"),
         {}},
        {"beyond U+FFFF",
         pax_path_header("\xF0\x9F\x98\x80.txt") + header("x", 3, '0') + data_blocks("bad"),
         {}},
        {"part too long for a folder name",
         pax_path_header(greek_run) + header("x", 3, '0') + data_blocks("bad"),
         {}},
        {"a root-like folder",
         header("$HOME/x.txt", 3, '0') + data_blocks("abc"),
         {"/$HOME", "/$HOME/x.txt"}},
        {"a root-like entry", header("$HOME.txt", 3, '0') + data_blocks("abc"), {}},
        {"Latin-1 bytes", header("\xC4.txt", 3, '0') + data_blocks("abc"), {"/\xC3\x84.txt"}},
        {"UTF-8 in pax",
         pax_path_header(greek) + header("x", 3, '0') + data_blocks("abc"),
         {"/\xCE\xA9\xCE\xBC", "/" + greek}},
        {"long name over the field",
         long_name_record(std::string(100, 'y') + "_tail") + header(std::string(100, 'y'), 3, '0') +
             data_blocks("abc"),
         {"/" + std::string(100, 'y') + "_tail"}},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // The archive and the destination share a numbered folder: the first case has its archive
        // in tar-names/0 and extracts into tar-names/0/out. The index is raised here, hence the
        // index - 1 in the next call.
        std::string dir = velk_test::make_scratch_subdir("tar-names/" + std::to_string(index++));
        std::string out =
            velk_test::make_scratch_subdir("tar-names/" + std::to_string(index - 1) + "/out");
        ASSERT_TRUE(velk_test::write_file(dir + "/a.tar", c.entry + header("ok.txt", 2, '0') +
                                                              data_blocks("ok") + end_blocks()));
        EXPECT_EQ(extract_tar_file(folder_at(dir), "a.tar", folder_at(out), 0, nullptr, nullptr, 0),
                  1)
            << c.label;
        std::vector<std::string> names;
        // The folder above the destination is listed, not the destination itself, so an entry that
        // climbed one level up would show as an extra name.
        for (const auto& entry : tree(dir))
            names.push_back(entry.first);
        std::vector<std::string> expected = {"/a.tar", "/out"};
        for (const std::string& name : c.created)
            expected.push_back("/out" + name);
        expected.push_back("/out/ok.txt");
        // The tree's names come out in byte order, and created names can fall on either side of
        // "ok.txt": "$HOME" sorts before it, a run of y after it.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << c.label;
    }
}

// A long-name record or an extended header that cannot be read whole refuses the archive:
// nothing is written under a name cut short.
TEST(Tar, UnreadableNameRecordsRefuseTheArchive)
{
    std::string first = header("first", 2, '0') + data_blocks("ok");
    std::string oversized =
        header("././@LongLink", 5000, 'L') + data_blocks(std::string(5000, 'z'));
    // Claims 700 bytes, two blocks, and ends after one.
    std::string cut = header("././@LongLink", 700, 'L') + std::string(512, 'z');
    // The data are 12 bytes, as the header says, but the record inside claims to be 99 long, which
    // runs past them.
    std::string bad_length = header("PaxHeaders/x", 12, 'x') + data_blocks("99 path=xy\n\n");
    // Here the length of 10 is right and only the equals sign is missing, so this case reaches the
    // check for a value and not the one for the length.
    std::string no_equals = header("PaxHeaders/x", 10, 'x') + data_blocks("10 pathxy\n");
    const struct
    {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"long name over the limit",
         first + oversized + header("zzz", 2, '0') + data_blocks("no") + end_blocks()},
        {"long name cut short", first + cut},
        {"pax record length wrong",
         first + bad_length + header("zzz", 2, '0') + data_blocks("no") + end_blocks()},
        {"pax record without value",
         first + no_equals + header("zzz", 2, '0') + data_blocks("no") + end_blocks()},
        {"pax path over the limit", first + pax_path_header(std::string(5000, 'q')) +
                                        header("zzz", 2, '0') + data_blocks("no") + end_blocks()},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        std::string dir = velk_test::make_scratch_subdir("tar-records/" + std::to_string(index++));
        std::string out =
            velk_test::make_scratch_subdir("tar-records/" + std::to_string(index - 1) + "/out");
        ASSERT_TRUE(velk_test::write_file(dir + "/a.tar", c.bytes));
        EXPECT_EQ(extract_tar_file(folder_at(dir), "a.tar", folder_at(out), 0, nullptr, nullptr, 0),
                  0)
            << c.label;
        std::vector<std::string> names;
        for (const auto& entry : tree(out))
            names.push_back(entry.first);
        // The entry "zzz" follows most of the bad records. If the reader passed over the record
        // and went on, the file would appear under that short name.
        EXPECT_EQ(names, std::vector<std::string>{"/first"}) << c.label;
    }
}

namespace {

// A header block given a new size field in the binary form (the high bit of the first byte set,
// then a big-endian number; negative sets every bit above it), with its sum made again.
std::string with_binary_size(std::string h, INT_U64 size, bool negative = false)
{
    // Fills bytes 135 down to 125 with the lowest byte last. For 700, which is 0x2BC, byte 135
    // becomes 0xBC, byte 134 becomes 0x02 and the others become 0. Byte 124 is left for the
    // marker.
    for (int i = 11; i >= 1; --i, size >>= 8)
        h[size_t(124 + i)] = char(size & 0xFF);
    h[124] = char(negative ? 0xFF : 0x80);
    // The size field is part of the sum, so the checksum from header is stale by now and has to be
    // made again in the same way.
    memset(&h[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    snprintf(&h[148], 8, "%06o", sum);
    h[155] = ' ';
    return h;
}

// A pax extended header with one record "key=value".
std::string pax_header(const std::string& key, const std::string& value)
{
    std::string body = " " + key + "=" + value + "\n";
    // The same search as in pax_path_header. For "size" and "600" the body has 10 bytes, and the
    // length settles at 12.
    size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length)
        length++;
    std::string records = std::to_string(length) + body;
    return header("PaxHeaders/entry", records.size(), 'x') + data_blocks(records);
}

} // namespace

TEST(Tar, SizesBeyondTheOctalFieldAreReadWholeOrRefused)
{
    // A member of 8 GiB or more has its length in the binary form of the size field or in a pax
    // "size" record. Read as 0, its data would pass for headers and the file would come out
    // empty with the archive reported as read; so both forms are read whole, and a size that
    // cannot be read, or one the archive does not hold, refuses it. (These fixtures fake the
    // length field: a member of several GiB costs its whole length to write out.)
    const std::string first = header("first", 2, '0') + data_blocks("ok");
    const std::string after = header("after", 3, '0') + data_blocks("end") + end_blocks();
    const std::string seven = std::string(700, 's'), six = std::string(600, 'p');
    // Over 32 bits, yet within the octal field: 5 GiB is written there as 50000000000, eleven
    // digits.
    const INT_U64 five_gib = INT_U64(5) << 30;
    const struct
    {
        const char* label;
        std::string bytes;
        bool complete;
        std::vector<std::string> names;
    } cases[] = {
        {"binary size",
         first + with_binary_size(header("big", 0, '0'), 700) + data_blocks(seven) + after,
         true,
         {"/after", "/big", "/first"}},
        {"pax size over the field's",
         first + pax_header("size", "600") + header("big", 0, '0') + data_blocks(six) + after,
         true,
         {"/after", "/big", "/first"}},
        {"negative binary size",
         first + with_binary_size(header("big", 0, '0'), 700, true) + data_blocks(seven) + after,
         false,
         {"/first"}},
        {"pax size not a number",
         first + pax_header("size", "12x") + header("big", 0, '0') + after,
         false,
         {"/first"}},
        {"over 4 GiB in octal, archive cut short",
         first + header("big", size_t(five_gib), '0') + data_blocks(seven) + after,
         false,
         {"/first"}},
        {"over 4 GiB in binary, archive cut short",
         first + with_binary_size(header("big", 0, '0'), five_gib) + data_blocks(seven) + after,
         false,
         {"/first"}},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        const std::string dir =
            velk_test::make_scratch_subdir("tar-sizes/" + std::to_string(index));
        const std::string out =
            velk_test::make_scratch_subdir("tar-sizes/" + std::to_string(index++) + "/out");
        ASSERT_TRUE(velk_test::write_file(dir + "/a.tar", c.bytes));
        EXPECT_EQ(extract_tar_file(folder_at(dir), "a.tar", folder_at(out), 0, nullptr, nullptr, 0),
                  c.complete ? 1 : 0)
            << c.label;
        const auto found = tree(out);
        std::vector<std::string> names;
        for (const auto& entry : found)
            names.push_back(entry.first);
        // In the refused cases "/big" must be absent altogether: a member whose data end too early
        // leaves no partial file behind.
        EXPECT_EQ(names, c.names) << c.label;
        if (c.complete)
        {
            // The index was already raised above, so 1 means the first case, the only complete one
            // holding the 700 bytes. Putting a case before it, or adding another complete one,
            // means changing this line as well.
            EXPECT_EQ(found.at("/big"), "f 0644 " + (index == 1 ? seven : six)) << c.label;
        }
    }
}

namespace {

// A file of the given length whose data lie in pieces of 4 KiB, one at the start of each MiB,
// with holes between them: sparse on any file system that has holes.
bool write_sparse_file(const std::string& path, int pieces, off_t length)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (int i = 0; i < pieces && ok; ++i)
    {
        // Each piece is filled with a letter of its own, so pieces put at the wrong offset would
        // change the file's bytes.
        std::string piece(4096, char('a' + i));
        ok = pwrite(fd, piece.data(), piece.size(), off_t(i) << 20) == ssize_t(piece.size());
    }
    // Extends the file past its last piece without writing, which makes the end of it a hole.
    ok = ok && ftruncate(fd, length) == 0;
    // close comes first in the condition so that the descriptor is released even when a write has
    // failed.
    return close(fd) == 0 && ok;
}

} // namespace

// A sparse file in each of GNU tar's forms (its own "S" entry, here with a block of its map after
// the header, and the pax forms 0.0, 0.1 and 1.0) is not extracted: it is skipped with a message
// naming it, and the members around it come out as tar -xf gives them.
TEST(Tar, SparseFilesInEveryFormAreSkippedByName)
{
    const std::string root = velk_test::make_scratch_subdir("tar-sparse");
    const std::string src = velk_test::make_scratch_subdir("tar-sparse/src");
    // Six MiB and five bytes: the last piece begins at 5 MiB, so the file ends in a hole and its
    // length is not a multiple of the block size.
    const off_t length = (off_t(6) << 20) + 5;
    ASSERT_TRUE(write_sparse_file(src + "/sparse.bin", 6, length));
    ASSERT_TRUE(velk_test::write_file(src + "/before.txt", "before"));
    ASSERT_TRUE(velk_test::write_file(src + "/after.txt", "after"));
    const struct
    {
        const char* archive;
        std::vector<std::string> format;
    } cases[] = {
        {"gnu.tar", {"--format=gnu"}},
        {"pax-0.0.tar", {"--format=pax", "--sparse-version=0.0"}},
        {"pax-0.1.tar", {"--format=pax", "--sparse-version=0.1"}},
        {"pax-1.0.tar", {"--format=pax", "--sparse-version=1.0"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> create = {"tar", "--sparse"};
        create.insert(create.end(), c.format.begin(), c.format.end());
        create.insert(create.end(),
                      {"-cf", root + "/" + c.archive, "before.txt", "sparse.bin", "after.txt"});
        ASSERT_TRUE(run(create, src)) << c.archive;
        const std::string by_tar =
            velk_test::make_scratch_subdir(std::string("tar-sparse/tar-") + c.archive);
        const std::string ours =
            velk_test::make_scratch_subdir(std::string("tar-sparse/ours-") + c.archive);
        ASSERT_TRUE(run({"tar", "-xpf", root + "/" + c.archive}, by_tar)) << c.archive;

        // Only the extraction runs between the start and the end of the capture, so the text holds
        // what it wrote to stderr and nothing from tar.
        testing::internal::CaptureStderr();
        const INT_U8 result =
            extract_tar_file(folder_at(root), c.archive, folder_at(ours), 0, nullptr, nullptr, 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 1) << c.archive;
        EXPECT_NE(said.find("sparse file skipped: sparse.bin\n"), std::string::npos)
            << c.archive << ": " << said;
        std::map<std::string, std::string> expected = tree(by_tar);
        // Shows that tar did store and restore the sparse file at full length. Only then is it
        // taken out of the expected tree, which must equal ours with every other member present.
        ASSERT_EQ(expected.count("/sparse.bin"), 1u) << c.archive;
        EXPECT_EQ(expected["/sparse.bin"].size(), size_t(length) + 7) << c.archive; // "f 0644 "
        expected.erase("/sparse.bin");
        EXPECT_EQ(tree(ours), expected) << c.archive;
    }
}

using velk_test::as_ordinary_user;

// Permission bits come out as tar -xpf gives them: a file of mode 0 keeps 0, and a folder's bits
// (0, 0555) are set once the archive has been read, so that an ordinary user's extraction still
// writes the entries inside it.
TEST(Tar, ModesAreKeptAsTarKeepsThem)
{
    // 0711 lets other users pass through a folder without listing it, which the ordinary user
    // needs to reach the archive and the destination below.
    ASSERT_EQ(chmod(velk_test::scratch_dir().c_str(), 0711), 0);
    const std::string root = velk_test::make_scratch_subdir("tar-modes");
    ASSERT_EQ(chmod(root.c_str(), 0711), 0);
    // "shut/" with mode 0 and "read/" with 0555 come before the entries inside them. Setting those
    // bits at once would stop an ordinary user from creating shut/in.txt and read/deep.
    const std::string archive =
        header("none", 4, '0', 0) + data_blocks("none") + header("shut/", 0, '5', 0) +
        header("shut/in.txt", 2, '0', 0640) + data_blocks("in") + header("read/", 0, '5', 0555) +
        header("read/deep/", 0, '5', 0700) + header("read/deep/f", 1, '0', 0600) +
        data_blocks("f") + header("sticky/", 0, '5', 01777) + end_blocks();
    ASSERT_TRUE(velk_test::write_file(root + "/m.tar", archive));
    const std::string by_tar = velk_test::make_scratch_subdir("tar-modes/tar");
    const std::string ours = velk_test::make_scratch_subdir("tar-modes/ours");
    // The destination belongs to the user running the test, so it is opened for writing by all.
    ASSERT_EQ(chmod(ours.c_str(), 01777), 0);
    ASSERT_TRUE(run({"tar", "-xpf", root + "/m.tar"}, by_tar));
    const FOLDER source = folder_at(root), destination = folder_at(ours);
    EXPECT_TRUE(as_ordinary_user([&] {
        return extract_tar_file(source, "m.tar", destination, 0, nullptr, nullptr, 0) == 1;
    }));
    const std::map<std::string, std::string> expected = tree(by_tar);
    ASSERT_EQ(expected.count("/none"), 1u);
    EXPECT_EQ(expected.at("/none"), "f 0000 none");
    EXPECT_EQ(tree(ours), expected);
    // The scratch folder is removed by its owner afterwards.
    for (const std::string& dir : {by_tar, ours})
        for (const char* shut : {"/shut", "/read"})
            chmod((dir + shut).c_str(), 0755);
}
