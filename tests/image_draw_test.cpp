// IMAGE primitives (lines, outlines, fills, gradients, arcs, XOR frames, darkening, clearing) and
// the pixel operations, with their clipping, dirty rectangles and fatal errors.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "image.h"
#include "velk_error.h"

namespace {

// Both colours are opaque and differ in every colour channel, so a drawn pixel cannot be mistaken
// for the background.
const INT_U32 BG = 0xFF102030u;
const INT_U32 INK = 0xFFE0D0C0u;

// Holds an image of known colour with no dirty rectangle, so that whatever changed() and
// expect_dirty() report comes from the calls under test.
struct CANVAS
{
    IMAGE image;
    explicit CANVAS(int w = 12, int h = 12, INT_U32 fill = BG)
    {
        image.reset((INT_S16)w, (INT_S16)h);
        image.clear(fill, 1);
        // Must follow reset and clear, so that preparing the canvas does not count as drawing. -1
        // in all four fields means nothing is dirty.
        image.dirty_x1 = image.dirty_x2 = image.dirty_y1 = image.dirty_y2 = -1;
    }
    INT_U32 at(int x, int y) const { return image.pixels[y * image.pitch + x]; }
    // The pixels that are no longer the background.
    std::set<std::pair<int, int>> changed(INT_U32 background = BG) const
    {
        // Compares whole 32-bit values, so a change of alpha alone counts, while drawing in the
        // background colour goes unseen. A canvas filled with another colour must pass that colour
        // in.
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < image.height; y++)
            for (int x = 0; x < image.width; x++)
                if (at(x, y) != background)
                    out.insert({x, y});
        return out;
    }
    void expect_dirty(int x1, int y1, int x2, int y2) const
    {
        EXPECT_EQ(x1, image.dirty_x1);
        EXPECT_EQ(y1, image.dirty_y1);
        EXPECT_EQ(x2, image.dirty_x2);
        EXPECT_EQ(y2, image.dirty_y2);
    }
};

using POINTS = std::set<std::pair<int, int>>;

TEST(ImageFill, FillClipsMarksAndBlends)
{
    CANVAS c;
    c.image.set_active_area(2, 3, 8, 9);
    // Sorted, the corners span columns -4 to 10 and rows 4 to 5. The active area cuts the columns
    // to 2 to 8, and the dirty rectangle must be the cut one, not the one asked for.
    c.image.fill_rect(10, 5, -4, 4, INK, 0); // corners in any order
    POINTS expected;
    for (int y = 4; y <= 5; y++)
        for (int x = 2; x <= 8; x++)
            expected.insert({x, y});
    EXPECT_EQ(expected, c.changed());
    c.expect_dirty(2, 4, 8, 5);

    // Blending follows the rule, whole-colour overwrite without blend.
    CANVAS b(5, 1, 0x80FFFFFFu);
    // Each channel gives (255 * 128 + 255 * 127) >> 8 = 254, so white over white loses one step.
    // The destination keeps its own alpha of 0x80.
    b.image.fill_rect(0, 0, 4, 0, 0x80FFFFFFu, 1);
    EXPECT_EQ(0x80FEFEFEu, b.at(4, 0));
    // With blending an alpha of 0 leaves the pixel as it is; without it, the next call stores the
    // value whole, alpha included.
    b.image.fill_rect(0, 0, 4, 0, 0x00FFFFFFu, 1);
    EXPECT_EQ(0x80FEFEFEu, b.at(0, 0));
    b.image.fill_rect(0, 0, 4, 0, 0x00123456u, 0);
    EXPECT_EQ(0x00123456u, b.at(2, 0));

    // Wholly outside the active area: nothing, and nothing dirty.
    CANVAS d;
    d.image.set_active_area(2, 2, 5, 5);
    d.image.fill_rect(6, 0, 11, 11, INK, 0);
    EXPECT_TRUE(d.changed().empty());
    d.expect_dirty(-1, -1, -1, -1);
}

