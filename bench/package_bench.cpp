// Extracting packages against GNU tar extracting the same content: 1,000 small files and one
// 100 MB file. Each extraction goes into a fresh empty folder. Writing an installer package of
// 1,000 and of 20,000 small files (100-4,100 bytes, 100 to a folder) with the package builder as
// its users run it (add_tree, then write) against `tar -cf` of the same tree: the cost of a file
// must not grow with the files already packed. The ratios are printed at the end, with the load
// average.
#include "bench_ratio.h"
#include "bench_start_up.h"
#include "bench_tar.h"
#include "package.h"
#include "package_builder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace bench_tar;

namespace {

// The trees and the count check in write_package both rest on these values. At 100 files to a
// folder, SMALL_COUNT fills d000 to d009 and MANY_COUNT fills d000 to d199.
const int SMALL_COUNT = 1000;
const int MANY_COUNT = 20000;
const int FILES_PER_FOLDER = 100;
const size_t LARGE_SIZE = 100u * 1024 * 1024;

std::string root;

// A linear congruential generator in wrapping unsigned arithmetic, so the same size and seed give
// the same bytes in every run. Each byte is taken from bits 16 to 23 of the state, because the
// lowest bits of such a generator repeat after very few steps.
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

// Pads to at least four digits: 7 gives file0007.dat and 19999 gives file19999.dat. The buffer has
// room for the longest int.
std::string small_name(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "file%04d.dat", i);
    return name;
}

// Source files, the two packages and the two tar archives, made once.
bool set_up()
{
    // Three states: 0 is not tried yet, 1 is ready and -1 is failed. A failed set-up is not tried
    // again; later benchmarks get false at once.
    static int done = 0;
    if (done)
        return done > 0;
    // Marked as failed before the work starts, so that the early return below leaves the failure
    // on record.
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
        // Emptying the output folder is kept off the clock. The package is constructed after the
        // timer resumes and destroyed at the end of each pass, so opening and closing it are part
        // of the measured time.
        state.PauseTiming();
        fresh_folder(out);
        FOLDER target = folder_at(out);
        state.ResumeTiming();
        // As the installer opens its package: preloaded and read-only.
        PACKAGE package(top, package_name, 0, 0, 1, 1);
        for (const std::string& name : names)
            if (!package.extract_file(target, name.c_str(), nullptr, nullptr, nullptr))
            {
                // The error marks the run as failed, so a partial extraction does not yield a
                // time; the benchmark library allows leaving the loop early after this call.
                state.SkipWithError("extraction failed");
                return;
            }
    }
}

// "tree-N" holds N small files, FILES_PER_FOLDER to a folder, for N of SMALL_COUNT and MANY_COUNT.
std::string tree_name(int count)
{
    // The folder made by set_up_trees, the path given to add_tree and the argument given to tar
    // all come from here, so they name the same tree.
    return "tree-" + std::to_string(count);
}

// Keeps the same three-state flag as set_up, which must succeed first because it provides the root
// folder the trees are made in.
bool set_up_trees()
{
    static int done = 0;
    if (done)
        return done > 0;
    done = -1;
    if (!set_up())
        return false;
    for (int count : {SMALL_COUNT, MANY_COUNT})
    {
        const std::string tree = root + "/" + tree_name(count);
        mkdir(tree.c_str(), 0700);
        for (int i = 0; i < count; ++i)
        {
            char folder[16];
            std::snprintf(folder, sizeof folder, "/d%03d", i / FILES_PER_FOLDER);
            // The first file of each hundred makes its folder before anything is written there:
            // file 200 makes d002, and files 201 to 299 reuse it.
            if (i % FILES_PER_FOLDER == 0)
                mkdir((tree + folder).c_str(), 0700);
            // Sizes run from 100 to 4,099 bytes and are the same in every run: file 0 has 100
            // bytes, file 108 has 100 + 3996 = 4096, and file 109 wraps round to 100 + 33 = 133.
            // The file number is also the seed, so contents differ from file to file.
            if (!write_bytes(tree + folder + "/" + small_name(i),
                             pattern(100 + size_t(i * 37) % 4000, unsigned(i))))
                return false;
        }
    }
    done = 1;
    return true;
}

