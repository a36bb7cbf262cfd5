// The internal text form to and from UTF-8 (see host_text.h for the form).
#include "host_text.h"

#include <cstring>

// Decodes and builds text in which a byte outside a run is its own code point, while a run between
// 0x01 markers holds groups of four hexadecimal digits. Reading goes through HOST_TEXT_WALKER,
// whose code points host_utf8_encode turns into bytes. Writing goes through host_text_put, which
// needs the caller to carry in_run from one character to the next, starting at false, and to close
// a run still open at the end. Shortening a text uses both halves: it walks the old text and puts
// its characters into the new one.
static const char hex_digits[] = "0123456789ABCDEF";

static int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Returns the next code point, or -1 at the end. The end does not advance p, so further calls give
// -1 again. A group 0000 returns 0, which callers must tell apart from the end.
INT_S32 HOST_TEXT_WALKER::next()
{
    for (;;)
    {
        // Unsigned, so that bytes from 0x80 up return as 128 to 255; a negative value would read
        // as the end.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0)
            return -1;
        if (c == 0x01)
        {
            in_run = !in_run;
            ++p;
            // The comma that follows a closing marker is text, not a group's separator.
            if (in_run && *p == ',')
                ++p;
            continue;
        }
        if (!in_run)
        {
            ++p;
            return c;
        }
        if (c == ',')
        {
            ++p;
            continue;
        }
        // A group: up to four hexadecimal digits. Fewer than four (cut by a marker,
        // a comma, the end or any other byte) is dropped without output.
        INT_S32 value = 0;
        int digits = 0;
        while (digits < 4)
        {
            // The terminator is no hexadecimal digit, so the scan stops there and never reads past
            // the text.
            int v = hex_value(p[digits]);
            if (v < 0)
                break;
            value = value * 16 + v;
            ++digits;
        }
        if (digits == 4)
        {
            p += 4;
            if (*p == ',')
                ++p;
            return value;
        }
        // Skip the short group and whatever byte stopped it, unless that byte is a
        // marker or the end, which the loop handles.
        p += digits;
        if (*p != 0 && *p != 0x01)
            ++p;
    }
}

