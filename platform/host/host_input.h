// The event pump, keyboard, pointer, sound and system queries: what the
// portable input, sound and system-information code asks of the operating system.
#pragma once

#include <cstddef>

#include "velk_types.h"

union SDL_Event;

// ---- Event pump ------------------------------------------------------------

// Fetches every pending event without waiting and hands each to
// main_window_events. Starts the event queue on first use (no display needed).
// Returns the number of events handled.
INT_U32 host_input_drain_events();
// Waits at most ms real milliseconds for one more event of any kind and handles
// it; 0 returns at once. Returns 1 when an event came.
INT_U8 host_input_wait_event(INT_U32 ms);
// Waits, at most bound_ms real milliseconds, until the window system has shown the open window:
// mapped and, on X11, exposed once (a system without a display shows it at once). Window events
// that arrive meanwhile are handled as the pump handles them; any other event stays queued for
// the frame loop. Returns 1 when the window was shown within the bound.
INT_U8 host_input_wait_window_shown(INT_U32 bound_ms);
// One event of the system: keys and typed text into KEYBOARD, pointer, buttons
// and wheel into MOUSE, window exposure into a redraw, close and quit into the
// close handler.
void main_window_events(const SDL_Event& event);

// ---- Keyboard --------------------------------------------------------------

// The library key code (Mac virtual key numbering) of an SDL scancode; -1 when
// the key has none.
INT_S32 host_key_code_from_scancode(INT_S32 scancode);
// The SDL scancode of a library key code; 0 (unknown) when none.
INT_S32 host_scancode_from_key_code(INT_S32 key_code);
// The character an edit box expects for a key pressed with the held modifiers
// (MODIFIER_* bits of input.h): Return 10, Backspace 8, Tab 9, Escape 27,
// Delete 127, a letter with Control or Command; 0 when the key types nothing
// by itself (ordinary text arrives as typed text).
INT_U8 host_key_control_char(INT_S32 scancode, INT_U16 modifiers);

// Key state as seen by the events drained so far (codes below 128). Tests set it.
INT_U8 host_input_key_down(INT_U32 key_code);
void host_input_set_key_down(INT_U32 key_code, INT_U8 down);
void host_input_release_all_keys();
// Held modifiers as MODIFIER_* bits, from the key state above.
INT_U16 host_input_modifiers();
// Whether window 0 has the keyboard focus (from focus events; tests set it).
INT_U8 host_input_window_active();
void host_input_set_window_active(INT_U8 active);
// Whether the system has a physical keyboard (the system information's keyboard flag). A desktop
// always has one; a test clears it to stand for a system without, whose edit boxes then offer
// the on-screen keyboard.
INT_U8 host_input_keyboard_present();
void host_input_set_keyboard_present(INT_U8 present);
// The character a key gives with or without Shift; 0 when it gives none.
INT_U8 host_key_ascii(INT_U32 key_code, INT_U8 shift);

// ---- Pointer ---------------------------------------------------------------

// Moves the pointer to window 0's content coordinates (nothing without a window).
void host_pointer_warp(INT_S16 x, INT_S16 y);
void host_pointer_show(INT_U8 visible);
// Sets the pointer shape: -1 or 0 arrow, 1 hand, 3 open hand, 4 closed hand,
// 5 I-beam. Returns 0 for other kinds.
INT_U8 host_pointer_set_shape(INT_S8 kind);

// ---- Sound -----------------------------------------------------------------

// One sound: its samples converted to the output format, where playing stands
// and how it is mixed. Records form one list headed by host_sound_head.
struct HOST_SOUND_RECORD
{
    INT_U8* samples;  // interleaved 16-bit stereo at the output rate; null = none
    INT_U32 length;   // bytes
    INT_U32 position; // bytes mixed so far
    INT_U8 playing;
    INT_U8 loop;
    INT_S32 volume;  // 0..256, 256 = full
    INT_S32 balance; // -127 full left .. 127 full right
    HOST_SOUND_RECORD* next;
};
extern HOST_SOUND_RECORD* host_sound_head;

// Opens the audio output; 0 when there is none (every sound is then silent).
INT_U8 host_sound_start();
void host_sound_stop();
INT_U8 host_sound_available();
// Decodes WAVE data into the record (replacing what it held); 0 when the data
// is not a WAVE sound SDL can convert.
INT_U8 host_sound_load(HOST_SOUND_RECORD& record, const void* data, size_t size);
// Frees the record's samples.
void host_sound_free(HOST_SOUND_RECORD& record);
// Mixes the playing sounds ahead of the output and queues the result; never
// blocks. A sound that reaches its end restarts when it loops, else stops.
void host_sound_service();

// ---- System queries --------------------------------------------------------

struct HOST_SYSTEM_FACTS
{
    char os_release[50]; // kernel release text
    INT_U8 word_bits;    // 32 or 64
    INT_S32 cpus;
    INT_S32 cpu_vendor;          // CPU_TYPE of platform_caps.h, 0 when unknown
    INT_S64 phy_mem_bytes;       // -1 when unknown
    INT_S64 swap_bytes;          // -1 when unknown
    INT_S64 available_mem_bytes; // -1 when unknown
    INT_S64 free_swap_bytes;     // -1 when unknown
    INT_U8 big_endian;
};
void host_system_facts(HOST_SYSTEM_FACTS& facts);
// Clock of processor n in MHz; 0 when unknown.
INT_S32 host_cpu_mhz(INT_S32 n);
// The host name without any name resolution; "" when unavailable.
void host_get_host_name(char* out, size_t out_sz);
// The first non-loopback IPv4 address of the machine's interfaces in dotted
// form; "" when there is none. Asks no name server.
void host_get_ip_address(char* out, size_t out_sz);
// Free megabytes of the file system that holds the platform path; -1 on failure.
INT_S64 host_free_mb_at(const char* path);
