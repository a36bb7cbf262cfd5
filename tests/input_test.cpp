// Input state and the event pump: key translation, SDL events injected into the
// pump reaching KEYBOARD and MOUSE, the typed-character queue, clicks, wheel,
// the idle wait.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "debug_stream.h"
#include "host_input.h"
#include "host_system.h"
#include "image.h"
#include "input.h"
#include "velk_main.h"
#include "window.h"

namespace {

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        KEYBOARD::set_buffer_sz(10);
        KEYBOARD::code = -1;
        MOUSE::x = MOUSE::y = -1;
        MOUSE::buttons = 0;
        MOUSE::wheel_pos = 0;
        host_input_release_all_keys();
        host_input_set_window_active(1);
        saved_delay = events_max_delay_ms;
        events_max_delay_ms = 0;
    }
    void TearDown() override
    {
        events_max_delay_ms = saved_delay;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window_close_handler = nullptr;
        window_aborted = 0;
    }

    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static void key(SDL_Scancode scancode, bool down)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        push(e);
    }

    static void text(const char* utf8)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        push(e);
    }

    static void button(Uint8 which, bool down, int x, int y)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }

    INT_U32 saved_delay = 50;
};

// ---- Key translation -----------------------------------------------------------

TEST(KeyTable, EveryNamedKeyTranslatesBothWays)
{
    struct
    {
        SDL_Scancode scancode;
        INT_S32 code;
    } const cases[] = {
        {SDL_SCANCODE_RETURN, KEY_RETURN},
        {SDL_SCANCODE_TAB, KEY_TAB},
        {SDL_SCANCODE_SPACE, KEY_SPACE},
        {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
        {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
        {SDL_SCANCODE_LGUI, KEY_COMMAND},
        {SDL_SCANCODE_LSHIFT, KEY_SHIFT},
        {SDL_SCANCODE_CAPSLOCK, KEY_CAPS_LOCK},
        {SDL_SCANCODE_LCTRL, KEY_CONTROL},
        {SDL_SCANCODE_HOME, KEY_HOME},
        {SDL_SCANCODE_PAGEUP, KEY_PAGE_UP},
        {SDL_SCANCODE_DELETE, KEY_DELETE},
        {SDL_SCANCODE_END, KEY_END},
        {SDL_SCANCODE_PAGEDOWN, KEY_PAGE_DOWN},
        {SDL_SCANCODE_LEFT, KEY_LEFT},
        {SDL_SCANCODE_RIGHT, KEY_RIGHT},
        {SDL_SCANCODE_DOWN, KEY_DOWN},
        {SDL_SCANCODE_UP, KEY_UP},
        // A few unnamed keys whose codes data files store.
        {SDL_SCANCODE_A, 0x00},
        {SDL_SCANCODE_Z, 0x06},
        {SDL_SCANCODE_Q, 0x0C},
        {SDL_SCANCODE_1, 0x12},
        {SDL_SCANCODE_0, 0x1D},
        {SDL_SCANCODE_F1, 0x7A},
        {SDL_SCANCODE_F12, 0x6F},
        {SDL_SCANCODE_KP_ENTER, 0x4C},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_RCTRL, 0x3E},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        EXPECT_EQ(host_key_code_from_scancode(c.scancode), c.code);
        EXPECT_EQ(host_scancode_from_key_code(c.code), c.scancode);
    }
    EXPECT_EQ(host_key_code_from_scancode(SDL_SCANCODE_UNKNOWN), -1);
    EXPECT_EQ(host_scancode_from_key_code(KEY_SHIFT2), SDL_SCANCODE_UNKNOWN);
}

TEST(KeyTable, EveryMappedKeyRoundTripsAndStaysBelow128)
{
    std::set<INT_S32> codes;
    for (int sc = SDL_SCANCODE_UNKNOWN; sc < SDL_NUM_SCANCODES; ++sc)
    {
        INT_S32 code = host_key_code_from_scancode(sc);
        if (code < 0)
            continue;
        EXPECT_LT(code, 128) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        // The scancode reported back for the code is a key with that same code.
        EXPECT_EQ(host_key_code_from_scancode(host_scancode_from_key_code(code)), code);
        codes.insert(code);
    }
    EXPECT_GE(codes.size(), 100u); // letters, digits, signs, function keys, keypad, modifiers
}

TEST(KeyTable, ControlCharactersEditBoxesExpect)
{
    struct
    {
        SDL_Scancode scancode;
        INT_U16 modifiers;
        INT_U8 expected;
    } const cases[] = {
        {SDL_SCANCODE_RETURN, 0, 10},
        {SDL_SCANCODE_KP_ENTER, 0, 10},
        {SDL_SCANCODE_BACKSPACE, 0, 8},
        {SDL_SCANCODE_TAB, 0, 9},
        {SDL_SCANCODE_ESCAPE, 0, 27},
        {SDL_SCANCODE_DELETE, 0, 127},
        {SDL_SCANCODE_C, MODIFIER_CONTROL, 'c'},
        {SDL_SCANCODE_V, MODIFIER_COMMAND, 'v'},
        {SDL_SCANCODE_Z, MODIFIER_CONTROL | MODIFIER_SHIFT, 'Z'},
        {SDL_SCANCODE_A, 0, 0}, // plain letters arrive as typed text
        {SDL_SCANCODE_A, MODIFIER_SHIFT, 0},
        {SDL_SCANCODE_1, MODIFIER_CONTROL, 0},
        {SDL_SCANCODE_LEFT, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        EXPECT_EQ(host_key_control_char(c.scancode, c.modifiers), c.expected);
    }
}

TEST(KeyTable, KeyAsciiFollowsShift)
{
    EXPECT_EQ(KEYBOARD::get_key_ascii(0x00, 0), 'a');
    EXPECT_EQ(KEYBOARD::get_key_ascii(0x00, 1), 'A');
    EXPECT_EQ(KEYBOARD::get_key_ascii(0x12, 0), '1');
    EXPECT_EQ(KEYBOARD::get_key_ascii(0x12, 1), '!');
    EXPECT_STREQ(KEYBOARD::get_key_desc(0x2C, 0), "/");
    EXPECT_EQ(KEYBOARD::get_key_ascii(KEY_SHIFT2, 0), 0);
}

// ---- Events injected through SDL --------------------------------------------------

TEST_F(InputTest, InjectedKeysAndTextReachTheKeyboardState)
{
    key(SDL_SCANCODE_RETURN, true);
    key(SDL_SCANCODE_RETURN, false);
    text("h\xC3\xA9"); // "hé": Latin-1 letters arrive as themselves
    text("\xCE\xB1");  // a Greek alpha cannot be one queued character
    key(SDL_SCANCODE_LCTRL, true);
    key(SDL_SCANCODE_C, true);
    text("c"); // some systems also send the letter as text: not doubled
    // A press and its release never fall into one frame, or the frame would not see the press:
    // the release and what follows it wait for the next one.
    process_os_events();
    EXPECT_TRUE(KEYBOARD::get_key_value(KEY_RETURN));
    EXPECT_EQ(KEYBOARD::get_char(), 10); // Return as a line feed
    process_os_events();

    EXPECT_EQ(KEYBOARD::get_code(), 0x08); // the last key down: C (Control is no key press)
    EXPECT_EQ(KEYBOARD::get_code(), -1);   // consumed
    EXPECT_EQ(KEYBOARD::get_char(), 'h');
    EXPECT_EQ(static_cast<INT_U8>(KEYBOARD::get_char()), 0xE9);
    EXPECT_EQ(KEYBOARD::get_char(), '?');
    EXPECT_EQ(KEYBOARD::get_char(), 'c');
    EXPECT_EQ(KEYBOARD::get_char(), 0);
    EXPECT_TRUE(KEYBOARD::get_key_value(KEY_CONTROL));
    EXPECT_TRUE(KEYBOARD::get_key_value(0x08));
    EXPECT_FALSE(KEYBOARD::get_key_value(KEY_RETURN)); // released again

    key(SDL_SCANCODE_LCTRL, false);
    key(SDL_SCANCODE_RSHIFT, true);
    process_os_events();
    EXPECT_FALSE(KEYBOARD::get_key_value(KEY_CONTROL));
    EXPECT_EQ(KEYBOARD::get_code(), -1); // a modifier alone is held, not pressed
    EXPECT_EQ(host_input_modifiers(), MODIFIER_SHIFT);
}

TEST_F(InputTest, KeyValueNeedsAnActiveWindowAndACodeBelow128)
{
    host_input_set_key_down(KEY_SHIFT, 1);
    EXPECT_TRUE(KEYBOARD::get_key_value(KEY_SHIFT));
    EXPECT_FALSE(KEYBOARD::get_key_value(KEY_SHIFT2));
    host_input_set_window_active(0);
    EXPECT_FALSE(KEYBOARD::get_key_value(KEY_SHIFT));

    // Losing the focus forgets held keys: their releases go to another window.
    host_input_set_window_active(1);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    process_os_events();
    EXPECT_FALSE(host_input_window_active());
    host_input_set_window_active(1);
    EXPECT_FALSE(KEYBOARD::get_key_value(KEY_SHIFT));
}

TEST_F(InputTest, InjectedClickReachesTheMouseState)
{
    button(SDL_BUTTON_LEFT, true, 12, 34);
    // The pump's trace channel names every event it drains.
    mac_event_loop_debug.flags = DEBUG_WRITE_TO_CONSOLE;
    testing::internal::CaptureStdout();
    process_os_events();
    std::string trace = testing::internal::GetCapturedStdout();
    mac_event_loop_debug.flags = 0;
    EXPECT_NE(trace.find(" Got id 1025\n\tmouseDown\n"), std::string::npos) << trace;
    EXPECT_EQ(MOUSE::x, 12);
    EXPECT_EQ(MOUSE::y, 34);
    EXPECT_EQ(MOUSE::buttons, 1);

    button(SDL_BUTTON_LEFT, false, 12, 34);
    process_os_events();
    EXPECT_EQ(MOUSE::buttons, 0);

    // A double click arriving in one go, then a move away: every frame sees one change of the
    // buttons, the press where it happened, and only then the move.
    button(SDL_BUTTON_LEFT, true, 20, 30);
    button(SDL_BUTTON_LEFT, false, 20, 30);
    button(SDL_BUTTON_LEFT, true, 20, 30);
    button(SDL_BUTTON_LEFT, false, 20, 30);
    SDL_Event away;
    SDL_zero(away);
    away.type = SDL_MOUSEMOTION;
    away.motion.x = 300;
    away.motion.y = 200;
    push(away);
    const INT_S32 frames[] = {1, 0, 1, 0};
    for (INT_S32 expected : frames)
    {
        process_os_events();
        EXPECT_EQ(MOUSE::buttons, expected);
        EXPECT_EQ(MOUSE::x, 20);
    }
    process_os_events();
    EXPECT_EQ(MOUSE::x, 300);

    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 7;
    push(e);
    process_os_events();
    EXPECT_EQ(MOUSE::x, 100);
    EXPECT_EQ(MOUSE::y, 7);
}

TEST_F(InputTest, ModifiersTurnALeftClickIntoRightOrMiddle)
{
    struct
    {
        SDL_Scancode held[2];
        Uint8 sdl_button;
        INT_S32 expected;
    } const cases[] = {
        {{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN}, SDL_BUTTON_LEFT, 0x1},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_UNKNOWN}, SDL_BUTTON_LEFT, 0x2},
        {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT}, SDL_BUTTON_LEFT, 0x4},
        {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_UNKNOWN}, SDL_BUTTON_LEFT, 0x1},
        {{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN}, SDL_BUTTON_RIGHT, 0x2},
        {{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN}, SDL_BUTTON_MIDDLE, 0x4},
    };
    for (const auto& c : cases)
    {
        host_input_release_all_keys();
        MOUSE::buttons = 0;
        for (SDL_Scancode held : c.held)
            if (held != SDL_SCANCODE_UNKNOWN)
                key(held, true);
        button(c.sdl_button, true, 5, 5);
        process_os_events();
        EXPECT_EQ(MOUSE::buttons, c.expected) << "button " << int(c.sdl_button);
        // Releasing any button releases all three.
        button(SDL_BUTTON_RIGHT, false, 5, 5);
        process_os_events();
        EXPECT_EQ(MOUSE::buttons, 0);
    }
}

