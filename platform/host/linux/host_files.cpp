// Files, folders and volumes on Linux: POSIX calls, /proc/self/exe and /proc/self/mounts.
// Tree walks work on directory descriptors (openat with O_NOFOLLOW) so that a symbolic link
// inside a tree is never followed out of it.
#include "host_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Deeper trees than this are refused instead of exhausting descriptors.
const int MAX_TREE_DEPTH = 128;
const size_t COPY_BLOCK_SIZE = 65536;

void fill_info(const struct stat& st, HOST_FILE_INFO& info)
{
    info.is_folder = S_ISDIR(st.st_mode);
    info.is_link = S_ISLNK(st.st_mode);
    info.mode = static_cast<INT_U16>(st.st_mode & 07777);
    info.size = st.st_size > 0 ? static_cast<INT_U64>(st.st_size) : 0;
    info.modtime = static_cast<INT_S64>(st.st_mtime);
    info.device = static_cast<INT_U64>(st.st_dev);
    info.inode = static_cast<INT_U64>(st.st_ino);
}

// Names taken for unique files before giving up: with 32 random bits a clash is already rare.
const int UNIQUE_NAME_TRIES = 100;

// 32 random bits for unique names: a splitmix64 sequence seeded once from the system's random
// source (the time, the process and an address when that fails). Safe from several threads.
INT_U32 unique_name_bits()
{
    static std::atomic<INT_U64> state([] {
        INT_U64 seed = 0;
        if (getrandom(&seed, sizeof(seed), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(seed)))
            seed = static_cast<INT_U64>(time(nullptr)) ^ (static_cast<INT_U64>(getpid()) << 32) ^
                   reinterpret_cast<uintptr_t>(&seed);
        return seed;
    }());
    INT_U64 z = state.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<INT_U32>((z ^ (z >> 31)) >> 32);
}

// Splits a path into its folder and last name ("/a/b" -> "/a", "b"; "/a" -> "/", "a").
bool split_path(const std::string& path, std::string& parent, std::string& name)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
    {
        parent = ".";
        name = p;
    }
    else
    {
        parent = slash == 0 ? "/" : p.substr(0, slash);
        name = p.substr(slash + 1);
    }
    return !name.empty() && name != "." && name != "..";
}

// Names of an open directory, "." and ".." left out. Takes ownership of fd.
bool read_names(int fd, std::vector<std::string>& names)
{
    DIR* dir = fdopendir(fd);
    if (!dir)
    {
        ::close(fd);
        return false;
    }
    errno = 0;
    while (struct dirent* entry = readdir(dir))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    bool ok = errno == 0;
    closedir(dir);
    return ok;
}

bool write_all(int fd, const char* data, size_t count)
{
    while (count > 0)
    {
        ssize_t written = ::write(fd, data, count);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Copies an open file's data into a new file at `to`: a temporary name beside it first, renamed
// over the target when everything was written.
bool copy_fd_to_path(int source, const char* to, mode_t mode)
{
    std::string temp = std::string(to) + ".velk-XXXXXX";
    int target = mkstemp(&temp[0]);
    if (target < 0)
        return false;
    bool ok = true;
    std::vector<char> block(COPY_BLOCK_SIZE);
    for (;;)
    {
        ssize_t got = ::read(source, block.data(), block.size());
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!write_all(target, block.data(), static_cast<size_t>(got)))
        {
            ok = false;
            break;
        }
    }
    if (ok && fchmod(target, mode & 0777) != 0)
        ok = false;
    int saved = errno;
    if (::close(target) != 0 && ok)
    {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp.c_str(), to) != 0)
    {
        ok = false;
        saved = errno;
    }
    if (!ok)
    {
        unlink(temp.c_str());
        errno = saved;
    }
    return ok;
}

