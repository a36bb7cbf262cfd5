// Skin boxes: loading slice sets, nine-slice drawing at several sizes with shrunk borders, three
// slices, single images with and without stretch, reuse of the composed result, overlays and the
// pixel hit test.
#include <gtest/gtest.h>

#include <string>

#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "image_box.h"
#include "image_cache.h"
#include "test_env.h"

namespace {

// Every slice has its own opaque colour, so a single pixel read after a draw tells which slice
// covered that spot.
const INT_U32 TL = 0xFFFF0000u, TR = 0xFF00FF00u, BL = 0xFF0000FFu, BR = 0xFFFFFFFFu;
const INT_U32 TOP = 0xFF110000u, BOTTOM = 0xFF220000u, LEFT = 0xFF330000u, RIGHT = 0xFF440000u;
const INT_U32 CENTRE = 0xFF555555u;

// The pitch is used as an index step, so it counts pixels rather than bytes. Coordinates are not
// checked; callers must stay inside the image.
INT_U32 px(const IMAGE& image, int x, int y)
{
    return image.pixels[y * image.pitch + x];
}

// The boxes are locals of the test bodies and are destroyed before these members, so the cache
// they point to outlives them.
class ImageBox : public ::testing::Test
{
protected:
    FOLDER folder;
    char path[IMAGE_CACHE::PATH_SIZE] = {0};
    IMAGE_CACHE cache;
    IMAGE destination;

    // The scratch directory carries the test's name, which keeps equally named slice files such as
    // "frame" and "dot" of different tests apart. The 120 x 60 destination leaves room beyond the
    // largest box drawn, 100 x 50, for reading a pixel just outside it.
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string dir = velk_test::make_scratch_subdir(std::string("box_") + info->name());
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
        folder.get(path);
        destination.reset(120, 60);
    }

    // Writes one single-colour PNG and adds the extension, which load_images is not given. clear_y
    // counts only when clear_x is 0 or more, so a clear pixel needs both. A failed ASSERT here
    // leaves this helper but not the calling test.
    void write(const std::string& name, int w, int h, INT_U32 colour, int clear_x = -1,
               int clear_y = -1)
    {
        IMAGE image;
        image.reset((INT_S16)w, (INT_S16)h);
        image.clear(colour, 1);
        if (clear_x >= 0)
            image.pixels[clear_y * image.pitch + clear_x] = 0;
        DATA_FILE* file = folder.open_data_file((name + ".png").c_str(), FILE_MODE_WRITE, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(image.save_png(file), 1);
        FOLDER::close(file);
    }

    // Nine slices with 10-pixel borders; the top-left corner's own corner pixel is clear.
    void write_nine(const std::string& base)
    {
        // The middle slices are only 3 or 4 pixels long, so in most boxes they must be extended to
        // fill the gap between the corners. In a box 40 wide, the 4-pixel top_mid covers columns
        // 10 to 29.
        write(base + "_top_left", 10, 10, TL, 0, 0);
        write(base + "_top_mid", 4, 10, TOP);
        write(base + "_top_right", 10, 10, TR);
        write(base + "_mid_left", 10, 4, LEFT);
        write(base + "_mid_mid", 3, 3, CENTRE);
        write(base + "_mid_right", 10, 4, RIGHT);
        write(base + "_bottom_left", 10, 10, BL);
        write(base + "_bottom_mid", 4, 10, BOTTOM);
        write(base + "_bottom_right", 10, 10, BR);
    }

    // Turns a size into the inclusive corners that IMAGE_BOX::draw takes: 40 x 30 becomes (0, 0)
    // to (39, 29). The destination is first made opaque black, so an untouched pixel (0xFF000000)
    // differs from a clear one copied from the box (0).
    void draw(IMAGE_BOX& box, int w, int h, INT_U8 stretch = 1, INT_U8 direct = 0,
              IMAGE_COPY_TYPE type = IMAGE_COPY_SOLID)
    {
        destination.clear(0xFF000000u, 1);
        box.draw(0, 0, (INT_S16)(w - 1), (INT_S16)(h - 1), stretch, &destination, type, direct);
    }
};

} // namespace