TEST_F(InputTest, WheelAccumulatesVerticalSteps)
{
    auto wheel = [](int y, Uint32 direction) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        push(e);
    };
    wheel(3, SDL_MOUSEWHEEL_NORMAL);
    wheel(-1, SDL_MOUSEWHEEL_NORMAL);
    wheel(2, SDL_MOUSEWHEEL_FLIPPED); // natural scrolling reports the other sign
    process_os_events();
    EXPECT_EQ(MOUSE::wheel_pos, 0);
    wheel(1, SDL_MOUSEWHEEL_NORMAL);
    process_os_events();
    EXPECT_EQ(MOUSE::wheel_pos, 1);
}

TEST_F(InputTest, QuitAndCloseAskTheCloseHandler)
{
    static int asked;
    static INT_U8 answer;
    asked = 0;
    window_close_handler = [](INT_S16 id) -> INT_U8 {
        EXPECT_EQ(id, 0);
        ++asked;
        return answer;
    };
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    answer = 0;
    push(e);
    process_os_events();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window_aborted, 0);

    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    answer = 1;
    push(e);
    process_os_events();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(window_aborted, 1);
}

// ---- Idle wait -----------------------------------------------------------------------

static double pump_ms()
{
    auto start = std::chrono::steady_clock::now();
    process_os_events();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

TEST_F(InputTest, IdleWaitUsesRealMillisecondsUnlessOffOrBusy)
{
    // Under the fake clock an idle frame returns at once: tests move time themselves.
    host_use_fake_clock(1);
    events_max_delay_ms = 60;
    EXPECT_LT(pump_ms(), 30.0);

    host_use_fake_clock(0); // the real wait is measured in real milliseconds
    events_max_delay_ms = 0;
    EXPECT_LT(pump_ms(), 30.0);

    events_max_delay_ms = 60;
    events_something_done = 1;
    EXPECT_LT(pump_ms(), 30.0);
    EXPECT_EQ(events_something_done, 0); // cleared at the end of every pump

    EXPECT_GE(pump_ms(), 50.0);

    // An event that arrives during the wait ends it and is handled, also when it enters SDL's
    // queue a while after the watches that wake the wait have seen it (a slow watch of its own,
    // run after the library's, stands for a pushing thread that is held up there).
    events_max_delay_ms = 2000;
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const SDL_EventFilter slow = [](void*, SDL_Event*) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            return 1;
        };
        SDL_AddEventWatch(slow, nullptr);
        key(SDL_SCANCODE_TAB, true);
        SDL_DelEventWatch(slow, nullptr);
    });
    EXPECT_LT(pump_ms(), 1000.0);
    typist.join();
    EXPECT_EQ(KEYBOARD::get_code(), KEY_TAB);
    host_use_fake_clock(1);

    set_max_idle_ms(0);
    EXPECT_EQ(get_max_idle_ms(), 0u);
}

