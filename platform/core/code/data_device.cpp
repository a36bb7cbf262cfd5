// Byte-order aware typed transfers of the abstract byte device, and the memory-backed device.
#include "data_device.h"

#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Byte order

void DATA_DEVICE::reverse_bytes(void* value, INT_S32 size)
{
    // Swaps from both ends towards the middle: 01 02 03 04 becomes 04 03 02 01. With an odd size
    // the middle byte stays put, and a size of 0 or 1 never enters the loop.
    INT_U8* bytes = static_cast<INT_U8*>(value);
    for (INT_S32 low = 0, high = size - 1; low < high; ++low, --high)
    {
        INT_U8 keep = bytes[low];
        bytes[low] = bytes[high];
        bytes[high] = keep;
    }
}

void DATA_DEVICE::swap_bytes_if_needed(void* value, INT_S32 size) const
{
    if (swap)
        reverse_bytes(value, size);
}

// The count is in 32-bit words, not bytes. Each word goes through a local copy with memcpy, so the
// buffer needs no particular alignment.
void DATA_DEVICE::swap_words_if_needed(void* values, INT_S32 count) const
{
    if (!swap)
        return;
    INT_U8* bytes = static_cast<INT_U8*>(values);
    for (INT_S32 i = 0; i < count; ++i, bytes += 4)
    {
        INT_U32 word;
        std::memcpy(&word, bytes, 4);
        word = __builtin_bswap32(word);
        std::memcpy(bytes, &word, 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Typed transfers

namespace {

// Reads one value of sizeof(T) bytes. A partial read still counts as success; the missing bytes
// stay as they were in a zeroed value so that nothing uninitialised reaches the caller.
template <typename T>
bool read_value(DATA_DEVICE& device, T& value)
{
    T raw = 0;
    INT_S32 got = device.read_data_block(reinterpret_cast<INT_U8*>(&raw), INT_S32(sizeof(T)));
    // The flag is overwritten by each transfer and does not accumulate, so a caller must check it,
    // or the returned bool, before starting the next transfer.
    device.failed = got <= 0;
    if (device.failed)
        return false;
    device.swap_bytes_if_needed(&raw, INT_S32(sizeof(T)));
    // Assigned only after a successful read, so on failure the caller's variable keeps its old
    // content.
    value = raw;
    return true;
}

// The value is taken by copy because it is swapped in place before writing; the caller's variable
// keeps its own byte order.
template <typename T>
bool write_value(DATA_DEVICE& device, T value)
{
    device.swap_bytes_if_needed(&value, INT_S32(sizeof(T)));
    INT_S32 put =
        device.write_data_block(reinterpret_cast<const INT_U8*>(&value), INT_S32(sizeof(T)));
    device.failed = put <= 0;
    return !device.failed;
}

} // namespace

bool DATA_DEVICE::operator>>(INT_S8& value)
{
    return read_value(*this, value);
}
bool DATA_DEVICE::operator>>(INT_U8& value)
{
    return read_value(*this, value);
}
bool DATA_DEVICE::operator>>(INT_S16& value)
{
    return read_value(*this, value);
}
bool DATA_DEVICE::operator>>(INT_U16& value)
{
    return read_value(*this, value);
}
bool DATA_DEVICE::operator>>(INT_S32& value)
{
    return read_value(*this, value);
}
bool DATA_DEVICE::operator>>(INT_U32& value)
{
    return read_value(*this, value);
}
bool DATA_DEVICE::operator<<(INT_S8 value)
{
    return write_value(*this, value);
}
bool DATA_DEVICE::operator<<(INT_U8 value)
{
    return write_value(*this, value);
}
bool DATA_DEVICE::operator<<(INT_S16 value)
{
    return write_value(*this, value);
}
bool DATA_DEVICE::operator<<(INT_U16 value)
{
    return write_value(*this, value);
}
bool DATA_DEVICE::operator<<(INT_S32 value)
{
    return write_value(*this, value);
}
bool DATA_DEVICE::operator<<(INT_U32 value)
{
    return write_value(*this, value);
}

// ---------------------------------------------------------------------------------------------
// Length-prefixed records

INT_S32 DATA_DEVICE::get_remaining()
{
    // A negative length means the device cannot tell its size, and the result is then -1.
    // Otherwise the result is never negative: length 100 at position 96 gives 4, and a position at
    // or past the end gives 0.
    INT_S32 length = get_length();
    if (length < 0)
        return -1;
    INT_S32 pos = get_pos();
    return pos >= length ? 0 : length - pos;
}

bool DATA_DEVICE::read_record_length(INT_S32& length)
{
    INT_S32 value = 0;
    if (!(*this >> value))
        return false;
    // Measured after the prefix has been consumed, so it covers the payload alone: a prefix of 10
    // with 6 bytes left is refused. When the remaining size is unknown, only the fixed maximum
    // limits the value. On refusal the caller's length is unchanged and the device stays
    // positioned after the prefix.
    INT_S32 remaining = get_remaining();
    if (value < 0 || value > DATA_DEVICE_MAX_RECORD_LENGTH || (remaining >= 0 && value > remaining))
    {
        failed = true;
        return false;
    }
    length = value;
    return true;
}

bool DATA_DEVICE::write_dynamic_text(const char* text)
{
    // A null text is written like an empty one, as a zero length with no payload. The terminator
    // is not stored: "abc" becomes the length 3 followed by three bytes. The size check below
    // comes before the narrowing to 32 bits.
    size_t text_length = text ? strlen(text) : 0;
    // A record that no reader would accept is not written at all.
    if (text_length > size_t(DATA_DEVICE_MAX_RECORD_LENGTH))
    {
        failed = true;
        return false;
    }
    INT_S32 length = INT_S32(text_length);
    if (!(*this << length))
        return false;
    // An empty text ends with its prefix. A zero-byte write would return 0, which the test below
    // counts as a failure.
    if (length != 0)
    {
        INT_S32 put = write_data_block(reinterpret_cast<const INT_U8*>(text), length);
        failed = put <= 0;
    }
    return !failed;
}

bool DATA_DEVICE::read_dynamic_text(char* buffer, INT_S32 buffer_size)
{
    INT_S32 length = 0;
    // The prefix is read last in this condition, so an unusable buffer consumes nothing from the
    // device. On this failure path the buffer is not written, not even with a terminator.
    if (buffer == nullptr || buffer_size < 1 || !read_record_length(length))
    {
        failed = true;
        return false;
    }
    if (length == 0)
    {
        buffer[0] = 0;
        return true;
    }
    // One byte is kept for the terminator. A record of 10 with a buffer of 8 stores 7 characters
    // and skips 3; with a buffer of 1 the whole text is skipped and the result is empty.
    INT_S32 wanted = length < buffer_size - 1 ? length : buffer_size - 1;
    INT_S32 got = wanted > 0 ? read_data_block(reinterpret_cast<INT_U8*>(buffer), wanted) : 0;
    // A text cut short is a failed read, not a shorter text.
    failed = got != wanted;
    buffer[got > 0 ? got : 0] = 0;
    // Skip the part that did not fit, so the device ends after the whole record.
    INT_U8 scratch[256];
    // Discards the rest in pieces of at most 256 bytes, for example 600 as 256, 256 and 88.
    // Reading instead of seeking needs nothing from the device but read_data_block.
    for (INT_S32 left = length - wanted; left > 0;)
    {
        INT_S32 step = left < INT_S32(sizeof(scratch)) ? left : INT_S32(sizeof(scratch));
        INT_S32 skipped = read_data_block(scratch, step);
        failed = skipped != step;
        if (failed)
            break;
        left -= skipped;
    }
    return !failed;
}

// ---------------------------------------------------------------------------------------------
// Memory device

MEMORY_DATA_DEVICE::MEMORY_DATA_DEVICE() = default;

// The bytes are borrowed, not copied, so they must outlive the device. A null pointer or a count
// that is not positive gives an empty device.
MEMORY_DATA_DEVICE::MEMORY_DATA_DEVICE(const INT_U8* bytes, INT_S32 byte_count)
    : data(bytes), size(bytes && byte_count > 0 ? byte_count : 0), read_only(true)
{
}

MEMORY_DATA_DEVICE::~MEMORY_DATA_DEVICE()
{
    // Frees the block grown by write_data_block and never data, which may point at the caller's
    // bytes.
    free(owned);
}

INT_S32 MEMORY_DATA_DEVICE::get_pos()
{
    return pos;
}

INT_S32 MEMORY_DATA_DEVICE::get_length()
{
    return size;
}

void MEMORY_DATA_DEVICE::set_pos(INT_S32 offset, INT_U8 from_end)
{
    // The sum is made in 64 bits so that it cannot overflow before being clamped to 0..size. With
    // size 100, an offset of -4 from the end gives 96. Keeping the position within size also means
    // a later write leaves no unset gap.
    INT_S64 target = from_end ? INT_S64(size) + offset : INT_S64(offset);
    if (target < 0)
        target = 0;
    if (target > size)
        target = size;
    pos = INT_S32(target);
}

INT_S32 MEMORY_DATA_DEVICE::read_data_block(INT_U8* buffer, INT_S32 count)
{
    // At the end the result is 0, which the typed reads turn into a failure. Near the end the read
    // is merely short: 10 bytes asked with 4 left returns 4.
    if (buffer == nullptr || count <= 0 || pos >= size)
        return 0;
    INT_S32 available = size - pos;
    INT_S32 moved = count < available ? count : available;
    memcpy(buffer, data + pos, size_t(moved));
    pos += moved;
    return moved;
}

INT_S32 MEMORY_DATA_DEVICE::write_data_block(const INT_U8* buffer, INT_S32 count)
{
    // Comparing against INT32_MAX - pos keeps the addition below from overflowing.
    if (read_only || buffer == nullptr || count <= 0 || count > INT32_MAX - pos)
        return 0;
    INT_S32 end = pos + count;
    if (end > capacity)
    {
        // Doubling keeps many small appends from reallocating each time. The first write of 4
        // bytes allocates 256, needing 257 then gives 512, and needing 2000 from there gives
        // exactly 2000.
        INT_S64 grown = INT_S64(capacity) * 2;
        if (grown < end)
            grown = end;
        if (grown < 256)
            grown = 256;
        if (grown > INT32_MAX)
            grown = INT32_MAX;
        // Held in a separate pointer because a failed realloc leaves the old block alive; owned
        // still refers to it and the content survives.
        INT_U8* fresh = static_cast<INT_U8*>(realloc(owned, size_t(grown)));
        if (fresh == nullptr)
            return 0;
        owned = fresh;
        // The block may have moved, so the pointer used for reading must follow it.
        data = owned;
        capacity = INT_S32(grown);
    }
    memcpy(owned + pos, buffer, size_t(count));
    pos = end;
    // Overwriting earlier bytes after a set_pos does not shorten the content; size only grows
    // here.
    if (end > size)
        size = end;
    return count;
}

void MEMORY_DATA_DEVICE::reset()
{
    // A writable device drops its content but keeps its block and capacity for reuse. A read-only
    // one is just rewound and can be read again.
    if (!read_only)
        size = 0;
    pos = 0;
}