TEST_F(ImageBox, NineSlicesAtSeveralSizes)
{
    write_nine("frame");
    IMAGE_BOX box(&cache);
    ASSERT_EQ(box.load_images(path, "frame", 0), 1);
    ASSERT_TRUE(box.are_images_valid());

    struct CASE
    {
        int w, h, left, top; // borders after shrinking
    };
    // At 15 x 15 two 10-pixel borders do not fit, so each shrinks to 15 / 2 = 7 and one middle
    // column, 7, remains. At 20 x 20 they fit exactly and leave no middle.
    const CASE cases[] = {
        {40, 30, 10, 10}, {25, 23, 10, 10}, {15, 15, 7, 7}, {20, 20, 10, 10}, {100, 50, 10, 10}};
    for (const CASE& c : cases)
    {
        draw(box, c.w, c.h);
        // For the 15-wide case this is 15 - 7 = 8, the column right after the single middle one.
        const int right_x = c.w - c.left;            // first column of the right border
        const int bottom_y = c.h - c.top;            // first row of the bottom border
        EXPECT_EQ(px(destination, 0, 0), 0u) << c.w; // the clear corner pixel
        EXPECT_EQ(px(destination, 1, 1), TL) << c.w;
        EXPECT_EQ(px(destination, c.left - 1, c.top - 1), TL) << c.w;
        EXPECT_EQ(px(destination, right_x, 0), TR) << c.w;
        EXPECT_EQ(px(destination, c.w - 1, c.h - 1), BR) << c.w;
        EXPECT_EQ(px(destination, 0, c.h - 1), BL) << c.w;
        EXPECT_EQ(px(destination, c.w, 0), 0xFF000000u) << c.w; // nothing outside the box
        // At 20 x 20 this is 20 - 2 * 10 = 0: there is no middle slice to look for and the corners
        // touch.
        if (c.w - 2 * c.left > 0)
        {
            EXPECT_EQ(px(destination, c.left, 0), TOP) << c.w;
            EXPECT_EQ(px(destination, right_x - 1, bottom_y), BOTTOM) << c.w;
        }
        if (c.h - 2 * c.top > 0)
        {
            EXPECT_EQ(px(destination, 0, c.top), LEFT) << c.w;
            EXPECT_EQ(px(destination, c.w - 1, bottom_y - 1), RIGHT) << c.w;
        }
        if (c.w - 2 * c.left > 0 && c.h - 2 * c.top > 0)
        {
            EXPECT_EQ(px(destination, c.left, c.top), CENTRE) << c.w;
        }
        // The loop never sets rebuild, so the change of size alone has to make the box compose a
        // result of the new width.
        EXPECT_EQ(box.result->width, c.w);
    }
    box.clear_images();
}

TEST_F(ImageBox, ComposedResultIsReusedUntilRebuild)
{
    write_nine("frame");
    IMAGE_BOX box(&cache);
    ASSERT_EQ(box.load_images(path, "frame", 0), 1);
    draw(box, 30, 30);
    ASSERT_NE(box.result, nullptr);
    IMAGE* result = box.result;
    // Marks the held result by hand. Pixel (5, 5) lies in the 10 x 10 top-left slice, so composing
    // again would turn it back to TL; seeing the mark in the destination proves the result was
    // reused.
    result->pixels[5 * result->pitch + 5] = 0xFF123456u;
    draw(box, 30, 30);
    EXPECT_EQ(box.result, result);
    EXPECT_EQ(px(destination, 5, 5), 0xFF123456u);
    // The caller raises this flag; draw composes again at the same size and lowers it itself.
    box.rebuild = 1;
    draw(box, 30, 30);
    EXPECT_EQ(px(destination, 5, 5), TL);
    EXPECT_EQ(box.rebuild, 0);

    // Direct drawing leaves the result alone.
    result->pixels[5 * result->pitch + 5] = 0xFF123456u;
    // The size differs from the held 30 x 30, yet the direct mode must neither resize the result
    // nor read from it: the destination shows TL from the slice while the mark survives.
    draw(box, 31, 31, 1, 1);
    EXPECT_EQ(px(destination, 5, 5), TL);
    EXPECT_EQ(box.result->width, 30);
    EXPECT_EQ(px(*box.result, 5, 5), 0xFF123456u);

    // Sizes below 1 draw nothing.
    destination.clear(0xFF000000u, 1);
    // The corners are inclusive, so x from 10 to 9 is a width of 9 - 10 + 1 = 0.
    box.draw(10, 10, 9, 20, 1, &destination, IMAGE_COPY_SOLID, 0);
    EXPECT_EQ(px(destination, 10, 10), 0xFF000000u);
    box.clear_images();
    EXPECT_EQ(box.result, nullptr);
    EXPECT_EQ(box.mid_mid, nullptr);
}

