// The installer's questions to the operating system, answered by POSIX.
#include "host_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

INT_U8 host_is_superuser()
{
    return geteuid() == 0 ? 1 : 0;
}

bool host_find_appended_skin(const char* platform_path, INT_U64& offset)
{
    if (!platform_path || !*platform_path)
        return false;
    const int fd = open(platform_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    unsigned char trailer[SKIN_TRAILER_SIZE];
    bool found =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= SKIN_TRAILER_SIZE &&
        pread(fd, trailer, sizeof trailer, info.st_size - SKIN_TRAILER_SIZE) == SKIN_TRAILER_SIZE &&
        std::memcmp(trailer, SKIN_TRAILER_MAGIC, 8) == 0;
    close(fd);
    if (!found)
        return false;
    INT_U64 value = 0;
    for (int i = 8; i < SKIN_TRAILER_SIZE; ++i)
        value = (value << 8) | trailer[i];
    // The skin needs at least its header byte before the trailer.
    if (value >= INT_U64(info.st_size - SKIN_TRAILER_SIZE))
        return false;
    offset = value;
    return true;
}