TEST(ImageFill, BlendedFillMatchesTheRuleOverVariedPixels)
{
    // The alphas sit on the edges of the rule: 0 changes nothing, 1 and 0xF9 (249) are the ends of
    // the blended range, and 0xFA (250) is the first that counts as opaque.
    for (INT_U32 colour : {0x80FFFFFFu, 0x01123456u, 0xF9ABCDEFu, 0xFA00FF00u, 0x00FFFFFFu})
    {
        CANVAS c(11, 3);
        // The unsigned product wraps, which gives every pixel a different mix of channels and
        // alpha. Rows of 11 are no multiple of 4, so code working on groups of pixels would have a
        // remainder to handle.
        for (int i = 0; i < 11 * 3; i++)
            c.image.pixels[(i / 11) * c.image.pitch + i % 11] = 0x9E3779B9u * (INT_U32)(i + 1);
        std::vector<INT_U32> before;
        for (int i = 0; i < 11 * 3; i++)
            before.push_back(c.at(i % 11, i / 11));
        c.image.fill_rect(0, 0, 10, 2, colour, 1);
        const INT_U32 a = colour >> 24;
        for (int i = 0; i < 11 * 3; i++)
        {
            const INT_U32 d = before[(size_t)i];
            INT_U32 expected = d;
            // From 250 up the colour replaces the pixel whole, so 0xFA00FF00 also leaves its alpha
            // of 0xFA behind.
            if (a >= 250)
                expected = colour;
            else if (a > 0)
            {
                // The destination's alpha is kept and only the three colour channels are mixed.
                // Shifting by 8 divides by 256 although the weights add up to 255, so results come
                // out slightly dark.
                expected = d & 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8)
                    expected |=
                        ((((colour >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) >> 8)
                        << shift;
            }
            ASSERT_EQ(expected, c.at(i % 11, i / 11)) << std::hex << colour << " pixel " << i;
        }
    }
}

TEST(ImageFill, ClearActiveAreaOrWholeImage)
{
    CANVAS c;
    c.image.set_active_area(3, 3, 5, 4);
    // With 0 as second argument only the active area is cleared: columns 3 to 5 by rows 3 to 4
    // make 6 pixels.
    c.image.clear(INK, 0);
    EXPECT_EQ(6u, c.changed().size());

    c.image.drawing_enabled = 0;
    // With 1 the whole image is cleared despite the active area and the disabled drawing, and both
    // settings must be the same afterwards.
    c.image.clear(0x00ABCDEFu, 1);
    EXPECT_EQ(0x00ABCDEFu, c.at(0, 0));
    EXPECT_EQ(0x00ABCDEFu, c.at(11, 11));
    EXPECT_EQ(3, c.image.active_x1);
    EXPECT_EQ(5, c.image.active_x2);
    EXPECT_EQ(4, c.image.active_y2);
    EXPECT_EQ(0, c.image.drawing_enabled);

    // A saved active area of -1 stays -1.
    c.image.drawing_enabled = 1;
    // This rectangle lies wholly outside the 12 x 12 image, which leaves an active area of -1,
    // that is, nowhere to draw. Clearing the whole image still works and must not replace it with
    // a real area.
    c.image.add_rect_to_active_area(100, 100, 101, 101);
    c.image.clear(INK, 1);
    EXPECT_EQ(INK, c.at(7, 7));
    EXPECT_EQ(-1, c.image.active_x1);
    EXPECT_EQ(-1, c.image.active_y2);
}

TEST(ImageLine, PixelsOfThinLines)
{
    struct CASE
    {
        int x1, y1, x2, y2;
        // The minor coordinate moves by a truncated fraction: from (0, 0) to (4, 2), y is x / 2,
        // giving 0, 0, 1, 1, 2. From (1, 0) to (2, 4) y leads, and x reaches 2 only on the last
        // row.
        POINTS expected;
    } cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}}, // the ends are ordered first
        {0, 4, 4, 2, {{0, 4}, {1, 4}, {2, 3}, {3, 3}, {4, 2}}},
        {1, 0, 2, 4, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const CASE& k : cases)
    {
        CANVAS c;
        c.image.draw_line((INT_S16)k.x1, (INT_S16)k.y1, (INT_S16)k.x2, (INT_S16)k.y2, INK, 1, 0);
        EXPECT_EQ(k.expected, c.changed()) << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
        // The dirty rectangle needs sorted corners whichever way the line was given, so a rising
        // line such as (0, 4) to (4, 2) marks rows 2 to 4.
        c.expect_dirty(std::min(k.x1, k.x2), std::min(k.y1, k.y2), std::max(k.x1, k.x2),
                       std::max(k.y1, k.y2));
    }
}

