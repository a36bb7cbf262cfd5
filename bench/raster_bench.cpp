// Raster speed over a full 800 x 600 window: SOLID blit, BLEND blit of skin-like art and a blended
// fill, each printed as a ratio to memcpy of the same bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "image.h"
#include "os_services.h"
#include "window.h"

namespace {

const int WIDTH = 800, HEIGHT = 600;

// Skin art: rounded panels and buttons that are opaque inside, clear outside, with a one-pixel
// anti-aliased rim, the way widget skins are drawn.
void make_skin_art(IMAGE& art)
{
    art.reset(WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++)
        {
            // Tiles of 100 x 60 each holding a rounded rectangle of 84 x 44 with radius 12.
            const int tx = x % 100 - 50, ty = y % 60 - 30;
            const double hx = 42 - 12, hy = 22 - 12;
            const double qx = std::fmax(std::fabs(tx + 0.5) - hx, 0.0);
            const double qy = std::fmax(std::fabs(ty + 0.5) - hy, 0.0);
            const double edge = 12.0 - std::sqrt(qx * qx + qy * qy);
            int alpha = (int)std::lround(std::fmin(std::fmax(edge, 0.0), 1.0) * 255);
            const INT_U32 rgb = 0x204060u + (INT_U32)((x * 3) & 0x3F) * 0x010101u;
            art.pixels[y * art.pitch + x] = ((INT_U32)alpha << 24) | rgb;
        }
}

struct FIXTURE
{
    IMAGE art, solid_src, dst;
    std::vector<INT_U8> from, to;
    FIXTURE()
    {
        make_skin_art(art);
        solid_src.reset(WIDTH, HEIGHT);
        solid_src.clear(0xFF336699u, 1);
        dst.reset(WIDTH, HEIGHT);
        dst.clear(0xFF808080u, 1);
        from.assign((size_t)WIDTH * HEIGHT * 4, 0x5A);
        to.assign((size_t)WIDTH * HEIGHT * 4, 0);
    }
};

FIXTURE& fixture()
{
    static FIXTURE f;
    return f;
}

void BM_memcpy(benchmark::State& state)
{
    FIXTURE& f = fixture();
    for (auto _ : state)
    {
        memcpy(f.to.data(), f.from.data(), f.to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (INT_S64)f.to.size());
}

void BM_solid_blit(benchmark::State& state)
{
    FIXTURE& f = fixture();
    for (auto _ : state)
    {
        f.dst.copy(&f.solid_src, 0, 0, 0, 0, WIDTH, HEIGHT, IMAGE_COPY_SOLID);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (INT_S64)f.to.size());
}

void BM_blend_blit_skin_art(benchmark::State& state)
{
    FIXTURE& f = fixture();
    for (auto _ : state)
    {
        f.dst.copy(&f.art, 0, 0, 0, 0, WIDTH, HEIGHT, IMAGE_COPY_BLEND);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (INT_S64)f.to.size());
}

void BM_blended_fill(benchmark::State& state)
{
    FIXTURE& f = fixture();
    for (auto _ : state)
    {
        f.dst.fill_rect(0, 0, WIDTH - 1, HEIGHT - 1, 0x80204060u, 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (INT_S64)f.to.size());
}

// One presentation of a 100 x 20 dirty rectangle of the window's back buffer: the cost a
// blinking caret or a ticking progress text adds to a frame.
void BM_blit_to_window_100x20(benchmark::State& state)
{
    if (!open_window("bench", WIDTH, HEIGHT, 0, 0))
    {
        state.SkipWithError("no window");
        return;
    }
    IMAGE* back = get_back_buffer(0);
    for (auto _ : state)
    {
        back->fill_rect(10, 10, 109, 29, 0xFF336699u, 1);
        blit_to_window(0);
    }
    close_window(0);
}

BENCHMARK(BM_memcpy);
BENCHMARK(BM_solid_blit);
BENCHMARK(BM_blend_blit_skin_art);
BENCHMARK(BM_blended_fill);
BENCHMARK(BM_blit_to_window_100x20);

} // namespace

int main(int argc, char** argv)
{
    // Without a display the window is SDL's dummy one, which still measures the copy.
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    set_popups_to_console(1);
    benchmark::Initialize(&argc, argv);
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.seconds.count("BM_memcpy") && reporter.seconds["BM_memcpy"] > 0)
    {
        printf("\nRatios to memcpy of the same %d x %d x 4 bytes:\n", WIDTH, HEIGHT);
        for (const auto& entry : reporter.seconds)
            if (entry.first != "BM_memcpy" && entry.first != "BM_blit_to_window_100x20")
                printf("  %-26s %.2fx\n", entry.first.c_str(),
                       reporter.ratio(entry.first, "BM_memcpy"));
    }
    benchmark::Shutdown();
    return 0;
}
