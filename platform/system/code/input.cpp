// Keyboard, pointer and joystick state and the once-per-frame event pump. The
// host layer feeds the state from the system's events; widgets only read it.
#include "input.h"

#include <cstring>
#include <ctime>
#include <new>

#include "debug_stream.h"
#include "host_input.h"
#include "os_services.h"
#include "sound.h"
#include "velk_event.h"
#include "velk_main.h"

// ---- Pump settings ---------------------------------------------------------

INT_U32 events_max_delay_ms = 50;
// Any nonzero value makes the next process_os_events skip its wait once. That call clears it
// again, so code that wants several fast frames must set it in each one.
INT_U8 events_something_done = 0;
// Every bit of the mask must be held for a left press to count as this button; a mask of 0
// switches the emulation off.
INT_S16 right_mouse_modifier = MODIFIER_CONTROL;
INT_S16 middle_mouse_modifier = MODIFIER_CONTROL | MODIFIER_SHIFT;
INT_S32 last_keyboard_event = 0;

// Whole seconds only, so two events inside the same second give a gap of 0.
static INT_S32 now_seconds()
{
    return static_cast<INT_S32>(std::time(nullptr));
}

INT_U32 get_max_idle_ms()
{
    return events_max_delay_ms;
}

// With 0 the pump does not wait for events at all; any other value is the longest wait it asks the
// host for.
void set_max_idle_ms(INT_U32 ms)
{
    events_max_delay_ms = ms;
}

// ---- What the host's events mean ----------------------------------------------

static_assert(+HOST_MODIFIER_COMMAND == +MODIFIER_COMMAND &&
                  +HOST_MODIFIER_SHIFT == +MODIFIER_SHIFT &&
                  +HOST_MODIFIER_CAPS_LOCK == +MODIFIER_CAPS_LOCK &&
                  +HOST_MODIFIER_OPTION == +MODIFIER_OPTION &&
                  +HOST_MODIFIER_CONTROL == +MODIFIER_CONTROL,
              "the host's modifier bits are the library's");

static void trace_event(long number, INT_S32 type, const char* tag)
{
    if (mac_event_loop_debug.flags)
    {
        mac_event_loop_debug.printf("%ld Got id %d\n", number, static_cast<int>(type));
        mac_event_loop_debug.printf("%s", tag);
    }
}

static void key_pressed(INT_U32 key_code)
{
    KEYBOARD::process_key_event(key_code);
}

static void control_char_typed(INT_U8 c)
{
    KEYBOARD::process_char_event(c);
}

static void text_char_typed(INT_U8 c)
{
    KEYBOARD::process_text_char(c);
}

// Positions are clamped to the 16-bit range before the comparison, so x = 40000 is stored as
// 32767. While the pointer stays beyond that limit, further reports equal the stored position and
// do not count as activity.
static void move_pointer(INT_S32 x, INT_S32 y)
{
    if (x < -32768)
        x = -32768;
    if (x > 32767)
        x = 32767;
    if (y < -32768)
        y = -32768;
    if (y > 32767)
        y = 32767;
    if (x == MOUSE::x && y == MOUSE::y)
        return;
    MOUSE::x = static_cast<INT_S16>(x);
    MOUSE::y = static_cast<INT_S16>(y);
    MOUSE::last_event_time = static_cast<INT_S32>(std::time(nullptr));
}

