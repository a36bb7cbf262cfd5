// Tests of the anti-aliased circle, the filled rounded rectangle, rotation and
// the flips.
#include <gtest/gtest.h>

#include "image.h"
#include "velk_error.h"

namespace {

// Fixture that hands each test a 24 by 24 image cleared to COLOUR_INVISIBLE with no dirty bounds.
// A test draws, then reads pixels back through at or rgb and may check the dirty bounds; several
// call fresh between draws so that one result cannot hide in the next.
class ShapesTest : public ::testing::Test
{
protected:
    IMAGE image;

    void SetUp() override { fresh(24, 24, COLOUR_INVISIBLE); }

    // The order matters: reset marks the whole image dirty and keeps the old pixels when the size
    // is unchanged, so clear has to follow it, and the dirty bounds go to -1 last. A later dirty
    // check then reports the tested call alone.
    void fresh(INT_S16 w, INT_S16 h, COLOUR colour)
    {
        image.reset(w, h);
        image.clear(colour, 1);
        image.dirty_x1 = image.dirty_x2 = image.dirty_y1 = image.dirty_y2 = -1;
    }

    // Rows lie pitch entries apart, which can be more than the width. The result includes the
    // alpha byte; rgb masks it off for tests that check the colour channels alone.
    INT_U32 at(int x, int y) const { return image.pixels[y * image.pitch + x].colour; }
    INT_U32 rgb(int x, int y) const { return at(x, y) & 0xFFFFFFu; }
};

// ---------------------------------------------------------------------------
// Circles

TEST_F(ShapesTest, FilledCircleCoverageScalesTheAlpha)
{
    image.plot_circle(10, 10, 4, COLOUR_WHITE, 0, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    struct Case
    {
        int x, y;
        // The coverage scales the alpha first, then the blend divides by 256. Coverage 6 gives 255
        // * 6 / 9 = 170 and 255 * 170 >> 8 = 169 over black; coverage 2 gives 56 and then 55.
        INT_U32 channel;
    } const cases[] = {
        {10, 6, 169},  {6, 10, 169}, {14, 10, 169}, {10, 14, 169}, // coverage 6 of 9
        {8, 6, 55},    {12, 6, 55},                                // coverage 2
        {10, 10, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rgb(c.x, c.y), c.channel * 0x010101u) << c.x << "," << c.y;
    EXPECT_EQ(at(10, 10), COLOUR_WHITE.colour); // full coverage writes the colour whole
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
            if (x < 6 || x > 14 || y < 6 || y > 14)
            {
                EXPECT_EQ(at(x, y), 0u) << x << "," << y;
            }
    // Both bounds are inclusive: centre 10 minus and plus the radius of 4.
    EXPECT_EQ(image.dirty_x1, 6);
    EXPECT_EQ(image.dirty_y2, 14);
}

TEST_F(ShapesTest, RingHasItsOuterEdgeAtRadiusPlusHalfThickness)
{
    // Radius 4 and thickness 2 put the outer edge at 4 + 2 / 2 = 5, so the pixel five above the
    // centre is drawn and the one six above is not. The centre stays empty because the outline has
    // a hole.
    image.plot_circle(10, 10, 4, COLOUR_WHITE, 0, IMAGE::PLOT_CIRCLE_OUTLINE, 2, 1);
    EXPECT_NE(at(10, 5), 0u);
    EXPECT_EQ(at(10, 4), 0u);
    EXPECT_NE(at(15, 10), 0u);
    EXPECT_EQ(at(10, 10), 0u);
    fresh(24, 24, COLOUR_INVISIBLE);
    // A ring of thickness 0 has no area, so not a single pixel may change.
    image.plot_circle(10, 10, 4, COLOUR_WHITE, 0, IMAGE::PLOT_CIRCLE_OUTLINE, 0, 1);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
            EXPECT_EQ(at(x, y), 0u);
}

TEST_F(ShapesTest, ShadedCircleDarkensUnderTheDisc)
{
    fresh(24, 24, COLOUR(0x80808080u));
    image.plot_circle(10, 10, 4, COLOUR_BLACK, 50, IMAGE::PLOT_CIRCLE_SHADED, 0, 1);
    EXPECT_EQ(at(10, 10), 0x80404040u); // full coverage: darkened, alpha kept
    EXPECT_EQ(at(8, 6), 0xFF717171u);   // coverage 2: (128 * 7 + 64 * 2) / 9 = 113, opaque
    EXPECT_EQ(at(0, 0), 0x80808080u);
    // Without blending only pixels of coverage 4 and more take the colour.
    fresh(24, 24, COLOUR(0xFF808080u));
    image.plot_circle(10, 10, 4, COLOUR_BLACK, 50, IMAGE::PLOT_CIRCLE_SHADED, 0, 0);
    EXPECT_EQ(at(10, 10), COLOUR_BLACK.colour);
    // The first circle test gives this pixel coverage 6 and (8, 6) coverage 2, so the two lie on
    // either side of the limit of 4.
    EXPECT_EQ(at(10, 6), COLOUR_BLACK.colour);
    EXPECT_EQ(at(8, 6), 0xFF808080u);
}

TEST_F(ShapesTest, ShadingOutOfRangeLeavesThePixelAndSetsTheSoftError)
{
    fresh(24, 24, COLOUR(0xFF808080u));
    // The error code outlives a single call, so it is zeroed first; the 4096 read below must then
    // come from the shading of 150.
    set_error_code(0, nullptr);
    image.plot_circle(10, 10, 4, COLOUR_BLACK, 150, IMAGE::PLOT_CIRCLE_SHADED, 0, 1);
    EXPECT_EQ(at(10, 10), 0xFF808080u);
    EXPECT_EQ(current_error_code, 4096);
}

TEST_F(ShapesTest, UnblendedCircleOverwritesWithAnOpaqueColour)
{
    image.plot_circle(10, 10, 4, COLOUR_RED, 0, IMAGE::PLOT_CIRCLE_FILLED, 0, 0);
    EXPECT_EQ(at(10, 10), COLOUR_RED.colour);
    // Coverage here is just 2, yet the filled style writes the full colour when blending is off.
    // The shaded style differs: it skips pixels below coverage 4.
    EXPECT_EQ(at(8, 6), COLOUR_RED.colour);
    EXPECT_EQ(at(5, 5), 0u);
}

TEST_F(ShapesTest, CircleClipsAndTooLargeCirclesOnlyMarkDirty)
{
    // The clip ends at column 9, one short of the centre, so the left part of the disc is drawn
    // and the dirty bounds stop at the clip edge too.
    image.set_active_area(0, 0, 9, 23);
    image.plot_circle(10, 10, 4, COLOUR_WHITE, 0, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_NE(at(9, 10), 0u);
    EXPECT_EQ(image.dirty_x2, 9);

    fresh(24, 24, COLOUR_INVISIBLE);
    // With a radius of 400 no pixel is written, but the dirty area still grows to the whole image,
    // columns 0 to 23.
    image.plot_circle(10, 10, 400, COLOUR_WHITE, 0, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_EQ(image.dirty_x1, 0);
    EXPECT_EQ(image.dirty_x2, 23);

    fresh(24, 24, COLOUR_INVISIBLE);
    for (INT_S16 radius : {0, -3})
        image.plot_circle(10, 10, radius, COLOUR_WHITE, 0, IMAGE::PLOT_CIRCLE_FILLED, 2, 1);
    // This comes last because resetting to the same size does not switch drawing back on. The
    // dirty bound of -1 below covers the two bad radii and this call together.
    image.drawing_enabled = 0;
    image.plot_circle(10, 10, 4, COLOUR_WHITE, 0, IMAGE::PLOT_CIRCLE_FILLED, 0, 1);
    EXPECT_EQ(at(10, 10), 0u);
    EXPECT_EQ(image.dirty_x1, -1);
}

// ---------------------------------------------------------------------------
// Rounded rectangles

TEST_F(ShapesTest, RoundedRectangleLeavesItsCornersOut)
{
    // The radius is 4 and the corner mask 15 selects all four corners. Column 6 is the left edge
    // plus the radius, where the top row is already filled.
    image.plot_rounded_rect(2, 3, 17, 15, 4, 15, COLOUR_WHITE, COLOUR_WHITE, 0,
                            IMAGE::PLOT_ROUNDED_RECT_SOLID);
    EXPECT_EQ(at(2, 3), 0u);
    EXPECT_EQ(at(17, 15), 0u);
    EXPECT_EQ(at(17, 3), 0u);
    EXPECT_EQ(at(6, 3), COLOUR_WHITE.colour);
    EXPECT_EQ(at(10, 10), COLOUR_WHITE.colour);
    // Only the selected corners are rounded.
    fresh(24, 24, COLOUR_INVISIBLE);
    // The corner points are given in reverse and get sorted, so mask 1 still means the corner at
    // (2, 3).
    image.plot_rounded_rect(17, 15, 2, 3, 4, 1, COLOUR_WHITE, COLOUR_WHITE, 0,
                            IMAGE::PLOT_ROUNDED_RECT_SOLID);
    EXPECT_EQ(at(2, 3), 0u);
    EXPECT_EQ(at(17, 15), COLOUR_WHITE.colour);
    // Too small for the default radius.
    fresh(24, 24, COLOUR_INVISIBLE);
    image.plot_rounded_rect(2, 2, 3, 3, -1, 15, COLOUR_WHITE, COLOUR_WHITE, 0,
                            IMAGE::PLOT_ROUNDED_RECT_SOLID);
    EXPECT_EQ(at(2, 2), 0u);
    EXPECT_EQ(image.dirty_x1, -1);
}

TEST_F(ShapesTest, RoundedRectangleGradientsAndShading)
{
    image.plot_rounded_rect(2, 3, 17, 15, 4, 15, COLOUR_BLACK, COLOUR_BLUE, 0,
                            IMAGE::PLOT_ROUNDED_RECT_HFADED);
    // The blue byte climbs by 255 / 15 = 17 a column, from 0 at x = 2 through 51 at x = 5 to 255
    // at x = 17. Row 9 is clear of the rounded corners.
    for (int x = 2; x <= 17; x++)
        EXPECT_EQ(at(x, 9), 0xFF000000u | (255u * (x - 2) / 15)) << x;
    fresh(24, 24, COLOUR_INVISIBLE);
    image.plot_rounded_rect(2, 2, 2, 20, 1, 0, COLOUR_RED, COLOUR_BLUE, 0,
                            IMAGE::PLOT_ROUNDED_RECT_HFADED);
    EXPECT_EQ(at(2, 10), COLOUR_RED.colour); // one pixel wide: the first colour
    fresh(24, 24, COLOUR_INVISIBLE);
    image.plot_rounded_rect(2, 2, 12, 12, 1, 0, COLOUR_RED, COLOUR_BLUE, 0,
                            IMAGE::PLOT_ROUNDED_RECT_VFADED);
    EXPECT_EQ(at(5, 2), COLOUR_RED.colour);
    EXPECT_EQ(at(5, 12), COLOUR_BLUE.colour);
    // Row 7 is 5 of 10 steps down, and 255 * 5 / 10 truncates to 127. Red falls by that to 128
    // (0x80) and blue rises to 127 (0x7F), so the two channels differ by one.
    for (int x = 2; x <= 12; x++) // halfway down, the same across the row
        EXPECT_EQ(at(x, 7), 0xFF80007Fu) << x;
    fresh(24, 24, COLOUR(0xFF808080u));
    image.plot_rounded_rect(2, 2, 12, 12, 2, 15, COLOUR_RED, COLOUR_BLUE, 50,
                            IMAGE::PLOT_ROUNDED_RECT_SHADED);
    // Shading halves the grey from 0x80 to 0x40 and mixes in neither red nor blue.
    EXPECT_EQ(at(7, 7), 0xFF404040u);
    EXPECT_EQ(at(2, 2), 0xFF808080u);
}

// ---------------------------------------------------------------------------
// Transforms

TEST_F(ShapesTest, FlipsMirrorTheContent)
{
    const INT_U32 p = 0xFF000001u, q = 0xFF000002u, r = 0xFF000003u;
    fresh(3, 1, COLOUR_INVISIBLE);
    image.pixels[0] = p, image.pixels[1] = q, image.pixels[2] = r;
    image.flip_horizontal();
    EXPECT_EQ(at(0, 0), r);
    EXPECT_EQ(at(1, 0), q);
    EXPECT_EQ(at(2, 0), p);
    fresh(1, 3, COLOUR_INVISIBLE);
    for (int y = 0; y < 3; y++)
        image.pixels[y * image.pitch] = 0xFF000001u + y;
    image.flip_verticle();
    EXPECT_EQ(at(0, 0), r);
    EXPECT_EQ(at(0, 2), p);
}

TEST_F(ShapesTest, RotationKeepsOrTurnsTheContent)
{
    fresh(5, 3, COLOUR_INVISIBLE);
    // Each pixel stores its own position, the row in the high digit of the blue byte and the
    // column in the low one, so a moved pixel shows where it came from.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            image.pixels[y * image.pitch + x] = 0xFF000000u + y * 16 + x;
    image.rotate_deg(0);
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(at(x, y), 0xFF000000u + y * 16 + x);

    // A quarter turn of a solid image grows it to hold every corner and leaves
    // whatever no old pixel maps to invisible.
    fresh(20, 10, COLOUR_RED);
    // The turned 20 by 10 image spans (20 + 10) * 0.707 = 21.2 pixels both ways, hence at least
    // 21. Its corners touch the middle parts of the new sides, which leaves the new corners empty.
    image.rotate_deg(45);
    EXPECT_GE(image.width, 21);
    EXPECT_GE(image.height, 21);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(image.width - 1, image.height - 1), 0u);
    EXPECT_EQ(at(image.width / 2, image.height / 2), COLOUR_RED.colour);

    // A zero size leaves no pixel array, so clearing, rotating and flipping all have to cope with
    // an empty image.
    fresh(0, 0, COLOUR_INVISIBLE);
    image.rotate_deg(30);
    image.flip_horizontal();
    EXPECT_EQ(image.width, 0);
}

} // namespace
