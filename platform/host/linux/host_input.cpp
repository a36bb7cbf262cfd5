// The Linux event pump: SDL events told to the library's input handlers, with SDL
// scancodes translated into the Mac virtual key numbering.
#include "host_input.h"
#include "host_system.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "host_text.h"
#include "host_video.h"

// ---- Key table ---------------------------------------------------------------

struct KEY_MAP_ENTRY
{
    SDL_Scancode scancode;
    INT_U8 code;
};

// One entry per physical key. Where a PC key has no Mac counterpart it takes the
// code of the key that sits in its place on a Mac keyboard (Insert is Help,
// Print Screen, Scroll Lock and Pause are F13 to F15). The first entry of a
// code is the one reported back by host_scancode_from_key_code.
static const KEY_MAP_ENTRY key_map[] = {{SDL_SCANCODE_A, 0x00},
                                        {SDL_SCANCODE_S, 0x01},
                                        {SDL_SCANCODE_D, 0x02},
                                        {SDL_SCANCODE_F, 0x03},
                                        {SDL_SCANCODE_H, 0x04},
                                        {SDL_SCANCODE_G, 0x05},
                                        {SDL_SCANCODE_Z, 0x06},
                                        {SDL_SCANCODE_X, 0x07},
                                        {SDL_SCANCODE_C, 0x08},
                                        {SDL_SCANCODE_V, 0x09},
                                        {SDL_SCANCODE_NONUSBACKSLASH, 0x0A},
                                        {SDL_SCANCODE_B, 0x0B},
                                        {SDL_SCANCODE_Q, 0x0C},
                                        {SDL_SCANCODE_W, 0x0D},
                                        {SDL_SCANCODE_E, 0x0E},
                                        {SDL_SCANCODE_R, 0x0F},
                                        {SDL_SCANCODE_Y, 0x10},
                                        {SDL_SCANCODE_T, 0x11},
                                        {SDL_SCANCODE_1, 0x12},
                                        {SDL_SCANCODE_2, 0x13},
                                        {SDL_SCANCODE_3, 0x14},
                                        {SDL_SCANCODE_4, 0x15},
                                        {SDL_SCANCODE_6, 0x16},
                                        {SDL_SCANCODE_5, 0x17},
                                        {SDL_SCANCODE_EQUALS, 0x18},
                                        {SDL_SCANCODE_9, 0x19},
                                        {SDL_SCANCODE_7, 0x1A},
                                        {SDL_SCANCODE_MINUS, 0x1B},
                                        {SDL_SCANCODE_8, 0x1C},
                                        {SDL_SCANCODE_0, 0x1D},
                                        {SDL_SCANCODE_RIGHTBRACKET, 0x1E},
                                        {SDL_SCANCODE_O, 0x1F},
                                        {SDL_SCANCODE_U, 0x20},
                                        {SDL_SCANCODE_LEFTBRACKET, 0x21},
                                        {SDL_SCANCODE_I, 0x22},
                                        {SDL_SCANCODE_P, 0x23},
                                        {SDL_SCANCODE_RETURN, 0x24},
                                        {SDL_SCANCODE_L, 0x25},
                                        {SDL_SCANCODE_J, 0x26},
                                        {SDL_SCANCODE_APOSTROPHE, 0x27},
                                        {SDL_SCANCODE_K, 0x28},
                                        {SDL_SCANCODE_SEMICOLON, 0x29},
                                        {SDL_SCANCODE_BACKSLASH, 0x2A},
                                        {SDL_SCANCODE_NONUSHASH, 0x2A},
                                        {SDL_SCANCODE_COMMA, 0x2B},
                                        {SDL_SCANCODE_SLASH, 0x2C},
                                        {SDL_SCANCODE_N, 0x2D},
                                        {SDL_SCANCODE_M, 0x2E},
                                        {SDL_SCANCODE_PERIOD, 0x2F},
                                        {SDL_SCANCODE_TAB, 0x30},
                                        {SDL_SCANCODE_SPACE, 0x31},
                                        {SDL_SCANCODE_GRAVE, 0x32},
                                        {SDL_SCANCODE_BACKSPACE, 0x33},
                                        {SDL_SCANCODE_ESCAPE, 0x35},
                                        {SDL_SCANCODE_RGUI, 0x36},
                                        {SDL_SCANCODE_LGUI, 0x37},
                                        {SDL_SCANCODE_LSHIFT, 0x38},
                                        {SDL_SCANCODE_CAPSLOCK, 0x39},
                                        {SDL_SCANCODE_LALT, 0x3A},
                                        {SDL_SCANCODE_LCTRL, 0x3B},
                                        {SDL_SCANCODE_RSHIFT, 0x3C},
                                        {SDL_SCANCODE_RALT, 0x3D},
                                        {SDL_SCANCODE_RCTRL, 0x3E},
                                        {SDL_SCANCODE_F17, 0x40},
                                        {SDL_SCANCODE_KP_PERIOD, 0x41},
                                        {SDL_SCANCODE_KP_MULTIPLY, 0x43},
                                        {SDL_SCANCODE_KP_PLUS, 0x45},
                                        {SDL_SCANCODE_NUMLOCKCLEAR, 0x47},
                                        {SDL_SCANCODE_VOLUMEUP, 0x48},
                                        {SDL_SCANCODE_VOLUMEDOWN, 0x49},
                                        {SDL_SCANCODE_MUTE, 0x4A},
                                        {SDL_SCANCODE_KP_DIVIDE, 0x4B},
                                        {SDL_SCANCODE_KP_ENTER, 0x4C},
                                        {SDL_SCANCODE_KP_MINUS, 0x4E},
                                        {SDL_SCANCODE_F18, 0x4F},
                                        {SDL_SCANCODE_F19, 0x50},
                                        {SDL_SCANCODE_KP_EQUALS, 0x51},
                                        {SDL_SCANCODE_KP_0, 0x52},
                                        {SDL_SCANCODE_KP_1, 0x53},
                                        {SDL_SCANCODE_KP_2, 0x54},
                                        {SDL_SCANCODE_KP_3, 0x55},
                                        {SDL_SCANCODE_KP_4, 0x56},
                                        {SDL_SCANCODE_KP_5, 0x57},
                                        {SDL_SCANCODE_KP_6, 0x58},
                                        {SDL_SCANCODE_KP_7, 0x59},
                                        {SDL_SCANCODE_F20, 0x5A},
                                        {SDL_SCANCODE_KP_8, 0x5B},
                                        {SDL_SCANCODE_KP_9, 0x5C},
                                        {SDL_SCANCODE_INTERNATIONAL3, 0x5D},
                                        {SDL_SCANCODE_INTERNATIONAL1, 0x5E},
                                        {SDL_SCANCODE_KP_COMMA, 0x5F},
                                        {SDL_SCANCODE_F5, 0x60},
                                        {SDL_SCANCODE_F6, 0x61},
                                        {SDL_SCANCODE_F7, 0x62},
                                        {SDL_SCANCODE_F3, 0x63},
                                        {SDL_SCANCODE_F8, 0x64},
                                        {SDL_SCANCODE_F9, 0x65},
                                        {SDL_SCANCODE_LANG2, 0x66},
                                        {SDL_SCANCODE_F11, 0x67},
                                        {SDL_SCANCODE_LANG1, 0x68},
                                        {SDL_SCANCODE_F13, 0x69},
                                        {SDL_SCANCODE_PRINTSCREEN, 0x69},
                                        {SDL_SCANCODE_F16, 0x6A},
                                        {SDL_SCANCODE_F14, 0x6B},
                                        {SDL_SCANCODE_SCROLLLOCK, 0x6B},
                                        {SDL_SCANCODE_F10, 0x6D},
                                        {SDL_SCANCODE_APPLICATION, 0x6E},
                                        {SDL_SCANCODE_F12, 0x6F},
                                        {SDL_SCANCODE_F15, 0x71},
                                        {SDL_SCANCODE_PAUSE, 0x71},
                                        {SDL_SCANCODE_HELP, 0x72},
                                        {SDL_SCANCODE_INSERT, 0x72},
                                        {SDL_SCANCODE_HOME, 0x73},
                                        {SDL_SCANCODE_PAGEUP, 0x74},
                                        {SDL_SCANCODE_DELETE, 0x75},
                                        {SDL_SCANCODE_F4, 0x76},
                                        {SDL_SCANCODE_END, 0x77},
                                        {SDL_SCANCODE_F2, 0x78},
                                        {SDL_SCANCODE_PAGEDOWN, 0x79},
                                        {SDL_SCANCODE_F1, 0x7A},
                                        {SDL_SCANCODE_LEFT, 0x7B},
                                        {SDL_SCANCODE_RIGHT, 0x7C},
                                        {SDL_SCANCODE_DOWN, 0x7D},
                                        {SDL_SCANCODE_UP, 0x7E},
                                        {SDL_SCANCODE_POWER, 0x7F}};

