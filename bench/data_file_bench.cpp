// Data file throughput against plain stdio (and bare zlib for compressed files) moving the same
// bytes: 4-byte values one at a time, and 64 KiB blocks. The ratios are printed at the end.
#include "bench_ratio.h"
#include "data_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace {

const INT_S32 VALUE_COUNT = 4 * 1024 * 1024; // 16 MiB of 4-byte values
const INT_S32 BLOCK_SIZE = 64 * 1024;
const INT_S32 BLOCK_COUNT = 1024;   // 64 MiB of blocks
const INT_S32 GZ_BLOCK_COUNT = 256; // 16 MiB of compressed blocks

std::string root;
FOLDER folder;
std::vector<INT_U8> block;

std::string path(const char* name)
{
    return root + "/" + name;
}

void setup_once()
{
    if (!root.empty())
        return;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velk-data-bench-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        std::abort();
    root = tmpl;
    folder.set_from_path_string(root.c_str());
    block.resize(BLOCK_SIZE);
    // Text-like bytes, so that compression has work of the usual kind.
    unsigned state = 12345;
    for (INT_U8& b : block)
    {
        state = state * 1103515245u + 12345u;
        b = static_cast<INT_U8>('a' + (state >> 16) % 26);
    }
}

// ---- 4-byte values ----

