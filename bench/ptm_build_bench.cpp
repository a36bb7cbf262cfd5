// Building and drawing a page of 500 widgets from a page layout against building and drawing the
// same widgets in code (the anchor); the ratio is printed at the end.
#include "bench_ratio.h"
#include "image.h"
#include "window.h"
#include "wm_button.h"
#include "wm_check_box.h"
#include "wm_image.h"
#include "wm_page_manager.h"
#include "wm_page_tool_manager.h"
#include "wm_script.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const int OBJECT_COUNT = 500;
const int COLUMNS = 20;
const INT_S16 WIDTH = 800, HEIGHT = 600;
const INT_U32 PAGE_ID = 0x42;
// The order must match the switch in BM_BuildInCode: both pick the kind by i % 5, so each kind
// makes up 100 of the 500 widgets.
const INT_U64 KINDS[] = {WM_OBJECT_TYPE_SCRIPT, WM_OBJECT_TYPE_BUTTON, WM_OBJECT_TYPE_CHECK_BOX,
                         WM_OBJECT_TYPE_IMAGE, WM_OBJECT_TYPE_TYPING_SCRIPT};

WM_PAGE_TOOL_MANAGER* manager = nullptr;
WM_PAGE_MANAGER* pm = nullptr;

WM_MESG no_action(WM_SCREEN_OBJECT*, void*, void*)
{
    return WM_MESG_NONE;
}

// Opens the window and builds the layout once for both benchmarks. If the window does not open,
// manager stays null and the next call tries again; once manager exists, later calls only report
// whether init_app gave a page manager.
bool setup_once()
{
    if (manager)
        return pm != nullptr;
    WM_STYLE_SET::cache_ibox_data = 0;
    if (!open_window("bench", WIDTH, HEIGHT, 0, 0))
        return false;
    // Widgets draw to this shared surface, so it is pointed at the window's back buffer before any
    // are made.
    WM_SCREEN_OBJECT::surface = get_back_buffer(0);
    manager = new WM_PAGE_TOOL_MANAGER();
    WM_PTM_APP_INFO& app = manager->app_info;
    app.width = WIDTH;
    app.height = HEIGHT;
    for (int i = 0; i < 2; i++)
        app.create_new_style_set();
    // Two contrasting styles, a filled one with white text and one with an invisible background;
    // records take them in turn by i % 2.
    app.style_sets[0]->bg_colour = COLOUR(0xFF3060A0u);
    app.style_sets[0]->fg_colour = COLOUR_WHITE;
    app.style_sets[1]->fg_colour = COLOUR_BLACK;
    app.style_sets[1]->bg_colour = COLOUR_INVISIBLE;
    app.create_new_area();
    WM_PTM_AREA_INFO& area = app.areas[0];
    area.width = WIDTH;
    area.height = HEIGHT;
    area.create_new_page();
    WM_PTM_PAGE_INFO& page = area.pages[0];
    page.id = PAGE_ID;
    // Makes room for all the records at once; the loop below fills them in place by index.
    page.alloc(OBJECT_COUNT);
    for (int i = 0; i < OBJECT_COUNT; i++)
    {
        WM_PTM_OBJECT_INFO& record = page.objects[i];
        record.type = KINDS[i % 5];
        // A grid of 20 columns, 40 pixels apart, and 25 rows, 24 pixels apart: widget 47 is in
        // column 7 of row 2, at x 280 and y 48. The last row starts at 576 and ends at 597, inside
        // the window's 600.
        record.x = (INT_S16)((i % COLUMNS) * (WIDTH / COLUMNS));
        record.y = (INT_S16)((i / COLUMNS) * 24);
        // 38 pixels wide in a 40-pixel column, which leaves a gap of 2 between neighbours.
        record.width = WIDTH / COLUMNS - 2;
        record.height = 22;
        record.set_text("Widget");
        record.style_set = app.style_sets[i % 2];
        record.action_id = (INT_U32)i;
        // One more than the index, so no record has a callback id of zero.
        record.callback_id = (INT_U32)i + 1;
    }
    // Set by hand, since this layout was built in memory and never went through load; it is done
    // before init_app makes the page manager from it.
    manager->loaded = 1;
    pm = manager->init_app(nullptr);
    return pm != nullptr;
}