static const size_t key_map_count = sizeof(key_map) / sizeof(key_map[0]);

// Characters of the keys on a US layout (unshifted, shifted), by key code; the
// fallback of host_key_ascii when SDL has no keyboard layout (no video).
static const char* const us_plain = "asdfhgzxcvSbqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t `\b";
static const char* const us_shifted = "ASDFHGZXCVSBQWERYT!@#$^%+(&_*)}OU{IP\rLJ\"K:|<?NM>\t ~\b";

INT_S32 host_key_code_from_scancode(INT_S32 scancode)
{
    for (size_t i = 0; i < key_map_count; ++i)
        if (key_map[i].scancode == scancode)
            return key_map[i].code;
    return -1;
}

INT_S32 host_scancode_from_key_code(INT_S32 key_code)
{
    for (size_t i = 0; i < key_map_count; ++i)
        if (key_map[i].code == key_code)
            return key_map[i].scancode;
    return SDL_SCANCODE_UNKNOWN;
}

// ---- Key state -----------------------------------------------------------------

static INT_U8 keys_down[128];
static INT_U8 window_active = 0;

INT_U8 host_input_key_down(INT_U32 key_code)
{
    return key_code < 128 ? keys_down[key_code] : 0;
}

void host_input_set_key_down(INT_U32 key_code, INT_U8 down)
{
    if (key_code < 128)
        keys_down[key_code] = down ? 1 : 0;
}

