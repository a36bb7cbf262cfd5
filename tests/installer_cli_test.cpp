// The installer's command line, run through the real start hook in a child process: the usage
// text and exit status of -h and of bad options, automatic mode with and without a package, file
// names relative to the working directory and absolute, and the start without installation data.
#include "installer_app_test_util.h"

#include "os_services.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// ---- The real executable without a display ----------------------------------------------------

struct CHILD_RESULT
{
    bool ended = false;  // within the time allowed
    int status = -1;     // exit status when it ended normally
    double seconds = 0;
    std::string output;  // standard output and standard error together
};

// Runs the real installer executable as a child process, as started over ssh: no DISPLAY, no
// WAYLAND_DISPLAY and no video driver chosen. Killed after the time allowed.
CHILD_RESULT run_without_display(const std::string& program, std::vector<std::string> arguments,
                                 const std::string& cwd, double allowed_seconds = 10)
{
    CHILD_RESULT result;
    const std::string output = velk_test::make_scratch_subdir("no-display") + "/output.txt";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("VELK_HEADLESS=", 0) != 0)
            environment.push_back(text);
    }
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 || chdir(cwd.c_str()) != 0)
            _exit(97);
        execve(argv[0], argv.data(), envp.data());
        _exit(96);
    }
    if (pid < 0)
        return result;
    int status = 0;
    for (;;)
    {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == pid)
        {
            result.ended = WIFEXITED(status);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (result.seconds > allowed_seconds)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    velk_test::read_file(output, result.output);
    return result;
}

TEST(INSTALLER_NO_DISPLAY, InteractiveStartSaysSoAndEndsAtOnce)
{
    const std::string cwd = velk_test::make_scratch_subdir("no-display-run");
    // The plain installer and the self-contained demo installer alike.
    for (const std::string& program : {std::string(VELK_BINARY_DIR) + "/installer/installer",
                                      std::string(VELK_BINARY_DIR) + "/demo/velk-demo-installer"})
    {
        SCOPED_TRACE(program);
        const CHILD_RESULT run = run_without_display(program, {}, cwd);
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_NE(run.status, 0);
        EXPECT_LT(run.seconds, 2.0);
        EXPECT_NE(run.output.find("no display: run it from a graphical session"),
                  std::string::npos)
            << run.output;
    }
}

TEST(INSTALLER_NO_DISPLAY, ToolModesNeedNone)
{
    const std::string cwd = velk_test::make_scratch_subdir("no-display-tools");
    const std::string program = std::string(VELK_BINARY_DIR) + "/installer/installer";
    const CHILD_RESULT help = run_without_display(program, {"-h"}, cwd);
    ASSERT_TRUE(help.ended) << help.output;
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("[-d filename1=filename2]\n\n\t-h\t- Show help\n"),
              std::string::npos)
        << help.output;

    const CHILD_RESULT skin = run_without_display(program, {"-s", "look.skin"}, cwd);
    ASSERT_TRUE(skin.ended) << skin.output;
    EXPECT_EQ(skin.status, 0) << skin.output;
    struct stat info;
    EXPECT_EQ(stat((cwd + "/look.skin").c_str(), &info), 0);

    const CHILD_RESULT diff = run_without_display(program, {"-d", "old.pkg=new.pkg"}, cwd);
    ASSERT_TRUE(diff.ended) << diff.output;
    EXPECT_EQ(diff.status, 1);
    EXPECT_NE(diff.output.find("Failed to load first database"), std::string::npos)
        << diff.output;
    for (const CHILD_RESULT* run : {&help, &skin, &diff})
        EXPECT_EQ(run->output.find("no display"), std::string::npos) << run->output;
}

#endif

} // namespace
