// Extracting packages against GNU tar extracting the same content: 1,000 small files and one
// 100 MB file. Each extraction goes into a fresh empty folder. Writing a package of 1,000 and of
// 10,000 small files against `tar -cf` of the same files: the cost of a file must not grow with
// the files already packed. The ratios are printed at the end.
#include "bench_ratio.h"
#include "bench_tar.h"
#include "package.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace bench_tar;

namespace {

const int SMALL_COUNT = 1000;
const int MANY_COUNT = 10000;
const size_t LARGE_SIZE = 100u * 1024 * 1024;

std::string root;

std::string pattern(size_t size, unsigned seed)
{
    std::string bytes(size, 0);
    unsigned state = seed * 2654435761u + 7;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 16);
    }
    return bytes;
}

std::string small_name(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "file%04d.dat", i);
    return name;
}

// Source files, the two packages and the two tar archives, made once.
bool set_up()
{
    static int done = 0;
    if (done)
        return done > 0;
    done = -1;
    if (!make_small_and_large(root, "velk-package-bench", SMALL_COUNT, small_name, pattern,
                              LARGE_SIZE))
        return false;
    done = 1;
    return true;
}

void extract_package(benchmark::State& state, const char* package_name,
                     const std::vector<std::string>& names)
{
    if (!set_up())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    std::string out = root + "/out";
    FOLDER top = folder_at(root);
    for (auto _ : state)
    {
        state.PauseTiming();
        fresh_folder(out);
        FOLDER target = folder_at(out);
        state.ResumeTiming();
        // As the installer opens its package: preloaded and read-only.
        PACKAGE package(top, package_name, 0, 0, 1, 1);
        for (const std::string& name : names)
            if (!package.extract_file(target, name.c_str(), nullptr, nullptr, nullptr))
            {
                state.SkipWithError("extraction failed");
                return;
            }
    }
}

// "many" holds MANY_COUNT small files, the first SMALL_COUNT of them the same as "small".
bool set_up_many()
{
    static int done = 0;
    if (done)
        return done > 0;
    done = -1;
    if (!set_up())
        return false;
    mkdir((root + "/many").c_str(), 0700);
    for (int i = 0; i < MANY_COUNT; ++i)
        if (!write_bytes(root + "/many/" + small_name(i),
                         pattern(100 + size_t(i * 37) % 4000, unsigned(i))))
            return false;
    done = 1;
    return true;
}

void write_package(benchmark::State& state, int count)
{
    if (!set_up_many())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    FOLDER top = folder_at(root), many = folder_at(root + "/many");
    const std::vector<std::string> names = small_names(count, small_name);
    for (auto _ : state)
    {
        state.PauseTiming();
        ::remove((root + "/written.pkg").c_str());
        state.ResumeTiming();
        PACKAGE package(top, "written.pkg", 1, 1024, 0, 0);
        for (const std::string& name : names)
            if (!package.pack_file(many, name.c_str(), nullptr, 0, nullptr, nullptr))
            {
                state.SkipWithError("packing failed");
                return;
            }
    }
}

void tar_create(benchmark::State& state, int count)
{
    if (!set_up_many())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<std::string> arguments{"-cf", root + "/written.tar", "-C", root + "/many"};
    for (const std::string& name : small_names(count, small_name))
        arguments.push_back(name);
    for (auto _ : state)
        if (!run_tar(arguments))
        {
            state.SkipWithError("tar failed");
            return;
        }
}

void BM_PackageWrite1000(benchmark::State& state)
{
    write_package(state, SMALL_COUNT);
}
void BM_TarCreate1000(benchmark::State& state)
{
    tar_create(state, SMALL_COUNT);
}
void BM_PackageWrite10000(benchmark::State& state)
{
    write_package(state, MANY_COUNT);
}
void BM_TarCreate10000(benchmark::State& state)
{
    tar_create(state, MANY_COUNT);
}

void BM_PackageExtractSmallFiles(benchmark::State& state)
{
    extract_package(state, "small.pkg", small_names(SMALL_COUNT, small_name));
}

void BM_TarExtractSmallFiles(benchmark::State& state)
{
    extract_tar(state, set_up(), root, "small.tar");
}

void BM_PackageExtractLargeFile(benchmark::State& state)
{
    extract_package(state, "large.pkg", {"big.dat"});
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

void BM_TarExtractLargeFile(benchmark::State& state)
{
    extract_tar(state, set_up(), root, "large.tar");
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

BENCHMARK(BM_PackageExtractSmallFiles)->Apply(wall_clock<5>);
BENCHMARK(BM_TarExtractSmallFiles)->Apply(wall_clock<5>);
BENCHMARK(BM_PackageExtractLargeFile)->Apply(wall_clock<5>);
BENCHMARK(BM_TarExtractLargeFile)->Apply(wall_clock<5>);
BENCHMARK(BM_PackageWrite1000)->Apply(wall_clock<5>);
BENCHMARK(BM_TarCreate1000)->Apply(wall_clock<5>);
BENCHMARK(BM_PackageWrite10000)->Apply(wall_clock<5>);
BENCHMARK(BM_TarCreate10000)->Apply(wall_clock<5>);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RATIO_REPORTER reporter;
    reporter.aggregate = "median";
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("1000 small files", "BM_PackageExtractSmallFiles", "package",
                         "BM_TarExtractSmallFiles", "tar", 1.5);
    reporter.print_ratio("one 100 MB file", "BM_PackageExtractLargeFile", "package",
                         "BM_TarExtractLargeFile", "tar", 1.2);
    reporter.print_ratio("writing 1,000 files", "BM_PackageWrite1000", "package",
                         "BM_TarCreate1000", "tar -cf", 2.0);
    reporter.print_ratio("writing 10,000 files", "BM_PackageWrite10000", "package",
                         "BM_TarCreate10000", "tar -cf", 2.0);
    const double small = reporter.seconds_of("BM_PackageWrite1000"),
                 many = reporter.seconds_of("BM_PackageWrite10000");
    if (small > 0 && many > 0)
        std::printf("cost of a file packed, 10,000 against 1,000 files: %.2f\n",
                    (many / MANY_COUNT) / (small / SMALL_COUNT));
    benchmark::Shutdown();
    if (!root.empty())
        remove_tree(root);
    FOLDER::remove_temp_folder();
    return 0;
}
