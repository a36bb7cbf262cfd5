// The installer's command line, run through the real start hook in a child process: the usage
// text and exit status of -h and of bad options, automatic mode with and without a package, file
// names relative to the working directory and absolute, and the start without installation data.
#include "installer_app_test_util.h"

#include "host_system.h"
#include "os_services.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace installer_test;

namespace {

#ifndef VELK_INSTALLER_APP_LINKED
// Built without the installer's sources (the demo's CMake part is not included).
TEST(INSTALLER_CLI, NeedsTheInstallerSources)
{
    GTEST_SKIP() << "cmake/demo.cmake gives this test the installer's sources";
}
#else

const char* const USAGE =
    "Usage:\n\tinstaller [-h] [-a] [-v] [-s filename] [-x filename] [-p filter] "
    "[-d filename1=filename2]\n\n"
    "\t-h\t- Show help\n"
    "\t-a\t- Automatic mode (non interactive)\n"
    "\t-v\t- Be verbose\n"
    "\t-s\t- Generate skin\n"
    "\t-x\t- XML File\n"
    "\t-p\t- Platform filter\n"
    "\t-d\t- Diff files (used for patching)\n\n"
    "\t-f\t- Force either 32bit or 64bit install\n\n";

// Runs the start hook with the arguments in a child whose standard output goes to a file and
// whose working directory is cwd; the parent gets the output back.
class INSTALLER_CLI : public ::testing::Test
{
protected:
    std::string output_path;

    void SetUp() override
    {
        // The child is a fork, so it writes into this process's scratch folder.
        GTEST_FLAG_SET(death_test_style, "fast");
        output_path = velk_test::make_scratch_subdir("cli-output") + "/stdout.txt";
    }

    [[noreturn]] void run(std::vector<std::string> arguments, const std::string& cwd = "")
    {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(99);
        if (!freopen(output_path.c_str(), "w", stdout))
            _exit(98);
        set_popups_to_console(1);
        // The run ends through the ordinary exit, so that a leak checker sees what it left.
        host_set_ordinary_exit(true);
        std::vector<char*> argv;
        arguments.insert(arguments.begin(), "installer");
        for (std::string& argument : arguments)
            argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        app_construct((INT_S16)(argv.size() - 1), argv.data());
        // An interactive start that got this far has its window: that is a success here.
        fflush(nullptr);
        _exit(0);
    }

    std::string output()
    {
        std::string bytes;
        velk_test::read_file(output_path, bytes);
        return bytes;
    }
};

TEST_F(INSTALLER_CLI, HelpPrintsTheUsageTextAndSucceeds)
{
    EXPECT_EXIT(run({"-h"}), ::testing::ExitedWithCode(0), "Show help");
    EXPECT_EQ(output(), USAGE);
}

TEST_F(INSTALLER_CLI, BadOptionsPrintTheUsageTextAndFail)
{
    const std::vector<std::vector<std::string>> cases = {
        {"-q"}, {"-f"}, {"-x"}, {"-s"}, {"-d"}, {"-p"}, {"-hv"}};
    for (const auto& arguments : cases)
    {
        EXPECT_EXIT(run(arguments), ::testing::ExitedWithCode(2), "Force either 32bit")
            << arguments[0];
        EXPECT_EQ(output(), USAGE) << arguments[0];
    }
}

TEST_F(INSTALLER_CLI, NoInstallationDataEndsWithAMessage)
{
    // "$APPDATA" of the test program holds no installer.pkg.
    EXPECT_EXIT(run({}), ::testing::ExitedWithCode(1), "No installation data found!");
    const std::string empty = velk_test::make_scratch_subdir("empty");
    EXPECT_EXIT(run({"-x", empty + "/installer.xml"}), ::testing::ExitedWithCode(1),
                "No installation data found!");
}

TEST_F(INSTALLER_CLI, AutomaticModeEnds)
{
    const std::string empty = velk_test::make_scratch_subdir("auto-empty");
    EXPECT_EXIT(run({"-a", "-x", empty + "/installer.xml"}), ::testing::ExitedWithCode(1),
                "ERROR: unable to load data");
    EXPECT_EQ(output(), "Loading automatic pack...\nERROR: unable to load data\nDone\n");

    const std::string package = build_demo_package("auto-package");
    EXPECT_EXIT(run({"-x", package + "/installer.xml", "-a"}), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(output(), "Loading automatic pack...\nPacking data...\nDone\n");
}

TEST_F(INSTALLER_CLI, FileNamesAreRelativeToTheWorkingDirectory)
{
    const std::string parent = velk_test::make_scratch_subdir("relative");
    const std::string package = parent + "/sub";
    ASSERT_EQ(mkdir(package.c_str(), 0700), 0);
    build_demo_package_at(package);
    EXPECT_EXIT(run({"-a", "-x", "sub/setup.xml"}, parent), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(output(), "Loading automatic pack...\nPacking data...\nDone\n");
    // A bare name is a file of the working directory.
    EXPECT_EXIT(run({"-a", "-x", "setup.xml"}, package), ::testing::ExitedWithCode(0), "");
    // A name that begins with a root walks from that root ("$APPDATA" holds no package here).
    EXPECT_EXIT(run({"-a", "-x", "$APPDATA/setup.xml"}, package), ::testing::ExitedWithCode(1),
                "ERROR: unable to load data");
    // Relative to somewhere else the same name finds nothing.
    EXPECT_EXIT(run({"-a", "-x", "sub/setup.xml"}, package), ::testing::ExitedWithCode(1), "");
}

TEST_F(INSTALLER_CLI, ToolModesReportTheirOutcome)
{
    // -s writes the skin file where the name says, relative to the working directory.
    const std::string cwd = velk_test::make_scratch_subdir("skin-tool");
    EXPECT_EXIT(run({"-s", "look.skin"}, cwd), ::testing::ExitedWithCode(0), "");
    struct stat info;
    EXPECT_EQ(stat((cwd + "/look.skin").c_str(), &info), 0);
    EXPECT_GT(info.st_size, 0);
    // ... and fails without a folder to write into.
    EXPECT_EXIT(run({"-s", "missing/look.skin"}, cwd), ::testing::ExitedWithCode(1), "");

    // -d fails cleanly on packages that are not there, and on an argument without "=".
    EXPECT_EXIT(run({"-d", "old.pkg=new.pkg"}, cwd), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(output().find("Failed to load first database"), std::string::npos) << output();
    EXPECT_EXIT(run({"-d", "old.pkg"}, cwd), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(output().find("Second file was not supplied"), std::string::npos) << output();
}

TEST_F(INSTALLER_CLI, InteractiveStartOpensTheTitledWindow)
{
    const std::string package = build_demo_package("interactive");
    auto start = [&]() {
        if (!freopen(output_path.c_str(), "w", stdout))
            _exit(98);
        set_popups_to_console(1);
        char program[] = "installer", x[] = "-x";
        std::string path = package + "/installer.xml";
        char* argv[] = {program, x, &path[0], nullptr};
        app_construct(3, argv);
        // The first frame builds the wizard; the start hook has only registered the page.
        const bool ok = is_window_open(0) && get_window_width(0) == DEMO_WINDOW_WIDTH &&
                        get_window_height(0) == DEMO_WINDOW_HEIGHT &&
                        main_screen_dialog() == nullptr;
        fflush(nullptr);
        _exit(ok ? 0 : 3);
    };
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(0), "");
}

#endif

} // namespace