// Returns the number of bytes written, 1 to 4, with no terminator. 0x20AC, for example, takes the
// three-byte branch and gives E2 82 AC.
size_t host_utf8_encode(INT_U32 cp, char out[4])
{
    // Surrogates are replaced one by one; a pair held in two groups is not joined into one
    // character.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = HOST_TEXT_REPLACEMENT;
    if (cp < 0x80)
    {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Writes at most six bytes (marker, comma, four digits) and no terminator. From in_run false,
// 0x20AC twice and then "B" gives marker, ",20AC", ",20AC", marker, "B".
size_t host_text_put(char* out, INT_U32 cp, bool& in_run)
{
    // 0 would end the text and 1 would read as a marker, while a group of four digits holds
    // nothing above 0xFFFF.
    if (cp < 0x02 || cp > 0xFFFF)
        cp = HOST_TEXT_REPLACEMENT;
    size_t n = 0;
    if (cp < 0x100)
    {
        if (in_run)
            out[n++] = '\x01';
        in_run = false;
        out[n++] = static_cast<char>(cp);
        return n;
    }
    if (!in_run)
        out[n++] = '\x01';
    in_run = true;
    out[n++] = ',';
    out[n++] = hex_digits[(cp >> 12) & 0xF];
    out[n++] = hex_digits[(cp >> 8) & 0xF];
    out[n++] = hex_digits[(cp >> 4) & 0xF];
    out[n++] = hex_digits[cp & 0xF];
    return n;
}

void host_text_append(std::string& text, INT_U32 cp, bool& in_run)
{
    char bytes[7];
    text.append(bytes, host_text_put(bytes, cp, in_run));
}

void host_text_close_run(std::string& text, bool& in_run)
{
    if (in_run)
    {
        text.push_back('\x01');
        in_run = false;
    }
}

std::string host_text_to_utf8(const char* text)
{
    // Most texts are plain ASCII, which both forms spell alike.
    const char* plain = text ? text : "";
    size_t length = 0;
    while (static_cast<unsigned char>(plain[length]) >= 0x02 &&
           static_cast<unsigned char>(plain[length]) < 0x80)
        ++length;
    // A null text also returns here, before a walker is made. A marker or a byte from 0x80 up
    // leads to the full conversion: a plain 0xE9 becomes C3 A9.
    if (plain[length] == 0)
        return std::string(plain, length);
    std::string out;
    HOST_TEXT_WALKER walker(text);
    char bytes[4];
    for (INT_S32 cp = walker.next(); cp >= 0; cp = walker.next())
    {
        // A zero byte in the output would end it early for readers of C strings.
        if (cp == 0)
            continue;
        out.append(bytes, host_utf8_encode(static_cast<INT_U32>(cp), bytes));
    }
    return out;
}

// A zero can only come from a group 0000, as a plain zero byte ends the text.
bool host_text_has_nul(const char* text)
{
    HOST_TEXT_WALKER walker(text);
    for (INT_S32 cp = walker.next(); cp >= 0; cp = walker.next())
        if (cp == 0)
            return true;
    return false;
}

// Decodes one strict UTF-8 sequence at s (length n); returns its length, or 0
// when the bytes there are not valid UTF-8.
static size_t decode_utf8(const unsigned char* s, size_t n, INT_U32& cp)
{
    // Read before n is checked, so callers must pass at least one byte.
    unsigned char c = s[0];
    if (c < 0x80)
    {
        cp = c;
        return 1;
    }
    size_t len;
    INT_U32 min;
    if ((c & 0xE0) == 0xC0)
    {
        len = 2, cp = c & 0x1F, min = 0x80;
    }
    else if ((c & 0xF0) == 0xE0)
    {
        len = 3, cp = c & 0x0F, min = 0x800;
    }
    else if ((c & 0xF8) == 0xF0)
    {
        len = 4, cp = c & 0x07, min = 0x10000;
    }
    else
    {
        return 0;
    }
    if (len > n)
        return 0;
    for (size_t i = 1; i < len; ++i)
    {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // The minimum refuses overlong spellings: C0 80 decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool host_utf8_is_valid(const char* utf8, size_t length)
{
    if (!utf8)
        return length == 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t i = 0; i < length;)
    {
        INT_U32 cp;
        size_t len = decode_utf8(s + i, length - i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string host_text_from_utf8(const char* utf8, size_t length)
{
    std::string out;
    if (!utf8)
        return out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    // Validity is judged once for the whole input. C3 A9 becomes the one character 0xE9, but C3 A9
    // FF is invalid, so its three bytes become three characters.
    bool valid = host_utf8_is_valid(utf8, length);
    bool in_run = false;
    for (size_t i = 0; i < length;)
    {
        INT_U32 cp = s[i];
        size_t len = 1;
        // Cannot return 0 here, since the same bytes have passed the check; the loop therefore
        // always advances.
        if (valid)
            len = decode_utf8(s + i, length - i, cp);
        i += len;
        if (cp == 0)
            break;
        host_text_append(out, cp, in_run);
    }
    host_text_close_run(out, in_run);
    return out;
}

std::string host_text_from_utf8(const char* utf8)
{
    return host_text_from_utf8(utf8, utf8 ? std::strlen(utf8) : 0);
}

size_t host_text_to_utf8(const char* text, char* out, size_t out_sz)
{
    // A size of 0 must leave here, or out_sz - 1 below would wrap round to a huge limit.
    if (!out || out_sz == 0)
        return 0;
    std::string converted = host_text_to_utf8(text);
    // Cut before a continuation byte so that no character is split.
    size_t n = converted.size();
    if (n > out_sz - 1)
    {
        n = out_sz - 1;
        // Looks at the first byte left out. With "a" E2 82 AC and out_sz 4, n goes from 3 back to
        // 1, where E2 starts the character, and only "a" is kept.
        while (n > 0 && (static_cast<unsigned char>(converted[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, converted.data(), n);
    out[n] = 0;
    return n;
}

size_t host_text_cut(const char* text, char* out, size_t out_sz)
{
    if (!out || out_sz == 0)
        return 0;
    if (!text)
        text = "";
    size_t limit = out_sz - 1;
    size_t length = std::strlen(text);
    // A text that fits is copied byte for byte with its terminator, malformed groups included;
    // only a longer one is rebuilt.
    if (length <= limit)
    {
        std::memcpy(out, text, length + 1);
        return length;
    }
    // Rebuild character by character while the text, with the marker that closes an open run,
    // still fits.
    size_t used = 0;
    bool in_run = false;
    HOST_TEXT_WALKER walker(text);
    for (INT_S32 cp = walker.next(); cp >= 0; cp = walker.next())
    {
        size_t grow = cp < 0x100 ? (in_run ? 2 : 1) : (in_run ? 5 : 6);
        size_t close = cp < 0x100 ? 0 : 1;
        if (used + grow + close > limit)
            break;
        used += host_text_put(out + used, static_cast<INT_U32>(cp), in_run);
    }
    if (in_run)
        out[used++] = '\x01';
    out[used] = 0;
    return used;
}

size_t host_text_from_utf8(const char* utf8, char* out, size_t out_sz)
{
    // The temporary string lives until the call returns, so its c_str() stays valid throughout the
    // cut.
    return host_text_cut(host_text_from_utf8(utf8).c_str(), out, out_sz);
}
