// A variable of one of ten types that carries its own minimum and maximum and keeps its value
// between them; converts to and from numbers, pointers and text and serialises itself.
#ifndef PARAMETER_H
#define PARAMETER_H

#include "data_device.h"
#include "velk_types.h"

enum PARAM_TYPE : INT_S32
{
    INT_S8_TYPE = 0,
    INT_U8_TYPE = 1,
    INT_S16_TYPE = 2,
    INT_U16_TYPE = 3,
    INT_S32_TYPE = 4,
    INT_U32_TYPE = 5,
    FLOAT_32_TYPE = 6,
    FLOAT_64_TYPE = 7,
    STRING_TYPE = 8,
    PTR_TYPE = 9
};

class PARAMETER : public DATA_DEVICE_CLIENT
{
public:
    union VALUE_TYPE
    {
        INT_S8 s8;
        INT_U8 u8;
        INT_S16 s16;
        INT_U16 u16;
        INT_S32 s32;
        INT_U32 u32;
        FLOAT_32 f32;
        FLOAT_64 f64;
        char* str; // owned by the slot for STRING_TYPE
        void* ptr;
        INT_U64 bits;
    };

    PARAM_TYPE type;
    VALUE_TYPE value;
    VALUE_TYPE min;
    VALUE_TYPE max;

    // An INT_S32_TYPE parameter; the value is clamped to the limits.
    PARAMETER(INT_S32 initial = 0, INT_S32 minimum = 0, INT_S32 maximum = 0);
    // A STRING_TYPE parameter holding a copy of the text (NULL gives an empty text).
    explicit PARAMETER(const char* text);
    PARAMETER(const PARAMETER& other);
    PARAMETER& operator=(const PARAMETER& other);
    ~PARAMETER() override;

    // Each stores into the given slot (value, min or max) converted to the type, then clamps.
    void set(VALUE_TYPE& slot, INT_S32 number);
    void set(VALUE_TYPE& slot, INT_U32 number);
    void set(VALUE_TYPE& slot, FLOAT_64 number);
    void set(VALUE_TYPE& slot, void* pointer);
    // Parses the text by type (a pointer parameter keeps the text pointer itself).
    void set(VALUE_TYPE& slot, const char* text);

    INT_S32 get_long(const VALUE_TYPE& slot) const;
    INT_U32 get_ulong(const VALUE_TYPE& slot) const;
    FLOAT_64 get_double(const VALUE_TYPE& slot) const;
    void* get_ptr(const VALUE_TYPE& slot) const;
    // Formats the slot into the buffer of the given size.
    void get_str(const VALUE_TYPE& slot, char* buffer, INT_S32 size) const;
    INT_S32 get_str_length() const;

    void check_limits();
    void reset_to_type(PARAM_TYPE new_type);

    // Type byte, then value, min and max by type in the device's byte order.
    bool get_from_data_device(DATA_DEVICE& device) override;
    bool put_to_data_device(DATA_DEVICE& device) override;

private:
    void free_texts();
    void copy_from(const PARAMETER& other);
};

#endif
