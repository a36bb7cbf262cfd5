// The command line: the vector the application sees, the argument file beside
// the application, the --velk options with their exits, and the option parser.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "debug_stream.h"
#include "host_files.h"
#include "test_env.h"
#include "velk_main.h"

// Exercises the command line in three ways. Most tests pass a made-up vector through handle(),
// which calls handle_command_line_args and returns what the application would see; the option
// parser is driven by parse_all; and the argument file and the build stamp need processes of their
// own, started with posix_spawn and a copy of environ. Options that end the program run as death
// tests, so that the exit happens in a child. Channel flags, options_ind and options_err are
// globals shared by the tests, so each test sets those it depends on first.
extern char** environ;

// The application's settings and build texts, as an application supplies them.
VELK_APP_SETTINGS velk_app_settings = {"Test App 1.0",
                                       0,
                                       nullptr,
                                       1000,
                                       nullptr,
                                       0,
                                       1,
                                       30,
                                       1,
                                       100,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       2,
                                       200,
                                       250,
                                       6,
                                       0,
                                       32};
// The version checks below compare against this exact text. The day is padded with a blank to two
// places, as in __DATE__, hence the two blanks before the 2.
const char* velk_build_date = "Jan  2 2026";
const char* velk_build_time = "03:04:05";

namespace {

struct Args
{
    // Must stay declared before argv: members are initialised in declaration order, and argv is
    // built from the finished texts.
    std::vector<std::string> texts;
    std::vector<char*> argv;
    explicit Args(std::initializer_list<const char*> list)
        : texts(list.begin(), list.end()), argv(velk_test::c_strings(texts))
    {
    }
    // Counts the texts rather than argv, so that a closing null pointer in argv would not be
    // counted as an argument.
    int argc() const { return static_cast<int>(texts.size()); }
    char** data() { return argv.data(); }
};

// Returns the resulting vector as strings of its own, so that two results can be compared whole.
// For options that end the program it does not return, which the death tests rely on.
std::vector<std::string> handle(Args& args)
{
    int argc = -1;
    char** argv = nullptr;
    handle_command_line_args(args.argc(), args.data(), argc, argv);
    std::vector<std::string> result;
    for (int i = 0; i < argc; ++i)
        result.push_back(argv[i]);
    // As with the argv of main, a null pointer has to follow the last argument.
    EXPECT_EQ(argv[argc], nullptr);
    return result;
}

// Gives the tests one channel with a known setup. It is static because it has to outlive the test
// that first asks for it; the ready flag keeps setup to a single call however often the function
// is used.
DEBUG_STREAM& test_channel()
{
    static DEBUG_STREAM channel;
    static bool ready = false;
    if (!ready)
    {
        channel.setup(const_cast<char*>("Command Line Test"), 0, 0);
        ready = true;
    }
    return channel;
}

TEST(CommandLine, LibraryOptionsAndProcessSerialNumberAreRemoved)
{
    DEBUG_STREAM& channel = test_channel();
    ASSERT_GT(DEBUG_STREAM::streams_sz, 0);
    DEBUG_STREAM* first = DEBUG_STREAM::streams[0];
    // Channel 0 need not be the test's own channel, so its flags are kept here and put back at the
    // end for whatever runs later in this process.
    INT_U16 saved = first->flags;
    first->flags = 0;
    channel.flags = 0;

    // Three things are covered at once: the -psn_ argument disappears, the library option is
    // recognised in capitals, and the remaining arguments keep their order. "=0" picks the channel
    // at index 0, whose flags were cleared above, so exactly 0x0001 must be set afterwards.
    Args args{"prog", "-psn_0_4711", "--VELK-SHOWDEBUG=0", "-x", "file"};
    testing::internal::CaptureStdout();
    std::vector<std::string> result = handle(args);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, (std::vector<std::string>{"prog", "-x", "file"}));
    EXPECT_EQ(first->flags, 0x0001);
    EXPECT_EQ(out, "Enabling debug channel 0\n");

    // "all" switches console output on for every channel.
    Args all{"prog", "--velk-showdebug=ALL"};
    testing::internal::CaptureStdout();
    handle(all);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Enabling all"), std::string::npos);
    for (INT_S16 i = 0; i < DEBUG_STREAM::streams_sz; ++i)
        EXPECT_TRUE(DEBUG_STREAM::streams[i]->flags & 0x0001);
    first->flags = saved;
    channel.flags = 0;

    // The teardown call releases the vector and leaves the outputs alone.
    int argc = 7;
    char** argv = nullptr;
    // With 7 in argc beforehand, a call that stored a count of 0 for the empty vector would be
    // noticed.
    handle_command_line_args(0, nullptr, argc, argv);
    EXPECT_EQ(argc, 7);
    EXPECT_EQ(argv, nullptr);
}

