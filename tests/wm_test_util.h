// Shared pieces of the window manager tests: a probe object that counts its passes and paints
// itself, and a fixture with window 0 open and the class-wide state reset.
#ifndef WM_TEST_UTIL_H
#define WM_TEST_UTIL_H

#include <gtest/gtest.h>

#include "image.h"
#include "input.h"
#include "test_switches.h"
#include "window.h"
#include "wm_page_manager.h"
#include "wm_screen_object.h"

namespace wm_test {

class PROBE : public WM_SCREEN_OBJECT
{
public:
    int draws = 0, monitors = 0, updates = 0;
    WM_MESG monitor_result = WM_MESG_NONE;
    WM_MESG update_result = WM_MESG_NONE;
    COLOUR fill = COLOUR_INVISIBLE;
    int* deleted = nullptr;

    PROBE(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, INT_U8 focusable = 0, INT_U8 shown = 1)
        : WM_SCREEN_OBJECT(shown)
    {
        x = px;
        y = py;
        width = w;
        height = h;
        allow_focus = focusable;
    }
    ~PROBE() override
    {
        if (deleted)
            ++*deleted;
    }
    WM_MESG monitor() override
    {
        ++monitors;
        const WM_MESG r = WM_SCREEN_OBJECT::monitor();
        return r != WM_MESG_NONE ? r : monitor_result;
    }
    WM_MESG update(INT_U8 modal_pass) override
    {
        ++updates;
        const WM_MESG r = WM_SCREEN_OBJECT::update(modal_pass);
        return r != WM_MESG_NONE ? r : update_result;
    }
    void draw_object() override
    {
        ++draws;
        if (fill.is_visible())
            surface->fill_rect(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1), fill, 0);
    }
};

inline COLOUR pixel(INT_S16 px, INT_S16 py)
{
    IMAGE* b = get_back_buffer(0);
    return b->pixels[py * b->pitch + px];
}

// Window 0 open (200 x 150, dummy video), empty redraw regions, no focus, no modal objects, input
// at rest.
class WINDOW_FIXTURE : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!is_window_open(0) || get_window_width(0) != 200 || get_window_height(0) != 150)
        {
            close_window(0);
            ASSERT_TRUE(open_window("wm", 200, 150, 0, 0));
        }
        get_back_buffer(0)->clear(COLOUR_BLACK, 1);
        WM_SCREEN_OBJECT::update_regions_sz = 0;
        WM_SCREEN_OBJECT::update_regions_index = -1;
        WM_SCREEN_OBJECT::update_region_method = 3;
        WM_SCREEN_OBJECT::update_region_joining_value = 32;
        WM_SCREEN_OBJECT::focal_object = nullptr;
        WM_SCREEN_OBJECT::focus_mark_shown = 0;
        WM_SCREEN_OBJECT::right_mouse_object = nullptr;
        WM_SCREEN_OBJECT::mouse_wheel_focus = nullptr;
        host_input_release_all_keys();
        host_input_set_window_active(1);
        KEYBOARD::code = -1;
        MOUSE::x = MOUSE::y = -1;
        MOUSE::buttons = 0;
    }
    void TearDown() override
    {
        // Objects a test left in the modal list belong to it; the list itself must start empty.
        WM_SCREEN_OBJECT::modal_screen_objects.clear();
        WM_PAGE_MANAGER::page_effects_x1 = WM_PAGE_MANAGER::page_effects_y1 = -1;
        WM_PAGE_MANAGER::page_effects_x2 = WM_PAGE_MANAGER::page_effects_y2 = -1;
        WM_PAGE_MANAGER::monitor_delay_ms = 0;
        host_input_release_all_keys();
    }
};

} // namespace wm_test

#endif
