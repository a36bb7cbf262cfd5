// What a user waits for, timed from outside as whole processes. The installer runs as a child
// process (this program started again with "--install"): the host's frame loop, the start hook
// loading a package that nothing preloaded, the wizard clicked through page by page with injected
// pointer clicks as a user would, the engine copying the files as many a frame as fit its share of
// it, the log and the exit.
// Two packages: 10,000 small files (1-4 KB in 100 folders) and one 200 MB file. The anchors are
// `tar -xf` and `cp -r` of the same files, each a child process too. Wall time (median of five
// runs) and the child's peak memory (ru_maxrss from wait4) are printed as ratios.
// Then the start, from exec (bench_start_up.h): the splash and the wizard's first page of the
// installer's hooks and of the demo's installer executable, CPU and wall time, against a bare SDL
// program opening a window of the same size and presenting one frame; the file-system look-ups
// made before the first page, counted by name under `strace -f` when strace is installed; and how
// often an idle wizard wakes. The clicks wait for the double-click rule of the buttons (a press
// within a double-click interval of one made before its page was shown is ignored): that time
// stands for a user reading the page and is reported apart from the installer's own time.
#include "bench_start_up.h"
#include "bench_tar.h"

#include "../demo/demo_artwork.h"
#include "../demo/demo_product.h"
#include "../installer/app_hooks.h"
#include "../installer/database.h"
#include "../installer/install_dialog.h"
#include "../installer/main_page.h"
#include "package_builder.h"
#include "wizard_controls.h"

#include "font.h"
#include "input.h"
#include "os_services.h"
#include "velk_main.h"
#include "window.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_grid.h"
#include "wm_style_set.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <sstream>

using namespace bench_tar;

namespace {

const int SMALL_COUNT = 10000;
const int FOLDER_COUNT = 100;
const size_t LARGE_SIZE = 200u * 1024 * 1024;
const int RUNS = 5;

using CLOCK = std::chrono::steady_clock;

std::string pattern(size_t size, unsigned seed)
{
    std::string bytes(size, 0);
    unsigned state = seed * 2654435761u + 7;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 16);
    }
    return bytes;
}

size_t small_size(int i)
{
    return 1024 + size_t(i * 37) % 3072;
}

std::string folder_name(int f)
{
    char name[16];
    std::snprintf(name, sizeof name, "d%02d", f);
    return name;
}

// The package lists the files folder by folder, as the package builder's add_tree writes them
// and as tar's archive of the tree holds them: both install the same files in the same order.
std::string small_folder(int i)
{
    return folder_name(i / (SMALL_COUNT / FOLDER_COUNT));
}

std::string small_leaf(int i)
{
    char name[24];
    std::snprintf(name, sizeof name, "f%05d.dat", i);
    return name;
}

// ---- The child: the installer clicked through ------------------------------------------------

// Pointer clicks injected between frames, driven by the page the wizard shows. A click is made
// as soon as the page would take it: the page has been drawn once, and the pointer's last press
// lies a double-click interval back, since a button ignores the second click of a double click
// begun before its page was shown (a user reading the page never meets that rule; the time the
// driver holds a click back for it is counted as `held` and reported apart).
struct DRIVER
{
    INT_S32 state = -1;
    int settled = 0;      // frames since the state last changed
    int click_phase = 0;  // 0 none, 1 pressed, 2 released
    int step = 0;         // what has been done on the current page
    bool holding = false; // waiting for the double-click interval to pass
    CLOCK::time_point hold_start;
    double held_ms = 0;
    INT_U32 page_shown_ms = 0; // when the current page was first seen
    CLOCK::time_point install_start;
    bool installing = false;
} driver;

const char* presenting = nullptr;

// Whether a press now would be taken as a click of its own.
bool press_would_count()
{
    return INT_S32(MOUSE::last_double_click_time - driver.page_shown_ms) >= 0 ||
           INT_U32(get_ms_count() - MOUSE::last_double_click_time) >= MOUSE::left_click_double_rate;
}

