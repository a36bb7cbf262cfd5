// Image files and resampling: loading a 1024 x 768 PNG through IMAGE::load against bare libpng
// reading the same file with the same transformations, and resampling 1024 x 768 to 800 x 600
// by both paths against memcpy of the source pixels.
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_ratio.h"
#include "data_device.h"
#include "folder.h"
#include "image.h"

namespace {

const int WIDTH = 1024, HEIGHT = 768;

struct FIXTURE
{
    std::string dir;
    std::string file;
    IMAGE source;

    FIXTURE()
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velk_image_bench_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (mkdtemp(buffer.data()) == nullptr)
            abort();
        dir = buffer.data();
        file = dir + "/photo.png";

        // Smooth gradients with a little noise: compresses like a picture, not like a flat fill.
        source.reset(WIDTH, HEIGHT);
        unsigned seed = 12345;
        for (int y = 0; y < HEIGHT; y++)
            for (int x = 0; x < WIDTH; x++)
            {
                seed = seed * 1103515245u + 12345u;
                const INT_U32 noise = (seed >> 16) & 7;
                source.pixels[y * source.pitch + x] =
                    0xFF000000u | ((x * 255 / WIDTH + noise) & 0xFF) << 16 |
                    ((y * 255 / HEIGHT + noise) & 0xFF) << 8 | (((x + y) / 8 + noise) & 0xFF);
            }
        MEMORY_DATA_DEVICE device;
        if (!source.save_png(&device))
            abort();
        FILE* out = fopen(file.c_str(), "wb");
        if (out == nullptr)
            abort();
        fwrite(device.get_data(), 1, (size_t)device.get_length(), out);
        fclose(out);
    }

    ~FIXTURE()
    {
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
};

FIXTURE& fixture()
{
    static FIXTURE f;
    return f;
}

void BM_libpng_load(benchmark::State& state)
{
    FIXTURE& f = fixture();
    std::vector<INT_U32> pixels((size_t)WIDTH * HEIGHT);
    std::vector<png_bytep> rows(HEIGHT);
    for (int y = 0; y < HEIGHT; y++)
        rows[y] = reinterpret_cast<png_bytep>(&pixels[(size_t)y * WIDTH]);
    for (auto _ : state)
    {
        FILE* in = fopen(f.file.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)))
            abort();
        png_init_io(png, in);
        png_read_info(png, info);
        png_set_strip_16(png);
        png_set_packing(png);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(in);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_image_load_png(benchmark::State& state)
{
    FIXTURE& f = fixture();
    FOLDER folder;
    if (!folder.set_from_path_string(f.dir.c_str()))
        abort();
    IMAGE image;
    for (auto _ : state)
    {
        if (!image.load(folder, "photo.png", -1, -1))
            abort();
        benchmark::DoNotOptimize(image.pixels);
    }
}

void BM_memcpy(benchmark::State& state)
{
    FIXTURE& f = fixture();
    std::vector<COLOUR> copy((size_t)WIDTH * HEIGHT);
    for (auto _ : state)
    {
        memcpy(static_cast<void*>(copy.data()), f.source.pixels, copy.size() * sizeof(COLOUR));
        benchmark::DoNotOptimize(copy.data());
    }
}

void resize_benchmark(benchmark::State& state, INT_U8 filtered)
{
    FIXTURE& f = fixture();
    IMAGE image;
    for (auto _ : state)
    {
        state.PauseTiming();
        image = f.source;
        state.ResumeTiming();
        image.resize(800, 600, filtered);
        benchmark::DoNotOptimize(image.pixels);
    }
}

void BM_resize_quick(benchmark::State& state)
{
    resize_benchmark(state, 0);
}

void BM_resize_filtered(benchmark::State& state)
{
    resize_benchmark(state, 1);
}

BENCHMARK(BM_libpng_load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_image_load_png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_resize_quick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_resize_filtered)->Unit(benchmark::kMillisecond);

void print_ratio(RATIO_REPORTER& reporter, const char* name, const char* anchor)
{
    const double ratio = reporter.ratio(name, anchor);
    if (ratio >= 0)
        printf("  %-22s %.2fx %s\n", name, ratio, anchor);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\nRatios (%d x %d):\n", WIDTH, HEIGHT);
    print_ratio(reporter, "BM_image_load_png", "BM_libpng_load");
    print_ratio(reporter, "BM_resize_quick", "BM_memcpy");
    print_ratio(reporter, "BM_resize_filtered", "BM_memcpy");
    benchmark::Shutdown();
    return 0;
}
