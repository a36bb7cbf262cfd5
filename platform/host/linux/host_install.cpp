// The installer's questions to the operating system, answered by POSIX.
#include "host_install.h"

#include <unistd.h>

INT_U8 host_is_superuser() { return geteuid() == 0 ? 1 : 0; }
