// The package builder over a tree on disk, as a product is packed: what it stores, refuses and
// leaves out; what the install engine makes of that package (files, log); what patch.xml says
// about it, read back with expat. One table drives all three.
#include "database.h"
#include "install_engine.h"
#include "install_log.h"
#include "patch_writer.h"

#include "package_builder.h"
#include "test_env.h"
#include "text_form.h"

#include <gtest/gtest.h>

#include <expat.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum ENTRY_KIND
{
    REGULAR,
    SYMLINK,
    EMPTY_FOLDER,
    HARD_LINK,
    SPARSE_HUGE
};
// What the builder does with an entry.
enum BUILT
{
    STORED,
    STORED_COPY,
    REFUSED,
    LEFT_OUT,
    // Refused for the installer's own rule: put into the package by hand all the same, the file
    // is the installer's copy error for the same reason.
    REFUSED_AS_INSTALLER
};
// What the engine does with a stored file.
enum INSTALLED
{
    INSTALLS,
    COPY_ERROR,
    ABSENT
};

struct TREE_CASE
{
    const char* what;
    std::string path; // relative to the tree, the bytes on disk
    ENTRY_KIND kind;
    BUILT built;
    std::string note_path; // the entry the builder's note names, when not the path itself
    INSTALLED installed;
};

const std::string LONG_PART(218, 'p');
const std::string LONG_FOLDER =
    LONG_PART + "/" + LONG_PART + "/" + LONG_PART + "/" + LONG_PART + "/" + LONG_PART;

const TREE_CASE tree_cases[] = {
    {"UTF-8 beyond Latin-1", "\xE6\x97\xA5\xE6\x9C\xAC/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",
     REGULAR, STORED, "", INSTALLS},
    {"Latin-1 range", "caf\xC3\xA9/\xC3\x84.txt", REGULAR, STORED, "", INSTALLS},
    {"beyond U+FFFF", "\xF0\x9F\x98\x80.txt", REGULAR, REFUSED, "", ABSENT},
    {"beyond U+FFFF, a neighbour", "\xF0\x9F\x98\x81.txt", REGULAR, REFUSED, "", ABSENT},
    {"not UTF-8", "bad\xE9.txt", REGULAR, REFUSED, "", ABSENT},
    {"1,100-byte path", LONG_FOLDER + "/f.txt", REGULAR, REFUSED, LONG_FOLDER, ABSENT},
    {"a line feed", "new\nline.txt", REGULAR, REFUSED_AS_INSTALLER, "", COPY_ERROR},
    {"a tab", "tab\there.txt", REGULAR, REFUSED_AS_INSTALLER, "", COPY_ERROR},
    {"a carriage return", "cr\rhere.txt", REGULAR, REFUSED_AS_INSTALLER, "", COPY_ERROR},
    {"named like the log", "install_log.txt", REGULAR, REFUSED_AS_INSTALLER, "", COPY_ERROR},
    {"the log's name in a folder", "deep/install_log.txt", REGULAR, STORED, "", INSTALLS},
    {"a name beginning with $", "$HOME", REGULAR, REFUSED_AS_INSTALLER, "", COPY_ERROR},
    {"a $ name in a folder", "vars/$APP", REGULAR, REFUSED_AS_INSTALLER, "", COPY_ERROR},
    {"beside it", "vars/plain.txt", REGULAR, STORED, "", INSTALLS},
    {"a $ folder at the top", "$ROOT0/f.txt", REGULAR, REFUSED_AS_INSTALLER, "$ROOT0", COPY_ERROR},
    {"a symbolic link", "link.txt", SYMLINK, LEFT_OUT, "", ABSENT},
    {"an empty folder", "empty", EMPTY_FOLDER, LEFT_OUT, "", ABSENT},
    {"a hard link", "hard/one.txt", REGULAR, STORED_COPY, "", INSTALLS},
    {"its second name", "hard/two.txt", HARD_LINK, STORED_COPY, "", INSTALLS},
    {"over the size limit", "huge.bin", SPARSE_HUGE, REFUSED, "", ABSENT},
};

std::string folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string read_text(const std::string& path)
{
    std::string bytes;
    return velk_test::read_file(path, bytes) ? bytes : std::string("<missing>");
}

using velk_test::lines_of;

