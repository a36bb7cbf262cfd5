// What the installer asks of the operating system beyond files and windows: whether it runs
// with the rights that system-wide folders need.
#ifndef VELK_HOST_INSTALL_H
#define VELK_HOST_INSTALL_H

#include "velk_types.h"

// 1 when the process runs as the superuser (effective user id 0).
INT_U8 host_is_superuser();

#endif
