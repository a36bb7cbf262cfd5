// The heap string: growth and emptying rules, queries, in-place edits, escaping, base64,
// scrambling, its stream record, and the helpers on plain character arrays.
#include "velk_string.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_text.h"
#include "text_utils.h"

// Keeps a zero-terminated text in a heap buffer that may also be null. grow_to enlarges the buffer
// in place and does not shrink it; edits that make the text longer usually fill a separate block
// from fresh_buffer and hand it to replace_buffer, so a failed allocation leaves the old text
// whole. empty_by_rule decides whether emptying keeps the buffer. Escaping, base64 and scrambling
// build on these steps, and the functions at the end work on plain character arrays.
INT_S32 VELK_STRING::default_min_str_sz = 50;
bool VELK_STRING::extended_charset = true;
// Scratch space shared by all strings for appending numbers; its content lasts until the next such
// append.
char VELK_STRING::workspace[64];
VELK_STRING VELK_STRING::ret_tmp;

namespace {

bool is_ascii_space(INT_U8 c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_ascii_alnum(INT_U8 c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Changes A to Z alone, without asking the locale, so bytes from 0x80 up must match exactly in
// searches.
INT_U8 ascii_lower(INT_U8 c)
{
    return (c >= 'A' && c <= 'Z') ? INT_U8(c + 32) : c;
}

// The escapes that html_protect makes, in the order html_unprotect recognises them.
const struct
{
    const char* escape;
    char plain;
} HTML_ESCAPES[] = {{"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'},
                    {"&lt;", '<'},   {"&gt;", '>'},   {"&#37;", '%'}};

// Null means that the character needs no escape.
const char* html_escape_of(char c)
{
    for (const auto& k : HTML_ESCAPES)
        if (k.plain == c)
            return k.escape;
    return nullptr;
}

INT_S32 sign_of(INT_S32 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Both texts must have count characters to read; find makes sure of that through its loop limit.
bool matches_at(const char* text, const char* pattern, INT_S32 count, INT_U8 case_sensitive)
{
    if (case_sensitive)
        return memcmp(text, pattern, size_t(count)) == 0;
    for (INT_S32 i = 0; i < count; ++i)
        if (ascii_lower(INT_U8(text[i])) != ascii_lower(INT_U8(pattern[i])))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction, assignment and growth

VELK_STRING::VELK_STRING(const char* initial, INT_S32 minimum_size)
    : min_size(minimum_size < 0 ? default_min_str_sz : minimum_size)
{
    *this = initial;
}

// Copies the text and the minimum size. The new string gets a buffer of its own, which need not be
// as large as the other's.
VELK_STRING::VELK_STRING(const VELK_STRING& other) : min_size(other.min_size)
{
    *this = other.text;
}

VELK_STRING::~VELK_STRING()
{
    free(text);
}

// Gives the memory back whatever min_size says, and leaves text null.
void VELK_STRING::clear()
{
    free(text);
    text = nullptr;
    alloc_size = 0;
}

// With a minimum size the buffer is kept for reuse and text becomes "". With a minimum of zero it
// is freed and text becomes null, so code that follows has to accept both forms of empty.
void VELK_STRING::empty_by_rule()
{
    if (min_size != 0)
    {
        if (text)
            text[0] = 0;
        return;
    }
    clear();
}

// Makes room for needed bytes, the terminator included, and keeps the present text. With min_size
// 50, a need of 4 allocates 50 and a need of 80 allocates 80. May move the buffer, so pointers
// into text are stale afterwards.
bool VELK_STRING::grow_to(INT_S32 needed)
{
    INT_S32 size = needed > min_size ? needed : min_size;
    if (size <= 0)
        return false;
    if (alloc_size >= size && text)
        return true;
    char* fresh = static_cast<char*>(realloc(text, size_t(size)));
    // realloc leaves the old block alone when it fails, so text and alloc_size are still right.
    if (fresh == nullptr)
        return false;
    // A first buffer holds no text yet and must be terminated before strlen may run on it.
    if (text == nullptr)
        fresh[0] = 0;
    text = fresh;
    alloc_size = size;
    return true;
}

// Takes ownership of fresh, which must come from malloc. The old text is freed here, so everything
// needed from it has to be copied before. Returns true so that insert can pass the result on.
bool VELK_STRING::replace_buffer(char* fresh, INT_S32 fresh_size)
{
    free(text);
    text = fresh;
    alloc_size = fresh_size;
    return true;
}

// Takes a 64-bit size so that callers can add lengths without overflow before the limit is tested.
// The block is uninitialised and belongs to the caller until replace_buffer takes it; size is not
// set when the limit is exceeded.
char* VELK_STRING::fresh_buffer(INT_S64 needed, INT_S32& size) const
{
    if (needed > INT32_MAX)
        return nullptr;
    size = INT_S32(needed > min_size ? needed : min_size);
    return static_cast<char*>(malloc(size_t(size)));
}

bool VELK_STRING::reallocate_string(INT_S32 size)
{
    return grow_to(size);
}

VELK_STRING& VELK_STRING::operator=(const VELK_STRING& other)
{
    if (this != &other)
        *this = other.text;
    return *this;
}

VELK_STRING& VELK_STRING::operator=(const char* value)
{
    if (value == nullptr)
    {
        empty_by_rule();
        return *this;
    }
    size_t length = strlen(value);
    // Leaves room for the terminator within INT_S32.
    if (length >= size_t(INT32_MAX))
    {
        empty_by_rule();
        return *this;
    }
    // A source inside our own text never forces a reallocation: it is shorter than the buffer.
    if (!grow_to(INT_S32(length) + 1))
    {
        empty_by_rule();
        return *this;
    }
    // memmove, because value may point into this very text, as when a string is assigned its own
    // tail.
    memmove(text, value, length + 1);
    return *this;
}

VELK_STRING& VELK_STRING::operator=(INT_S16 value)
{
    // 15 bytes hold the longest number and its terminator. If they cannot be had, the old text
    // stays.
    if (grow_to(15))
        snprintf(text, size_t(alloc_size), "%hd", value);
    return *this;
}

VELK_STRING& VELK_STRING::operator=(INT_S32 value)
{
    if (grow_to(15))
        snprintf(text, size_t(alloc_size), "%d", value);
    return *this;
}

VELK_STRING& VELK_STRING::operator+=(const char* value)
{
    if (text == nullptr)
        return *this = value;
    if (value == nullptr)
        return *this;
    INT_S64 old_length = INT_S64(strlen(text));
    INT_S64 added = INT_S64(strlen(value));
    // A result too long for INT_S32 leaves the text unchanged; the caller gets no sign of it.
    if (old_length + added + 1 > INT32_MAX)
        return *this;
    // The source may be our own text, which a reallocation would move.
    bool inside = value >= text && value < text + alloc_size;
    // Remembers the place within the buffer, since the old pointer is useless once grow_to has
    // moved the block.
    ptrdiff_t offset = inside ? value - text : 0;
    if (!grow_to(INT_S32(old_length + added + 1)))
        return *this;
    if (inside)
        value = text + offset;
    // The lengths were measured before this copy, because a string appended to itself overwrites
    // its own terminator. It is set again on the next line.
    memmove(text + old_length, value, size_t(added));
    text[old_length + added] = 0;
    return *this;
}

VELK_STRING& VELK_STRING::operator+=(INT_S32 value)
{
    snprintf(workspace, sizeof(workspace), "%d", value);
    return *this += workspace;
}

VELK_STRING& VELK_STRING::operator+=(INT_S16 value)
{
    snprintf(workspace, sizeof(workspace), "%hd", value);
    return *this += workspace;
}

VELK_STRING operator+(const char* left, const VELK_STRING& right)
{
    VELK_STRING result(left ? left : "");
    result += right.text;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Queries

INT_S32 VELK_STRING::length() const
{
    // Counted on each call, which is why the methods below keep it in a local variable.
    return text ? INT_S32(strlen(text)) : 0;
}

bool VELK_STRING::is_empty() const
{
    return text == nullptr || text[0] == 0;
}

char* VELK_STRING::get_string(INT_S32 index)
{
    static char empty_text[1];
    // Cleared on each call, as the caller gets a writable pointer and may have changed the byte.
    // An index equal to the length also ends up here.
    empty_text[0] = 0;
    if (index < 0 || index >= length())
        return empty_text;
    return text + index;
}

// Null sorts before any text, even "", unlike in compare_7bit_strings. The result is reduced to
// -1, 0 or 1.
INT_S32 VELK_STRING::compare(const char* other, INT_U8 case_insensitive) const
{
    if (text == nullptr)
        return other == nullptr ? 0 : -1;
    if (other == nullptr)
        return 1;
    return sign_of(case_insensitive ? strcmpi(text, other) : strcmp(text, other));
}

INT_S32 VELK_STRING::find(const char* pattern, INT_S32 first, INT_U8 case_sensitive) const
{
    INT_S32 text_length = length();
    if (pattern == nullptr || pattern[0] == 0 || first < 0 || first >= text_length)
        return -1;
    INT_S32 pattern_length = INT_S32(strlen(pattern));
    // The limit keeps the whole pattern inside the text; a pattern longer than the text skips the
    // loop and gives -1.
    for (INT_S32 i = first; i + pattern_length <= text_length; ++i)
        if (matches_at(text + i, pattern, pattern_length, case_sensitive))
            return i;
    return -1;
}

INT_S32 VELK_STRING::find_backwards(const char* pattern, INT_S32 start, INT_U8 case_sensitive) const
{
    if (pattern == nullptr || pattern[0] == 0)
        return -1;
    INT_S32 text_length = length();
    INT_S32 pattern_length = INT_S32(strlen(pattern));
    if (pattern_length > text_length)
        return -1;
    INT_S32 latest = text_length - pattern_length;
    // A negative or too large start means the last place where the pattern fits. For "an" in
    // "banana" that is 6 - 2 = 4, and the search down from there finds 3.
    if (start < 0 || start > latest)
        start = latest;
    for (INT_S32 i = start; i >= 0; --i)
    {
        bool found = case_sensitive
                         ? memcmp(text + i, pattern, size_t(pattern_length)) == 0
                         : strncmpi(text + i, pattern,
                                    INT_S16(pattern_length > 32767 ? 32767 : pattern_length)) == 0;
        if (found)
            return i;
    }
    return -1;
}

INT_S32 VELK_STRING::get_number(INT_S32 first, INT_S32 last) const
{
    INT_S32 text_length = length();
    if (text_length == 0 || first < 0 || first >= text_length)
        return 0;
    // -1 stands for the last character; both bounds are inclusive.
    if (last == -1)
        last = text_length - 1;
    if (last < first || last >= text_length)
        return 0;
    INT_U32 value = 0;
    // Stops at the first character that is not a digit and knows no sign: "x42y" read from 1 gives
    // 42, and "-5" read from 0 gives 0. Unsigned arithmetic makes large values wrap.
    for (INT_S32 i = first; i <= last && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + INT_U32(text[i] - '0');
    return INT_S32(value);
}

VELK_STRING VELK_STRING::get(INT_S32 first, INT_S32 last) const
{
    VELK_STRING result("");
    INT_S32 text_length = length();
    if (text_length == 0 || first < 0 || first >= text_length)
        return result;
    if (last == -1)
        last = text_length - 1;
    if (last < first || last >= text_length)
        return result;
    // Both ends count: 1 to 3 of "hello" is 3 characters, "ell". Invalid ranges have already
    // returned an empty string.
    INT_S32 count = last - first + 1;
    if (result.grow_to(count + 1))
    {
        memcpy(result.text, text + first, size_t(count));
        result.text[count] = 0;
    }
    return result;
}

INT_S32 VELK_STRING::get_base64(INT_U8* output, INT_S32 output_size) const
{
    if (is_empty())
        return 0;
    // Without an output buffer this returns the size to allocate, or -1 if the text's length
    // cannot be base64.
    if (output == nullptr || output_size <= 0)
        return decode_base64(text, nullptr, 0);
    return decode_base64(text, output, output_size);
}

// ---------------------------------------------------------------------------------------------
// Editing

bool VELK_STRING::remove(INT_S32 first, INT_S32 last)
{
    if (text == nullptr)
        return false;
    INT_S32 text_length = length();
    if (last == -1)
        last = text_length - 1;
    if (first < 0 || last < first || last >= text_length)
        return false;
    // The count includes the terminator. Removing 1 to 3 from "hello" moves 5 - 3 = 2 bytes and
    // leaves "ho".
    memmove(text + first, text + last + 1, size_t(text_length - last));
    return true;
}

bool VELK_STRING::insert(const VELK_STRING& other, INT_S32 index)
{
    if (other.is_empty())
        return false;
    // An empty string takes over the other text whatever the index is.
    if (is_empty())
    {
        if (this != &other)
            *this = other.text;
        return true;
    }
    INT_S32 text_length = length();
    INT_S32 other_length = other.length();
    // An index equal to the length is allowed and appends.
    if (index < 0 || index > text_length)
        return false;
    INT_S32 size = 0;
    char* fresh = fresh_buffer(INT_S64(text_length) + other_length + 1, size);
    if (fresh == nullptr)
        return false;
    // The three copies read the old buffers, which stay in place until replace_buffer, so a string
    // can be inserted into itself.
    memcpy(fresh, text, size_t(index));
    memcpy(fresh + index, other.text, size_t(other_length));
    memcpy(fresh + index + other_length, text + index, size_t(text_length - index + 1));
    return replace_buffer(fresh, size);
}

// Replaces the first match at or after position. On success position moves behind the replacement,
// so calling again in a loop does not match inside the new text: "X" to "XX" in "aXa" leaves it at
// 3. On failure position stays as it was. A null replacement deletes the match.
bool VELK_STRING::do_replace(const char* find_text, const char* replacement, INT_S32& position)
{
    if (find_text == nullptr || find_text[0] == 0 || is_empty())
        return false;
    INT_S32 text_length = length();
    if (position < 0 || position >= text_length)
        return false;
    const char* hit = strstr(text + position, find_text);
    if (hit == nullptr)
        return false;
    INT_S32 at = INT_S32(hit - text);
    INT_S32 find_length = INT_S32(strlen(find_text));
    INT_S64 replacement_length = replacement ? INT_S64(strlen(replacement)) : 0;
    INT_S32 size = 0;
    char* fresh = fresh_buffer(text_length - find_length + replacement_length + 1, size);
    if (fresh == nullptr)
        return false;
    memcpy(fresh, text, size_t(at));
    if (replacement_length)
        memcpy(fresh + at, replacement, size_t(replacement_length));
    memcpy(fresh + at + replacement_length, text + at + find_length,
           size_t(text_length - at - find_length + 1));
    replace_buffer(fresh, size);
    position = INT_S32(at + replacement_length);
    return true;
}

void VELK_STRING::trim_start_whitespace()
{
    if (is_empty())
        return;
    INT_S32 skip = 0;
    while (text[skip] && is_ascii_space(INT_U8(text[skip])))
        ++skip;
    // The added 1 moves the terminator along with the text.
    if (skip)
        memmove(text, text + skip, strlen(text + skip) + 1);
}

void VELK_STRING::trim_end_whitespace()
{
    if (is_empty())
        return;
    INT_S32 end = length();
    while (end > 0 && is_ascii_space(INT_U8(text[end - 1])))
        --end;
    text[end] = 0;
}

void VELK_STRING::capitalize_words(INT_U8 after_hyphen)
{
    if (is_empty())
        return;
    bool start = true;
    for (char* p = text; *p; ++p)
    {
        // The original byte is kept because the test at the end of the loop needs it after *p may
        // have changed.
        INT_U8 c = INT_U8(*p);
        if (start)
        {
            if (c >= 'a' && c <= 'z')
                *p = char(c - 32);
            else if (c >= 0xE0 && !extended_charset)
                *p = char(c - 0x20);
        }
        // The next character begins a word after white space and, if asked for, after a hyphen:
        // "jean-paul" becomes "Jean-Paul". Other letters keep their case.
        start = is_ascii_space(c) || (after_hyphen && c == '-');
    }
}

void VELK_STRING::make_7bit()
{
    if (is_empty())
        return;
    char one[2];
    // Measured in a first pass because one byte can become two characters; it starts at 1 for the
    // terminator.
    INT_S64 needed = 1;
    for (const char* p = text; *p; ++p)
        needed += INT_S64(strlen(convert_char_to_7bit(INT_U8(*p), one)));
    INT_S32 size = 0;
    char* fresh = fresh_buffer(needed, size);
    if (fresh == nullptr)
        return;
    char* out = fresh;
    for (const char* p = text; *p; ++p)
    {
        const char* piece = convert_char_to_7bit(INT_U8(*p), one);
        size_t piece_length = strlen(piece);
        memcpy(out, piece, piece_length);
        out += piece_length;
    }
    *out = 0;
    replace_buffer(fresh, size);
}

void VELK_STRING::filename_protect(INT_U8 keep_spaces)
{
    if (is_empty())
        return;
    // Replaced one for one, so the length stays. Dots go too: "a/b.txt" becomes "a_b_txt".
    for (char* p = text; *p; ++p)
        if (!is_ascii_alnum(INT_U8(*p)) && !(keep_spaces && *p == ' '))
            *p = '_';
}

void VELK_STRING::html_protect(INT_U8 escape_high_bytes)
{
    if (is_empty())
        return;
    // Counts the characters the escapes add. If there are none, the text is left alone. Running
    // this twice escapes the ampersands of the first run again.
    INT_S64 extra = 0;
    for (const char* p = text; *p; ++p)
    {
        if (const char* escape = html_escape_of(*p))
            extra += INT_S64(strlen(escape)) - 1;
        else if (escape_high_bytes && INT_U8(*p) >= 0x80)
            extra += 5;
    }
    if (extra == 0)
        return;
    INT_S32 size = 0;
    char* fresh = fresh_buffer(length() + extra + 1, size);
    if (fresh == nullptr)
        return;
    char* out = fresh;
    for (const char* p = text; *p; ++p)
    {
        if (const char* escape = html_escape_of(*p))
        {
            size_t escape_length = strlen(escape);
            memcpy(out, escape, escape_length);
            out += escape_length;
        }
        else if (escape_high_bytes && INT_U8(*p) >= 0x80)
        {
            // Bytes from 0x80 up have three digits, so the reference is 6 characters, 5 more than
            // the byte. The seventh byte is snprintf's terminator, which the next write replaces.
            snprintf(out, 7, "&#%u;", unsigned(INT_U8(*p)));
            out += 6;
        }
        else
            *out++ = *p;
    }
    *out = 0;
    replace_buffer(fresh, size);
}

// A numeric reference "&#NNN;" gives its character in the internal text form: a byte below 256, a
// wide character above (U+FFFD above 0xFFFF, which the form cannot hold). The code points 0 (it
// would cut the text) and 1 (the wide-run marker) and values that are no character at all are
// refused and stay as written.
void VELK_STRING::html_unprotect()
{
    if (is_empty())
        return;
    // One above the highest Unicode code point. The digit loop sticks at this value, so a long
    // number cannot wrap round into a valid one.
    const INT_U32 no_character = 0x110000;
    std::string out;
    out.reserve(strlen(text));
    bool in_run = false; // a wide run this function opened in out
    const char* in = text;
    while (*in)
    {
        if (*in == '\x01')
        {
            // A wide run of the text itself is copied whole; it holds no '&'.
            host_text_close_run(out, in_run);
            // If the closing marker is missing, the rest of the text is copied as the run.
            const char* run_end = strchr(in + 1, '\x01');
            size_t length = run_end ? size_t(run_end - in) + 1 : strlen(in);
            out.append(in, length);
            in += length;
            continue;
        }
        if (*in == '&')
        {
            bool replaced = false;
            // Tried before the general numeric form. Output is not scanned again, so "&amp;lt;"
            // gives "&lt;" and not "<".
            for (const auto& k : HTML_ESCAPES)
            {
                size_t escape_length = strlen(k.escape);
                if (strncmp(in, k.escape, escape_length) == 0)
                {
                    host_text_close_run(out, in_run);
                    out.push_back(k.plain);
                    in += escape_length;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
            if (in[1] == '#' && in[2] >= '0' && in[2] <= '9')
            {
                INT_U32 value = 0;
                const char* p = in + 2;
                for (; *p >= '0' && *p <= '9'; ++p)
                    value = value >= no_character ? no_character : value * 10u + INT_U32(*p - '0');
                if (value > 1 && value < no_character)
                {
                    while (*p && *p != ';')
                        ++p;
                    if (*p == ';')
                        ++p;
                    host_text_append(out, value, in_run);
                    in = p;
                    continue;
                }
            }
        }
        // An ordinary byte ends an open wide run first, so that it lands outside the markers.
        host_text_close_run(out, in_run);
        out.push_back(*in++);
    }
    host_text_close_run(out, in_run);
    *this = out.c_str();
}

void VELK_STRING::http_protect(INT_U8 strict)
{
    if (is_empty())
        return;
    auto keeps = [strict](INT_U8 c) {
        if (is_ascii_alnum(c))
            return true;
        // The zero test is needed because strchr also finds the terminator of its list. '%' is not
        // in the list and is therefore escaped, which lets http_unprotect tell it from an escape.
        return !strict && c != 0 && strchr(" .#(),-/:=?_", c) != nullptr;
    };
    INT_S64 count = 0;
    for (const char* p = text; *p; ++p)
        if (!keeps(INT_U8(*p)))
            ++count;
    if (count == 0)
        return;
    INT_S32 size = 0;
    // An escaped byte takes three characters instead of one, hence two more for each: "a&b"
    // becomes "a%26b".
    char* fresh = fresh_buffer(length() + 2 * count + 1, size);
    if (fresh == nullptr)
        return;
    static const char digits[] = "0123456789ABCDEF";
    char* out = fresh;
    for (const char* p = text; *p; ++p)
    {
        INT_U8 c = INT_U8(*p);
        if (keeps(c))
            *out++ = char(c);
        else
        {
            *out++ = '%';
            *out++ = digits[c >> 4];
            *out++ = digits[c & 15];
        }
    }
    *out = 0;
    replace_buffer(fresh, size);
}

void VELK_STRING::http_unprotect()
{
    if (is_empty())
        return;
    // Works in place, since three characters become one and writing cannot overtake reading. The
    // terminator is no hex digit, so the test on in[1] stops the look ahead at the end of the
    // text.
    const char* in = text;
    char* out = text;
    while (*in)
    {
        // A '%' without two hexadecimal digits behind it is kept as it stands.
        if (*in == '%' && hex_digit_value(in[1]) >= 0 && hex_digit_value(in[2]) >= 0)
        {
            *out++ = char(hex_digit_value(in[1]) * 16 + hex_digit_value(in[2]));
            in += 3;
        }
        else
            *out++ = *in++;
    }
    *out = 0;
}

// Scrambles the text and stores the result as base64, because scrambled bytes may contain zeros
// that would end the string. "abc" gives 5 scrambled bytes and 8 characters. If memory runs out,
// the plain text remains, and the caller is not told.
void VELK_STRING::encrypt()
{
    if (is_empty())
        return;
    INT_S32 count = length();
    if (count > INT32_MAX / 2)
        return;
    INT_S32 scrambled_size = count + 2;
    INT_U8* scrambled = static_cast<INT_U8*>(malloc(size_t(scrambled_size)));
    if (scrambled == nullptr)
        return;
    ::encrypt(reinterpret_cast<const INT_U8*>(text), count, scrambled, scrambled_size);
    // Asks for the length first, so that grow_to can make room for it and the terminator.
    INT_S32 encoded_length = encode_base64(scrambled, scrambled_size, nullptr, 0);
    if (grow_to(encoded_length + 1))
        encode_base64(scrambled, scrambled_size, text, alloc_size);
    free(scrambled);
}

void VELK_STRING::decrypt()
{
    if (text == nullptr)
        return;
    INT_S32 decoded_length = decode_base64(text, nullptr, 0);
    // Covers -1 for malformed text as well as data too short to hold the two key bytes; the text
    // then stays as it is.
    if (decoded_length < 2)
        return;
    INT_U8* decoded = static_cast<INT_U8*>(malloc(size_t(decoded_length)));
    if (decoded == nullptr)
        return;
    // Decoded completely into a separate block first, so bad characters are found before the text
    // is overwritten.
    if (decode_base64(text, decoded, decoded_length) == decoded_length)
    {
        // The plain text is shorter than its base64 form, so it fits the present buffer.
        INT_S32 plain_length =
            ::decrypt(decoded, decoded_length, reinterpret_cast<INT_U8*>(text), alloc_size - 1);
        if (plain_length >= 0)
            text[plain_length] = 0;
    }
    free(decoded);
}

INT_S32 VELK_STRING::set_base64(const INT_U8* data, INT_S32 count)
{
    if (count <= 0)
        return true;
    if (data == nullptr)
        return false;
    INT_S32 encoded_length = encode_base64(data, count, nullptr, 0);
    // A failure empties the string, so base64 from an earlier call is not taken for the new data.
    if (encoded_length <= 0 || !grow_to(encoded_length + 1))
    {
        empty_by_rule();
        return 0;
    }
    encode_base64(data, count, text, alloc_size);
    return encoded_length;
}

// ---------------------------------------------------------------------------------------------
// Stream record

bool VELK_STRING::put_to_data_device(DATA_DEVICE& device)
{
    return device.write_dynamic_text(text);
}

bool VELK_STRING::get_from_data_device(DATA_DEVICE& device)
{
    // Emptied first, so a record that cannot be read does not leave the former text behind.
    empty_by_rule();
    INT_S32 record_length = 0;
    if (!device.read_record_length(record_length))
        return false;
    if (record_length == 0)
        return true;
    // The record length does not count the terminator.
    if (!grow_to(record_length + 1))
        return false;
    INT_S32 got = device.read_data_block(reinterpret_cast<INT_U8*>(text), record_length);
    device.failed = got <= 0;
    if (device.failed)
    {
        empty_by_rule();
        return false;
    }
    // A short body is kept as far as it arrived; nothing unread reaches the text.
    text[got] = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Plain character arrays

INT_S32 strcmpi(const char* a, const char* b)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    for (;; ++a, ++b)
    {
        // Cast to unsigned first, since tolower is undefined for negative values other than EOF.
        int ca = tolower(INT_U8(*a));
        int cb = tolower(INT_U8(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

INT_S32 strncmpi(const char* a, const char* b, INT_S16 count)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    // A text that ends first is the smaller one, as with strncmp: the end is compared like a
    // character, so "ab" against "abc" is not a match.
    for (INT_S16 i = 0; i < count; ++i)
    {
        int ca = tolower(INT_U8(a[i]));
        int cb = tolower(INT_U8(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

// -1 marks any other character, the terminator included, which http_unprotect relies on.
int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The default stands in for a null text alone; a text without digits gives 0. The base is fixed at
// 10, so "0x10" also gives 0.
INT_S32 velk_strtol(const char* text, INT_S32 default_value)
{
    return text ? INT_S32(strtol(text, nullptr, 10)) : default_value;
}

INT_U32 velk_strtoul(const char* text, INT_U32 default_value)
{
    return text ? INT_U32(strtoul(text, nullptr, 10)) : default_value;
}

FLOAT_64 velk_strtod(const char* text, FLOAT_64 default_value)
{
    return text ? strtod(text, nullptr) : default_value;
}

void velk_strupr(char* text)
{
    if (text == nullptr)
        return;
    for (; *text; ++text)
        *text = char(toupper(INT_U8(*text)));
}

// Takes an untyped pointer, which must come from new VELK_STRING; null is harmless. The two
// overloads below ignore their second argument and end up here.
void delete_string(void* string)
{
    delete static_cast<VELK_STRING*>(string);
}

void delete_string(void* string, LISTNODE*)
{
    delete_string(string);
}

void delete_string(void* string, INT_S32)
{
    delete_string(string);
}
