// The install engine against GNU tar extracting the same files (10,000 small files, one 200 MB
// file), and unpacking an appended payload against bare zlib inflating the same chunks.
#include "install_engine.h"
#include "package_builder.h"
#include "payload.h"

#include "bench_ratio.h"
#include "bench_tar.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace bench_tar;

namespace {

constexpr int SMALL_COUNT = 10000;
constexpr size_t LARGE_SIZE = 200u * 1024u * 1024u;

std::string root;

// Bytes that compress about as well as a program's files: runs of noise and of repeated text.
std::string pattern(size_t size, unsigned seed)
{
    std::string bytes(size, 0);
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        if ((i / 512) % 2 == 0)
        {
            state = state * 1103515245u + 12345u;
            bytes[i] = char(state >> 16);
        }
        else
        {
            bytes[i] = "installer payload text "[i % 23];
        }
    }
    return bytes;
}

std::string small_name(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "file%05d.dat", i);
    return name;
}

// A model whose one installation lists the given files, each packed under its own name.
std::unique_ptr<DATABASE> make_model(const std::vector<std::string>& names)
{
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_ENTRY& installation = builder.add_installation("Main", "$ROOT0");
    installation.allow_system_paths = 0;
    for (const std::string& name : names)
        builder.add_file(installation, "", name, "").packed_name = name;
    builder.add_language("English");
    std::unique_ptr<DATABASE> model(new DATABASE);
    builder.fill(*model);
    return model;
}

// Source files, the packages, the tar archives and the payload, made once.
bool set_up()
{
    static int done = 0;
    if (done)
        return done > 0;
    done = -1;
    if (!make_small_and_large(root, "velk-install-bench", SMALL_COUNT, small_name, pattern,
                              LARGE_SIZE))
        return false;
    FOLDER top = folder_at(root);
    if (!write_bytes(root + "/setup", "\x7f"
                                      "ELF stand-in for the installer"))
        return false;
    PAYLOAD_HEADER header;
    if (!append_payload_to_executable(top, "setup", top, "large.pkg", top, "setup-full", header))
        return false;
    done = 1;
    return true;
}

// Installs every file of a package through the engine, one step per frame, as the wizard does.
void install(benchmark::State& state, const char* package_name,
             const std::vector<std::string>& names)
{
    if (!set_up())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    std::string out = root + "/out";
    std::unique_ptr<DATABASE> model = make_model(names);
    FOLDER top = folder_at(root);
    model->data_folder = top;
    // As the installer opens its package: preloaded and read-only.
    model->package = new PACKAGE(top, package_name, 0, 0, 1, 1);
    std::snprintf(model->install_location, DATABASE_PATH_SZ, "$ROOT0%s", out.c_str());
    for (auto _ : state)
    {
        state.PauseTiming();
        fresh_folder(out);
        INSTALL_ENGINE engine;
        model->state = INSTALLER_STATE_INSTALLING;
        state.ResumeTiming();
        do
        {
            engine.monitor(*model, nullptr);
        } while (!engine.halted && engine.current_step != engine.total_steps + 2);
        if (engine.halted || engine.error_count)
        {
            state.SkipWithError("installation failed");
            return;
        }
        state.PauseTiming();
        model->state = INSTALLER_STATE_FINISH;
        engine.monitor(*model, nullptr);
        state.ResumeTiming();
    }
    model->finish();
}

void BM_EngineInstallSmallFiles(benchmark::State& state)
{
    install(state, "small.pkg", small_names(SMALL_COUNT, small_name));
}

void BM_TarExtractSmallFiles(benchmark::State& state)
{
    extract_tar(state, set_up(), root, "small.tar");
}