void host_input_release_all_keys()
{
    std::memset(keys_down, 0, sizeof(keys_down));
}

INT_U16 host_input_modifiers()
{
    INT_U16 bits = 0;
    if (keys_down[0x37] || keys_down[0x36])
        bits |= HOST_MODIFIER_COMMAND;
    if (keys_down[0x38] || keys_down[0x3C])
        bits |= HOST_MODIFIER_SHIFT;
    if (keys_down[0x39])
        bits |= HOST_MODIFIER_CAPS_LOCK;
    if (keys_down[0x3A] || keys_down[0x3D])
        bits |= HOST_MODIFIER_OPTION;
    if (keys_down[0x3B] || keys_down[0x3E])
        bits |= HOST_MODIFIER_CONTROL;
    return bits;
}

INT_U8 host_input_window_active()
{
    if (window_active)
        return 1;
    // A window that had the focus before the pump saw any focus event.
    SDL_Window* window = host_get_sdl_window();
    return window && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus() == window;
}

void host_input_set_window_active(INT_U8 active)
{
    window_active = active ? 1 : 0;
}

static INT_U8 keyboard_present = 1;

INT_U8 host_input_keyboard_present()
{
    return keyboard_present;
}

void host_input_set_keyboard_present(INT_U8 present)
{
    keyboard_present = present ? 1 : 0;
}

