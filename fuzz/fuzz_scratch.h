// A scratch folder for the fuzz targets that write files, on a memory file system when there is
// one (/dev/shm) so that each input costs no disk traffic. The box the target writes into sits
// a few folders deep inside folders of its own: a write that escapes the box by ".." or by a
// link lands in one of them, and check_nothing_outside() finds it. HOME, the XDG folders and
// TMPDIR point into a home folder of the scratch's own, so that whatever the library makes for
// the user lands there. Both are removed when the program ends.
#ifndef VELK_FUZZ_SCRATCH_H
#define VELK_FUZZ_SCRATCH_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "data_file.h"
#include "folder.h"

namespace fuzz_scratch {

// The depth of the folders around the box.
const int GUARD_DEPTH = 3;

struct SCRATCH
{
    std::string top;   // the scratch tree's own folder
    std::string box;   // where the target works: top/g1/g2/box
    FOLDER box_folder; // the same as a FOLDER
    std::string home;  // HOME, the XDG folders and TMPDIR lie in it
};

inline SCRATCH& scratch()
{
    static SCRATCH s;
    return s;
}

// A whole folder tree, links removed as links.
inline void remove_tree(const std::string& top)
{
    size_t slash = top.rfind('/');
    FOLDER parent;
    if (!top.empty() && slash != std::string::npos &&
        parent.set_from_path_string(slash == 0 ? "/" : top.substr(0, slash).c_str()))
        parent.remove_directory(top.c_str() + slash + 1, 1);
}

inline void remove_scratch()
{
    remove_tree(scratch().top);
    remove_tree(scratch().home);
}

// Points HOME, the XDG folders and TMPDIR into home, as the test programs do.
inline void point_environment_at(const std::string& home)
{
    const struct
    {
        const char* name;
        const char* below;
    } variables[] = {{"HOME", "/home"},
                     {"XDG_DATA_HOME", "/home/.local/share"},
                     {"XDG_CONFIG_HOME", "/home/.config"},
                     {"XDG_STATE_HOME", "/home/.local/state"},
                     {"XDG_CACHE_HOME", "/home/.cache"},
                     {"XDG_DATA_DIRS", "/share"},
                     {"XDG_CONFIG_DIRS", "/etc/xdg"},
                     {"XDG_DESKTOP_DIR", "/home/Desktop"},
                     {"TMPDIR", "/tmp"}};
    for (const auto& variable : variables)
        if (setenv(variable.name, (home + variable.below).c_str(), 1) != 0)
            std::abort();
    for (const char* folder : {"/home", "/tmp"})
        if (mkdir((home + folder).c_str(), 0700) != 0)
            std::abort();
}

// Makes the scratch tree once; every later call returns it.
inline SCRATCH& set_up(const char* name)
{
    SCRATCH& s = scratch();
    if (!s.top.empty())
        return s;
    // Small file caches: each file opened costs a fresh allocation of its cache, and the cache's
    // edges are met by smaller inputs.
    DATA_FILE::default_cache_sz = 4096;
    struct stat st;
    const char* tmp = std::getenv("TMPDIR");
    std::string base =
        stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
            ? "/dev/shm"
            : (tmp && *tmp ? tmp : "/tmp");
    std::string pattern = base + "/velk-" + name + "-XXXXXX";
    std::string home_pattern = base + "/velk-" + name + "-home-XXXXXX";
    if (!mkdtemp(&pattern[0]) || !mkdtemp(&home_pattern[0]))
        std::abort();
    s.top = pattern;
    s.home = home_pattern;
    point_environment_at(s.home);
    std::string path = s.top;
    for (int i = 1; i < GUARD_DEPTH; ++i)
    {
        path += "/g" + std::to_string(i);
        if (mkdir(path.c_str(), 0700) != 0)
            std::abort();
    }
    s.box = path + "/box";
    if (mkdir(s.box.c_str(), 0700) != 0 || !s.box_folder.set_from_path_string(s.box.c_str()))
        std::abort();
    std::atexit(remove_scratch);
    return s;
}

inline std::set<std::string> entries_of(const std::string& path)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(path.c_str()))
    {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        closedir(dir);
    }
    return names;
}

// Ends the program when anything but the guard folders stands around the box, or when the box
// holds anything but the names allowed.
inline void check_nothing_outside(const std::set<std::string>& allowed_in_box)
{
    SCRATCH& s = scratch();
    std::string path = s.top;
    for (int i = 1; i <= GUARD_DEPTH; ++i)
    {
        std::string next = i < GUARD_DEPTH ? "g" + std::to_string(i) : "box";
        std::set<std::string> found = entries_of(path);
        if (found.size() != 1 || *found.begin() != next)
        {
            std::fprintf(stderr, "fuzz: something was written outside the box, in %s\n",
                         path.c_str());
            std::abort();
        }
        path += "/" + next;
    }
    for (const std::string& name : entries_of(s.box))
        if (!allowed_in_box.count(name))
        {
            std::fprintf(stderr, "fuzz: unexpected entry \"%s\" in the box\n", name.c_str());
            std::abort();
        }
}

// Writes the bytes as a file; false when it cannot be written.
inline bool write_file(const std::string& path, const void* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

} // namespace fuzz_scratch

#endif
