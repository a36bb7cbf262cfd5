// Popups, console, clock, clipboard, URL opening and the text conversions of
// the operating-system services. Texts cross into the host as UTF-8.
#include "os_services.h"

#include "host_files.h"
#include "host_install.h"
#include "host_system.h"
#include "host_text.h"

#include <cstdio>
#include <cstring>
#include <string>

// Texts handed to a popup are cut here, as the length-prefixed interfaces of
// other hosts require.
static const size_t POPUP_TEXT_MAX = 254;

// ---- Messages and console --------------------------------------------------------

INT_S32 display_popup_dialog(const char* heading, const char* text)
{
    // Text is tested before heading, so two null arguments give 1, while a null heading alone
    // gives 0. Nothing is shown in either case.
    if (!text)
        return 1;
    if (!heading)
        return 0;
    // The cut counts bytes before conversion, so the UTF-8 text can end up longer than 254 bytes.
    std::string h =
        host_text_to_utf8(std::string(heading, strnlen(heading, POPUP_TEXT_MAX)).c_str());
    std::string t = host_text_to_utf8(std::string(text, strnlen(text, POPUP_TEXT_MAX)).c_str());
    if (!host_popups_to_console())
    {
        // A non-zero status falls through to the error line, so the message is still output when
        // the box could not be shown.
        INT_S32 status = host_show_message_box(h.c_str(), t.c_str());
        if (status == 0)
            return 0;
    }
    host_write_error_line((h + ": " + t).c_str());
    return 0;
}

void set_popups_to_console(INT_U8 on)
{
    host_set_popups_to_console(on);
}
INT_U8 are_popups_on_console()
{
    return host_popups_to_console();
}

void write_to_console(const char* text)
{
    if (text)
        host_write_stdout(text);
}

void write_to_console(const char* source_path, INT_S32 line, const char* text)
{
    if (source_path)
    {
        // A very long path is cut by snprintf to fit, which can lose the line number. The text is
        // written separately and has no such limit. Unlike the overload above, this one ends the
        // line itself.
        char prefix[2098];
        snprintf(prefix, sizeof prefix, "Debug - File: %s Line %d: = ", source_path, (int)line);
        host_write_stdout(prefix);
    }
    if (text)
        host_write_stdout(text);
    host_write_stdout("\n");
}

// ---- Time ------------------------------------------------------------------------

INT_U32 get_ms_count()
{
    // The 32-bit count wraps after about 49.7 days. Intervals should be taken by unsigned
    // subtraction: from 4294967000 to 704 gives 1000 ms.
    return (INT_U32)host_get_ms_count();
}

void write_timing_line(const char* fd_variable, const char* what)
{
    host_write_timing_line(fd_variable, what);
}

void wait_in_seconds(INT_U32 seconds)
{
    // Widened before multiplying, since 5000000 seconds is already 5000000000 ms, more than 32
    // bits hold.
    host_sleep_ms((INT_U64)seconds * 1000u);
}

void wait_in_ms(INT_U32 ms)
{
    host_sleep_ms(ms);
}

// ---- Clipboard -----------------------------------------------------------------------

INT_U8 is_text_in_clipboard()
{
    return host_clipboard_has_text();
}

INT_S32 get_clipboard_text_length()
{
    char* utf8 = host_clipboard_get_text();
    if (!utf8)
        return 0;
    // Measured after conversion from UTF-8, because get_clipboard_text delivers the converted text
    // and the two lengths can differ. The terminator is not counted.
    size_t length = host_text_from_utf8(utf8).size();
    host_free_text(utf8);
    return length > 0x7FFFFFFF ? 0x7FFFFFFF : (INT_S32)length;
}

INT_U8 get_clipboard_text(char* buffer, INT_S32 size)
{
    if (!buffer || size <= 0)
        return 0;
    // Fetches the clipboard again, so the text may have changed since its length was asked for.
    // The host's copy must be released with host_free_text.
    char* utf8 = host_clipboard_get_text();
    if (!utf8)
        return 0;
    host_text_from_utf8(utf8, buffer, (size_t)size);
    host_free_text(utf8);
    return 1;
}

INT_S32 set_clipboard_text(const char* text)
{
    if (!text)
        return 0;
    return host_clipboard_set_text(host_text_to_utf8(text).c_str());
}

