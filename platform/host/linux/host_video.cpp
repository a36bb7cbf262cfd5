// Linux half of the window: an SDL window and our own ARGB8888 surface as the
// back buffer, copied rectangle by rectangle onto the window's surface.
#include "host_video.h"
#include "host_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

static int video_state = 0; // 0 not tried, 1 running, -1 cannot start
static SDL_Window* window = nullptr;
static SDL_Surface* back_surface = nullptr;
static void* back_pixels = nullptr;  // back_surface's pixels, which SDL does not own
static bool frame_hints_due = false; // the window's surface may replace the X window

static bool env_set(const char* name)
{
    const char* value = getenv(name);
    return value && *value;
}

static bool env_is(const char* name, const char* value)
{
    const char* v = getenv(name);
    return v && strcmp(v, value) == 0;
}

// Why no window can be shown, for the user (UTF-8); empty until a start has failed for want of a
// display.
static std::string display_problem;

// The display a variable names, quoted with the variable's name, for the message.
static std::string named_display(const char* variable)
{
    const char* value = getenv(variable);
    return std::string("\"") + (value ? value : "") + "\" (" + variable + ")";
}

// Drivers that show nothing anyone could see. SDL settles for one of them when no display
// answers, and the program would run on unseen; only the dummy driver chosen on purpose (tests,
// CI) is allowed, since then running without a window is what was asked for.
static bool is_invisible_driver(const char* driver)
{
    static const char* const invisible[] = {"offscreen", "dummy", "evdev"};
    for (const char* name : invisible)
        if (driver && SDL_strcasecmp(driver, name) == 0)
            return true;
    return false;
}

static bool dummy_chosen()
{
    return env_is("VELK_HEADLESS", "1") || env_is("SDL_VIDEODRIVER", "dummy");
}

// The display is known to be there only once SDL has connected to it: a variable that names no
// server (a stale DISPLAY, a Wayland socket that is gone) is no display.
bool host_display_reachable()
{
    return host_video_start();
}

const char* host_display_problem()
{
    return display_problem.c_str();
}

// A display that takes the connection and never answers (a server that hangs, a remote host
// that drops the packets) holds the X library's open for minutes: the open gets this long, and
// then the run ends saying which display did not answer.
static const int DISPLAY_OPEN_LIMIT_MS = 8000;

static void (*display_timeout_handler)(const char* problem) = nullptr;

void host_set_display_timeout_handler(void (*handler)(const char* problem))
{
    display_timeout_handler = handler;
}

// Watches one open of the display from another thread: when the open has not returned within
// DISPLAY_OPEN_LIMIT_MS, the run ends through the handler, since the open itself cannot be called
// off. A stop request (SIGINT, SIGTERM, SIGHUP) during the wait ends the run too, with the
// shell's status for that signal; nothing has been made by then.
class DISPLAY_OPEN_WATCH
{
public:
    explicit DISPLAY_OPEN_WATCH(std::string problem_text)
        : problem(std::move(problem_text)), watcher([this] { watch(); })
    {
    }
    ~DISPLAY_OPEN_WATCH()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
        watcher.join();
    }

private:
    void watch()
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(DISPLAY_OPEN_LIMIT_MS);
        std::unique_lock<std::mutex> lock(mutex);
        while (!done)
        {
            if (host_termination_requested())
                _exit(128 + host_termination_signal());
            if (std::chrono::steady_clock::now() >= end)
            {
                if (display_timeout_handler)
                    display_timeout_handler(problem.c_str());
                fprintf(stderr, "%s\n", problem.c_str());
                _exit(1);
            }
            changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    const std::string problem;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread watcher; // last: it starts once the rest is there
};