TEST(ImageLine, WideLinesClippingAndBlend)
{
    CANVAS c;
    // Width 3 adds one row on each side of row 10. It thickens the line across its direction only;
    // the ends stay at columns 0 and 9.
    c.image.draw_line(0, 10, 9, 10, INK, 3, 0);
    POINTS expected;
    for (int y = 9; y <= 11; y++)
        for (int x = 0; x <= 9; x++)
            expected.insert({x, y});
    EXPECT_EQ(expected, c.changed());

    CANVAS w2;
    // An even width has no centre, and the extra column goes to the lower side. Two columns by
    // four rows make the 8 pixels.
    w2.image.draw_line(5, 0, 5, 3, INK, 2, 0); // y-major: columns 4 and 5
    EXPECT_EQ(8u, w2.changed().size());
    EXPECT_NE(BG, w2.at(4, 0));
    EXPECT_NE(BG, w2.at(5, 3));

    CANVAS clip;
    clip.image.set_active_area(2, 0, 5, 11);
    // Both ends lie outside the active area, so the line must be cut at each side rather than
    // dropped.
    clip.image.draw_line(-10, 3, 20, 3, INK, 1, 0);
    POINTS inside = {{2, 3}, {3, 3}, {4, 3}, {5, 3}};
    EXPECT_EQ(inside, clip.changed());

    CANVAS blend(3, 1, 0xFFFFFFFFu);
    blend.image.draw_line(0, 0, 2, 0, 0x80FFFFFFu, 1, 1);
    EXPECT_EQ(0xFFFEFEFEu, blend.at(1, 0));
    // Without blending the half-transparent black is stored as it is, alpha included.
    blend.image.draw_line(0, 0, 2, 0, 0x80000000u, 1, 0);
    EXPECT_EQ(0x80000000u, blend.at(2, 0));
}

TEST(ImageRect, OutlineSidesWidthsAndClipping)
{
    CANVAS top;
    // The last argument is a mask of sides, and 4 is the top one. Corner pixels belong to the
    // columns, so a top row drawn alone runs from 1 to 8 and leaves 0 and 9 bare.
    top.image.draw_rect(0, 0, 9, 9, INK, 1, 4);
    POINTS expected;
    for (int x = 1; x <= 8; x++)
        expected.insert({x, 0});
    EXPECT_EQ(expected, top.changed());

    CANVAS all;
    // The corners come in reverse order and the mask 15 asks for all four sides. Over columns 2 to
    // 7 and rows 1 to 6, two full columns of 6 and two rows of 4 without their ends make 20
    // pixels.
    all.image.draw_rect(7, 6, 2, 1, INK, 1, 15);
    EXPECT_EQ(2 * 6 + 2 * 4, (int)all.changed().size());
    EXPECT_NE(BG, all.at(2, 1));
    EXPECT_NE(BG, all.at(7, 6));
    all.expect_dirty(2, 1, 7, 6);

    // The corners belong to the columns and are blended once.
    CANVAS corner(4, 4, 0xFF000000u);
    // One blend of half-transparent white over black gives 255 * 128 >> 8 = 127, or 0x7F. A corner
    // blended by both its row and its column would reach 190, or 0xBE.
    corner.image.draw_rect(0, 0, 3, 3, 0x80FFFFFFu, 1, 15);
    EXPECT_EQ(0xFF7F7F7Fu, corner.at(0, 0));
    EXPECT_EQ(0xFF7F7F7Fu, corner.at(1, 0));

    // A side outside the active area is dropped; the others stop at its edge.
    CANVAS clip;
    clip.image.set_active_area(3, 0, 11, 11);
    // The left column at x = 0 is cut off. The rows leave out the end pixels of the clipped range
    // 3 to 6, so they cover only 4 and 5; column 3 stays bare although it belongs to the dirty
    // rectangle.
    clip.image.draw_rect(0, 2, 6, 5, INK, 1, 15);
    POINTS clipped;
    for (int x = 4; x <= 5; x++)
    {
        clipped.insert({x, 2});
        clipped.insert({x, 5});
    }
    for (int y = 2; y <= 5; y++)
        clipped.insert({6, y});
    EXPECT_EQ(clipped, clip.changed());
    clip.expect_dirty(3, 2, 6, 5);

    // Width 3 nests outlines at -1, 0 and 1.
    CANVAS wide;
    // The three outlines run from 2 to 9, 3 to 8 and 4 to 7, so (1, 1) outside and (5, 5) inside
    // remain background.
    wide.image.draw_rect(3, 3, 8, 8, INK, 3, 15);
    EXPECT_NE(BG, wide.at(2, 2));
    EXPECT_NE(BG, wide.at(4, 4));
    EXPECT_EQ(BG, wide.at(5, 5));
    EXPECT_EQ(BG, wide.at(1, 1));
}

