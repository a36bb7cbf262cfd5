// A test's own folder below the scratch folder, as a path and as a FOLDER, with the file helpers
// the tests that write into it share: put and get whole files, ask what lies there.
#ifndef VELK_TEST_SCRATCH_FOLDER_H
#define VELK_TEST_SCRATCH_FOLDER_H

#include "folder.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

namespace velk_test {

class SCRATCH_FOLDER
{
public:
    std::string path;
    FOLDER folder;

    // A fresh, empty folder of that name below the scratch folder.
    explicit SCRATCH_FOLDER(const std::string& name) : path(make_scratch_subdir(name))
    {
        EXPECT_TRUE(folder.set_from_path_string(path.c_str()));
    }

    std::string file(const std::string& name) const { return path + "/" + name; }
    void put(const std::string& name, const std::string& bytes) const
    {
        ASSERT_TRUE(write_file(file(name), bytes));
    }
    std::string get(const std::string& name) const
    {
        std::string bytes;
        EXPECT_TRUE(read_file(file(name), bytes)) << name;
        return bytes;
    }
    bool exists(const std::string& name) const
    {
        struct stat st;
        return ::stat(file(name).c_str(), &st) == 0;
    }
    bool is_link(const std::string& name) const
    {
        struct stat st;
        return ::lstat(file(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    // The names in the folder, "." and ".." left out.
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        if (DIR* dir = opendir(path.c_str()))
        {
            while (dirent* entry = readdir(dir))
                if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                    names.insert(entry->d_name);
            closedir(dir);
        }
        return names;
    }
};

} // namespace velk_test

#endif