INT_U8 host_key_control_char(INT_S32 scancode, INT_U16 modifiers)
{
    switch (scancode)
    {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 10;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_DELETE: return 127;
    default: break;
    }
    // Control or Command with a letter gives the letter itself, as edit boxes
    // test the typed letter together with the held modifier (copy, paste...).
    // The system sends no typed text for these combinations.
    if ((modifiers & (HOST_MODIFIER_CONTROL | HOST_MODIFIER_COMMAND)) &&
        scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    {
        char letter = 'a' + static_cast<char>(scancode - SDL_SCANCODE_A);
        if (SDL_WasInit(SDL_INIT_VIDEO))
        {
            // The letter the current layout puts on that key (AZERTY, Dvorak...).
            SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
            if (key >= 'a' && key <= 'z')
                letter = static_cast<char>(key);
        }
        if (modifiers & HOST_MODIFIER_SHIFT)
            letter = static_cast<char>(letter - 'a' + 'A');
        return static_cast<INT_U8>(letter);
    }
    return 0;
}

INT_U8 host_key_ascii(INT_U32 key_code, INT_U8 shift)
{
    if (key_code >= 128)
        return 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        SDL_Keycode key = SDL_GetKeyFromScancode(
            static_cast<SDL_Scancode>(host_scancode_from_key_code(key_code)));
        if (key >= 'a' && key <= 'z')
            return static_cast<INT_U8>(shift ? key - 'a' + 'A' : key);
        if (key > 0 && key < 128 && !shift)
            return static_cast<INT_U8>(key);
    }
    if (key_code < std::strlen(us_plain))
    {
        char c = shift ? us_shifted[key_code] : us_plain[key_code];
        if (key_code == 0x0A)
            return 0; // the ISO key beside Shift has no US character
        return static_cast<INT_U8>(c);
    }
    switch (key_code)
    {
    case 0x35: return 27;
    case 0x75: return 127;
    case 0x4C: return '\r';
    case 0x41: return '.';
    case 0x43: return '*';
    case 0x45: return '+';
    case 0x4B: return '/';
    case 0x4E: return '-';
    case 0x51: return '=';
    default: break;
    }
    if (key_code >= 0x52 && key_code <= 0x59)
        return static_cast<INT_U8>('0' + key_code - 0x52);
    if (key_code == 0x5B)
        return '8';
    if (key_code == 0x5C)
        return '9';
    return 0;
}

// ---- Pointer -------------------------------------------------------------------

void host_pointer_warp(INT_S16 x, INT_S16 y)
{
    SDL_Window* window = host_get_sdl_window();
    if (window)
        SDL_WarpMouseInWindow(window, x, y);
}

void host_pointer_show(INT_U8 visible)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

INT_U8 host_pointer_set_shape(INT_S8 kind)
{
    SDL_SystemCursor shape;
    switch (kind)
    {
    case -1:
    case 0: shape = SDL_SYSTEM_CURSOR_ARROW; break;
    case 1: shape = SDL_SYSTEM_CURSOR_HAND; break;
    case 3: shape = SDL_SYSTEM_CURSOR_SIZEALL; break; // the nearest to an open hand
    case 4: shape = SDL_SYSTEM_CURSOR_HAND; break;    // SDL has no closed hand
    case 5: shape = SDL_SYSTEM_CURSOR_IBEAM; break;
    default: return 0;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return 1;
    // The window system asks every frame: a shape already showing is kept. A
    // restarted video system has dropped the old cursor, so it is made again.
    static SDL_Cursor* current = nullptr;
    static SDL_SystemCursor current_shape = SDL_SYSTEM_CURSOR_ARROW;
    if (current && current_shape == shape && SDL_GetCursor() == current)
        return 1;
    SDL_Cursor* cursor = SDL_CreateSystemCursor(shape);
    if (!cursor)
        return 1;
    SDL_SetCursor(cursor);
    if (current)
        SDL_FreeCursor(current); // a cursor SDL no longer knows is ignored
    current = cursor;
    current_shape = shape;
    return 1;
}

// ---- Events --------------------------------------------------------------------

// The trace tag of an event, in the names the event loop has always logged.
static const char* event_tag(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN: return "\tmouseDown\n";
    case SDL_MOUSEBUTTONUP: return "\tmouseUp\n";
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: return "\tKeyDown/autoKey\n";
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
            return "\tupdateEvt\n";
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            return "\ractivateEvt\n";
        return "\tosEvt\n";
    case SDL_QUIT: return "\tkHighLevelEvent\n";
    default: return "\t*** unknown ***\n";
    }
}