TEST(ImageRounded, ArcPointsAndRadius)
{
    CANVAS arc(120, 220);
    arc.image.set_active_area(0, 0, 119, 219);
    // The arguments are the corner point, the radius and a mask of corners, where 1 is the
    // top-left. The first joining line is walked downwards from (101, 201) to (100, 203); half a
    // step in x truncates to 0, so row 202 is still at column 101.
    arc.image.draw_rounding(100, 200, 3, 1, INK);
    // Points (100, 203), (101, 201), (102, 201), (103, 200) joined by lines.
    POINTS expected = {{100, 203}, {101, 202}, {101, 201}, {102, 201}, {103, 200}};
    EXPECT_EQ(expected, arc.changed());

    CANVAS same(120, 220);
    // With several bits set only one corner is drawn: 3 gives the same arc as 1, not two arcs.
    same.image.draw_rounding(100, 200, 3, 3, INK); // lowest bit: top-left
    EXPECT_EQ(expected, same.changed());
    CANVAS none(120, 220);
    none.image.draw_rounding(100, 200, 0, 1, INK);
    none.image.draw_rounding(100, 200, 3, 0, INK);
    EXPECT_TRUE(none.changed().empty());

    CANVAS br;
    // Bit 8 is the bottom-right corner. The arc bends towards (10, 10) but runs from (7, 10)
    // through (9, 9) to (10, 7).
    br.image.draw_rounding(10, 10, 3, 8, INK);
    EXPECT_NE(BG, br.at(7, 10));
    EXPECT_NE(BG, br.at(10, 7));
    EXPECT_NE(BG, br.at(9, 9));

    // The radius is a third of the shorter side: 30 / 3 = 10 here, and 2 / 3 truncates to 0 for
    // the 2 x 2 case. The corners may come in either order.
    EXPECT_EQ(10, IMAGE::calc_rounded_rect_radius(0, 0, 29, 59));
    EXPECT_EQ(0, IMAGE::calc_rounded_rect_radius(0, 0, 1, 1));
    EXPECT_EQ(10, IMAGE::calc_rounded_rect_radius(29, 59, 0, 0));
}

TEST(ImageRounded, OutlineWithSquareAndRoundCorners)
{
    CANVAS square;
    // A corner mask of 0 overrides the radius of 3, so the outline must equal that of draw_rect
    // pixel by pixel.
    square.image.draw_rounded_rect(1, 1, 10, 10, INK, 3, 0);
    CANVAS plain;
    plain.image.draw_rect(1, 1, 10, 10, INK, 1, 15);
    EXPECT_EQ(plain.changed(), square.changed());

    CANVAS round;
    // A radius of -1 asks for the calculated one: the box is 10 pixels wide, so it is 10 / 3 = 3.
    // The corner pixels themselves must then stay bare.
    round.image.draw_rounded_rect(1, 1, 10, 10, INK, -1, 15);
    EXPECT_EQ(BG, round.at(1, 1));
    EXPECT_EQ(BG, round.at(10, 10));
    EXPECT_NE(BG, round.at(5, 1));
    EXPECT_NE(BG, round.at(1, 5));
    EXPECT_NE(BG, round.at(2, 2)); // the arc for radius 3 passes (2, 2)
}