// Makes one entry of the table on disk; a file holds its own path.
void make_entry(const std::string& tree, const TREE_CASE& entry)
{
    const std::string path = tree + "/" + entry.path;
    fs::create_directories(fs::path(folder_of(path)));
    switch (entry.kind)
    {
    case REGULAR: ASSERT_TRUE(velk_test::write_file(path, entry.path)) << entry.what; break;
    case SYMLINK:
        ASSERT_EQ(symlink("caf\xC3\xA9/\xC3\x84.txt", path.c_str()), 0) << entry.what;
        break;
    case EMPTY_FOLDER: ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << entry.what; break;
    case HARD_LINK:
        ASSERT_EQ(link((tree + "/hard/one.txt").c_str(), path.c_str()), 0) << entry.what;
        break;
    case SPARSE_HUGE:
        ASSERT_TRUE(velk_test::write_file(path, "")) << entry.what;
        ASSERT_EQ(truncate(path.c_str(), 0x80000000LL), 0) << entry.what;
        break;
    }
}

// Records what the engine reports instead of showing it.
class RECORDING_UI : public INSTALL_ENGINE_UI
{
public:
    std::vector<std::string> copy_errors;
    std::map<std::string, std::string> reasons; // by path
    bool is_waiting() override { return false; }
    void update_progress_bar(INT_S32, const char*) override {}
    void done() override {}
    void show_path_error(const char*, const char*) override { ADD_FAILURE() << "path error"; }
    void show_copy_error(const char* path, const char*, const char* reason) override
    {
        copy_errors.emplace_back(path);
        reasons[path] = reason ? reason : "";
    }
};

// The FILE elements of patch.xml: destination folder and name, as an XML reader gives them.
struct PATCH_FILES
{
    std::set<std::pair<std::string, std::string>> files;

    static void start(void* data, const XML_Char* element, const XML_Char** attributes)
    {
        if (std::string(element) != "FILE")
            return;
        std::string folder, name;
        for (const XML_Char** a = attributes; *a; a += 2)
        {
            if (std::string(a[0]) == "dest_path_from_inst_loc")
                folder = a[1];
            if (std::string(a[0]) == "src_name")
                name = a[1];
        }
        static_cast<PATCH_FILES*>(data)->files.emplace(folder, name);
    }

    bool parse(const std::string& text)
    {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, this);
        XML_SetStartElementHandler(parser, &PATCH_FILES::start);
        bool ok = XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        return ok;
    }
};

} // namespace

