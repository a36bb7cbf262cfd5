// The pieces every test through a real X server shares: Xvfb started on a free display, programs
// started without a shell, keys and pointer sent through XTest (xdotool) with waits for what the
// window shows, the window's pixels as xwd dumps them, and the demo installer started in that
// server as a user would start it.
#ifndef VELK_X11_SESSION_H
#define VELK_X11_SESSION_H

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "test_env.h"

extern char** environ;

namespace x11_test {

using clock_type = std::chrono::steady_clock;

inline bool on_path(const char* program)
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

// Starts a program without a shell; its standard output goes to out_fd when that is not -1.
inline pid_t start(std::vector<std::string> words, const std::vector<std::string>& env,
                   int out_fd = -1, int err_fd = -1)
{
    std::vector<char*> argv = velk_test::c_strings(words);
    std::vector<std::string> env_copy = env;
    std::vector<char*> envp = velk_test::c_strings(env_copy);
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

inline std::vector<std::string> current_environment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    return env;
}

inline void unset_variable(std::vector<std::string>& env, const std::string& name)
{
    for (auto it = env.begin(); it != env.end();)
        if (it->compare(0, name.size() + 1, name + "=") == 0)
            it = env.erase(it);
        else
            ++it;
}

inline void set_variable(std::vector<std::string>& env, const std::string& name,
                         const std::string& value)
{
    unset_variable(env, name);
    env.push_back(name + "=" + value);
}

// Runs a program to its end and returns its standard output; ok is false on a non-zero status.
inline std::string run(std::vector<std::string> words, const std::vector<std::string>& env,
                       bool& ok)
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

inline bool wait_for_exit(pid_t pid, int timeout_ms, int& status)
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

// An X server of its own, on the first free display number. It does not reset when its last
// client leaves (-noreset): a server that resets closes every connection that arrives meanwhile,
// so an installer starting while the test's own short-lived clients (xdotool, xwd) come and go
// would now and then find its display closed on it. Keys do not repeat (-r): xdotool holds a key
// down for a few milliseconds, and on a loaded machine a pause longer than the repeat delay between
// its press and release would make the server type the key twice (two Tabs, and the focus is back
// where it started).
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
                     "-nolisten", "tcp", "-noreset", "-r"},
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

class X11_SESSION
{
public:
    std::vector<std::string> env;
    std::string window;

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
    // settled; false when nothing changed within the limit. When the picture has not changed at
    // all after a while (an xdotool that could not reach the server, a machine too loaded to
    // draw), the key is sent again (at most twice more), which cannot press twice since nothing
    // happened the first time; every key sent again is named on standard error, so that a key
    // the installer passed over shows in the test's output.
    bool key(const std::string& name, int limit_ms = 8000)
    {
        return send_until_changed(name, 3, limit_ms);
    }

    // Says on standard error which key failed and why (a failed step of a walk through the pages
    // then names itself in the test's output); false.
    static bool said_failed(const std::string& name, const char* why)
    {
        fprintf(stderr, "x11 session: key %s: %s\n", name.c_str(), why);
        return false;
    }

    // Sends a key that must never arrive twice (Space on a check box: a second one would undo
    // the first, and a loaded machine can take the first after key's retry was sent) and waits
    // until the window shows its effect and has settled; false when nothing changed. When the
    // window has not changed at all for the whole limit, the key is sent once more (a key taken
    // that late would mean the installer stood still for the whole limit).
    bool key_once(const std::string& name, int limit_ms = 30000)
    {
        return send_until_changed(name, 2, limit_ms);
    }

