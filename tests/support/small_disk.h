// Full disks for the tests: a small tmpfs of a test's own, mounted over a folder for the life of
// the object, to be filled up (blocks, or inodes too) or remounted read-only; and a file-size limit
// on the process, a full disk for one process that needs no root.
#ifndef VELK_TEST_SMALL_DISK_H
#define VELK_TEST_SMALL_DISK_H

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace velk_test {

// A small tmpfs over a folder for the life of the object: a real full disk once filled, a real
// read-only one once remounted so.
class SMALL_DISK
{
public:
    std::string dir;
    // Why the disk could not be mounted, with the folder and the system's reason; a test that
    // meets it skips, saying so (mounting takes root).
    std::string problem;
    bool mounted = false;

    // Mounts a tmpfs with the mount options (for example "size=256k,nr_inodes=64") over the folder,
    // made first where it is missing.
    SMALL_DISK(const std::string& folder, const std::string& options) : dir(folder)
    {
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted)
            problem =
                "cannot mount a tmpfs on " + dir + " (" + std::strerror(errno) + "; it takes root)";
    }
    ~SMALL_DISK()
    {
        if (mounted)
            umount2(dir.c_str(), MNT_DETACH);
    }
    SMALL_DISK(const SMALL_DISK&) = delete;
    SMALL_DISK& operator=(const SMALL_DISK&) = delete;

    bool make_read_only()
    {
        return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Takes every block with one file, "filler"; with inodes too, every inode with empty files
    // after it. True when the disk said it was full.
    bool fill(bool inodes = false)
    {
        const int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0)
        {
        }
        const bool full = errno == ENOSPC;
        close(fd);
        for (int i = 0; inodes && i < 100000; ++i)
        {
            const int more =
                open((dir + "/i" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0600);
            if (more < 0)
                return errno == ENOSPC;
            close(more);
        }
        return full && !inodes;
    }
};

// A file-size limit on this process for the life of the object or until lifted: a write beyond it
// fails with EFBIG, as on a full disk. SIGXFSZ is ignored meanwhile, so that the write fails
// instead of ending the process.
class FILE_SIZE_LIMIT
{
public:
    bool ok = false; // false: the limit could not be set

    explicit FILE_SIZE_LIMIT(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &saved) != 0)
            return;
        saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
        set = true;
    }
    ~FILE_SIZE_LIMIT() { lift(); }
    FILE_SIZE_LIMIT(const FILE_SIZE_LIMIT&) = delete;
    FILE_SIZE_LIMIT& operator=(const FILE_SIZE_LIMIT&) = delete;

    // The earlier limit and SIGXFSZ handler back.
    void lift()
    {
        if (!set)
            return;
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, saved_handler);
        set = false;
    }

private:
    struct rlimit saved = {};
    void (*saved_handler)(int) = SIG_DFL;
    bool set = false;
};

} // namespace velk_test

#endif