TEST(ImageGradient, HorizontalAndVertical)
{
    CANVAS v(3, 11);
    // Eleven rows make ten steps, so row 5 is 255 * 5 / 10 = 127, or 0x7F, and the last row
    // reaches the end colour exactly.
    v.image.fill_vfaded_rect(0, 0, 2, 10, COLOUR_BLACK, COLOUR_WHITE, 0);
    EXPECT_EQ(0xFF000000u, v.at(1, 0));
    EXPECT_EQ(0xFF7F7F7Fu, v.at(1, 5));
    EXPECT_EQ(0xFFFFFFFFu, v.at(1, 10));

    // Falling channels truncate toward zero; alpha follows the gradient too.
    CANVAS h(5, 2);
    h.image.fill_hfaded_rect(0, 0, 4, 1, 0x00FF0000u, 0xFF000000u, 0);
    EXPECT_EQ(0x00FF0000u, h.at(0, 1));
    EXPECT_EQ(0x3FC00000u, h.at(1, 1)); // 255 - 255 / 4 = 192; 255 / 4 = 63
    EXPECT_EQ(0xFF000000u, h.at(4, 0));

    // Clipped columns keep their place on the unclipped ramp.
    CANVAS clip(5, 1);
    clip.image.set_active_area(2, 0, 4, 0);
    // Column 2 is halfway along the full range 0 to 4, hence 0x7F. Starting the ramp at the clip
    // edge would make it black.
    clip.image.fill_hfaded_rect(0, 0, 4, 0, COLOUR_BLACK, COLOUR_WHITE, 0);
    EXPECT_EQ(BG, clip.at(1, 0));
    EXPECT_EQ(0xFF7F7F7Fu, clip.at(2, 0));
    clip.expect_dirty(2, 0, 4, 0);

    CANVAS one(3, 3);
    // A gradient one pixel long has no steps to divide the difference by; it takes the first
    // colour.
    one.image.fill_hfaded_rect(1, 0, 1, 2, INK, COLOUR_WHITE, 0);
    EXPECT_EQ(INK, one.at(1, 2));
    one.image.fill_vfaded_rect(0, 1, 2, 1, COLOUR_RED, COLOUR_WHITE, 0);
    EXPECT_EQ((INT_U32)COLOUR_RED, one.at(2, 1));

    // Blending uses each gradient colour's own alpha.
    CANVAS b(3, 1, 0xFF000000u);
    // The ramp runs through alpha as well: 0 at the first pixel leaves the background, 127 in the
    // middle blends, and 255 at the last replaces it.
    b.image.fill_hfaded_rect(0, 0, 2, 0, 0x00FFFFFFu, 0xFFFFFFFFu, 1);
    EXPECT_EQ(0xFF000000u, b.at(0, 0));
    EXPECT_EQ(0xFF7E7E7Eu, b.at(1, 0)); // alpha 127: 255 * 127 >> 8
    EXPECT_EQ(0xFFFFFFFFu, b.at(2, 0));
}