TEST(PackageBuilderTree, StoresRefusesAndReportsThenInstallsAndDescribesFaithfully)
{
    const std::string dir = velk_test::make_scratch_subdir("tree");
    const std::string tree = dir + "/tree", inst = dir + "/inst";
    for (const TREE_CASE& entry : tree_cases)
        make_entry(tree, entry);

    // Building: the table's files are stored, refused or left out, each with a note; nothing the
    // installer would refuse is stored.
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation =
        builder.add_installation("Main", "$ROOT0" + inst);
    installation.allow_system_paths = 0;
    builder.add_language("English");
    builder.default_language_name = "English";
    std::vector<PACKAGE_BUILDER::TREE_NOTE> notes;
    EXPECT_FALSE(builder.add_tree(installation, tree, "", notes));

    std::map<std::string, PACKAGE_BUILDER::TREE_NOTE_KIND> noted;
    for (const PACKAGE_BUILDER::TREE_NOTE& note : notes)
    {
        EXPECT_TRUE(noted.emplace(note.path, note.kind).second) << note.message();
        EXPECT_EQ(note.message().find('\n'), std::string::npos) << note.message();
    }
    // Stored names are the internal form of the disk's bytes, so they convert back to them.
    std::set<std::string> stored;
    for (const PACKAGE_BUILDER::FILE_ENTRY& file : installation.files)
    {
        std::string folder = text_to_utf8(file.dest_path.c_str());
        std::string name = text_to_utf8(file.dest_name.c_str());
        EXPECT_EQ(file.src_name, file.dest_name);
        EXPECT_TRUE(stored.insert(folder.empty() ? name : folder + "/" + name).second) << name;
    }
    for (const TREE_CASE& entry : tree_cases)
    {
        SCOPED_TRACE(entry.what);
        const std::string note_path = entry.note_path.empty() ? entry.path : entry.note_path;
        bool is_stored = entry.built == STORED || entry.built == STORED_COPY;
        EXPECT_EQ(stored.count(entry.path), is_stored ? 1u : 0u);
        auto found = noted.find(note_path);
        if (entry.built == STORED)
        {
            EXPECT_EQ(found, noted.end());
            continue;
        }
        ASSERT_NE(found, noted.end());
        EXPECT_EQ(found->second, entry.built == REFUSED || entry.built == REFUSED_AS_INSTALLER
                                     ? PACKAGE_BUILDER::TREE_REFUSED
                                 : entry.built == LEFT_OUT ? PACKAGE_BUILDER::TREE_LEFT_OUT
                                                           : PACKAGE_BUILDER::TREE_HARD_LINK);
        noted.erase(found);
    }
    // The folders of the long path hold nothing else, so they are reported as not made.
    for (std::string folder = folder_of(LONG_FOLDER); !folder.empty(); folder = folder_of(folder))
        EXPECT_EQ(noted.erase(folder), 1u) << folder.size();
    EXPECT_TRUE(noted.empty());
    size_t stored_rows = 0;
    for (const TREE_CASE& entry : tree_cases)
        stored_rows += entry.built == STORED || entry.built == STORED_COPY ? 1 : 0;
    EXPECT_EQ(stored.size(), stored_rows);

    // The names refused for the installer's rule, put into the package by another way: each is
    // a copy error at install time, for the reason the builder gave.
    std::map<std::string, std::string> builder_reasons;
    for (const PACKAGE_BUILDER::TREE_NOTE& note : notes)
        builder_reasons[note.path] = note.reason;
    size_t by_hand = 0;
    for (const TREE_CASE& entry : tree_cases)
        if (entry.built == REFUSED_AS_INSTALLER)
        {
            builder.add_file(installation, text_from_utf8(folder_of(entry.path).c_str()),
                             text_from_utf8(name_of(entry.path).c_str()), entry.path);
            ++by_hand;
        }

    // The package packs each file as it reads it.
    FOLDER out;
    ASSERT_TRUE(out.set_from_path_string(dir.c_str()));
    ASSERT_TRUE(builder.write(out, "new.pkg")) << builder.error;

    // Installing from the record as the installer reads it.
    std::unique_ptr<DATABASE> db(new DATABASE);
    db->data_folder = out;
    ASSERT_TRUE(db->load_database("new.pkg"));
    db->state = INSTALLER_STATE_INSTALLING;
    INSTALL_ENGINE engine;
    RECORDING_UI ui;
    for (INT_S32 frame = 0;
         frame < 1000 && !engine.halted &&
         !(engine.current_step > 0 && engine.current_step == engine.total_steps + 2);
         ++frame)
        engine.monitor(*db, &ui);
    engine.reset();

    const std::vector<std::string> log = lines_of(read_text(inst + "/install_log.txt"));
    INT_S32 errors = 0;
    for (const TREE_CASE& entry : tree_cases)
    {
        SCOPED_TRACE(entry.what);
        const std::string target = inst + "/" + entry.path;
        // The log shows the name with its control characters escaped, on one line.
        std::string shown = inst + "/" + entry.path;
        for (size_t at = 0; (at = shown.find_first_of("\t\n\r", at)) != std::string::npos; at += 2)
            shown.replace(at, 1, shown[at] == '\t' ? "\\t" : shown[at] == '\n' ? "\\n" : "\\r");
        size_t installed_lines = std::count(log.begin(), log.end(), "Installed \"" + shown + "\"");
        size_t failed_lines = 0;
        for (const std::string& line : log)
            failed_lines += line.rfind("\"" + shown + "\" failed to unpack (file-0-", 0) == 0;
        switch (entry.installed)
        {
        case INSTALLS:
            EXPECT_EQ(read_text(target), entry.kind == HARD_LINK ? "hard/one.txt" : entry.path);
            EXPECT_EQ(installed_lines, 1u);
            break;
        case COPY_ERROR:
            ++errors;
            EXPECT_EQ(failed_lines, 1u);
            EXPECT_EQ(installed_lines, 0u);
            EXPECT_EQ(std::count(ui.copy_errors.begin(), ui.copy_errors.end(),
                                 text_from_utf8(target.c_str())),
                      1);
            if (entry.built == REFUSED_AS_INSTALLER)
            {
                // One rule: the installer's reason is the builder's.
                const std::string reason = ui.reasons[text_from_utf8(target.c_str())];
                const std::string note_path =
                    entry.note_path.empty() ? entry.path : entry.note_path;
                EXPECT_FALSE(reason.empty());
                EXPECT_EQ(builder_reasons[note_path].rfind(reason, 0), 0u)
                    << builder_reasons[note_path] << " / " << reason;
            }
            if (entry.path != INSTALL_LOG_NAME)
            {
                EXPECT_FALSE(exists(target));
            }
            break;
        case ABSENT:
            EXPECT_FALSE(exists(target));
            EXPECT_EQ(installed_lines + failed_lines, 0u);
            break;
        }
    }
    EXPECT_EQ(engine.error_count, errors);
    // One line per entry: the header's six, one per packed file and the summary.
    EXPECT_EQ(log.size(), 6 + stored_rows + by_hand + 1);
    EXPECT_EQ(log.back(), "Installation completed with " + std::to_string(errors) + " errors.");
    // The log is still the installation's own, with the settings a patch reads back.
    INSTALL_LOG_SETTINGS settings;
    FOLDER inst_folder;
    ASSERT_TRUE(inst_folder.set_from_path_string(inst.c_str()));
    ASSERT_TRUE(INSTALL_LOG::read_settings(inst_folder, settings));
    EXPECT_EQ(std::string(settings.install_location), "$ROOT0" + inst);
    EXPECT_FALSE(exists(inst + "/empty"));
    EXPECT_FALSE(exists(inst + "/" + LONG_PART));
    db->finish();

    // patch.xml against an earlier package without files names every stored file, and an XML
    // reader gives back the very names on disk, tab and line feed included.
    PACKAGE_BUILDER older;
    older.add_installation("Main", "$ROOT0" + inst).allow_system_paths = 0;
    older.add_language("English");
    ASSERT_TRUE(older.write(out, "old.pkg")) << older.error;
    testing::internal::CaptureStdout();
    bool diffed = diff_files((dir + "/old.pkg=" + dir + "/new.pkg").c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(diffed);
    const std::string patch = read_text(dir + "/patch.xml");
    EXPECT_NE(patch.find("src_name=\"tab&#x9;here.txt\""), std::string::npos);
    EXPECT_NE(patch.find("src_name=\"new&#xA;line.txt\""), std::string::npos);
    EXPECT_NE(patch.find("src_name=\"cr&#xD;here.txt\""), std::string::npos);
    PATCH_FILES described;
    ASSERT_TRUE(described.parse(patch));
    std::set<std::pair<std::string, std::string>> expected;
    for (const TREE_CASE& entry : tree_cases)
        if (entry.built == STORED || entry.built == STORED_COPY ||
            entry.built == REFUSED_AS_INSTALLER)
            expected.emplace(folder_of(entry.path), name_of(entry.path));
    EXPECT_EQ(described.files, expected);
}

// Limits refuse instead of cutting: a text longer than its field, one file too many, a
// destination another file already takes.
TEST(PackageBuilderTree, LimitsRefuseWithAReason)
{
    const std::string dir = velk_test::make_scratch_subdir("limits");
    ASSERT_EQ(mkdir((dir + "/tree").c_str(), 0755), 0);
    ASSERT_TRUE(velk_test::write_file(dir + "/tree/a.txt", "a"));
    FOLDER out;
    ASSERT_TRUE(out.set_from_path_string(dir.c_str()));

    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation =
        builder.add_installation("Main", "$USERAPP");
    builder.add_file(installation, std::string(1100, 'd'), "x", "x");
    EXPECT_FALSE(builder.write(out, "cut.pkg"));
    EXPECT_NE(builder.error.find("1100 bytes; at most 1023 fit"), std::string::npos)
        << builder.error;
    EXPECT_FALSE(exists(dir + "/cut.pkg"));

    // The tree's file would take a destination an earlier file holds.
    installation.files.clear();
    builder.add_file(installation, "", "a.txt", "earlier");
    std::vector<PACKAGE_BUILDER::TREE_NOTE> notes;
    EXPECT_FALSE(builder.add_tree(installation, dir + "/tree", "", notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].kind, PACKAGE_BUILDER::TREE_REFUSED);
    EXPECT_EQ(installation.files.size(), 1u);

    // The count of files over all installations has a limit of its own.
    PACKAGE_BUILDER::INSTALLATION_ENTRY& other = builder.add_installation("Other", "$USERAPP");
    other.files.resize(PACKAGE_BUILDER::MAX_FILES - 1);
    notes.clear();
    EXPECT_FALSE(builder.add_tree(builder.installations[1], dir + "/tree", "more", notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message(), "refused \"a.txt\": a package holds at most 32767 files");
    EXPECT_EQ(builder.installations[1].files.size(), PACKAGE_BUILDER::MAX_FILES - 1);
}

// Contents go from disk into the package block by block: packing a file of 32 MiB raises the
// peak memory of the process by far less than the file's size.
TEST(PackageBuilderTree, StreamsContentsInsteadOfHoldingThem)
{
    const std::string dir = velk_test::make_scratch_subdir("stream");
    const INT_U64 size = 32u << 20;
    ASSERT_EQ(mkdir((dir + "/tree").c_str(), 0755), 0);
    {
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 + 7);
        FILE* file = std::fopen((dir + "/tree/big.bin").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (INT_U64 written = 0; written < size; written += block.size())
            ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
        std::fclose(file);
    }
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);

    PACKAGE_BUILDER builder;
    std::vector<PACKAGE_BUILDER::TREE_NOTE> notes;
    ASSERT_TRUE(
        builder.add_tree(builder.add_installation("Main", "$USERAPP"), dir + "/tree", "", notes));
    FOLDER out;
    ASSERT_TRUE(out.set_from_path_string(dir.c_str()));
    ASSERT_TRUE(builder.write(out)) << builder.error;
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "kB more at the peak";

    PACKAGE package(out, "installer.pkg", 0, -1, 0, 1);
    PACKAGE::PKG_FILE record;
    ASSERT_TRUE(package.find_file_in_current_folder("file-0-0", record));
    EXPECT_EQ(INT_U64(record.file_length), size);
}

// Files of 2 GiB and a little, of over 4 GiB, and files that together pass what a package holds
// (all sparse, so they cost nothing): each is refused with its size, and a package that cannot
// take a file is not left behind, while an earlier package of that name stays as it was.
TEST(PackageBuilderTree, SizesAPackageCannotHoldAreRefusedAndLeaveNoPackage)
{
    const std::string dir = velk_test::make_scratch_subdir("sizes");
    ASSERT_EQ(mkdir((dir + "/tree").c_str(), 0755), 0);
    const struct
    {
        const char* name;
        INT_U64 size;
    } files[] = {{"a.img", INT_U64(3) << 29},          // 1.5 GiB: fits
                 {"b.img", INT_U64(1) << 30},          // fits alone, not after a.img
                 {"c.img", (INT_U64(2) << 30) + 4096}, // over the limit of one file
                 {"d.img", (INT_U64(5) << 30) + 1}};   // over 4 GiB
    for (const auto& file : files)
    {
        FILE* f = std::fopen((dir + "/tree/" + file.name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        bool sparse = ::ftruncate(fileno(f), off_t(file.size)) == 0;
        std::fclose(f);
        if (!sparse)
            GTEST_SKIP() << "the file system holds no sparse file of " << file.size << " bytes";
    }
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation =
        builder.add_installation("Main", "$USERAPP");
    std::vector<PACKAGE_BUILDER::TREE_NOTE> notes;
    EXPECT_FALSE(builder.add_tree(installation, dir + "/tree", "", notes));
    ASSERT_EQ(installation.files.size(), 1u);
    EXPECT_EQ(installation.files[0].dest_name, "a.img");
    ASSERT_EQ(notes.size(), 3u);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ(notes[i].kind, PACKAGE_BUILDER::TREE_REFUSED);
        EXPECT_EQ(notes[i].path, files[i + 1].name);
        EXPECT_NE(notes[i].reason.find(std::to_string(files[i + 1].size) + " bytes"),
                  std::string::npos)
            << notes[i].message();
    }
    EXPECT_NE(notes[0].reason.find("in all"), std::string::npos) << notes[0].message();

    // Given to the writer directly, a file the package has no room for fails the write.
    FOLDER out;
    ASSERT_TRUE(out.set_from_path_string(dir.c_str()));
    PACKAGE_BUILDER small;
    small.add_file(small.add_installation("Main", "$USERAPP"), "", "x", "earlier");
    small.add_language("English");
    ASSERT_TRUE(small.write(out));
    std::string earlier;
    ASSERT_TRUE(velk_test::read_file(dir + "/installer.pkg", earlier));
    for (const char* name : {"c.img", "d.img"})
    {
        PACKAGE_BUILDER big;
        big.add_file(big.add_installation("Main", "$USERAPP"), "", name, "").source =
            dir + "/tree/" + name;
        big.add_language("English");
        EXPECT_FALSE(big.write(out));
        EXPECT_NE(big.error.find(name), std::string::npos) << big.error;
        EXPECT_NE(big.error.find("bytes; the package has room for"), std::string::npos)
            << big.error;
        std::string now;
        ASSERT_TRUE(velk_test::read_file(dir + "/installer.pkg", now));
        EXPECT_TRUE(now == earlier);
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            entries.push_back(entry.path().filename().string());
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"installer.pkg", "tree"}));
    }
}
