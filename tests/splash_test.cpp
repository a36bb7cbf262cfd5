// Splash window and built-in images: the arrays' form and sizes, and the splash window opened,
// filled and centred under the dummy video driver.
#include <gtest/gtest.h>

#include <cstring>

#include "image.h"
#include "splash.h"
#include "window.h"

TEST(Splash, BuiltInImagesHaveTheirSizes)
{
    const INT_U8* data = startsplash;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1] << 8 | data[2], 353);
    EXPECT_EQ(data[3] << 8 | data[4], 143);
    // The same bytes every time: drawn once.
    EXPECT_EQ(static_cast<const INT_U8*>(startsplash), data);

    IMAGE start, end, logo, wide;
    ASSERT_EQ(start.load_embedded_image_def(startsplash), 1);
    ASSERT_EQ(end.load_embedded_image_def(endsplash), 1);
    EXPECT_EQ(start.width, 353);
    EXPECT_EQ(start.height, 143);
    EXPECT_NE(start.pixels[0], end.pixels[0]);
    // Drawn straight into an image, as the installer shows them: the array's pixels exactly.
    for (const EMBEDDED_IMAGE* embedded : {&startsplash, &endsplash})
    {
        IMAGE from_array, drawn;
        ASSERT_EQ(from_array.load_embedded_image_def(*embedded), 1);
        ASSERT_TRUE(embedded->draw_into(drawn));
        ASSERT_EQ(drawn.width, from_array.width);
        ASSERT_EQ(drawn.height, from_array.height);
        for (int y = 0; y < drawn.height; y++)
            ASSERT_EQ(memcmp(drawn.pixels + y * drawn.pitch,
                             from_array.pixels + y * from_array.pitch,
                             size_t(drawn.width) * sizeof(COLOUR)),
                      0)
                << "row " << y;
    }
    // The splash is opaque everywhere.
    for (int y = 0; y < start.height; y += 13)
        for (int x = 0; x < start.width; x += 17)
            ASSERT_EQ(start.pixels[y * start.pitch + x] >> 24, 0xFFu) << x << "," << y;

    get_velk_logo(logo);
    EXPECT_EQ(logo.width, 80);
    EXPECT_EQ(logo.height, 75);
    EXPECT_EQ(logo.pixels[37 * logo.pitch + 2] >> 24, 0xFFu);
    get_velk_logo_with_text(wide);
    EXPECT_EQ(wide.width, 195);
    EXPECT_EQ(wide.height, 80);
}

TEST(Splash, WindowShowsTheImage)
{
    IMAGE image;
    image.load_embedded_image_def(startsplash);
    open_splash_window(image, 0);
    ASSERT_TRUE(is_window_open(0));
    EXPECT_EQ(get_window_width(0), 353);
    EXPECT_EQ(get_window_height(0), 143);
    IMAGE* back = get_back_buffer(0);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width, 353);
    for (int y = 0; y < 143; y += 11)
        for (int x = 0; x < 353; x += 7)
            ASSERT_EQ(back->pixels[y * back->pitch + x], image.pixels[y * image.pitch + x]);
    // Blitted at once: nothing left dirty.
    EXPECT_EQ(back->dirty_x1, -1);
    close_window(0);

    // A smaller image is centred in the window the host gives.
    IMAGE small;
    small.reset(10, 6);
    small.clear(0xFFFF0000u, 1);
    open_splash_window(small, 0);
    ASSERT_TRUE(is_window_open(0));
    back = get_back_buffer(0);
    const int ox = (get_window_width(0) - 10) / 2, oy = (get_window_height(0) - 6) / 2;
    EXPECT_EQ(back->pixels[oy * back->pitch + ox], 0xFFFF0000u);
    EXPECT_EQ(back->pixels[(oy + 5) * back->pitch + ox + 9], 0xFFFF0000u);
    close_window(0);
}