// The package builder as a user runs it: the tree taken with add_tree, then written.
void write_package(benchmark::State& state, int count)
{
    if (!set_up_trees())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    FOLDER top = folder_at(root);
    for (auto _ : state)
    {
        // Removing the previous package is not timed, and every pass then writes to a name that
        // does not exist yet.
        state.PauseTiming();
        ::remove((root + "/written.pkg").c_str());
        state.ResumeTiming();
        // A new builder for each pass, so no files carry over from the pass before. Taking in the
        // tree, writing the package and destroying the builder are all timed.
        PACKAGE_BUILDER builder;
        builder.add_language("English");
        PACKAGE_BUILDER::INSTALLATION_ENTRY& installation =
            builder.add_installation("Full", "$USERDATA");
        std::vector<PACKAGE_BUILDER::TREE_NOTE> notes;
        // The count check keeps an incomplete tree from being timed as a full one; the steps stop
        // at the first that fails, so write runs only on a complete installation.
        if (!builder.add_tree(installation, root + "/" + tree_name(count), "", notes) ||
            int(installation.files.size()) != count || !builder.write(top, "written.pkg"))
        {
            state.SkipWithError("packing failed");
            return;
        }
    }
}

void tar_create(benchmark::State& state, int count)
{
    if (!set_up_trees())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    // With -C the tree is named relative to root, so the archive holds paths such as
    // tree-1000/d000/file0000.dat. Each pass overwrites the archive of the one before.
    for (auto _ : state)
        if (!run_tar({"-cf", root + "/written.tar", "-C", root, tree_name(count)}))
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
void BM_PackageWrite20000(benchmark::State& state)
{
    write_package(state, MANY_COUNT);
}
void BM_TarCreate20000(benchmark::State& state)
{
    tar_create(state, MANY_COUNT);
}

void BM_PackageExtractSmallFiles(benchmark::State& state)
{
    // The list of names is built before extract_package starts its loop, so making it costs no
    // measured time.
    extract_package(state, "small.pkg", small_names(SMALL_COUNT, small_name));
}

void BM_TarExtractSmallFiles(benchmark::State& state)
{
    extract_tar(state, set_up(), root, "small.tar");
}

void BM_PackageExtractLargeFile(benchmark::State& state)
{
    extract_package(state, "large.pkg", {"big.dat"});
    // Widened before multiplying: at 104,857,600 bytes a pass, 21 passes already exceed a signed
    // 32-bit integer.
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

void BM_TarExtractLargeFile(benchmark::State& state)
{
    extract_tar(state, set_up(), root, "large.tar");
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

// The function names registered here are the keys by which main looks up the results, so a renamed
// benchmark must be renamed there too.
BENCHMARK(BM_PackageExtractSmallFiles)->Apply(wall_clock<5>);
BENCHMARK(BM_TarExtractSmallFiles)->Apply(wall_clock<5>);
BENCHMARK(BM_PackageExtractLargeFile)->Apply(wall_clock<5>);
BENCHMARK(BM_TarExtractLargeFile)->Apply(wall_clock<5>);
BENCHMARK(BM_PackageWrite1000)->Apply(wall_clock<5>);
BENCHMARK(BM_TarCreate1000)->Apply(wall_clock<5>);
BENCHMARK(BM_PackageWrite20000)->Apply(wall_clock<5>);
BENCHMARK(BM_TarCreate20000)->Apply(wall_clock<5>);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Read before the runs and again after them, so a reader can tell whether other work on the
    // machine may have disturbed the times.
    const std::string load_before = bench_start_up::load_average();
    RATIO_REPORTER reporter;
    reporter.aggregate = "median";
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("load average %s before, %s after\n", load_before.c_str(),
                bench_start_up::load_average().c_str());
    reporter.print_ratio("1000 small files", "BM_PackageExtractSmallFiles", "package",
                         "BM_TarExtractSmallFiles", "tar", 1.5);
    reporter.print_ratio("one 100 MB file", "BM_PackageExtractLargeFile", "package",
                         "BM_TarExtractLargeFile", "tar", 1.2);
    reporter.print_ratio("the package builder, 1,000 files", "BM_PackageWrite1000", "builder",
                         "BM_TarCreate1000", "tar -cf", 2.0);
    reporter.print_ratio("the package builder, 20,000 files", "BM_PackageWrite20000", "builder",
                         "BM_TarCreate20000", "tar -cf", 2.0);
    const double small = reporter.seconds_of("BM_PackageWrite1000"),
                 many = reporter.seconds_of("BM_PackageWrite20000");
    // Both times must be positive, as the smaller run is the divisor. For example, 0.05 s for
    // 1,000 files is 50 us a file and 1.1 s for 20,000 is 55 us, a ratio of 1.10.
    if (small > 0 && many > 0)
        std::printf("the builder's time a file: %.1f us at 1,000 files, %.1f us at 20,000; "
                    "ratio %.2f (target 1.2)\n",
                    small / SMALL_COUNT * 1e6, many / MANY_COUNT * 1e6,
                    (many / MANY_COUNT) / (small / SMALL_COUNT));
    benchmark::Shutdown();
    // root stays empty when no benchmark ran its set-up, for instance under a filter that selects
    // none, and then there is no tree to remove.
    if (!root.empty())
        remove_tree(root);
    FOLDER::remove_temp_folder();
    return 0;
}