// More than this many events in one pump are left for the next one, so a
// flood of events cannot hold a frame.
static const INT_U32 max_events_per_pump = 4096;

static bool start_event_queue()
{
    static bool hint_set = false;
    if (!hint_set)
    {
        // The close box asks the close handler; SDL must not add a quit of its own.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        hint_set = true;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS))
        return true;
    return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

// Widgets look at the key and button state once a frame, so a press and its release taken in the
// same frame (a quick tap, a double click, or a slow frame) would leave no trace, and a click
// followed by a quick move would be seen where the pointer went. So a key or the buttons change
// at most once a frame: the event that would change them again, and everything queued behind
// it, waits for the next frame. After a button change the pointer waits too.
static SDL_Event held_back;
static bool have_held_back = false;
static INT_U8 key_changed_this_frame[128];
static bool button_changed_this_frame = false;
// The pump drains, then may wait, and the frame's widgets look after both: events taken by the
// drain are waiting for them, and the idle wait must neither start another frame over them (a
// key's release taken before the widgets saw its press would lose the key, and a Shift released
// before they saw Shift+Tab would turn it into Tab) nor sleep while they wait.
static bool frame_took_events = false;

static void start_frame()
{
    std::memset(key_changed_this_frame, 0, sizeof(key_changed_this_frame));
    button_changed_this_frame = false;
    frame_took_events = false;
}

static INT_S32 key_code_of(const SDL_Event& event)
{
    INT_S32 code = host_key_code_from_scancode(event.key.keysym.scancode);
    return code >= 0 && code < 128 ? code : -1;
}

static bool must_wait_for_next_frame(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: return button_changed_this_frame;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        INT_S32 code = key_code_of(event);
        return code >= 0 && key_changed_this_frame[code];
    }
    default: return false;
    }
}

