// Entry point of every test program: points HOME, XDG_* and TMPDIR at a scratch
// folder, selects SDL's dummy drivers, sends popups to standard error, starts
// the fake clock, then runs the tests.
#include "test_env.h"

#include "os_services.h"
#include "test_switches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace velk_test {

static std::string g_scratch;

const std::string& scratch_dir()
{
    return g_scratch;
}

std::string make_scratch_subdir(const std::string& name)
{
    std::string path = g_scratch + "/" + name;
    // Create every missing level; a test may ask for "a/b".
    for (size_t i = g_scratch.size() + 1; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0700);
    }
    return path;
}

bool write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool read_file(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<char*> c_strings(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(&text[0]);
    list.push_back(nullptr);
    return list;
}

static int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

static void remove_scratch()
{
    if (!g_scratch.empty() && !std::getenv("VELK_KEEP_SCRATCH"))
        nftw(g_scratch.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace velk_test

int main(int argc, char** argv)
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velk-test-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
    {
        std::perror("mkdtemp");
        return 2;
    }
    velk_test::g_scratch = tmpl;
    const std::string& s = velk_test::g_scratch;
    mkdir((s + "/home").c_str(), 0700);
    mkdir((s + "/home/Desktop").c_str(), 0700); // a desktop session has its desktop folder
    mkdir((s + "/tmp").c_str(), 0700);
    setenv("HOME", (s + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (s + "/home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (s + "/home/.config").c_str(), 1);
    setenv("XDG_STATE_HOME", (s + "/home/.local/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (s + "/home/.cache").c_str(), 1);
    setenv("XDG_DATA_DIRS", (s + "/share").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (s + "/etc/xdg").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (s + "/home/Desktop").c_str(), 1);
    setenv("TMPDIR", (s + "/tmp").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VELK_HEADLESS", "1", 1);
    // Nothing may wait for a user, and timers move only when a test moves them
    // (host_advance_fake_clock; waits advance it too). host_use_fake_clock(0)
    // brings the real clock back for a test that needs it.
    set_popups_to_console(1);
    host_use_fake_clock(1);

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    velk_test::remove_scratch();
    return result;
}
