// The demo installer in a real X server, driven as a keyboard-only user: Xvfb is started here,
// the real executable runs with SDL's X11 driver, and only synthesized X key events (XTest,
// through xdotool) take it from the language page to the finish. Then the installed files are
// checked. Skipped, saying why, where Xvfb or xdotool is missing or no X server starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "test_env.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

bool on_path(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size())
    {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<char*> argv_of(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    return argv;
}

// Starts a program without a shell; its standard output goes to out_fd when that is not -1.
pid_t start(std::vector<std::string> words, const std::vector<std::string>& env, int out_fd = -1,
            int err_fd = -1)
{
    std::vector<char*> argv = argv_of(words);
    std::vector<std::string> env_copy = env;
    std::vector<char*> envp = argv_of(env_copy);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out_fd != -1)
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    if (err_fd != -1)
        posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::vector<std::string> current_environment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    return env;
}

void unset_variable(std::vector<std::string>& env, const std::string& name)
{
    for (auto it = env.begin(); it != env.end();)
        if (it->compare(0, name.size() + 1, name + "=") == 0)
            it = env.erase(it);
        else
            ++it;
}

void set_variable(std::vector<std::string>& env, const std::string& name, const std::string& value)
{
    unset_variable(env, name);
    env.push_back(name + "=" + value);
}