void BM_EngineInstallLargeFile(benchmark::State& state)
{
    install(state, "large.pkg", {"big.dat"});
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

void BM_TarExtractLargeFile(benchmark::State& state)
{
    extract_tar(state, set_up(), root, "large.tar");
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

// The payload of setup-full unpacked by the installer's reader into a file.
void BM_PayloadUnpack(benchmark::State& state)
{
    if (!set_up())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    FOLDER top = folder_at(root);
    for (auto _ : state)
    {
        DATA_FILE* in = top.open_data_file("setup-full", FILE_MODE_READ, 1);
        DATA_FILE* out = top.open_data_file("unpacked.pkg", FILE_MODE_WRITE, 0);
        PAYLOAD_HEADER header;
        PAYLOAD_RESULT result = in && out ? unpack_payload(*in, *out, header) : PAYLOAD_NO_MEMORY;
        if (in)
            FOLDER::close(in);
        if (out)
            FOLDER::close(out);
        if (result != PAYLOAD_OK)
        {
            state.SkipWithError("unpacking failed");
            return;
        }
    }
}

INT_U32 be32(const unsigned char* bytes)
{
    return (INT_U32(bytes[0]) << 24) | (INT_U32(bytes[1]) << 16) | (INT_U32(bytes[2]) << 8) |
           bytes[3];
}

// The same chunks read with stdio, inflated by zlib's uncompress and written with stdio.
void BM_ZlibInflateChunks(benchmark::State& state)
{
    if (!set_up())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state)
    {
        FILE* in = std::fopen((root + "/setup-full").c_str(), "rb");
        FILE* out = std::fopen((root + "/inflated.pkg").c_str(), "wb");
        if (!in || !out)
        {
            state.SkipWithError("cannot open");
            return;
        }
        unsigned char trailer[16];
        std::fseek(in, -16, SEEK_END);
        long end = std::ftell(in);
        if (std::fread(trailer, 1, 16, in) != 16)
        {
            state.SkipWithError("cannot read");
            return;
        }
        long start = long(be32(trailer + 12));
        unsigned char head[6];
        std::fseek(in, start, SEEK_SET);
        if (std::fread(head, 1, 6, in) != 6)
        {
            state.SkipWithError("cannot read");
            return;
        }
        uLong chunk_size = be32(head + 1);
        std::vector<unsigned char> packed(chunk_size), plain(chunk_size + chunk_size / 5);
        std::fputc(0, out);
        long pos = start + 6;
        while (pos < end)
        {
            unsigned char length_bytes[4];
            if (std::fread(length_bytes, 1, 4, in) != 4)
                break;
            uLong length = be32(length_bytes);
            if (std::fread(packed.data(), 1, length, in) != length)
                break;
            uLongf made = plain.size();
            uncompress(plain.data(), &made, packed.data(), length);
            std::fwrite(plain.data(), 1, made, out);
            pos += 4 + long(length);
        }
        std::fclose(in);
        std::fclose(out);
    }
}

BENCHMARK(BM_EngineInstallSmallFiles)->Apply(wall_clock<3>);
BENCHMARK(BM_TarExtractSmallFiles)->Apply(wall_clock<3>);
BENCHMARK(BM_EngineInstallLargeFile)->Apply(wall_clock<3>);
BENCHMARK(BM_TarExtractLargeFile)->Apply(wall_clock<3>);
// The unpacking inflates on several threads where the machine has the processors: its CPU
// column counts them all.
BENCHMARK(BM_PayloadUnpack)->Apply(wall_clock<3>)->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibInflateChunks)->Apply(wall_clock<3>)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RATIO_REPORTER reporter;
    reporter.aggregate = "median";
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("10,000 small files", "BM_EngineInstallSmallFiles", "installer",
                         "BM_TarExtractSmallFiles", "tar -xf", 2.0);
    reporter.print_ratio("one 200 MB file", "BM_EngineInstallLargeFile", "installer",
                         "BM_TarExtractLargeFile", "tar -xf", 1.2);
    reporter.print_ratio("payload of 200 MB", "BM_PayloadUnpack", "installer",
                         "BM_ZlibInflateChunks", "zlib");
    benchmark::Shutdown();
    if (!root.empty())
        remove_tree(root);
    return 0;
}