// Takes one event into the state; false when it was held back for the next frame instead.
static bool take_event(const SDL_Event& event)
{
    if (must_wait_for_next_frame(event))
    {
        held_back = event;
        have_held_back = true;
        return false;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        button_changed_this_frame = true;
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
    {
        INT_S32 code = key_code_of(event);
        if (code >= 0)
            key_changed_this_frame[code] = 1;
    }
    frame_took_events = true;
    main_window_events(event);
    return true;
}

INT_U32 host_input_drain_events(INT_U8 new_frame)
{
    if (!start_event_queue())
        return 0;
    if (new_frame)
        start_frame();
    INT_U32 count = 0;
    if (have_held_back)
    {
        // Within a frame the event held back may still have to wait (and holds the rest back).
        have_held_back = false;
        const SDL_Event event = held_back;
        if (!take_event(event))
            return 0;
        ++count;
    }
    SDL_Event event;
    while (count < max_events_per_pump && SDL_PollEvent(&event))
    {
        if (!take_event(event))
            break;
        ++count;
    }
    return count;
}

// Whether SDL's wait for an event sleeps in the system until one comes. Without a video driver
// that can wait (the dummy driver of headless runs, no video at all) SDL polls every millisecond
// instead, which would wake an idle program a thousand times a second.
static bool sdl_wait_sleeps()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// Posted whenever an event is pushed into SDL's queue (from any thread), so that a wait without
// the window system's help sleeps until then and no longer.
static SDL_sem* event_pushed = nullptr;

static int SDLCALL note_pushed_event(void*, SDL_Event*)
{
    if (event_pushed)
        SDL_SemPost(event_pushed);
    return 1;
}

// Takes the oldest queued event, without the marker event that SDL_PollEvent queues.
static bool take_queued_event(SDL_Event& event)
{
    SDL_PumpEvents();
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

// Sleeps until an event is queued or ms have passed; true when one was taken into event.
static bool wait_without_window_system(SDL_Event& event, INT_U32 ms)
{
    if (!event_pushed)
        event_pushed = SDL_CreateSemaphore(0);
    // Watches end with SDL's event queue; set again, once, for the queue of the moment.
    SDL_DelEventWatch(note_pushed_event, nullptr);
    if (event_pushed)
        SDL_AddEventWatch(note_pushed_event, nullptr);
    if (take_queued_event(event))
        return true;
    if (!event_pushed || host_termination_requested())
        return false;
    // Posts of events already taken are dropped; one pushed meanwhile is seen by the look after.
    while (SDL_SemTryWait(event_pushed) == 0)
    {
    }
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        return true;
    if (SDL_SemWaitTimeout(event_pushed, ms) != 0)
        return take_queued_event(event);
    // SDL runs the watch just before the event enters the queue: the pushing thread may not have
    // queued it yet. It follows at once; a wait that ended without it would pass it to a later
    // frame.
    for (int look = 0; look < 100; ++look)
    {
        if (take_queued_event(event))
            return true;
        SDL_Delay(1);
    }
    return false;
}

INT_U8 host_input_wait_event(INT_U32 ms)
{
    if (ms == 0 || !start_event_queue())
        return 0;
    // An event held back for the next frame, or events this frame took that its widgets have not
    // seen yet: the frame runs at once.
    if (have_held_back || frame_took_events)
        return 1;
    SDL_Event event;
    // Under the tests' fake clock time moves only when a test moves it: an idle frame takes
    // what is queued and returns at once.
    if (host_is_fake_clock())
    {
        if (!SDL_PollEvent(&event))
            return 0;
    }
    else if (!sdl_wait_sleeps())
    {
        if (!wait_without_window_system(event, ms))
            return 0;
    }
    else
    {
        if (ms > 0x7FFFFFFF)
            ms = 0x7FFFFFFF;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(ms)))
            return 0;
    }
    // Nothing was taken this frame, so nothing can hold this event back: it joins the frame.
    take_event(event);
    return 1;
}

INT_U8 host_input_wait_window_shown(INT_U32 bound_ms)
{
    SDL_Window* window = host_get_sdl_window();
    if (!window || !start_event_queue())
        return 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only an X server sends a first exposure: elsewhere the window is shown once it is made,
    // or once its first frame arrives.
    const bool exposes = driver && std::strcmp(driver, "x11") == 0;
    const Uint32 id = SDL_GetWindowID(window);
    const Uint32 start = SDL_GetTicks();
    bool exposed = false;
    for (;;)
    {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1)
        {
            if (event.window.windowID == id && event.window.event == SDL_WINDOWEVENT_EXPOSED)
                exposed = true;
            main_window_events(event);
        }
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) && (exposed || !exposes))
            return 1;
        const Uint32 waited = SDL_GetTicks() - start;
        if (waited >= bound_ms || host_termination_requested())
            return 0;
        // The wait ends at the next queued event; with other events queued already it would end
        // at once, so it looks again a millisecond later instead.
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            SDL_Delay(1);
        else
            SDL_WaitEventTimeout(nullptr, static_cast<int>(bound_ms - waited));
    }
}

static_assert(HOST_BUTTON_LEFT == SDL_BUTTON_LEFT && HOST_BUTTON_MIDDLE == SDL_BUTTON_MIDDLE &&
                  HOST_BUTTON_RIGHT == SDL_BUTTON_RIGHT,
              "the host's buttons are SDL's");