void BM_DataFileWriteValues(benchmark::State& state)
{
    setup_once();
    for (auto _ : state)
    {
        DATA_FILE* file = folder.open_data_file("values.bin", FILE_MODE_WRITE, char(0), INT_U8(0));
        for (INT_S32 i = 0; i < VALUE_COUNT; ++i)
            *file << i;
        FOLDER::close(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * VALUE_COUNT * 4);
}

void BM_StdioWriteValues(benchmark::State& state)
{
    setup_once();
    for (auto _ : state)
    {
        FILE* file = std::fopen(path("values.raw").c_str(), "wb");
        for (INT_S32 i = 0; i < VALUE_COUNT; ++i)
            std::fwrite(&i, 4, 1, file);
        std::fclose(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * VALUE_COUNT * 4);
}

void BM_DataFileReadValues(benchmark::State& state)
{
    setup_once();
    INT_S64 sum = 0;
    for (auto _ : state)
    {
        DATA_FILE* file = folder.open_data_file("values.bin", FILE_MODE_READ, char(0), INT_U8(0));
        INT_S32 v;
        for (INT_S32 i = 0; i < VALUE_COUNT; ++i)
        {
            *file >> v;
            sum += v;
        }
        FOLDER::close(file);
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(INT_S64(state.iterations()) * VALUE_COUNT * 4);
}

void BM_StdioReadValues(benchmark::State& state)
{
    setup_once();
    INT_S64 sum = 0;
    for (auto _ : state)
    {
        FILE* file = std::fopen(path("values.raw").c_str(), "rb");
        INT_S32 v;
        for (INT_S32 i = 0; i < VALUE_COUNT; ++i)
        {
            if (std::fread(&v, 4, 1, file) == 1)
                sum += v;
        }
        std::fclose(file);
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(INT_S64(state.iterations()) * VALUE_COUNT * 4);
}

// ---- 64 KiB blocks ----

void BM_DataFileWriteBlocks(benchmark::State& state)
{
    setup_once();
    for (auto _ : state)
    {
        DATA_FILE* file = folder.open_data_file("blocks.bin", FILE_MODE_WRITE, char(0), INT_U8(0));
        for (INT_S32 i = 0; i < BLOCK_COUNT; ++i)
            file->write_data_block(block.data(), BLOCK_SIZE);
        FOLDER::close(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * BLOCK_COUNT * BLOCK_SIZE);
}

void BM_StdioWriteBlocks(benchmark::State& state)
{
    setup_once();
    for (auto _ : state)
    {
        FILE* file = std::fopen(path("blocks.raw").c_str(), "wb");
        for (INT_S32 i = 0; i < BLOCK_COUNT; ++i)
            std::fwrite(block.data(), 1, BLOCK_SIZE, file);
        std::fclose(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * BLOCK_COUNT * BLOCK_SIZE);
}

void BM_DataFileReadBlocks(benchmark::State& state)
{
    setup_once();
    std::vector<INT_U8> in(BLOCK_SIZE);
    for (auto _ : state)
    {
        DATA_FILE* file = folder.open_data_file("blocks.bin", FILE_MODE_READ, char(0), INT_U8(0));
        for (INT_S32 i = 0; i < BLOCK_COUNT; ++i)
            file->read_data_block(in.data(), BLOCK_SIZE);
        FOLDER::close(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * BLOCK_COUNT * BLOCK_SIZE);
}

void BM_StdioReadBlocks(benchmark::State& state)
{
    setup_once();
    std::vector<INT_U8> in(BLOCK_SIZE);
    for (auto _ : state)
    {
        FILE* file = std::fopen(path("blocks.raw").c_str(), "rb");
        for (INT_S32 i = 0; i < BLOCK_COUNT; ++i)
            benchmark::DoNotOptimize(std::fread(in.data(), 1, BLOCK_SIZE, file));
        std::fclose(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * BLOCK_COUNT * BLOCK_SIZE);
}

// ---- compressed blocks against bare zlib ----

void BM_DataFileWriteGzip(benchmark::State& state)
{
    setup_once();
    for (auto _ : state)
    {
        DATA_FILE* file = folder.open_data_file("blocks.gz", FILE_MODE_WRITE, char(0), INT_U8(1));
        for (INT_S32 i = 0; i < GZ_BLOCK_COUNT; ++i)
            file->write_data_block(block.data(), BLOCK_SIZE);
        FOLDER::close(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * GZ_BLOCK_COUNT * BLOCK_SIZE);
}

void BM_ZlibWriteGzip(benchmark::State& state)
{
    setup_once();
    for (auto _ : state)
    {
        gzFile file = gzopen(path("blocks.raw.gz").c_str(), "wb");
        for (INT_S32 i = 0; i < GZ_BLOCK_COUNT; ++i)
            gzwrite(file, block.data(), BLOCK_SIZE);
        gzclose(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * GZ_BLOCK_COUNT * BLOCK_SIZE);
}

void BM_DataFileReadGzip(benchmark::State& state)
{
    setup_once();
    std::vector<INT_U8> in(BLOCK_SIZE);
    for (auto _ : state)
    {
        // Opening finds the uncompressed length, which reads the stream once more.
        DATA_FILE* file = folder.open_data_file("blocks.gz", FILE_MODE_READ, char(0), INT_U8(1));
        for (INT_S32 i = 0; i < GZ_BLOCK_COUNT; ++i)
            file->read_data_block(in.data(), BLOCK_SIZE);
        FOLDER::close(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * GZ_BLOCK_COUNT * BLOCK_SIZE);
}

void BM_ZlibReadGzip(benchmark::State& state)
{
    setup_once();
    std::vector<INT_U8> in(BLOCK_SIZE);
    for (auto _ : state)
    {
        gzFile file = gzopen(path("blocks.raw.gz").c_str(), "rb");
        for (INT_S32 i = 0; i < GZ_BLOCK_COUNT; ++i)
            gzread(file, in.data(), BLOCK_SIZE);
        gzclose(file);
    }
    state.SetBytesProcessed(INT_S64(state.iterations()) * GZ_BLOCK_COUNT * BLOCK_SIZE);
}

// Writers first: the readers read what they wrote.
BENCHMARK(BM_DataFileWriteValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFileReadValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioReadValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFileWriteBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFileReadBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioReadBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFileWriteGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibWriteGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFileReadGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibReadGzip)->Unit(benchmark::kMillisecond);

void remove_files()
{
    for (const char* name :
         {"values.bin", "values.raw", "blocks.bin", "blocks.raw", "blocks.gz", "blocks.raw.gz"})
        std::remove(path(name).c_str());
    rmdir(root.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("write 4-byte values vs fwrite", "BM_DataFileWriteValues", "data file",
                         "BM_StdioWriteValues", "anchor");
    reporter.print_ratio("read 4-byte values vs fread", "BM_DataFileReadValues", "data file",
                         "BM_StdioReadValues", "anchor");
    reporter.print_ratio("write 64 KiB blocks vs fwrite", "BM_DataFileWriteBlocks", "data file",
                         "BM_StdioWriteBlocks", "anchor");
    reporter.print_ratio("read 64 KiB blocks vs fread", "BM_DataFileReadBlocks", "data file",
                         "BM_StdioReadBlocks", "anchor");
    reporter.print_ratio("write gzip vs bare zlib", "BM_DataFileWriteGzip", "data file",
                         "BM_ZlibWriteGzip", "anchor");
    reporter.print_ratio("read gzip vs bare zlib", "BM_DataFileReadGzip", "data file",
                         "BM_ZlibReadGzip", "anchor");
    benchmark::Shutdown();
    if (!root.empty())
        remove_files();
    FOLDER::remove_temp_folder();
    return 0;
}
