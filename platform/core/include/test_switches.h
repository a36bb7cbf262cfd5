// The switches tests throw in the host layer, the one header of it a test program includes: a
// fake clock, the held keys, the window's focus, a system without a keyboard, the catching of
// termination signals and the ordinary exit. An application leaves them alone. The host layer
// implements them (platform/host).
#ifndef VELK_TEST_SWITCHES_H
#define VELK_TEST_SWITCHES_H

#include "velk_types.h"

// ---- Clock -----------------------------------------------------------------

// A fake clock: while on, the library's millisecond clock answers the fake time, which only tests
// (and the library's sleeps) move, and an idle frame does not wait. It starts at a large
// non-zero value.
void host_use_fake_clock(INT_U8 on);
INT_U8 host_is_fake_clock();
void host_set_fake_clock(INT_U64 ms);
void host_advance_fake_clock(INT_U64 ms);

// ---- Keyboard and window ---------------------------------------------------

// Holds or releases a key (library key code below 128), as the events drained so far would.
void host_input_set_key_down(INT_U32 key_code, INT_U8 down);
void host_input_release_all_keys();
// Whether window 0 has the keyboard focus, as focus events would set it.
void host_input_set_window_active(INT_U8 active);
// Whether the system has a physical keyboard. A desktop always has one; a test clears it to stand
// for a system without, whose edit boxes then offer the on-screen keyboard.
void host_input_set_keyboard_present(INT_U8 present);

// ---- Termination signals ---------------------------------------------------

// From here on SIGINT, SIGTERM and SIGHUP are a stop request (is_termination_requested) instead
// of ending the process; a second one ends it at once. Clears an earlier request. The run's
// start-up calls it; a test of a wait that must end on a stop request, run without the start-up,
// calls it itself.
void host_catch_termination_signals();

// ---- Process end -----------------------------------------------------------

// With the switch on, the library's immediate exits end through the ordinary exit instead: exit
// handlers and static destructors run, and with them a leak checker's report. Tests of a whole
// run turn it on so that what the run leaves allocated is checked.
void host_set_ordinary_exit(bool on);

#endif
