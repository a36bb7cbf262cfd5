// The heap string's clipboard operations, through the host's clipboard services.
#include <cstdlib>

#include "os_services.h"
#include "velk_string.h"

// Exchanges the string's text with the host clipboard; pasting goes through a temporary buffer, so
// a failed fetch leaves the string unchanged.
void VELK_STRING::copy_into_clipboard()
{
    set_clipboard_text(text);
}

void VELK_STRING::copy_from_clipboard()
{
    INT_S32 clip_length = get_clipboard_text_length();
    // INT32_MAX is refused because clip_length + 1 below would overflow.
    if (clip_length < 1 || clip_length >= INT32_MAX)
        return;
    char* temporary = static_cast<char*>(malloc(size_t(clip_length) + 1));
    if (temporary == nullptr)
        return;
    if (get_clipboard_text(temporary, clip_length + 1))
    {
        clear();
        *this = temporary;
    }
    free(temporary);
}
