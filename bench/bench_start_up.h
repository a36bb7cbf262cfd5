// Timing a program's start from outside, from its exec: the child is spawned with
// VELK_FIRST_PAGE_FD naming a pipe, on which it writes a line "<what> <monotonic ms> <cpu ms>" at
// each moment it reports (the installer: the first frame of the wizard's first page, the start
// of its fade-in). The
// moments are taken against the monotonic clock read just before the spawn. Also the machine's
// load average, which every figure of a shared machine is printed with.
#ifndef VELK_BENCH_START_UP_H
#define VELK_BENCH_START_UP_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench_start_up {

// The descriptor the child writes its moments to.
const int MOMENT_FD = 3;

struct MOMENT
{
    double ms = -1;     // wall time from just before the spawn
    double cpu_ms = -1; // the child's processor time at that moment
};

inline double monotonic_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// "1.23 2.34 3.45": the load averages over 1, 5 and 15 minutes.
inline std::string load_average()
{
    char text[128] = "?";
    if (FILE* file = std::fopen("/proc/loadavg", "r"))
    {
        double a = 0, b = 0, c = 0;
        if (std::fscanf(file, "%lf %lf %lf", &a, &b, &c) == 3)
            std::snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
        std::fclose(file);
    }
    return text;
}

// Runs argv as a child (standard output and error to /dev/null) and collects the moments it
// reports, by name. With until set, the child is sent SIGTERM once that moment has come (a
// program that would otherwise wait for its user) and its end is awaited. ok: the child started
// and, unless it was stopped so, ended with status 0.
inline std::map<std::string, MOMENT> run_timed(const std::vector<std::string>& arguments,
                                               const char* until, bool& ok)
{
    std::map<std::string, MOMENT> moments;
    ok = false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return moments;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).compare(0, 19, "VELK_FIRST_PAGE_FD=") != 0)
            environment.push_back(*entry);
    environment.push_back("VELK_FIRST_PAGE_FD=" + std::to_string(MOMENT_FD));
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], MOMENT_FD);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double start = monotonic_ms();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        return moments;
    }
    std::string text;
    bool stopped = false;
    for (;;)
    {
        // A child that never reports is stopped after a minute rather than waited for forever.
        pollfd watch = {fds[0], POLLIN, 0};
        if (poll(&watch, 1, 60000) <= 0)
        {
            kill(pid, SIGKILL);
            break;
        }
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        if (until && !stopped && text.find(std::string(until) + " ") != std::string::npos &&
            text.back() == '\n')
        {
            kill(pid, SIGTERM);
            stopped = true;
        }
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return moments;
    ok = WIFEXITED(status) &&
         (WEXITSTATUS(status) == 0 || (stopped && WEXITSTATUS(status) == 128 + SIGTERM));
    std::istringstream lines(text);
    std::string name;
    double at = 0, cpu = 0;
    while (lines >> name >> at >> cpu)
        if (moments.find(name) == moments.end())
            moments[name] = MOMENT{at - start, cpu};
    return moments;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the start-up rows run: the installer's own hooks in a benchmark program (started with
// hooks_child; its splash is reported as "splash", its first page as "first-page"), the demo's
// installer executable with its payload (empty: not built), and the bare SDL anchor. The hooks
// child also reports "page-shown" when the first page's fade-in is done.
struct START_UP_PROGRAMS
{
    std::vector<std::string> hooks_child;
    std::string demo_installer;
    std::vector<std::string> anchor;
};

// Runs each program runs times, interleaved so that a busy machine disturbs them alike, and prints
// the medians from exec: the splash, the wizard's first page, the anchor's one frame, and the
// ratios of the first page to the anchor.
inline void print_start_up(const START_UP_PROGRAMS& programs, int runs)
{
    struct SERIES
    {
        std::vector<double> wall, cpu;
        void add(const MOMENT& moment)
        {
            if (moment.ms < 0)
                return;
            wall.push_back(moment.ms);
            cpu.push_back(moment.cpu_ms);
        }
    } splash, page, shown, demo_page, anchor;
    const std::string load_before = load_average();
    for (int i = 0; i < runs; ++i)
    {
        bool ok = false;
        auto moments = run_timed(programs.anchor, nullptr, ok);
        if (ok)
            anchor.add(moments["first-page"]);
        moments = run_timed(programs.hooks_child, nullptr, ok);
        if (ok)
        {
            splash.add(moments["splash"]);
            page.add(moments["first-page"]);
            shown.add(moments["page-shown"]);
        }
        if (!programs.demo_installer.empty())
        {
            moments = run_timed({programs.demo_installer}, "first-page", ok);
            if (ok)
                demo_page.add(moments["first-page"]);
        }
    }
    std::printf("\nStart-up from exec (median of %d runs, interleaved; load average %s before, "
                "%s after):\n",
                runs, load_before.c_str(), load_average().c_str());
    std::printf("  %-56s %9s %9s\n", "", "wall ms", "CPU ms");
    const auto row = [](const char* what, const SERIES& series) {
        if (series.wall.empty())
            std::printf("  %-56s %9s\n", what, "no figure");
        else
            std::printf("  %-56s %9.1f %9.1f\n", what, median(series.wall), median(series.cpu));
    };
    row("splash presented (the installer's hooks, -x package)", splash);
    row("wizard's first page, first frame (the same)", page);
    row("wizard's first page shown whole, its fade-in done", shown);
    if (!programs.demo_installer.empty())
        row("wizard's first page, first frame (demo installer)", demo_page);
    row("anchor: bare SDL program, one window, one frame", anchor);
    const auto ratio = [&](const char* what, const SERIES& series) {
        if (series.wall.empty() || anchor.wall.empty())
            return;
        std::printf("  %-56s %8.2fx %8.2fx (target 1.5x)\n", what,
                    median(series.wall) / median(anchor.wall),
                    median(series.cpu) / median(anchor.cpu));
    };
    ratio("first page / anchor (the installer's hooks)", page);
    if (!programs.demo_installer.empty())
        ratio("first page / anchor (demo installer)", demo_page);
}

} // namespace bench_start_up

#endif