static HOST_INPUT_HANDLERS handlers = {};
static void (*redraw_handler)() = nullptr;

void host_input_set_handlers(const HOST_INPUT_HANDLERS& given)
{
    handlers = given;
}

void host_input_set_redraw_handler(void (*redraw)())
{
    redraw_handler = redraw;
}

static void redraw_window()
{
    if (redraw_handler)
        redraw_handler();
}

static void move_pointer(INT_S32 x, INT_S32 y)
{
    if (handlers.pointer_moved)
        handlers.pointer_moved(x, y);
}

static void quit_requested()
{
    if (handlers.quit_requested)
        handlers.quit_requested();
}

static void typed_text(const char* utf8)
{
    // Control and Command with a letter were already typed from the key press.
    INT_U16 modifiers = host_input_modifiers();
    if ((modifiers & (HOST_MODIFIER_CONTROL | HOST_MODIFIER_COMMAND)) && utf8[0] && !utf8[1] &&
        ((utf8[0] >= 'a' && utf8[0] <= 'z') || (utf8[0] >= 'A' && utf8[0] <= 'Z')))
        return;
    std::string text = host_text_from_utf8(utf8);
    HOST_TEXT_WALKER walker(text.c_str());
    for (INT_S32 c = walker.next(); c >= 0; c = walker.next())
    {
        // The queue holds single characters of the library's set; a wider
        // character cannot be typed into it and arrives as '?'.
        if (handlers.text_char_typed)
            handlers.text_char_typed(c <= 0xFF ? static_cast<INT_U8>(c) : '?');
    }
}

void main_window_events(const SDL_Event& event)
{
    static long event_count = 0;
    ++event_count;
    if (handlers.event_taken)
        handlers.event_taken(event_count, static_cast<INT_S32>(event.type), event_tag(event));
    switch (event.type)
    {
    case SDL_KEYDOWN:
    {
        INT_S32 code = host_key_code_from_scancode(event.key.keysym.scancode);
        if (code < 0)
            break;
        host_input_set_key_down(static_cast<INT_U32>(code), 1);
        // Modifier keys only change the held state, as they never count as a
        // key press of their own: "press any key" must not fire on Shift.
        if (code >= 0x36 && code <= 0x3F)
            break;
        if (handlers.key_pressed)
            handlers.key_pressed(static_cast<INT_U32>(code));
        INT_U8 c = host_key_control_char(event.key.keysym.scancode, host_input_modifiers());
        if (c && handlers.control_char_typed)
            handlers.control_char_typed(c);
        break;
    }
    case SDL_KEYUP:
    {
        INT_S32 code = host_key_code_from_scancode(event.key.keysym.scancode);
        if (code >= 0)
            host_input_set_key_down(static_cast<INT_U32>(code), 0);
        break;
    }
    case SDL_TEXTINPUT: typed_text(event.text.text); break;
    case SDL_MOUSEMOTION: move_pointer(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
        move_pointer(event.button.x, event.button.y);
        if (handlers.button_pressed)
            handlers.button_pressed(event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        // Releasing any button releases them all, as a press reported all three.
        move_pointer(event.button.x, event.button.y);
        if (handlers.buttons_released)
            handlers.buttons_released();
        break;
    case SDL_MOUSEWHEEL:
    {
        INT_S32 steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        if (steps == 0)
            break; // horizontal movement only
        if (handlers.wheel_turned)
            handlers.wheel_turned(steps);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_EXPOSED: redraw_window(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            window_active = 1;
            redraw_window();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Key releases now go to another window: forget what was held.
            window_active = 0;
            host_input_release_all_keys();
            break;
        case SDL_WINDOWEVENT_CLOSE: quit_requested(); break;
        default: break;
        }
        break;
    case SDL_QUIT: quit_requested(); break;
    default: break;
    }
}
