// Start-up of the installer to its first presented frame: the real hooks load the demo's
// installer.pkg (copied beside this program as data/installer.pkg), open the window and run
// its first frame; the moment the first pixels reach the window is taken from SDL's
// presentation call, which this program wraps. The anchor is SDL alone opening a window of
// the same size and presenting it once. Each measurement runs in a fresh child process; the
// medians are printed with their ratio.
#include <SDL.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "velk_main.h"

extern char** environ;

namespace {

using CLOCK = std::chrono::steady_clock;
CLOCK::time_point started;
const char* presenting = nullptr; // the name to report at the first presentation

void report_ms(const char* what)
{
    double ms = std::chrono::duration<double, std::milli>(CLOCK::now() - started).count();
    printf("%s %.3f\n", what, ms);
    fflush(stdout);
}

// The run ends after the installer's first frame.
INT_U8 first_frame()
{
    app_main();
    return 0;
}

} // namespace

// Every presentation of the back buffer passes through here on its way to SDL.
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    typedef int (*REAL)(SDL_Window*, const SDL_Rect*, int);
    static REAL real = reinterpret_cast<REAL>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
    int result = real ? real(window, rects, count) : -1;
    if (presenting)
    {
        report_ms(presenting);
        presenting = nullptr;
    }
    return result;
}

namespace {

int run_installer_child(int argc, char** argv)
{
    started = CLOCK::now();
    presenting = "installer";
    const VELK_APP_HOOKS hooks = {app_construct, first_frame, app_destruct};
    return velk_run(argc, argv, hooks);
}

int run_anchor_child()
{
    started = CLOCK::now();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface)
        return 1;
    SDL_FillRect(surface, nullptr, 0xFF336699u);
    presenting = "anchor";
    SDL_Rect whole = {0, 0, 800, 600};
    SDL_UpdateWindowSurfaceRects(window, &whole, 1);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Runs this program again with the mode and returns the milliseconds it printed, or -1.
double measure(const char* self, const char* mode)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    char* child_argv[] = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
    pid_t pid;
    int spawned = posix_spawn(&pid, self, &actions, nullptr, child_argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    size_t at = output.find(mode + 2); // "--installer" prints "installer ..."
    return at == std::string::npos ? -1 : atof(output.c_str() + at + strlen(mode + 2));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--installer") == 0)
    {
        char* child_argv[] = {argv[0], nullptr};
        return run_installer_child(1, child_argv);
    }
    if (argc > 1 && strcmp(argv[1], "--anchor") == 0)
        return run_anchor_child();

    // A private HOME and temporary folder for the children; a dummy display without one.
    char scratch[] = "/tmp/velk-startup-XXXXXX";
    if (!mkdtemp(scratch))
        return 1;
    setenv("HOME", scratch, 1);
    setenv("XDG_DATA_HOME", (std::string(scratch) + "/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(scratch) + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (std::string(scratch) + "/state").c_str(), 1);
    setenv("TMPDIR", scratch, 1);
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("VELK_HEADLESS", "1", 1);
    }

    const int runs = 7;
    std::vector<double> installer, anchor;
    for (int i = 0; i < runs; i++)
    {
        double a = measure(argv[0], "--anchor");
        double b = measure(argv[0], "--installer");
        if (a >= 0)
            anchor.push_back(a);
        if (b >= 0)
            installer.push_back(b);
    }
    char* remove_argv[] = {const_cast<char*>("rm"), const_cast<char*>("-rf"), scratch, nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "rm", nullptr, nullptr, remove_argv, environ) == 0)
        waitpid(pid, nullptr, 0);

    if (installer.empty() || anchor.empty())
    {
        fprintf(stderr,
                "start-up could not be measured (is data/installer.pkg beside this program?)\n");
        return 1;
    }
    double i = median(installer), a = median(anchor);
    printf("Start-up to the first presented frame (median of %d runs):\n", runs);
    printf("  installer with the demo package  %8.2f ms  (target under 150 ms)\n", i);
    printf("  SDL window alone (anchor)        %8.2f ms\n", a);
    printf("  ratio                            %8.2fx\n", a > 0 ? i / a : 0.0);
    return 0;
}