// A press reports all three buttons: the held modifiers turn a left press
// into a right or middle one, so a one-button pointer reaches every button.
static void press_button(INT_U8 host_button)
{
    // The modifiers are read when the press is handled; they are not passed along with the button.
    INT_U16 modifiers = host_input_modifiers();
    INT_U8 middle = 0, right = 0;
    if (host_button == HOST_BUTTON_MIDDLE)
    {
        middle = 1;
    }
    else if (host_button == HOST_BUTTON_RIGHT)
    {
        right = 1;
    }
    else if (host_button == HOST_BUTTON_LEFT)
    {
        INT_U16 middle_bits = static_cast<INT_U16>(middle_mouse_modifier);
        INT_U16 right_bits = static_cast<INT_U16>(right_mouse_modifier);
        // Middle is tested first because its default mask contains the right button's: Control
        // with Shift satisfies both, Control alone only the second. The nonzero test matters,
        // since an empty mask would otherwise match every press.
        if (middle_bits && (modifiers & middle_bits) == middle_bits)
            middle = 1;
        else if (right_bits && (modifiers & right_bits) == right_bits)
            right = 1;
    }
    else
    {
        return; // side buttons have no meaning here
    }
    // All three buttons are written, so one press leaves exactly one of the low three bits set: 4
    // for middle, 2 for right, 1 for left. A button that was already down is dropped from the
    // mask.
    MOUSE::process_mouse_button(3, middle);
    MOUSE::process_mouse_button(2, right);
    MOUSE::process_mouse_button(1, !middle && !right);
}

// The handler is not told which button went up, so the whole mask is cleared.
static void release_buttons()
{
    MOUSE::buttons = 0;
}

static void turn_wheel(INT_S32 steps)
{
    MOUSE::wheel_pos += steps;
    MOUSE::last_event_time = static_cast<INT_S32>(std::time(nullptr));
}

static void quit_requested()
{
    process_quit_request(0);
}

// The entries are positional: their order must follow the field order of HOST_INPUT_HANDLERS.
static const HOST_INPUT_HANDLERS input_handlers = {
    trace_event,  key_pressed,     control_char_typed, text_char_typed, move_pointer,
    press_button, release_buttons, turn_wheel,         quit_requested};

// ---- The pump ------------------------------------------------------------------

void process_os_events()
{
    // Queued library events reach their clients before the new input arrives.
    VELK_EVENT_CLIENT::send_queued_messages();

    // The handlers must be in place before the drain. process_os_events_within_frame does not
    // install them and relies on an earlier call of this function.
    host_input_set_handlers(input_handlers);
    host_input_drain_events();

    // A frame that drew, changed the pointer or moved network data does not
    // sleep, so animations and transfers run at full speed.
    if (events_max_delay_ms != 0 && !events_something_done)
        host_input_wait_event(events_max_delay_ms);

    check_playing_sound_buffers();
    // Cleared last, so work flagged by the messages or input of this pass still prevents the wait
    // above. What the program flags after this call counts for the next pass.
    events_something_done = 0;
}

// The pump without the wait, for use in the middle of a frame. It leaves events_something_done
// alone, so the frame's own pass still sees that work was done.
void process_os_events_within_frame()
{
    VELK_EVENT_CLIENT::send_queued_messages();
    host_input_drain_events(0);
    check_playing_sound_buffers();
}

// ---- KEYBOARD --------------------------------------------------------------

INT_S32 KEYBOARD::code = -1;
// One queue shared by all KEYBOARD objects. It is null exactly when buffer_sz is 0.
INT_U8* KEYBOARD::buffer = nullptr;
INT_S32 KEYBOARD::buffer_sz = 0;
// Index of the newest queued character, not a count: -1 means empty, and the queue holds
// buffer_index + 1 characters.
INT_S32 KEYBOARD::buffer_index = -1;
INT_U8 KEYBOARD::last_ascii = 0;
INT_S16 KEYBOARD::instance_count = 0;

