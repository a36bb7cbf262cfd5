// The text helpers that reach the application or the host: credits, frame-rate statistics on the
// millisecond clock, input times and passwords (which may go to the clipboard).
#include "text_utils.h"

#include <cstdio>
#include <cstring>

#include "command_line.h"
#include "input.h"
#include "os_services.h"
#include "random.h"
#include "velk_main.h"

// Supplied by the application; absent in tool and test programs.
extern VELK_APP_SETTINGS velk_app_settings __attribute__((weak));

namespace {

// Sizes the static password buffer, which adds one byte for the terminator, and caps the length of
// every password, so a caller's own buffer receives at most 257 bytes.
constexpr INT_S32 PASSWORD_MAX_LENGTH = 256;

} // namespace

char* get_credit_text(INT_U8 name_maker)
{
    // The text lives in one static buffer: the next call overwrites it, and anything beyond 1023
    // characters is cut off.
    static char text[1024];
    // A weak symbol that nothing defines has a null address, so the address must be tested before
    // the member is read.
    const char* app_name =
        (&velk_app_settings && velk_app_settings.app_name) ? velk_app_settings.app_name : "";
    const char* date = velk_build_date ? velk_build_date : "";
    const char* clock = velk_build_time ? velk_build_time : "";
    snprintf(text, sizeof(text),
             "%s\nBuilt on %s at %s\n\nThis program was developed %susing the V.E.L.K. Development "
             "Libraries."
             "\n\nThe libraries are portable across the systems they serve."
             "\n\nThank you for using this program.",
             app_name, date, clock, name_maker ? "by V.E.L.K. Ltd " : "");
    return text;
}

INT_S32 get_last_keyboard_event()
{
    return last_keyboard_event;
}

INT_S32 get_last_input_event()
{
    return last_keyboard_event > MOUSE::last_event_time ? last_keyboard_event
                                                        : MOUSE::last_event_time;
}

