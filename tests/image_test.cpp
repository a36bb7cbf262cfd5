// IMAGE raster: sizing and pitch, active area, dirty rectangle, blits in the four copy modes with
// their clipping, external pixels and the presentation export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

#include "image.h"
#include "window.h"

namespace {

// The blend rule written out channel by channel, as the reference for the optimised loops.
INT_U32 reference_blend(INT_U32 s, INT_U32 d)
{
    // The alpha decides between three cases. The threshold is 250, so 249 still mixes while 250
    // and above take the source whole, its alpha included.
    const INT_U32 a = s >> 24;
    if (a == 0)
        return d;
    if (a >= COLOUR::alpha_solid_threshold)
        return s;
    // A mixed pixel keeps the destination's alpha; the loop below fills in just blue, green and
    // red.
    INT_U32 out = d & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const INT_U32 sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // The weights add up to 255 but the shift divides by 256, so mixing loses a little: white
        // at alpha 128 over white gives 255 * 255 >> 8 = 254.
        out |= ((sc * a + dc * (255 - a)) >> 8) << shift;
    }
    return out;
}

// Gives the expected pixel for one source and destination pair. The two alpha modes leave the
// destination's colour bytes alone and use nothing but the source's alpha.
INT_U32 reference_combine(INT_U32 s, INT_U32 d, int type)
{
    switch (type)
    {
    case IMAGE_COPY_SOLID: return s;
    // Any source alpha above 0 makes the destination solid, so 1 counts as much as 255.
    case IMAGE_COPY_ALPHA_STENCIL: return (d & 0x00FFFFFFu) | ((s >> 24) ? 0xFF000000u : 0);
    // This divides by 255, unlike the blend, so a solid source leaves the alpha unchanged. The
    // division truncates: 1 * 254 / 255 gives 0.
    case IMAGE_COPY_ALPHA_MULTIPLY:
        return (d & 0x00FFFFFFu) | (((s >> 24) * (d >> 24) / 255) << 24);
    default: return reference_blend(s, d);
    }
}

INT_U32 px(const IMAGE& image, int x, int y)
{
    return image.pixels[y * image.pitch + x];
}

// The same seed repeats the same content within a build, so a failing case can be run again.
// Padding beyond the width is left as it was.
void fill_random(IMAGE& image, unsigned seed)
{
    srand(seed);
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
        {
            // rand may deliver as few as 15 bits, so two calls are joined to reach the upper
            // bytes.
            INT_U32 v = ((INT_U32)rand() << 16) ^ (INT_U32)rand();
            // Mostly the alphas that matter most: clear, solid, and the threshold's neighbours.
            const INT_U32 alphas[] = {0, 255, 249, 250, 1, 128, (INT_U32)rand() & 0xFF};
            // Six of the seven entries are fixed. An even spread over 256 alphas would rarely hit
            // 0, 249, 250 or 255, where the blend changes its behaviour.
            v = (v & 0x00FFFFFFu) | (alphas[rand() % 7] << 24);
            image.pixels[y * image.pitch + x] = v;
        }
}

// The bounds are inclusive, and -1 in all four means that nothing is dirty.
void expect_dirty(const IMAGE& image, int x1, int y1, int x2, int y2)
{
    EXPECT_EQ(x1, image.dirty_x1);
    EXPECT_EQ(y1, image.dirty_y1);
    EXPECT_EQ(x2, image.dirty_x2);
    EXPECT_EQ(y2, image.dirty_y2);
}

// reset marks the whole image dirty, so a test that checks the dirty bounds of a later call must
// run this in between.
void make_clean(IMAGE& image)
{
    image.dirty_x1 = image.dirty_x2 = image.dirty_y1 = image.dirty_y2 = -1;
}

TEST(ImageSizing, EmptyImageAndDefaults)
{
    IMAGE image;
    EXPECT_EQ(nullptr, image.pixels);
    EXPECT_EQ(0, image.width);
    EXPECT_EQ(0, image.height);
    EXPECT_EQ(-1, image.active_x1);
    EXPECT_EQ(-1, image.active_y2);
    EXPECT_EQ(1, image.drawing_enabled);
    EXPECT_EQ(10, image.font_id);
    EXPECT_EQ(22, image.font_x_sz);
    EXPECT_EQ(22, image.font_y_sz);
    expect_dirty(image, -1, -1, -1, -1);

    image.reset(3, 2);
    ASSERT_NE(nullptr, image.pixels);
    // The loop runs over pitch rather than width, so the padding of both rows has to be zero as
    // well.
    for (int i = 0; i < image.pitch * 2; i++)
        EXPECT_EQ(0u, (INT_U32)image.pixels[i]);
    EXPECT_EQ(0, image.active_x1);
    EXPECT_EQ(2, image.active_x2);
    EXPECT_EQ(1, image.active_y2);
}

