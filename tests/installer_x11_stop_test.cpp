// The demo installer stopped from outside while it copies, in a real X server, with the copy
// slowed per file (the test aid VELK_TEST_COPY_DELAY_MS): Quit clicked or pressed from the
// keyboard opens the quit question, No lets the copy go on, Yes and a signal end the run as
// interrupted; SIGKILL at any moment leaves a log of what was installed and never less than the
// earlier log; a pipe, a device or a link to /dev/zero planted at install_log.txt neither holds
// the run nor keeps it from ending on a signal. Failed, saying why, where Xvfb, xdotool or xwd
// is missing or no X server starts.
#include <gtest/gtest.h>

#include "x11_session.h"

#include <dirent.h>
#include <filesystem>
#include <functional>
#include <sys/sysmacros.h>

using namespace x11_test;

namespace {

// Milliseconds each file's copy takes longer: long enough to act in the middle of the copy.
const char* const SLOW_COPY_MS = "2000";

using velk_test::lines_of;

std::string read_text(const std::string& path)
{
    std::string bytes;
    return velk_test::read_file(path, bytes) ? bytes : std::string();
}

// The destinations a log records as installed.
std::vector<std::string> installed_paths(const std::string& log)
{
    std::vector<std::string> paths;
    for (const std::string& line : lines_of(log))
        if (line.compare(0, 11, "Installed \"") == 0 && line.size() > 12)
            paths.push_back(line.substr(11, line.size() - 12));
    return paths;
}

bool is_regular_file(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The names in a folder ("." and ".." left out).
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The logs a run wrote under their own names, not (yet) as install_log.txt.
std::vector<std::string> temporary_logs(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : names_in(folder))
        if (name.compare(0, 12, "install_log-") == 0)
            found.push_back(folder + "/" + name);
    return found;
}

bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    const auto end = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (clock_type::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

class INSTALLER_X11_STOP : public ::testing::Test
{
protected:
    XVFB server;

    void SetUp() override
    {
        const std::string missing = what_x11_tests_miss();
        if (!missing.empty())
            FAIL() << missing;
        if (!server.start_server())
            FAIL() << "no X server could be started";
    }

    // Starts the installer (a copy slowed by delay milliseconds a file) and presses Install.
    void start_install(DEMO_INSTALLER_RUN& run, const char* delay)
    {
        set_variable(run.x.env, "VELK_TEST_COPY_DELAY_MS", delay);
        ASSERT_TRUE(run.start_installer());
        ASSERT_TRUE(run.find_window()) << "no wizard window with the keyboard focus appeared";
        ASSERT_TRUE(run.press_install()) << run.text();
    }

    // Waits until the log (install_log.txt, or the file given) records at least count files.
    void wait_for_installed(DEMO_INSTALLER_RUN& run, size_t count, const std::string& log = "")
    {
        const std::string path = log.empty() ? run.installed() + "/install_log.txt" : log;
        // Only a regular file is read: a pipe or a link to a device planted there would hold the
        // test itself.
        ASSERT_TRUE(wait_until(
            [&] {
                return is_regular_file(path) && installed_paths(read_text(path)).size() >= count;
            },
            60000))
            << "the copy did not reach file " << count << "\n"
            << (is_regular_file(path) ? read_text(path) : std::string()) << run.text();
    }

    // Runs a started installation to its end: Next once the copy is complete, then Finish.
    void finish(DEMO_INSTALLER_RUN& run)
    {
        const std::string log = run.installed() + "/install_log.txt";
        const bool completed = wait_until(
            [&] { return read_text(log).find("Installation completed") != std::string::npos; },
            120000);
        if (!completed)
            velk_test::write_file(run.home + "/not-completed.xwd", run.x.picture());
        ASSERT_TRUE(completed) << read_text(log) << run.text() << "the window: " << run.home
                               << "/not-completed.xwd";
        ASSERT_TRUE(run.x.key("Return")) << "no read-me page";
        int status = 0;
        ASSERT_TRUE(run.press_to_end("Return", status))
            << "the installer did not end; the window: " << run.home << "/not-ended.xwd";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.text();
    }
};

// The band of the demo's progress page between its title and its status line: blank page while
// the copy runs (only the status line and the bar below it change), crossed by the quit
// question's frame and title.
bool question_is_shown(const XWD_PICTURE& before, X11_SESSION& x)
{
    XWD_PICTURE now;
    if (!now.read(x.picture()) || now.width != before.width || now.height != before.height)
        return false;
    int changed = 0;
    for (int y = before.height * 26 / 100; y < before.height * 44 / 100; ++y)
        for (int column = 0; column < before.width; ++column)
        {
            const size_t at = size_t(y) * size_t(before.width) + size_t(column);
            changed += now.pixels[at] != before.pixels[at];
        }
    return changed > 500;
}

TEST_F(INSTALLER_X11_STOP, QuitDuringASlowCopyAsksAndYesOrASignalEndsTheRun)
{
    enum ANSWER
    {
        NO,
        YES,
        SIGNAL
    };
    const struct
    {
        const char* way; // "click" (press and release 120 ms apart), or the key pressed on Quit
        ANSWER answer;
    } cases[] = {{"click", NO}, {"Return", YES}, {"space", SIGNAL}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.way);
        DEMO_INSTALLER_RUN run;
        run.prepare(server, std::string("quit-") + c.way);
        start_install(run, SLOW_COPY_MS);
        if (HasFatalFailure())
            return;
        wait_for_installed(run, 1);
        if (HasFatalFailure())
            return;
        X11_SESSION& x = run.x;
        // The pointer away from every button, so that only the question changes the page.
        x.xdotool({"mousemove", "--window", x.window, "600", "20"});
        XWD_PICTURE before;
        ASSERT_TRUE(before.read(x.picture()));

        // Quit has the focus while the copy runs (Back and Next are off); in the demo's layout
        // it sits at the dialog's bottom left.
        if (std::strcmp(c.way, "click") == 0)
        {
            x.xdotool({"mousemove", "--window", x.window, "128", "389"});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            x.xdotool({"mousedown", "1"});
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            x.xdotool({"mouseup", "1"});
            x.xdotool({"mousemove", "--window", x.window, "600", "20"});
        }
        else
            x.xdotool({"key", c.way});
        // The question opens once the file being copied is done.
        ASSERT_TRUE(wait_until([&] { return question_is_shown(before, x); }, 20000))
            << "the quit question did not open";
        // The page dims as the box opens: its keys are sent once it has settled (the copy waits
        // for the answer, so nothing else changes).
        x.settle(12000);
        const std::string log_path = run.installed() + "/install_log.txt";
        const size_t reached = installed_paths(read_text(log_path)).size();

        if (c.answer == NO)
        {
            // Escape answers No: the copy goes on and completes.
            ASSERT_TRUE(x.key("Escape")) << "Escape did not close the question";
            finish(run);
            if (HasFatalFailure())
                return;
            const std::vector<std::string> lines = lines_of(read_text(log_path));
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "Installation completed without any errors.");
            EXPECT_GT(installed_paths(read_text(log_path)).size(), reached);
            continue;
        }

        int status = 0;
        const auto asked = clock_type::now();
        if (c.answer == YES)
        {
            // The focus starts on No; Tab takes it to Yes (once: a second Tab would go back).
            ASSERT_TRUE(x.key_once("Tab")) << "Tab did not reach Yes";
            ASSERT_TRUE(run.press_to_end("Return", status))
                << "Yes did not end the run; the window: " << run.home << "/not-ended.xwd\n"
                << read_text(run.installed() + "/install_log.txt") << run.text();
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 1) << run.text();
        }
        else
        {
            // A stop request while the question waits for its answer.
            kill(run.pid, SIGTERM);
            ASSERT_TRUE(run.wait_for_end(20000, status)) << "SIGTERM did not end the run";
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - asked);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << run.text();
            // Within a second on an idle machine; the bound leaves room for a loaded one.
            EXPECT_LT(took.count(), 5000);
        }
        // Stopped after the file it was copying: the log ends saying so, names no more files than
        // it held when the question opened, and every file it names is there.
        const std::string log = read_text(log_path);
        const std::vector<std::string> lines = lines_of(log);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Installation interrupted with 0 errors.") << log;
        EXPECT_EQ(log.find("Installation completed"), std::string::npos) << log;
        EXPECT_EQ(installed_paths(log).size(), reached) << log;
        for (const std::string& path : installed_paths(log))
            EXPECT_TRUE(is_regular_file(path)) << path;
        EXPECT_FALSE(is_regular_file(run.installed() + "/doc/manual.txt"));
        // The unpacked package went with the run's temporary folder.
        EXPECT_TRUE(names_in(run.tmpdir).empty());
    }
}

