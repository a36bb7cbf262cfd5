// What the installer asks of the operating system beyond files and windows: whether it runs
// with the rights that system-wide folders need, and the end of its own file (where an appended
// skin keeps its trailer).
#ifndef VELK_HOST_INSTALL_H
#define VELK_HOST_INSTALL_H

#include <cstddef>

#include "velk_types.h"

// 1 when the process runs as the superuser (effective user id 0).
INT_U8 host_is_superuser();

// True, with the file's size, when the file at that platform path is a regular file of at least
// size bytes and its last size bytes were read into tail (where an appended skin keeps its
// trailer).
bool host_read_file_tail(const char* platform_path, INT_U8* tail, size_t size, INT_U64& file_size);

#endif
