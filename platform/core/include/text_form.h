// The library's internal text form and UTF-8, for code outside the library: the conversions, a
// reader of one code point at a time and a writer of one at a time. The host's text layer does
// the work; the rules of the form are described there.
#pragma once

#include <cstddef>
#include <string>

#include "velk_types.h"

// The internal form as UTF-8; a code point 0 in a wide run is dropped.
std::string text_to_utf8(const char* text);
// UTF-8 as the internal form; text that is not strictly valid UTF-8 is taken whole as Latin-1.
// A null text gives "".
std::string text_from_utf8(const char* utf8);
std::string text_from_utf8(const char* utf8, size_t length);
// True when the bytes are strictly valid UTF-8, which text_from_utf8 decodes as UTF-8.
bool utf8_is_valid(const char* utf8, size_t length);

// Copies a text in the internal form into out, cut at a whole character (an open run closed)
// to fit out_sz - 1 bytes; always terminated when out_sz > 0. Returns the bytes stored.
size_t text_cut(const char* text, char* out, size_t out_sz);

// Reads a text in the internal form one code point at a time; next() returns -1 at the end.
// A copy reads on from where the original stood.
struct TEXT_WALKER
{
    const char* p;
    bool in_run;
    explicit TEXT_WALKER(const char* text) : p(text ? text : ""), in_run(false) {}
    INT_S32 next();
};

// Appends one code point to a text in the internal form. `in_run` tells whether a wide run is
// open; the caller closes it with text_close_run at the end.
void text_append(std::string& text, INT_U32 code_point, bool& in_run);
void text_close_run(std::string& text, bool& in_run);
