// The installer's command line, run through the real start hook in a child process: the usage
// text of -h, the fatal errors of bad options, automatic mode with and without a package, file
// names relative to the working directory and absolute, and the start without installation data.
// Then the installer executable itself: its build stamp, its debug channels and its option errors.
#include "installer_app_test_util.h"

#include "os_services.h"
#include "test_switches.h"

#include "package_builder.h"
#include "payload.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>

extern char** environ;

using namespace installer_test;

namespace {

#ifndef VELK_INSTALLER_APP_LINKED
// Built without the installer's sources: the build always includes cmake/demo.cmake, so this is a
// broken build, and a run of it must not pass as if the installer had been tested.
TEST(INSTALLER_CLI, NeedsTheInstallerSources)
{
    FAIL() << "built without the installer's sources (cmake/demo.cmake links them): none of the "
              "installer's tests ran";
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
        arguments.insert(arguments.begin(), "installer");
        std::vector<char*> argv = velk_test::c_strings(arguments);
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
    // The usage text is the output asked for: on standard output, once, and nothing on standard
    // error.
    EXPECT_EXIT(run({"-h"}), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(output(), USAGE);
}

TEST_F(INSTALLER_CLI, BadOptionsAreFatalErrorsNamingTheOption)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"-q"}, "ERROR: 0042:\nUnrecognised command line option: -q\n"},
        {{"-f"}, "ERROR: 0042:\nUnrecognised command line option: -f\n"},
        {{"-x"}, "ERROR: 0041:\nNo argument for command line option: -x\n"},
        {{"-s"}, "ERROR: 0041:\nNo argument for command line option: -s\n"},
        {{"-d", "-a"}, "ERROR: 0041:\nNo argument for command line option: -d\n"},
        {{"-p"}, "ERROR: 0041:\nNo argument for command line option: -p\n"},
        {{"-hv"}, "ERROR: 0040:\nInvalid argument format for command line option: -hv\n"},
        {{"-a", "-"}, "ERROR: 0040:\nInvalid argument format for command line option: -\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EXIT(run(c.arguments), ::testing::ExitedWithCode(2), c.message) << c.arguments[0];
        EXPECT_EQ(output(), "") << c.arguments[0];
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
    bool ended = false; // within the time allowed
    int status = -1;    // exit status when it ended normally
    double seconds = 0;
    std::string output; // standard output and standard error together
};

std::vector<std::string> entries_below(const std::string& dir);

// Runs the real installer executable as a child process, as started over ssh: no DISPLAY, no
// WAYLAND_DISPLAY and no video driver chosen, then the variables in extra ("NAME=value").
// Killed after the time allowed.
CHILD_RESULT run_without_display(const std::string& program, std::vector<std::string> arguments,
                                 const std::string& cwd, double allowed_seconds = 10,
                                 const std::vector<std::string>& extra = {})
{
    CHILD_RESULT result;
    const std::string output = velk_test::make_scratch_subdir("no-display") + "/output.txt";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("VELK_HEADLESS=", 0) != 0 &&
            text.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            environment.push_back(text);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv = velk_test::c_strings(arguments);
    std::vector<char*> envp = velk_test::c_strings(environment);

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
        EXPECT_NE(run.output.find("no display: run it from a graphical session"), std::string::npos)
            << run.output;
    }
}