TEST(ImageSizing, PitchFollowsRowAlignment)
{
    struct CASE
    {
        // The pitch is the width rounded up to a multiple of the alignment, which need not be a
        // power of two: width 7 at alignment 6 gives 12. Zero and negative alignments act as 8.
        int width, alignment, pitch;
    } cases[] = {{7, 0, 8}, {7, 1, 7}, {7, 6, 12}, {12, 5, 15}, {8, 0, 8}, {12, 6, 12}, {7, -3, 8}};
    for (const CASE& c : cases)
    {
        IMAGE image;
        // The alignment has to be in place before reset, which lays out the rows.
        image.row_alignment = (INT_S16)c.alignment;
        image.reset((INT_S16)c.width, 3);
        EXPECT_EQ(c.pitch, image.pitch) << c.width << " / " << c.alignment;
    }
}

TEST(ImageSizing, ResetSameSizeKeepsContentOtherSizesClear)
{
    IMAGE image;
    image.reset(4, 4);
    image.pixels[5] = 0xFF123456u;
    image.set_active_area(1, 1, 2, 2);
    image.max_width = 9;
    make_clean(image);
    image.drawing_enabled = 0;

    // A reset to the same size still does work: it widens the active area to the full image, marks
    // everything dirty and drops the size cap, while pixels and the drawing switch stay.
    image.reset(4, 4);
    EXPECT_EQ(0xFF123456u, (INT_U32)image.pixels[5]);
    expect_dirty(image, 0, 0, 3, 3);
    EXPECT_EQ(0, image.active_x1);
    EXPECT_EQ(3, image.active_x2);
    EXPECT_EQ(0, image.drawing_enabled); // the same size leaves the switch alone
    EXPECT_EQ(0, image.max_width);

    // One zero side is enough to empty the image: the array goes, width and pitch become 0, and
    // the active and dirty bounds become -1. Unlike the reset above, this one turns drawing back
    // on.
    image.reset(0, 5);
    EXPECT_EQ(nullptr, image.pixels);
    EXPECT_EQ(0, image.width);
    EXPECT_EQ(0, image.pitch);
    expect_dirty(image, -1, -1, -1, -1);
    EXPECT_EQ(-1, image.active_x1);
    EXPECT_EQ(1, image.drawing_enabled);

    // Shrinking keeps no dirty bounds past the new edges.
    image.reset(10, 10);
    // These bounds reach column and row 9, which no longer exist after shrinking to 5 by 5.
    // Keeping them would let later code run past the new array.
    image.mark_dirty_area(2, 2, 9, 9);
    image.reset(5, 5);
    expect_dirty(image, 0, 0, 4, 4);
}

// A new array over memory that held other pixels: reset clears it all; reset_to_overwrite leaves
// the picture to its caller but clears a row's padding and the extra rows, which no caller
// writes, for a small image as for a screen-sized one (whose block the host takes apart, in large
// pages where it can). (The memory is given back and asked for again at the same size, so that
// the allocator hands the dirty block out again; the sanitizer build fills a new block itself.)
TEST(ImageSizing, ANewArrayOverDirtyMemoryIsClearedWhereTheCallerDoesNotWrite)
{
    const struct
    {
        bool whole;     // reset (true) or reset_to_overwrite
        int alignment;  // row alignment: padding beyond the width of 3
        int extra_rows; // rows below the picture
        INT_S16 width, height;
    } cases[] = {{true, 4, 2, 3, 5},       {false, 4, 2, 3, 5},      {false, 1, 0, 3, 5},
                 {false, 0, 1, 3, 5},      {true, 0, 0, 640, 480},   {false, 8, 1, 641, 480},
                 {true, 0, 0, 1024, 1024}, {false, 0, 0, 1024, 1024}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.whole << " " << c.alignment << " " << c.extra_rows
                                        << " " << c.width << "x" << c.height);
        IMAGE image;
        // Both settings change the size of the array, so they come before the first reset.
        image.row_alignment = (INT_S16)c.alignment;
        image.extra_rows = (INT_S16)c.extra_rows;
        image.reset(c.width, c.height);
        // This counts the whole array, padding and extra rows included. Width 3 at alignment 4
        // with 5 rows and 2 extra gives 4 * 7 = 28 entries.
        const int count = image.pitch * (c.height + c.extra_rows);
        for (int i = 0; i < count; ++i)
            image.pixels[i] = 0xFFABCDEFu;
        image.reset(0, 0);
        if (c.whole)
            image.reset(c.width, c.height);
        else
            image.reset_to_overwrite(c.width, c.height);
        ASSERT_NE(nullptr, image.pixels);
        int not_cleared = 0, first = -1;
        for (int i = 0; i < count; ++i)
        {
            // An entry is part of the picture if its row and its column both fall inside the asked
            // size. In the 28-entry case that is 15 entries, so reset_to_overwrite must have
            // cleared the other 13. Cases without padding or extra rows leave it nothing to check
            // beyond getting an array.
            const bool picture = i / image.pitch < c.height && i % image.pitch < c.width;
            // The increment runs for each entry left uncleared, but its old value is 0 just once,
            // so first keeps the earliest index.
            if ((c.whole || !picture) && image.pixels[i] != 0u && not_cleared++ == 0)
                first = i;
        }
        EXPECT_EQ(0, not_cleared) << "first at " << first;
    }
}