// ---- Launching ---------------------------------------------------------------------

INT_S32 open_url_in_default_browser(const char* url)
{
    if (!url)
        return 1;
    return host_open_with_default(host_text_to_utf8(url).c_str());
}

INT_U8 is_superuser()
{
    return host_is_superuser();
}

INT_U8 is_termination_requested()
{
    return host_termination_requested();
}

INT_S32 get_termination_signal()
{
    return host_termination_signal();
}

const char* get_last_error_text()
{
    return host_last_error_text();
}

bool find_appended_skin(const char* platform_path, INT_U64& offset)
{
    INT_U8 trailer[SKIN_TRAILER_SIZE];
    INT_U64 file_size = 0;
    if (!host_read_file_tail(platform_path, trailer, sizeof trailer, file_size) ||
        std::memcmp(trailer, SKIN_TRAILER_MAGIC, 8) != 0)
        return false;
    // The bytes after the 8-byte magic form the offset, most significant first: a tail of 01 02
    // after zeros gives 258. The caller's offset is set only when all checks pass.
    INT_U64 value = 0;
    for (int i = 8; i < SKIN_TRAILER_SIZE; ++i)
        value = (value << 8) | trailer[i];
    // The skin needs at least its header byte before the trailer.
    if (value >= file_size - SKIN_TRAILER_SIZE)
        return false;
    offset = value;
    return true;
}

INT_U8 is_macosx()
{
    return 0;
}

// ---- Services other hosts offer ------------------------------------------------

INT_U8 speak_text(const char*)
{
    return 0;
}
INT_U8 is_text_speaking()
{
    return 0;
}
void stop_text_speaking() {}
void disable_logout(const char*) {}

// ---- Text conversions ----------------------------------------------------------------

static const size_t PSTR_MAX = 254;

INT_U8* C_TO_P_STR_BUFFER(const char* text, INT_U8* destination)
{
    // The first byte holds the length and no terminator is added: "abc" becomes 3, a, b, c. Longer
    // texts are cut to 254, so the destination needs up to 255 bytes. A null text gives length 0.
    size_t n = text ? strnlen(text, PSTR_MAX) : 0;
    destination[0] = (INT_U8)n;
    if (n)
        memcpy(destination + 1, text, n);
    return destination;
}

INT_U8* C_TO_P_STR(const char* text)
{
    // One buffer serves all calls, so a result must be used or copied before the next call
    // overwrites it.
    static INT_U8 buffer[256];
    return C_TO_P_STR_BUFFER(text, buffer);
}

char* P_TO_C_STR_BUFFER(const INT_U8* source, char* destination)
{
    // The length byte can be as high as 255, so the destination needs up to 256 bytes with the
    // terminator. A null source gives an empty string.
    size_t n = source ? source[0] : 0;
    if (n)
        memcpy(destination, source + 1, n);
    destination[n] = 0;
    return destination;
}

char* P_TO_C_STR(const INT_U8* source)
{
    static char buffer[256];
    return P_TO_C_STR_BUFFER(source, buffer);
}

char* UTF16_TO_C_STR_BUFFER(const INT_U16* source, INT_S16 count, char* destination)
{
    // At most 255 units, the size of the static result of UTF16_TO_C_STR.
    const INT_S32 limit = 255;
    INT_S32 n = 0;
    if (source)
    {
        // A positive count takes that many units, zeros included; a negative one stops at the
        // first zero unit; zero gives an empty string. Only the low byte of each unit is kept, so
        // 0x0041 becomes 0x41 but 0x20AC becomes 0xAC.
        if (count > 0)
        {
            for (; n < count && n < limit; ++n)
                destination[n] = (char)(source[n] & 0xFF);
        }
        else if (count < 0)
        {
            for (; n < limit && source[n] != 0; ++n)
                destination[n] = (char)(source[n] & 0xFF);
        }
    }
    destination[n] = 0;
    return destination;
}

char* UTF16_TO_C_STR(const INT_U16* source, INT_S16 count)
{
    // Holds the 255-unit limit plus the terminator. As with the other static results, the next
    // call overwrites it.
    static char buffer[256];
    return UTF16_TO_C_STR_BUFFER(source, count, buffer);
}
