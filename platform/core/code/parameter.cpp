// Typed parameters: conversions by type, clamping to the limits, and the stream record.
#include "parameter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Holds a value with a minimum and a maximum, all three stored in the current type, and converts
// on the way in and out. The set overloads convert their argument to that type, write it to the
// chosen slot and end in check_limits, which clamps the value; the get functions convert a slot
// back without changing it. Text slots are heap copies owned by the object, so assignment,
// retyping, loading and destruction release the old ones through free_texts. The stream record is
// the type byte followed by value, minimum and maximum.
constexpr INT_S32 NUMBER_TEXT_SIZE = 50;

// Truncation toward zero that stays defined for values outside the 64-bit range and for NaN.
INT_S64 truncate_to_s64(FLOAT_64 number)
{
    // NaN fails both range comparisons below, so without this test it would reach the cast, which
    // is undefined for it.
    if (std::isnan(number))
        return 0;
    // As a double this literal rounds to 2^63, one more than INT64_MAX, so equality has to count
    // as out of range.
    if (number >= 9223372036854775807.0)
        return INT64_MAX;
    if (number <= -9223372036854775808.0)
        return INT64_MIN;
    return INT_S64(number);
}

INT_S32 truncate_to_s32(FLOAT_64 number)
{
    INT_S64 whole = truncate_to_s64(number);
    // Saturates instead of wrapping: 3e9 gives 2147483647 and -3e9 gives -2147483648.
    return whole > INT32_MAX ? INT32_MAX : (whole < INT32_MIN ? INT32_MIN : INT_S32(whole));
}

// Negative numbers and NaN give 0 and large ones stop at 0xFFFFFFFF, so the final cast sees only
// numbers that fit.
INT_U32 clamp_to_u32(FLOAT_64 number)
{
    if (std::isnan(number) || number <= 0.0)
        return 0;
    if (number >= 4294967295.0)
        return 0xFFFFFFFFu;
    return INT_U32(number);
}

INT_U32 pointer_bits(const void* pointer)
{
    // Keeps the low 32 bits: on a 64-bit platform 0x100000010 becomes 0x10, so the pointer cannot
    // be rebuilt from the result.
    return INT_U32(uintptr_t(pointer));
}

// The caller owns the result and releases it with free. A null text becomes an owned empty string;
// a null result means the allocation failed.
char* copy_text(const char* text)
{
    if (text == nullptr)
        text = "";
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy)
        memcpy(copy, text, length + 1);
    return copy;
}

// Decimal integer as the scanf integer forms read it: leading blanks, a sign, digits. False when
// no digit follows; the caller keeps the low bits of its width.
bool parse_integer(const char* text, INT_S64& number)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    // Reading stops at the first character that does not fit, so "12abc" gives 12, and numbers
    // beyond 64 bits saturate. An end still equal to text is what tells "abc" from a real "0".
    long long parsed = strtoll(text, &end, 10);
    if (end == text)
        return false;
    number = INT_S64(parsed);
    return true;
}

// Fractions and exponents count here: "1e3" reads as 1000, while parse_integer stops at the e and
// gives 1. On failure number keeps its old content.
bool parse_double(const char* text, FLOAT_64& number)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    FLOAT_64 parsed = strtod(text, &end);
    if (end == text)
        return false;
    number = parsed;
    return true;
}