TEST(ImageSizing, AssignmentCopiesPixelsAndSize)
{
    IMAGE a, b;
    a.reset(5, 3);
    fill_random(a, 1);
    // The target starts with another size, so the assignment has to replace its array and not just
    // copy pixels.
    b.reset(2, 2);
    b = a;
    ASSERT_EQ(5, b.width);
    ASSERT_EQ(3, b.height);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(px(a, x, y), px(b, x, y));

    IMAGE empty;
    b = empty;
    EXPECT_EQ(nullptr, b.pixels);
    EXPECT_EQ(0, b.width);
}

// Taking over an image gives what assignment gives (pixels, size, active and dirty area) and
// empties the source; a source that must keep its pixels (a view of foreign ones, rows laid out
// otherwise) is copied and kept.
TEST(ImageSizing, TakingOverGivesWhatAssignmentGives)
{
    // The first pass lets the pixel array change hands. The second gives the source another row
    // alignment than the target, which forces a copy.
    for (const bool can_move : {true, false})
    {
        SCOPED_TRACE(can_move ? "owned pixels" : "rows aligned otherwise");
        IMAGE source, assigned, taken;
        if (!can_move)
            source.row_alignment = 4;
        source.reset(5, 3);
        fill_random(source, 7);
        assigned.reset(2, 2);
        taken.reset(2, 2);
        make_clean(assigned);
        make_clean(taken);
        // Assignment runs first because it leaves the source intact, whereas take_over may empty
        // it. Both targets were prepared alike, so any difference comes from the call.
        assigned = source;
        // The address is noted before the call, since the source may have no array afterwards.
        const COLOUR* source_pixels = source.pixels;
        taken.take_over(source);

        ASSERT_EQ(5, taken.width);
        ASSERT_EQ(3, taken.height);
        // Equal addresses prove that the array moved; different ones prove that it was copied.
        EXPECT_EQ(can_move, taken.pixels == source_pixels);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(px(assigned, x, y), px(taken, x, y)) << x << "," << y;
        const auto active = [](const IMAGE& image) {
            return std::make_tuple(image.active_x1, image.active_y1, image.active_x2,
                                   image.active_y2);
        };
        EXPECT_EQ(active(assigned), active(taken));
        expect_dirty(taken, assigned.dirty_x1, assigned.dirty_y1, assigned.dirty_x2,
                     assigned.dirty_y2);
        if (can_move)
        {
            // The array now has one owner. If the source kept its pointer, both destructors would
            // free the same memory.
            EXPECT_EQ(nullptr, source.pixels);
            EXPECT_EQ(0, source.width);
            EXPECT_EQ(0, source.height);
        }
        else
        {
            ASSERT_EQ(5, source.width);
            EXPECT_EQ(px(assigned, 4, 2), px(source, 4, 2));
        }
    }
}