// Platform key characters (Mac Roman) to the library's set: letters and signs
// become their ISO 8859-1 codes, typographic quotes, the ellipsis and the trade
// mark sign their Windows-1252 codes; the rest keep their code.
const INT_U8 KEYBOARD::ascii_mapping[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0xA0, 0xB0, 0xA2, 0xA3, 0xA7, 0xA5, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0x91, 0xA8, 0xAD, 0xC6, 0xD8,
    0xB0, 0xB1, 0xB2, 0xB3, 0xA5, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xAA, 0xBA, 0xBD, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0xC3, 0xC4, 0xC5, 0xC6, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0xCE, 0xCF,
    0xD0, 0xD1, 0x93, 0x94, 0x91, 0x92, 0xF7, 0xD7, 0xFF, 0xD9, 0xDA, 0xA4, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xB7, 0xE2, 0xE3, 0xE4, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0xF0, 0xD2, 0xDA, 0xDB, 0xD9, 0xF5, 0xF6, 0xF7, 0xAF, 0xF9, 0xFA, 0xFB, 0xB8, 0xFD, 0xFE, 0xFF};

// Only an object that finds no queue allocates one, so later objects keep the size and the
// characters already there. If the allocation failed, the next object tries again.
KEYBOARD::KEYBOARD()
{
    if (!buffer)
        set_buffer_sz(10);
    ++instance_count;
}

// The last object to go frees the shared queue and restores the starting state, so a later object
// can begin afresh.
KEYBOARD::~KEYBOARD()
{
    if (--instance_count <= 0)
    {
        instance_count = 0;
        delete[] buffer;
        buffer = nullptr;
        buffer_sz = 0;
        buffer_index = -1;
    }
}

// Any accepted call discards the queued characters, even when the size stays the same. A size of 0
// removes the queue, and a negative one changes nothing.
void KEYBOARD::set_buffer_sz(INT_S32 n)
{
    if (n < 0)
        return;
    if (n != buffer_sz || !buffer)
    {
        delete[] buffer;
        buffer = nullptr;
        buffer_sz = 0;
        if (n > 0)
        {
            buffer = new (std::nothrow) INT_U8[n];
            if (buffer)
                buffer_sz = n;
        }
    }
    buffer_index = -1;
}

// There is one slot, not a queue: a new key code replaces one that get_code has not fetched yet.
INT_U32 KEYBOARD::process_key_event(INT_U32 key_code)
{
    last_keyboard_event = now_seconds();
    code = static_cast<INT_S32>(key_code);
    return key_code;
}

void KEYBOARD::process_char_event(INT_U32 character)
{
    INT_U8 mapped;
    // A sign-extended negative char is still one byte of the platform's set.
    INT_S32 as_signed = static_cast<INT_S32>(character);
    // For example 0xFFFFFF8E reads as -114, so its low byte 0x8E indexes the table, while 300 fits
    // neither range and becomes '?'.
    if (character < 256 || (as_signed >= -128 && as_signed < 0))
        mapped = ascii_mapping[character & 0xFF];
    else
        mapped = '?';
    process_text_char(mapped);
}

// Takes a character already in the library's set, so it is not mapped again. last_ascii records it
// even when it is not queued.
void KEYBOARD::process_text_char(INT_U8 character)
{
    last_keyboard_event = now_seconds();
    last_ascii = character;
    // A zero is not queued because get_char returns 0 to say that the queue is empty.
    if (character == 0 || !buffer)
        return;
    // With a size of 10 the tenth character goes in at index 9; the next one finds 9 + 1 >= 10 and
    // is lost.
    if (buffer_index + 1 >= buffer_sz)
        return; // full: the character is dropped
    buffer[++buffer_index] = character;
}

// Reading consumes the code: a second call returns -1 until another key is pressed.
INT_S32 KEYBOARD::get_code()
{
    INT_S32 result = code;
    code = -1;
    return result;
}

char KEYBOARD::get_char()
{
    if (!buffer || buffer_index < 0)
        return 0;
    char result = static_cast<char>(buffer[0]);
    // buffer_index equals the number of characters left after the first. With three queued it is
    // 2, so two bytes move down and the index becomes 1.
    std::memmove(buffer, buffer + 1, static_cast<size_t>(buffer_index));
    --buffer_index;
    return result;
}