TEST(CommandLine, ArgumentsBecomeTheInternalTextForm)
{
    Args args{"prog", "caf\xC3\xA9", "\xE9t\xE9"}; // UTF-8, and bytes that are not UTF-8
    std::vector<std::string> result = handle(args);
    ASSERT_EQ(result.size(), 3u);
    // The two bytes C3 A9 become the single byte E9. In the next argument E9 is followed by a
    // plain "t", which no UTF-8 sequence allows, so that argument is kept byte for byte.
    EXPECT_EQ(result[1], "caf\xE9");
    EXPECT_EQ(result[2], "\xE9t\xE9");
}

TEST(CommandLine, ContinuingInformationOptionsPrintAndGoOn)
{
    Args args{"prog", "--velk-version-continue", "--velk-varsz-continue", "-a"};
    testing::internal::CaptureStdout();
    std::vector<std::string> result = handle(args);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, (std::vector<std::string>{"prog", "-a"}));
    // A position of 0 means that the version text opens the output: the reports come in the order
    // of their options, version before sizes.
    EXPECT_EQ(out.find("Test App 1.0 (32 bit) Jan  2 2026 03:04:05\n\n"), 0u) << out;
    EXPECT_NE(out.find("Standard Varible Sizes\n--------------------\n\n"), std::string::npos);
    EXPECT_NE(out.find("INT_S16 = 2 bytes (16 bits)\n"), std::string::npos);
    // The pointer size depends on the build, so the expected text is computed; a 64-bit build
    // looks for "PTR = 8 bytes".
    EXPECT_NE(out.find("PTR = " + std::to_string(sizeof(void*)) + " bytes"), std::string::npos);
}