TEST_F(INSTALLER_X11_STOP, AKilledRunLeavesALogOfWhatItInstalledAndNeverLessThanTheEarlierOne)
{
    DEMO_INSTALLER_RUN first;
    first.prepare(server, "killed-first");
    const std::string folder = first.installed();
    const std::string log_path = folder + "/install_log.txt";

    // A first installation killed during its copy: its log names what it installed.
    start_install(first, SLOW_COPY_MS);
    ASSERT_FALSE(HasFatalFailure());
    wait_for_installed(first, 2);
    ASSERT_FALSE(HasFatalFailure());
    kill(first.pid, SIGKILL);
    int status = 0;
    ASSERT_TRUE(first.wait_for_end(20000, status));
    std::string log = read_text(log_path);
    EXPECT_EQ(log.compare(0, 16, "Installed Files\n"), 0) << log;
    EXPECT_NE(log.find("\nSettings: "), std::string::npos) << log;
    EXPECT_GE(installed_paths(log).size(), 2u) << log;
    EXPECT_EQ(log.find("Installation completed"), std::string::npos) << "not killed mid-copy";
    for (const std::string& path : installed_paths(log))
        EXPECT_TRUE(is_regular_file(path)) << path;

    // A whole installation over it, then a reinstallation killed during its copy: the whole
    // installation's log stays as it was, and the killed run's log is beside it.
    DEMO_INSTALLER_RUN whole;
    whole.prepare_like(first);
    start_install(whole, "0");
    ASSERT_FALSE(HasFatalFailure());
    finish(whole);
    ASSERT_FALSE(HasFatalFailure());
    const std::string earlier = read_text(log_path);
    ASSERT_NE(earlier.find("Installation completed without any errors."), std::string::npos)
        << earlier;
    EXPECT_TRUE(temporary_logs(folder).empty());

    DEMO_INSTALLER_RUN again;
    again.prepare_like(first);
    start_install(again, SLOW_COPY_MS);
    ASSERT_FALSE(HasFatalFailure());
    std::string partial;
    ASSERT_TRUE(wait_until(
        [&] {
            const std::vector<std::string> logs = temporary_logs(folder);
            partial = logs.size() == 1 ? logs[0] : std::string();
            return !partial.empty() && installed_paths(read_text(partial)).size() >= 2;
        },
        60000))
        << again.text();
    kill(again.pid, SIGKILL);
    ASSERT_TRUE(again.wait_for_end(20000, status));
    EXPECT_EQ(read_text(log_path), earlier);
    log = read_text(partial);
    EXPECT_EQ(log.compare(0, 16, "Installed Files\n"), 0) << log;
    EXPECT_GE(installed_paths(log).size(), 2u) << log;
    EXPECT_EQ(log.find("Installation completed"), std::string::npos) << log;
}

