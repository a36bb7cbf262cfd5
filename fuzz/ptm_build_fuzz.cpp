// Arbitrary bytes as a page layout file, as an application meets one: loaded into a fresh
// manager, its first page built into the page manager's area and drawn, its first dialog built
// and drawn. Whatever the file says, loading fails cleanly or everything builds and draws.
//
// The program runs headless in a scratch home of its own: "$DATA/images/pic.png" (in the per-user
// data folder there) is a small picture that layouts may name, so that pictures and page
// backgrounds are built too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "font.h"
#include "fuzz_scratch.h"
#include "image.h"
#include "os_services.h"
#include "window.h"
#include "wm_dialog.h"
#include "wm_page_manager.h"
#include "wm_page_tool_manager.h"

namespace {

const char* const LAYOUT_NAME = "layout.lay";

WM_MESG hear(WM_SCREEN_OBJECT*, void*, void*)
{
    return WM_MESG_NONE;
}

void set_up_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The data folders lie in the scratch's home, never in the real one.
    fuzz_scratch::set_up("ptm-build-fuzz");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VELK_HEADLESS", "1", 1);
    set_popups_to_console(1);
    // No skin images are looked up for whatever names the file carries.
    WM_STYLE_SET::cache_ibox_data = 0;
    // The built-in fonts are not installed beside the fuzz programs: texts are laid out without
    // glyphs.
    preload_fonts = 0;
    IMAGE::startup_font_system();
    if (!open_window("ptm fuzz", 200, 150, 0, 0))
        std::abort();

    IMAGE picture;
    picture.reset(12, 8);
    picture.clear(COLOUR(0xFFC03030u), 1);
    picture.fill_rect(3, 2, 8, 5, COLOUR(0xFFFFFFFFu), 0);
    MEMORY_DATA_DEVICE png;
    // "$DATA" is the per-user data folder, made in the scratch's home.
    FOLDER images;
    if (!images.set("$DATA/images", 1, nullptr, 1) || !picture.save_png(&png) ||
        !fuzz_scratch::write_file(images.get_path_string("pic.png"), png.get_data(),
                                  size_t(png.get_length())))
        std::abort();
}

void draw_screen(WM_PAGE_MANAGER& pm)
{
    WM_SCREEN_OBJECT::force_screen_redraw(0);
    pm.check_for_draw();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    set_up_once();
    fuzz_scratch::SCRATCH& s = fuzz_scratch::scratch();
    if (!fuzz_scratch::write_file(s.box + "/" + LAYOUT_NAME, data, size))
        return 0;

    WM_SCREEN_OBJECT::surface = get_back_buffer(0);
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->set_active_area(0, 0, (INT_S16)(back->width - 1), (INT_S16)(back->height - 1));
    back->clear(COLOUR_BLACK, 1);

    WM_PAGE_TOOL_MANAGER* manager = new WM_PAGE_TOOL_MANAGER();
    if (manager->load(s.box_folder, LAYOUT_NAME) && manager->init_app(nullptr))
    {
        WM_PAGE_MANAGER& pm = *manager->page_manager;
        manager->init_areas(nullptr);
        WM_PTM_APP_INFO& app = manager->app_info;
        if (app.area_count > 0 && app.areas[0].page_count > 0)
        {
            manager->setup_page(app.areas[0].pages[0].id, hear, 0);
            draw_screen(pm);
        }
        if (app.dialog_count > 0 && app.dialogs[0]->name)
        {
            WM_DIALOG* dialog =
                manager->create_dialog(app.dialogs[0]->name, hear, nullptr, nullptr);
            if (dialog)
            {
                back->set_active_area(0, 0, (INT_S16)(back->width - 1),
                                      (INT_S16)(back->height - 1));
                dialog->draw_object();
                delete dialog;
            }
        }
    }
    delete manager;
    WM_SCREEN_OBJECT::modal_screen_objects.clear();
    WM_DIALOG::active_dialog = nullptr;
    return 0;
}