TEST(ImageXor, FrameTwiceRestoresAndCornersCancel)
{
    CANVAS c(12, 12, 0x80102030u);
    // Only the channels set in the mask are inverted, so green 0x20 becomes 0xDF while red and
    // blue stay. A corner lies on both a row and a column and is inverted twice.
    c.image.draw_xor_rect(2, 2, 6, 5, 0xFF00FF00u);
    EXPECT_EQ(0xFF102030u, c.at(2, 2)); // inverted twice: colour kept, alpha opaque
    EXPECT_EQ(0xFF10DF30u, c.at(3, 2));
    EXPECT_EQ(0xFF10DF30u, c.at(2, 3));
    EXPECT_EQ(0x80102030u, c.at(4, 4));
    c.expect_dirty(2, 2, 6, 5);
    // The same frame with swapped corners must hit exactly the same pixels, or the colours would
    // not come back. The alpha is not restored: it was forced to opaque by the first pass.
    c.image.draw_xor_rect(6, 5, 2, 2, 0xFF00FF00u);
    EXPECT_EQ(0xFF102030u, c.at(3, 2)); // the colour is back, alpha now opaque
    EXPECT_EQ(0x80102030u, c.at(4, 4));

    // An edge outside the active area is not drawn; corners on it are inverted once.
    CANVAS clip(12, 12, 0xFF000000u);
    clip.image.set_active_area(0, 3, 11, 11);
    // The top edge at row 1 is cut off, so the left column starts at (2, 3) and is inverted there
    // once. The bottom corner (2, 6) still lies on two edges and cancels out.
    clip.image.draw_xor_rect(2, 1, 5, 6, 0xFFFFFFFFu);
    EXPECT_EQ(0xFFFFFFFFu, clip.at(2, 3));
    EXPECT_EQ(0xFF000000u, clip.at(3, 3));
    EXPECT_EQ(0xFF000000u, clip.at(2, 6));
    EXPECT_EQ(0xFFFFFFFFu, clip.at(3, 6));
}

TEST(ImageDarken, AmountsAndClamping)
{
    struct CASE
    {
        // A percentage taken off each colour channel: 0x64 is 100, and 30 leaves 70, or 0x46.
        // Amounts below 0 act as 0 and those above 100 as 100; the alpha of 0x80 never changes.
        int amount;
        INT_U32 expected;
    } cases[] = {{0, 0x80646464u},
                 {-20, 0x80646464u},
                 {30, 0x80464646u},
                 {100, 0x80000000u},
                 {150, 0x80000000u}};
    for (const CASE& k : cases)
    {
        CANVAS c(4, 4, 0x80646464u);
        c.image.set_active_area(1, 1, 3, 3);
        // Only columns and rows 1 to 2 lie in both the rectangle and the active area. (0, 0) is
        // outside the area and (3, 3) outside the rectangle, so both must keep their colour.
        c.image.darken_rect(0, 0, 2, 2, (INT_S16)k.amount);
        EXPECT_EQ(k.expected, c.at(2, 2)) << k.amount;
        EXPECT_EQ(0x80646464u, c.at(0, 0));
        EXPECT_EQ(0x80646464u, c.at(3, 3));
    }
}

TEST(ImageDraw, NothingHappensWhileNotDrawable)
{
    CANVAS c;
    c.image.drawing_enabled = 0;
    c.image.fill_rect(0, 0, 11, 11, INK, 0);
    c.image.draw_line(0, 0, 11, 11, INK, 3, 0);
    c.image.draw_rect(0, 0, 11, 11, INK, 2, 15);
    c.image.draw_rounded_rect(0, 0, 11, 11, INK, -1, 15);
    c.image.fill_hfaded_rect(0, 0, 11, 11, INK, BG, 0);
    c.image.fill_vfaded_rect(0, 0, 11, 11, INK, BG, 0);
    c.image.draw_xor_rect(0, 0, 11, 11, INK);
    c.image.darken_rect(0, 0, 11, 11, 50);
    // Unlike the whole-image form with 1, clearing only the active area obeys the disabled
    // drawing.
    c.image.clear(INK, 0);
    EXPECT_TRUE(c.changed().empty());
    c.expect_dirty(-1, -1, -1, -1);
    // Not even an invisible colour is looked at.
    c.image.draw_line(0, 0, 1, 1, COLOUR_INVISIBLE, 1, 0);
}

