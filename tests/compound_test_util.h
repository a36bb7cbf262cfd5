// Screenshot comparison for the compound widget tests: a rectangle of the back buffer against
// tests/data/reference/compound_<name>.png, written once when the reference is missing.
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

inline void expect_screenshot(const char* name, INT_S16 x1, INT_S16 y1, INT_S16 w, INT_S16 h,
                              int tolerance = 24)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    IMAGE shot;
    shot.reset(w, h);
    shot.get(x1, y1, back, IMAGE_COPY_SOLID);
    const std::string reference =
        std::string(VELK_TEST_DATA_DIR) + "/reference/compound_" + name + ".png";
    std::string bytes;
    if (!velk_test::read_file(reference, bytes))
    {
        ASSERT_TRUE(widgets_test::save_png(shot, reference));
        std::printf("generated missing reference %s\n", reference.c_str());
        return;
    }
    MEMORY_DATA_DEVICE device((const INT_U8*)bytes.data(), (INT_S32)bytes.size());
    IMAGE expected;
    ASSERT_EQ(expected.load_png(&device), 1);
    ASSERT_EQ(expected.width, w);
    ASSERT_EQ(expected.height, h);
    int differing = 0;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
        {
            const INT_U32 a = shot.pixels[row * shot.pitch + column].colour;
            const INT_U32 b = expected.pixels[row * expected.pitch + column].colour;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
                if (d > tolerance || d < -tolerance)
                {
                    ++differing;
                    break;
                }
            }
        }
    // A few pixels may differ with the font renderer's version.
    EXPECT_LE(differing, w * h / 100) << name;
}

} // namespace compound_test

#endif
