// The characters of an edit box's text: the text's internal form read into one 16-bit code point
// per character, the form the edit boxes edit and wrap.
#ifndef WM_TEXT_CHARS_H
#define WM_TEXT_CHARS_H

#include <vector>

#include "host_text.h"
#include "velk_types.h"

typedef std::vector<INT_U16> CHARS;

// The characters of a text in the internal form; a wide run gives one entry per character.
inline CHARS wm_text_chars(const char* text)
{
    CHARS chars;
    HOST_TEXT_WALKER walker(text);
    for (INT_S32 c = walker.next(); c >= 0; c = walker.next())
        if (c > 0 && c <= 0xFFFF)
            chars.push_back((INT_U16)c);
    return chars;
}

#endif
