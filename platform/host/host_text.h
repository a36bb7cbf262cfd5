// The internal text form to and from UTF-8: the one place where the library's
// 8-bit texts meet the UTF-8 of file names, window titles, the clipboard and typed text.
//
// The internal text form is NUL-terminated. Code points 0x02 to 0xFF are single
// Latin-1 bytes; code points 0x100 to 0xFFFF are written in wide runs: the byte
// 0x01, then "," and four hexadecimal digits per code point, then the byte 0x01
// ("\x01,03B1,03B2\x01" is alpha beta).
#pragma once

#include <cstddef>
#include <string>

#include "velk_types.h"

// Stands for every character the internal form cannot hold (code points above
// 0xFFFF, the code point 0x01) and for surrogates, which UTF-8 may not carry.
const INT_U32 HOST_TEXT_REPLACEMENT = 0xFFFD;

// The internal form as UTF-8. Wide runs become their characters; a code point 0
// in a run is dropped, a surrogate becomes U+FFFD.
std::string host_text_to_utf8(const char* text);

// UTF-8 as the internal form. Text that is not strictly valid UTF-8 (a bad or
// cut sequence, an overlong form, a surrogate) is taken whole as Latin-1, so a
// name that was never UTF-8 keeps every byte. A null text gives "".
std::string host_text_from_utf8(const char* utf8);
std::string host_text_from_utf8(const char* utf8, size_t length);

// True when the bytes are strictly valid UTF-8 (no bad or cut sequence, no
// overlong form, no surrogate), which host_text_from_utf8 decodes as UTF-8.
bool host_utf8_is_valid(const char* utf8, size_t length);

// Buffer forms of the two above: the result is cut at a whole character (an open
// run closed) to fit out_sz - 1 bytes and always terminated when out_sz > 0.
// Returns the number of bytes stored before the terminator.
size_t host_text_to_utf8(const char* text, char* out, size_t out_sz);
size_t host_text_from_utf8(const char* utf8, char* out, size_t out_sz);

// Copies a text in the internal form into out, cut at a whole character (an open run closed)
// to fit out_sz - 1 bytes; always terminated when out_sz > 0. Returns the bytes stored.
size_t host_text_cut(const char* text, char* out, size_t out_sz);

// Reading the internal form one code point at a time, as the text writer does:
// 0x01 switches the run state (a ',' right after it belongs to the marker);
// inside a run four hexadecimal digits in either case give a code point (a ','
// after them is skipped) and a group of fewer digits is dropped; outside a run
// each byte is a code point. Returns -1 at the terminator.
struct HOST_TEXT_WALKER
{
    const char* p;
    bool in_run;
    explicit HOST_TEXT_WALKER(const char* text) : p(text ? text : ""), in_run(false) {}
    INT_S32 next();
};

// Appends one code point to a text in the internal form. `in_run` tells whether
// a wide run is open; the caller closes it with host_text_close_run at the end.
// Code points 0 and 1 and those above 0xFFFF are stored as U+FFFD.
void host_text_append(std::string& text, INT_U32 code_point, bool& in_run);
// The same into a buffer: stores at most 7 bytes (a marker, the character) and returns how many.
size_t host_text_put(char* out, INT_U32 code_point, bool& in_run);
void host_text_close_run(std::string& text, bool& in_run);

// The UTF-8 bytes of one code point up to 0x10FFFF (1 to 4 bytes, returned);
// larger values and surrogates are encoded as U+FFFD.
size_t host_utf8_encode(INT_U32 code_point, char out[4]);

// True when the text in the internal form holds the code point 0 (in a wide run), which the
// conversion to UTF-8 drops.
bool host_text_has_nul(const char* text);
