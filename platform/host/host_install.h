// What the installer asks of the operating system beyond files and windows: whether it runs
// with the rights that system-wide folders need.
#ifndef VELK_HOST_INSTALL_H
#define VELK_HOST_INSTALL_H

#include "os_services.h"
#include "velk_types.h"

// 1 when the process runs as the superuser (effective user id 0).
INT_U8 host_is_superuser();

// True, with the offset, when the file at that platform path ends with the trailer of an appended
// skin (SKIN_TRAILER_MAGIC and SKIN_TRAILER_SIZE, os_services.h) and the offset lies inside it.
bool host_find_appended_skin(const char* platform_path, INT_U64& offset);

#endif
