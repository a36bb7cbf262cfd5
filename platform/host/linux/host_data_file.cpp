// gzip streams on open stdio files, link-refusing opens and atomic replacement (POSIX, zlib).
#include "host_data_file.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Bigger than zlib's default: data files are read and written in cache-sized blocks.
static const unsigned gz_buffer_size = 128 * 1024;

gzFile velk_gzopen(FILE* file, const char* mode)
{
    if (!file || !mode)
        return nullptr;
    bool reading = mode[0] == 'r';
    if (!reading && mode[0] != 'w')
        return nullptr;
    // zlib works on a descriptor and closes it at the end: give it a duplicate that shares the
    // file offset, positioned where the stdio file logically stands.
    if (fflush(file) != 0)
        return nullptr;
    long pos = ftell(file);
    if (pos < 0)
        return nullptr;
    int fd = dup(fileno(file));
    if (fd < 0)
        return nullptr;
    if (lseek(fd, pos, SEEK_SET) != pos)
    {
        close(fd);
        return nullptr;
    }
    char zmode[16];
    size_t len = strnlen(mode, sizeof zmode - 2);
    memcpy(zmode, mode, len);
    zmode[len] = 0;
    if (!strchr(zmode, 'b'))
        strcat(zmode, "b");
    gzFile gz = gzdopen(fd, zmode);
    if (!gz)
    {
        close(fd);
        return nullptr;
    }
    gzbuffer(gz, gz_buffer_size);
    // zlib reads data without a gzip header as it stands; a compressed data file must be gzip.
    if (reading && gzdirect(gz))
    {
        gzclose(gz);
        return nullptr;
    }
    return gz;
}

int velk_gzclose(gzFile stream)
{
    if (!stream)
        return Z_STREAM_ERROR;
    return gzclose(stream) == Z_OK ? 0 : -1;
}

z_off_t velk_gzseek(gzFile stream, z_off_t offset, int whence)
{
    if (!stream)
        return -1;
    if (whence != SEEK_END)
        return gzseek(stream, offset, whence);
    if (offset != 0)
        return -1;
    static unsigned char scratch[64 * 1024];
    for (;;)
    {
        int got = gzread(stream, scratch, sizeof scratch);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
    }
    int err = Z_OK;
    gzerror(stream, &err);
    // A cut stream ends without an error from gzread but leaves Z_BUF_ERROR behind.
    if (err != Z_OK && err != Z_BUF_ERROR)
        return -1;
    return gztell(stream);
}

FILE* host_open_file_nofollow(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    bool plus = strchr(mode, '+') != nullptr;
    int flags;
    switch (mode[0])
    {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return nullptr;
    }
    int fd = open(path, flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, mode);
    if (!file)
        close(fd);
    return file;
}