void press_at(WM_SCREEN_OBJECT* object)
{
    MOUSE::x = (INT_S16)(object->x + object->width / 2);
    MOUSE::y = (INT_S16)(object->y + object->height / 2);
    MOUSE::process_mouse_button(1, 1);
    MOUSE::buttons = 1;
    driver.click_phase = 1;
    // A user's press is an event that ends the frame loop's idle wait at once.
    events_something_done = 1;
}

// Hover first, as a user's pointer does, then press on a later frame once a press would count.
bool aim_at(WM_SCREEN_OBJECT* object)
{
    if (!object)
        return false;
    const INT_S16 x = (INT_S16)(object->x + object->width / 2),
                  y = (INT_S16)(object->y + object->height / 2);
    if (MOUSE::x != x || MOUSE::y != y)
    {
        MOUSE::x = x;
        MOUSE::y = y;
        events_something_done = 1;
        return true;
    }
    if (!press_would_count())
    {
        if (!driver.holding)
        {
            driver.holding = true;
            driver.hold_start = CLOCK::now();
        }
        return true;
    }
    if (driver.holding)
    {
        driver.holding = false;
        driver.held_ms +=
            std::chrono::duration<double, std::milli>(CLOCK::now() - driver.hold_start).count();
    }
    press_at(object);
    return true;
}

bool aim_at(WM_BUTTON* button)
{
    return button && button->enabled && aim_at(static_cast<WM_SCREEN_OBJECT*>(button));
}

INT_U8 driven_frame()
{
    const INT_U8 going_on = app_main();
    if (!going_on)
    {
        std::printf("held %.3f\n", driver.held_ms);
        std::fflush(stdout);
    }
    if (driver.click_phase == 1)
    {
        MOUSE::process_mouse_button(1, 0);
        MOUSE::buttons = 0;
        driver.click_phase = 0;
        events_something_done = 1;
        ++driver.step;
        return going_on;
    }
    INSTALL_DIALOG* wizard = main_screen_dialog();
    if (db.state != driver.state)
    {
        driver.state = db.state;
        driver.page_shown_ms = get_ms_count();
        driver.settled = 0;
        driver.step = 0;
    }
    // One frame to show the page.
    if (++driver.settled < 2 || !wizard)
        return going_on;
    WM_BUTTON* forward = wizard->forward_button;
    switch (db.state)
    {
    case INSTALLER_STATE_SELECT_LANGUAGE:
    case INSTALLER_STATE_INSTALL_TYPE:
        if (driver.step == 0 && INSTALL_DIALOG::grid)
            aim_at(INSTALL_DIALOG::grid->get_object(0, 0));
        else if (driver.step > 0 && db.state == INSTALLER_STATE_INSTALL_TYPE)
            aim_at(forward);
        break;
    case INSTALLER_STATE_SELECT_OPTIONS:
    {
        // Install into the private data folder, not the system-wide one: the box is clicked
        // until it is clear. A run that cannot find it installs nothing.
        if (db.use_system_paths)
        {
            WM_CHECK_BOX* box = velk_test::system_paths_box();
            if (box == nullptr)
            {
                std::fprintf(stderr, "the \"install for all users\" box was not found: nothing is "
                                     "installed into the system-wide folder\n");
                return 0;
            }
            aim_at(box->box);
        }
        else if (aim_at(forward))
        {
            if (driver.click_phase == 1)
            {
                driver.install_start = CLOCK::now();
                driver.installing = true;
            }
        }
        break;
    }
    case INSTALLER_STATE_INSTALLING:
        if (forward && forward->enabled && driver.installing)
        {
            const double ms =
                std::chrono::duration<double, std::milli>(CLOCK::now() - driver.install_start)
                    .count();
            std::printf("installing %.3f\n", ms);
            std::fflush(stdout);
            driver.installing = false;
        }
        aim_at(forward);
        break;
    default: aim_at(forward); break;
    }
    return going_on;
}

int run_install_child(const char* package_dir)
{
    std::string xml = std::string(package_dir) + "/installer.xml";
    char program[] = "installer", option[] = "-x";
    char* argv[] = {program, option, &xml[0], nullptr};
    const VELK_APP_HOOKS hooks = {app_construct, driven_frame, app_destruct};
    return velk_run(3, argv, hooks);
}

// ---- The child: an idle wizard ---------------------------------------------------------------

