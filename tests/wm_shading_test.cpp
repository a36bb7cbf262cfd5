// Object shading: thicknesses, the two shades, the line geometry and drawing order of the frame,
// the pressed look, and colours that are not set.
#include "wm_test_util.h"

using wm_test::pixel;
using wm_test::PROBE;

namespace {

class Shading : public wm_test::WINDOW_FIXTURE
{
protected:
    void SetUp() override
    {
        WINDOW_FIXTURE::SetUp();
        // Blue stands for "nothing drawn here" in the pixel checks. The base SetUp has to run
        // first, since it provides the window whose back buffer is cleared.
        get_back_buffer(0)->clear(COLOUR_BLUE, 1);
    }
    void TearDown() override
    {
        // These colours are statics shared by all screen objects, so a change made in one test
        // would otherwise reach the next. The values put back are the ones the other tests expect
        // to see.
        WM_SCREEN_OBJECT::dark_shading_colour = COLOUR_DARK_GREY;
        WM_SCREEN_OBJECT::light_shading_colour = COLOUR_WHITE;
        WM_SCREEN_OBJECT::outline_colour = COLOUR_YELLOW;
        WM_SCREEN_OBJECT::border_colour = COLOUR_BLACK;
        WINDOW_FIXTURE::TearDown();
    }
    PROBE object{0, 0, 1, 1};
};

TEST_F(Shading, Thicknesses)
{
    const int expected[] = {0, 2, 3, 1, 1, 2, 2, 3, 3, 4, 0};
    for (int type = 0; type <= 10; ++type)
        EXPECT_EQ(WM_SCREEN_OBJECT::get_shading_type_size((SCROBJ_SHADING_TYPE)type),
                  expected[type])
            << type;
    object.shading_type = SCROBJ_SHADING_OUTLINED_TRIPLE;
    // SCROBJ_SHADING_DEFAULT stands for the object's own type here, hence 4 instead of the 2 the
    // static query gives for it. A type named outright takes precedence over the object's.
    EXPECT_EQ(object.get_shading_size(SCROBJ_SHADING_DEFAULT), 4);
    EXPECT_EQ(object.get_shading_size(SCROBJ_SHADING_SINGLE), 1);
}

TEST_F(Shading, ShadesComeFromTheBaseColourThenTheStatics)
{
    COLOUR dark, light;
    object.get_shading_colours(COLOUR_GREEN, dark, light);
    EXPECT_EQ(dark, COLOUR_DARK_GREY);
    EXPECT_EQ(light, COLOUR_WHITE);

    object.shading_base_colour = 0xFFFF0000u;
    object.get_shading_colours(COLOUR_GREEN, dark, light);
    // The dark shade is 70 % of the base colour, 255 * 0.7 = 178 with the fraction dropped. The
    // light one is 130 %, which would be 331 and stops at 255.
    EXPECT_EQ(dark, COLOUR(0xFFB20000u)); // 178, 0, 0
    EXPECT_EQ(light, COLOUR(0xFFFF0000u));

    object.shading_base_colour = COLOUR_INVISIBLE;
    WM_SCREEN_OBJECT::dark_shading_colour = COLOUR_INVISIBLE;
    WM_SCREEN_OBJECT::light_shading_colour = COLOUR_INVISIBLE;
    object.get_shading_colours(0xFF646464u, dark, light);
    // With the object's base colour and both statics unset, the colour passed in becomes the base:
    // 100 gives 70 and 130. If that is unset as well, fixed dark grey and white are used.
    EXPECT_EQ(dark, COLOUR(0xFF464646u));  // 70
    EXPECT_EQ(light, COLOUR(0xFF828282u)); // 130
    object.get_shading_colours(COLOUR_INVISIBLE, dark, light);
    EXPECT_EQ(dark, COLOUR_DARK_GREY);
    EXPECT_EQ(light, COLOUR_WHITE);
}

TEST_F(Shading, DoubleBevelAndItsPressedLook)
{
    const COLOUR light = COLOUR_WHITE, dark = COLOUR_DARK_GREY;
    for (INT_U16 flags : {(INT_U16)0x000F, (INT_U16)0x800F})
    {
        get_back_buffer(0)->clear(COLOUR_BLUE, 1);
        object.draw_shading(10, 20, 60, 70, flags, COLOUR_GREEN, SCROBJ_SHADING_DOUBLE, -1);
        const bool pressed = flags & 0x8000;
        // Bit 0x8000 swaps the two shades and leaves the geometry alone, so one set of checks
        // serves both passes.
        const COLOUR tl = pressed ? dark : light, br = pressed ? light : dark;
        EXPECT_EQ(pixel(30, 20), tl);
        EXPECT_EQ(pixel(30, 21), tl);
        EXPECT_EQ(pixel(30, 22), COLOUR_BLUE);
        EXPECT_EQ(pixel(10, 40), tl);
        EXPECT_EQ(pixel(11, 40), tl);
        EXPECT_EQ(pixel(30, 70), br);
        EXPECT_EQ(pixel(30, 69), br);
        EXPECT_EQ(pixel(60, 40), br);
        EXPECT_EQ(pixel(59, 40), br);
        // Drawing order decides the corners: left over top, bottom over left, right last.
        EXPECT_EQ(pixel(10, 20), tl);
        // The left and bottom lines have different shades and meet here, so the pixel tells which
        // was drawn later. The corner at (60, 20) does the same for top and right.
        EXPECT_EQ(pixel(10, 70), br);
        EXPECT_EQ(pixel(60, 20), br);
    }
}

TEST_F(Shading, SingleSidesAndTheBorderedBevel)
{
    object.draw_shading(10, 20, 60, 70, SCROBJ_SHADE_TOP, COLOUR_GREEN,
                        SCROBJ_SHADING_BORDERED_BEVEL, -1);
    EXPECT_EQ(pixel(30, 20), COLOUR_DARK_GREY);
    EXPECT_EQ(pixel(30, 21), COLOUR_BLACK);
    EXPECT_EQ(pixel(10, 21), COLOUR_BLUE); // the border line starts one pixel in
    EXPECT_EQ(pixel(30, 22), COLOUR_WHITE);
    // Each line starts further in than the one outside it: row 20 is the outer shade, row 21 the
    // border and row 22 the inner shade, which has not begun at x 11.
    EXPECT_EQ(pixel(11, 22), COLOUR_BLUE);
    EXPECT_EQ(pixel(30, 70), COLOUR_BLUE);

    // The top edge drawn above would still be in row 20 and spoil the check that the right side
    // alone is drawn.
    get_back_buffer(0)->clear(COLOUR_BLUE, 1);
    object.draw_shading(10, 20, 60, 70, SCROBJ_SHADE_RIGHT, COLOUR_GREEN,
                        SCROBJ_SHADING_OUTLINED_SINGLE, -1);
    EXPECT_EQ(pixel(60, 40), COLOUR_YELLOW);
    EXPECT_EQ(pixel(59, 40), COLOUR_DARK_GREY);
    EXPECT_EQ(pixel(30, 20), COLOUR_BLUE);
    EXPECT_EQ(pixel(10, 40), COLOUR_BLUE);
}

TEST_F(Shading, RoundedTopLeavesRoomForTheCorner)
{
    object.draw_shading(10, 20, 60, 70, SCROBJ_SHADE_TOP | SCROBJ_ROUND_TOP_LEFT, COLOUR_GREEN,
                        SCROBJ_SHADING_DOUBLE, 5);
    EXPECT_EQ(pixel(15, 20), COLOUR_WHITE); // the top line starts at x1 + 5
    EXPECT_EQ(pixel(60, 20), COLOUR_WHITE);
    // The second line lies one row down and starts one pixel further in, at x1 + 6.
    EXPECT_EQ(pixel(16, 21), COLOUR_WHITE);
    EXPECT_EQ(pixel(60, 21), COLOUR_BLUE);  // the second line ends at x2 - 1
    EXPECT_EQ(pixel(10, 25), COLOUR_WHITE); // the arc reaches down to y1 + r
}

TEST_F(Shading, UnsetColoursDrawNothing)
{
    WM_SCREEN_OBJECT::outline_colour = COLOUR_INVISIBLE;
    WM_SCREEN_OBJECT::border_colour = COLOUR_INVISIBLE;
    object.draw_shading(10, 20, 60, 70, 0x00FF, COLOUR_GREEN, SCROBJ_SHADING_OUTLINE, -1);
    object.draw_shading(10, 20, 60, 70, 0x000F, COLOUR_GREEN, SCROBJ_SHADING_BORDERED_BEVEL, -1);
    // An unset border colour leaves its row as a gap; the outer shade stays in row 20.
    EXPECT_EQ(pixel(30, 21), COLOUR_BLUE); // no border line
    EXPECT_EQ(pixel(30, 20), COLOUR_DARK_GREY);
    // The number lies beyond the types in the thickness table. There is nothing to compare
    // afterwards: the call only has to return.
    object.draw_shading(10, 20, 60, 70, 0x000F, COLOUR_GREEN, (SCROBJ_SHADING_TYPE)12, -1);
}

} // namespace