// The pump drains what is queued, then waits while idle, and the frame's widgets look after
// both. Keys that arrive while it waits must not pass over what the drain took: Shift released
// before the widgets saw Shift+Tab turned it into Tab, and a release taken before they saw the
// press lost the key.
TEST_F(InputTest, WhatArrivesDuringTheIdleWaitComesAfterTheFrameSawWhatWasDrained)
{
    host_use_fake_clock(0);
    events_max_delay_ms = 2000;
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_TAB, true);
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        key(SDL_SCANCODE_LSHIFT, false);
        key(SDL_SCANCODE_TAB, false);
    });
    process_os_events();
    const bool shift = KEYBOARD::shift_down(), tab = KEYBOARD::get_key_value(KEY_TAB);
    typist.join();
    EXPECT_TRUE(shift) << "Shift+Tab seen without Shift";
    EXPECT_TRUE(tab) << "Tab's release taken before the frame saw its press";
    EXPECT_EQ(KEYBOARD::get_code(), KEY_TAB);

    // The releases follow in the next frame.
    process_os_events();
    EXPECT_FALSE(KEYBOARD::shift_down());
    EXPECT_FALSE(KEYBOARD::get_key_value(KEY_TAB));
    host_use_fake_clock(1);
}

// ---- Typed-character queue -------------------------------------------------------------

