// The install engine against GNU tar extracting the same files (10,000 small files, one 200 MB
// file), and unpacking an appended payload against bare zlib inflating the same chunks.
#include "../installer/database.cpp"
#include "../installer/database_record.cpp"
#include "../installer/installer_state.cpp"
#include "../installer/install_engine.cpp"
#include "../installer/install_log.cpp"
#include "../installer/payload.cpp"
#include "../tests/support/package_builder.cpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int SMALL_COUNT = 10000;
constexpr size_t LARGE_SIZE = 200u * 1024u * 1024u;

std::string root;

bool write_bytes(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Bytes that compress about as well as a program's files: runs of noise and of repeated text.
std::string pattern(size_t size, unsigned seed)
{
    std::string bytes(size, 0);
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        if ((i / 512) % 2 == 0) {
            state = state * 1103515245u + 12345u;
            bytes[i] = char(state >> 16);
        } else {
            bytes[i] = "installer payload text "[i % 23];
        }
    }
    return bytes;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void remove_tree(const std::string& path)
{
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void fresh_folder(const std::string& path)
{
    remove_tree(path);
    mkdir(path.c_str(), 0700);
}

// Runs tar with the arguments, without a shell; true when it exits with 0.
bool run_tar(const std::vector<std::string>& arguments)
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

std::string small_name(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "file%05d.dat", i);
    return name;
}

FOLDER folder_at(const std::string& path)
{
    FOLDER folder;
    folder.set_from_path_string(path.c_str());
    return folder;
}

// A model whose one installation lists the given files, each packed under its own name.
std::unique_ptr<DATABASE> make_model(const std::vector<std::string>& names)
{
    PACKAGE_BUILDER builder;
    PACKAGE_BUILDER::INSTALLATION_SPEC& installation = builder.add_installation("Main", "$ROOT0");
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
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velk-install-bench-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        return false;
    root = tmpl;
    mkdir((root + "/small").c_str(), 0700);
    mkdir((root + "/large").c_str(), 0700);
    for (int i = 0; i < SMALL_COUNT; ++i)
        if (!write_bytes(root + "/small/" + small_name(i),
                         pattern(100 + size_t(i * 37) % 4000, unsigned(i))))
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

    if (!write_bytes(root + "/setup", "\x7f" "ELF stand-in for the installer"))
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
    if (!set_up()) {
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
    for (auto _ : state) {
        state.PauseTiming();
        fresh_folder(out);
        INSTALL_ENGINE engine;
        model->state = INSTALLER_STATE_INSTALLING;
        state.ResumeTiming();
        do {
            engine.monitor(*model, nullptr);
        } while (!engine.halted && engine.current_step != engine.total_steps + 2);
        if (engine.halted || engine.error_count) {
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

void BM_EngineInstallSmallFiles(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < SMALL_COUNT; ++i)
        names.push_back(small_name(i));
    install(state, "small.pkg", names);
}

void BM_TarExtractSmallFiles(benchmark::State& state) { extract_tar(state, "small.tar"); }

void BM_EngineInstallLargeFile(benchmark::State& state)
{
    install(state, "large.pkg", {"big.dat"});
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

void BM_TarExtractLargeFile(benchmark::State& state)
{
    extract_tar(state, "large.tar");
    state.SetBytesProcessed(INT_S64(state.iterations()) * INT_S64(LARGE_SIZE));
}

// The payload of setup-full unpacked by the installer's reader into a file.
void BM_PayloadUnpack(benchmark::State& state)
{
    if (!set_up()) {
        state.SkipWithError("set-up failed");
        return;
    }
    FOLDER top = folder_at(root);
    for (auto _ : state) {
        DATA_FILE* in = top.open_data_file("setup-full", FILE_MODE_READ, 1);
        DATA_FILE* out = top.open_data_file("unpacked.pkg", FILE_MODE_WRITE, 0);
        PAYLOAD_HEADER header;
        PAYLOAD_RESULT result = in && out ? unpack_payload(*in, *out, header) : PAYLOAD_NO_MEMORY;
        if (in)
            FOLDER::close(in);
        if (out)
            FOLDER::close(out);
        if (result != PAYLOAD_OK) {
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
    if (!set_up()) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        FILE* in = std::fopen((root + "/setup-full").c_str(), "rb");
        FILE* out = std::fopen((root + "/inflated.pkg").c_str(), "wb");
        if (!in || !out) {
            state.SkipWithError("cannot open");
            return;
        }
        unsigned char trailer[16];
        std::fseek(in, -16, SEEK_END);
        long end = std::ftell(in);
        if (std::fread(trailer, 1, 16, in) != 16) {
            state.SkipWithError("cannot read");
            return;
        }
        long start = long(be32(trailer + 12));
        unsigned char head[6];
        std::fseek(in, start, SEEK_SET);
        if (std::fread(head, 1, 6, in) != 6) {
            state.SkipWithError("cannot read");
            return;
        }
        uLong chunk_size = be32(head + 1);
        std::vector<unsigned char> packed(chunk_size), plain(chunk_size + chunk_size / 5);
        std::fputc(0, out);
        long pos = start + 6;
        while (pos < end) {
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

BENCHMARK(BM_EngineInstallSmallFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_TarExtractSmallFiles)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineInstallLargeFile)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_TarExtractLargeFile)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PayloadUnpack)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ZlibInflateChunks)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()
    ->Repetitions(3)->ReportAggregatesOnly(true);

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
                 const char* anchor_name, double target)
{
    auto a = reporter.seconds.find(ours), b = reporter.seconds.find(anchor);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) {
        std::printf("%s: no ratio (a run failed)\n", what);
        return;
    }
    double ratio = a->second / b->second;
    std::printf("%s: installer %.2f ms, %s %.2f ms, ratio %.2f", what, a->second * 1e3,
                anchor_name, b->second * 1e3, ratio);
    if (target > 0)
        std::printf(" (target %.1f) %s", target, ratio <= target ? "within target" : "ABOVE TARGET");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_ratio(reporter, "10,000 small files", "BM_EngineInstallSmallFiles",
                "BM_TarExtractSmallFiles", "tar -xf", 2.0);
    print_ratio(reporter, "one 200 MB file", "BM_EngineInstallLargeFile", "BM_TarExtractLargeFile",
                "tar -xf", 1.2);
    print_ratio(reporter, "payload of 200 MB", "BM_PayloadUnpack", "BM_ZlibInflateChunks",
                "zlib", 0);
    benchmark::Shutdown();
    if (!root.empty())
        remove_tree(root);
    return 0;
}
