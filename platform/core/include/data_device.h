// Binary streams: the abstract byte device with byte-order aware typed transfers, the base of every
// object that serialises itself, and a memory-backed device for nested records and tests.
#ifndef DATA_DEVICE_H
#define DATA_DEVICE_H

#include "velk_types.h"

// Largest length prefix a reader accepts for a text or byte record. A larger (or negative) prefix
// comes from damaged or hostile data and fails the read instead of allocating.
constexpr INT_S32 DATA_DEVICE_MAX_RECORD_LENGTH = 64 * 1024 * 1024;

class DATA_DEVICE
{
public:
    bool failed = false; // the last typed operation moved no bytes at all
    bool swap = false;   // 16-bit and 32-bit values are byte-reversed in and out

    virtual ~DATA_DEVICE() = default;
    // Current position as a byte offset.
    virtual INT_S32 get_pos() = 0;
    // Moves to an offset; with from_end set the offset counts from the end (0 is the end).
    virtual void set_pos(INT_S32 offset, INT_U8 from_end) = 0;
    // Reads up to count bytes; returns the number delivered, 0 at the end.
    virtual INT_S32 read_data_block(INT_U8* buffer, INT_S32 count) = 0;
    // Writes count bytes; returns the number written.
    virtual INT_S32 write_data_block(const INT_U8* buffer, INT_S32 count) = 0;
    // Length of the data when the device knows it, -1 otherwise. Readers use it to refuse length
    // prefixes that promise more bytes than remain.
    virtual INT_S32 get_length() { return -1; }
    // The same three in 64 bits, for devices that can be longer than the 32-bit ones reach (a
    // data file); a device that cannot answers with its 32-bit values.
    virtual INT_S64 get_pos64() { return get_pos(); }
    virtual void set_pos64(INT_S64 offset, INT_U8 from_end)
    {
        set_pos(offset < INT32_MIN   ? INT32_MIN
                : offset > INT32_MAX ? INT32_MAX
                                     : INT_S32(offset),
                from_end);
    }
    virtual INT_S64 get_length64() { return get_length(); }

    // Typed transfers: each returns true when at least one byte moved and sets failed to the opposite.
    bool operator>>(INT_S8& value);
    bool operator>>(INT_U8& value);
    bool operator>>(INT_S16& value);
    bool operator>>(INT_U16& value);
    bool operator>>(INT_S32& value);
    bool operator>>(INT_U32& value);
    bool operator<<(INT_S8 value);
    bool operator<<(INT_U8 value);
    bool operator<<(INT_S16 value);
    bool operator<<(INT_U16 value);
    bool operator<<(INT_S32 value);
    bool operator<<(INT_U32 value);

    // Whole-value transfers for records, where a value cut short damages the record: true only
    // when every byte of the value moved. A short read sets failed and leaves the value as it was
    // (a whole one leaves failed as it is); a write sets failed to the opposite of its result.
    template <typename T>
    bool read_whole(T& value)
    {
        T raw{};
        if (read_data_block(reinterpret_cast<INT_U8*>(&raw), INT_S32(sizeof(T))) !=
            INT_S32(sizeof(T)))
        {
            failed = true;
            return false;
        }
        swap_bytes_if_needed(&raw, INT_S32(sizeof(T)));
        value = raw;
        return true;
    }
    template <typename T>
    bool write_whole(T value)
    {
        swap_bytes_if_needed(&value, INT_S32(sizeof(T)));
        failed = write_data_block(reinterpret_cast<const INT_U8*>(&value), INT_S32(sizeof(T))) !=
                 INT_S32(sizeof(T));
        return !failed;
    }

    // Length-prefixed text into a caller's buffer of buffer_size bytes (at least 1); an over-long
    // record is cut to fit and the rest skipped, so the device ends after the whole record.
    bool read_dynamic_text(char* buffer, INT_S32 buffer_size);
    // Writes the 32-bit length and the bytes without terminator; NULL is written as length 0. A text
    // longer than DATA_DEVICE_MAX_RECORD_LENGTH is refused (nothing written, failed set).
    bool write_dynamic_text(const char* text);

    // Reads a 32-bit length prefix and checks it: false (and failed set) when the read failed, the
    // length is negative, above DATA_DEVICE_MAX_RECORD_LENGTH or above the bytes that remain.
    bool read_record_length(INT_S32& length);
    // Bytes left after the position, or -1 when the device does not know its length.
    INT_S32 get_remaining();

    // Reverses the byte order of a value of 2, 4 or 8 bytes in place when swap is set; for callers
    // that move multi-byte values (floating point) through the block operations.
    void swap_bytes_if_needed(void* value, INT_S32 size) const;
    // The same for count 4-byte values in a row (pixel rows moved as whole blocks).
    void swap_words_if_needed(void* values, INT_S32 count) const;
    static void reverse_bytes(void* value, INT_S32 size);
};

class DATA_DEVICE_CLIENT
{
public:
    virtual ~DATA_DEVICE_CLIENT() = default;
    virtual bool get_from_data_device(DATA_DEVICE& device) = 0;
    virtual bool put_to_data_device(DATA_DEVICE& device) = 0;
};

// A device over memory: either a growable buffer it owns (readable and writable), or a fixed view of
// caller's bytes that it only reads (writes to a view move nothing).
class MEMORY_DATA_DEVICE : public DATA_DEVICE
{
public:
    MEMORY_DATA_DEVICE();
    // Read-only view; the bytes are not copied and must outlive the device.
    MEMORY_DATA_DEVICE(const INT_U8* data, INT_S32 size);
    ~MEMORY_DATA_DEVICE() override;
    MEMORY_DATA_DEVICE(const MEMORY_DATA_DEVICE&) = delete;
    MEMORY_DATA_DEVICE& operator=(const MEMORY_DATA_DEVICE&) = delete;

    INT_S32 get_pos() override;
    // Positions are clamped to 0 .. length.
    void set_pos(INT_S32 offset, INT_U8 from_end) override;
    INT_S32 read_data_block(INT_U8* buffer, INT_S32 count) override;
    // Writes at the position, overwriting and extending the data; 0 for a read-only view or when
    // the buffer cannot grow.
    INT_S32 write_data_block(const INT_U8* buffer, INT_S32 count) override;
    INT_S32 get_length() override;

    const INT_U8* get_data() const { return data; }
    bool is_read_only() const { return read_only; }
    // Empties an owned buffer (keeping its allocation) and rewinds; a view is only rewound.
    void reset();

private:
    INT_U8* owned = nullptr;
    const INT_U8* data = nullptr;
    INT_S32 size = 0;     // bytes of data
    INT_S32 capacity = 0; // bytes allocated in owned
    INT_S32 pos = 0;
    bool read_only = false;
};

#endif