// Draws a length, then fills it by rejection: random characters are thrown away until one of an
// allowed kind turns up. Returns null for a least length below 4, for a reversed range or for a
// required kind that is not allowed. Without a buffer the result sits in static storage, which the
// next such call overwrites.
char* generate_random_password(INT_S16 least_length, INT_S16 greatest_length, INT_U8 flags,
                               char* buffer)
{
    static char own_buffer[PASSWORD_MAX_LENGTH + 1];
    if (least_length <= 3 || greatest_length < least_length)
        return nullptr;
    // A required kind that is not allowed could not turn up, and the outer loop below would run
    // for ever; the digit test that follows has the same purpose.
    if ((flags & PASSWORD_UPPER_REQUIRED) && !(flags & PASSWORD_UPPER_ALLOWED))
        return nullptr;
    if ((flags & PASSWORD_DIGIT_REQUIRED) && !(flags & PASSWORD_DIGITS_ALLOWED))
        return nullptr;
    INT_S32 longest = greatest_length < PASSWORD_MAX_LENGTH ? greatest_length : PASSWORD_MAX_LENGTH;
    INT_S32 length = get_random_number(least_length, longest + 1);
    // Never more than the static buffer holds, even when the least length is above it.
    if (length > PASSWORD_MAX_LENGTH)
        length = PASSWORD_MAX_LENGTH;
    char* out = buffer ? buffer : own_buffer;
    for (;;)
    {
        bool has_digit = false, has_upper = false;
        for (INT_S32 i = 0; i < length;)
        {
            char c = char(get_random_number(32, 127));
            // Lower-case letters need no flag, so the loop has something to accept whatever the
            // flags are.
            bool lower = c >= 'a' && c <= 'z';
            bool upper = c >= 'A' && c <= 'Z' && (flags & PASSWORD_UPPER_ALLOWED);
            bool digit = c >= '0' && c <= '9' && (flags & PASSWORD_DIGITS_ALLOWED);
            // A refused character leaves i where it is, so the same position is drawn again.
            if (!lower && !upper && !digit)
                continue;
            has_digit = has_digit || digit;
            has_upper = has_upper || upper;
            out[i++] = c;
        }
        // A password lacking a required kind is dropped whole and drawn afresh at the same length;
        // forcing a character into a chosen place would make that place predictable.
        if ((flags & PASSWORD_DIGIT_REQUIRED) && !has_digit)
            continue;
        if ((flags & PASSWORD_UPPER_REQUIRED) && !has_upper)
            continue;
        break;
    }
    out[length] = 0;
    if (flags & PASSWORD_TO_CLIPBOARD)
        set_clipboard_text(out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Frame-rate statistics

namespace {

struct FRAME_RATE_STATE
{
    // Starts at -1, which no clock reading gives, so the first frame counted closes a "second" of
    // one frame.
    INT_S64 second = -1; // the wall-clock second being counted
    INT_U32 frames = 0;
    INT_U32 last_rate = 0;
    bool have_minimum = false;
    INT_U32 minimum = 0;
    INT_U32 maximum = 0;
    INT_U64 total = 0;
    INT_U32 seconds = 0;
    INT_U32 average = 0;
    INT_U32 formatted_rate = 0;
    char text[128] = "";
};

FRAME_RATE_STATE frame_rate;

// Counts one frame and, when the clock's second has changed, closes the count as the new rate. The
// frame that notices the change belongs to the second it closes, and seconds without a frame are
// not entered as zeros.
void count_frame()
{
    FRAME_RATE_STATE& s = frame_rate;
    ++s.frames;
    // Whole seconds of the millisecond clock: the frame loop's own time base.
    INT_S64 now = INT_S64(get_ms_count() / 1000u);
    if (now != s.second)
    {
        s.second = now;
        s.last_rate = s.frames;
        s.frames = 0;
        s.total += s.last_rate;
        ++s.seconds;
        if (!s.have_minimum || s.last_rate < s.minimum)
            s.minimum = s.last_rate;
        s.have_minimum = true;
        if (s.last_rate > s.maximum)
            s.maximum = s.last_rate;
        s.average = INT_U32(s.total / s.seconds);
    }
    // A stall (start-up, a modal wait) would drag the figures for good: start again.
    if (s.have_minimum && s.minimum < s.average / 2)
    {
        s.have_minimum = false;
        s.minimum = s.maximum = 0;
        s.total = 0;
        s.seconds = 0;
        s.average = 0;
    }
}

bool format_frame_rate(const char* label)
{
    FRAME_RATE_STATE& s = frame_rate;
    // The text is rebuilt only when the rate differs from the one last written, and the result
    // tells the caller whether to redraw.
    if (s.last_rate == s.formatted_rate)
        return false;
    s.formatted_rate = s.last_rate;
    snprintf(s.text, sizeof(s.text), "%s: %dhz (Min %dhz, Max %dhz, Avg %dhz)",
             label ? label : "Frame Rate", INT_S32(s.last_rate),
             INT_S32(s.have_minimum ? s.minimum : 0), INT_S32(s.maximum), INT_S32(s.average));
    return true;
}

} // namespace

// Each call counts as a frame, as do both forms of get_frame_rate_string: call just one of the
// three, once per frame, or the rate comes out too high. Null pointers skip a figure.
INT_U32 get_frame_rate(INT_U32* minimum, INT_U32* maximum, INT_U32* average)
{
    count_frame();
    if (minimum)
        *minimum = frame_rate.have_minimum ? frame_rate.minimum : 0;
    if (maximum)
        *maximum = frame_rate.maximum;
    if (average)
        *average = frame_rate.average;
    return frame_rate.last_rate;
}

char* get_frame_rate_string(const char* label)
{
    count_frame();
    format_frame_rate(label);
    return frame_rate.text;
}

bool get_frame_rate_string(char*& text, const char* label)
{
    count_frame();
    bool fresh = format_frame_rate(label);
    text = frame_rate.text;
    return fresh;
}
