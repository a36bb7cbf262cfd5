// Loading a page layout of 2,000 widget records against reading the same file's bytes with stdio.
// The ratio is printed at the end.
#include "bench_ratio.h"
#include "wm_page_tool_manager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// 20 pages of 100 objects make the 2,000 records that the printed title names.
const int PAGE_COUNT = 20;
const int OBJECTS_PER_PAGE = 100;

// Also the flag that set-up has run: setup_once returns at once when it is not empty, and main
// removes the folder only then.
std::string root;
FOLDER folder;
WM_PAGE_TOOL_MANAGER* manager = nullptr;

// Builds the layout in memory and saves it as bench.lay, which both benchmarks then read. Any
// failure aborts, so code after this call can count on the file and on manager.
void setup_once()
{
    if (!root.empty())
        return;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velk-layout-bench-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer; tmpl then holds the real path.
    if (!mkdtemp(&tmpl[0]))
        std::abort();
    root = tmpl;
    folder.set_from_path_string(root.c_str());
    WM_STYLE_SET::cache_ibox_data = 0;
    manager = new WM_PAGE_TOOL_MANAGER();
    WM_PTM_APP_INFO& app = manager->app_info;
    app.set_name("Bench");
    // Eight sets, to match the o % 8 that picks a style for each object below.
    for (int i = 0; i < 8; i++)
        app.create_new_style_set();
    for (int i = 0; i < 8; i++)
        app.create_new_colour();
    app.create_new_area();
    WM_PTM_AREA_INFO& area = app.areas[0];
    for (int p = 0; p < PAGE_COUNT; p++)
    {
        area.create_new_page();
        // Fetched after the page is created, when index p exists, and not kept across the next
        // creation.
        WM_PTM_PAGE_INFO& page = area.pages[p];
        for (int o = 0; o < OBJECTS_PER_PAGE; o++)
        {
            page.create_new_object(o % 2 ? WM_OBJECT_TYPE_BUTTON : WM_OBJECT_TYPE_SCRIPT);
            WM_PTM_OBJECT_INFO& record = page.objects[o];
            record.set_text("Some widget text");
            record.set_hint("A hint");
            record.style_set = app.style_sets[o % 8];
            // The largest values are 99 * 3 = 297 and 99 * 2 = 198, well within 16 bits.
            record.x = (INT_S16)(o * 3);
            record.y = (INT_S16)(o * 2);
        }
    }
    if (!manager->save(folder, "bench.lay", 0))
        std::abort();
}

void BM_LayoutLoad(benchmark::State& state)
{
    setup_once();
    // Every pass loads into the same manager that built the layout, so a pass also replaces what
    // the one before left there.
    for (auto _ : state)
        if (!manager->load(folder, "bench.lay"))
            state.SkipWithError("load failed");
}

void BM_ReadFileBytes(benchmark::State& state)
{
    setup_once();
    const std::string path = root + "/bench.lay";
    // Kept outside the loop, so its memory is allocated in the first pass and reused afterwards.
    std::vector<char> bytes;
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            std::abort();
        // The position at the end of the file gives its size; the second seek goes back so that
        // the read starts at the first byte.
        std::fseek(file, 0, SEEK_END);
        bytes.resize((size_t)std::ftell(file));
        std::fseek(file, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            std::abort();
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(BM_LayoutLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("load a layout of 2,000 objects vs reading its bytes", "BM_LayoutLoad",
                         "layout", "BM_ReadFileBytes", "anchor");
    benchmark::Shutdown();
    delete manager;
    if (!root.empty())
    {
        // The file goes first, because rmdir removes only an empty folder.
        std::remove((root + "/bench.lay").c_str());
        rmdir(root.c_str());
    }
    FOLDER::remove_temp_folder();
    return 0;
}
