// Soft error texts, the fatal error and warning reports, and the plain log file.
#include "test_env.h"

#include "os_services.h"
#include "velk_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

TEST(SoftErrors, TextsFillTheArgument)
{
    // The codes cover both kinds of text: 256 gives a warning, the ones from 4096 give errors. A
    // null argument fills its place with nothing, leaving "()". An argument such as "%s%n" is
    // inserted as it stands and not taken as a format. Codes in a gap (5) or past the last known
    // one (4114) give the unknown text.
    struct Case
    {
        INT_U16 code;
        const char* arg;
        const char* text;
    } cases[] = {
        {0, "x", "No Error"},
        {256, nullptr, "Warning: The requested entry was not found in the config file ()."},
        {4098, "a.cfg", "Error: Error trying to open the config file a.cfg."},
        {4096, "x",
         "Error: Colour darkening percentage was over 100% or less than -100% which makes no "
         "sense."},
        {4112, "%s%n", "Error: File %s%n not found in package."},
        {5, "x", "Unknown Error Code"},
        {4113, "big.img (5368709121 bytes)",
         "Error: File big.img (5368709121 bytes) is too large for the package."},
        {4114, nullptr, "Unknown Error Code"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(get_error_text(c.code, c.arg), c.text) << c.code;
}

TEST(SoftErrors, CurrentCodeKeepsACutCopyOfItsArgument)
{
    // A null argument is stored as an empty text, which leaves two spaces in the message.
    set_error_code(4108, nullptr);
    EXPECT_EQ(current_error_code, 4108);
    EXPECT_STREQ(current_arg_string, "");
    EXPECT_STREQ(get_error_text(), "Error: Can not open file  as it was not found.");

    std::string long_arg(2000, 'q');
    set_error_code(4103, long_arg.c_str());
    // The stored copy keeps 1023 of the 2000 characters.
    EXPECT_EQ(strlen(current_arg_string), 1023u);
    // The filled text stays within its 1023 characters as well.
    EXPECT_EQ(strlen(get_error_text()), 1023u);
}

TEST(ErrorTables, RowsAreInOrderAndEndWithMinusOne)
{
    // The count leaves out the closing row with code -1. Both expected counts have to change when
    // a row is added or removed.
    int count = 0;
    for (const ERROR_TABLE_ROW* row = errors; row->code != -1; ++row, ++count)
    {
        // The first row has no row before it to compare with. Strictly rising codes also rule out
        // duplicates.
        if (row != errors)
        {
            EXPECT_LT(row[-1].code, row->code);
        }
    }
    EXPECT_EQ(count, 76);
    count = 0;
    for (const ERROR_TABLE_ROW* row = warnings; row->code != -1; ++row)
        ++count;
    EXPECT_EQ(count, 7);
}

TEST(FatalErrorsDeathTest, ShowCodeMessageArgumentAndEndTheProcess)
{
    // The call does not return: the process ends with code 1, so each case runs in a child.
    EXPECT_EXIT(display_error(ERROR_COMMAND_LINE_UNKNOWN, "-z"), ::testing::ExitedWithCode(1),
                "ERROR: 0042:\nUnrecognised command line option: -z\n");
    // A row without the append flag ignores the argument.
    EXPECT_EXIT(display_error(ERROR_IMAGE_MEMORY, "ignored"), ::testing::ExitedWithCode(1),
                "ERROR: 0020:\nUnable to allocate dynamic memory for image \n$");
    // A code without a row has no number to show and drops its argument.
    EXPECT_EXIT(display_error(0x7777, "x"), ::testing::ExitedWithCode(1),
                "ERROR: Undefined error encountered");
    // A long argument is cut so the whole text stays within 1023 characters.
    std::string long_arg(2000, 'A');
    // The text before the argument is 47 characters long, 13 for the first line with its line
    // break and 34 for the message, which leaves 1023 - 47 = 976 for the argument.
    EXPECT_EXIT(display_error(ERROR_COMMAND_LINE_UNKNOWN, long_arg.c_str()),
                ::testing::ExitedWithCode(1), "option: A{976}\n$");
}

TEST(Warnings, ShowTheQuestionForMoreInfoAndReturn)
{
    ::testing::internal::CaptureStderr();
    // Unlike errors, warnings return, so all three end up in one capture. The first has a row that
    // ignores its argument and asks the question, the second appends its argument, and the third
    // has no row.
    display_warning(WARNING_PALETTE_COLOURS, "ignored");
    display_warning(WARNING_DEBUG_MESSAGE, "hello");
    display_warning(0x55, nullptr);
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Warning: WARNING: 0010:\nToo many colour for a 256 Palette \n\n"
                       "Do you require more information?\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("ignored"), std::string::npos);
    EXPECT_NE(out.find("Warning: WARNING: 0000:\nDEBUG MESSAGE: hello\n"), std::string::npos);
    EXPECT_NE(out.find("Warning: WARNING: Undefined warning encountered\n"), std::string::npos);
}

TEST(Popups, GoToStandardErrorCutAt254)
{
    ::testing::internal::CaptureStderr();
    std::string text(300, 't');
    // Only this call prints. A null text returns 1, while a null title returns 0 like a shown
    // message but prints nothing. The limit of 254 applies to the text and does not count the
    // title.
    EXPECT_EQ(display_popup_dialog("Head", text.c_str()), 0);
    EXPECT_EQ(display_popup_dialog("Head", nullptr), 1);
    EXPECT_EQ(display_popup_dialog(nullptr, "text"), 0);
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Head: " + std::string(254, 't') + "\n");
}

TEST(PlainLog, FirstUnnamedWriteEmptiesDebugTxtLaterOnesAppend)
{
    std::string dir = velk_test::make_scratch_subdir("log");
    // The log names are relative, so the test works inside the scratch directory and goes back at
    // the end.
    char old_dir[4096];
    ASSERT_TRUE(getcwd(old_dir, sizeof old_dir));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(velk_test::write_file("debug.txt", "old\n"));
    ASSERT_TRUE(velk_test::write_file("named.txt", "kept\n"));

    // A named file always appends and does not count as the first opening.
    write_to_file(nullptr, 0, "one", "named.txt");
    // The first unnamed write of the process empties the file, so "old" disappears. This needs no
    // earlier unnamed write in the same process. With a source file and line given, the text gets
    // a prefix; without them it is written alone.
    write_to_file("a.cpp", 7, "two");
    write_to_file(nullptr, 0, "three");

    std::string named, debug;
    ASSERT_TRUE(velk_test::read_file("named.txt", named));
    ASSERT_TRUE(velk_test::read_file("debug.txt", debug));
    EXPECT_EQ(named, "kept\none\n");
    EXPECT_EQ(debug, "Debug - File: a.cpp Line 7: = two\nthree\n");

    ::testing::internal::CaptureStderr();
    // The directory does not exist, so the text is lost, but the program goes on with a warning.
    write_to_file(nullptr, 0, "lost", "missing/x.txt");
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("WARNING: 0002:\nUnable to open debug file missing/x.txt"),
              std::string::npos);

    // The log is never written through a symbolic link planted under its name.
    ASSERT_TRUE(velk_test::write_file("target.txt", "untouched\n"));
    // The link leads to an existing file, so following it would add a line to that file.
    ASSERT_EQ(symlink("target.txt", "linked.txt"), 0);
    ::testing::internal::CaptureStderr();
    write_to_file(nullptr, 0, "sneaky", "linked.txt");
    ::testing::internal::GetCapturedStderr();
    std::string target;
    ASSERT_TRUE(velk_test::read_file("target.txt", target));
    EXPECT_EQ(target, "untouched\n");
    ASSERT_EQ(chdir(old_dir), 0);
}
