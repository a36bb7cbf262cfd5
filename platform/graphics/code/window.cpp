// Window 0 and its back buffer: opening from a request (size limits, centring
// in the usable desktop area, full screen), presenting the dirty rectangle,
// and the ready-made close policies.
#include "window.h"

#include "colour.h"
#include "host_input.h"
#include "host_text.h"
#include "host_video.h"
#include "image.h"
#include "input.h"
#include "os_services.h"
#include "velk_error.h"

#include <string>

static void redraw_window();

// Built on first use, so no other static initialiser can see it half made; from then on the
// host's exposure and focus events show it again.
static IMAGE& back_buffer()
{
    static IMAGE image;
    static const bool shown_again_on_exposure = [] {
        host_input_set_redraw_handler(redraw_window);
        return true;
    }();
    (void)shown_again_on_exposure;
    return image;
}

static void redraw_window()
{
    IMAGE* b = &back_buffer();
    if (!b->pixels || b->width <= 0 || b->height <= 0)
        return;
    b->mark_dirty_area(0, 0, b->width - 1, b->height - 1);
    blit_to_window(0);
}

static INT_S16 display_width = -1;
static INT_S16 display_height = -1;
static INT_U8 in_fullscreen_mode = 0;
// The timing line the next presentation writes (report_next_presentation); null: none.
static const char* reported_variable = nullptr;
static const char* reported_moment = nullptr;
// How long opening a window waits at most for the window system to show it.
static const INT_U32 WINDOW_SHOWN_BOUND_MS = 500;

static void refresh_desktop_size()
{
    INT_S32 w, h;
    if (host_get_desktop_size(w, h))
    {
        display_width = (INT_S16)w;
        display_height = (INT_S16)h;
    }
}

// ---- Windows -------------------------------------------------------------------

INT_U8 open_window(OPEN_WINDOW_SETTINGS& s, INT_S16 id)
{
    const char* title = s.title ? s.title : "";
    if (id != 0)
        return 0;
    if (host_window_is_open())
        close_window(0);

    refresh_desktop_size();
    // Without a display no window can be made at all.
    if (display_width <= 0 || display_height <= 0)
        display_error(ERROR_MAIN_WINDOW_INVALID);
    INT_S32 dw = display_width, dh = display_height;
    INT_S32 w = s.width == -1 ? dw : s.width;
    INT_S32 h = s.height == -1 ? dh : s.height;
    if (s.min_width != -1 && w < s.min_width)
        w = s.min_width;
    if (s.max_width != -1 && w > s.max_width)
        w = s.max_width;
    if (s.min_height != -1 && h < s.min_height)
        h = s.min_height;
    if (s.max_height != -1 && h > s.max_height)
        h = s.max_height;

    INT_S32 bx = 0, by = 0, ox = 0, oy = 0;
    if (s.fullscreen)
    {
        display_width = (INT_S16)w;
        display_height = (INT_S16)h;
        dw = w;
        dh = h;
    }
    else
    {
        INT_S32 ax = 0, ay = 0, aw = dw, ah = dh;
        host_get_usable_area(ax, ay, aw, ah);
        bx = (INT_S32)((dw - aw) * 0.5);
        by = dh - ah;
        ox = ax;
        oy = ay;
        if (w > dw - 2 * bx)
            w = dw - 2 * bx;
        if (h > dh - by)
            h = dh - by;
    }
    INT_S32 left = ox + (dw - w - 2 * bx) / 2;
    INT_S32 top = oy + (dh - h - by) / 2;
    if (!s.fullscreen)
    {
        if (s.x != -1)
            left = s.x;
        if (s.y != -1)
            top = s.y;
    }
    if ((s.min_width != -1 && w < s.min_width) || (s.max_width != -1 && w > s.max_width) ||
        (s.min_height != -1 && h < s.min_height) || (s.max_height != -1 && h > s.max_height) ||
        w <= 0 || h <= 0)
        return 0;

    std::string title_utf8 = host_text_to_utf8(title);
    if (!host_window_open(title_utf8.c_str(), left, top, w, h, s.borderless, s.fullscreen))
        display_error(ERROR_MAIN_WINDOW_INVALID);
    if (&velk_app_settings && velk_app_settings.linux_icon && velk_app_settings.linux_icon->pixels)
    {
        const IMAGE* icon = velk_app_settings.linux_icon;
        host_window_set_icon(reinterpret_cast<const INT_U32*>(icon->pixels), icon->width,
                             icon->height, icon->pitch);
    }
    // The window system maps and exposes the window in its own time; its events, not a fixed
    // wait, say when. The bound keeps a slow or silent server from holding the start.
    host_input_wait_window_shown(WINDOW_SHOWN_BOUND_MS);

    if (s.fullscreen)
    {
        // The desktop's own mode: the window covers the display and the back
        // buffer takes the window's real size.
        in_fullscreen_mode = 1;
        host_window_get_size(w, h);
    }
    create_back_buffer((INT_S16)w, (INT_S16)h);
    host_window_raise();
    return 1;
}