TEST(ImageDrawDeathTest, FatalErrors)
{
    // The threadsafe style runs the test binary again for each death check instead of continuing
    // in a plain fork, so everything before a check is executed anew in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Drawable, but the pixels are gone.
    auto no_pixels = [] {
        IMAGE image;
        image.reset(4, 4);
        COLOUR* held = image.pixels; // given back should the fill return
        // The size and drawing state stay valid while the pixel pointer is null, so the fill gets
        // past its early exits and has to stop on the pointer itself.
        image.pixels = nullptr;
        image.fill_rect(0, 0, 1, 1, INK, 0);
        image.pixels = held;
    };
    EXPECT_DEATH(no_pixels(), "0002");
    // Each check builds its own image inside the child process. The line gets 0x00FFFFFF, the very
    // value a blended fill_rect accepts and leaves without effect; here it ends the process.
    auto invisible = [](int which) {
        IMAGE image;
        image.reset(4, 4);
        if (which == 0)
            image.draw_line(0, 0, 3, 3, 0x00FFFFFFu, 1, 0);
        else if (which == 1)
            image.draw_rect(0, 0, 3, 3, COLOUR_INVISIBLE, 1, 15);
        else
            image.draw_xor_rect(0, 0, 3, 3, COLOUR_INVISIBLE);
    };
    // The second argument is a pattern matched against what the dying process writes to its error
    // output, so the error number has to appear there.
    EXPECT_DEATH(invisible(0), "0003");
    EXPECT_DEATH(invisible(1), "0003");
    EXPECT_DEATH(invisible(2), "0003");
}

// Pixel operations.

TEST(ImagePixels, RealphaForms)
{
    CANVAS c(3, 1, 0);
    c.image.pixels[0] = 0xFF112233u;
    c.image.pixels[1] = 0x80112233u;
    c.image.pixels[2] = 0x00112233u;
    // With the first flag set the given alpha scales the existing one, so 255 changes nothing. The
    // following 128 takes 0xFF to 0x80 and 0x80 to 0x40.
    c.image.realpha(255, 1, 0);
    EXPECT_EQ(0xFF112233u, c.at(0, 0));
    EXPECT_EQ(0x80112233u, c.at(1, 0));
    c.image.realpha(128, 1, 0);
    EXPECT_EQ(0x80112233u, c.at(0, 0));
    EXPECT_EQ(0x40112233u, c.at(1, 0));
    // With the second flag set the alpha is assigned, not scaled, but pixels at alpha 0 are left
    // alone. With neither flag, as in the next call, they get it too.
    c.image.realpha(200, 0, 1);
    EXPECT_EQ(0xC8112233u, c.at(0, 0));
    EXPECT_EQ(0x00112233u, c.at(2, 0));
    c.image.realpha(7, 0, 0);
    EXPECT_EQ(0x07112233u, c.at(2, 0));
    c.image.realpha(0, 1, 0);
    EXPECT_EQ(0x00112233u, c.at(0, 0));
    c.expect_dirty(0, 0, 2, 0);
}

TEST(ImagePixels, ReplaceColourAndTransparent)
{
    CANVAS c(3, 1, 0);
    c.image.pixels[0] = 0x80000000u;
    c.image.pixels[1] = 0xFF000000u;
    c.image.pixels[2] = 0x01000000u;
    // With 0 as last argument all 32 bits must match, so only the opaque black pixel is replaced.
    c.image.replace_colour(COLOUR_BLACK, COLOUR_WHITE, 0);
    EXPECT_EQ(0x80000000u, c.at(0, 0));
    EXPECT_EQ(0xFFFFFFFFu, c.at(1, 0));
    // With 1 the alpha is left out of the comparison and each pixel keeps its own; the 0x12 of the
    // new colour is not used.
    c.image.replace_colour(COLOUR_BLACK, 0x12FFFFFFu, 1);
    EXPECT_EQ(0x80FFFFFFu, c.at(0, 0));
    EXPECT_EQ(0x01FFFFFFu, c.at(2, 0));

    CANVAS t(3, 1, 0);
    t.image.pixels[0] = 0x00112233u;
    t.image.pixels[1] = 0x01112233u;
    t.image.pixels[2] = 0x05112233u;
    // The second argument is the highest alpha still taken as transparent. At 0 only the first
    // pixel qualifies; at 5 the pixels with alpha 1 and 5 do as well, and the new colour replaces
    // them whole.
    t.image.replace_transparent(COLOUR_RED, 0);
    EXPECT_EQ((INT_U32)COLOUR_RED, t.at(0, 0));
    EXPECT_EQ(0x01112233u, t.at(1, 0));
    t.image.replace_transparent(COLOUR_BLUE, 5);
    EXPECT_EQ((INT_U32)COLOUR_BLUE, t.at(1, 0));
    EXPECT_EQ((INT_U32)COLOUR_BLUE, t.at(2, 0));
}

