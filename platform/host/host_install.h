// What the installer asks of the operating system beyond files and windows: whether it runs
// with the rights that system-wide folders need.
#ifndef VELK_HOST_INSTALL_H
#define VELK_HOST_INSTALL_H

#include "velk_types.h"

// 1 when the process runs as the superuser (effective user id 0).
INT_U8 host_is_superuser();

// An executable with a skin appended ends with a 16-byte trailer: the 8 bytes "VELKSKN1" and the
// skin's start offset as a 64-bit big-endian integer. True, with the offset, when the file at
// that platform path ends so and the offset lies inside it.
constexpr const char HOST_SKIN_TRAILER_MAGIC[9] = "VELKSKN1";
constexpr INT_S32 HOST_SKIN_TRAILER_SIZE = 16;
bool host_find_appended_skin(const char* platform_path, INT_U64& offset);

#endif
