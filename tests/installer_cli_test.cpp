// The installer's command line, run through the real start hook in a child process: the usage
// text and exit status of -h and of bad options, automatic mode with and without a package, file
// names relative to the working directory and absolute, and the start without installation data.
#include "installer_app_test_util.h"

#include "os_services.h"

#include "package_builder.h"
#include "payload.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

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
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(&text[0]);
    argv.push_back(nullptr);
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
        struct stat info;
        if (stat(DEMO_INSTALLER.c_str(), &info) != 0 || stat(PLAIN_INSTALLER.c_str(), &info) != 0)
            GTEST_SKIP() << "build the demo target first (" << DEMO_INSTALLER << ")";
        dir = velk_test::make_scratch_subdir(
            std::string("exe-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        tmpdir = velk_test::make_scratch_subdir(
            std::string("exe-tmp-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        output = dir + "/../" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                 ".out";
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

    const int status =
        wait_for(spawn(alone + "/installer", {"-x", dir + "/installer.xml"}, alone, tmpdir, output),
                 20000);
    ASSERT_TRUE(WIFEXITED(status)) << status << text();
    EXPECT_EQ(WEXITSTATUS(status), 1) << text();
    EXPECT_NE(text().find("no usable font"), std::string::npos) << text();
    EXPECT_EQ(entries_below(alone), std::vector<std::string>{"/installer"});
}

TEST_F(INSTALLER_EXECUTABLE, VerboseNamesTheFoldersInUseAndMakesNothing)
{
    const std::string exe = copy_alone();
    const std::string alone = dir + "/alone";
    const int status = wait_for(spawn(exe, {"-v", "-h"}, alone, tmpdir + "/not-yet", output), 20000);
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
    PACKAGE_BUILDER::INSTALLATION_SPEC& installation = builder.add_installation("Main", "$USERAPP/p");
    std::string big(8 * 1024 * 1024, 0);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 2654435761u) >> 13);
    builder.add_file(installation, "", "big", big);
    builder.add_language("English");
    ASSERT_TRUE(builder.write(folder));
    FOLDER exe_folder;
    ASSERT_TRUE(exe_folder.set_from_path_string((std::string(VELK_BINARY_DIR) + "/installer").c_str()));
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

#endif

} // namespace