// The first page left alone for a few seconds: the process should wake no more often than the
// frame loop's idle wait asks (get_max_idle_ms), counted as voluntary context switches (each
// sleep that ends is one) and frames.
const double IDLE_SECONDS = 3;
long idle_frames = -1;
CLOCK::time_point idle_start;
long idle_switches = 0, idle_thread_switches = 0;

long voluntary_switches(int who = RUSAGE_SELF)
{
    struct rusage usage;
    getrusage(who, &usage);
    return usage.ru_nvcsw;
}

INT_U8 idle_frame()
{
    const INT_U8 going_on = app_main();
    if (!main_screen_dialog())
        return going_on;
    if (idle_frames < 0)
    {
        // The page is up; the next frames have nothing to draw.
        idle_frames = 0;
        idle_start = CLOCK::now();
        idle_switches = voluntary_switches();
        idle_thread_switches = voluntary_switches(RUSAGE_THREAD);
        return going_on;
    }
    ++idle_frames;
    const double seconds = std::chrono::duration<double>(CLOCK::now() - idle_start).count();
    if (seconds < IDLE_SECONDS)
        return going_on;
    std::printf("idle %.3f %ld %ld %ld %u\n", seconds, idle_frames,
                voluntary_switches() - idle_switches,
                voluntary_switches(RUSAGE_THREAD) - idle_thread_switches, get_max_idle_ms());
    std::fflush(stdout);
    return 0;
}

int run_idle_child(const char* package_dir)
{
    std::string xml = std::string(package_dir) + "/installer.xml";
    char program[] = "installer", option[] = "-x";
    char* argv[] = {program, option, &xml[0], nullptr};
    const VELK_APP_HOOKS hooks = {app_construct, idle_frame, app_destruct};
    return velk_run(3, argv, hooks);
}

// ---- The child: the start to the first frame -------------------------------------------------

// The wizard's first frame, then the end. Its first presentation is the start splash, reported
// as "splash"; the installer itself reports the first page (VELK_FIRST_PAGE_FD), whose fade-in
// the first frame holds: its end is reported as "page-shown".
INT_U8 first_frame()
{
    app_main();
    write_timing_line("VELK_FIRST_PAGE_FD", "page-shown");
    return 0;
}

int run_first_frame_child(const char* package_dir)
{
    presenting = "splash";
    std::string xml = std::string(package_dir) + "/installer.xml";
    char program[] = "installer", option[] = "-x";
    char* argv[] = {program, option, &xml[0], nullptr};
    const VELK_APP_HOOKS hooks = {app_construct, first_frame, app_destruct};
    return velk_run(3, argv, hooks);
}

} // namespace

// Every presentation of the back buffer passes through here on its way to SDL; the first one of
// a start-up child is reported to the parent as the splash's moment.
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    typedef int (*REAL)(SDL_Window*, const SDL_Rect*, int);
    static REAL real = reinterpret_cast<REAL>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
    const int result = real ? real(window, rects, count) : -1;
    if (presenting)
    {
        write_timing_line("VELK_FIRST_PAGE_FD", presenting);
        presenting = nullptr;
    }
    return result;
}