INT_U8 open_window(const char* title, INT_S16 width, INT_S16 height, INT_U8 fullscreen, INT_S16 id)
{
    OPEN_WINDOW_SETTINGS s = {title, width, height, fullscreen, -1, -1, -1, -1, 0, -1, -1};
    return open_window(s, id);
}

void close_window(INT_S16 id)
{
    if ((id != 0 && id != -1) || !host_window_is_open())
        return;
    in_fullscreen_mode = 0;
    destroy_back_buffer();
    host_window_close();
}

INT_U8 is_display_available()
{
    return host_display_reachable() ? 1 : 0;
}

const char* get_display_problem()
{
    return host_display_problem();
}

void set_display_timeout_handler(void (*handler)(const char* problem))
{
    host_set_display_timeout_handler(handler);
}

INT_U8 is_window_open(INT_S16 id)
{
    return id == 0 && host_window_is_open() ? 1 : 0;
}

void set_window_title(const char* title, INT_S16 id)
{
    if (id != 0)
        return;
    host_window_set_title(host_text_to_utf8(title ? title : "").c_str());
}

INT_S16 get_window_width(INT_S16 id)
{
    return id == 0 ? back_buffer().width : 0;
}
INT_S16 get_window_height(INT_S16 id)
{
    return id == 0 ? back_buffer().height : 0;
}

IMAGE* get_back_buffer(INT_S16 id)
{
    return id == 0 ? &back_buffer() : nullptr;
}

INT_S16 get_focal_window_id()
{
    return 0;
}
INT_S16 get_next_unused_window_id()
{
    return host_window_is_open() ? -1 : 0;
}

INT_S16 get_desktop_width()
{
    if (display_width == -1)
        refresh_desktop_size();
    return display_width;
}

INT_S16 get_desktop_height()
{
    if (display_height == -1)
        refresh_desktop_size();
    return display_height;
}

INT_U8 is_in_fullscreen_mode()
{
    return in_fullscreen_mode;
}

// ---- Close handlers ----------------------------------------------------------------

INT_U8 wch_exit_on_any_window_close(INT_S16)
{
    return 1;
}

INT_U8 wch_exit_when_main_window_only_close(INT_S16 id)
{
    if (id == 0)
        return 1;
    close_window(id);
    return 0;
}

INT_U8 wch_exit_when_all_windows_closed(INT_S16 id)
{
    close_window(id);
    for (INT_S16 i = 0; i < 64; ++i)
    {
        if (is_window_open(i))
            return 0;
    }
    return 1;
}

// ---- Back buffer and presentation --------------------------------------------------

void create_back_buffer(INT_S16 width, INT_S16 height)
{
    IMAGE& b = back_buffer();
    if (b.pixels && b.width == width && b.height == height)
        return;
    b.release_external_pixels();
    INT_S32 pitch = 0;
    INT_U32* pixels = host_surface_create(width, height, pitch);
    if (!pixels)
        display_error(ERROR_IMAGE_MEMORY);
    // The surface is 32-bit B, G, R, A in memory: the layout of COLOUR.
    b.set_external_pixels(reinterpret_cast<COLOUR*>(pixels), width, height, (INT_S16)pitch);
    b.set_active_area(0, 0, (INT_S16)(width - 1), (INT_S16)(height - 1));
    b.drawing_enabled = 1;
    b.clear(COLOUR_BLACK, 1);
}

void destroy_back_buffer()
{
    back_buffer().release_external_pixels();
    host_surface_destroy();
}

void report_next_presentation(const char* fd_variable, const char* what)
{
    reported_variable = fd_variable;
    reported_moment = what;
}

void blit_to_window(INT_S16 id)
{
    if ((id != 0 && id != -1) || !host_window_is_open())
        return;
    IMAGE& b = back_buffer();
    if (b.dirty_x1 == -1 || b.dirty_y1 == -1 || b.dirty_x2 == -1 || b.dirty_y2 == -1)
        return;
    INT_S32 x1 = b.dirty_x1, y1 = b.dirty_y1, x2 = b.dirty_x2, y2 = b.dirty_y2;
    if (x1 > x2)
    {
        INT_S32 t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y1 > y2)
    {
        INT_S32 t = y1;
        y1 = y2;
        y2 = t;
    }
    if (x1 < 0)
        x1 = 0;
    if (y1 < 0)
        y1 = 0;
    if (x2 >= b.width)
        x2 = b.width - 1;
    if (y2 >= b.height)
        y2 = b.height - 1;
    if (x1 <= x2 && y1 <= y2)
    {
        host_present_rect(x1, y1, x2, y2);
        if (reported_variable)
        {
            write_timing_line(reported_variable, reported_moment);
            reported_variable = reported_moment = nullptr;
        }
        events_something_done = 1;
    }
    b.dirty_x1 = b.dirty_y1 = b.dirty_x2 = b.dirty_y2 = -1;
}

// ---- OpenGL presentation: not offered on this host ------------------------------------

INT_U8 enable_opengl()
{
    return 0;
}
void disable_opengl() {}
INT_U8 is_opengl_enabled()
{
    return 0;
}
void set_opengl_needs_refresh(INT_U8) {}
void set_opengl_window(INT_S16) {}
