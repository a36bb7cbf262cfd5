// Resampling: settling the size (keep-aspect, caps, -1 sides), the nearest-neighbour steps and
// the two-pass bilinear filter on known images.
#include <gtest/gtest.h>

#include "image.h"

namespace {

INT_U32 px(const IMAGE& image, int x, int y)
{
    return image.pixels[y * image.pitch + x];
}

// Column x holds the value x in its blue byte, row y the value y in its green byte.
void fill_indices(IMAGE& image, int w, int h)
{
    image.reset((INT_S16)w, (INT_S16)h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            image.pixels[y * image.pitch + x] = 0xFF000000u | (INT_U32)y << 8 | (INT_U32)x;
}

struct QUICK_RESTORE
{
    INT_U8 saved = IMAGE::use_quick_resize;
    ~QUICK_RESTORE() { IMAGE::use_quick_resize = saved; }
};

} // namespace

TEST(ImageResize, SettlesTheSize)
{
    struct CASE
    {
        int w, h; // image
        INT_U8 keep_aspect;
        int max_w, max_h;
        int req_w, req_h;
        int out_w, out_h;
    };
    const CASE cases[] = {
        {100, 50, 0, 0, 0, -1, -1, 100, 50},
        {100, 50, 0, 0, 0, 30, -1, 30, 50},
        {100, 50, 1, 0, 0, 80, -1, 80, 40},
        {100, 50, 1, 0, 30, 80, -1, 60, 30},
        {100, 50, 1, 0, 0, -1, 10, 20, 10},
        {100, 50, 1, 0, 0, 50, 50, 50, 25},   // width is the tighter side
        {100, 50, 1, 0, 0, 90, 20, 40, 20},   // height is the tighter side
        {100, 50, 0, 60, 0, 200, 20, 60, 20}, // caps without keep-aspect
        {200, 100, 1, 80, 0, -1, 50, 80, 40}, // the derived side past its cap takes the cap
        {100, 50, 0, 0, 0, -5, 10, 100, 50},  // a negative side changes nothing
        {100, 50, 0, 0, 0, 0, 10, 0, 0},      // a zero side empties the image
    };
    for (const CASE& c : cases)
    {
        IMAGE image;
        image.reset((INT_S16)c.w, (INT_S16)c.h);
        image.keep_aspect = c.keep_aspect;
        image.max_width = (INT_S16)c.max_w;
        image.max_height = (INT_S16)c.max_h;
        image.resize((INT_S16)c.req_w, (INT_S16)c.req_h, 0);
        EXPECT_EQ(image.width, c.out_w) << c.w << "x" << c.h << " to " << c.req_w << "x" << c.req_h;
        EXPECT_EQ(image.height, c.out_h)
            << c.w << "x" << c.h << " to " << c.req_w << "x" << c.req_h;
        EXPECT_EQ(image.max_width, c.max_w);
    }
}

TEST(ImageResize, SameSizeOnlyMarksDirty)
{
    IMAGE image;
    fill_indices(image, 10, 5);
    COLOUR* before = image.pixels;
    image.dirty_x1 = image.dirty_x2 = image.dirty_y1 = image.dirty_y2 = -1;
    image.resize(-1, -1, 1);
    EXPECT_EQ(image.pixels, before);
    EXPECT_EQ(image.dirty_x1, 0);
    EXPECT_EQ(image.dirty_x2, 9);
    EXPECT_EQ(image.dirty_y2, 4);
}

TEST(ImageResize, ExternalPixelsKeepTheirSize)
{
    COLOUR buffer[16] = {};
    IMAGE image;
    image.set_external_pixels(buffer, 4, 4, 4);
    image.resize(2, 2, 0);
    image.resize(8, 8, 1);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.pixels, buffer);
    image.release_external_pixels();
}

TEST(ImageResize, QuickPathStepsInFixedPoint)
{
    struct CASE
    {
        int from, to;
        std::vector<int> columns;
    };
    const CASE cases[] = {
        {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
        {8, 3, {0, 2, 5}},
        {3, 3, {0, 1, 2}},
        {5, 1, {0}},
    };
    for (const CASE& c : cases)
    {
        IMAGE image;
        fill_indices(image, c.from, c.from);
        image.resize((INT_S16)c.to, (INT_S16)c.to, 0);
        ASSERT_EQ(image.width, c.to);
        for (int i = 0; i < c.to; i++)
        {
            EXPECT_EQ((int)(px(image, i, 0) & 0xFF), c.columns[i]) << c.from << "->" << c.to;
            EXPECT_EQ((int)((px(image, 0, i) >> 8) & 0xFF), c.columns[i]) << c.from << "->" << c.to;
        }
    }
}

TEST(ImageResize, FilteredEnlargementOfTwoPixels)
{
    IMAGE image;
    image.reset(2, 1);
    image.pixels[0] = 0xFF000000u;
    image.pixels[1] = 0xFFFFFFFFu;
    image.resize(4, 1, 1);
    ASSERT_EQ(image.width, 4);
    EXPECT_EQ(px(image, 0, 0), 0xFF000000u);
    EXPECT_EQ(px(image, 1, 0), 0xFE7F7F7Fu);
    EXPECT_EQ(px(image, 2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(px(image, 3, 0), 0xFFFFFFFFu);
}

TEST(ImageResize, FilteredShrinkAveragesAndKeepsFlatAreas)
{
    IMAGE image;
    image.reset(64, 32);
    image.clear(0xFF406080u, 1);
    image.resize(17, 9, 1);
    ASSERT_EQ(image.width, 17);
    ASSERT_EQ(image.height, 9);
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 17; x++)
        {
            // Each partial sum is truncated, so a flat area may lose up to one step per
            // contribution (about ten per pass at this scale), never gain.
            const INT_U32 p = px(image, x, y);
            for (int shift : {24, 16, 8, 0})
            {
                const int expected = (int)((0xFF406080u >> shift) & 0xFF);
                const int got = (int)((p >> shift) & 0xFF);
                EXPECT_LE(got, expected);
                EXPECT_GE(got, expected - 24);
            }
        }

    // A black and white checkerboard shrunk by half averages towards grey.
    IMAGE checker;
    checker.reset(16, 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            checker.pixels[y * checker.pitch + x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    checker.resize(8, 8, 1);
    EXPECT_NEAR((int)(px(checker, 4, 4) & 0xFF), 128, 40);
}
