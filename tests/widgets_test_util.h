// Shared pieces of the widget tests: frames driven by the fake clock and injected pointer and
// keys, skin images written into the per-run temporary folder, and screenshot comparison with
// reference PNGs in tests/data/reference.
#ifndef WIDGETS_TEST_UTIL_H
#define WIDGETS_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "data_device.h"
#include "folder.h"
#include "image.h"
#include "image_cache.h"
#include "screenshot.h"
#include "test_env.h"
#include "test_switches.h"
#include "wm_style_set.h"
#include "wm_test_util.h"

namespace widgets_test {

// One frame: the clock moves on, then the update and monitor passes run over the root.
inline WM_MESG frame(WM_SCREEN_OBJECT& root, INT_U32 advance_ms = 10)
{
    host_advance_fake_clock(advance_ms);
    root.update(0);
    return root.monitor();
}

// One frame as the page manager runs it with a popup or a modal open: the clock moves on, the
// update pass runs, then its modal pass, then the monitor pass.
inline void modal_frame(WM_SCREEN_OBJECT& root, INT_U32 advance_ms = 20)
{
    host_advance_fake_clock(advance_ms);
    root.update(0);
    root.update(1);
    root.monitor();
}

inline void pointer(INT_S16 px, INT_S16 py, INT_S32 buttons)
{
    MOUSE::x = px;
    MOUSE::y = py;
    MOUSE::buttons = buttons;
}

// The per-run temporary folder's skin subfolder, as a root path and as a system path.
inline const char* skin_root_path()
{
    return "$TEMP/widgets_skin";
}

inline std::string skin_system_path(const char* name)
{
    FOLDER folder;
    folder.set(skin_root_path(), 1);
    return folder.get_path_string(name);
}

inline bool save_png(IMAGE& image, const std::string& path)
{
    return velk_test::save_png_file(image, path);
}

// A plain skin image of one colour with a darker frame, written as "<name>.png" in the skin
// folder.
inline void write_skin_image(const char* name, INT_S16 w, INT_S16 h, COLOUR fill, COLOUR frame)
{
    IMAGE image;
    image.reset(w, h);
    image.clear(fill, 1);
    image.draw_rect(0, 0, (INT_S16)(w - 1), (INT_S16)(h - 1), frame, 1, 15);
    ASSERT_TRUE(save_png(image, skin_system_path((std::string(name) + ".png").c_str())));
}

// The rectangle of the back buffer compared with tests/data/reference/<stem>.png under the one
// rule of velk_test::expect_matches_reference: exact, with budget pixels allowed to differ where
// the picture holds text.
inline void expect_reference_shot(const std::string& stem, INT_S16 x1, INT_S16 y1, INT_S16 w,
                                  INT_S16 h, int budget)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    IMAGE shot;
    shot.reset(w, h);
    shot.get(x1, y1, back, IMAGE_COPY_SOLID);
    velk_test::expect_matches_reference(shot, stem, budget);
}

// A widget picture with text in it; expect_exact_screenshot for one without.
inline void expect_screenshot(const char* name, INT_S16 x1, INT_S16 y1, INT_S16 w, INT_S16 h)
{
    expect_reference_shot(std::string("widgets_") + name, x1, y1, w, h,
                          velk_test::TEXT_PIXEL_BUDGET);
}

inline void expect_exact_screenshot(const char* name, INT_S16 x1, INT_S16 y1, INT_S16 w, INT_S16 h)
{
    expect_reference_shot(std::string("widgets_") + name, x1, y1, w, h, 0);
}

// How many pixels of the back buffer's rectangle (corners included) the test holds true for.
template <typename TEST>
int count_pixels(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, TEST test)
{
    int count = 0;
    for (INT_S16 py = y1; py <= y2; ++py)
        for (INT_S16 px = x1; px <= x2; ++px)
            count += test(wm_test::pixel(px, py)) ? 1 : 0;
    return count;
}

// How many pixels of the rectangle have the colour; alpha is not compared.
inline int count_colour(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour)
{
    return count_pixels(x1, y1, x2, y2, [colour](COLOUR c) {
        return ((c.colour ^ colour.colour) & 0xFFFFFFu) == 0;
    });
}

// How many pixels of the rectangle are dark: every channel below half.
inline int count_dark(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    return count_pixels(x1, y1, x2, y2, [](COLOUR c) { return (c.colour & 0x808080u) == 0; });
}

// The first and last rows of the rectangle that hold a pixel of the colour, {-1, -1} when none.
inline std::pair<int, int> rows_with_colour(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2,
                                            COLOUR colour)
{
    std::pair<int, int> rows(-1, -1);
    for (INT_S16 py = y1; py <= y2; ++py)
        if (count_colour(x1, py, x2, py, colour) > 0)
        {
            if (rows.first < 0)
                rows.first = py;
            rows.second = py;
        }
    return rows;
}

// Window 0 opened again at a size of its own, for a widget larger than the shared window, with its
// back buffer black and set up as the fixture sets up the shared one.
inline void reopen_window(const char* title, INT_S16 w, INT_S16 h)
{
    close_window(0);
    ASSERT_TRUE(open_window(title, w, h, 0, 0));
    IMAGE* back = get_back_buffer(0);
    WM_SCREEN_OBJECT::surface = back;
    back->clear(COLOUR_BLACK, 1);
    back->set_active_area(0, 0, (INT_S16)(back->width - 1), (INT_S16)(back->height - 1));
    back->font_x_sz = back->font_y_sz = 12;
}

// Window 0 open, fonts started, a clean image cache, no style-cache loading.
class WIDGET_FIXTURE : public wm_test::WINDOW_FIXTURE
{
protected:
    static void SetUpTestSuite() { IMAGE::startup_font_system(); }
    void SetUp() override
    {
        wm_test::WINDOW_FIXTURE::SetUp();
        WM_SCREEN_OBJECT::surface = get_back_buffer(0);
        IMAGE* back = WM_SCREEN_OBJECT::surface;
        back->set_active_area(0, 0, (INT_S16)(back->width - 1), (INT_S16)(back->height - 1));
        // Widgets take the back buffer's font size when theirs is -1: small enough that the
        // screenshots show several rows.
        back->font_x_sz = back->font_y_sz = 12;
        WM_SCREEN_OBJECT::creation_callback = nullptr;
        WM_SCREEN_OBJECT::action_sound = nullptr;
        WM_SCREEN_OBJECT::pm = nullptr;
    }
    // Draws one object straight onto the back buffer with the whole buffer as the clip.
    static void draw(WM_SCREEN_OBJECT& object)
    {
        IMAGE* back = WM_SCREEN_OBJECT::surface;
        back->set_active_area(0, 0, (INT_S16)(back->width - 1), (INT_S16)(back->height - 1));
        object.draw_object();
    }
};

} // namespace widgets_test

#endif