// Asks the host for the key's present state, independent of the queued characters. Every key reads
// as up while the window is inactive.
INT_U8 KEYBOARD::get_key_value(INT_U32 key_code)
{
    if (key_code >= 128 || !host_input_window_active())
        return 0;
    return host_input_key_down(key_code) ? 1 : 0;
}

INT_U8 KEYBOARD::shift_down()
{
    return get_key_value(KEY_SHIFT) || get_key_value(KEY_SHIFT2) ? 1 : 0;
}

INT_U8 KEYBOARD::command_down()
{
    return get_key_value(KEY_COMMAND) || get_key_value(KEY_CONTROL) ? 1 : 0;
}

INT_U8 KEYBOARD::get_key_ascii(INT_U32 key_code, INT_U8 shift)
{
    return host_key_ascii(key_code, shift);
}

// The result points to a static buffer that the next call overwrites; copy it to keep it, and do
// not free it.
char* KEYBOARD::get_key_desc(INT_U32 key_code, INT_U8 shift)
{
    static char desc[2];
    desc[0] = static_cast<char>(get_key_ascii(key_code, shift));
    desc[1] = 0;
    return desc;
}

// Returns 1 when the callback answers 0, 2 on a line feed, 3 when no character is waiting and 4
// after handling one without wait. The line must be zero-terminated with the cursor inside it;
// both persist between calls, so a caller can edit a line over many frames. The callback's first
// argument is 1 for a change or line end, 0 for an idle pass.
INT_S32 KEYBOARD::gets(INT_U8 wait, INT_S16& cursor, char* line, INT_S16 line_sz,
                       GETS_CALLBACK callback, void* user_data)
{
    for (;;)
    {
        char ch = get_char();
        if (ch)
        {
            // The comparisons need the unsigned value: where char is signed, codes from 128 up
            // would be negative and fail the test for printable characters.
            INT_U8 c = static_cast<INT_U8>(ch);
            INT_U8 changed = 0;
            if (c == 10)
            {
                // Text after the cursor is cut off: "abcd" with the cursor at 2 ends as "ab".
                if (line[cursor] != 0)
                {
                    line[cursor] = 0;
                    ++cursor;
                }
                if (callback && !callback(1, line, user_data))
                    return 1;
                return 2;
            }
            if (c == 8)
            {
                if (cursor > 0)
                {
                    --cursor;
                    line[cursor] = 0;
                    changed = 1;
                }
            }
            else if (c >= 32 && cursor < line_sz - 1)
            {
                // One byte is kept for the terminator: with line_sz 10 the last character goes to
                // index 8 and the zero to 9. Typing inside the line also drops the text after the
                // cursor.
                line[cursor] = ch;
                ++cursor;
                line[cursor] = 0;
                changed = 1;
            }
            if (changed && callback && !callback(1, line, user_data))
                return 1;
            if (!wait)
                return 4;
        }
        else
        {
            if (!wait)
                return 3;
            // This is the full pump, so library events reach their clients while gets is still
            // waiting, and each pass may sleep up to events_max_delay_ms.
            process_os_events();
            if (callback && !callback(0, line, user_data))
                return 1;
        }
    }
}

// ---- MOUSE -----------------------------------------------------------------

INT_S16 MOUSE::x = -1;
INT_S16 MOUSE::y = -1;
// Bit n - 1 stands for button n: 1 is left, 2 is right and 4 is middle.
INT_S32 MOUSE::buttons = 0;
INT_S32 MOUSE::wheel_pos = 0;
INT_S32 MOUSE::last_event_time = 0;
INT_S32 MOUSE::last_click_time = 0;
INT_S32 MOUSE::last_click_gap = 0;
INT_S32 MOUSE::last_left_down_time = 0;
INT_S32 MOUSE::last_left_down_gap = 0;
INT_S32 MOUSE::last_left_up_time = 0;
INT_S32 MOUSE::last_left_up_gap = 0;
// Holds the time in milliseconds of the latest left press, whether or not it was a double one.
INT_U32 MOUSE::last_double_click_time = 0;
INT_U32 MOUSE::previous_left_press_time = 0;
INT_U32 MOUSE::left_click_double_rate = 1000;
INT_U8 MOUSE::last_left_click_was_double = 0;
INT_U8 MOUSE::pointer_displayed = 1;
INT_S16 MOUSE::number_of_buttons = 0;
INT_S8 MOUSE::current_cursor = -1;

