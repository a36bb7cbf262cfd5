// The internal text form and UTF-8 for code outside the library, handed to the host's text layer.
#include "text_form.h"

#include "host_text.h"

// Forwards text conversion, validation, cutting and appending to the host's text functions, so
// callers depend on this interface alone; only the walker does work of its own, carrying state
// between calls.
std::string text_to_utf8(const char* text)
{
    return host_text_to_utf8(text);
}

std::string text_from_utf8(const char* utf8)
{
    return host_text_from_utf8(utf8);
}

std::string text_from_utf8(const char* utf8, size_t length)
{
    return host_text_from_utf8(utf8, length);
}

bool utf8_is_valid(const char* utf8, size_t length)
{
    return host_utf8_is_valid(utf8, length);
}

size_t text_cut(const char* text, char* out, size_t out_sz)
{
    return host_text_cut(text, out, out_sz);
}

INT_S32 TEXT_WALKER::next()
{
    // A fresh host walker is made for each step, so position and run flag are copied in before it
    // and back after it.
    HOST_TEXT_WALKER walker(p);
    walker.in_run = in_run;
    INT_S32 code_point = walker.next();
    p = walker.p;
    in_run = walker.in_run;
    return code_point;
}

void text_append(std::string& text, INT_U32 code_point, bool& in_run)
{
    host_text_append(text, code_point, in_run);
}

void text_close_run(std::string& text, bool& in_run)
{
    host_text_close_run(text, in_run);
}