TEST(ImageClip, ActiveAreaSortsAndClamps)
{
    IMAGE image;
    image.reset(5, 5);
    // The corners are sorted to 2 and 10 first, then 10 is clamped to the last column and row, 4.
    image.set_active_area(10, 10, 2, 2);
    EXPECT_EQ(2, image.active_x1);
    EXPECT_EQ(2, image.active_y1);
    EXPECT_EQ(4, image.active_x2);
    EXPECT_EQ(4, image.active_y2);
    image.set_active_area(-5, 3, 1, -1);
    EXPECT_EQ(0, image.active_x1);
    EXPECT_EQ(0, image.active_y1);
    EXPECT_EQ(1, image.active_x2);
    EXPECT_EQ(3, image.active_y2);

    image.set_active_area(0, 0, 4, 4);
    // Despite its name the call intersects: rows 1 to 9 meet the current 0 to 4 in 1 to 4, and
    // columns 3 and 1 are sorted to 1 to 3. The area can shrink but not grow.
    image.add_rect_to_active_area(3, 1, 1, 9);
    EXPECT_EQ(1, image.active_x1);
    EXPECT_EQ(1, image.active_y1);
    EXPECT_EQ(3, image.active_x2);
    EXPECT_EQ(4, image.active_y2);
    image.add_rect_to_active_area(2, 2, 2, 2);
    EXPECT_EQ(2, image.active_x1);
    EXPECT_EQ(2, image.active_x2);
}

TEST(ImageClip, RectangleOutsideLeavesNothingDrawable)
{
    IMAGE image, src;
    image.reset(5, 5);
    src.reset(5, 5);
    src.clear(COLOUR_RED, 0);
    // The rectangle misses the image entirely. Clamping it would leave one drawable pixel at the
    // corner, so the empty result is stored as -1 in all four bounds.
    image.add_rect_to_active_area(10, 10, 20, 20);
    EXPECT_EQ(-1, image.active_x1);
    EXPECT_EQ(-1, image.active_x2);
    EXPECT_EQ(-1, image.active_y1);
    EXPECT_EQ(-1, image.active_y2);
    make_clean(image);
    image.copy(&src, 0, 0, 0, 0, 5, 5, IMAGE_COPY_SOLID);
    image.fill_rect(0, 0, 4, 4, COLOUR_RED, 0);
    image.draw_line(0, 0, 4, 4, COLOUR_RED, 1, 0);
    // The index turns i into a row and a column of the visible 5 by 5 pixels and steps over any
    // padding.
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(0u, (INT_U32)image.pixels[(i / 5) * image.pitch + i % 5]);
    expect_dirty(image, -1, -1, -1, -1);
    // A further intersection cannot bring anything back.
    image.add_rect_to_active_area(0, 0, 4, 4);
    EXPECT_EQ(-1, image.active_x1);
}

TEST(ImageDirty, MarkingClampsSortsAndGrows)
{
    IMAGE image;
    image.reset(10, 8);
    make_clean(image);
    image.mark_dirty_area(5, 6, 3, 2);
    expect_dirty(image, 3, 2, 5, 6);
    // Clamped, this is columns 0 to 4 and rows 4 to 7. Joined with the earlier 3, 2, 5, 6 it gives
    // 0, 2, 5, 7: the bounds grow to enclose both areas.
    image.mark_dirty_area(-4, 4, 4, 50);
    expect_dirty(image, 0, 2, 5, 7);
    // An area outside the image is not dropped but clamped to the nearest pixel, here (9, 0), and
    // the bounds stretch to include it. The active area treats such a rectangle differently and
    // becomes empty.
    image.mark_dirty_area(20, -3, 20, -3);
    expect_dirty(image, 0, 0, 9, 7);
}

TEST(ImageBlit, BlendRuleOnPixelTable)
{
    struct CASE
    {
        INT_U32 src, dst, expected;
    } cases[] = {
        {0x00FFFFFFu, 0x80102030u, 0x80102030u}, // alpha 0 leaves the pixel
        {0xF9FFFFFFu, 0x40000000u, 0x40F8F8F8u}, // 249 mixes: 255 * 249 >> 8, alpha kept
        {0xFA123456u, 0x40000000u, 0xFA123456u}, // 250 replaces, alpha included
        {0xFF123456u, 0x00ABCDEFu, 0xFF123456u},
        {0x80FFFFFFu, 0xFFFFFFFFu, 0xFFFEFEFEu}, // the shift divides by 256
        {0x80FF0000u, 0xFF0000FFu, 0xFF7F007Eu},
        {0x01FFFFFFu, 0x7F000000u, 0x7F000000u},
    };
    // Rows of 1, 5 and 9 copies of each case exercise the four-pixel loop and its tail.
    for (const CASE& c : cases)
        for (int n : {1, 5, 9})
        {
            IMAGE src, dst;
            src.reset((INT_S16)n, 1);
            dst.reset((INT_S16)n, 1);
            // Each column holds the same pair, so the result must not depend on whether the
            // four-pixel loop or the tail handled it.
            for (int i = 0; i < n; i++)
            {
                src.pixels[i] = c.src;
                dst.pixels[i] = c.dst;
            }
            dst.copy(&src, 0, 0, 0, 0, (INT_S16)n, 1, IMAGE_COPY_BLEND);
            for (int i = 0; i < n; i++)
                EXPECT_EQ(c.expected, (INT_U32)dst.pixels[i]) << std::hex << c.src << " " << c.dst;
        }
}