MOUSE::MOUSE()
{
    number_of_buttons = get_max_buttons();
}

MOUSE::~MOUSE() {}

void MOUSE::process_mouse_button(INT_S16 button, INT_U8 pressed)
{
    INT_S32 t = now_seconds();
    last_click_gap = t - last_click_time;
    last_click_time = t;
    last_event_time = t;
    if (button == 1)
    {
        if (pressed)
        {
            INT_U32 m = get_ms_count();
            // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFB to 5 gives
            // 10. Each press is compared with the one before, so a third quick press counts as
            // double too.
            last_left_click_was_double = (m - last_double_click_time) < left_click_double_rate;
            // The old time must be saved before the next line overwrites it.
            previous_left_press_time = last_double_click_time;
            last_double_click_time = m;
            last_left_down_gap = t - last_left_down_time;
            last_left_down_time = t;
        }
        else
        {
            last_left_up_gap = t - last_left_up_time;
            last_left_up_time = t;
        }
    }
    if (button >= 1 && button <= 32)
    {
        // The unsigned shift lets button 32 use the top bit without signed overflow.
        INT_U32 bit = 1u << (button - 1);
        if (pressed)
            buttons = static_cast<INT_S32>(static_cast<INT_U32>(buttons) | bit);
        else
            buttons = static_cast<INT_S32>(static_cast<INT_U32>(buttons) & ~bit);
    }
}

INT_S16 MOUSE::get_max_buttons()
{
    return 3;
}

// The stored x and y are not changed here; they follow when the host reports the motion through
// move_pointer.
void MOUSE::set_position(INT_S16 new_x, INT_S16 new_y)
{
    host_pointer_warp(new_x, new_y);
}

// Does not update pointer_displayed; display_pointer and hide_pointer do that around it. Called
// directly, it leaves their record of the pointer's state unchanged.
INT_U8 MOUSE::set_pointer_visible(INT_U8 visible)
{
    host_pointer_show(visible);
    events_something_done = 1;
    return 1;
}

void MOUSE::display_pointer()
{
    if (pointer_displayed)
        return;
    set_pointer_visible(1);
    pointer_displayed = 1;
}

// Calls do not nest: after two hides, a single display_pointer shows the pointer again.
void MOUSE::hide_pointer()
{
    if (!pointer_displayed)
        return;
    set_pointer_visible(0);
    pointer_displayed = 0;
}

// Returns 1 for a supported shape and 0 for any other, such as 2, which leaves the pointer as it
// is.
INT_U8 MOUSE::set_mouse_cursor(INT_S8 kind, INT_U8 test_only)
{
    switch (kind)
    {
    case -1:
        host_pointer_set_shape(kind); // the arrow is set even when only testing
        return 1;
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
        if (!test_only)
            host_pointer_set_shape(kind);
        return 1;
    default: return 0;
    }
}

// ---- JOYSTICK --------------------------------------------------------------

INT_S32 JOYSTICK::read_joystick()
{
    return 0;
}

// Reports that no information is available and leaves the caller's structure untouched.
INT_U8 JOYSTICK::get_info(JOYSTICK_INFO&)
{
    return 0;
}

// The handles the host keeps for the life of the program: the typed-character
// queue of 10 and the button count live until exit.
static KEYBOARD host_keyboard;
// Constructing it at start-up sets number_of_buttons to 3; until then it reads 0.
static MOUSE host_mouse;
