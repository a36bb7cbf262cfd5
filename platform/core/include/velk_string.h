// The library's owned, growable, NUL-terminated 8-bit string, its stream record, and the small
// helpers on plain character arrays that the string and its callers share.
#ifndef VELK_STRING_H
#define VELK_STRING_H

#include "data_device.h"
#include "velk_types.h"

class LISTNODE;

class VELK_STRING : public DATA_DEVICE_CLIENT
{
public:
    char* text = nullptr;   // NUL-terminated text, or NULL when no buffer is held
    INT_S32 alloc_size = 0; // bytes allocated for text; 0 when text is NULL
    INT_S32 min_size = 0;   // least size of any allocation

    static INT_S32
        default_min_str_sz;       // minimum size taken for a negative constructor argument (50)
    static bool extended_charset; // false: capitalize_words also upper-cases 0xE0..0xFF
    static char workspace[64];    // digits of the numeric appends, one-character results
    static VELK_STRING ret_tmp;   // scratch string for text builders

    VELK_STRING(const char* initial = nullptr, INT_S32 minimum_size = -1);
    VELK_STRING(const VELK_STRING& other);
    ~VELK_STRING() override;

    // Frees the buffer; min_size is kept.
    void clear();
    VELK_STRING& operator=(const VELK_STRING& other);
    // NULL empties the string; the source may lie inside the string's own text.
    VELK_STRING& operator=(const char* value);
    VELK_STRING& operator=(INT_S16 value);
    VELK_STRING& operator=(INT_S32 value);
    VELK_STRING& operator+=(const char* value);
    VELK_STRING& operator+=(INT_S32 value);
    VELK_STRING& operator+=(INT_S16 value);
    // Grows (never shrinks) to hold at least size bytes; false only when the allocation fails.
    bool reallocate_string(INT_S32 size);

    // Queries. "Empty" means text NULL or an empty text.
    INT_S32 length() const;
    bool is_empty() const;
    // Text from index on, or a static empty text when the index is out of range.
    char* get_string(INT_S32 index = 0);
    INT_S32 compare(const char* other, INT_U8 case_insensitive = 0) const;
    INT_S32 find(const char* pattern, INT_S32 first = 0, INT_U8 case_sensitive = 1) const;
    INT_S32 find_backwards(const char* pattern, INT_S32 start = -1,
                           INT_U8 case_sensitive = 1) const;
    INT_S32 get_number(INT_S32 first = 0, INT_S32 last = -1) const;
    VELK_STRING get(INT_S32 first, INT_S32 last = -1) const;
    // Decodes the text as base64 into output; the decoded length, or -1 for invalid base64. With
    // no output or size <= 0 only the length is returned.
    INT_S32 get_base64(INT_U8* output, INT_S32 output_size) const;

    // In-place edits.
    bool remove(INT_S32 first, INT_S32 last = -1);
    bool insert(const VELK_STRING& other, INT_S32 index);
    bool do_replace(const char* find_text, const char* replacement, INT_S32& position);
    void trim_start_whitespace();
    void trim_end_whitespace();
    void capitalize_words(INT_U8 after_hyphen = 0);
    void make_7bit();
    void filename_protect(INT_U8 keep_spaces = 0);
    void html_protect(INT_U8 escape_high_bytes = 0);
    void html_unprotect();
    void http_protect(INT_U8 strict = 0);
    void http_unprotect();
    void encrypt();
    void decrypt();
    // The text becomes the base64 encoding of the bytes; returns the encoded length (or true for
    // a count <= 0, false for no data with a positive count).
    INT_S32 set_base64(const INT_U8* data, INT_S32 count);
    void copy_into_clipboard();
    void copy_from_clipboard();

    // Stream record: unsigned 32-bit length in the device's byte order, then the bytes.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

private:
    void empty_by_rule();
    bool grow_to(INT_S32 needed);
    bool replace_buffer(char* fresh, INT_S32 fresh_size);
    // A new buffer of the larger of min_size and needed bytes to rebuild the text in; NULL when
    // it cannot be had. Its size goes to size.
    char* fresh_buffer(INT_S64 needed, INT_S32& size) const;
};

VELK_STRING operator+(const char* left, const VELK_STRING& right);

// Case-insensitive comparisons (-1, 0 or 1) of whole texts, and of at most count characters;
// NULL compares as "". A text that ends first is the smaller, so strncmpi(text, prefix,
// strlen(prefix)) is 0 exactly when text starts with prefix.
INT_S32 strcmpi(const char* a, const char* b);
INT_S32 strncmpi(const char* a, const char* b, INT_S16 count);
// The value of a hexadecimal digit of either case, or -1 for any other character.
int hex_digit_value(char c);
INT_S32 velk_strtol(const char* text, INT_S32 default_value);
INT_U32 velk_strtoul(const char* text, INT_U32 default_value);
FLOAT_64 velk_strtod(const char* text, FLOAT_64 default_value);
void velk_strupr(char* text);
// Remove callback for containers of string pointers; NULL is ignored.
void delete_string(void* string);
// The same in the shapes of the list and pointer-array remove callbacks.
void delete_string(void* string, LISTNODE* node);
void delete_string(void* string, INT_S32 index);

#endif
