// Walks a text in the internal text form item by item: characters (Latin-1
// bytes, or four-digit groups inside wide runs), colour markup and the bytes
// that carry no character. Shared by text drawing, measuring and wrapping.
#ifndef VELK_IMAGE_TEXT_WALK_H
#define VELK_IMAGE_TEXT_WALK_H

#include "colour.h"
#include "velk_string.h"
#include "velk_types.h"

enum TEXT_ITEM_KIND
{
    TEXT_ITEM_END,         // the terminating NUL (not stepped over)
    TEXT_ITEM_CHAR,        // a character: code
    TEXT_ITEM_TEXT_COLOUR, // 0x02 a,r,g,b 0x02: colour, or restore for 0x02 0x02
    TEXT_ITEM_BACK_COLOUR, // 0x03 a,r,g,b 0x03 likewise
    TEXT_ITEM_NONE         // a run marker, or a broken group inside a run
};

struct TEXT_ITEM
{
    TEXT_ITEM_KIND kind;
    INT_U32 code;
    INT_U8 restore;
    COLOUR colour;
};

const char TEXT_RUN_MARK = 0x01;
const char TEXT_COLOUR_MARK = 0x02;
const char TEXT_BACK_MARK = 0x03;

inline bool text_hex_digit(char c, INT_U32& value)
{
    const int digit = hex_digit_value(c);
    if (digit < 0)
        return false;
    value = (INT_U32)digit;
    return true;
}

// The four numbers a,r,g,b between p and end, of which the low 8 bits count.
// Numbers that are missing or unreadable count as 0.
inline COLOUR text_markup_colour(const char* p, const char* end)
{
    INT_U32 part[4] = {0, 0, 0, 0};
    for (int n = 0; n < 4 && p < end; n++)
    {
        while (p < end && (*p == ' ' || *p == '\t'))
            p++;
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        if (p >= end || *p < '0' || *p > '9')
            break;
        INT_U32 value = 0;
        while (p < end && *p >= '0' && *p <= '9')
            value = value * 10 + (INT_U32)(*p++ - '0');
        part[n] = (negative ? 0u - value : value) & 0xFF;
        if (p >= end || *p != ',')
            break;
        p++;
    }
    return COLOUR((part[0] << 24) | (part[1] << 16) | (part[2] << 8) | part[3]);
}

// Reads the item at p and moves p behind it; hex is the wide-run state.
inline TEXT_ITEM next_text_item(const char*& p, INT_U8& hex)
{
    TEXT_ITEM item = {TEXT_ITEM_NONE, 0, 0, COLOUR()};
    const char c = *p;
    if (c == 0)
    {
        item.kind = TEXT_ITEM_END;
        return item;
    }
    if (c == TEXT_COLOUR_MARK || c == TEXT_BACK_MARK)
    {
        const char *start = p + 1, *end = start;
        while (*end && *end != c)
            end++;
        item.kind = c == TEXT_COLOUR_MARK ? TEXT_ITEM_TEXT_COLOUR : TEXT_ITEM_BACK_COLOUR;
        item.restore = end == start;
        if (!item.restore)
            item.colour = text_markup_colour(start, end);
        p = *end ? end + 1 : end;
        return item;
    }
    if (c == TEXT_RUN_MARK)
    {
        hex = !hex;
        p++;
        if (*p == ',')
            p++;
        return item;
    }
    if (!hex)
    {
        item.kind = TEXT_ITEM_CHAR;
        item.code = (INT_U8)c;
        p++;
        return item;
    }
    INT_U32 code = 0, digit;
    for (int n = 0; n < 4; n++)
    {
        if (!text_hex_digit(p[n], digit))
        {
            // A broken group is dropped up to and including its first stray byte;
            // the end of the text and markup bytes are left to the next read.
            p += n;
            if (*p && *p != TEXT_RUN_MARK && *p != TEXT_COLOUR_MARK && *p != TEXT_BACK_MARK)
                p++;
            return item;
        }
        code = code << 4 | digit;
    }
    p += 4;
    if (*p == ',')
        p++;
    item.kind = TEXT_ITEM_CHAR;
    item.code = code;
    return item;
}

#endif