// The maximum is tested last, so it wins when the limits cross: 0 with minimum 5 and maximum 0
// rises to 5 and falls back to 0. A floating NaN fails both tests and stays.
template <typename T>
void clamp_slot(T& value, T minimum, T maximum)
{
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

PARAMETER::PARAMETER(INT_S32 initial, INT_S32 minimum, INT_S32 maximum) : type(INT_S32_TYPE)
{
    value.bits = min.bits = max.bits = 0;
    // The limits must be in place before set runs, because set ends by clamping: initial 150 with
    // limits 0 and 100 is stored as 100.
    min.s32 = minimum;
    max.s32 = maximum;
    set(value, initial);
}

PARAMETER::PARAMETER(const char* text) : type(STRING_TYPE)
{
    // Both limits stay null for a text, which check_limits ignores and free can take.
    value.bits = min.bits = max.bits = 0;
    value.str = copy_text(text);
}

PARAMETER::PARAMETER(const PARAMETER& other) : DATA_DEVICE_CLIENT(), type(other.type)
{
    value.bits = min.bits = max.bits = 0;
    copy_from(other);
}

PARAMETER& PARAMETER::operator=(const PARAMETER& other)
{
    // Assigning an object to itself would otherwise free its texts and then copy the null pointers
    // left behind.
    if (this != &other)
    {
        free_texts();
        copy_from(other);
    }
    return *this;
}

PARAMETER::~PARAMETER()
{
    free_texts();
}

// Overwrites the slots without releasing them, so an object that may own texts must call
// free_texts first.
void PARAMETER::copy_from(const PARAMETER& other)
{
    type = other.type;
    value = other.value;
    min = other.min;
    max = other.max;
    // The assignments above copied the other object's text addresses. Each is replaced by a copy
    // of its own, or both objects would free the same memory; a null text stays null.
    if (type == STRING_TYPE)
    {
        value.str = other.value.str ? copy_text(other.value.str) : nullptr;
        min.str = other.min.str ? copy_text(other.min.str) : nullptr;
        max.str = other.max.str ? copy_text(other.max.str) : nullptr;
    }
}

void PARAMETER::free_texts()
{
    // Only a text type owns its memory. The slots of other types hold numbers or a borrowed
    // pointer, which must not reach free.
    if (type != STRING_TYPE)
        return;
    free(value.str);
    free(min.str);
    free(max.str);
    value.str = min.str = max.str = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Setting

namespace {

// Stores an integer into an integer slot, keeping the low bits of the slot's width.
void store_integer(PARAM_TYPE type, PARAMETER::VALUE_TYPE& slot, INT_S64 number)
{
    switch (type)
    {
    // The wrap happens before any clamping, so the limits judge the wrapped number: 300 becomes 44
    // as INT_U8_TYPE, and 200 becomes -56 as INT_S8_TYPE.
    case INT_S8_TYPE: slot.s8 = INT_S8(INT_U8(number)); break;
    case INT_U8_TYPE: slot.u8 = INT_U8(number); break;
    case INT_S16_TYPE: slot.s16 = INT_S16(INT_U16(number)); break;
    case INT_U16_TYPE: slot.u16 = INT_U16(number); break;
    case INT_S32_TYPE: slot.s32 = INT_S32(INT_U32(number)); break;
    case INT_U32_TYPE: slot.u32 = INT_U32(number); break;
    default: break;
    }
}

// Valid only while the slot holds null or an owned text, since the old pointer goes straight to
// free.
void store_text(PARAMETER::VALUE_TYPE& slot, const char* text)
{
    free(slot.str);
    slot.str = copy_text(text);
}

} // namespace

void PARAMETER::set(VALUE_TYPE& slot, INT_S32 number)
{
    char text[NUMBER_TEXT_SIZE];
    switch (type)
    {
    // A 32-bit float holds whole numbers exactly only up to 2^24, so 16777217 is stored as
    // 16777216.
    case FLOAT_32_TYPE: slot.f32 = FLOAT_32(number); break;
    case FLOAT_64_TYPE: slot.f64 = FLOAT_64(number); break;
    case STRING_TYPE:
        snprintf(text, sizeof(text), "%d", number);
        store_text(slot, text);
        break;
    // Going through intptr_t extends the sign, so -1 sets all bits of the pointer; the unsigned
    // overload fills with zeros.
    case PTR_TYPE: slot.ptr = reinterpret_cast<void*>(intptr_t(number)); break;
    default: store_integer(type, slot, number); break;
    }
    // Runs whichever slot was written, because a new minimum or maximum can put the existing value
    // out of range.
    check_limits();
}

void PARAMETER::set(VALUE_TYPE& slot, INT_U32 number)
{
    char text[NUMBER_TEXT_SIZE];
    switch (type)
    {
    case FLOAT_32_TYPE: slot.f32 = FLOAT_32(number); break;
    case FLOAT_64_TYPE: slot.f64 = FLOAT_64(number); break;
    case STRING_TYPE:
        snprintf(text, sizeof(text), "%u", number);
        store_text(slot, text);
        break;
    case PTR_TYPE: slot.ptr = reinterpret_cast<void*>(uintptr_t(number)); break;
    default: store_integer(type, slot, number); break;
    }
    check_limits();
}

void PARAMETER::set(VALUE_TYPE& slot, FLOAT_64 number)
{
    char text[NUMBER_TEXT_SIZE];
    switch (type)
    {
    // The default path would wrap a negative number; this case turns -1.0 into 0 instead of
    // 4294967295.
    case INT_U32_TYPE: slot.u32 = clamp_to_u32(number); break;
    case FLOAT_32_TYPE: slot.f32 = FLOAT_32(number); break;
    case FLOAT_64_TYPE: slot.f64 = number; break;
    case STRING_TYPE:
        // Text keeps two decimals, so 3.14159 becomes "3.14"; a number too long for the buffer is
        // cut to 49 characters.
        snprintf(text, sizeof(text), "%.2lf", number);
        store_text(slot, text);
        break;
    case PTR_TYPE: slot.ptr = reinterpret_cast<void*>(intptr_t(truncate_to_s64(number))); break;
    default: store_integer(type, slot, truncate_to_s64(number)); break;
    }
    check_limits();
}

void PARAMETER::set(VALUE_TYPE& slot, void* pointer)
{
    char text[NUMBER_TEXT_SIZE];
    INT_U32 bits = pointer_bits(pointer);
    switch (type)
    {
    // The low bits are read as signed, as get_long does for a pointer: 0xFFFFFFFF becomes -1.0.
    case FLOAT_32_TYPE: slot.f32 = FLOAT_32(INT_S32(bits)); break;
    case FLOAT_64_TYPE: slot.f64 = FLOAT_64(INT_S32(bits)); break;
    case STRING_TYPE:
        snprintf(text, sizeof(text), "%p", pointer);
        store_text(slot, text);
        break;
    case PTR_TYPE: slot.ptr = pointer; break;
    default: store_integer(type, slot, bits); break;
    }
    check_limits();
}

void PARAMETER::set(VALUE_TYPE& slot, const char* text)
{
    const char* source = text ? text : "";
    INT_S64 whole = 0;
    FLOAT_64 real = 0;
    switch (type)
    {
    case FLOAT_32_TYPE:
        // Text that does not start with a number leaves the slot as it was, rather than setting it
        // to 0.
        if (parse_double(source, real))
            slot.f32 = FLOAT_32(real);
        break;
    case FLOAT_64_TYPE:
        if (parse_double(source, real))
            slot.f64 = real;
        break;
    case STRING_TYPE: store_text(slot, source); break;
    // Stores the caller's address without copying, so the text must outlive its use through this
    // slot. Using text instead of source keeps a null pointer null.
    case PTR_TYPE: slot.ptr = const_cast<char*>(text); break;
    default:
        if (parse_integer(source, whole))
            store_integer(type, slot, whole);
        break;
    }
    check_limits();
}

// ---------------------------------------------------------------------------------------------
// Reading

INT_S32 PARAMETER::get_long(const VALUE_TYPE& slot) const
{
    INT_S64 whole = 0;
    switch (type)
    {
    case INT_S8_TYPE: return slot.s8;
    case INT_U8_TYPE: return slot.u8;
    case INT_S16_TYPE: return slot.s16;
    case INT_U16_TYPE: return slot.u16;
    case INT_S32_TYPE: return slot.s32;
    case INT_U32_TYPE: return INT_S32(slot.u32);
    case FLOAT_32_TYPE: return truncate_to_s32(slot.f32);
    case FLOAT_64_TYPE: return truncate_to_s32(slot.f64);
    // The low 32 bits are kept, so the text "4294967295" reads as -1 here and as 4294967295
    // through get_ulong.
    case STRING_TYPE: return parse_integer(slot.str, whole) ? INT_S32(INT_U32(whole)) : 0;
    case PTR_TYPE: return INT_S32(pointer_bits(slot.ptr));
    default: return 0;
    }
}

INT_U32 PARAMETER::get_ulong(const VALUE_TYPE& slot) const
{
    INT_S64 whole = 0;
    switch (type)
    {
    case FLOAT_32_TYPE: return clamp_to_u32(slot.f32);
    case FLOAT_64_TYPE: return clamp_to_u32(slot.f64);
    case STRING_TYPE: return parse_integer(slot.str, whole) ? INT_U32(whole) : 0;
    case PTR_TYPE: return pointer_bits(slot.ptr);
    // The integer types pass through the signed form and back without losing bits: INT_U32_TYPE
    // returns unchanged, and an INT_S8_TYPE of -1 gives 0xFFFFFFFF.
    default: return INT_U32(get_long(slot));
    }
}

FLOAT_64 PARAMETER::get_double(const VALUE_TYPE& slot) const
{
    FLOAT_64 real = 0;
    switch (type)
    {
    // Needs its own case because get_long would turn 3000000000 into a negative number.
    case INT_U32_TYPE: return FLOAT_64(slot.u32);
    case FLOAT_32_TYPE: return slot.f32;
    case FLOAT_64_TYPE: return slot.f64;
    case STRING_TYPE: return parse_double(slot.str, real) ? real : 0.0;
    default: return FLOAT_64(get_long(slot));
    }
}

void* PARAMETER::get_ptr(const VALUE_TYPE& slot) const
{
    switch (type)
    {
    // Unsigned types are widened with zeros and signed ones, in the default case, with their sign.
    // On a 64-bit platform this keeps 0xFFFFFFFF from becoming an address with all bits set.
    case INT_U8_TYPE:
    case INT_U16_TYPE:
    case INT_U32_TYPE: return reinterpret_cast<void*>(uintptr_t(get_ulong(slot)));
    // A pointer parameter gives its whole pointer; a text never turns into an address.
    case PTR_TYPE: return slot.ptr;
    case STRING_TYPE: return nullptr;
    default: return reinterpret_cast<void*>(intptr_t(get_long(slot)));
    }
}

void PARAMETER::get_str(const VALUE_TYPE& slot, char* buffer, INT_S32 size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    // snprintf cuts to the room given and still terminates: 12345 with size 4 yields "123".
    size_t room = size_t(size);
    switch (type)
    {
    case INT_S8_TYPE: snprintf(buffer, room, "%hd", INT_S16(slot.s8)); break;
    case INT_U8_TYPE: snprintf(buffer, room, "%hu", INT_U16(slot.u8)); break;
    case INT_S16_TYPE: snprintf(buffer, room, "%hd", slot.s16); break;
    case INT_U16_TYPE: snprintf(buffer, room, "%hu", slot.u16); break;
    case INT_S32_TYPE: snprintf(buffer, room, "%d", slot.s32); break;
    case INT_U32_TYPE: snprintf(buffer, room, "%u", slot.u32); break;
    case FLOAT_32_TYPE: snprintf(buffer, room, "%.2f", FLOAT_64(slot.f32)); break;
    case FLOAT_64_TYPE: snprintf(buffer, room, "%.2lf", slot.f64); break;
    case STRING_TYPE: snprintf(buffer, room, "%s", slot.str ? slot.str : ""); break;
    case PTR_TYPE: snprintf(buffer, room, "%p", slot.ptr); break;
    default: buffer[0] = 0; break;
    }
}

INT_S32 PARAMETER::get_str_length() const
{
    return (type == STRING_TYPE && value.str) ? INT_S32(strlen(value.str)) : 0;
}

// ---------------------------------------------------------------------------------------------
// Limits and type

void PARAMETER::check_limits()
{
    // Only the value is adjusted, not the limits themselves. Texts and pointers have no order here
    // and fall through to the default.
    switch (type)
    {
    case INT_S8_TYPE: clamp_slot(value.s8, min.s8, max.s8); break;
    case INT_U8_TYPE: clamp_slot(value.u8, min.u8, max.u8); break;
    case INT_S16_TYPE: clamp_slot(value.s16, min.s16, max.s16); break;
    case INT_U16_TYPE: clamp_slot(value.u16, min.u16, max.u16); break;
    case INT_S32_TYPE: clamp_slot(value.s32, min.s32, max.s32); break;
    case INT_U32_TYPE: clamp_slot(value.u32, min.u32, max.u32); break;
    case FLOAT_32_TYPE: clamp_slot(value.f32, min.f32, max.f32); break;
    case FLOAT_64_TYPE: clamp_slot(value.f64, min.f64, max.f64); break;
    default: break;
    }
}

void PARAMETER::reset_to_type(PARAM_TYPE new_type)
{
    free_texts(); // leaves the slots NULL, so no other type sees a freed text
    type = new_type;
    if (type == STRING_TYPE)
    {
        min.str = copy_text("");
        max.str = copy_text("");
        value.str = copy_text("");
    }
    else if (type >= INT_S8_TYPE && type <= PTR_TYPE)
    {
        // Both limits become 0, which holds a numeric value at 0 until they are set. Setting
        // minimum 5 first leaves it at 0; setting maximum 10 afterwards lifts it to 5.
        min.bits = max.bits = value.bits = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Stream record

namespace {

bool write_slot(DATA_DEVICE& device, PARAM_TYPE type, const PARAMETER::VALUE_TYPE& slot)
{
    switch (type)
    {
    // Signed and unsigned types of one width share a write, as the bits are the same and the type
    // byte tells the reader how to take them.
    case INT_S8_TYPE:
    case INT_U8_TYPE: return device << slot.u8;
    case INT_S16_TYPE:
    case INT_U16_TYPE: return device << slot.u16;
    case INT_S32_TYPE:
    case INT_U32_TYPE: return device << slot.u32;
    case FLOAT_32_TYPE:
    {
        INT_U32 bits = 0;
        memcpy(&bits, &slot.f32, sizeof(bits));
        return device << bits;
    }
    case FLOAT_64_TYPE:
    {
        INT_U64 bits = 0;
        memcpy(&bits, &slot.f64, sizeof(bits));
        // The swap works on the local copy, so the parameter itself stays in the byte order of the
        // host.
        device.swap_bytes_if_needed(&bits, 8);
        device.failed = device.write_data_block(reinterpret_cast<const INT_U8*>(&bits), 8) <= 0;
        return !device.failed;
    }
    case STRING_TYPE: return device.write_dynamic_text(slot.str);
    case PTR_TYPE:
    {
        // An address means nothing to another process: the field keeps its width but holds 0.
        const INT_U8 zero[8] = {};
        device.failed = device.write_data_block(zero, 8) <= 0;
        return !device.failed;
    }
    default: return true;
    }
}

bool read_slot(DATA_DEVICE& device, PARAM_TYPE type, PARAMETER::VALUE_TYPE& slot)
{
    switch (type)
    {
    case INT_S8_TYPE:
    case INT_U8_TYPE: return device >> slot.u8;
    case INT_S16_TYPE:
    case INT_U16_TYPE: return device >> slot.u16;
    case INT_S32_TYPE:
    case INT_U32_TYPE: return device >> slot.u32;
    case FLOAT_32_TYPE:
    {
        INT_U32 bits = 0;
        if (!(device >> bits))
            return false;
        memcpy(&slot.f32, &bits, sizeof(bits));
        return true;
    }
    case FLOAT_64_TYPE:
    {
        INT_U64 bits = 0;
        device.failed = device.read_data_block(reinterpret_cast<INT_U8*>(&bits), 8) <= 0;
        if (device.failed)
            return false;
        device.swap_bytes_if_needed(&bits, 8);
        memcpy(&slot.f64, &bits, sizeof(bits));
        return true;
    }
    case STRING_TYPE:
    {
        // The old pointer is dropped without being freed, so the caller must have released it.
        // Null is also what a stored length of 0 leaves.
        slot.str = nullptr;
        INT_S32 length = 0;
        if (!device.read_record_length(length))
            return false;
        if (length == 0)
            return true;
        char* text = static_cast<char*>(malloc(size_t(length) + 1));
        if (text == nullptr)
            return false;
        INT_S32 got = device.read_data_block(reinterpret_cast<INT_U8*>(text), length);
        device.failed = got <= 0;
        if (device.failed)
        {
            free(text);
            return false;
        }
        // A read may deliver fewer bytes than the record announced, so the terminator follows the
        // bytes that arrived.
        text[got] = 0;
        slot.str = text;
        return true;
    }
    case PTR_TYPE:
    {
        // The stored field is skipped: a pointer never comes back from a stream as an address.
        INT_U8 ignored[8];
        slot.ptr = nullptr;
        device.failed = device.read_data_block(ignored, 8) <= 0;
        return !device.failed;
    }
    default: return true;
    }
}

} // namespace

bool PARAMETER::put_to_data_device(DATA_DEVICE& device)
{
    if (!(device << INT_U8(type)))
        return false;
    // This order is the record format and must match get_from_data_device; the first failed write
    // stops the rest.
    return write_slot(device, type, value) && write_slot(device, type, min) &&
           write_slot(device, type, max);
}

bool PARAMETER::get_from_data_device(DATA_DEVICE& device)
{
    // Must come before type changes, since free_texts relies on the old type to know whether the
    // slots own memory.
    free_texts();
    INT_U8 type_byte = 0;
    if (!(device >> type_byte))
        return false;
    type = PARAM_TYPE(type_byte);
    // If a later read fails, the slots not yet reached stay null or zero, so the destructor can
    // still release a half-loaded text parameter.
    value.bits = min.bits = max.bits = 0;
    // For a type beyond the known range write_slot puts nothing after the type byte, so no slot is
    // read either.
    if (type_byte > PTR_TYPE)
        return true;
    if (!read_slot(device, type, value) || !read_slot(device, type, min) ||
        !read_slot(device, type, max))
        return false;
    // The value comes before its limits in the record, so clamping has to wait until all three are
    // loaded.
    check_limits();
    return true;
}
