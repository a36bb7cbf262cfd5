// Keyboard, pointer and joystick state kept by the event pump, the key-code
// numbering the library uses everywhere, and the pump itself.
#ifndef VELK_INPUT_H
#define VELK_INPUT_H

#include "velk_types.h"

// Key codes. The numbering is the Mac virtual key numbering, kept on every host
// because data files (hot keys, layouts) store these values.
enum
{
    KEY_RETURN = 0x24,
    KEY_TAB = 0x30,
    KEY_SPACE = 0x31,
    KEY_BACKSPACE = 0x33,
    KEY_ESCAPE = 0x35,
    KEY_COMMAND = 0x37,
    KEY_SHIFT = 0x38,
    KEY_CAPS_LOCK = 0x39,
    KEY_CONTROL = 0x3B,
    KEY_HOME = 0x73,
    KEY_PAGE_UP = 0x74,
    KEY_DELETE = 0x75,
    KEY_END = 0x77,
    KEY_PAGE_DOWN = 0x79,
    KEY_LEFT = 0x7B,
    KEY_RIGHT = 0x7C,
    KEY_DOWN = 0x7D,
    KEY_UP = 0x7E,
    KEY_SHIFT2 = 0x105 // tested beside KEY_SHIFT; never reported down on this host
};

// Modifier bits of right_mouse_modifier and middle_mouse_modifier.
enum
{
    MODIFIER_COMMAND = 0x0100,
    MODIFIER_SHIFT = 0x0200,
    MODIFIER_CAPS_LOCK = 0x0400,
    MODIFIER_OPTION = 0x0800,
    MODIFIER_CONTROL = 0x1000
};

// Pump settings.
extern INT_U32 events_max_delay_ms;   // longest idle wait of one pump; 0 = never wait
extern INT_U8 events_something_done;  // raised by visible or network progress in this frame
extern INT_S16 right_mouse_modifier;  // held with a click: a right click (Control)
extern INT_S16 middle_mouse_modifier; // held with a click: a middle click (Control and Shift)
extern INT_S32 last_keyboard_event;   // calendar seconds of the last key or typed character

// Trace channel of the event pump ("Mac Event Loop Debug"): every event drained.
class DEBUG_STREAM;
extern DEBUG_STREAM mac_event_loop_debug;

// Once per frame: queued library events, pointer, the system's events, idle wait.
void process_os_events();
// In the middle of a frame's long work (a progress bar drawn at once): the system's events are
// taken so that the window stays alive, without an idle wait and without starting a new frame.
// Widgets look at the keys and buttons once a frame, between two frame pumps; a pump that started
// a frame of its own here would take a click's release before any widget saw its press.
void process_os_events_within_frame();
INT_U32 get_max_idle_ms();
void set_max_idle_ms(INT_U32 ms);

class KEYBOARD
{
public:
    KEYBOARD();
    ~KEYBOARD();

    static INT_S32 code;   // most recent key-down or repeat; -1 = none
    static INT_U8* buffer; // typed characters, oldest first
    static INT_S32 buffer_sz;
    static INT_S32 buffer_index; // index of the newest character; -1 = empty
    static INT_U8 last_ascii;
    static INT_S16 instance_count;
    static const INT_U8 ascii_mapping[256];

    static void set_buffer_sz(INT_S32 n);
    static INT_U32 process_key_event(INT_U32 key_code);
    static void process_char_event(INT_U32 character);
    // A typed character already in the library's character set (typed text of
    // the host), queued without the platform character mapping.
    static void process_text_char(INT_U8 character);
    static INT_S32 get_code();
    static char get_char();
    static INT_U8 get_key_value(INT_U32 key_code);
    // Whether either Shift key is down; whether the command modifier (Command or Control) is.
    static INT_U8 shift_down();
    static INT_U8 command_down();
    static INT_U8 get_key_ascii(INT_U32 key_code, INT_U8 shift);
    static char* get_key_desc(INT_U32 key_code, INT_U8 shift);

    typedef INT_U8 (*GETS_CALLBACK)(INT_U8 changed, char* line, void* user_data);
    // Line input from the typed-character queue. Returns 1 when the callback
    // stopped it, 2 for a complete line, 3 when nothing waits, 4 after one character.
    static INT_S32 gets(INT_U8 wait, INT_S16& cursor, char* line, INT_S16 line_sz,
                        GETS_CALLBACK callback, void* user_data);
};

class MOUSE
{
public:
    MOUSE();
    ~MOUSE();

    static INT_S16 x, y;    // window coordinates of window 0's content; -1 before the first sample
    static INT_S32 buttons; // bit 0 left, bit 1 right, bit 2 middle
    static INT_S32 wheel_pos;       // accumulated vertical wheel steps
    static INT_S32 last_event_time; // calendar seconds
    static INT_S32 last_click_time, last_click_gap;
    static INT_S32 last_left_down_time, last_left_down_gap;
    static INT_S32 last_left_up_time, last_left_up_gap;
    static INT_U32 last_double_click_time;   // get_ms_count milliseconds
    static INT_U32 previous_left_press_time; // the left press before that one
    static INT_U32 left_click_double_rate;
    static INT_U8 last_left_click_was_double;
    static INT_U8 pointer_displayed;
    static INT_S16 number_of_buttons;
    static INT_S8 current_cursor;

    static void process_mouse_button(INT_S16 button, INT_U8 pressed);
    static INT_S16 get_max_buttons();
    static void set_position(INT_S16 x, INT_S16 y);
    static INT_U8 set_pointer_visible(INT_U8 visible);
    static void display_pointer();
    static void hide_pointer();
    // kind: -1 or 0 arrow, 1 pointing hand, 3 open hand, 4 closed hand, 5 I-beam.
    static INT_U8 set_mouse_cursor(INT_S8 kind, INT_U8 test_only);
};

struct JOYSTICK_INFO
{
    INT_S16 axes;
    INT_S16 buttons;
};

class JOYSTICK
{
public:
    INT_S32 read_joystick();
    INT_U8 get_info(JOYSTICK_INFO& info);
};

#endif
