// What the portable code may ask of the operating system besides video, input
// and files: the clock, popups, the clipboard, launching, the desktop and menu
// folders and the running executable. Texts here are UTF-8 and paths are
// platform paths.
#ifndef VELK_HOST_SYSTEM_H
#define VELK_HOST_SYSTEM_H

#include "test_switches.h"
#include "velk_types.h"

#include <cstddef>

// ---- Clock -----------------------------------------------------------------

// Monotonic milliseconds, 64 bits wide, starting at a large non-zero value.
INT_U64 host_get_ms_count();
// Sleeps; while the fake clock is in use, advances it instead.
void host_sleep_ms(INT_U64 ms);

// The fake clock of tests (host_use_fake_clock and the rest, test_switches.h): while on,
// host_get_ms_count answers the fake time, which only tests (and host_sleep_ms) move.

// A calendar time (seconds since 1970) as local time in the fixed form
// "Thu Dec 17 14:42:26 2026", cut to out_sz; "" when the system cannot convert it.
void host_local_time_text(INT_S64 when, char* out, size_t out_sz);

// For timing a run from outside: when the environment variable fd_variable holds the number of
// an open descriptor, writes "<what> <ms> <cpu ms>" and a newline to it, where ms is the system's
// monotonic clock (CLOCK_MONOTONIC, the same in every process) and cpu ms the process's processor
// time so far, both with three decimals. Nothing happens without the variable.
void host_write_timing_line(const char* fd_variable, const char* what);

// ---- Memory ----------------------------------------------------------------------

// Called once at the start of the process, before anything large is allocated: blocks up to
// 4 MiB (a packed file's buffers, an image file's bytes) are taken from the heap and freed memory
// is kept for the next, rather than each one mapped fresh, touched page by page and given back at
// once. Pictures' pixels have blocks of their own (host_allocate_pixels).
void host_set_memory_thresholds();

// A block for a picture's pixels, cleared to zero bytes when asked; null when memory is out.
// Freed with host_free_pixels (null is ignored). A block of 512 KiB or more (a screen's picture:
// a back buffer, a copy of a page, a skin's background, a dialog's drawn box) is taken in whole
// large pages (2 MiB) and asked for in them: where the system offers them, one fault maps it
// instead of hundreds, each of which costs several microseconds on a virtual machine (about 10
// on the one this was measured on). Smaller blocks come from the heap.
void* host_allocate_pixels(size_t bytes, bool cleared);
void host_free_pixels(void* block);

// ---- Termination signals -----------------------------------------------------

// host_catch_termination_signals (test_switches.h, since tests of a wait that must end on a
// stop request call it too): from here on SIGINT, SIGTERM and SIGHUP ask the frame loop to end
// in order (the per-run folders are removed by the teardown); a second such signal ends the
// process at once. Clears an earlier request.
// A termination signal arrived since host_catch_termination_signals.
INT_U8 host_termination_requested();
// The signal number of that request, 0 when none came.
INT_S32 host_termination_signal();

// ---- Popups and console ------------------------------------------------------

// The library switch that turns popups into lines on standard error.
void host_set_popups_to_console(INT_U8 on);
// The switch, or no display: popups then go to standard error.
INT_U8 host_popups_to_console();
// Whether a display can be opened at all (false with SDL_VIDEODRIVER=dummy,
// VELK_HEADLESS=1, or when video cannot start).
INT_U8 host_has_display();
// A modal message box; returns 0 when shown, non-zero when it could not be.
INT_S32 host_show_message_box(const char* title_utf8, const char* text_utf8);
// Writes text to standard error followed by a newline.
void host_write_error_line(const char* text);
void host_write_stdout(const char* text);

// ---- Clipboard (UTF-8) -------------------------------------------------------

INT_U8 host_clipboard_has_text();
// The clipboard text in a heap copy the caller frees with host_free_text; null when none.
char* host_clipboard_get_text();
void host_free_text(char* text);
INT_S32 host_clipboard_set_text(const char* text_utf8);

// ---- Launching ---------------------------------------------------------------

// Opens a URL or a file with the desktop's default handler (xdg-open) without
// waiting; 0 when the opener started.
INT_S32 host_open_with_default(const char* url_or_path);
// Starts a program with the given argument vector (argv[0] = the program's
// path, null-terminated) without a shell and without waiting; 0 when started.
INT_S32 host_launch_program(const char* path, char* const argv[]);

// ---- Desktop and menu folders ------------------------------------------------

// The user's desktop folder (XDG_DESKTOP_DIR from the environment or from
// user-dirs.dirs, else ~/Desktop); false when no home folder is known.
bool host_get_desktop_dir(char* buffer, size_t size);
// ${XDG_DATA_HOME:-~/.local/share}/applications; false when no home is known.
bool host_get_menu_dir(char* buffer, size_t size);
// True when name (UTF-8, as the file system sees it) is a plain file name: not empty, not "."
// or "..", no "/".
bool host_is_plain_file_name(const char* name);
// True when path (UTF-8) is one or more "/"-separated plain file names.
bool host_is_contained_path(const char* path);
// Creates a symbolic link dir/name -> target. An existing link of that name is replaced;
// any other existing entry is left alone and the result is EEXIST.
INT_S32 host_make_symlink(const char* dir, const char* name, const char* target);
// Creates or truncates dir/name (mode mode) with the bytes; 0 on success.
// Makes dir (and missing parents) first when create_dir is set.
INT_S32 host_write_small_file(const char* dir, const char* name, const char* bytes, size_t length,
                              INT_U32 mode, INT_U8 create_dir);
// Removes the entry dir/name (a link itself, never its target); 0 on success.
INT_S32 host_remove_named_entry(const char* dir, const char* name);

// ---- Process end ---------------------------------------------------------------

// Ends the process at once with the status (no static destructors run).
[[noreturn]] void host_exit(int status);
// host_set_ordinary_exit (test_switches.h) makes host_exit end through the ordinary exit.

#endif
