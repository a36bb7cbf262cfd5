// The event pump, keyboard, pointer, sound and system queries: what the
// portable input, sound and system-information code asks of the operating system.
#pragma once

#include <cstddef>

#include "test_switches.h"
#include "velk_types.h"

union SDL_Event;

// ---- Event pump ------------------------------------------------------------

// Fetches every pending event without waiting and hands each to
// main_window_events. Starts the event queue on first use (no display needed).
// Returns the number of events handled. new_frame 0 drains in the middle of a
// frame: the changes of keys and buttons taken since the frame began still
// count, so a second change of one waits for the next frame.
INT_U32 host_input_drain_events(INT_U8 new_frame = 1);
// Waits at most ms real milliseconds for one more event of any kind and handles
// it; 0 returns at once. Returns 1 when an event came, and at once when the frame
// already took events its widgets have not looked at, or holds one back.
INT_U8 host_input_wait_event(INT_U32 ms);
// Waits, at most bound_ms real milliseconds, until the window system has shown the open window:
// mapped and, on X11, exposed once (a system without a display shows it at once). Window events
// that arrive meanwhile are handled as the pump handles them; any other event stays queued for
// the frame loop. Returns 1 when the window was shown within the bound.
INT_U8 host_input_wait_window_shown(INT_U32 bound_ms);
// One event of the system: the key state and the window's focus kept here, the
// rest told to the handlers below (keys, typed text, pointer, buttons, wheel,
// close and quit to the input handlers, exposure to the redraw handler).
void main_window_events(const SDL_Event& event);

// ---- What the events tell the library --------------------------------------

// Modifier bits of host_input_modifiers: the MODIFIER_* bits of the library's
// input state, which takes them as they are.
enum HOST_MODIFIER
{
    HOST_MODIFIER_COMMAND = 0x0100,
    HOST_MODIFIER_SHIFT = 0x0200,
    HOST_MODIFIER_CAPS_LOCK = 0x0400,
    HOST_MODIFIER_OPTION = 0x0800,
    HOST_MODIFIER_CONTROL = 0x1000
};

// Pointer buttons as the system reports them; others are side buttons.
enum HOST_BUTTON
{
    HOST_BUTTON_LEFT = 1,
    HOST_BUTTON_MIDDLE = 2,
    HOST_BUTTON_RIGHT = 3
};

// Where the pump hands what each event means: the library's input state, which
// sets them before it pumps. A handler left null drops what it would be told.
struct HOST_INPUT_HANDLERS
{
    // Every event taken: its number since the start, the system's event type and
    // a short tag naming it (the event trace).
    void (*event_taken)(long number, INT_S32 type, const char* tag);
    // A key pressed (library key code), other than a modifier key, then the
    // control character it types (host_key_control_char), when it types one.
    void (*key_pressed)(INT_U32 key_code);
    void (*control_char_typed)(INT_U8 c);
    // One character of typed text, in the library's character set.
    void (*text_char_typed)(INT_U8 c);
    // The pointer in window 0's content coordinates, as the system gives them.
    void (*pointer_moved)(INT_S32 x, INT_S32 y);
    // A button pressed (HOST_BUTTON_* or a side button), or every button released.
    void (*button_pressed)(INT_U8 button);
    void (*buttons_released)();
    // Wheel steps, positive away from the user.
    void (*wheel_turned)(INT_S32 steps);
    // The window's close box or the system's quit command.
    void (*quit_requested)();
};
void host_input_set_handlers(const HOST_INPUT_HANDLERS& handlers);
// Window 0's content was lost or comes to the front (exposure, focus gained) and
// is to be shown again: set by the window layer once it keeps a back buffer.
void host_input_set_redraw_handler(void (*redraw)());

// ---- Keyboard --------------------------------------------------------------

// The library key code (Mac virtual key numbering) of an SDL scancode; -1 when
// the key has none.
INT_S32 host_key_code_from_scancode(INT_S32 scancode);
// The SDL scancode of a library key code; 0 (unknown) when none.
INT_S32 host_scancode_from_key_code(INT_S32 key_code);
// The character an edit box expects for a key pressed with the held modifiers
// (HOST_MODIFIER_* bits): Return 10, Backspace 8, Tab 9, Escape 27,
// Delete 127, a letter with Control or Command; 0 when the key types nothing
// by itself (ordinary text arrives as typed text).
INT_U8 host_key_control_char(INT_S32 scancode, INT_U16 modifiers);

// Key state as seen by the events drained so far (codes below 128). Tests set it
// (host_input_set_key_down, host_input_release_all_keys: test_switches.h).
INT_U8 host_input_key_down(INT_U32 key_code);
// Held modifiers as HOST_MODIFIER_* bits, from the key state above.
INT_U16 host_input_modifiers();
// Whether window 0 has the keyboard focus (from focus events; tests set it with
// host_input_set_window_active).
INT_U8 host_input_window_active();
// Whether the system has a physical keyboard (the system information's keyboard flag); tests
// clear it with host_input_set_keyboard_present.
INT_U8 host_input_keyboard_present();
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

// Processor makers the host tells apart; the values are the CPU_TYPE_* codes of the system
// information record, which takes them as they are.
enum HOST_CPU_VENDOR
{
    HOST_CPU_UNKNOWN = 0,
    HOST_CPU_AMD = 1,
    HOST_CPU_INTEL = 2,
    HOST_CPU_POWERPC = 3,
    HOST_CPU_ARM = 4,
    HOST_CPU_ARMV7 = 5
};

struct HOST_SYSTEM_FACTS
{
    char os_release[50]; // kernel release text
    INT_U8 word_bits;    // 32 or 64
    INT_S32 cpus;
    INT_S32 cpu_vendor;          // HOST_CPU_VENDOR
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
