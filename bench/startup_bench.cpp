// Start-up of the installer, timed from exec: the real hooks load the demo's installer.pkg
// (copied beside this program as data/installer.pkg), open the window and run the wizard's first
// frame. The splash is taken from SDL's presentation call, which this program wraps (its first
// presentation is the start splash); the wizard's first page from the line the installer writes
// when it has presented it (VELK_FIRST_PAGE_FD). Beside it the demo's installer executable with
// its payload, and the anchor: a bare SDL program opening a window of the same size and presenting
// one frame. Each run is a fresh child process; the medians and ratios are printed.
#include "bench_start_up.h"

#include "../demo/demo_product.h"

#include "os_services.h"
#include "velk_main.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

namespace {

const char* presenting = nullptr; // the moment to report at the next presentation

// The run ends after the installer's first frame, which holds the first page's whole fade-in;
// its end is reported as "page-shown".
INT_U8 first_frame()
{
    app_main();
    write_timing_line("VELK_FIRST_PAGE_FD", "page-shown");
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
        write_timing_line("VELK_FIRST_PAGE_FD", presenting);
        presenting = nullptr;
    }
    return result;
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--installer") == 0)
    {
        presenting = "splash";
        char* child_argv[] = {argv[0], nullptr};
        const VELK_APP_HOOKS hooks = {app_construct, first_frame, app_destruct};
        return velk_run(1, child_argv, hooks);
    }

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
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = 0;

    bench_start_up::START_UP_PROGRAMS programs;
    programs.hooks_child = {self, "--installer"};
    programs.demo_installer = VELK_DEMO_INSTALLER;
    programs.anchor = {VELK_SDL_ANCHOR, std::to_string(DEMO_WINDOW_WIDTH),
                       std::to_string(DEMO_WINDOW_HEIGHT)};
    bench_start_up::print_start_up(programs, 7);

    char* remove_argv[] = {const_cast<char*>("rm"), const_cast<char*>("-rf"), scratch, nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "rm", nullptr, nullptr, remove_argv, environ) == 0)
        waitpid(pid, nullptr, 0);
    return 0;
}
