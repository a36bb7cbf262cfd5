// The tar reader against archives made by GNU tar and against hand-built hostile ones.
#include "tar.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "folder.h"
#include "test_env.h"

extern char** environ;

namespace {

bool run(std::vector<std::string> args, const std::string& dir)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    char* cwd = getcwd(nullptr, 0);
    const std::string old_dir = cwd ? cwd : "/";
    free(cwd);
    if (chdir(dir.c_str()) != 0)
        return false;
    pid_t pid;
    int status = -1;
    bool ok = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
              waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (chdir(old_dir.c_str()) != 0)
        return false;
    return ok;
}

FOLDER folder_at(const std::string& path)
{
    FOLDER f;
    EXPECT_TRUE(f.set_from_path_string(path.c_str()));
    return f;
}

struct PROGRESS
{
    std::vector<std::string> names;
    std::vector<int> percents;
};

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
    std::string h(512, '\0');
    memcpy(&h[0], name.data(), std::min<size_t>(name.size(), 100));
    snprintf(&h[100], 8, "%07o", mode);
    snprintf(&h[124], 12, "%011zo", size);
    h[156] = type;
    memcpy(&h[257], "ustar", 6);
    memcpy(&h[263], "00", 2);
    memcpy(&h[345], prefix.data(), std::min<size_t>(prefix.size(), 155));
    memset(&h[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    snprintf(&h[148], 8, "%06o", sum);
    h[155] = ' ';
    return h;
}

std::string data_blocks(const std::string& data)
{
    std::string d = data;
    d.resize((data.size() + 511) / 512 * 512, '\0');
    return d;
}

std::string end_blocks() { return std::string(1024, '\0'); }

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

TEST(Tar, GnuArchivesExtractWithLongNamesAndCompression)
{
    std::string root = velk_test::make_scratch_subdir("tar-gnu");
    std::string src = velk_test::make_scratch_subdir("tar-gnu/src");
    std::string long_dir = "a_rather_long_folder_name_that_goes_on_and_on_for_quite_a_while/"
                           "and_another_long_folder_name_beneath_it_that_is_also_quite_long";
    ASSERT_TRUE(velk_test::make_scratch_subdir("tar-gnu/src/" + long_dir).size());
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
        ASSERT_EQ(extract_tar_file(folder_at(root), c.archive, folder_at(out), c.compressed, record, &progress, 0), 1)
            << c.archive;
        std::string back;
        ASSERT_TRUE(velk_test::read_file(out + "/" + long_dir + "/file_with_a_long_name.txt", back));
        EXPECT_EQ(back, body);
        ASSERT_TRUE(velk_test::read_file(out + "/top.txt", back));
        EXPECT_EQ(back, "top");
        EXPECT_EQ(progress.names.front(), "(null)");
        EXPECT_EQ(progress.percents.front(), 0);
        EXPECT_EQ(progress.names.back(), "(null)");
        EXPECT_EQ(progress.percents.back(), 100);
        for (int p : progress.percents)
            EXPECT_LE(p, 100);
    }
}

TEST(Tar, DirectoryThenFileCallsBackInOrder)
{
    std::string root = velk_test::make_scratch_subdir("tar-order");
    std::string archive = header("d/", 0, '5', 0755) + header("d/f", 5, '0', 0640) + data_blocks("hello") +
                          end_blocks();
    ASSERT_TRUE(velk_test::write_file(root + "/a.tar", archive));
    std::string out = velk_test::make_scratch_subdir("tar-order/out");
    PROGRESS progress;
    ASSERT_EQ(extract_tar_file(folder_at(root), "a.tar", folder_at(out), 0, record, &progress, 0), 1);
    EXPECT_EQ(progress.names, (std::vector<std::string>{"(null)", "d", "d/f", "(null)"}));
    struct stat st;
    ASSERT_EQ(stat((out + "/d/f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 5);
}

TEST(Tar, HostileEntriesAreSkippedAndNothingLandsOutside)
{
    std::string root = velk_test::make_scratch_subdir("tar-hostile");
    std::string outside = velk_test::make_scratch_subdir("tar-hostile/outside");
    std::string out = velk_test::make_scratch_subdir("tar-hostile/out");
    ASSERT_EQ(symlink(outside.c_str(), (out + "/link").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/target").c_str(), (out + "/file_link").c_str()), 0);
    std::string archive = header("../escape", 3, '0') + data_blocks("bad") +
                          header(outside + "/absolute", 3, '0') + data_blocks("bad") +
                          header("link/through", 3, '0') + data_blocks("bad") +
                          header("file_link", 3, '0') + data_blocks("bad") +
                          header("sym", 0, '2') +
                          header("setid", 2, '0', 06755) + data_blocks("ok") + end_blocks();
    ASSERT_TRUE(velk_test::write_file(root + "/h.tar", archive));
    ASSERT_EQ(extract_tar_file(folder_at(root), "h.tar", folder_at(out), 0, nullptr, nullptr, 0), 1);
    EXPECT_FALSE(exists(root + "/escape"));
    EXPECT_FALSE(exists(outside + "/absolute"));
    EXPECT_FALSE(exists(outside + "/through"));
    EXPECT_FALSE(exists(outside + "/target"));
    EXPECT_FALSE(exists(out + "/sym"));
    struct stat st;
    ASSERT_EQ(stat((out + "/setid").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST(Tar, DamagedArchivesFailAfterTheEntriesBeforeThem)
{
    std::string root = velk_test::make_scratch_subdir("tar-damaged");
    std::string good = header("first", 2, '0') + data_blocks("ok");
    std::string bad_sum = header("second", 2, '0');
    bad_sum[0] = 'S';
    std::string no_sum = header("nosum", 2, '0');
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
        EXPECT_EQ(extract_tar_file(folder_at(root), c.name, folder_at(out), 0, nullptr, nullptr, 0), c.result)
            << c.name;
        EXPECT_TRUE(exists(out + "/first")) << c.name;
    }
    EXPECT_EQ(extract_tar_file(folder_at(root), "absent.tar", folder_at(root), 0, nullptr, nullptr, 0), 0);
}
