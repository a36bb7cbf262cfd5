// The window, its back buffer and full-screen mode. The library draws every
// pixel into the back buffer (an IMAGE) and blit_to_window shows what changed.
// This host has one window, id 0.
#ifndef VELK_WINDOW_H
#define VELK_WINDOW_H

#include "velk_main.h"
#include "velk_types.h"

class IMAGE;

// A window request; -1 means the default in every size, limit and position.
struct OPEN_WINDOW_SETTINGS
{
    const char* title; // internal text form; null = empty
    INT_S16 width;     // -1 = desktop width
    INT_S16 height;    // -1 = desktop height
    INT_U8 fullscreen;
    INT_S16 min_width;
    INT_S16 max_width;
    INT_S16 min_height;
    INT_S16 max_height;
    INT_U8 borderless;
    INT_S16 x; // -1 = centred
    INT_S16 y; // -1 = centred
};

// ---- Window ids and the shared coordinate space ----------------------------
// Each window owns a 4096 x 4096 tile; bits 3 to 5 of the id pick the tile
// column, bits 0 to 2 the row.

inline INT_S16 get_window_x(INT_S16 id)
{
    return (INT_S16)((id & 0x38) << 9);
}
inline INT_S16 get_window_y(INT_S16 id)
{
    return (INT_S16)((id & 7) << 12);
}
inline INT_S16 get_window_id_from_pos(INT_S16 x, INT_S16 y)
{
    if (x < 0 || y < 0)
        return 0;
    return (INT_S16)(((x & 0x7000) >> 9) | ((y & 0x7000) >> 12));
}

// ---- Windows ---------------------------------------------------------------

INT_U8 open_window(OPEN_WINDOW_SETTINGS& settings, INT_S16 id);
INT_U8 open_window(const char* title, INT_S16 width, INT_S16 height, INT_U8 fullscreen, INT_S16 id);
// 0 or -1 (all windows) closes window 0; other ids do nothing.
void close_window(INT_S16 id);
INT_U8 is_window_open(INT_S16 id);
// Whether windows can be shown at all: a display of the graphical session that answers, or the
// dummy driver chosen on purpose. Tries to open the display.
INT_U8 is_display_available();
// After is_display_available failed: the display the session named that could not be opened
// (UTF-8), or empty when the session names none.
const char* get_display_problem();
// A display that takes the connection and never answers would hold the open for minutes: after a
// few seconds handler is called instead, on another thread, with the problem as
// get_display_problem words it, and must end the process (without it: the problem on standard
// error and status 1).
void set_display_timeout_handler(void (*handler)(const char* problem));
void set_window_title(const char* title, INT_S16 id);
INT_S16 get_window_width(INT_S16 id);
INT_S16 get_window_height(INT_S16 id);
// The back buffer of window 0 (empty while closed); null for other ids.
IMAGE* get_back_buffer(INT_S16 id);
INT_S16 get_focal_window_id();
INT_S16 get_next_unused_window_id();
INT_S16 get_desktop_width();
INT_S16 get_desktop_height();
INT_U8 is_in_fullscreen_mode();

// ---- Close handlers --------------------------------------------------------

void set_window_close_handler(WINDOW_CLOSE_HANDLER handler);
// Always quit.
INT_U8 wch_exit_on_any_window_close(INT_S16 id);
// Quit for window 0; another window is closed and the answer is no.
INT_U8 wch_exit_when_main_window_only_close(INT_S16 id);
// Close the window; quit once no window is open.
INT_U8 wch_exit_when_all_windows_closed(INT_S16 id);

// ---- Back buffer and presentation ------------------------------------------

// A new surface of that size, filled opaque black; nothing happens when the
// back buffer already has pixels of that size.
void create_back_buffer(INT_S16 width, INT_S16 height);
void destroy_back_buffer();
// Copies the back buffer's dirty rectangle to window 0 (id 0 or -1), then
// clears the dirty rectangle. A clean back buffer copies nothing.
void blit_to_window(INT_S16 id);
// For timing a run from outside: the next presentation of window 0 writes one timing line, what
// and the moment, to the descriptor the environment variable fd_variable names
// (write_timing_line); without the variable nothing is written.
void report_next_presentation(const char* fd_variable, const char* what);

// The OpenGL presentation path is not offered on this host: enable_opengl
// answers 0 and presentation stays with the copy path.
INT_U8 enable_opengl();
void disable_opengl();
INT_U8 is_opengl_enabled();
void set_opengl_needs_refresh(INT_U8 refresh);
void set_opengl_window(INT_S16 id);

#endif
