// Something planted at the very name a writer chose for its temporary file, in the moment between
// the choice and the opening: what someone who can write in the folder can try at any time. The
// test program's own open functions stand in front of the system's; while armed, the first open
// of a name of the temporary form (eight hexadecimal digits and the suffix) where nothing stands
// yet finds a regular file, a hard link to an outside file or a symbolic link to it planted
// there just before.
//
// The functions below replace the system's for the whole program: include this header in one
// source file of a test program only.
#ifndef VELK_NAME_PLANTER_H
#define VELK_NAME_PLANTER_H

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace velk_test {

enum class PLANTED
{
    FILE,         // a regular file of the planter's own, holding "planted"
    HARD_LINK,    // a second name of the outside file
    SYMBOLIC_LINK // a link to the outside file
};

struct NAME_PLANTER
{
    bool armed = false;
    PLANTED kind = PLANTED::FILE;
    std::string suffix;  // the temporary names' suffix, e.g. ".tmp"
    std::string outside; // the outside file the links lead to
    std::string planted; // the name (or path) planted at, once it was
    int skip = 0;        // new temporary names opened before the one planted at
};

inline NAME_PLANTER& name_planter()
{
    static NAME_PLANTER planter;
    return planter;
}

// Plants once, at the next temporary name of the suffix that is opened while nothing stands
// there yet, after skip others.
inline void arm_name_planter(PLANTED kind, const std::string& suffix, const std::string& outside,
                             int skip = 0)
{
    NAME_PLANTER& planter = name_planter();
    planter.kind = kind;
    planter.suffix = suffix;
    planter.outside = outside;
    planter.planted.clear();
    planter.skip = skip;
    planter.armed = true;
}

inline void disarm_name_planter()
{
    name_planter().armed = false;
}

// The name (its last part) planted at since the planter was armed; empty when it planted nothing.
inline std::string planted_leaf()
{
    const std::string& planted = name_planter().planted;
    return planted.substr(planted.rfind('/') + 1);
}

// The outside file the links lead to: "outside" with the bits 0640, which a writer taken in by a
// planted name would change.
inline bool make_outside_file(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, "outside", 7) == 7 && fchmod(fd, 0640) == 0;
    return ::close(fd) == 0 && ok;
}

// Is the outside file still as make_outside_file left it?
inline bool is_outside_file_untouched(const std::string& path)
{
    struct stat info;
    char bytes[16];
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t got = ::read(fd, bytes, sizeof bytes);
    bool ok = fstat(fd, &info) == 0 && (info.st_mode & 07777) == 0640 && got == 7 &&
              std::memcmp(bytes, "outside", 7) == 0;
    ::close(fd);
    return ok;
}

namespace planter_detail {

template <typename FUNCTION>
FUNCTION next_function(const char* name)
{
    return reinterpret_cast<FUNCTION>(dlsym(RTLD_NEXT, name));
}

inline bool is_temporary_name(const char* path, const std::string& suffix)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (std::strlen(name) != 8 + suffix.size() || suffix != name + 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!std::strchr("0123456789ABCDEF", name[i]))
            return false;
    return true;
}

// Plants at the name (relative to folder_fd as openat takes it) when armed and it fits.
inline void plant(int folder_fd, const char* path)
{
    NAME_PLANTER& planter = name_planter();
    struct stat entry;
    // A name already there is being opened again (read back, or written by the one who made it).
    if (!planter.armed || !path || !is_temporary_name(path, planter.suffix) ||
        fstatat(folder_fd, path, &entry, AT_SYMLINK_NOFOLLOW) == 0 || planter.skip-- > 0)
        return;
    planter.armed = false;
    planter.planted = path;
    typedef int (*OPENAT)(int, const char*, int, ...);
    static const OPENAT system_openat = next_function<OPENAT>("openat");
    switch (planter.kind)
    {
    case PLANTED::FILE:
    {
        int fd = system_openat(folder_fd, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            if (write(fd, "planted", 7) != 7)
                planter.planted.clear();
            close(fd);
        }
        else
            planter.planted.clear();
        break;
    }
    case PLANTED::HARD_LINK:
        if (linkat(AT_FDCWD, planter.outside.c_str(), folder_fd, path, 0) != 0)
            planter.planted.clear();
        break;
    case PLANTED::SYMBOLIC_LINK:
        if (symlinkat(planter.outside.c_str(), folder_fd, path) != 0)
            planter.planted.clear();
        break;
    }
}

inline mode_t mode_argument(int flags, va_list& arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace planter_detail
} // namespace velk_test

// The system's names, under names of their own here so that no declaration of the system's
// headers (nor a fortified inline form) is redefined.
extern "C" int velk_planter_open(const char* path, int flags, ...) __asm__("open");
extern "C" int velk_planter_open64(const char* path, int flags, ...) __asm__("open64");
extern "C" int velk_planter_openat(int folder_fd, const char* path, int flags,
                                   ...) __asm__("openat");
extern "C" int velk_planter_openat64(int folder_fd, const char* path, int flags,
                                     ...) __asm__("openat64");
extern "C" FILE* velk_planter_fopen(const char* path, const char* mode) __asm__("fopen");
extern "C" FILE* velk_planter_fopen64(const char* path, const char* mode) __asm__("fopen64");

#define VELK_PLANTER_OPEN(function, symbol)                                                        \
    extern "C" int function(const char* path, int flags, ...)                                      \
    {                                                                                              \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode_t mode = velk_test::planter_detail::mode_argument(flags, arguments);                  \
        va_end(arguments);                                                                         \
        typedef int (*OPEN)(const char*, int, ...);                                                \
        static const OPEN system_open = velk_test::planter_detail::next_function<OPEN>(symbol);    \
        velk_test::planter_detail::plant(AT_FDCWD, path);                                          \
        return system_open(path, flags, mode);                                                     \
    }
#define VELK_PLANTER_OPENAT(function, symbol)                                                      \
    extern "C" int function(int folder_fd, const char* path, int flags, ...)                       \
    {                                                                                              \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        mode_t mode = velk_test::planter_detail::mode_argument(flags, arguments);                  \
        va_end(arguments);                                                                         \
        typedef int (*OPENAT)(int, const char*, int, ...);                                         \
        static const OPENAT system_openat =                                                        \
            velk_test::planter_detail::next_function<OPENAT>(symbol);                              \
        velk_test::planter_detail::plant(folder_fd, path);                                         \
        return system_openat(folder_fd, path, flags, mode);                                        \
    }
#define VELK_PLANTER_FOPEN(function, symbol)                                                       \
    extern "C" FILE* function(const char* path, const char* mode)                                  \
    {                                                                                              \
        typedef FILE* (*FOPEN)(const char*, const char*);                                          \
        static const FOPEN system_fopen = velk_test::planter_detail::next_function<FOPEN>(symbol); \
        velk_test::planter_detail::plant(AT_FDCWD, path);                                          \
        return system_fopen(path, mode);                                                           \
    }

VELK_PLANTER_OPEN(velk_planter_open, "open")
VELK_PLANTER_OPEN(velk_planter_open64, "open64")
VELK_PLANTER_OPENAT(velk_planter_openat, "openat")
VELK_PLANTER_OPENAT(velk_planter_openat64, "openat64")
VELK_PLANTER_FOPEN(velk_planter_fopen, "fopen")
VELK_PLANTER_FOPEN(velk_planter_fopen64, "fopen64")

#undef VELK_PLANTER_OPEN
#undef VELK_PLANTER_OPENAT
#undef VELK_PLANTER_FOPEN

#endif
