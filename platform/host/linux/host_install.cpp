// The installer's questions to the operating system, answered by POSIX.
#include "host_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Tells whether the process runs with effective user id 0, and reads a regular file's last bytes
// along with its total size.
INT_U8 host_is_superuser()
{
    return geteuid() == 0 ? 1 : 0;
}

bool host_read_file_tail(const char* platform_path, INT_U8* tail, size_t size, INT_U64& file_size)
{
    if (!platform_path || !*platform_path)
        return false;
    const int fd = open(platform_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // The size test keeps the offset from going negative: 22 bytes of a 100-byte file are read
    // from offset 78.
    bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                info.st_size >= static_cast<off_t>(size) &&
                pread(fd, tail, size, info.st_size - static_cast<off_t>(size)) ==
                    static_cast<ssize_t>(size);
    close(fd);
    if (read)
        file_size = static_cast<INT_U64>(info.st_size);
    return read;
}