    // Sends the key up to tries times, each time waiting limit_ms for the window to differ from
    // what it showed, settled, before the first; true once it does and has settled again. Every
    // key sent again is named on standard error.
    bool send_until_changed(const std::string& name, int tries, int limit_ms)
    {
        const std::string before = settle(12000);
        for (int attempt = 0; attempt < tries; ++attempt)
        {
            if (attempt > 0)
                said_failed(name, "the window did not change; sent again");
            // When xdotool fails the key was most likely never sent: the window then shows no
            // change, and the key goes again.
            bool ok = false;
            xdotool({"key", name}, &ok);
            if (!ok)
                said_failed(name, "xdotool could not send it");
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
        return said_failed(name, "the window did not change after every try");
    }

    // Sends one key that must change nothing: true when the window, once settled, shows what it
    // showed before. A key taken later than the settling waits would pass unseen, so a test
    // follows such a key with one whose effect it checks.
    bool quiet_key(const std::string& name)
    {
        const std::string before = settle(12000);
        bool ok = false;
        xdotool({"key", name}, &ok);
        return ok && settle(12000) == before;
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

inline PICTURE_CHANGE change_between(const XWD_PICTURE& a, const XWD_PICTURE& b)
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

// Why the tests through a real X server cannot run on this machine (a program missing, the demo
// installer not built); empty when they can.
inline std::string what_x11_tests_miss()
{
    for (const char* program : {"Xvfb", "xdotool", "xwd"})
        if (!on_path(program))
            return std::string(program) + " is not installed (scripts/deps.sh installs it)";
    const std::string installer = std::string(VELK_BINARY_DIR) + "/demo/velk-demo-installer";
    if (access(installer.c_str(), X_OK) != 0)
        return "the demo installer is not built";
    return "";
}

// The demo installer started in the server's session as a user would start it: HOME, the XDG
// folders and TMPDIR in scratch folders of its own, SDL's X11 driver, and the extra environment
// given; its output caught in a file. The child is killed if it still runs when this goes.
class DEMO_INSTALLER_RUN
{
public:
    X11_SESSION x;
    std::string home, tmpdir, output;
    pid_t pid = -1;

    static std::string executable()
    {
        return std::string(VELK_BINARY_DIR) + "/demo/velk-demo-installer";
    }

    // Makes the folders (name tells runs apart) and the environment; nothing is started yet. The
    // video driver is SDL's X11 one, or the installer's own choice when video_driver is empty.
    void prepare(const XVFB& server, const std::string& name,
                 const std::string& video_driver = "x11")
    {
        home = velk_test::make_scratch_subdir(name + "-home");
        tmpdir = velk_test::make_scratch_subdir(name + "-tmp");
        const std::string runtime = velk_test::make_scratch_subdir(name + "-runtime");
        chmod(runtime.c_str(), 0700);
        x.env = current_environment();
        set_variable(x.env, "DISPLAY", server.display);
        if (video_driver.empty())
            unset_variable(x.env, "SDL_VIDEODRIVER");
        else
            set_variable(x.env, "SDL_VIDEODRIVER", video_driver);
        unset_variable(x.env, "WAYLAND_DISPLAY");
        set_variable(x.env, "SDL_AUDIODRIVER", "dummy");
        unset_variable(x.env, "VELK_HEADLESS");
        // In the sanitizer build the leak check also sees the system libraries that a real X11
        // session loads; their own leaks are not the installer's.
        set_variable(x.env, "LSAN_OPTIONS",
                     std::string("suppressions=") + VELK_TEST_DATA_DIR + "/lsan_system.supp");
        set_variable(x.env, "HOME", home);
        set_variable(x.env, "XDG_DATA_HOME", home + "/.local/share");
        set_variable(x.env, "XDG_CONFIG_HOME", home + "/.config");
        set_variable(x.env, "XDG_STATE_HOME", home + "/.local/state");
        set_variable(x.env, "XDG_DESKTOP_DIR", home + "/Desktop");
        mkdir((home + "/Desktop").c_str(), 0700);
        set_variable(x.env, "XDG_RUNTIME_DIR", runtime);
        set_variable(x.env, "TMPDIR", tmpdir);
        output = home + "/installer-output.txt";
    }

    // Another start of the installer by the same user: the same folders and environment.
    void prepare_like(const DEMO_INSTALLER_RUN& other)
    {
        x.env = other.x.env;
        home = other.home;
        tmpdir = other.tmpdir;
        output = other.output;
    }

    // Where the demo installs for this user.
    std::string installed() const { return home + "/.local/share/velk-demo"; }

    // Starts the installer; false when it could not be started.
    bool start_installer()
    {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid = start({executable()}, x.env, fd, fd);
        close(fd);
        return pid > 0;
    }

    // Waits for the wizard's window, once the splash has unpacked the payload and gone (it may
    // carry the same title). With no window manager, the test gives the window the keyboard
    // focus itself. The window counts once it is the only one of that title, has the focus and
    // still is the same window a second later. False when that does not happen within two minutes.
    bool find_window()
    {
        bool focused = false;
        const auto end = clock_type::now() + std::chrono::seconds(120);
        while (!focused && clock_type::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::string found = x.xdotool({"search", "--onlyvisible", "--name", "VELK Demo Setup"});
            if (found.empty() || found.find('\n') + 1 != found.size())
                continue;
            x.window = found.substr(0, found.find('\n'));
            x.xdotool({"windowfocus", x.window});
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::string again =
                x.xdotool({"search", "--onlyvisible", "--name", "VELK Demo Setup"});
            const std::string now = x.xdotool({"getwindowfocus"});
            focused = again == found && now.substr(0, now.find('\n')) == x.window;
        }
        return focused;
    }

    // The window's picture once it has stopped changing.
    bool picture(XWD_PICTURE& out) { return out.read(x.settle(12000)); }

    // From the language page to the options page with the keyboard: language, licence (Agree),
    // release notes, type. Run as root, the first option is "Install for all users": it is
    // unticked so that the product goes into the scratch home, and the focus is back on Install.
    // False, with nothing installed, when a step shows no effect.
    bool reach_options()
    {
        // Language; the licence, whose text has the focus, so that Shift+Tab reaches Agree;
        // release notes; type.
        for (const char* step : {"Return", "shift+Tab", "Return", "Return", "Return"})
            if (!x.key(step))
                return false;
        // No key of these sent twice: a repeated Tab or Space could leave the box ticked, and as
        // root a ticked box installs into /opt.
        if (geteuid() == 0 &&
            !(x.key_once("Tab") && x.key_once("space") && x.key_once("shift+Tab")))
            return false;
        return true;
    }

    // From the language page to a pressed Install; the progress page follows (at once, or after
    // the first file of a slowed copy).
    bool press_install() { return reach_options() && x.key("Return", 30000); }

    // The child's wait status once it ends within timeout_ms; false (still running) otherwise.
    bool wait_for_end(int timeout_ms, int& status)
    {
        if (pid <= 0 || !wait_for_exit(pid, timeout_ms, status))
            return false;
        pid = -1;
        return true;
    }

    // Sends the key that ends the run (Finish, Yes to the quit question) and waits for the end,
    // its wait status in status; false when the run did not end. A key that never arrived leaves
    // the window as it was: it is sent once more then (nothing happened the first time, so it
    // cannot act twice). A run that did not end leaves the window's picture at home/not-ended.xwd.
    bool press_to_end(const std::string& name, int& status)
    {
        const std::string shown = x.settle(12000);
        x.xdotool({"key", name});
        if (wait_for_end(20000, status))
            return true;
        if (x.picture() == shown)
        {
            X11_SESSION::said_failed(name, "the window did not change; sent again");
            x.xdotool({"key", name});
            if (wait_for_end(20000, status))
                return true;
        }
        velk_test::write_file(home + "/not-ended.xwd", x.picture());
        return false;
    }

    std::string text() const
    {
        std::string bytes;
        velk_test::read_file(output, bytes);
        return bytes;
    }

    // Kills the child if it still runs.
    void end_child()
    {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }

    // What became of the child, for a failure's message: whether it still runs (or how it
    // ended) and the end of what it wrote.
    std::string child_state()
    {
        std::string state = "the installer ";
        int status = 0;
        if (pid <= 0)
            state += "was not started";
        else if (waitpid(pid, &status, WNOHANG) == 0)
            state += "still runs";
        else
        {
            state += WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                       : "ended on signal " + std::to_string(WTERMSIG(status));
            pid = -1;
        }
        std::string written;
        if (FILE* file = fopen(output.c_str(), "rb"))
        {
            char block[4096];
            size_t got = 0;
            while ((got = fread(block, 1, sizeof(block), file)) > 0)
                written.append(block, got);
            fclose(file);
        }
        if (written.size() > 3000)
            written = "..." + written.substr(written.size() - 3000);
        return state + "; its output:\n" + written;
    }

    ~DEMO_INSTALLER_RUN() { end_child(); }
};

// The demo installer in an Xvfb of its own, with a scratch home, its window found and given the
// keyboard focus. start() fails the test, saying why, where Xvfb, xdotool or xwd is missing, the
// installer is not built or no X server starts.
class INSTALLER_IN_X : public DEMO_INSTALLER_RUN
{
public:
    XVFB server;

    void start(const std::string& name, const std::string& video_driver = "x11")
    {
        const std::string missing = what_x11_tests_miss();
        if (!missing.empty())
            FAIL() << missing;
        if (!server.start_server())
            FAIL() << "no X server could be started";
        prepare(server, name, video_driver);
        ASSERT_TRUE(start_installer()) << "the installer could not be started";
        ASSERT_TRUE(find_window())
            << "no wizard window with the keyboard focus appeared; " << child_state();
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    // Waits for the installer's end; its exit status, or -1 when it did not end in time.
    using DEMO_INSTALLER_RUN::wait_for_end;
    int wait_for_end(int timeout_ms)
    {
        int status = 0;
        if (!wait_for_end(timeout_ms, status))
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The installer goes before its server.
    ~INSTALLER_IN_X() { end_child(); }
};

} // namespace x11_test

#endif
