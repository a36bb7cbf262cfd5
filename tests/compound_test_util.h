// Helpers of the compound widget tests: drawing a tree as the redraw pass would, and screenshot
// comparison against tests/data/reference/compound_<name>.png.
#ifndef COMPOUND_TEST_UTIL_H
#define COMPOUND_TEST_UTIL_H

#include <cstdio>
#include <string>

#include "widgets_test_util.h"

namespace compound_test {

// Draws an object and its children as the frame's redraw pass would, over the whole back buffer.
inline void draw_tree(WM_SCREEN_OBJECT& object)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->set_active_area(0, 0, (INT_S16)(back->width - 1), (INT_S16)(back->height - 1));
    WM_SCREEN_OBJECT::update_regions[0] = {0, 0, (INT_S16)(back->width - 1),
                                           (INT_S16)(back->height - 1)};
    WM_SCREEN_OBJECT::update_regions_sz = 1;
    WM_SCREEN_OBJECT::update_regions_index = 0;
    object.check_for_redraw();
    WM_SCREEN_OBJECT::update_regions_index = -1;
    WM_SCREEN_OBJECT::update_regions_sz = 0;
}

// What a dialog's owner was told: how often, and the last answer (1 OK, 0 Cancel).
struct ANSWERS
{
    int count = 0;
    void* last = (void*)-1;
};

inline WM_MESG on_answer(WM_SCREEN_OBJECT*, void* data, void* answer)
{
    ANSWERS* answers = static_cast<ANSWERS*>(data);
    ++answers->count;
    answers->last = answer;
    return WM_MESG_NONE;
}

// The rectangle of the back buffer against tests/data/reference/compound_<name>.png; every
// compound widget draws text.
inline void expect_screenshot(const char* name, INT_S16 x1, INT_S16 y1, INT_S16 w, INT_S16 h)
{
    widgets_test::expect_reference_shot(std::string("compound_") + name, x1, y1, w, h,
                                        velk_test::TEXT_PIXEL_BUDGET);
}

} // namespace compound_test

#endif