TEST_F(InputTest, QueueKeepsTenCharactersAndDropsTheEleventh)
{
    for (int i = 0; i < 11; ++i)
        KEYBOARD::process_char_event('a' + i);
    EXPECT_EQ(KEYBOARD::last_ascii, 'k'); // seen though dropped
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(KEYBOARD::get_char(), 'a' + i);
    EXPECT_EQ(KEYBOARD::get_char(), 0);
}

TEST_F(InputTest, CharactersAreMappedFromThePlatformSet)
{
    struct
    {
        INT_U32 in;
        INT_U8 out;
    } const cases[] = {
        {'A', 'A'},
        {13, 13},
        {0x8E, 0xE9}, // e acute
        {0xD2, 0x93}, // left double quote, Windows-1252
        {0xC9, 0x85}, // ellipsis
        {0xAA, 0x99}, // trade mark
        {0xF0, 0xF0}, // no counterpart: kept
        {256, '?'},
        {0x20AC, '?'},
        {static_cast<INT_U32>(-23), KEYBOARD::ascii_mapping[233]}, // a sign-extended char
    };
    for (const auto& c : cases)
    {
        KEYBOARD::process_char_event(c.in);
        EXPECT_EQ(KEYBOARD::last_ascii, c.out) << c.in;
        EXPECT_EQ(static_cast<INT_U8>(KEYBOARD::get_char()), c.out) << c.in;
    }
}