bool host_video_start()
{
    if (video_state != 0)
        return video_state > 0;
    const bool chosen_dummy = dummy_chosen();
    const bool x11 = env_set("DISPLAY"), wayland = env_set("WAYLAND_DISPLAY");
    if (!chosen_dummy && !x11 && !wayland)
    {
        display_problem.clear();
        video_state = -1;
        return false;
    }
    // Headless runs use the dummy driver, so windows and presentation still work.
    if (env_is("VELK_HEADLESS", "1"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    else if (!chosen_dummy)
    {
        // Only the drivers of the displays the session names are tried, in SDL's own order; a
        // driver chosen in the environment (SDL_VIDEODRIVER) still wins over this.
        std::string drivers = x11 ? "x11" : "";
        if (wayland)
            drivers += drivers.empty() ? "wayland" : ",wayland";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // The window's pixels go to the window system as they are (under X through shared memory).
    // Left to itself SDL would present them as a texture of a 3D renderer: with a software
    // renderer that starts a pool of threads which wake on their own while the wizard is idle,
    // and it loads the 3D libraries for nothing. The environment's setting still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string names;
    if (x11)
        names = "the display " + named_display("DISPLAY");
    if (wayland)
        names += (names.empty() ? "" : " and ") + std::string("the Wayland display ") +
                 named_display("WAYLAND_DISPLAY");
    const std::string problem = names + " cannot be opened";
    if (chosen_dummy)
        video_state = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
    else
    {
        DISPLAY_OPEN_WATCH watch(problem);
        video_state = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
    }
    if (video_state > 0 && !chosen_dummy && is_invisible_driver(SDL_GetCurrentVideoDriver()))
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_state = -1;
    }
    if (video_state < 0 && !chosen_dummy)
        display_problem = problem;
    return video_state > 0;
}

void host_video_stop()
{
    host_window_close();
    host_surface_destroy();
    if (video_state > 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_state = 0;
}

bool host_get_desktop_size(INT_S32& width, INT_S32& height)
{
    SDL_DisplayMode mode;
    if (!host_video_start() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    width = mode.w;
    height = mode.h;
    return true;
}

bool host_get_usable_area(INT_S32& x, INT_S32& y, INT_S32& width, INT_S32& height)
{
    SDL_Rect r;
    if (!host_video_start())
        return false;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return false;
        r.x = 0;
        r.y = 0;
        r.w = mode.w;
        r.h = mode.h;
    }
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
    return true;
}

// A window of fixed size offers no maximise button: SDL pins its size, yet window managers go by
// the Motif hints for the frame's buttons, so on X11 they name every function but resize and
// maximise. Xlib is reached through the library SDL itself loaded, so there is no link to it.
static void offer_no_maximise(SDL_Window* w)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib)
        return;
    typedef Atom (*INTERN_ATOM)(Display*, const char*, Bool);
    typedef int (*CHANGE_PROPERTY)(Display*, Window, Atom, Atom, int, int, const unsigned char*,
                                   int);
    typedef int (*FLUSH)(Display*);
    const auto intern = reinterpret_cast<INTERN_ATOM>(SDL_LoadFunction(xlib, "XInternAtom"));
    const auto change =
        reinterpret_cast<CHANGE_PROPERTY>(SDL_LoadFunction(xlib, "XChangeProperty"));
    const auto flush = reinterpret_cast<FLUSH>(SDL_LoadFunction(xlib, "XFlush"));
    if (intern && change && flush)
    {
        const long functions = 0x04 | 0x08 | 0x20;          // move, minimise, close
        const long decorations = 0x02 | 0x08 | 0x10 | 0x20; // border, title, menu, minimise button
        const long hints[5] = {0x1 | 0x2, functions, decorations, 0, 0};
        Display* display = info.info.x11.display;
        const Atom motif = intern(display, "_MOTIF_WM_HINTS", False);
        change(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
               reinterpret_cast<const unsigned char*>(hints), 5);
        flush(display);
    }
    SDL_UnloadObject(xlib);
#else
    (void)w;
#endif
}

bool host_window_open(const char* title_utf8, INT_S32 x, INT_S32 y, INT_S32 width, INT_S32 height,
                      INT_U8 borderless, INT_U8 fullscreen)
{
    if (!host_video_start())
        return false;
    host_window_close();
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    window = SDL_CreateWindow(title_utf8 ? title_utf8 : "", x, y, width, height, flags);
    frame_hints_due = window && !fullscreen && !borderless;
    return window != nullptr;
}

void host_window_close()
{
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
}

bool host_window_is_open()
{
    return window != nullptr;
}

void host_window_set_title(const char* title_utf8)
{
    if (window)
        SDL_SetWindowTitle(window, title_utf8 ? title_utf8 : "");
}

void host_window_raise()
{
    if (window)
        SDL_RaiseWindow(window);
}

void host_window_set_icon(const INT_U32* pixels, INT_S32 width, INT_S32 height,
                          INT_S32 pitch_pixels)
{
    if (!window || !pixels || width <= 0 || height <= 0)
        return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<INT_U32*>(pixels), width, height, 32,
                                           pitch_pixels * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

SDL_Window* host_get_sdl_window()
{
    return window;
}

void host_window_get_size(INT_S32& width, INT_S32& height)
{
    width = height = 0;
    if (window)
        SDL_GetWindowSize(window, &width, &height);
}

INT_U32* host_surface_create(INT_S32 width, INT_S32 height, INT_S32& pitch_pixels)
{
    host_surface_destroy();
    pitch_pixels = 0;
    if (width <= 0 || height <= 0)
        return nullptr;
    // The pixels are the library's own block (large pages for a screen's size), lent to SDL.
    const INT_S32 pitch = width * 4;
    back_pixels = host_allocate_pixels((size_t)pitch * (size_t)height, false);
    if (!back_pixels)
        return nullptr;
    // The back buffer is B, G, R, A in memory. A window whose pixels have that layout with the
    // fourth byte unused (the usual one) gets the back buffer in its own format, so that a
    // presentation copies rows instead of converting every pixel; any other window converts.
    const Uint32 format = window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888
                              ? SDL_PIXELFORMAT_RGB888
                              : SDL_PIXELFORMAT_ARGB8888;
    back_surface =
        SDL_CreateRGBSurfaceWithFormatFrom(back_pixels, width, height, 32, pitch, format);
    if (!back_surface)
    {
        host_free_pixels(back_pixels);
        back_pixels = nullptr;
        return nullptr;
    }
    // A plain copy: the back buffer's alpha bytes must not blend with the window.
    SDL_SetSurfaceBlendMode(back_surface, SDL_BLENDMODE_NONE);
    SDL_FillRect(back_surface, nullptr, 0xFF000000u);
    pitch_pixels = back_surface->pitch / 4;
    return static_cast<INT_U32*>(back_surface->pixels);
}

void host_surface_destroy()
{
    if (back_surface)
        SDL_FreeSurface(back_surface);
    back_surface = nullptr;
    host_free_pixels(back_pixels);
    back_pixels = nullptr;
}

void host_present_rect(INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2)
{
    if (!window || !back_surface)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
        return;
    // The first surface can recreate the X window (for an accelerated renderer), which drops its
    // properties; the frame's hints go onto the window that stays.
    if (frame_hints_due)
    {
        frame_hints_due = false;
        offer_no_maximise(window);
    }
    SDL_Rect r = {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
    SDL_Rect d = r;
    SDL_BlitSurface(back_surface, &r, target, &d);
    SDL_UpdateWindowSurfaceRects(window, &d, 1);
}