TEST(ImagePixels, TrialphaRecolourAndGrey)
{
    CANVAS c(2, 1, 0);
    c.image.pixels[0] = 0xFFFF0000u;
    c.image.pixels[1] = 0x80FF0000u;
    // Pure red pixels take the first of the three colours. The last argument decides about alpha:
    // 0 writes the colour whole, 1 keeps the pixel's own.
    c.image.set_trialpha_colours(0xFF112233u, COLOUR_GREEN, COLOUR_BLUE, 0);
    EXPECT_EQ(0xFF112233u, c.at(0, 0));
    EXPECT_EQ(0xFF112233u, c.at(1, 0));
    // The call above overwrote both pixels, so the red ones are put back before the other form is
    // tried.
    c.image.pixels[0] = 0xFFFF0000u;
    c.image.pixels[1] = 0x80FF0000u;
    c.image.set_trialpha_colours(0xFF112233u, COLOUR_GREEN, COLOUR_BLUE, 1);
    EXPECT_EQ(0xFF112233u, c.at(0, 0));
    EXPECT_EQ(0x80112233u, c.at(1, 0));

    CANVAS r(2, 1, 0x40FFFFFFu);
    r.image.pixels[1] = 0xFF000000u;
    // Recolouring keeps lightness: white stays white and black stays black whatever the tint, and
    // the alpha is untouched.
    r.image.recolour(COLOUR_RED);
    EXPECT_EQ(0x40FFFFFFu, r.at(0, 0));
    EXPECT_EQ(0xFF000000u, r.at(1, 0));

    CANVAS g(1, 1, 0x7F0A141Eu);
    // The channels are 10, 20 and 30. A plain average would be 20, or 0x14, while the expected
    // 0x12 is 18, so they are weighted. The alpha is kept.
    g.image.make_grey();
    EXPECT_EQ(0x7F121212u, g.at(0, 0));
}

TEST(ImagePixels, OnlyTheActiveAreaAndNotForEmptyImages)
{
    CANVAS c(6, 6, 0xFF808080u);
    c.image.set_active_area(2, 2, 3, 4);
    c.image.drawing_enabled = 0; // the pixel operations do not look at it
    // The order matters: this sets the alpha to 0 and make_grey leaves the grey at 0x80, which
    // gives the exact 0x00808080 that replace_colour looks for.
    c.image.realpha(0, 0, 0);
    c.image.make_grey();
    c.image.replace_colour(0x00808080u, COLOUR_RED, 0);
    c.image.recolour(COLOUR_RED);
    c.image.set_trialpha_colours(COLOUR_WHITE, COLOUR_WHITE, COLOUR_WHITE, 0);
    c.image.replace_transparent(COLOUR_GREEN, 0);
    // Two columns by three rows make the 6 pixels. All six calls together may touch no others, and
    // the dirty rectangle is that same area.
    EXPECT_EQ(6u, c.changed(0xFF808080u).size());
    EXPECT_EQ(0xFF808080u, c.at(1, 2));
    EXPECT_EQ(0xFF808080u, c.at(2, 5));
    c.expect_dirty(2, 2, 3, 4);

    // An image that was never given a size has no pixels, so the operations must return before
    // reading or marking anything.
    IMAGE empty;
    empty.realpha(0, 0, 0);
    empty.make_grey();
    EXPECT_EQ(-1, empty.dirty_x1);

    CANVAS none(4, 4, 0x00000000u);
    // The rectangle lies outside the 4 x 4 image and leaves no active area. Every pixel would
    // match replace_transparent, so only that empty area keeps them from changing.
    none.image.add_rect_to_active_area(9, 9, 9, 9);
    none.image.replace_transparent(COLOUR_RED, 0);
    EXPECT_TRUE(none.changed(0).empty());
    none.expect_dirty(-1, -1, -1, -1);
}

} // namespace