namespace {

// ---- The parent ------------------------------------------------------------------------------

std::string root, self;

struct RUN
{
    bool ok = false;
    double wall_ms = 0;
    double max_rss_mb = 0;
    std::string output;
};

// Runs argv as a child with the environment and working folder of this process; its standard
// output is captured, its peak memory taken from wait4.
RUN run_child(const std::vector<std::string>& arguments, bool quiet_errors = false)
{
    RUN run;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    if (quiet_errors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const CLOCK::time_point start = CLOCK::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    struct rusage usage;
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wall_ms = std::chrono::duration<double, std::milli>(CLOCK::now() - start).count();
    run.max_rss_mb = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The figure after `key ` in a child's output, or -1.
double figure(const std::string& output, const std::string& key, int index = 0)
{
    const size_t at = output.find(key + " ");
    if (at == std::string::npos)
        return -1;
    std::istringstream in(output.substr(at + key.size() + 1));
    double value = -1;
    for (int i = 0; i <= index; ++i)
        if (!(in >> value))
            return -1;
    return value;
}

// The demo's package with its drawn skin, its installations' files replaced by `files`.
bool build_package(const std::string& dir, const std::vector<PACKAGE_BUILDER::FILE_ENTRY>& files)
{
    mkdir(dir.c_str(), 0700);
    FOLDER out = folder_at(dir);
    FOLDER skin(out);
    if (!skin.move_down("skin", 1) || !write_demo_skin(skin))
        return false;
    FOLDER::add_custom_path("$DEMOSKIN", skin);
    PACKAGE_BUILDER builder;
    std::string error;
    if (!describe_demo_product(builder, std::string(VELK_SOURCE_DIR) + "/demo", error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // The full installation holds the files; the demo's minimal one holds none.
    for (PACKAGE_BUILDER::INSTALLATION_ENTRY& installation : builder.installations)
    {
        installation.files.clear();
        installation.shortcuts.clear();
    }
    if (!builder.installations.empty())
        builder.installations[0].files = files;
    // The fonts travel in the package, as in the demo's own.
    FOLDER fonts;
    if (fonts.set("$FONTDATA"))
        for (INT_S8 slot = 0; slot < IMAGE_FONT_BUILTIN_COUNT; ++slot)
        {
            const char* file = IMAGE::get_font_info_filename(slot);
            if (file && *file && fonts.file_exists(file))
                builder.add_font(slot, fonts, file);
        }
    const auto describe = builder.customise;
    builder.customise = [describe](DATABASE& model) {
        describe(model);
        WM_STYLE_SET::cache_flags = 1;
        model.read_in_skin("$DEMOSKIN");
        draw_demo_background(model.background_image, DEMO_WINDOW_WIDTH, DEMO_WINDOW_HEIGHT);
    };
    return builder.write(out, "installer.pkg");
}

bool make_root()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velk-process-bench-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        return false;
    root = tmpl;
    return true;
}

bool set_up_environment()
{
    // The children's private HOME, data and temporary folders, inside the scratch folder.
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/home/state").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (root + "/home/Desktop").c_str(), 1);
    mkdir((root + "/home").c_str(), 0700);
    mkdir((root + "/tmp").c_str(), 0700);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("VELK_HEADLESS", "1", 1);
    }
    return true;
}

bool set_up()
{
    if (!set_up_environment())
        return false;
    std::vector<PACKAGE_BUILDER::FILE_ENTRY> small_files, large_files;
    mkdir((root + "/small").c_str(), 0700);
    for (int f = 0; f < FOLDER_COUNT; ++f)
        mkdir((root + "/small/" + folder_name(f)).c_str(), 0700);
    for (int i = 0; i < SMALL_COUNT; ++i)
    {
        PACKAGE_BUILDER::FILE_ENTRY file;
        file.dest_path = small_folder(i);
        file.dest_name = small_leaf(i);
        file.contents = pattern(small_size(i), unsigned(i));
        if (!write_bytes(root + "/small/" + file.dest_path + "/" + file.dest_name, file.contents))
            return false;
        small_files.push_back(file);
    }
    mkdir((root + "/large").c_str(), 0700);
    {
        PACKAGE_BUILDER::FILE_ENTRY file;
        file.dest_path = "";
        file.dest_name = "big.dat";
        file.contents = pattern(LARGE_SIZE, 99);
        if (!write_bytes(root + "/large/big.dat", file.contents))
            return false;
        large_files.push_back(std::move(file));
    }
    if (!build_package(root + "/small-package", small_files) ||
        !build_package(root + "/large-package", large_files) ||
        !build_package(root + "/demo-package", {}))
        return false;
    large_files.clear();
    return run_tar({"-cf", root + "/small.tar", "-C", root + "/small", "."}) &&
           run_tar({"-cf", root + "/large.tar", "-C", root + "/large", "."});
}

struct FIGURES
{
    std::vector<double> wall, rss, installing, held, own;
};

// Five runs of each way of putting the files in place, interleaved so that a busy machine
// disturbs them alike. `what` names what the lines report.
void compare(const char* what, const std::string& package, const std::string& tree,
             const std::string& archive)
{
    std::map<std::string, FIGURES> figures;
    const std::string out = root + "/out";
    for (int i = 0; i < RUNS; ++i)
    {
        const struct
        {
            const char* name;
            std::vector<std::string> argv;
        } ways[] = {
            {"installer", {self, "--install", root + "/" + package}},
            {"wizard alone", {self, "--install", root + "/demo-package"}},
            {"tar -xf", {"tar", "-xf", root + "/" + archive, "-C", out}},
            {"cp -r", {"cp", "-r", root + "/" + tree, out + "/copy"}},
        };
        for (const auto& way : ways)
        {
            fresh_folder(out);
            setenv("XDG_DATA_HOME", out.c_str(), 1);
            const RUN run = run_child(way.argv);
            if (!run.ok)
            {
                std::printf("%s: %s failed\n%s", what, way.name, run.output.c_str());
                continue;
            }
            FIGURES& f = figures[way.name];
            f.wall.push_back(run.wall_ms);
            f.rss.push_back(run.max_rss_mb);
            const double installing = figure(run.output, "installing");
            if (installing >= 0)
                f.installing.push_back(installing);
            const double held = figure(run.output, "held");
            f.held.push_back(held >= 0 ? held : 0);
            f.own.push_back(run.wall_ms - (held >= 0 ? held : 0));
        }
    }
    remove_tree(out);
    std::printf("\n%s (median of %d runs, whole processes):\n", what, RUNS);
    for (const char* name : {"installer", "wizard alone", "tar -xf", "cp -r"})
    {
        const FIGURES& f = figures[name];
        std::printf("  %-12s %9.1f ms  peak memory %7.1f MB", name, median(f.wall), median(f.rss));
        if (!f.installing.empty())
            std::printf("\n  %-12s %9.1f ms  with clicks held back %.1f ms for the double-click "
                        "rule; Install click to Finish enabled %.1f ms",
                        "", median(f.own), median(f.held), median(f.installing));
        std::printf("\n");
    }
    // The installer's own time: the whole process without the time the clicks were held back.
    const double ours = median(figures["installer"].own);
    for (const char* anchor : {"tar -xf", "cp -r"})
    {
        const double theirs = median(figures[anchor].wall);
        const double memory = median(figures[anchor].rss);
        if (ours > 0 && theirs > 0)
            std::printf("  installer (without held clicks) / %-7s wall %.2fx, peak memory %.2fx\n",
                        anchor, ours / theirs, median(figures["installer"].rss) / memory);
    }
    // The same clicks through the same pages with no files to install: what is left is the cost
    // of the files themselves.
    const double wizard = median(figures["wizard alone"].own),
                 tar = median(figures["tar -xf"].wall);
    if (ours > 0 && wizard > 0 && tar > 0)
        std::printf("  installer minus the wizard alone: %.1f ms, %.2fx tar -xf\n", ours - wizard,
                    (ours - wizard) / tar);
}

// System calls that look a name up in the file system.
const char* const lookup_calls[] = {"stat",      "lstat",      "newfstatat", "statx",    "access",
                                    "faccessat", "faccessat2", "open",       "openat",   "openat2",
                                    "readlink",  "readlinkat", "mkdir",      "mkdirat",  "unlink",
                                    "unlinkat",  "rename",     "renameat",   "renameat2"};

// Look-ups and failed look-ups of a child run under strace: every call of the list above that
// names a path (a status call on an open descriptor, with an empty path, looks nothing up).
// False without strace.
bool count_lookups(const std::vector<std::string>& child, long& calls, long& failures)
{
    const std::string trace = root + "/strace.txt";
    std::string list;
    for (const char* c : lookup_calls)
        list += std::string(list.empty() ? "" : ",") + c;
    std::vector<std::string> argv{"strace", "-f", "-qq", "-e", "trace=" + list, "-o", trace};
    argv.insert(argv.end(), child.begin(), child.end());
    if (!run_child(argv, true).ok)
        return false;
    FILE* file = std::fopen(trace.c_str(), "r");
    if (!file)
        return false;
    calls = failures = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, file))
    {
        // "PID call(arguments) = result"; an unfinished call is counted where it resumes.
        const std::string text = line;
        if (text.find("resumed>") != std::string::npos || text.find('(') == std::string::npos)
            continue;
        if (text.find("\"\", ") != std::string::npos &&
            text.find("AT_EMPTY_PATH") != std::string::npos)
            continue;
        ++calls;
        if (text.find(" = -1 ") != std::string::npos)
            ++failures;
    }
    std::fclose(file);
    return true;
}

void start_up()
{
    const std::string package = root + "/demo-package";
    bench_start_up::START_UP_PROGRAMS programs;
    programs.hooks_child = {self, "--first-frame", package};
    programs.demo_installer = VELK_DEMO_INSTALLER;
    programs.anchor = {VELK_SDL_ANCHOR, std::to_string(DEMO_WINDOW_WIDTH),
                       std::to_string(DEMO_WINDOW_HEIGHT)};
    bench_start_up::print_start_up(programs, RUNS);
    // An idle wizard: wake-ups (voluntary context switches) over a few idle seconds, against
    // the frames the idle wait asks for.
    {
        const RUN idle = run_child({self, "--idle", package});
        const double seconds = figure(idle.output, "idle"), frames = figure(idle.output, "idle", 1),
                     process = figure(idle.output, "idle", 2),
                     thread = figure(idle.output, "idle", 3), wait = figure(idle.output, "idle", 4);
        if (seconds > 0 && wait > 0)
            std::printf("  idle wizard over %.1f s: %.1f frames/s, %.1f wake-ups/s (main thread "
                        "%.1f/s); the idle wait of %.0f ms asks for at most %.1f/s\n",
                        seconds, frames / seconds, process / seconds, thread / seconds, wait,
                        1000.0 / wait);
    }
    long calls = 0, failures = 0, anchor_calls = 0, anchor_failures = 0;
    if (count_lookups({self, "--first-frame", package}, calls, failures) &&
        count_lookups(programs.anchor, anchor_calls, anchor_failures))
        std::printf("  file-system look-ups by name to the first frame (strace -f, whole child): "
                    "installer %ld (%ld failed), SDL alone %ld (%ld failed); target under 200\n",
                    calls, failures, anchor_calls, anchor_failures);
    else
        std::printf("  file-system look-ups not counted (strace is not installed)\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--install") == 0)
        return run_install_child(argv[2]);
    if (argc > 2 && std::strcmp(argv[1], "--idle") == 0)
        return run_idle_child(argv[2]);
    if (argc > 2 && std::strcmp(argv[1], "--first-frame") == 0)
        return run_first_frame_child(argv[2]);

