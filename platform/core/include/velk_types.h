// The library's integer and floating-point type names, fixed-width on every platform.
#ifndef VELK_TYPES_H
#define VELK_TYPES_H

#include <cstddef>
#include <cstdint>

typedef int8_t INT_S8;
typedef uint8_t INT_U8;
typedef int16_t INT_S16;
typedef uint16_t INT_U16;
typedef int32_t INT_S32;
typedef uint32_t INT_U32;
typedef int64_t INT_S64;
typedef uint64_t INT_U64;
typedef float FLOAT_32;
typedef double FLOAT_64;

#endif
