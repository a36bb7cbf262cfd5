// Text and time helpers: Internet dates, unique ids, ordinals, 7-bit transliteration, base64, the
// byte scrambler, frame-rate statistics, passwords, GUID and elapsed-time texts.
#include "text_utils.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "random.h"
#include "velk_string.h"

namespace {

// Turns numbers, times and bytes into text and back: dates, ordinals, ids, 7-bit text, base64, and
// a reversible byte scrambling. The date and ordinal functions return a static buffer that the
// next call overwrites. The base64 and scrambling functions also serve as size queries: base64
// with a null output, the scrambler with null data, so a caller can ask for the length, allocate,
// and call again. encrypt puts one random key byte before and one after the data, and decrypt
// reads both back from there.
const char* const DAY_NAMES[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of BASE64_ALPHABET, so both must keep the same order: 'b' gives 27. Anything outside the
// alphabet gives -1, and that includes '=', which decode_base64 has to handle before it calls
// this.
INT_S32 base64_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian), so that no time-zone state of the
// C library is involved.
void civil_from_days(INT_S64 days, INT_S64& year, INT_S32& month, INT_S32& day)
{
    // Moves day zero to 0000-03-01. With years that start in March the leap day comes last, so
    // month lengths follow one formula. Day 0 becomes 719468, which is era 4, year of era 369 and
    // day of year 306; that ends as 1 January 1970.
    days += 719468;
    // An era is 400 years, or 146097 days. Division truncates towards zero, so negative days are
    // shifted first to round down: -1 gives era -1, not 0.
    INT_S64 era = (days >= 0 ? days : days - 146096) / 146097;
    INT_S64 day_of_era = days - era * 146097;
    INT_S64 year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    INT_S64 day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Month counted from March as 0, so 10 and 11 are January and February.
    INT_S64 mp = (5 * day_of_year + 2) / 153;
    day = INT_S32(day_of_year - (153 * mp + 2) / 5 + 1);
    month = INT_S32(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next civil year.
    year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Dates, ids and ordinals

char* get_inet_date_string(INT_S64 seconds)
{
    static char buffer[64];
    INT_S64 days = seconds / 86400;
    INT_S64 rest = seconds % 86400;
    // Remainders of negative times are negative, so a day is borrowed. For -1 second, rest becomes
    // 86399 and days -1, which prints as 23:59:59 on 31 December 1969.
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    INT_S64 year = 0;
    INT_S32 month = 1, day = 1;
    civil_from_days(days, year, month, day);
    // The remainder lies between -6 and 6, so adding 11 keeps the sum positive before the second
    // modulo. Day 0 gives 4, "Thu"; day -1 gives 10 % 7 = 3, "Wed".
    INT_S32 weekday = INT_S32(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    snprintf(buffer, sizeof(buffer), "%s, %02d %s %04lld %02d:%02d:%02d GMT", DAY_NAMES[weekday],
             day, MONTH_NAMES[month - 1], static_cast<long long>(year), INT_S32(rest / 3600),
             INT_S32(rest / 60 % 60), INT_S32(rest % 60));
    return buffer;
}

INT_U32 get_unique_id()
{
    static INT_U32 previous = 0;
    INT_U32 now = INT_U32(time(nullptr));
    // Ids start from the clock and keep rising within one run, even if several are asked for in
    // one second or the clock steps back: two calls at time 1000 give 1000 and 1001.
    previous = previous >= now ? previous + 1 : now;
    return previous;
}

char* get_pos_string(INT_S16 number)
{
    static char buffer[16];
    if (number == 0)
    {
        // Zero has no ordinal and gives an empty text.
        buffer[0] = 0;
        return buffer;
    }
    INT_S32 magnitude = number < 0 ? -INT_S32(number) : number;
    const char* suffix = "th";
    // 11, 12 and 13 take "th" in spite of their last digit: 111 gives "111th", while 121 gives
    // "121st". The sign is left out of this choice but printed, so -1 gives "-1st".
    INT_S32 hundreds = magnitude % 100;
    if (hundreds < 11 || hundreds > 13)
    {
        switch (magnitude % 10)
        {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    snprintf(buffer, sizeof(buffer), "%hd%s", number, suffix);
    return buffer;
}

// ---------------------------------------------------------------------------------------------
// 7-bit transliteration

const char* convert_char_to_7bit(INT_U8 byte, char* buffer)
{
    static char single[2];
    // High bytes are looked up by range and return a constant text of one or two characters,
    // leaving the buffer untouched; 0xE4 gives "a" and 0xC6 gives "AE". Callers must therefore use
    // the returned pointer and measure it. Bytes that no range covers, such as 0xDF, give "?".
    if (byte >= 0x80)
    {
        static const struct
        {
            INT_U8 first, last;
            const char* text;
        } table[] = {
            {0xC0, 0xC5, "A"},  {0xC6, 0xC6, "AE"}, {0xC7, 0xC7, "C"}, {0xC8, 0xCB, "E"},
            {0xCC, 0xCF, "I"},  {0xD0, 0xD0, "D"},  {0xD1, 0xD1, "N"}, {0xD2, 0xD6, "O"},
            {0xD8, 0xD8, "O"},  {0xD9, 0xDC, "U"},  {0xDD, 0xDD, "Y"}, {0xE0, 0xE5, "a"},
            {0xE6, 0xE6, "ae"}, {0xE7, 0xE7, "c"},  {0xE8, 0xEB, "e"}, {0xEC, 0xEF, "i"},
            {0xF0, 0xF0, "d"},  {0xF1, 0xF1, "n"},  {0xF2, 0xF6, "o"}, {0xF8, 0xF8, "o"},
            {0xF9, 0xFC, "u"},  {0xFD, 0xFD, "y"},  {0xFE, 0xFE, "p"},
        };
        for (const auto& entry : table)
            if (byte >= entry.first && byte <= entry.last)
                return entry.text;
        return "?";
    }
    // A caller's buffer needs two bytes. Without one, the shared static pair is used and the next
    // such call overwrites it.
    char* out = buffer ? buffer : single;
    out[0] = char(byte);
    out[1] = 0;
    return out;
}

void convert_string_to_7bit(const char* source, char* destination, INT_S16 destination_size)
{
    if (destination == nullptr || destination_size <= 0)
        return;
    destination[0] = 0;
    if (source == nullptr)
        return;
    size_t used = 0;
    char one[2];
    // Three bytes are held back: the longest piece of two characters and the terminator. A size of
    // 10 stops once 7 characters are written, and a size of 3 or less leaves the empty string set
    // above.
    for (const char* p = source; *p && INT_S32(used) < destination_size - 3; ++p)
    {
        const char* piece = convert_char_to_7bit(INT_U8(*p), one);
        size_t piece_length = strlen(piece);
        // Never past the buffer, even for a size below 3.
        if (used + piece_length + 1 > size_t(destination_size))
            break;
        memcpy(destination + used, piece, piece_length);
        used += piece_length;
        // Terminated after each piece, so the result is complete wherever the loop stops.
        destination[used] = 0;
    }
}

// Orders two texts by their 7-bit forms and returns -1, 0 or 1; null counts as empty. Source
// characters are paired one to one, so byte 0xC6 ("AE") does not equal the two letters "AE": "AE"
// is compared with "A" and comes out greater.
INT_S32 compare_7bit_strings(const char* a, const char* b, INT_U8 case_insensitive)
{
    if (a == nullptr || a[0] == 0)
        return (b == nullptr || b[0] == 0) ? 0 : -1;
    if (b == nullptr)
        return 1;
    char one_a[2], one_b[2];
    for (; *a; ++a, ++b)
    {
        if (*b == 0)
            return 1;
        const char* text_a = convert_char_to_7bit(INT_U8(*a), one_a);
        const char* text_b = convert_char_to_7bit(INT_U8(*b), one_b);
        INT_S32 result = case_insensitive ? strcmpi(text_a, text_b) : strcmp(text_a, text_b);
        if (result != 0)
            return result < 0 ? -1 : 1;
    }
    return *b ? -1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Base64

INT_S32 encode_base64(const INT_U8* data, INT_S32 count, char* output, INT_S32 output_size)
{
    if (count <= 0)
    {
        if (output && output_size >= 1)
            output[0] = 0;
        return 0;
    }
    // Keeps the encoded length and its terminator within INT_S32.
    if (count > (INT32_MAX / 4) * 3 - 3)
        return 0;
    // Four characters for each started group of three bytes: 5 bytes give 4 * (7 / 3) = 8.
    INT_S32 length = 4 * ((count + 2) / 3);
    // The length leaves out the terminator, so the buffer needs one byte more. If it is missing or
    // too small, nothing is written and the needed length is still returned; callers must compare
    // it with their size.
    if (data == nullptr || output == nullptr || output_size < length + 1)
        return length;
    char* out = output;
    for (INT_S32 i = 0; i < count; i += 3)
    {
        // Missing bytes of the last group count as zero and their places become '='. The single
        // byte 0x4D gives "TQ==".
        INT_U32 group = INT_U32(data[i]) << 16;
        if (i + 1 < count)
            group |= INT_U32(data[i + 1]) << 8;
        if (i + 2 < count)
            group |= data[i + 2];
        *out++ = BASE64_ALPHABET[(group >> 18) & 63];
        *out++ = BASE64_ALPHABET[(group >> 12) & 63];
        *out++ = i + 1 < count ? BASE64_ALPHABET[(group >> 6) & 63] : '=';
        *out++ = i + 2 < count ? BASE64_ALPHABET[group & 63] : '=';
    }
    *out = 0;
    return length;
}

INT_S32 decode_base64(const char* text, INT_U8* output, INT_S32 output_size)
{
    if (text == nullptr)
        return -1;
    size_t text_length = strlen(text);
    if (text_length == 0)
        return 0;
    if (text_length % 4 != 0 || text_length > size_t(INT32_MAX))
        return -1;
    // Three bytes per group, less one for each '=' at the end: "TQ==" gives 3 - 2 = 1.
    INT_S32 length = INT_S32(text_length / 4 * 3);
    if (text[text_length - 1] == '=')
        --length;
    if (text[text_length - 2] == '=')
        --length;
    // A size query ends here, before the characters are checked, so a positive length does not yet
    // mean that the text is valid.
    if (output == nullptr || output_size < length)
        return length;
    INT_S32 written = 0;
    for (size_t i = 0; i < text_length; i += 4)
    {
        INT_S32 values[4];
        INT_S32 padding = 0;
        for (INT_S32 k = 0; k < 4; ++k)
        {
            char c = text[i + size_t(k)];
            // Padding is only valid in the last two places of a group.
            if (c == '=' && k >= 2)
            {
                values[k] = 0;
                ++padding;
                continue;
            }
            // A group that has begun its padding may not go on with data: "TQ=A" is refused.
            if (padding)
                return -1;
            values[k] = base64_value(c);
            if (values[k] < 0)
                return -1;
        }
        INT_U32 group = (INT_U32(values[0]) << 18) | (INT_U32(values[1]) << 12) |
                        (INT_U32(values[2]) << 6) | INT_U32(values[3]);
        INT_U8 bytes[3] = {INT_U8(group >> 16), INT_U8(group >> 8), INT_U8(group)};
        for (INT_S32 k = 0; k < 3 - padding && written < output_size; ++k)
            output[written++] = bytes[k];
        // Decoding ends at a padded group or where a carriage return follows. After the last
        // group, text[i + 4] is the terminator, so the look ahead stays inside the text.
        if (padding || text[i + 4] == '\r')
            break;
    }
    return length;
}

// ---------------------------------------------------------------------------------------------
// Scrambler

INT_S32 encrypt(const INT_U8* data, INT_S32 count, INT_U8* output, INT_S32 output_size)
{
    if (count < 0 || count > INT32_MAX - 2)
        return 0;
    if (data == nullptr)
        return count + 2;
    if (output == nullptr || output_size < count + 2)
        return 0;
    INT_U8 r1 = INT_U8(get_random_number(1, 256));
    INT_U8 r2 = INT_U8(get_random_number(1, 256));
    INT_U8 sum = 0;
    for (INT_S32 i = 0; i < count; ++i)
    {
        // Mixes in both keys, the position and the sum of the plain bytes before this one. With r1
        // = 3 and r2 = 5, 0x41 becomes 5 ^ 0 ^ 0 ^ 0xBE = 0xBB. Output must not overlap data,
        // since output[i + 1] is written before data[i + 1] is read.
        output[i + 1] = INT_U8(r2 ^ sum ^ INT_U8(r1 * INT_U32(i)) ^ INT_U8(~data[i]));
        sum = INT_U8(sum + data[i]);
    }
    output[0] = r1;
    output[count + 1] = r2;
    return count + 2;
}

INT_S32 decrypt(const INT_U8* data, INT_S32 count, INT_U8* output, INT_S32 output_size)
{
    if (count < 2)
        return 0;
    INT_S32 plain = count - 2;
    if (data == nullptr)
        return plain;
    if (output == nullptr || output_size < plain)
        return 0;
    // Both keys are read before the first write. As output[i] is written after data[i + 1] is
    // read, decoding into the same buffer also works.
    INT_U8 r1 = data[0];
    INT_U8 r2 = data[count - 1];
    INT_U8 sum = 0;
    for (INT_S32 i = 0; i < plain; ++i)
    {
        output[i] = INT_U8(r2 ^ sum ^ INT_U8(r1 * INT_U32(i)) ^ INT_U8(~data[i + 1]));
        // The sum is rebuilt from the bytes just recovered, so it matches the one encrypt used,
        // and the bytes must be handled in order.
        sum = INT_U8(sum + output[i]);
    }
    return plain;
}

// ---------------------------------------------------------------------------------------------
// GUIDs and elapsed time

VELK_STRING get_guid_string()
{
    INT_S32 a = get_random_number(0x10000);
    INT_S32 b = get_random_number(0x7FFFFFFF);
    INT_S32 c = get_random_number(0x4000);
    INT_S32 d = get_random_number(0x1000);
    INT_S32 e = get_random_number(0x10000);
    INT_S32 f = get_random_number(0x7FFFFFFF);
    char text[48];
    // The literal 4 marks a version 4 GUID, and the OR with 0x8000 sets the top bit of the variant
    // field.
    snprintf(text, sizeof(text), "%08x-%04x-4%03x-%04x-%08x%04x", unsigned(f), unsigned(e),
             unsigned(d), unsigned(c | 0x8000), unsigned(b), unsigned(a));
    return VELK_STRING(text);
}

VELK_STRING get_time_passed_string(INT_U32 seconds)
{
    static const struct
    {
        INT_U32 length;
        const char* word;
    } units[] = {{31536000u, " years"},
                 {604800u, " weeks"},
                 {86400u, " days"},
                 {3600u, " hours"},
                 {60u, " mins"}};
    // Built in the shared string and returned as a copy, so earlier contents of ret_tmp are lost.
    VELK_STRING& text = VELK_STRING::ret_tmp;
    text = "";
    // Units must stay in falling order, as each passes its remainder on: 90061 gives "1 days 1
    // hours 1 mins 1 secs".
    for (const auto& unit : units)
    {
        // The comparison is strict, so an exact unit is told in the next smaller one: 3600 gives
        // "60 mins". Zero seconds gives an empty text.
        if (seconds > unit.length)
        {
            if (!text.is_empty())
                text += " ";
            text += INT_S32(seconds / unit.length);
            text += unit.word;
            seconds %= unit.length;
        }
    }
    if (seconds > 0)
    {
        if (!text.is_empty())
            text += " ";
        text += INT_S32(seconds);
        text += " secs";
    }
    return VELK_STRING(text.text);
}