TEST(ImageBlit, CopyModesOnPixelTable)
{
    struct CASE
    {
        int type;
        INT_U32 src, dst, expected;
    } cases[] = {
        {IMAGE_COPY_SOLID, 0x00123456u, 0xFFFFFFFFu, 0x00123456u},
        {IMAGE_COPY_ALPHA_STENCIL, 0x01000000u, 0x00123456u, 0xFF123456u},
        {IMAGE_COPY_ALPHA_STENCIL, 0x00FFFFFFu, 0xFF123456u, 0x00123456u},
        {IMAGE_COPY_ALPHA_MULTIPLY, 0xFF000000u, 0xFF123456u, 0xFF123456u},
        {IMAGE_COPY_ALPHA_MULTIPLY, 0x80FFFFFFu, 0xFF123456u, 0x80123456u},
        {IMAGE_COPY_ALPHA_MULTIPLY, 0x01FFFFFFu, 0xFE123456u, 0x00123456u},
        {7, 0x80FFFFFFu, 0xFFFFFFFFu, 0xFFFEFEFEu}, // an unknown mode blends
    };
    for (const CASE& c : cases)
    {
        IMAGE src, dst;
        src.reset(1, 1);
        dst.reset(1, 1);
        src.pixels[0] = c.src;
        dst.pixels[0] = c.dst;
        // Mode 7 comes from the last row of the table and must end up in the blend, as in the
        // default case of reference_combine.
        dst.copy(&src, 0, 0, 0, 0, 1, 1, (IMAGE_COPY_TYPE)c.type);
        EXPECT_EQ(c.expected, (INT_U32)dst.pixels[0]) << c.type << " " << std::hex << c.src;
    }
}

// Every mode against the reference, over blits that cross each edge of the source, of the
// destination and of a destination active area: a destination pixel changes exactly when its
// source pixel exists and it lies in the active area; the dirty rectangle is what changed.
TEST(ImageBlit, ClippingAtEveryEdgeMatchesReference)
{
    // The source is 13 by 11 and each destination 14 by 12. The different sizes show up a clip
    // that uses the wrong image's edge.
    IMAGE src;
    src.reset(13, 11);
    fill_random(src, 7);
    // At -20 no source column can reach the destination, and 16 starts past its last column. At
    // -14 with sx = -2 and width 30, source column 12 still lands on column 0.
    const int positions[] = {-20, -14, -3, -1, 0, 2, 5, 9, 12, 16};
    const int sizes[] = {0, 1, 4, 7, 13, 30};
    unsigned seed = 11;
    for (int type = 0; type < 4; type++)
        for (int active = 0; active < 2; active++)
            for (int sx : {-2, 0, 3, 12})
                for (int dx : positions)
                    for (int dy : {-4, 0, 6})
                        for (int w : sizes)
                        {
                            // Deriving sy from sx and h from w keeps the number of combinations
                            // down: 4 * 2 * 4 * 10 * 3 * 6 = 5760 blits, each checked pixel by
                            // pixel.
                            const int sy = sx / 2, h = w == 30 ? 9 : w;
                            IMAGE dst, before;
                            dst.reset(14, 12);
                            fill_random(dst, seed++);
                            if (active)
                                dst.set_active_area(2, 3, 10, 8);
                            // The snapshot must be taken before the copy, as blending and the
                            // alpha modes need the old destination pixel. It also shows which
                            // pixels had to stay as they were.
                            before = dst;
                            make_clean(dst);
                            dst.copy(&src, (INT_S16)sx, (INT_S16)sy, (INT_S16)dx, (INT_S16)dy,
                                     (INT_S16)w, (INT_S16)h, (IMAGE_COPY_TYPE)type);
                            // These start values are an empty rectangle: 99 lies past every column
                            // and row, and -1 before the first, so the first copied pixel sets all
                            // four.
                            int x1 = 99, y1 = 99, x2 = -1, y2 = -1;
                            for (int y = 0; y < 12; y++)
                                for (int x = 0; x < 14; x++)
                                {
                                    // Works backwards from the destination pixel to its place in
                                    // the blit and from there to its source pixel. With sx = -2
                                    // and dx = 5, column 5 maps to source column -2, which does
                                    // not exist, so copying starts at column 7.
                                    const int i = x - dx, j = y - dy;
                                    const int s_x = sx + i, s_y = sy + j;
                                    INT_U32 expected = px(before, x, y);
                                    const bool inside = i >= 0 && i < w && j >= 0 && j < h &&
                                                        s_x >= 0 && s_x < 13 && s_y >= 0 &&
                                                        s_y < 11 && x >= dst.active_x1 &&
                                                        x <= dst.active_x2 && y >= dst.active_y1 &&
                                                        y <= dst.active_y2;
                                    if (inside)
                                    {
                                        expected =
                                            reference_combine(px(src, s_x, s_y), expected, type);
                                        // The bounds follow the copied area and not the changed
                                        // values, so a source pixel of alpha 0 counts even though
                                        // the blend leaves its target alone.
                                        x1 = std::min(x1, x);
                                        y1 = std::min(y1, y);
                                        x2 = std::max(x2, x);
                                        y2 = std::max(y2, y);
                                    }
                                    ASSERT_EQ(expected, px(dst, x, y))
                                        << "type " << type << " sx " << sx << " dx " << dx << " dy "
                                        << dy << " w " << w << " at " << x << "," << y;
                                }
                            if (x2 < 0)
                                expect_dirty(dst, -1, -1, -1, -1);
                            else
                                expect_dirty(dst, x1, y1, x2, y2);
                        }
}

