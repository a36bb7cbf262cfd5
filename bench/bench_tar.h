// What the package and install benchmarks share: a scratch folder holding many small files and
// one large file, the same content packed as packages and as tar archives, and GNU tar run
// without a shell to create and extract the archives.
#ifndef VELK_BENCH_TAR_H
#define VELK_BENCH_TAR_H

#include "package.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench_tar {

inline int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

inline void remove_tree(const std::string& path)
{
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

inline void fresh_folder(const std::string& path)
{
    remove_tree(path);
    mkdir(path.c_str(), 0700);
}

inline bool write_bytes(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Runs tar with the arguments, without a shell; true when it exits with 0.
inline bool run_tar(const std::vector<std::string>& arguments)
{
    std::vector<std::string> copies = arguments;
    std::string program = "tar";
    std::vector<char*> argv{&program[0]};
    for (std::string& argument : copies)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline FOLDER folder_at(const std::string& path)
{
    FOLDER folder;
    folder.set_from_path_string(path.c_str());
    return folder;
}

// The names of the small files 0 to count - 1.
inline std::vector<std::string> small_names(int count, std::string (*small_name)(int))
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(small_name(i));
    return names;
}

// tar works in a child process, so every run is timed by the wall clock; the ratios compare the
// medians of the repetitions, which a busy machine disturbs less than single runs. For
// BENCHMARK(...)->Apply(wall_clock<N>).
template <int REPETITIONS>
void wall_clock(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime()
        ->Repetitions(REPETITIONS)
        ->ReportAggregatesOnly(true);
}

// Makes a fresh folder under TMPDIR (its name starting with `prefix`) and sets `root` to it. In it:
// "small" holds `small_count` files named by `small_name`, "large" holds "big.dat" of
// `large_size` bytes, both filled by `pattern`; "small.pkg" and "large.pkg" pack them, and
// "small.tar" and "large.tar" hold the same files. False when any step fails.
inline bool make_small_and_large(std::string& root, const char* prefix, int small_count,
                                 std::string (*small_name)(int),
                                 std::string (*pattern)(size_t, unsigned), size_t large_size)
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        return false;
    root = tmpl;
    mkdir((root + "/small").c_str(), 0700);
    mkdir((root + "/large").c_str(), 0700);
    for (int i = 0; i < small_count; ++i)
        if (!write_bytes(root + "/small/" + small_name(i),
                         pattern(100 + size_t(i * 37) % 4000, unsigned(i))))
            return false;
    if (!write_bytes(root + "/large/big.dat", pattern(large_size, 99)))
        return false;

    FOLDER top = folder_at(root), small = folder_at(root + "/small"),
           large = folder_at(root + "/large");
    {
        PACKAGE package(top, "small.pkg", 1, 1024, 0, 0);
        if (!package.file)
            return false;
        for (int i = 0; i < small_count; ++i)
            if (!package.pack_file(small, small_name(i).c_str(), nullptr, 0, nullptr, nullptr))
                return false;
    }
    {
        PACKAGE package(top, "large.pkg", 1, -1, 0, 0);
        if (!package.file || !package.pack_file(large, "big.dat", nullptr, 0, nullptr, nullptr))
            return false;
    }
    return run_tar({"-cf", root + "/small.tar", "-C", root + "/small", "."}) &&
           run_tar({"-cf", root + "/large.tar", "-C", root + "/large", "."});
}

// Times tar extracting root/archive into a fresh root/out each iteration; `ready` is the
// benchmark's set-up result.
inline void extract_tar(benchmark::State& state, bool ready, const std::string& root,
                        const char* archive)
{
    if (!ready)
    {
        state.SkipWithError("set-up failed");
        return;
    }
    std::string out = root + "/out";
    for (auto _ : state)
    {
        state.PauseTiming();
        fresh_folder(out);
        state.ResumeTiming();
        if (!run_tar({"-xf", root + "/" + archive, "-C", out}))
        {
            state.SkipWithError("tar failed");
            return;
        }
    }
}

} // namespace bench_tar

#endif
