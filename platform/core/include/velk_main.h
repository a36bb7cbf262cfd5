// The process entry of every application built on the library: the hooks an
// application supplies, its settings record, the quit decision and the exits.
#ifndef VELK_MAIN_H
#define VELK_MAIN_H

#include "velk_types.h"

class IMAGE;

// ---- Supplied by the application -------------------------------------------

// Called once after the library's start-up with the arguments that remain
// after the library's own options.
void app_construct(INT_S16 argc, char** argv);
// Called once per frame; returning 0 ends the frame loop.
INT_U8 app_main();
// Called once after the frame loop (after pm_destructor).
void app_destruct();
// Part of the hook set; this host never calls them.
void app_suspending();
void app_resuming();

// The application's settings record, filled by the application's static
// initialiser before main runs. Fields in this order. Declared weak so that
// programs without an application (tests, tools) link: there its address is null.
struct VELK_APP_SETTINGS
{
    const char* app_name; // name and version text
    INT_U8 exit_msg;      // show the credits note at exit
    IMAGE* linux_icon;    // 64 x 64 window icon, or null
    INT_S32 psp_splash_time;
    void* psp_splash_images;
    INT_U8 psp_flash_leds;
    INT_U8 gp2x_joystick;
    INT_S16 gp2x_mouse_rate;
    INT_U8 gp2x_display_type;
    INT_S16 windows_icon_id;
    INT_U8 nds_console;
    INT_U8 nds_memory_check;
    INT_U8 nds_rotated;
    INT_U8 macos_show_about;
    INT_U8 macos_show_preferences;
    INT_S8 touch_mode; // 0 mouse only, 1 four cursor keys and wheel, 2 two keys and wheel
    INT_S32 touch_decision_delay;
    INT_S32 touch_drag_delay;
    INT_S32 touch_mouse_wheel_step;
    INT_S32 touch_gesture_area_set;
    INT_S8 bits; // the program's bit width
};
extern VELK_APP_SETTINGS velk_app_settings __attribute__((weak));

// ---- Kept by the host layer ------------------------------------------------

// Raised by the platform's Preferences and About commands; the application
// polls and clears them.
struct VELK_APP_INFO
{
    INT_U8 preferences_requested;
    INT_U8 about_requested;
};
extern VELK_APP_INFO velk_app_info;

// 0 while the application runs; the frame loop stops once it is non-zero.
extern INT_U8 window_aborted;

// Answers for a window id whether to quit (non-zero = quit). While none is
// installed, Quit and the close box never end the program.
typedef INT_U8 (*WINDOW_CLOSE_HANDLER)(INT_S16 window_id);
extern WINDOW_CLOSE_HANDLER window_close_handler;

// Pointed at the page manager's shutdown by its constructor; run before app_destruct.
extern void (*pm_destructor)();

// What main returns after a normal teardown (0 unless the application sets
// a failure status, for instance after an installation that ended with errors).
extern int velk_exit_status;

// A Quit command or a window's close box: window_aborted takes the answer of
// the close handler for that window (0 when none is installed). Returns it.
INT_U8 process_quit_request(INT_S16 window_id);

// Closes every window, removes the per-run temporary folder and ends the
// process at once with a failure status. No hook and no teardown step runs. The message is
// not shown.
[[noreturn]] void exit_app(const char* message = nullptr);
// The same with a chosen exit status (0 for a tool mode that succeeded).
[[noreturn]] void exit_app_status(const char* message, int status);

// ---- The entry itself ------------------------------------------------------

// The hooks a run uses; main passes the application's own.
struct VELK_APP_HOOKS
{
    void (*construct)(INT_S16 argc, char** argv);
    INT_U8 (*frame)();
    void (*destruct)();
};

// Start-up, frame loop and teardown around the hooks; returns the process's
// exit status. main is this with the application's hooks.
int velk_run(int argc, char** argv, const VELK_APP_HOOKS& hooks);

#endif
