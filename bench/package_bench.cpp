// Extracting packages against GNU tar extracting the same content: 1,000 small files and one
// 100 MB file. Each extraction goes into a fresh empty folder; the ratios are printed at the end.
#include "package.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const int SMALL_COUNT = 1000;
const size_t LARGE_SIZE = 100u * 1024 * 1024;

std::string root;

int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

void remove_tree(const std::string& path)
{
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void fresh_folder(const std::string& path)
{
    remove_tree(path);
    mkdir(path.c_str(), 0700);
}

bool write_bytes(const std::string& path, const std::vector<char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<char> pattern(size_t size, unsigned seed)
{
    std::vector<char> bytes(size);
    unsigned state = seed * 2654435761u + 7;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 16);
    }
    return bytes;
}

// Runs tar with the arguments, without a shell; true when it exits with 0.
bool run_tar(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string program = "tar";
    argv.push_back(&program[0]);
    std::vector<std::string> copies = arguments;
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

std::string small_name(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "file%04d.dat", i);
    return name;
}

FOLDER folder_at(const std::string& path)
{
    FOLDER folder;
    folder.set_from_path_string(path.c_str());
    return folder;
}

// Source files, the two packages and the two tar archives, made once.
bool set_up()
{
    static int done = 0;
    if (done)
        return done > 0;
    done = -1;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velk-package-bench-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        return false;
    root = tmpl;
    mkdir((root + "/small").c_str(), 0700);
    mkdir((root + "/large").c_str(), 0700);
    for (int i = 0; i < SMALL_COUNT; ++i)
        if (!write_bytes(root + "/small/" + small_name(i), pattern(100 + size_t(i * 37) % 4000, unsigned(i))))
            return false;
    if (!write_bytes(root + "/large/big.dat", pattern(LARGE_SIZE, 99)))
        return false;

    FOLDER top = folder_at(root), small = folder_at(root + "/small"),
           large = folder_at(root + "/large");
    {
        PACKAGE package(top, "small.pkg", 1, 1024, 0, 0);
        if (!package.file)
            return false;
        for (int i = 0; i < SMALL_COUNT; ++i)
            if (!package.pack_file(small, small_name(i).c_str(), nullptr, 0, nullptr, nullptr))
                return false;
    }
    {
        PACKAGE package(top, "large.pkg", 1, -1, 0, 0);
        if (!package.file || !package.pack_file(large, "big.dat", nullptr, 0, nullptr, nullptr))
            return false;
    }
    if (!run_tar({"-cf", root + "/small.tar", "-C", root + "/small", "."}) ||
        !run_tar({"-cf", root + "/large.tar", "-C", root + "/large", "."}))
        return false;
    done = 1;
    return true;
}

void extract_package(benchmark::State& state, const char* package_name,
                     const std::vector<std::string>& names)
{
    if (!set_up()) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::string out = root + "/out";
    FOLDER top = folder_at(root);
    for (auto _ : state) {
        state.PauseTiming();
        fresh_folder(out);
        FOLDER target = folder_at(out);
        state.ResumeTiming();
        // As the installer opens its package: preloaded and read-only.
        PACKAGE package(top, package_name, 0, 0, 1, 1);
        for (const std::string& name : names)
            if (!package.extract_file(target, name.c_str(), nullptr, nullptr, nullptr)) {
                state.SkipWithError("extraction failed");
                return;
            }
    }
}

void extract_tar(benchmark::State& state, const char* archive)
{
    if (!set_up()) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::string out = root + "/out";
    for (auto _ : state) {
        state.PauseTiming();
        fresh_folder(out);
        state.ResumeTiming();
        if (!run_tar({"-xf", root + "/" + archive, "-C", out})) {
            state.SkipWithError("tar failed");
            return;
        }
    }
}

void BM_PackageExtractSmallFiles(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < SMALL_COUNT; ++i)
        names.push_back(small_name(i));
    extract_package(state, "small.pkg", names);
}

void BM_TarExtractSmallFiles(benchmark::State& state) { extract_tar(state, "small.tar"); }

void BM_PackageExtractLargeFile(benchmark::State& state)
{
    extract_package(state, "large.pkg", {"big.dat"});
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

void BM_TarExtractLargeFile(benchmark::State& state)
{
    extract_tar(state, "large.tar");
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

// tar works in a child process, so every run is timed by the wall clock; the ratios compare the
// medians of five repetitions, which a busy machine disturbs less than single runs.
BENCHMARK(BM_PackageExtractSmallFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TarExtractSmallFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PackageExtractLargeFile)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TarExtractLargeFile)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the median real time per iteration of every benchmark, to print the ratios after the
// table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                run.iterations > 0 && !run.error_occurred)
                seconds[run.run_name.function_name] =
                    run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_ratio(RatioReporter& reporter, const char* what, const char* ours, const char* anchor,
                 double target)
{
    auto a = reporter.seconds.find(ours), b = reporter.seconds.find(anchor);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) {
        std::printf("%s: no ratio (a run failed)\n", what);
        return;
    }
    double ratio = a->second / b->second;
    std::printf("%s: package %.2f ms, tar %.2f ms, ratio %.2f (target %.1f) %s\n", what,
                a->second * 1e3, b->second * 1e3, ratio, target,
                ratio <= target ? "within target" : "ABOVE TARGET");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratio(reporter, "1000 small files", "BM_PackageExtractSmallFiles",
                "BM_TarExtractSmallFiles", 1.5);
    print_ratio(reporter, "one 100 MB file", "BM_PackageExtractLargeFile",
                "BM_TarExtractLargeFile", 1.2);
    benchmark::Shutdown();
    if (!root.empty())
        remove_tree(root);
    FOLDER::remove_temp_folder();
    return 0;
}