TEST(ImageBlit, NegativePositionsSkipTheRightPixels)
{
    IMAGE src, dst;
    src.reset(6, 1);
    dst.reset(6, 1);
    for (int i = 0; i < 6; i++)
        src.pixels[i] = 0xFF000000u + i;
    // The argument order is source position, destination position, then size. Starting at column
    // -3 drops the first three source pixels, so column 0 gets source pixel 3, and column 3 lies
    // past the end of the copy.
    dst.copy(&src, 0, 0, -3, 0, 6, 1, IMAGE_COPY_SOLID);
    EXPECT_EQ(0xFF000003u, (INT_U32)dst.pixels[0]);
    EXPECT_EQ(0xFF000005u, (INT_U32)dst.pixels[2]);
    EXPECT_EQ(0u, (INT_U32)dst.pixels[3]);

    dst.clear(COLOUR_INVISIBLE, 1);
    // A negative source position moves the start of the copy instead: source pixel 0 lands at 1 +
    // 2 = 3 and column 2 stays clear.
    dst.copy(&src, -2, 0, 1, 0, 6, 1, IMAGE_COPY_SOLID);
    EXPECT_EQ(0u, (INT_U32)dst.pixels[2]);
    EXPECT_EQ(0xFF000000u, (INT_U32)dst.pixels[3]);
    EXPECT_EQ(0xFF000002u, (INT_U32)dst.pixels[5]);
}

TEST(ImageBlit, NothingHappensWhenNotDrawable)
{
    IMAGE src, dst, empty;
    src.reset(4, 4);
    src.clear(COLOUR_RED, 0);
    dst.reset(4, 4);
    make_clean(dst);
    dst.drawing_enabled = 0;
    dst.copy(&src, 0, 0, 0, 0, 4, 4, IMAGE_COPY_SOLID);
    dst.drawing_enabled = 1;
    // A null source does nothing in copy, whereas put and get take a null image to mean the back
    // buffer.
    dst.copy(nullptr, 0, 0, 0, 0, 4, 4, IMAGE_COPY_SOLID);
    dst.copy(&empty, 0, 0, 0, 0, 4, 4, IMAGE_COPY_SOLID);
    dst.copy(&src, 0, 0, 0, 0, 0, 4, IMAGE_COPY_SOLID);
    dst.copy(&src, 0, 0, 0, 0, 4, -1, IMAGE_COPY_SOLID);
    // Here the destination is the one without pixels.
    empty.copy(&src, 0, 0, 0, 0, 4, 4, IMAGE_COPY_SOLID);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(0u, (INT_U32)dst.pixels[(i / 4) * dst.pitch + i % 4]);
    expect_dirty(dst, -1, -1, -1, -1);
}