TEST_F(InputTest, BufferSizeChanges)
{
    KEYBOARD::process_char_event('x');
    KEYBOARD::set_buffer_sz(-1); // ignored
    EXPECT_EQ(KEYBOARD::buffer_sz, 10);
    EXPECT_EQ(KEYBOARD::buffer_index, 0);
    KEYBOARD::set_buffer_sz(10); // same size: emptied
    EXPECT_EQ(KEYBOARD::get_char(), 0);
    KEYBOARD::set_buffer_sz(0); // no queue: characters only reach last_ascii
    KEYBOARD::process_char_event('y');
    EXPECT_EQ(KEYBOARD::last_ascii, 'y');
    EXPECT_EQ(KEYBOARD::get_char(), 0);
    KEYBOARD::set_buffer_sz(2);
    KEYBOARD::process_char_event('1');
    KEYBOARD::process_char_event('2');
    KEYBOARD::process_char_event('3');
    EXPECT_EQ(KEYBOARD::get_char(), '1');
    EXPECT_EQ(KEYBOARD::get_char(), '2');
    EXPECT_EQ(KEYBOARD::get_char(), 0);
}

TEST_F(InputTest, GetsEditsALineFromTheQueue)
{
    char line[4] = {0};
    INT_S16 cursor = 0;
    static int calls;
    calls = 0;
    auto count = [](INT_U8, char*, void*) -> INT_U8 {
        ++calls;
        return 1;
    };
    EXPECT_EQ(KEYBOARD::gets(0, cursor, line, sizeof(line), count, nullptr), 3); // nothing waiting
    for (char c : {'a', 'b', '\b', 'c', 'd', 'e', '\x01'})
        KEYBOARD::process_char_event(static_cast<INT_U8>(c));
    while (KEYBOARD::gets(0, cursor, line, sizeof(line), count, nullptr) == 4)
    {
    }
    EXPECT_STREQ(line, "acd"); // 'e' did not fit, the control character was ignored
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(calls, 5);              // a, b, backspace, c, d
    KEYBOARD::process_char_event(13); // a carriage return does not end the line...
    KEYBOARD::process_char_event(10); // ...a line feed does
    EXPECT_EQ(KEYBOARD::gets(1, cursor, line, sizeof(line), count, nullptr), 2);
    // A callback that refuses stops the input.
    KEYBOARD::process_char_event('z');
    cursor = 0;
    EXPECT_EQ(KEYBOARD::gets(
                  0, cursor, line, sizeof(line), [](INT_U8, char*, void*) -> INT_U8 { return 0; },
                  nullptr),
              1);
}