TEST(CommandLine, SystemReportListsSettingsAndMachine)
{
    Args args{"prog", "--velk-info-continue"};
    testing::internal::CaptureStdout();
    handle(args);
    std::string out = testing::internal::GetCapturedStdout();
    // Each piece is searched for separately, so neither the order nor the text between the pieces
    // is checked. Amounts that vary by machine, such as the free disk space, are left out after
    // their label.
    const char* const expected[] = {
        "Running a 32bit application\n\n",
        "App:                     Test App 1.0\n",
        "Touch Mode:              2 Cursor Keys + Mouse Wheel\n",
        "OS:                      Intel Linux\n",
        "Desktop Menu:            Supported\n",
        "Disk 0 Free:           ",
        "Mouse Buttons:          3\n",
        "Disable Logout:         Unsupported\n\n",
    };
    for (const char* line : expected)
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

using CommandLineDeathTest = ::testing::Test;

// EXPECT_EXIT runs the call in a child process and matches its standard error against a regular
// expression. The bracket and the bar of the usage line are therefore escaped, and each ".*" skips
// the lines between the parts that matter.
TEST_F(CommandLineDeathTest, UnknownOptionShowsUsageOnStandardErrorAndFails)
{
    Args args{"prog", "--velk-bogus"};
    EXPECT_EXIT(handle(args), ::testing::ExitedWithCode(2),
                "ERROR: Command line option \"--velk-bogus\" is not known\n\n"
                "usage: prog \\[--velk \\|.*  --velk-showdebug=x      - show debug channel "
                "x.*NOTE: Command line args");
}

TEST_F(CommandLineDeathTest, MissingDebugChannelFails)
{
    Args args{"prog", "--velk-showdebug=9999"};
    EXPECT_EXIT(handle(args), ::testing::ExitedWithCode(2), "ERROR: Stream 9999 was not found");
}

// The empty pattern matches whatever is on standard error, so the exit status alone decides. If
// handle() returned instead of exiting, the death test would fail as well.
TEST_F(CommandLineDeathTest, InformationOptionsWithoutContinueEndTheProgram)
{
    const char* const options[] = {"--velk", "--velk-listdebug", "--velk-varsz", "--velk-info",
                                   "--velk-version"};
    for (const char* option : options)
    {
        Args args{"prog", option};
        EXPECT_EXIT(handle(args), ::testing::ExitedWithCode(0), "") << option;
    }
}

// ---- The argument file ---------------------------------------------------------------

// Runs in a copy of this program placed in a scratch folder beside a velk_args.txt, so that the
// application folder is a folder of the test's own: ArgumentFileLinesFollowTheArguments starts it
// there. Disabled in an ordinary run (which lists it as such) rather than skipped or passed.
TEST(CommandLineArgsFile, DISABLED_Child)
{
    // Someone may run all disabled tests by hand, with no argument file in place. The variable is
    // set by the parent test, so such a run stops here with an explanation instead of a puzzling
    // mismatch below.
    ASSERT_NE(std::getenv("VELK_ARGS_FILE_CHILD"), nullptr)
        << "runs as a child of ArgumentFileLinesFollowTheArguments";
    Args args{"prog", "-x"};
    testing::internal::CaptureStdout();
    std::vector<std::string> result = handle(args);
    std::string out = testing::internal::GetCapturedStdout();
    // The arguments of the file come after "-x". Its version option is carried out and removed
    // like one typed by the user, the empty line adds nothing, the carriage return after "-a" is
    // gone, a line with blanks stays one argument, and the UTF-8 text is converted.
    EXPECT_EQ(result,
              (std::vector<std::string>{"prog", "-x", "-a", "file name with blanks", "caf\xE9"}));
    EXPECT_EQ(out, "Test App 1.0 (32 bit) Jan  2 2026 03:04:05\n\n");
}

// Copies the running test program into a scratch folder, writes the argument file beside the copy
// and starts it with a filter for the one child test. The exit status and the captured report then
// tell whether the child's checks held.
TEST(CommandLineArgsFile, ArgumentFileLinesFollowTheArguments)
{
    std::string self;
    ASSERT_TRUE(host_executable_path(self));
    std::string folder = velk_test::make_scratch_subdir("app");
    std::string copy = folder + "/command_line_test";
    ASSERT_TRUE(host_copy_file(self.c_str(), copy.c_str()));
    // The copy has to be executable to be spawned; setting the mode here avoids depending on what
    // the file copy does with permissions.
    ASSERT_EQ(chmod(copy.c_str(), 0700), 0);
    ASSERT_TRUE(velk_test::write_file(
        folder + "/velk_args.txt",
        "-a\r\n--velk-version-continue\n\nfile name with blanks\ncaf\xC3\xA9\n"));

    std::vector<std::string> env_texts;
    for (char** e = environ; *e; ++e)
        env_texts.push_back(*e);
    env_texts.push_back("VELK_ARGS_FILE_CHILD=1");
    // Built after the last push_back, so that it includes the marker variable and points at
    // strings that no longer move.
    std::vector<char*> env = velk_test::c_strings(env_texts);
    std::string filter = "--gtest_filter=CommandLineArgsFile.DISABLED_Child";
    std::string disabled = "--gtest_also_run_disabled_tests";
    // posix_spawn wants writable char pointers closed by a null pointer, hence &copy[0] instead of
    // c_str(). The filter alone would not be enough: a test with the DISABLED_ prefix runs only
    // with the second flag.
    char* argv[] = {&copy[0], &filter[0], &disabled[0], nullptr};
    // The child's report, so that a child that ran no test cannot pass.
    const std::string output = velk_test::scratch_dir() + "/args-child.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Has to follow the open action, since file actions run in the order they were added. Standard
    // error then shares the file already opened as standard output, and both end up in one report.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    const int spawned = posix_spawn(&pid, copy.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, so the result itself goes to
    // strerror.
    ASSERT_EQ(spawned, 0) << copy << ": " << std::strerror(spawned);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::string report;
    velk_test::read_file(output, report);
    // A child killed by a signal has no exit status, so this must hold before WEXITSTATUS means
    // anything.
    ASSERT_TRUE(WIFEXITED(status)) << report;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed: " << report;
    EXPECT_NE(report.find("[  PASSED  ] 1 test."), std::string::npos) << report;
}

// ---- get_options ------------------------------------------------------------------------

const char letters[] = "havs:x:p:d:";

// Runs the parser to its end, so that the next test starts clean.
std::string parse_all(Args& args)
{
    // The parser keeps its position in this global between calls; 1 steps over the program name.
    options_ind = 1;
    std::string result;
    // The bound stops a parser that makes no progress. After 20 calls without -1 the result gets a
    // "!", which no expected text contains, so the test fails instead of hanging.
    for (int guard = 0; guard < 20; ++guard)
    {
        INT_S16 c = get_options(static_cast<INT_S16>(args.argc()), args.data(), letters);
        if (c == -1)
            return result;
        result += static_cast<char>(c);
        // An option with an argument is written as "s=out.ss;", one without as its bare letter, so
        // a whole run can be compared as one string. Nothing is added after a '?' or when
        // options_arg starts with a dash.
        if (c != '?' && options_arg && options_arg[0] != '-')
            result += std::string("=") + options_arg + ";";
    }
    return result + "!";
}

TEST(GetOptions, SkipsPlainArgumentsAndTakesOptionArguments)
{
    options_err = 1;
    Args a{"prog", "file", "-s", "out.ss"};
    EXPECT_EQ(parse_all(a), "s=out.ss;");
    // Letters followed by a colon in the letters string take the next word as argument. Only the
    // first "=" in "d=a.pkg=b.pkg;" comes from parse_all; the second belongs to the argument.
    Args b{"prog", "-a", "-v", "-x", "setup.xml", "-d", "a.pkg=b.pkg"};
    EXPECT_EQ(parse_all(b), "avx=setup.xml;d=a.pkg=b.pkg;");
    Args c{"prog", "-a", "--", "-v"}; // "--" ends the options
    EXPECT_EQ(parse_all(c), "a");
    Args d{"prog"};
    EXPECT_EQ(parse_all(d), "");
    // A null vector gives '?' and returns, even though options_err is 1 here.
    EXPECT_EQ(get_options(1, nullptr, letters), '?');
}

TEST(GetOptions, ErrorsGiveQuestionMarkWhenNotReported)
{
    options_err = 0;
    Args a{"prog", "-s"}; // argument missing
    EXPECT_EQ(parse_all(a), "?");
    Args b{"prog", "-s", "-a", "-h"}; // an option is no argument; the parser moves past it
    EXPECT_EQ(parse_all(b), "?h");
    // An argument must be a word of its own: "-sv" is one error, not -s with the argument "v". The
    // unknown -q is the second error, and parsing still reaches -h.
    Args c{"prog", "-sv", "-q", "-h"};
    EXPECT_EQ(parse_all(c), "??h");
    // Put back to 1, because the setting is global and would carry over into later tests.
    options_err = 1;
}

TEST(GetOptionsDeathTest, ReportedErrorsAreFatalOnStandardError)
{
    options_err = 1;
    struct
    {
        // The array behind each list lives as long as cases, because cases is initialised directly
        // as an aggregate. A constructor taking the list would leave it pointing at a dead array.
        std::initializer_list<const char*> args;
        const char* message;
    } const cases[] = {
        {{"prog", "-s"}, "ERROR: 0041:.*-s"},
        {{"prog", "-sv"}, "ERROR: 0040:.*-sv"},
        {{"prog", "-q"}, "ERROR: 0042:.*-q"},
    };
    for (const auto& c : cases)
    {
        Args args(c.args);
        // A wrong command line ends with the same status as a wrong --velk option.
        EXPECT_EXIT(parse_all(args), ::testing::ExitedWithCode(2), c.message);
    }
}

// ---- The build stamp -------------------------------------------------------------------

#ifdef VELK_CMAKE_COMMAND
// Runs the build's stamp script with SOURCE_DATE_EPOCH set (or not, for an empty epoch) and
// returns the source it writes.
std::string stamp_source(const std::string& epoch)
{
    std::string out = velk_test::make_scratch_subdir("stamp") + "/stamp.cpp";
    std::vector<std::string> env_texts;
    // 18 is the length of "SOURCE_DATE_EPOCH=". An inherited value is dropped, so that an empty
    // epoch really means unset and a given one is not in the environment twice.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SOURCE_DATE_EPOCH=", 18) != 0)
            env_texts.push_back(*e);
    if (!epoch.empty())
        env_texts.push_back("SOURCE_DATE_EPOCH=" + epoch);
    std::vector<char*> env = velk_test::c_strings(env_texts);
    // CMake handles its arguments in order, so the -D definition has to come before -P for the
    // script to see OUT.
    std::string texts[] = {VELK_CMAKE_COMMAND, "-DOUT=" + out, "-P",
                           std::string(VELK_SOURCE_DIR) + "/cmake/build_stamp.cmake"};
    char* argv[] = {&texts[0][0], &texts[1][0], &texts[2][0], &texts[3][0], nullptr};
    pid_t pid;
    // posix_spawn does not search PATH, so VELK_CMAKE_COMMAND has to be a path to the program. The
    // checks are EXPECT and not ASSERT because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string source;
    velk_test::read_file(out, source);
    return source;
}

// The epoch counts seconds in UTC, so the expected texts do not depend on the machine's time zone.
// For example 1767323045 is 1767312000, the start of Jan 2 2026, plus 11045 seconds, which is 3
// hours, 4 minutes and 5 seconds.
TEST(BuildStamp, ReproducibleBuildsTakeSourceDateEpoch)
{
    const struct
    {
        const char *epoch, *date, *time;
    } cases[] = {
        {"0", "Jan  1 1970", "00:00:00"},
        {"1359217984", "Jan 26 2013", "16:33:04"},
        {"1767323045", "Jan  2 2026", "03:04:05"},
    };
    for (const auto& c : cases)
    {
        std::string source = stamp_source(c.epoch);
        EXPECT_NE(source.find(std::string("const char *velk_build_date = \"") + c.date + "\";\n"),
                  std::string::npos)
            << c.epoch << "\n"
            << source;
        EXPECT_NE(source.find(std::string("const char *velk_build_time = \"") + c.time + "\";\n"),
                  std::string::npos)
            << c.epoch << "\n"
            << source;
    }
    // Without the variable the stamp is the time of the build.
    EXPECT_NE(stamp_source("").find("velk_build_date = \""), std::string::npos);
}
#endif

} // namespace
