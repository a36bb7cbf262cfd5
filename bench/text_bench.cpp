// Drawing a 60-character line of text from cached glyphs against FreeType
// rendering the same 60 glyphs directly; the ratio is printed at the end.
#include "bench_ratio.h"
#include "folder.h"
#include "font.h"
#include "image.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Exactly 60 characters, all plain ASCII, so one byte is one glyph; the printed text states this
// length.
const char* const line60 = "The quick brown fox jumps over the lazy dog, 0123456789 ABCD";
const INT_S16 size = 22;

// The image is made once and the line is drawn over itself on each pass, so neither allocation nor
// clearing is timed.
void BM_TextLineCachedGlyphs(benchmark::State& state)
{
    IMAGE image;
    image.reset(1000, 40);
    for (auto _ : state)
    {
        image.process_and_render_string(2, 4, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10,
                                        size, size, line60, 0);
        benchmark::DoNotOptimize(image.pixels);
    }
}

// Two sizes drawn in turn, as two labels on one page would be: each keeps its glyphs.
void BM_TextLineTwoSizes(benchmark::State& state)
{
    IMAGE image;
    // Twice the height of the single-line image, because the second line is drawn at y 40.
    image.reset(1000, 80);
    for (auto _ : state)
    {
        image.process_and_render_string(2, 4, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10,
                                        size, size, line60, 0);
        image.process_and_render_string(2, 40, COLOUR_WHITE, COLOUR_INVISIBLE, COLOUR_INVISIBLE, 10,
                                        16, 16, line60, 0);
        benchmark::DoNotOptimize(image.pixels);
    }
}

// Opening the library and the face happens before the loop, so only loading and rendering glyphs
// is timed. Each failure path releases what was already opened before it returns.
void BM_FreeTypeRenderGlyphs(benchmark::State& state)
{
    FT_Library library;
    FT_Face face;
    FOLDER fonts("$FONTDATA");
    if (FT_Init_FreeType(&library) != 0)
    {
        state.SkipWithError("FreeType did not start");
        return;
    }
    if (FT_New_Face(library, fonts.get_platform_specfic_full_path("BabelSans.ttf"), 0, &face) != 0)
    {
        FT_Done_FreeType(library);
        state.SkipWithError("no default font in $FONTDATA");
        return;
    }
    FT_Set_Pixel_Sizes(face, size - 1, size - 1);
    const size_t n = strlen(line60);
    for (auto _ : state)
    {
        for (size_t k = 0; k < n; k++)
        {
            // FT_LOAD_RENDER makes the call rasterise the glyph as well as load it. The bitmap
            // lives in the face's single glyph slot and is replaced by the next character, so
            // every glyph is rendered anew on each pass.
            FT_Load_Char(face, (unsigned char)line60[k], FT_LOAD_RENDER);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(BM_TextLineCachedGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLineTwoSizes)->Unit(benchmark::kMicrosecond);
// The unit affects only how the table is displayed; main works from seconds and converts to
// microseconds itself.
BENCHMARK(BM_FreeTypeRenderGlyphs)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    IMAGE::startup_font_system();
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Only the single-size benchmark is compared, as it draws the same 60 characters; the two-size
    // run appears in the table alone.
    const double ratio = reporter.ratio("BM_TextLineCachedGlyphs", "BM_FreeTypeRenderGlyphs");
    if (ratio < 0)
        std::printf("60-character line: no ratio (a run failed)\n");
    else
        std::printf(
            "60-character line: drawn from cached glyphs %.2f us, FreeType rendering %.2f us, "
            "ratio %.3f\n",
            reporter.seconds["BM_TextLineCachedGlyphs"] * 1e6,
            reporter.seconds["BM_FreeTypeRenderGlyphs"] * 1e6, ratio);
    benchmark::Shutdown();
    IMAGE::shutdown_font_system();
    return 0;
}
