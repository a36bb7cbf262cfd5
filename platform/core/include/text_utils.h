// Free text and time helpers: Internet dates, unique ids, ordinals, 7-bit transliteration, base64,
// the reversible byte scrambler, credits, frame-rate statistics, input times, passwords, GUIDs and
// elapsed-time texts. Functions that return static buffers are overwritten by the next call.
#ifndef TEXT_UTILS_H
#define TEXT_UTILS_H

#include "velk_types.h"

class VELK_STRING;

// "Thu, 01 Jan 1970 00:00:00 GMT" for the given seconds since 1970; static buffer.
char* get_inet_date_string(INT_S64 seconds);
// A number larger than every earlier result: the time in seconds, or the previous id + 1.
INT_U32 get_unique_id();
// "1st", "2nd", "11th" ...; 0 gives an empty text; static buffer.
char* get_pos_string(INT_S16 number);

// The 7-bit text of a Latin-1 byte; a byte without a table entry comes back as a one-character
// text in the caller's buffer (at least 2 bytes) or, without one, in a static buffer.
const char* convert_char_to_7bit(INT_U8 byte, char* buffer);
void convert_string_to_7bit(const char* source, char* destination, INT_S16 destination_size);
INT_S32 compare_7bit_strings(const char* a, const char* b, INT_U8 case_insensitive);

// Base64 (RFC 4648, '=' padding, no line breaks). encode returns 4 * ceil(count / 3) and writes
// the text and a terminator only when the output holds that + 1 bytes.
INT_S32 encode_base64(const INT_U8* data, INT_S32 count, char* output, INT_S32 output_size);
// Decoded length, 0 for an empty text, -1 for NULL, a length not a multiple of 4, or (when
// decoding) a character outside the alphabet. Decodes only when output holds the decoded length.
INT_S32 decode_base64(const char* text, INT_U8* output, INT_S32 output_size);

// Reversible scrambling into count + 2 bytes (two random key bytes around the data). Without data
// the size needed is returned; 0 when the output is too small.
INT_S32 encrypt(const INT_U8* data, INT_S32 count, INT_U8* output, INT_S32 output_size);
// Reverses encrypt into count - 2 bytes.
INT_S32 decrypt(const INT_U8* data, INT_S32 count, INT_U8* output, INT_S32 output_size);

// The credits text; the flag names the maker. Static buffer.
char* get_credit_text(INT_U8 name_maker);

// Frame-rate statistics: each call counts one frame (call one of them once per frame).
INT_U32 get_frame_rate(INT_U32* minimum, INT_U32* maximum, INT_U32* average);
char* get_frame_rate_string(const char* label);
bool get_frame_rate_string(char*& text, const char* label);

// Calendar seconds of the last keyboard event, and of the last keyboard or mouse event.
INT_S32 get_last_keyboard_event();
INT_S32 get_last_input_event();

// Password flags.
constexpr INT_U8 PASSWORD_UPPER_ALLOWED = 0x01;
constexpr INT_U8 PASSWORD_UPPER_REQUIRED = 0x02;
constexpr INT_U8 PASSWORD_DIGITS_ALLOWED = 0x04;
constexpr INT_U8 PASSWORD_DIGIT_REQUIRED = 0x08;
constexpr INT_U8 PASSWORD_TO_CLIPBOARD = 0x10;
// A random password of least..greatest letters (and digits); the buffer holds greatest + 1 bytes
// (at most 257), NULL uses a static one. NULL when the arguments are refused.
char* generate_random_password(INT_S16 least_length, INT_S16 greatest_length, INT_U8 flags,
                               char* buffer);

// A new string with a random version-4 style GUID text.
VELK_STRING get_guid_string();
// A new string such as "1 days 1 hours 1 mins 1 secs".
VELK_STRING get_time_passed_string(INT_U32 seconds);

#endif