// A display variable left over from a session that is gone (a stale DISPLAY, a Wayland socket
// that is not there) is no display: the installer tries it, names it and ends with status 1,
// never running on unseen with an invisible driver. Only the dummy driver chosen on purpose
// runs without a window; an invisible driver chosen by name does not.
TEST(INSTALLER_NO_DISPLAY, ADisplayThatDoesNotAnswerIsNamedAndEndsTheRun)
{
    const std::string cwd = velk_test::make_scratch_subdir("stale-display-run");
    const std::string runtime = velk_test::make_scratch_subdir("stale-display-runtime");
    const std::string tmp = velk_test::make_scratch_subdir("stale-display-tmp");
    chmod(runtime.c_str(), 0700);
    // A display number no X server listens on, here or over the network.
    int free_display = 98;
    struct stat info;
    while (free_display < 200 &&
           stat(("/tmp/.X11-unix/X" + std::to_string(free_display)).c_str(), &info) == 0)
        ++free_display;
    const std::string display = ":" + std::to_string(free_display);
    // A server that takes the connection and never answers, as a remote display that hangs does:
    // a socket on the loopback interface that listens and never accepts.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int silent_display = 90;
    for (; silent_display < 200; ++silent_display)
    {
        address.sin_port = htons(uint16_t(6000 + silent_display));
        if (bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            break;
    }
    ASSERT_LT(silent_display, 200) << "no free port for a silent display";
    ASSERT_EQ(listen(silent, 8), 0);
    const std::string silent_name = "127.0.0.1:" + std::to_string(silent_display);
    const struct
    {
        const char* what;
        std::vector<std::string> environment;
        std::string named; // what the message names
    } cases[] = {
        {"a stale DISPLAY", {"DISPLAY=" + display}, "the display \"" + display + "\" (DISPLAY)"},
        {"a Wayland socket that is gone",
         {"WAYLAND_DISPLAY=wayland-gone", "XDG_RUNTIME_DIR=" + runtime},
         "the Wayland display \"wayland-gone\" (WAYLAND_DISPLAY)"},
        {"both",
         {"DISPLAY=" + display, "WAYLAND_DISPLAY=wayland-gone", "XDG_RUNTIME_DIR=" + runtime},
         "the display \"" + display + "\" (DISPLAY) and the Wayland display \"wayland-gone\""},
        {"the offscreen driver chosen by name",
         {"DISPLAY=" + display, "SDL_VIDEODRIVER=offscreen"},
         "the display \"" + display + "\" (DISPLAY)"},
        {"a display that takes the connection and never answers",
         {"DISPLAY=" + silent_name},
         "the display \"" + silent_name + "\" (DISPLAY)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> environment = c.environment;
        environment.push_back("TMPDIR=" + tmp);
        const CHILD_RESULT run = run_without_display(
            std::string(VELK_BINARY_DIR) + "/demo/velk-demo-installer", {}, cwd, 20, environment);
        ASSERT_TRUE(run.ended) << "still running after " << run.seconds << " s: " << run.output;
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_LT(run.seconds, 10.0);
        EXPECT_NE(run.output.find("no display: " + c.named), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("cannot be opened; run it from a graphical session"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(entries_below(cwd).empty()) << "something was made in the working folder";
        EXPECT_TRUE(entries_below(tmp).empty()) << "something was left in TMPDIR";
    }
    close(silent);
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
    EXPECT_NE(diff.output.find("Failed to load first database"), std::string::npos) << diff.output;
    for (const CHILD_RESULT* run : {&help, &skin, &diff})
        EXPECT_EQ(run->output.find("no display"), std::string::npos) << run->output;
}

// ---- The real executable as a child process ---------------------------------------------------

// Starts an executable with arguments in cwd, with TMPDIR pointing at tmpdir, its standard output
// and error going to output; the child takes the test's scratch HOME and XDG folders.
pid_t spawn(const std::string& exe, const std::vector<std::string>& arguments,
            const std::string& cwd, const std::string& tmpdir, const std::string& output)
{
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(cwd.c_str()) != 0)
        _exit(126);
    setenv("TMPDIR", tmpdir.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VELK_HEADLESS", "1", 1);
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
        _exit(126);
    std::vector<std::string> texts = arguments;
    texts.insert(texts.begin(), exe);
    std::vector<char*> argv = velk_test::c_strings(texts);
    execv(exe.c_str(), argv.data());
    _exit(127);
}

// The child's wait status, or -1 when it did not end within the time (it is then killed).
int wait_for(pid_t pid, int timeout_ms)
{
    for (int waited = 0; waited <= timeout_ms; waited += 5)
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

bool alive(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Every entry below a folder (relative paths), links not followed.
std::vector<std::string> entries_below(const std::string& dir)
{
    std::vector<std::string> found;
    std::vector<std::string> pending = {""};
    while (!pending.empty())
    {
        const std::string relative = pending.back();
        pending.pop_back();
        DIR* folder = opendir((dir + relative).c_str());
        if (!folder)
            continue;
        while (dirent* entry = readdir(folder))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            found.push_back(relative + "/" + name);
            struct stat info;
            if (lstat((dir + relative + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                pending.push_back(relative + "/" + name);
        }
        closedir(folder);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Waits until a file of that name appears anywhere below dir; false after the time.
bool wait_for_file_below(const std::string& dir, const std::string& name, int timeout_ms)
{
    for (int waited = 0; waited <= timeout_ms; waited += 2)
    {
        for (const std::string& entry : entries_below(dir))
            if (entry.size() > name.size() &&
                entry.compare(entry.size() - name.size() - 1, std::string::npos, "/" + name) == 0)
                return true;
        usleep(2000);
    }
    return false;
}

const std::string DEMO_INSTALLER = std::string(VELK_BINARY_DIR) + "/demo/velk-demo-installer";
const std::string PLAIN_INSTALLER = std::string(VELK_BINARY_DIR) + "/installer/installer";

class INSTALLER_EXECUTABLE : public ::testing::Test
{
protected:
    std::string dir, tmpdir, output;

    void SetUp() override
    {
        // Both are built with this test (demo/tests.cmake): a missing one is a broken build.
        struct stat info;
        for (const std::string& program : {DEMO_INSTALLER, PLAIN_INSTALLER})
            ASSERT_EQ(stat(program.c_str(), &info), 0)
                << program << " is missing: the build makes it with this test";
        dir = velk_test::make_scratch_subdir(
            std::string("exe-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        tmpdir = velk_test::make_scratch_subdir(
            std::string("exe-tmp-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        output =
            dir + "/../" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".out";
    }

    // A copy of the demo installer alone in a folder of its own; returns its path.
    std::string copy_alone()
    {
        const std::string alone = dir + "/alone";
        mkdir(alone.c_str(), 0700);
        std::string bytes;
        EXPECT_TRUE(velk_test::read_file(DEMO_INSTALLER, bytes));
        EXPECT_TRUE(velk_test::write_file(alone + "/velk-demo-installer", bytes));
        chmod((alone + "/velk-demo-installer").c_str(), 0755);
        return alone + "/velk-demo-installer";
    }

    std::string text()
    {
        std::string bytes;
        velk_test::read_file(output, bytes);
        return bytes;
    }
};

TEST_F(INSTALLER_EXECUTABLE, OneCopiedFileIsEnough)
{
    const std::string exe = copy_alone();
    const std::string alone = dir + "/alone";

    // -h needs no font and no window, and makes nothing.
    int status = wait_for(spawn(exe, {"-h"}, alone, tmpdir, output), 20000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(text().find("Show help"), std::string::npos);
    EXPECT_EQ(entries_below(alone), std::vector<std::string>{"/velk-demo-installer"});

    // The wizard starts with the fonts of its package and stays up until it is told to end.
    const pid_t pid = spawn(exe, {}, alone, tmpdir, output);
    ASSERT_TRUE(wait_for_file_below(tmpdir, "installer.pkg", 20000)) << text();
    usleep(1500 * 1000);
    EXPECT_TRUE(alive(pid)) << text();
    kill(pid, SIGTERM);
    status = wait_for(pid, 20000);
    ASSERT_TRUE(WIFEXITED(status)) << status << text();
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << text();
    EXPECT_EQ(text().find("font"), std::string::npos) << text();
    EXPECT_EQ(entries_below(alone), std::vector<std::string>{"/velk-demo-installer"});
    // The unpacked package went with the run's temporary folder.
    EXPECT_TRUE(entries_below(tmpdir).empty()) << entries_below(tmpdir).size();
}

TEST_F(INSTALLER_EXECUTABLE, WithoutAnyFontItSaysSoAndEnds)
{
    // A package without fonts and an installer without a font folder beside it.
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    PACKAGE_BUILDER builder;
    builder.add_installation("Main", "$USERAPP/p");
    builder.add_language("English");
    ASSERT_TRUE(builder.write(folder));
    const std::string alone = dir + "/alone";
    mkdir(alone.c_str(), 0700);
    std::string bytes;
    ASSERT_TRUE(velk_test::read_file(PLAIN_INSTALLER, bytes));
    ASSERT_TRUE(velk_test::write_file(alone + "/installer", bytes));
    chmod((alone + "/installer").c_str(), 0755);

    const int status = wait_for(
        spawn(alone + "/installer", {"-x", dir + "/installer.xml"}, alone, tmpdir, output), 20000);
    ASSERT_TRUE(WIFEXITED(status)) << status << text();
    EXPECT_EQ(WEXITSTATUS(status), 1) << text();
    EXPECT_NE(text().find("no usable font"), std::string::npos) << text();
    EXPECT_EQ(entries_below(alone), std::vector<std::string>{"/installer"});
}

TEST_F(INSTALLER_EXECUTABLE, VerboseNamesTheFoldersInUseAndMakesNothing)
{
    const std::string exe = copy_alone();
    const std::string alone = dir + "/alone";
    const int status =
        wait_for(spawn(exe, {"-v", "-h"}, alone, tmpdir + "/not-yet", output), 20000);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string trace = text();
    // The per-user folders are named where the installation will make them, not the program's
    // own folder that a missing one would fall back to.
    const std::string data_home = std::getenv("XDG_DATA_HOME");
    EXPECT_NE(trace.find("$USERDATA => " + data_home + "/"), std::string::npos) << trace;
    EXPECT_NE(trace.find("$USERAPP => " + data_home + "/"), std::string::npos) << trace;
    EXPECT_NE(trace.find("$TEMP => " + tmpdir + "/not-yet/"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("$USERDATA => " + alone), std::string::npos) << trace;
    EXPECT_EQ(entries_below(alone), std::vector<std::string>{"/velk-demo-installer"});
    EXPECT_TRUE(entries_below(tmpdir).empty());
    struct stat info;
    EXPECT_NE(stat(data_home.c_str(), &info), 0) << "made " << data_home;
}

TEST_F(INSTALLER_EXECUTABLE, SignalsDuringTheSplashEndTheRunAsFailed)
{
    // A payload of many small chunks takes a while to unpack: long enough to signal the splash.
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation =
        builder.add_installation("Main", "$USERAPP/p");
    std::string big(8 * 1024 * 1024, 0);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 2654435761u) >> 13);
    builder.add_file(installation, "", "big", big);
    builder.add_language("English");
    ASSERT_TRUE(builder.write(folder));
    FOLDER exe_folder;
    ASSERT_TRUE(
        exe_folder.set_from_path_string((std::string(VELK_BINARY_DIR) + "/installer").c_str()));
    PAYLOAD_HEADER header;
    header.chunk_size = 512;
    header.compressed = 0;
    ASSERT_TRUE(append_payload_to_executable(exe_folder, "installer", folder, "installer.pkg",
                                             folder, "slow-installer", header));
    const std::string exe = dir + "/slow-installer";

    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    {
        const pid_t pid = spawn(exe, {}, dir, tmpdir, output);
        ASSERT_TRUE(wait_for_file_below(tmpdir, "installer.pkg", 20000)) << text();
        kill(pid, signal_number);
        const int status = wait_for(pid, 20000);
        ASSERT_TRUE(WIFEXITED(status)) << signal_number << " " << status << text();
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number) << text();
        // Stopped during the unpacking: no data was loaded, nothing is left behind.
        EXPECT_EQ(text().find("No installation data"), std::string::npos) << text();
        EXPECT_TRUE(entries_below(tmpdir).empty()) << signal_number;
    }
}

// VELK_FIRST_PAGE_FD names a descriptor that hears, in one line, when the wizard's first page
// has been shown: "first-page", the monotonic clock's milliseconds and the processor time so far.
// It comes once, after the start and while the wizard waits for its user.
TEST_F(INSTALLER_EXECUTABLE, TheFirstPageIsToldOnceOnTheNamedDescriptor)
{
    const std::string exe = copy_alone();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double spawned_at = double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
    setenv("VELK_FIRST_PAGE_FD", std::to_string(fds[1]).c_str(), 1);
    const pid_t pid = spawn(exe, {}, dir + "/alone", tmpdir, output);
    unsetenv("VELK_FIRST_PAGE_FD");
    close(fds[1]);

    // The line, read until it ends (generous bound: a loaded machine starts slowly).
    std::string line;
    pollfd watch = {fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&watch, 1, 60000) > 0)
    {
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, size_t(n));
    }
    EXPECT_TRUE(alive(pid)) << text();
    kill(pid, SIGTERM);
    const int status = wait_for(pid, 20000);
    ASSERT_TRUE(WIFEXITED(status)) << status << text();
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << text();
    // Nothing more came up to the end of the run.
    std::string rest;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        rest.append(buffer, size_t(n));
    close(fds[0]);

    std::smatch parts;
    ASSERT_TRUE(std::regex_match(line, parts, std::regex("first-page ([0-9.]+) ([0-9.]+)\n")))
        << line;
    EXPECT_GE(std::stod(parts[1]), spawned_at);
    EXPECT_GT(std::stod(parts[2]), 0.0);
    EXPECT_EQ(rest, "");
}

#endif

// ---- The installer executable --------------------------------------------------------------

#ifdef VELK_INSTALLER_EXE

struct RUN_RESULT
{
    int status = -1; // the exit status, or -1 when the child did not exit
    std::string out, err;
};

// Runs the installer executable built beside the tests with the arguments, headless, its
// standard output and error caught in files of the scratch folder.
RUN_RESULT run_installer(const std::vector<std::string>& arguments)
{
    RUN_RESULT result;
    const std::string dir = velk_test::make_scratch_subdir("installer-exe");
    const std::string out_path = dir + "/stdout.txt", err_path = dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> texts = {VELK_INSTALLER_EXE};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = velk_test::c_strings(texts);
    std::vector<std::string> env_texts = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                          "VELK_HEADLESS=1"};
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "SDL_VIDEODRIVER=", 16) && strncmp(*e, "SDL_AUDIODRIVER=", 16) &&
            strncmp(*e, "VELK_HEADLESS=", 14))
            env_texts.push_back(*e);
    std::vector<char*> env = velk_test::c_strings(env_texts);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << VELK_INSTALLER_EXE;
    if (spawned != 0)
        return result;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    velk_test::read_file(out_path, result.out);
    velk_test::read_file(err_path, result.err);
    return result;
}

// A build stamp as the compiler's date and time texts write it: "Jan  2 2026 03:04:05".
const char* const STAMP = "[A-Z][a-z][a-z] [ 1-3][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9]";

TEST(INSTALLER_EXE, VersionAndReportCarryTheBuildStamp)
{
    const RUN_RESULT version = run_installer({"--velk-version"});
    EXPECT_EQ(version.status, 0);
    std::smatch stamp;
    const std::regex version_line("^Installer 1\\.14 \\(" + std::to_string(sizeof(void*) * 8) +
                                  " bit\\) (" + STAMP + ")\n\n$");
    ASSERT_TRUE(std::regex_match(version.out, stamp, version_line)) << version.out;

    const RUN_RESULT info = run_installer({"--velk-info"});
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("\nBuild:                   " + stamp[1].str() + "\n"),
              std::string::npos)
        << info.out;
}

TEST(INSTALLER_EXE, EveryDebugChannelIsListedAndCanBeShown)
{
    const RUN_RESULT list = run_installer({"--velk-listdebug"});
    EXPECT_EQ(list.status, 0);
    const std::string head = "ID   Name\n--------------------\n\n";
    ASSERT_EQ(list.out.compare(0, head.size(), head), 0) << list.out;
    const char* const names[] = {"VELK Platform",      "VELK Modules",         "Translation Debug",
                                 "Image Class Debug",  "Mac Event Loop Debug", "HTTP Request Trace",
                                 "Default Path Trace", "Installer Debug"};
    std::map<std::string, int> numbers;
    const std::regex line("^([ 0-9][0-9])   (.*)$");
    std::istringstream rows(list.out.substr(head.size()));
    for (std::string row; std::getline(rows, row) && !row.empty();)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(row, m, line)) << row;
        EXPECT_EQ(std::stoi(m[1].str()), (int)numbers.size()) << row;
        numbers[m[2].str()] = std::stoi(m[1].str());
    }
    EXPECT_EQ(numbers.size(), sizeof(names) / sizeof(names[0])) << list.out;
    for (const char* name : names)
        EXPECT_EQ(numbers.count(name), 1u) << name;

    // The channels that only the language files and the web requests write to are there to be
    // switched on like any other.
    for (const char* name : {"Translation Debug", "HTTP Request Trace"})
    {
        const std::string number = std::to_string(numbers[name]);
        const RUN_RESULT shown = run_installer({"--velk-showdebug=" + number, "--velk-version"});
        EXPECT_EQ(shown.status, 0) << name << shown.err;
        EXPECT_EQ(shown.out.rfind("Enabling debug channel " + number + "\n", 0), 0u) << shown.out;
    }
    const RUN_RESULT missing =
        run_installer({"--velk-showdebug=" + std::to_string(numbers.size())});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("was not found"), std::string::npos) << missing.err;
}

TEST(INSTALLER_EXE, OptionErrorsNameTheOptionAndFail)
{
    const struct
    {
        const char* argument;
        const char* message;
    } cases[] = {
        {"-sv", "ERROR: 0040:\nInvalid argument format for command line option: -sv\n"},
        {"-s", "ERROR: 0041:\nNo argument for command line option: -s\n"},
        {"-q", "ERROR: 0042:\nUnrecognised command line option: -q\n"},
    };
    for (const auto& c : cases)
    {
        const RUN_RESULT run = run_installer({c.argument});
        EXPECT_EQ(run.status, 2) << c.argument;
        EXPECT_EQ(run.err, c.message) << c.argument;
        EXPECT_EQ(run.out, "") << c.argument;
    }
}

#endif

} // namespace