TEST(ImageBlit, OverlappingCopyWithinOneImage)
{
    IMAGE image;
    image.reset(8, 8);
    fill_random(image, 3);
    IMAGE before;
    before = image;
    // The target lies lower and further right than the source. Plain copying from the top left
    // would overwrite pixels before they were read, so the expected values come from the snapshot.
    image.copy(&image, 0, 0, 2, 1, 6, 7, IMAGE_COPY_SOLID);
    for (int y = 1; y < 8; y++)
        for (int x = 2; x < 8; x++)
            ASSERT_EQ(px(before, x - 2, y - 1), px(image, x, y));
    image = before;
    // Now the target lies up and to the left, so the opposite order would do the damage. Blending
    // also reads the destination, and both inputs must have their old values.
    image.copy(&image, 2, 3, 0, 0, 6, 5, IMAGE_COPY_BLEND);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 6; x++)
            ASSERT_EQ(reference_blend(px(before, x + 2, y + 3), px(before, x, y)), px(image, x, y));
}

TEST(ImageBlit, PutAndGet)
{
    IMAGE a, b;
    a.reset(4, 3);
    fill_random(a, 5);
    b.reset(6, 6);
    // put draws this image onto the other one. At (1, 2) the 4 by 3 source covers columns 1 to 4
    // and rows 2 to 4, so (5, 5) stays clear.
    a.put(1, 2, &b, IMAGE_COPY_SOLID);
    EXPECT_EQ(px(a, 0, 0), px(b, 1, 2));
    EXPECT_EQ(px(a, 3, 2), px(b, 4, 4));
    EXPECT_EQ(0u, px(b, 5, 5));

    b.clear(COLOUR_INVISIBLE, 1);
    // This form takes a part of the source: the pixels from (1, 1) to (2, 2) land at (0, 0), and
    // nothing is drawn from column or row 2 on.
    a.put(0, 0, 1, 1, 2, 2, &b, IMAGE_COPY_SOLID);
    EXPECT_EQ(px(a, 1, 1), px(b, 0, 0));
    EXPECT_EQ(px(a, 2, 2), px(b, 1, 1));
    EXPECT_EQ(0u, px(b, 2, 2));

    IMAGE c;
    c.reset(2, 2);
    // get works the other way round: the calling image is filled from (2, 1) of the other one, and
    // its own size sets how much is taken.
    c.get(2, 1, &a, IMAGE_COPY_SOLID);
    EXPECT_EQ(px(a, 2, 1), px(c, 0, 0));
    EXPECT_EQ(px(a, 3, 2), px(c, 1, 1));

    // With itself as the other image nothing happens.
    IMAGE before;
    before = a;
    make_clean(a);
    a.put(1, 1, &a, IMAGE_COPY_SOLID);
    a.get(1, 1, &a, IMAGE_COPY_SOLID);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(px(before, x, y), px(a, x, y));
    expect_dirty(a, -1, -1, -1, -1);
}

TEST(ImageBlit, NullImageMeansTheBackBuffer)
{
    // The back buffer is global state that put and get look up when handed a null image, so it has
    // to exist before them and is destroyed at the end of the test.
    create_back_buffer(16, 8);
    IMAGE* back = get_back_buffer(0);
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, back->pixels);
    IMAGE a;
    a.reset(2, 2);
    a.clear(COLOUR_RED, 0);
    a.put(3, 4, nullptr, IMAGE_COPY_SOLID);
    EXPECT_EQ((INT_U32)COLOUR_RED, (INT_U32)back->pixels[4 * back->pitch + 3]);
    back->pixels[0] = COLOUR_BLUE;
    IMAGE b;
    b.reset(1, 1);
    b.get(0, 0, nullptr, IMAGE_COPY_SOLID);
    EXPECT_EQ((INT_U32)COLOUR_BLUE, (INT_U32)b.pixels[0]);
    destroy_back_buffer();
}