// Runs a program to its end and returns its standard output; ok is false on a non-zero status.
std::string run(std::vector<std::string> words, const std::vector<std::string>& env, bool& ok)
{
    int fds[2];
    ok = false;
    if (pipe(fds) != 0)
        return "";
    pid_t pid = start(std::move(words), env, fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[65536];
    ssize_t n;
    while (pid > 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

bool wait_for_exit(pid_t pid, int timeout_ms, int& status)
{
    const auto end = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (clock_type::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// An X server of its own, on the first free display number.
class XVFB
{
public:
    bool start_server()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        int null_fd = open("/dev/null", O_WRONLY);
        pid = start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp"},
                    current_environment(), -1, null_fd);
        close(null_fd);
        close(fds[1]);
        if (pid <= 0)
        {
            close(fds[0]);
            return false;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        const auto end = clock_type::now() + std::chrono::seconds(10);
        while (clock_type::now() < end && number.find('\n') == std::string::npos)
        {
            if (poll(&wait, 1, 200) <= 0)
                continue;
            char c[16];
            ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, size_t(n));
        }
        close(fds[0]);
        if (number.empty() || number.find('\n') == std::string::npos)
            return false;
        display = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    ~XVFB()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            int status = 0;
            if (!wait_for_exit(pid, 5000, status))
            {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
    }

    pid_t pid = -1;
    std::string display;
};

// A child process that is killed at the end of the test unless it has ended (pid -1: left to
// the test).
struct CHILD_GUARD
{
    pid_t pid;
    ~CHILD_GUARD()
    {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
};

class X11_SESSION
{
public:
    std::vector<std::string> env;
    std::string window;
    std::string output_path; // the installer's standard output and error

    // The installer's environment on this server with its own home (HOME and the XDG folders
    // below it; the data folder data_home) and a desktop folder; the video driver as given
    // (empty: the installer chooses).
    void set_up(const std::string& display, const std::string& home, const std::string& data_home,
                const std::string& video_driver)
    {
        const std::string runtime = home + "/runtime";
        mkdir(runtime.c_str(), 0700);
        env = current_environment();
        set_variable(env, "DISPLAY", display);
        if (video_driver.empty())
            unset_variable(env, "SDL_VIDEODRIVER");
        else
            set_variable(env, "SDL_VIDEODRIVER", video_driver);
        unset_variable(env, "WAYLAND_DISPLAY");
        set_variable(env, "SDL_AUDIODRIVER", "dummy");
        unset_variable(env, "VELK_HEADLESS");
        // In the sanitizer build the leak check also sees the system libraries that a real X11
        // session loads; their own leaks are not the installer's.
        set_variable(env, "LSAN_OPTIONS",
                     std::string("suppressions=") + VELK_TEST_DATA_DIR + "/lsan_system.supp");
        set_variable(env, "HOME", home);
        set_variable(env, "XDG_DATA_HOME", data_home);
        set_variable(env, "XDG_CONFIG_HOME", home + "/.config");
        set_variable(env, "XDG_STATE_HOME", home + "/.local/state");
        set_variable(env, "XDG_DESKTOP_DIR", home + "/Desktop");
        mkdir((home + "/Desktop").c_str(), 0700);
        set_variable(env, "XDG_RUNTIME_DIR", runtime);
    }

    // Starts the installer with its output in a file of the home folder; -1 when it cannot.
    pid_t start_installer(const std::string& installer, const std::string& home)
    {
        output_path = home + "/installer-output.txt";
        int log_fd = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = start({installer}, env, log_fd, log_fd);
        close(log_fd);
        return child;
    }

    std::string output() const
    {
        std::string text;
        velk_test::read_file(output_path, text);
        return text;
    }

    // The wizard's window, once the splash has unpacked the payload and gone (it may carry the
    // same title). With no window manager, the test gives the window the keyboard focus itself.
    // The window counts once it is the only one of that title, has the focus and still is the
    // same window a second later. False when that does not happen within a minute.
    bool focus_wizard()
    {
        const auto end = clock_type::now() + std::chrono::seconds(60);
        while (clock_type::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::string found = xdotool({"search", "--onlyvisible", "--name", "VELK Demo Setup"});
            if (found.empty() || found.find('\n') + 1 != found.size())
                continue;
            window = found.substr(0, found.find('\n'));
            xdotool({"windowfocus", window});
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::string again =
                xdotool({"search", "--onlyvisible", "--name", "VELK Demo Setup"});
            const std::string now = xdotool({"getwindowfocus"});
            if (again == found && now.substr(0, now.find('\n')) == window)
                return true;
        }
        return false;
    }

    std::string xdotool(std::vector<std::string> words, bool* ok_out = nullptr)
    {
        words.insert(words.begin(), "xdotool");
        bool ok = false;
        std::string out = run(std::move(words), env, ok);
        if (ok_out)
            *ok_out = ok;
        return out;
    }

    // The window's pixels as xwd dumps them.
    std::string picture()
    {
        bool ok = false;
        std::string out = run({"xwd", "-silent", "-id", window}, env, ok);
        return ok ? out : std::string();
    }

    // Waits until the picture stops changing (the same three times, 300 ms apart: a page
    // transition on a busy machine may stall for one interval), at most limit_ms.
    std::string settle(int limit_ms = 6000)
    {
        std::string last = picture();
        int same = 0;
        const auto end = clock_type::now() + std::chrono::milliseconds(limit_ms);
        while (clock_type::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::string now = picture();
            same = now == last ? same + 1 : 0;
            if (same == 2)
                return now;
            last = now;
        }
        return last;
    }

    // Sends one key (an xdotool key name) and waits until the window shows its effect and has
    // settled; false when nothing changed within the limit. On a busy machine a key can arrive
    // while the window is still finishing a transition and be passed over: when the picture has
    // not changed at all after a while, the key is sent again (at most twice more), which cannot
    // press twice since nothing happened the first time.
    bool key(const std::string& name, int limit_ms = 8000)
    {
        const std::string before = settle(12000);
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            bool ok = false;
            xdotool({"key", name}, &ok);
            if (!ok)
                return false;
            const auto end = clock_type::now() + std::chrono::milliseconds(limit_ms);
            while (clock_type::now() < end)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const std::string now = picture();
                if (!now.empty() && now != before)
                {
                    settle(12000);
                    return true;
                }
            }
        }
        if (const char* keep = std::getenv("VELK_X11_PICTURE"))
            velk_test::write_file(keep, before);
        return false;
    }
};

// The pixels of an xwd dump (a ZPixmap of 24 or 32 bits a pixel), as 0xRRGGBB values.
struct XWD_PICTURE
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    bool read(const std::string& dump)
    {
        auto field = [&](size_t index) {
            const unsigned char* p = (const unsigned char*)dump.data() + index * 4;
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        };
        if (dump.size() < 100)
            return false;
        const uint32_t header = field(0), format = field(2), bits = field(11);
        const uint32_t line = field(12), colours = field(19), byte_order = field(7);
        width = int(field(4));
        height = int(field(5));
        const uint32_t masks[3] = {field(14), field(15), field(16)};
        const size_t step = bits / 8, start = size_t(header) + size_t(colours) * 12;
        if (format != 2 || (bits != 24 && bits != 32) || width <= 0 || height <= 0 ||
            dump.size() < start + size_t(line) * size_t(height) || line < width * step)
            return false;
        pixels.assign(size_t(width) * size_t(height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const unsigned char* p =
                    (const unsigned char*)dump.data() + start + size_t(y) * line + size_t(x) * step;
                uint32_t raw = 0;
                for (size_t k = 0; k < step; ++k)
                    raw |= uint32_t(p[byte_order == 0 ? k : step - 1 - k]) << (8 * k);
                uint32_t rgb = 0;
                for (uint32_t mask : masks)
                {
                    const uint32_t shift = mask ? uint32_t(__builtin_ctz(mask)) : 0;
                    rgb = rgb << 8 | ((raw & mask) >> shift & 0xFF);
                }
                pixels[size_t(y) * size_t(width) + size_t(x)] = rgb;
            }
        return true;
    }
};

// Where two pictures of one size differ: the count of changed pixels and their bounding box.
struct PICTURE_CHANGE
{
    int count = 0, x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

PICTURE_CHANGE change_between(const XWD_PICTURE& a, const XWD_PICTURE& b)
{
    PICTURE_CHANGE c;
    c.x1 = a.width;
    c.y1 = a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixels[size_t(y) * size_t(a.width) + size_t(x)] !=
                b.pixels[size_t(y) * size_t(a.width) + size_t(x)])
            {
                ++c.count;
                c.x1 = std::min(c.x1, x);
                c.y1 = std::min(c.y1, y);
                c.x2 = std::max(c.x2, x);
                c.y2 = std::max(c.y2, y);
            }
    return c;
}

const std::string installer = std::string(VELK_BINARY_DIR) + "/demo/velk-demo-installer";

// Why these tests cannot run here (a program or the demo installer missing), or empty.
std::string missing_prerequisite()
{
    for (const char* program : {"Xvfb", "xdotool", "xwd"})
        if (!on_path(program))
            return std::string(program) + " is not installed (scripts/deps.sh installs it)";
    if (access(installer.c_str(), X_OK) != 0)
        return "the demo installer is not built";
    return "";
}

TEST(INSTALLER_X11, KeyboardOnlyInstallationFromStartToFinish)
{
    const std::string missing = missing_prerequisite();
    if (!missing.empty())
        GTEST_SKIP() << missing;

    XVFB server;
    if (!server.start_server())
        GTEST_SKIP() << "no X server could be started";

    const std::string home = velk_test::make_scratch_subdir("x11-home");
    X11_SESSION x;
    x.set_up(server.display, home, home + "/.local/share", "x11");
    pid_t child = x.start_installer(installer, home);
    ASSERT_GT(child, 0);
    CHILD_GUARD guard{child};
    ASSERT_TRUE(x.focus_wizard()) << "the wizard's window did not appear with the keyboard focus";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    XWD_PICTURE untouched, marked;
    ASSERT_TRUE(untouched.read(x.settle(12000))) << "the window's picture could not be read";

    // The page starts with the focus on the first language, unmarked while no key was pressed.
    // Tab and Shift+Tab bring the focus back there, now with its mark: a frame in the button's
    // white text colour, and nothing else on the page changes.
    for (const char* step : {"Tab", "shift+Tab"})
        ASSERT_TRUE(x.key(step)) << "the wizard did not react to " << step;
    ASSERT_TRUE(marked.read(x.settle(12000)));
    ASSERT_EQ(marked.width, untouched.width);
    ASSERT_EQ(marked.height, untouched.height);
    const PICTURE_CHANGE mark = change_between(untouched, marked);
    ASSERT_GT(mark.count, 0) << "the focus is not drawn";
    const int frame_width = mark.x2 - mark.x1 + 1, frame_height = mark.y2 - mark.y1 + 1;
    EXPECT_LT(frame_width, marked.width / 3) << "more than the focal button changed";
    EXPECT_LT(frame_height, 60) << "more than the focal button changed";
    EXPECT_EQ(mark.count, 2 * (frame_width + frame_height) - 4) << "the mark is not a frame";
    for (int y = mark.y1; y <= mark.y2; ++y)
        for (int x = mark.x1; x <= mark.x2; ++x)
        {
            const size_t at = size_t(y) * size_t(marked.width) + size_t(x);
            if (marked.pixels[at] != untouched.pixels[at])
            {
                ASSERT_EQ(marked.pixels[at], 0xFFFFFFu) << "at " << x << ", " << y;
            }
        }

    // Shift+Tab from the first language reaches Quit; Return asks whether to quit, with the focus
    // on No, and Escape answers No. The focus starts again at the first language.
    for (const char* step : {"shift+Tab", "Return", "Escape"})
        ASSERT_TRUE(x.key(step)) << "the wizard did not react to " << step;
    // Language, licence (Agree), release notes, type.
    for (const char* step : {"Return", "Return", "Return", "Return"})
        ASSERT_TRUE(x.key(step)) << "the wizard did not react to " << step;
    // Options. Run as root, the first control is "Install for all users": untick it so that the
    // product goes into the scratch home, then back to Install.
    if (geteuid() == 0)
    {
        ASSERT_TRUE(x.key("Tab"));
        ASSERT_TRUE(x.key("space"));
        ASSERT_TRUE(x.key("shift+Tab"));
    }
    ASSERT_TRUE(x.key("Return", 30000)) << "Install was not pressed";
    // The copy runs; Next, then Finish on the read-me page ends the program.
    x.settle(10000);
    ASSERT_TRUE(x.key("Return")) << "no read-me page";
    x.xdotool({"key", "Return"});

    int status = 0;
    ASSERT_TRUE(wait_for_exit(child, 20000, status)) << "the installer did not end";
    guard.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    const std::string installed = home + "/.local/share/velk-demo";
    std::string expected, got;
    ASSERT_TRUE(velk_test::read_file(std::string(VELK_SOURCE_DIR) + "/demo/product/bin/velk-demo",
                                     expected));
    ASSERT_TRUE(velk_test::read_file(installed + "/bin/velk-demo", got))
        << "nothing installed under " << installed;
    EXPECT_EQ(got, expected);
    std::string log;
    EXPECT_TRUE(velk_test::read_file(installed + "/install_log.txt", log));
}

// CPU time the process has used so far (user and system), in seconds; -1 when it is gone.
double cpu_seconds_of(pid_t pid)
{
    std::string stat;
    if (!velk_test::read_file("/proc/" + std::to_string(pid) + "/stat", stat))
        return -1;
    // The fields after the command's closing parenthesis: state is the 3rd, utime the 14th and
    // stime the 15th of the whole line.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size())
    {
        size_t end = stat.find(' ', at);
        if (end == std::string::npos)
            end = stat.size();
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 13)
        return -1;
    return double(std::stoull(fields[11]) + std::stoull(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// The CPU time the process takes while it sits for five seconds, in seconds.
double cpu_while_waiting(pid_t pid)
{
    const double before = cpu_seconds_of(pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double after = cpu_seconds_of(pid);
    return before < 0 || after < 0 ? 99 : after - before;
}

// Every box the install engine can show, and the pages it returns to, wait for the user with the
// frame loop's idle wait: a copy error (a real full disk), the options page after its Back, a
// path error (a disk without inodes), the question whether to quit. Measured as the real
// installer's CPU time over five seconds each; a loop that does not wait takes a whole core, an
// idle one about a hundredth of that. The bound is generous for a loaded machine. The installer
// picks the X11 driver itself here, from DISPLAY.
TEST(INSTALLER_X11, EveryBoxWaitsForTheUserWithoutSpinning)
{
    const std::string missing = missing_prerequisite();
    if (!missing.empty())
        GTEST_SKIP() << missing;

    // The per-user data folder is a small disk of its own, to be filled.
    const std::string home = velk_test::make_scratch_subdir("x11-idle-home");
    const std::string share = velk_test::make_scratch_subdir("x11-idle-home/.local/share");
    if (mount("tmpfs", share.c_str(), "tmpfs", 0, "size=256k,nr_inodes=200") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs on " << share << " (" << strerror(errno)
                     << "; it takes root)";
    struct UNMOUNT
    {
        std::string dir;
        ~UNMOUNT() { umount2(dir.c_str(), MNT_DETACH); }
    } unmount{share};

    XVFB server;
    if (!server.start_server())
        GTEST_SKIP() << "no X server could be started";
    X11_SESSION x;
    x.set_up(server.display, home, share, "");
    pid_t child = x.start_installer(installer, home);
    ASSERT_GT(child, 0);
    CHILD_GUARD guard{child};
    ASSERT_TRUE(x.focus_wizard()) << "no wizard window got the focus: " << x.output();

    // Language, licence, release notes, type; as root the system-wide choice is unticked.
    for (const char* step : {"Return", "Return", "Return", "Return"})
        ASSERT_TRUE(x.key(step)) << step;
    if (geteuid() == 0)
    {
        for (const char* step : {"Tab", "space", "shift+Tab"})
            ASSERT_TRUE(x.key(step)) << step;
    }
    x.settle(12000);

    // The disk fills up: Install meets a copy error.
    {
        const int fd = open((share + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0)
        {
        }
        close(fd);
    }
    ASSERT_TRUE(x.key("Return", 30000)) << "Install was not pressed";
    x.settle(12000);
    struct stat info;
    ASSERT_EQ(stat((share + "/velk-demo").c_str(), &info), 0) << "the installation did not start";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the copy error box";

    // Tab reaches Go on, then Back, which returns to the options page.
    for (const char* step : {"Tab", "Tab", "Return"})
        ASSERT_TRUE(x.key(step)) << step << " in the copy error box";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the options page after the copy error";

    // The disk has no inodes left either: the folder cannot be made.
    std::error_code error;
    std::filesystem::remove_all(share + "/velk-demo", error);
    for (int i = 0; i < 1000; ++i)
    {
        const int fd = open((share + "/i" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0)
            break;
        close(fd);
    }
    ASSERT_TRUE(x.key("Return", 30000)) << "Install was not pressed again";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the path error box";
    for (const char* step : {"Tab", "Return"})
        ASSERT_TRUE(x.key(step)) << step << " in the path error box";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the options page after the path error";

    // Quit (Shift+Tab from Next passes Back), then the question: a box over the page, whose
    // title stays as it was.
    for (const char* step : {"shift+Tab", "shift+Tab"})
        ASSERT_TRUE(x.key(step)) << step;
    XWD_PICTURE page, question;
    ASSERT_TRUE(page.read(x.settle(12000)));
    ASSERT_TRUE(x.key("Return")) << "Quit was not pressed";
    ASSERT_TRUE(question.read(x.settle(12000)));
    ASSERT_EQ(question.width, page.width);
    ASSERT_EQ(question.height, page.height);
    const PICTURE_CHANGE opened = change_between(page, question);
    ASSERT_GT(opened.y1, page.height / 4) << "a new page instead of the question";
    EXPECT_LT(cpu_while_waiting(child), 0.5) << "the question whether to quit";
    ASSERT_TRUE(x.key("Escape")) << "the question did not answer";

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_TRUE(wait_for_exit(child, 20000, status)) << "the installer did not end";
    guard.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM)
        << status << " " << x.output();
}

} // namespace