TEST_F(INSTALLER_X11_STOP, APlantedLogNeitherHoldsTheRunNorKeepsItFromEndingOnASignal)
{
    enum KIND
    {
        PIPE,
        DEVICE,
        LINK_TO_DEV_ZERO
    };
    const struct
    {
        KIND kind;
        const char* name;
        int signal_number;
    } cases[] = {
        {PIPE, "pipe", SIGINT}, {DEVICE, "device", SIGTERM}, {LINK_TO_DEV_ZERO, "link", SIGHUP}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DEMO_INSTALLER_RUN run;
        run.prepare(server, std::string("planted-") + c.name);
        const std::string folder = run.installed();
        const std::string log_path = folder + "/install_log.txt";
        std::error_code error;
        ASSERT_TRUE(std::filesystem::create_directories(folder, error)) << error.message();
        if (c.kind == PIPE)
            ASSERT_EQ(mkfifo(log_path.c_str(), 0666), 0);
        else if (c.kind == LINK_TO_DEV_ZERO)
            ASSERT_EQ(symlink("/dev/zero", log_path.c_str()), 0);
        else if (mknod(log_path.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0)
        {
            std::printf("note: a device cannot be made here (%s); that case is not run\n",
                        std::strerror(errno));
            continue;
        }

        // The copy starts: nothing planted at the log's name is read, and the new log replaces
        // it (never written through).
        start_install(run, SLOW_COPY_MS);
        if (HasFatalFailure())
            return;
        wait_for_installed(run, 1);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(is_regular_file(log_path));

        const auto sent = clock_type::now();
        kill(run.pid, c.signal_number);
        int status = 0;
        ASSERT_TRUE(run.wait_for_end(20000, status)) << "the signal did not end the run";
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - sent);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number) << run.text();
        // Within a second on an idle machine; the bound leaves room for a loaded one.
        EXPECT_LT(took.count(), 5000);
        const std::vector<std::string> lines = lines_of(read_text(log_path));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Installation interrupted with 0 errors.");
        EXPECT_TRUE(names_in(run.tmpdir).empty());
    }
}