TEST(ImageExternal, ViewOverForeignPixelsWithPitch)
{
    std::vector<COLOUR> store(10 * 4, COLOUR(0x11111111u));
    {
        IMAGE view;
        // The view shows 7 of the 10 columns stored per row, so its dirty bounds end at column 6
        // while row 1 starts at entry 10.
        view.set_external_pixels(store.data(), 7, 4, 10);
        EXPECT_EQ(1, view.external_pixels);
        EXPECT_EQ(10, view.pitch);
        expect_dirty(view, 0, 0, 6, 3);
        // Column 20 is clipped to 6. Clipping to the pitch would overwrite the three columns that
        // the view does not own.
        view.fill_rect(5, 1, 20, 2, COLOUR_RED, 0);
        EXPECT_EQ((INT_U32)COLOUR_RED, (INT_U32)store[1 * 10 + 6]);
        EXPECT_EQ(0x11111111u, (INT_U32)store[1 * 10 + 7]); // beyond the width, inside the pitch
        view.reset(3, 3);                                   // leaves a foreign array alone
        EXPECT_EQ(7, view.width);
        EXPECT_EQ(store.data(), view.pixels);
        // Releasing drops the pointer and empties the view; the vector keeps its memory.
        view.release_external_pixels();
        EXPECT_EQ(nullptr, view.pixels);
        EXPECT_EQ(-1, view.active_x1);
        // The pixels are attached again so that the destructor runs on a view that still holds
        // them. The read after the block needs the store intact.
        view.set_external_pixels(store.data(), 7, 4, 10);
    } // the destructor does not free foreign pixels
    EXPECT_EQ((INT_U32)COLOUR_RED, (INT_U32)store[2 * 10 + 5]);
}

TEST(ImageExport, RowOrderTransposeAndFormats)
{
    IMAGE image;
    image.reset(2, 2);
    const INT_U32 p = 0xFF102030u, q = 0x80405060u, r = 0x01020304u, s = 0xFFFFFFFFu;
    image.pixels[0] = p;
    image.pixels[1] = q;
    image.pixels[image.pitch] = r;
    image.pixels[image.pitch + 1] = s;
    // The export must ignore both the active area and the drawing switch, so they are set to
    // values that would stop drawing.
    image.set_active_area(0, 0, 0, 0);
    image.drawing_enabled = 0;
    make_clean(image);

    INT_U32 out[4];
    // The third argument of -1 puts the bottom row first, and the second of -1 packs the rows at
    // the image's own width, without its padding.
    image.get_opengl_format_buffer(out, -1, -1, 0, 0);
    EXPECT_EQ(r, out[0]);
    EXPECT_EQ(s, out[1]);
    EXPECT_EQ(p, out[2]);
    EXPECT_EQ(q, out[3]);
    // With the last argument set, the output runs column by column, each column from bottom to
    // top: r, p and then s, q.
    image.get_opengl_format_buffer(out, -1, 1, 0, 1);
    EXPECT_EQ(r, out[0]);
    EXPECT_EQ(p, out[1]);
    EXPECT_EQ(s, out[2]);
    EXPECT_EQ(q, out[3]);
    // Format 1 swaps red and blue and keeps alpha on top, turning 0xFF102030 into 0xFF302010.
    image.get_opengl_format_buffer(out, -1, 1, 1, 0);
    EXPECT_EQ(0xFF302010u, out[0]);
    // Format 3 moves alpha from the highest byte to the lowest and shifts the colours up, so
    // 0x80405060 becomes 0x40506080.
    image.get_opengl_format_buffer(out, -1, 1, 3, 0);
    EXPECT_EQ(0x102030FFu, out[0]);
    EXPECT_EQ(0x40506080u, out[1]);
    image.get_opengl_format_buffer(out, -1, 1, 9, 0); // unknown formats copy as stored
    EXPECT_EQ(p, out[0]);
    expect_dirty(image, -1, -1, -1, -1);

    image.pixels[0] = COLOUR_RED;
    image.pixels[1] = COLOUR_WHITE;
    image.pixels[image.pitch] = 0xFF080408u;
    // Room for two rows of five units while the image is just two pixels wide. The filler value
    // shows which units the export wrote.
    INT_U16 wide[2 * 5];
    for (INT_U16& u : wide)
        u = 0xABCD;
    // Format 2 packs each pixel into 16 bits with 5, 6 and 5 bits for red, green and blue. The row
    // length of 5 puts the second row at unit 5, where 0x080408 becomes 0x0800 + 0x20 + 1 =
    // 0x0821.
    image.get_opengl_format_buffer(wide, 5, 1, 2, 0);
    EXPECT_EQ(0xF800, wide[0]);
    EXPECT_EQ(0xFFFF, wide[1]);
    EXPECT_EQ(0xABCD, wide[2]); // units beyond the image are left as they are
    EXPECT_EQ(0x0821, wide[5]);
    EXPECT_EQ(0xABCD, wide[9]);
}

} // namespace