    // "--prepare DIR": only the files, packages and archives, left in DIR for profiling one run
    // by hand ("--install DIR/small-package" with HOME, TMPDIR and XDG_DATA_HOME set as
    // set_up_environment sets them).
    if (argc > 2 && std::strcmp(argv[1], "--prepare") == 0)
    {
        root = argv[2];
        mkdir(root.c_str(), 0700);
        return set_up() ? 0 : 1;
    }
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return 1;
    self.assign(path, size_t(length));
    if (!make_root())
        return 1;
    // The files and packages are made in a child of their own: a spawned child's peak memory
    // starts from its parent's, so this process stays small.
    const pid_t maker = fork();
    if (maker == 0)
        _exit(set_up() ? 0 : 1);
    int made = 0;
    if (maker < 0 || waitpid(maker, &made, 0) != maker || !WIFEXITED(made) ||
        WEXITSTATUS(made) != 0 || !set_up_environment())
    {
        std::fprintf(stderr, "set-up failed\n");
        if (!root.empty())
            remove_tree(root);
        return 1;
    }
    // "--start-up-only": the start and idle figures alone.
    const bool start_up_only = argc > 1 && std::strcmp(argv[1], "--start-up-only") == 0;
    if (!start_up_only)
    {
        compare("10,000 small files (1-4 KB, 100 folders); target 1.3x tar, under 25 MB",
                "small-package", "small", "small.tar");
        compare("one 200 MB file; target 1.1x tar", "large-package", "large", "large.tar");
    }
    start_up();
    remove_tree(root);
    FOLDER::remove_temp_folder();
    return 0;
}