// A box of the host's own (here "No installation data found!" from the installer without its
// data) waits for the user in a process of its own: a stop request still ends the run within a
// second, with the signal's status, the box gone with it and the run's temporary folder removed.
TEST_F(INSTALLER_X11_STOP, AStopRequestEndsTheRunWhileAMessageBoxWaits)
{
    // The X server shows such a box only with its core fonts; the box's title (UTF-8) is found in
    // the tree of windows, where xdotool does not read it.
    struct stat fonts;
    if (stat("/usr/share/fonts/X11/misc", &fonts) != 0)
        FAIL() << "the X server's core fonts are missing (xfonts-base, scripts/deps.sh "
                  "installs it): no message box can be shown";
    if (!on_path("xwininfo"))
        FAIL() << "xwininfo is not installed (x11-utils, scripts/deps.sh installs it)";
    const std::string installer = std::string(VELK_BINARY_DIR) + "/installer/installer";
    ASSERT_EQ(access(installer.c_str(), X_OK), 0) << "the plain installer is not built";
    const std::string heading = "No installation data found!";
    const auto box_shown = [&](const DEMO_INSTALLER_RUN& child) {
        bool ok = false;
        const std::string tree = x11_test::run({"xwininfo", "-root", "-tree"}, child.x.env, ok);
        return tree.find("\"" + heading + "\"") != std::string::npos;
    };
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(strsignal(signal_number));
        DEMO_INSTALLER_RUN run;
        run.prepare(server, std::string("box-") + std::to_string(signal_number));
        const int fd = open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        run.pid = start({installer}, run.x.env, fd, fd);
        close(fd);
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(wait_until([&] { return box_shown(run); }, 60000))
            << "no message box appeared\n"
            << run.text();

        const auto sent = clock_type::now();
        kill(run.pid, signal_number);
        int status = 0;
        ASSERT_TRUE(run.wait_for_end(20000, status)) << "the stop request did not end the run";
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - sent);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number) << run.text();
        // Within a second on an idle machine; the bound leaves room for a loaded one.
        EXPECT_LT(took.count(), 5000);
        // The message is not lost: it went to standard error as well.
        EXPECT_NE(run.text().find(heading), std::string::npos) << run.text();
        EXPECT_TRUE(wait_until(
            [&] {
                return run.x.xdotool({"search", "--name", heading}).empty();
            },
            10000))
            << "the box outlived the installer";
        EXPECT_TRUE(names_in(run.tmpdir).empty());
    }
}

} // namespace
