// The window and the presentation of the back buffer. SDL video starts lazily,
// at the first window or desktop query, so code that only draws into images
// needs no display.
#ifndef VELK_HOST_VIDEO_H
#define VELK_HOST_VIDEO_H

#include "velk_types.h"

struct SDL_Window;

// Starts SDL video once; false when it cannot start.
bool host_video_start();
// Whether a display is there to open windows on: SDL video starts on the display DISPLAY or
// WAYLAND_DISPLAY names, with a driver that shows a window; or the dummy driver was chosen on
// purpose (SDL_VIDEODRIVER=dummy or VELK_HEADLESS=1).
bool host_display_reachable();
// Why no display could be opened, naming the display the session's variable names (UTF-8);
// empty when there is one, or when no variable names any.
const char* host_display_problem();
// What ends the run when the display does not answer the open within a few seconds: called on
// another thread with the problem (as host_display_problem words it) while the open still waits,
// and it must end the process. Unset, the problem goes to standard error and the status is 1.
void host_set_display_timeout_handler(void (*handler)(const char* problem));
// Shuts SDL video down (closing the window first).
void host_video_stop();

// Size of the main display; false when video cannot start.
bool host_get_desktop_size(INT_S32& width, INT_S32& height);
// The part of the main display available for windows (without panels).
bool host_get_usable_area(INT_S32& x, INT_S32& y, INT_S32& width, INT_S32& height);

// Opens the one window with content rectangle (x, y, width, height); the
// title is UTF-8. Full screen uses the desktop-sized full-screen mode.
bool host_window_open(const char* title_utf8, INT_S32 x, INT_S32 y, INT_S32 width, INT_S32 height,
                      INT_U8 borderless, INT_U8 fullscreen);
void host_window_close();
bool host_window_is_open();
void host_window_set_title(const char* title_utf8);
void host_window_raise();
// The window's icon from 32-bit B, G, R, A pixels (pitch in pixels).
void host_window_set_icon(const INT_U32* pixels, INT_S32 width, INT_S32 height,
                          INT_S32 pitch_pixels);
// The SDL window, for the event pump (null while closed).
SDL_Window* host_get_sdl_window();
// The window's content size in pixels.
void host_window_get_size(INT_S32& width, INT_S32& height);

// The back buffer's surface: 32 bits per pixel, B, G, R, A in memory.
// Returns the pixels and the pitch in pixels; null when it cannot be made.
INT_U32* host_surface_create(INT_S32 width, INT_S32 height, INT_S32& pitch_pixels);
void host_surface_destroy();
// Copies the rectangle (inclusive corners, already clipped to the surface)
// of the back buffer's surface to the window and shows it.
void host_present_rect(INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2);

#endif
