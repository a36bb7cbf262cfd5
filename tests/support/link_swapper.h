// A folder swapped for a symbolic link to another place and back, again and again, on a thread
// of its own: what someone who can write in the folder's parent can do while a write below it is
// under way.
#ifndef VELK_LINK_SWAPPER_H
#define VELK_LINK_SWAPPER_H

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace velk_test {

// Each swap exchanges the folder and a link standing beside it in one step (renameat2), so one
// of the two always has the folder's name and the writer never finds the name missing.
class LINK_SWAPPER
{
public:
    LINK_SWAPPER(const std::string& folder, const std::string& elsewhere)
        : folder(folder), link(folder + ".link")
    {
        ok = symlink(elsewhere.c_str(), link.c_str()) == 0 && exchange() && exchange();
        if (ok)
            worker = std::thread([this] {
                while (!stop)
                {
                    exchange();
                    std::this_thread::yield();
                    exchange();
                    ++swaps;
                }
            });
    }
    ~LINK_SWAPPER() { finish(); }
    LINK_SWAPPER(const LINK_SWAPPER&) = delete;
    LINK_SWAPPER& operator=(const LINK_SWAPPER&) = delete;

    // Stops swapping, the folder back at its name.
    void finish()
    {
        stop = true;
        if (worker.joinable())
            worker.join();
    }

    bool ok = false; // false: the file system cannot exchange two names
    std::atomic<long> swaps{0};

private:
    bool exchange()
    {
        return renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0;
    }

    std::string folder, link;
    std::atomic<bool> stop{false};
    std::thread worker;
};

} // namespace velk_test

#endif
