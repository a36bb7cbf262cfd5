// The -d tool: patch.xml for identical packages and for a changed, an added and a deleted file,
// checked line for line; escaping; the stops for bad arguments and duplicate files.
#include "patch_writer.h"

#include "install_engine.h"
#include "package_builder.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

// Each test fills the older and newer builders, calls write_packages() and then run(), and only
// after that looks at patch(). Files added after write_packages() would not be in the packages the
// tool reads.
class PatchWriterTest : public ::testing::Test
{
protected:
    std::string dir;
    PACKAGE_BUILDER older, newer;

    void SetUp() override
    {
        // The folder carries the running test's name, so a patch.xml left by one test cannot be
        // taken for the output of another.
        dir = velk_test::make_scratch_subdir(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Both packages get the same installation and language, so a difference in the patch comes
        // from what the test adds. The line break in the quit message makes each full comparison
        // cover escaping as well.
        for (PACKAGE_BUILDER* builder : {&older, &newer})
        {
            builder->add_installation("Main", "$USERAPP");
            builder->add_language("English").strings[DATABASE::LANGUAGE::QUIT_MSG] =
                "Really quit?\nAll is lost.";
        }
    }

    PACKAGE_BUILDER::FILE_ENTRY& add(PACKAGE_BUILDER& builder, const std::string& path,
                                     const std::string& name, const std::string& contents)
    {
        // Relies on the installation added in SetUp. The entry is returned so that a test can
        // change its packed name or its packed flag in the same statement.
        return builder.add_file(builder.installations[0], path, name, contents);
    }

    void write_packages()
    {
        FOLDER folder;
        // An ASSERT_ macro needs a function returning void, and its failure leaves only this
        // helper: the calling test carries on.
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
        ASSERT_TRUE(older.write(folder, "old.pkg"));
        ASSERT_TRUE(newer.write(folder, "new.pkg"));
    }

    // Runs the tool on the two packages; the console output.
    std::string run(bool& ok, const std::string& argument = "")
    {
        testing::internal::CaptureStdout();
        // An empty argument stands for the usual "old=new" pair. The result goes out through ok,
        // because the return value is the console text.
        ok = diff_files(
            (argument.empty() ? dir + "/old.pkg=" + dir + "/new.pkg" : argument).c_str());
        // Pushes out what stdio still buffers, so that the captured text is complete before it is
        // collected.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    std::string patch() const
    {
        std::string text;
        // A missing patch gives a visible marker, so a failed comparison tells an absent file from
        // an empty one.
        return velk_test::read_file(dir + "/patch.xml", text) ? text : "<missing>";
    }
};

// The head of patch.xml for packages with untouched settings. It is compared character for
// character, so the double space before default_language_name counts. LOG gets "patch" added to
// its folder, while PATCH keeps the folder as it is.
const char* const SETTINGS =
    "<INSTALLER show_frame_rate=\"no\" show_filenames=\"yes\" show_filepaths=\"yes\" "
    "file_cache_sz=\"1048576\"  default_language_name=\"\">\n"
    "\n"
    "\t<APPLICATION version=\"\" build_number=\"0\" app_string=\"\"/>\n"
    "\t<WINDOW width=\"300\" height=\"200\" fullscreen=\"no\" show_bg_title=\"no\"/>\n"
    "\t<DIALOG x=\"0\" y=\"0\" width=\"200\" height=\"150\" button_gap=\"10\" can_drag=\"yes\"/>\n"
    "\t<EXIT x=\"-1\" y=\"-1\" width=\"200\" height=\"150\" can_drag=\"yes\"/>\n"
    "\t<ERROR x=\"-1\" y=\"-1\" width=\"400\" height=\"300\" can_drag=\"yes\"/>\n"
    "\t<FILE_SELECT x=\"-1\" y=\"-1\" width=\"-1\" height=\"-1\" new_folder_too=\"no\" "
    "can_drag=\"yes\"/>\n"
    "\t<ABOUT x=\"-1\" y=\"-1\" width=\"-1\" height=\"-1\" can_drag=\"yes\"/>\n"
    "\t<BACKGROUND path=\"\" filename=\"\" speed=\"600\" width=\"-1\" height=\"-1\" "
    "start_offset_ms=\"0\"/>\n"
    "\t<SKIN path=\"\"/>\n"
    "\t<LOG dest_path_from_inst_loc=\"patch\" system_dest_path_from_inst_loc=\"patch\"/>\n"
    "\t<PATCH dest_path_from_inst_loc=\"\" system_dest_path_from_inst_loc=\"\" do_check=\"yes\"/>\n"
    "\t<CHECK_DESKTOP_SIZE width=\"-1\" height=\"-1\"/>\n"
    "\n";

std::string file_line(const std::string& name, const std::string& path)
{
    // Source and destination both carry the installed name, not the name inside the package, and
    // the path appears only as the destination.
    return "\t\t<FILE platform=\"\" src_name=\"" + name + "\" dest_name=\"" + name +
           "\" src_path_from_xml=\"\" dest_path_from_inst_loc=\"" + path +
           "\" system_dest_path_from_inst_loc=\"\" stamp=\"no\" switch_user=\"no\" "
           "overwrite=\"always\"/>\n";
}

std::string installation_block(const std::string& files)
{
    // With no files the block is still written, just empty, so an installation without changes
    // stays in the patch.
    return "\t<INSTALLATION name=\"Main\" allow_system_paths=\"yes\" default_path=\"$USERAPP\">\n"
           "\n" +
           files + "\n\t</INSTALLATION>\n\n";
}

// The language block of the builder's English: every string is its key, apart from the name, the
// title and the two-line quit message.
std::string language_block()
{
    std::string block = "\t<LANGUAGE name=\"English\">\n\n";
    // Key 0 gets no line. Running to STRING_COUNT makes a newly added string part of the expected
    // block without an edit here.
    for (INT_S16 k = 1; k < DATABASE::LANGUAGE::STRING_COUNT; ++k)
    {
        std::string key = DATABASE::LANGUAGE::string_keys[k];
        std::string value = k == DATABASE::LANGUAGE::LANGUAGE_TITLE ? "English"
                            : k == DATABASE::LANGUAGE::QUIT_MSG ? "Really quit?&#xA;All is lost."
                                                                : key;
        block += "\t\t<" + key + " string=\"" + value + "\"/>\n";
    }
    block += "\n\t\t<INSTALLATION name=\"Main\" string=\"Main\"/>\n\n"
             "\t\t<LICENCE path=\"\" filename=\"\"/>\n"
             "\t\t<README path=\"\" filename=\"\" lines=\"200\"/>\n"
             "\t\t<RELEASE_NOTES path=\"\" filename=\"\" lines=\"200\"/>\n"
             "\n\t</LANGUAGE>\n\n";
    return block;
}

} // namespace

TEST_F(PatchWriterTest, IdenticalPackagesGiveEmptyInstallations)
{
    for (PACKAGE_BUILDER* builder : {&older, &newer})
    {
        add(*builder, "bin", "app", "binary");
        add(*builder, "", "notes", std::string(3000, 'n'));
    }
    write_packages();
    bool ok = false;
    std::string console = run(ok);
    EXPECT_TRUE(ok);
    // Settings and languages are written in full even though no file differs; only the file list
    // depends on the comparison.
    EXPECT_EQ(patch(), SETTINGS + installation_block("") + language_block() + "</INSTALLER>\n");
    EXPECT_EQ(console, "Creating File Differences\n-------------------------\n\n"
                       "First database (" +
                           dir +
                           "/old.pkg) was loaded ok...\n"
                           "Second database (" +
                           dir +
                           "/new.pkg) was loaded ok...\n"
                           "Installation (0)\n"
                           "\tShortcuts are ignored by patching system\n"
                           "\nDone\n-------------------------\n");
}

TEST_F(PatchWriterTest, ChangedAddedAndDeletedFiles)
{
    // The two texts differ in their last byte alone, so the comparison has to reach the end. As
    // 2500 is 4 * 625, a read buffer of any power of two from 8 bytes up ends on a partly filled
    // block.
    std::string block(2500, 'b');
    std::string last_changed = block;
    last_changed.back() = 'c';
    add(older, "bin", "changed", "one");
    add(newer, "bin", "changed", "two");
    // Only the name inside the package differs. The file is expected in neither list, which shows
    // that files are matched by path and installed name and then judged by their contents.
    add(older, "", "renamed-same", "same").packed_name = "old-name";
    add(newer, "", "renamed-same", "same").packed_name = "new-name";
    add(older, "", "tail", block);
    add(newer, "", "tail", last_changed);
    add(older, "", "equal-odd-size", block);
    add(newer, "", "equal-odd-size", block);
    add(older, "", "deleted", "gone");
    add(newer, "", "added", "new");
    // This file is new as well but not packed, and it is missing from the expected list: the patch
    // names only files whose contents the package holds.
    add(newer, "", "unpacked", "").packed = false;
    write_packages();
    bool ok = false;
    std::string console = run(ok);
    EXPECT_TRUE(ok);
    // Changed files come first, then the deleted ones, then the added ones. The deleted lines
    // stand inside an XML comment, so whoever reads the patch as a package description does not
    // install them.
    std::string files = file_line("changed", "bin") + file_line("tail", "") +
                        "\t\t<!-- Deleted files not supported\n" + file_line("deleted", "") +
                        "\t\t-->\n" + file_line("added", "");
    EXPECT_EQ(patch(), SETTINGS + installation_block(files) + language_block() + "</INSTALLER>\n");
    EXPECT_NE(console.find("\t\tFile changed - /changed\n"), std::string::npos);
    EXPECT_NE(console.find("\t\tFile changed - /tail\n"), std::string::npos);
    EXPECT_NE(console.find("\t\tFile deleted - /deleted\n"), std::string::npos);
    EXPECT_NE(console.find("\t\tFile added - /added\n"), std::string::npos);
    // An unchanged file is not mentioned on the console at all.
    EXPECT_EQ(console.find("equal-odd-size"), std::string::npos);
}

TEST_F(PatchWriterTest, AttributesAreEscapedAndLogFoldersStayRelative)
{
    add(older, "", "a&b", "1");
    add(newer, "", "a&b", "2");
    add(newer, "", "q\"<x>", "3");
    // Only the older package is changed here and the patch shows these values, so the settings are
    // taken from the first database, while added files come from the second.
    older.customise = [](DATABASE& model) {
        std::snprintf(model.default_language_name, DATABASE_TEXT_SZ, "%s", "A&B \"<C>\"");
        std::snprintf(model.log.dest_path_from_inst_loc, DATABASE_TEXT_SZ, "%s", "logs");
    };
    write_packages();
    bool ok = false;
    run(ok);
    ASSERT_TRUE(ok);
    std::string text = patch();
    EXPECT_NE(text.find("default_language_name=\"A&amp;B &quot;&lt;C&gt;&quot;\">"),
              std::string::npos);
    EXPECT_NE(text.find("src_name=\"a&amp;b\""), std::string::npos);
    EXPECT_NE(text.find("src_name=\"q&quot;&lt;x&gt;\""), std::string::npos);
    EXPECT_NE(text.find("\t<LOG dest_path_from_inst_loc=\"logs/patch\" "
                        "system_dest_path_from_inst_loc=\"patch\"/>\n"),
              std::string::npos);
    // The PATCH folder stays "logs" while the LOG folder becomes "logs/patch"; the empty system
    // folder becomes plain "patch", with no slash in front that would make it absolute.
    EXPECT_NE(text.find("\t<PATCH dest_path_from_inst_loc=\"logs\" "), std::string::npos);

    // The patch's log folders resolve inside an installation folder.
    FOLDER base, log_folder;
    ASSERT_TRUE(base.set_from_path_string(dir.c_str()));
    EXPECT_TRUE(set_folder_inside(log_folder, base, "patch", 1));
    EXPECT_TRUE(set_folder_inside(log_folder, base, "logs/patch", 1));

    // The apostrophe stays as it is, because the attributes are enclosed in double quotes.
    EXPECT_EQ(diff_files_string_parser("a\nb&<>\"'"), "a&#xA;b&amp;&lt;&gt;&quot;'");
    // Tabs and line ends become character references, since an XML parser turns raw ones inside an
    // attribute value into spaces.
    EXPECT_EQ(diff_files_string_parser("t\tc\r\n"), "t&#x9;c&#xD;&#xA;");
    // Spelt as wide characters of the internal form they are escaped all the same.
    EXPECT_EQ(diff_files_string_parser("\x01,0022,0009,65E5\x01<"), "&quot;&#x9;\x01,65E5\x01&lt;");
    // Each "&" grows to the five characters of "&amp;", so 5000 of them must give 25000: the
    // result is not cut to a fixed size.
    EXPECT_EQ(diff_files_string_parser(std::string(5000, '&').c_str()).size(), 25000u);
}

TEST_F(PatchWriterTest, StopsOnBadArgumentsAndDuplicates)
{
    bool ok = true;
    // With nothing on either side of the "=" the first load already fails. Without a "=" there is
    // no second name at all, which is a separate message.
    EXPECT_NE(run(ok, "=").find("Failed to load first database\n"), std::string::npos);
    EXPECT_FALSE(ok);
    EXPECT_NE(run(ok, "only-one.pkg").find("Second file was not supplied\n"), std::string::npos);
    // run() takes a string and cannot pass a null, so this call captures the output itself.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(diff_files(nullptr));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Files not supplied\n"),
              std::string::npos);