// Opens the folder `name` of an open folder without following a link, and reads its names
// (listed tells whether that worked). Returns a descriptor of it for the work on its entries,
// or -1.
int open_subfolder(int parent_fd, const char* name, int depth, std::vector<std::string>& names,
                   bool& listed)
{
    if (depth >= MAX_TREE_DEPTH)
    {
        errno = ELOOP;
        return -1;
    }
    int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // read_names closes the descriptor it reads through: keep a second one.
    int work_fd = dup(fd);
    listed = read_names(fd, names);
    return work_fd;
}

bool remove_tree_at(int parent_fd, const char* name, int depth)
{
    struct stat st;
    if (fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(parent_fd, name, 0) == 0;
    std::vector<std::string> names;
    bool ok = false;
    int work_fd = open_subfolder(parent_fd, name, depth, names, ok);
    if (work_fd < 0)
        return false;
    for (const std::string& child : names)
    {
        if (!remove_tree_at(work_fd, child.c_str(), depth + 1))
            ok = false;
    }
    ::close(work_fd);
    if (unlinkat(parent_fd, name, AT_REMOVEDIR) != 0)
        ok = false;
    return ok;
}

// Copies the entry `name` of the open source folder to the path `to`, which must not exist.
bool copy_tree_at(int source_parent, const char* name, const std::string& to, int depth)
{
    struct stat st;
    if (fstatat(source_parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
    {
        std::vector<char> target(static_cast<size_t>(PATH_MAX) + 1);
        ssize_t len = readlinkat(source_parent, name, target.data(), target.size() - 1);
        if (len < 0)
            return false;
        target[static_cast<size_t>(len)] = 0;
        return symlink(target.data(), to.c_str()) == 0;
    }
    if (S_ISREG(st.st_mode))
    {
        int fd = openat(source_parent, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool ok = copy_fd_to_path(fd, to.c_str(), st.st_mode);
        ::close(fd);
        return ok;
    }
    if (!S_ISDIR(st.st_mode))
        return true; // devices, pipes and sockets are not copied
    std::vector<std::string> names;
    bool ok = false;
    int work_fd = open_subfolder(source_parent, name, depth, names, ok);
    if (work_fd < 0)
        return false;
    if (ok && mkdir(to.c_str(), 0700) != 0)
        ok = false;
    if (ok)
    {
        for (const std::string& child : names)
        {
            if (!copy_tree_at(work_fd, child.c_str(), to + "/" + child, depth + 1))
                ok = false;
        }
        if (chmod(to.c_str(), st.st_mode & 0777) != 0)
            ok = false;
    }
    ::close(work_fd);
    return ok;
}

// Opens the folder that holds path (following links on the way) and gives the last name.
int open_parent(const char* path, std::string& name)
{
    std::string parent;
    if (!path || !split_path(path, parent, name))
    {
        errno = EINVAL;
        return -1;
    }
    return open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Does `inner` lie inside (or at) `outer`? Both are compared in canonical form.
bool path_inside(const std::string& outer, const std::string& inner)
{
    if (outer == "/")
        return true;
    return inner.compare(0, outer.size(), outer) == 0 &&
           (inner.size() == outer.size() || inner[outer.size()] == '/');
}

std::string decode_mount_field(const char* field)
{
    // /proc/self/mounts writes blanks, tabs, newlines and backslashes as \ooo.
    std::string out;
    for (const char* p = field; *p; ++p)
    {
        if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' &&
            p[3] >= '0' && p[3] <= '7')
        {
            out += static_cast<char>(((p[1] - '0') << 6) | ((p[2] - '0') << 3) | (p[3] - '0'));
            p += 3;
        }
        else
        {
            out += *p;
        }
    }
    return out;
}

bool is_user_file_system(const std::string& type)
{
    static const char* const types[] = {
        "ext2",  "ext3",    "ext4", "xfs",     "btrfs",   "vfat",       "msdos", "exfat",    "ntfs",
        "ntfs3", "fuseblk", "hfs",  "hfsplus", "iso9660", "udf",        "jfs",   "reiserfs", "f2fs",
        "zfs",   "nfs",     "nfs4", "cifs",    "smb3",    "fuse.sshfs", "9p",    "virtiofs"};
    for (const char* t : types)
    {
        if (type == t)
            return true;
    }
    return false;
}

bool is_system_mount_point(const std::string& target)
{
    static const char* const prefixes[] = {"/proc", "/sys", "/dev", "/run",     "/boot",
                                           "/snap", "/etc", "/usr", "/var/lib", "/efi"};
    if (path_inside("/run/media", target))
        return false;
    for (const char* prefix : prefixes)
    {
        if (path_inside(prefix, target))
            return true;
    }
    return false;
}

} // namespace

bool host_file_info(const char* path, HOST_FILE_INFO& info, bool follow_links)
{
    struct stat st;
    if (!path || (follow_links ? stat(path, &st) : lstat(path, &st)) != 0)
        return false;
    fill_info(st, info);
    return true;
}

bool host_is_folder(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool host_entry_exists(const char* path)
{
    struct stat st;
    return path && lstat(path, &st) == 0;
}

bool host_read_file_start(const char* path, size_t limit, std::string& bytes)
{
    const int fd = path ? open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytes.assign(ok ? limit : 0, '\0');
    size_t done = 0;
    while (ok && done < limit)
    {
        const ssize_t n = read(fd, &bytes[done], limit - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(fd);
    bytes.resize(ok ? done : 0);
    return ok;
}

bool host_read_link(const char* path, std::string& target)
{
    char buffer[PATH_MAX];
    const ssize_t length = path ? readlink(path, buffer, sizeof buffer) : -1;
    if (length < 0 || size_t(length) >= sizeof buffer)
        return false;
    target.assign(buffer, size_t(length));
    return true;
}

bool host_same_entry(const char* a, const char* b)
{
    struct stat sa, sb;
    if (!a || !b || stat(a, &sa) != 0 || stat(b, &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool host_executable_path(std::string& path)
{
    std::vector<char> buffer(static_cast<size_t>(PATH_MAX) + 1);
    ssize_t len = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (len <= 0)
        return false;
    path.assign(buffer.data(), static_cast<size_t>(len));
    return path[0] == '/';
}

bool host_working_folder(std::string& path)
{
    std::vector<char> buffer(static_cast<size_t>(PATH_MAX) + 1);
    if (!getcwd(buffer.data(), buffer.size()))
        return false;
    path = buffer.data();
    return path[0] == '/';
}

const char* host_get_env(const char* name)
{
    const char* value = name ? getenv(name) : nullptr;
    return value && *value ? value : nullptr;
}

bool host_home_folder(std::string& path)
{
    if (const char* home = host_get_env("HOME"))
    {
        path = home;
        return path[0] == '/';
    }
    struct passwd record;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return false;
    path = found->pw_dir;
    return true;
}

bool host_real_path(const char* path, std::string& out)
{
    if (!path)
        return false;
    char* resolved = realpath(path, nullptr);
    if (!resolved)
        return false;
    out = resolved;
    free(resolved);
    return true;
}

bool host_folder_could_take_files(const char* path, std::string& refused, int& error)
{
    if (!path || path[0] != '/')
    {
        refused = path ? path : "";
        error = EINVAL;
        return false;
    }
    std::string level = path;
    while (level.size() > 1 && level.back() == '/')
        level.pop_back();
    std::string first_missing;
    for (;;)
    {
        struct stat info;
        if (stat(level.c_str(), &info) == 0)
        {
            if (!S_ISDIR(info.st_mode))
            {
                refused = level;
                error = ENOTDIR;
                return false;
            }
            // The effective ids decide, as they do for the writes that would follow; a folder on
            // a read-only file system says so here too.
            if (faccessat(AT_FDCWD, level.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            {
                error = errno;
                refused = first_missing.empty() ? level : first_missing;
                return false;
            }
            return true;
        }
        if (errno != ENOENT || level == "/")
        {
            error = errno;
            refused = level;
            return false;
        }
        first_missing = level;
        const size_t slash = level.rfind('/');
        level = slash == 0 ? std::string("/") : level.substr(0, slash);
    }
}

bool host_make_folder(const char* path, INT_U16 mode)
{
    if (!path)
        return false;
    if (mkdir(path, mode) == 0)
        return true;
    int saved = errno;
    if (saved == EEXIST && host_is_folder(path))
        return true;
    errno = saved;
    return false;
}

bool host_make_temp_folder(const char* parent, const char* prefix, std::string& made)
{
    if (!parent || !prefix)
        return false;
    std::string pattern = std::string(parent) + "/" + prefix + "XXXXXX";
    if (!mkdtemp(&pattern[0]))
        return false;
    chmod(pattern.c_str(), 0700);
    made = pattern;
    return true;
}

bool host_list_folder(const char* path, std::vector<std::string>& names)
{
    names.clear();
    if (!path)
        return false;
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    return read_names(fd, names);
}

FILE* host_open_file(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return fopen(path, mode);
}

FILE* host_create_unique_file(const char* folder, const char* suffix, std::string& name)
{
    if (!folder || !suffix || strchr(suffix, '/'))
    {
        errno = EINVAL;
        return nullptr;
    }
    std::string base = folder;
    if (base.empty() || base.back() != '/')
        base += '/';
    for (int tries = 0; tries < UNIQUE_NAME_TRIES; ++tries)
    {
        char digits[16];
        snprintf(digits, sizeof(digits), "%08X", unique_name_bits());
        std::string candidate = std::string(digits) + suffix;
        // "x" creates with O_EXCL, which never follows a link and fails on any entry that is
        // there; "e" keeps the file from programs started later.
        FILE* file = fopen((base + candidate).c_str(), "wbxe");
        if (file)
        {
            name = candidate;
            return file;
        }
        if (errno != EEXIST)
            return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

bool host_remove_entry(const char* path)
{
    struct stat st;
    if (!path || lstat(path, &st) != 0)
        return false;
    return (S_ISDIR(st.st_mode) ? rmdir(path) : unlink(path)) == 0;
}

bool host_remove_tree(const char* path)
{
    std::string name;
    int parent = open_parent(path, name);
    if (parent < 0)
        return false;
    bool ok = remove_tree_at(parent, name.c_str(), 0);
    int saved = errno;
    ::close(parent);
    errno = saved;
    return ok;
}

bool host_copy_file(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    int source = open(from, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat st;
    bool ok = fstat(source, &st) == 0;
    if (ok && !S_ISREG(st.st_mode))
    {
        errno = EINVAL;
        ok = false;
    }
    if (ok)
        ok = copy_fd_to_path(source, to, st.st_mode);
    int saved = errno;
    ::close(source);
    errno = saved;
    return ok;
}

bool host_copy_tree(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    struct stat st;
    if (stat(from, &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return host_copy_file(from, to);
    struct stat existing;
    if (lstat(to, &existing) == 0)
    {
        errno = EEXIST; // never merged into, and never removed on failure
        return false;
    }

    std::string source_real, target_parent, target_name, target_parent_real;
    if (!host_real_path(from, source_real) || !split_path(to, target_parent, target_name) ||
        !host_real_path(target_parent.c_str(), target_parent_real))
        return false;
    if (path_inside(source_real, target_parent_real))
    {
        errno = EINVAL; // a tree copied into itself would never end
        return false;
    }
    std::string name;
    int parent = open_parent(source_real.c_str(), name);
    if (parent < 0)
        return false;
    bool ok = copy_tree_at(parent, name.c_str(), to, 0);
    int saved = errno;
    ::close(parent);
    if (!ok)
        host_remove_tree(to);
    errno = saved;
    return ok;
}

bool host_move(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    if (rename(from, to) == 0)
        return true;
    if (errno != EXDEV)
        return false;

    // Another file system: copy, then remove the source.
    struct stat st;
    if (lstat(from, &st) != 0)
        return false;
    bool ok;
    if (S_ISLNK(st.st_mode))
    {
        std::vector<char> target(static_cast<size_t>(PATH_MAX) + 1);
        ssize_t len = readlink(from, target.data(), target.size() - 1);
        if (len < 0)
            return false;
        target[static_cast<size_t>(len)] = 0;
        unlink(to);
        ok = symlink(target.data(), to) == 0;
    }
    else if (S_ISDIR(st.st_mode))
    {
        rmdir(to); // rename would replace an empty folder too
        ok = host_copy_tree(from, to);
    }
    else
    {
        ok = host_copy_file(from, to);
    }
    if (!ok)
        return false;
    return host_remove_tree(from);
}

bool host_set_mode(const char* path, INT_U16 mode)
{
    return path && chmod(path, static_cast<mode_t>(mode & 07777)) == 0;
}

void host_list_volumes(std::vector<std::string>& mount_points)
{
    mount_points.clear();
    mount_points.push_back("/");
    FILE* mounts = fopen("/proc/self/mounts", "re");
    if (!mounts)
        return;
    char* line = nullptr;
    size_t line_sz = 0;
    while (getline(&line, &line_sz, mounts) > 0)
    {
        char source[1024], target[4096], type[256];
        if (sscanf(line, "%1023s %4095s %255s", source, target, type) != 3)
            continue;
        std::string point = decode_mount_field(target);
        if (point.empty() || point[0] != '/' || point == "/")
            continue;
        if (!is_user_file_system(type) || is_system_mount_point(point))
            continue;
        if (!host_is_folder(point.c_str()))
            continue; // bind mounts of single files
        bool seen = false;
        for (const std::string& known : mount_points)
            seen = seen || known == point;
        if (!seen)
            mount_points.push_back(point);
    }
    free(line);
    fclose(mounts);
}

const char* host_error_number_text(INT_S32 code)
{
    static char text[256];
    snprintf(text, sizeof(text), "%s", strerror(code));
    return text;
}

const char* host_last_error_text()
{
    static char text[256];
    int code = errno;
    snprintf(text, sizeof(text), "%s", strerror(code));
    return text;
}

// ---------------------------------------------------------------------------------------------
// Folders held by their descriptors

HOST_HELD_FOLDER::~HOST_HELD_FOLDER()
{
    close();
}

void HOST_HELD_FOLDER::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool HOST_HELD_FOLDER::open(const char* base, const char* below, bool create, std::string* failed)
{
    close();
    if (!base || !*base)
    {
        errno = ENOENT;
        return false;
    }
    std::string reached = base;
    int current = ::open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0 && failed)
        *failed = reached;
    for (const char* p = below ? below : ""; current >= 0 && *p;)
    {
        size_t length = strcspn(p, "/");
        std::string name(p, length);
        p += length;
        if (*p == '/')
            ++p;
        if (name.empty())
            continue;
        reached += (reached.back() == '/' ? "" : "/") + name;
        int next = openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create)
        {
            // Made by someone else meanwhile is as good, as long as it is a folder.
            if (mkdirat(current, name.c_str(), 0777) == 0 || errno == EEXIST)
                next =
                    openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        int saved = errno;
        struct stat st;
        // A link answers ELOOP or ENOTDIR depending on the flags; it is told apart here.
        if (next < 0 && fstatat(current, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            saved = ELOOP;
        ::close(current);
        current = next;
        errno = saved;
        if (current < 0 && failed)
            *failed = reached;
    }
    fd = current;
    return fd >= 0;
}

FILE* HOST_HELD_FOLDER::create_unique_file(const char* suffix, std::string& name,
                                           const char* prefix)
{
    if (fd < 0 || !suffix || strchr(suffix, '/') || !prefix || strchr(prefix, '/'))
    {
        errno = fd < 0 ? EBADF : EINVAL;
        return nullptr;
    }
    for (int tries = 0; tries < UNIQUE_NAME_TRIES; ++tries)
    {
        char digits[16];
        snprintf(digits, sizeof(digits), "%08X", unique_name_bits());
        std::string candidate = prefix + std::string(digits) + suffix;
        // O_EXCL never follows a link and fails on any entry that is there.
        int file_fd = openat(fd, candidate.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file_fd >= 0)
        {
            FILE* file = fdopen(file_fd, "wb");
            if (!file)
            {
                int saved = errno;
                unlinkat(fd, candidate.c_str(), 0);
                ::close(file_fd);
                errno = saved;
                return nullptr;
            }
            name = candidate;
            return file;
        }
        if (errno != EEXIST)
            return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

FILE* HOST_HELD_FOLDER::open_regular_file(const char* name)
{
    if (fd < 0 || !name)
    {
        errno = EBADF;
        return nullptr;
    }
    // Looked at before it is opened, so that a device is never opened at all; the open itself
    // neither follows a link nor waits for a pipe's writer, and what was opened is checked again
    // in case the name was swapped meanwhile.
    struct stat st;
    if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return nullptr;
    if (!S_ISREG(st.st_mode))
    {
        errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
        return nullptr;
    }
    int file_fd = openat(fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file_fd < 0)
        return nullptr;
    bool ok = fstat(file_fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode))
    {
        errno = EINVAL;
        ok = false;
    }
    const int flags = ok ? fcntl(file_fd, F_GETFL) : -1;
    FILE* file = flags >= 0 && fcntl(file_fd, F_SETFL, flags & ~O_NONBLOCK) == 0
                     ? fdopen(file_fd, "rb")
                     : nullptr;
    if (!file)
    {
        const int saved = errno;
        ::close(file_fd);
        errno = saved;
    }
    return file;
}

// The process's umask as /proc tells it (reading it with umask() would change it for a moment);
// -1 when it cannot be read.
static int process_umask()
{
    FILE* status = fopen("/proc/self/status", "re");
    if (!status)
        return -1;
    int bits = -1;
    char line[256];
    while (bits < 0 && fgets(line, sizeof(line), status))
    {
        unsigned value = 0;
        if (sscanf(line, "Umask: %o", &value) == 1)
            bits = int(value & 0777);
    }
    fclose(status);
    return bits;
}

int HOST_HELD_FOLDER::create_unnamed_file(INT_U16 mode, bool* exact)
{
    // Where linking by the descriptor itself asks for a privilege, the name is given through
    // /proc/self/fd: without /proc the file could never be named, so none is made.
    static int proc_usable = -1;
    if (proc_usable < 0)
        proc_usable = access("/proc/self/fd", X_OK) == 0 ? 1 : 0;
    if (exact)
        *exact = false;
    if (fd < 0 || !proc_usable)
    {
        errno = fd < 0 ? EBADF : EOPNOTSUPP;
        return -1;
    }
    const int file_fd = openat(fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode & 0777));
    if (file_fd < 0 || !exact || (mode & ~0777) != 0)
        return file_fd;
    // From the second file on, the umask and the folder's default access list are looked at
    // once, so that most files of a folder need no second call for their bits.
    if (++unnamed_files == 2)
    {
        umask_bits = process_umask();
        const bool listed = fgetxattr(fd, "system.posix_acl_default", nullptr, 0) >= 0;
        has_default_acl = listed || (errno != ENODATA && errno != ENOTSUP);
    }
    *exact = unnamed_files >= 2 && umask_bits >= 0 && !has_default_acl && (mode & umask_bits) == 0;
    return file_fd;
}

bool HOST_HELD_FOLDER::link_new(int file_fd, const char* name)
{
    if (fd < 0 || file_fd < 0 || !name || !*name || strchr(name, '/'))
    {
        errno = fd < 0 || file_fd < 0 ? EBADF : EINVAL;
        return false;
    }
    // The new name is made in this folder itself; linkat never follows a link standing there.
    // Linked by the descriptor itself where the system allows it (the superuser, or a kernel that
    // lets the opener link its own file), which spares the walk of a /proc path for every file;
    // the first refusal sends every later file the /proc way.
    static std::atomic<bool> by_descriptor{true};
    if (by_descriptor)
    {
        if (linkat(file_fd, "", fd, name, AT_EMPTY_PATH) == 0)
            return true;
        if (errno != ENOENT && errno != EPERM)
            return false;
        by_descriptor = false;
    }
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/fd/%d", file_fd);
    return linkat(AT_FDCWD, path, fd, name, AT_SYMLINK_FOLLOW) == 0;
}

bool HOST_HELD_FOLDER::link_unique(int file_fd, const char* suffix, std::string& name,
                                   const char* prefix)
{
    if (!suffix || strchr(suffix, '/') || !prefix || strchr(prefix, '/'))
    {
        errno = EINVAL;
        return false;
    }
    for (int tries = 0; tries < UNIQUE_NAME_TRIES; ++tries)
    {
        char digits[16];
        snprintf(digits, sizeof(digits), "%08X", unique_name_bits());
        const std::string candidate = prefix + std::string(digits) + suffix;
        if (link_new(file_fd, candidate.c_str()))
        {
            name = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool HOST_HELD_FOLDER::rename(const char* from, const char* to)
{
    if (fd < 0 || !from || !to)
    {
        errno = EBADF;
        return false;
    }
    return renameat(fd, from, fd, to) == 0;
}

bool HOST_HELD_FOLDER::remove(const char* name)
{
    struct stat st;
    if (fd < 0 || !name || fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return unlinkat(fd, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0;
}

bool HOST_HELD_FOLDER::set_mode(const char* name, INT_U16 mode)
{
    if (fd < 0 || !name)
    {
        errno = EBADF;
        return false;
    }
    // Opened without following, so a link planted at the name is refused; O_PATH needs no
    // permission on the entry itself, and its /proc name lets chmod reach exactly that entry.
    int entry = openat(fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0)
        return false;
    struct stat st;
    bool ok = fstat(entry, &st) == 0;
    if (ok && S_ISLNK(st.st_mode))
    {
        errno = ELOOP;
        ok = false;
    }
    if (ok)
    {
        char path[64];
        snprintf(path, sizeof(path), "/proc/self/fd/%d", entry);
        ok = chmod(path, static_cast<mode_t>(mode & 07777)) == 0;
    }
    int saved = errno;
    ::close(entry);
    errno = saved;
    return ok;
}

bool HOST_HELD_FOLDER::has_entry(const char* name)
{
    struct stat st;
    return fd >= 0 && name && fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HOST_HELD_FOLDER::entry_info(const char* name, HOST_FILE_INFO& info, bool follow_links)
{
    struct stat st;
    if (fd < 0 || !name || fstatat(fd, name, &st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    fill_info(st, info);
    return true;
}

bool HOST_HELD_FOLDER::list(std::vector<std::string>& names)
{
    names.clear();
    // read_names closes the descriptor it reads through: it gets its own, read from the start.
    int list_fd = fd >= 0 ? openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    return list_fd >= 0 && read_names(list_fd, names);
}

int host_hold_stream_file(FILE* file)
{
    return file ? fcntl(fileno(file), F_DUPFD_CLOEXEC, 0) : -1;
}

bool host_set_held_file_mode(int file_fd, INT_U16 mode)
{
    return file_fd >= 0 && fchmod(file_fd, static_cast<mode_t>(mode & 07777)) == 0;
}

bool host_write_held_file(int file_fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(file_fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

void host_close_held_file(int file_fd)
{
    if (file_fd >= 0)
        close(file_fd);
}