// The common end of both timed loops. It forces a full redraw, draws, then clears the area's
// objects; without the clearing, widgets would pile up and each pass would draw more than the
// last.
void draw_and_clear()
{
    WM_SCREEN_OBJECT::force_screen_redraw(0);
    pm->check_for_draw();
    pm->areas[0].manager.clear_objects(0, 0, 1);
}

void BM_BuildFromLayout(benchmark::State& state)
{
    if (!setup_once())
    {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state)
    {
        // Builds the page from its records; no_action is passed as the callback, so application
        // code adds nothing to the time.
        manager->setup_page(PAGE_ID, no_action, 0);
        draw_and_clear();
    }
}

// The same widgets with the same arguments, made directly.
void BM_BuildInCode(benchmark::State& state)
{
    if (!setup_once())
    {
        state.SkipWithError("no window");
        return;
    }
    // Positions, styles and ids are read from the layout's own records, so the two benchmarks
    // cannot drift apart. The widgets go into the same area manager that draw_and_clear empties.
    WM_PTM_PAGE_INFO& page = manager->app_info.areas[0].pages[0];
    WM_MANAGER& container = pm->areas[0].manager;
    for (auto _ : state)
    {
        for (int i = 0; i < OBJECT_COUNT; i++)
        {
            const WM_PTM_OBJECT_INFO& r = page.objects[i];
            WM_STYLE_SET& style = *r.style_set;
            // Corners are inclusive, hence the minus one: a widget at x 0 with width 38 ends at
            // 37.
            const INT_S16 x2 = (INT_S16)(r.x + r.width - 1), y2 = (INT_S16)(r.y + r.height - 1);
            // The number itself travels in the pointer argument; it is never an address to follow.
            void* action = (void*)(uintptr_t)r.action_id;
            WM_SCREEN_OBJECT* widget = nullptr;
            // The constructors differ in what they take: the check box gets no size, the image
            // gets width and height, and the others get the inclusive corner.
            switch (i % 5)
            {
            case 0: widget = new WM_SCRIPT(r.x, r.y, x2, y2, style, "Widget"); break;
            case 1:
                widget = new WM_BUTTON(r.x, r.y, x2, y2, style, "Widget", "", no_action, action,
                                       nullptr, 2);
                break;
            case 2:
                widget = new WM_CHECK_BOX(r.x, r.y, style, "Widget", no_action, action, nullptr);
                break;
            case 3:
                widget =
                    new WM_IMAGE(r.x, r.y, r.width, r.height, 1, no_action, action, nullptr, 2);
                break;
            default: widget = new WM_TYPING_SCRIPT(r.x, r.y, x2, y2, style, "Widget"); break;
            }
            container.add_object(widget, 1);
            // Calls the callback once for each widget with its id, so that this side pays for such
            // a call as well.
            no_action(widget, (void*)(uintptr_t)r.callback_id, nullptr);
        }
        draw_and_clear();
    }
}

BENCHMARK(BM_BuildFromLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildInCode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Without a display the window is SDL's dummy one; drawing goes to the back buffer alike.
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    // Fonts are started before any benchmark draws text and shut down last, after the manager and
    // the window are gone.
    IMAGE::startup_font_system();
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A negative ratio means that one of the two has no usable time, for instance when the window
    // did not open or a filter left it out.
    const double ratio = reporter.ratio("BM_BuildFromLayout", "BM_BuildInCode");
    if (ratio < 0)
        std::printf("Page of %d widgets: no ratio (a run failed)\n", OBJECT_COUNT);
    else
        std::printf("Page of %d widgets built and drawn: from the layout %.2f ms, in code %.2f ms, "
                    "ratio %.3f\n",
                    OBJECT_COUNT, reporter.seconds["BM_BuildFromLayout"] * 1e3,
                    reporter.seconds["BM_BuildInCode"] * 1e3, ratio);
    benchmark::Shutdown();
    delete manager; // and the page manager it made
    close_window(0);
    IMAGE::shutdown_font_system();
    return 0;
}