    // Both entries have the same path and installed name but separate names inside the package, so
    // they are two real files that would land in the same place.
    add(older, "", "twin", "1").packed_name = "first-twin";
    add(older, "", "twin", "1").packed_name = "second-twin";
    add(newer, "", "twin", "1");
    write_packages();
    std::string missing_second = dir + "/old.pkg=" + dir + "/missing.pkg";
    EXPECT_NE(run(ok, missing_second).find("Failed to load second database\n"), std::string::npos);
    EXPECT_FALSE(ok);
    struct stat info;
    // None of the stops so far may leave a patch.xml behind.
    EXPECT_NE(stat((dir + "/patch.xml").c_str(), &info), 0);

    // Root paths written with "@".
    std::string at = "@ROOT0" + dir + "/old.pkg=@ROOT0" + dir + "/new.pkg";
    // The console shows "$ROOT0" for "@ROOT0", so the sign is exchanged before the path is used.
    // Both packages load this time, and the run stops at the twin files.
    std::string console = run(ok, at);
    EXPECT_FALSE(ok);
    EXPECT_NE(console.find("First database ($ROOT0" + dir + "/old.pkg) was loaded ok"),
              std::string::npos);
    EXPECT_NE(console.find("\t\tFound same file twice! (/twin)\n"), std::string::npos);
}