TEST_F(ImageBox, SingleImageCentredOrStretched)
{
    write("dot", 4, 4, 0xFFFF0000u);
    IMAGE_BOX box(&cache);
    ASSERT_EQ(box.load_images(path, "dot", 0), 1);
    // Without stretch the 4-pixel image starts at (10 - 4) / 2 = 3 and covers 3 to 6 in both
    // directions.
    draw(box, 10, 10, 0);
    EXPECT_EQ(px(destination, 0, 0), 0u); // the composed result is transparent around it
    EXPECT_EQ(px(destination, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(px(destination, 6, 6), 0xFFFF0000u);
    EXPECT_EQ(px(destination, 7, 7), 0u);
    // The size stays 10 x 10, so the new composition is asked for explicitly instead of counting
    // on the changed stretch argument to cause one.
    box.rebuild = 1;
    draw(box, 10, 10, 1);
    EXPECT_EQ(px(destination, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(px(destination, 9, 9), 0xFFFF0000u);
    box.clear_images();
}

TEST_F(ImageBox, ThreeSlicesAndTheHitTest)
{
    write("bar_left", 10, 8, LEFT);
    write("bar_mid", 5, 8, CENTRE);
    write("bar_right", 10, 8, RIGHT, 0, 3); // column 0 of row 3 is clear
    IMAGE_BOX box(&cache);
    ASSERT_EQ(box.load_images(path, "bar", 0), 1);
    // The height equals that of the slices, so only the middle grows: left covers columns 0 to 9,
    // middle 10 to 89 and right 90 to 99. The clear pixel of the right slice therefore lands at
    // (90, 3).
    draw(box, 100, 8);
    EXPECT_EQ(px(destination, 9, 3), LEFT);
    EXPECT_EQ(px(destination, 10, 3), CENTRE);
    EXPECT_EQ(px(destination, 89, 3), CENTRE);
    EXPECT_EQ(px(destination, 90, 3), 0u);
    EXPECT_EQ(px(destination, 99, 3), RIGHT);
    // The hit test takes a point and a box size and follows the slice's own transparency: (90, 3)
    // is column 0, row 3 of the right slice and misses, while one row higher hits.
    EXPECT_EQ(box.is_in_it(90, 3, 100, 8), 0);
    EXPECT_EQ(box.is_in_it(99, 3, 100, 8), 1);
    EXPECT_EQ(box.is_in_it(90, 2, 100, 8), 1);
    EXPECT_EQ(box.is_in_it(50, 20, 100, 8), 0); // below the slices

    write("col_top", 6, 5, TOP);
    write("col_mid", 6, 2, CENTRE);
    write("col_bottom", 6, 5, BOTTOM);
    IMAGE_BOX column(&cache);
    ASSERT_EQ(column.load_images(path, "col", 0), 1);
    // In 20 rows the top takes 0 to 4, the middle 5 to 14 and the bottom 15 to 19. The slices are
    // 6 wide, so finding colour at column 11 shows them stretched across.
    draw(column, 12, 20);
    EXPECT_EQ(px(destination, 11, 4), TOP);
    EXPECT_EQ(px(destination, 11, 5), CENTRE);
    EXPECT_EQ(px(destination, 0, 19), BOTTOM);
    box.clear_images();
    column.clear_images();
}

TEST_F(ImageBox, NineSliceHitTestAndIncompleteSets)
{
    write_nine("frame");
    IMAGE_BOX box(&cache);
    ASSERT_EQ(box.load_images(path, "frame", 0), 1);
    // Nothing has been drawn yet, so the hit test has to work from the slices without a composed
    // result. The point (0, 0) meets the clear pixel of the top-left slice.
    EXPECT_EQ(box.is_in_it(0, 0, 40, 40), 0);
    EXPECT_EQ(box.is_in_it(1, 1, 40, 40), 1);
    EXPECT_EQ(box.is_in_it(20, 20, 40, 40), 1);
    EXPECT_EQ(box.is_in_it(39, 39, 40, 40), 1);

    write("part_top_left", 4, 4, TL);
    write("part_mid_mid", 4, 4, CENTRE);
    IMAGE_BOX part(&cache);
    // An incomplete set returns 0 but keeps the slices it found, so the return value and
    // are_images_valid answer different questions, and the box still has images to release.
    EXPECT_EQ(part.load_images(path, "part", 0), 0);
    EXPECT_TRUE(part.are_images_valid());
    EXPECT_NE(part.top_left, nullptr);

    IMAGE_BOX none(&cache);
    EXPECT_EQ(none.load_images(path, "nothing", IMAGE_CACHE_FAIL_NULL), 0);
    EXPECT_FALSE(none.are_images_valid());
    EXPECT_EQ(none.is_in_it(0, 0, 10, 10), 0);
    // A box built without a cache cannot load, even though the "frame" files exist.
    IMAGE_BOX no_cache;
    EXPECT_EQ(no_cache.load_images(path, "frame", 0), 0);
    box.clear_images();
    part.clear_images();
}

TEST_F(ImageBox, SharingAndColourOperations)
{
    write("dot", 4, 4, 0xFFFF0000u);
    IMAGE_BOX box(&cache);
    ASSERT_EQ(box.load_images(path, "dot", 0), 1);
    IMAGE_BOX copy(&cache);
    // Assignment shares the image instead of copying pixels: both boxes hold the same pointer and
    // the cache counts two references.
    copy = box;
    EXPECT_EQ(copy.mid_mid, box.mid_mid);
    EXPECT_EQ(cache.get_entry(box.mid_mid)->refcount, 2);
    // Changing a shared image first gives this box a private copy; otherwise the other box would
    // turn grey as well.
    copy.make_grey();
    EXPECT_NE(copy.mid_mid, box.mid_mid);
    EXPECT_EQ(box.mid_mid->pixels[0], 0xFFFF0000u);
    // Shifting binds tighter than masking, so this compares the blue byte with the red byte, which
    // are equal in a grey.
    EXPECT_EQ(copy.mid_mid->pixels[0] & 0xFF, copy.mid_mid->pixels[0] >> 16 & 0xFF);
    copy.clear_images();
    box.clear_images();
}

TEST_F(ImageBox, OverlaysInComposedAndDirectModes)
{
    write("dot", 6, 6, 0xFF0000FFu);
    // The "_colay" suffix makes this the overlay of "dot". Centred in the 6 x 6 box it covers 2 to
    // 3 in both directions, so (2, 2) shows it and (0, 0) does not.
    write("dot_colay", 2, 2, 0xFFFFFF00u);
    IMAGE_BOX box(&cache);
    ASSERT_EQ(box.load_images(path, "dot", 0), 1);
    ASSERT_NE(box.colay, nullptr);
    draw(box, 6, 6);
    EXPECT_EQ(px(destination, 2, 2), 0xFFFFFF00u);
    EXPECT_EQ(px(destination, 0, 0), 0xFF0000FFu);
    // A stencil in the direct mode draws no overlay.
    destination.clear(0x00000000u, 1);
    // The destination starts fully clear, so opaque black at (2, 2) shows that the slice's alpha
    // arrived but neither its blue nor the overlay's yellow.
    box.draw(0, 0, 5, 5, 1, &destination, IMAGE_COPY_ALPHA_STENCIL, 1);
    EXPECT_EQ(px(destination, 2, 2), 0xFF000000u);
    box.clear_images();
}