// ---- Mouse buttons -----------------------------------------------------------------------

TEST_F(InputTest, DoubleClickNeedsLessThanTheRate)
{
    host_use_fake_clock(1);
    MOUSE::process_mouse_button(1, 1);
    MOUSE::process_mouse_button(1, 0);
    host_advance_fake_clock(999);
    MOUSE::process_mouse_button(1, 1);
    EXPECT_TRUE(MOUSE::last_left_click_was_double);
    MOUSE::process_mouse_button(1, 0);
    host_advance_fake_clock(1000);
    MOUSE::process_mouse_button(1, 1);
    EXPECT_FALSE(MOUSE::last_left_click_was_double);
    host_use_fake_clock(0);
}

TEST_F(InputTest, ButtonBitsAndStamps)
{
    MOUSE::process_mouse_button(2, 1);
    MOUSE::process_mouse_button(3, 1);
    EXPECT_EQ(MOUSE::buttons, 0x6);
    MOUSE::process_mouse_button(2, 0);
    EXPECT_EQ(MOUSE::buttons, 0x4);
    MOUSE::process_mouse_button(32, 1);
    EXPECT_EQ(static_cast<INT_U32>(MOUSE::buttons), 0x80000004u);
    MOUSE::process_mouse_button(33, 1); // no such bit
    MOUSE::process_mouse_button(0, 1);
    EXPECT_EQ(static_cast<INT_U32>(MOUSE::buttons), 0x80000004u);
    EXPECT_NE(MOUSE::last_event_time, 0);
    EXPECT_EQ(MOUSE::get_max_buttons(), 3);
    EXPECT_EQ(MOUSE::number_of_buttons, 3); // the host's own handle is built
}

TEST(MouseCursor, SupportedKinds)
{
    struct
    {
        INT_S8 kind;
        INT_U8 supported;
    } const cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 0}, {-2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MOUSE::set_mouse_cursor(c.kind, 1), c.supported) << int(c.kind);
}

TEST(MousePointer, ShowAndHideNeverNest)
{
    events_something_done = 0;
    MOUSE::hide_pointer();
    EXPECT_EQ(MOUSE::pointer_displayed, 0);
    EXPECT_EQ(events_something_done, 1); // a visible change: the frame does not idle
    events_something_done = 0;
    MOUSE::hide_pointer();
    EXPECT_EQ(events_something_done, 0);
    MOUSE::display_pointer();
    EXPECT_EQ(MOUSE::pointer_displayed, 1);
}

TEST(Joystick, NoneOnThisHost)
{
    JOYSTICK joystick;
    JOYSTICK_INFO info = {7, 7};
    EXPECT_EQ(joystick.read_joystick(), 0);
    EXPECT_FALSE(joystick.get_info(info));
    EXPECT_EQ(info.axes, 7);
}

} // namespace

namespace {

// With a window open (dummy video), exposure and focus events redraw it and the
// pointer can be moved.
TEST(InputWindow, ExposureFocusAndPointerWithAWindow)
{
    // The tests run on SDL's dummy video driver, which always opens a window.
    ASSERT_TRUE(open_window("Input", 64, 48, 0, 0)) << "no window on the dummy video driver";
    events_max_delay_ms = 0;
    IMAGE* back_buffer = get_back_buffer(0);
    ASSERT_NE(back_buffer, nullptr);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    process_os_events();
    EXPECT_TRUE(host_input_window_active());
    // The whole back buffer was shown again: nothing is left dirty.
    EXPECT_EQ(back_buffer->dirty_x1, -1);
    EXPECT_TRUE(MOUSE::set_mouse_cursor(5, 0));
    MOUSE::set_position(10, 11);
    process_os_events();
    close_window(0);
    events_max_delay_ms = 50;
}

} // namespace
