// Sprites and moving images: frames, moving, drawing with the saved background and hiding, both
// collision tests, and panning offsets driven by the fake clock.
#include <gtest/gtest.h>

#include <string>

#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "image_cache.h"
#include "moving_image.h"
#include "sprite.h"
#include "test_env.h"
#include "test_switches.h"
#include "window.h"

namespace {

// The index counts in pixels, so pitch is a number of pixels per row and not of bytes; nothing
// checks x and y against the image's size.
INT_U32 px(const IMAGE& image, int x, int y)
{
    return image.pixels[y * image.pitch + x];
}

// A strip of count frames, frame i (1-based) filled with the colour 0xFF0000i0.
void make_strip(IMAGE& strip, int frame_width, int height, int count)
{
    strip.reset((INT_S16)(frame_width * count), (INT_S16)height);
    // The right and bottom edges given to fill_rect are inclusive, hence the - 1. With frames 30
    // wide, frame 2 fills columns 30 to 59 with 0xFF000020.
    for (int i = 0; i < count; i++)
        strip.fill_rect((INT_S16)(i * frame_width), 0, (INT_S16)((i + 1) * frame_width - 1),
                        (INT_S16)(height - 1), 0xFF000000u | (INT_U32)(i + 1) << 4, 0);
}

} // namespace

TEST(Sprite, FramesAndMoving)
{
    IMAGE strip, screen;
    make_strip(strip, 30, 20, 4);
    screen.reset(100, 100);
    // The frame width comes from the strip: 120 pixels shared by 4 frames gives 30.
    SPRITE sprite(&screen, &strip, 4);
    EXPECT_EQ(sprite.frame_width, 30);
    EXPECT_EQ(sprite.frame_height, 20);
    EXPECT_EQ(sprite.frame, 1);
    sprite.move(10, 20, 3);
    EXPECT_EQ(sprite.frame, 3);
    EXPECT_EQ(sprite.x, 10);
    // Frames run from 1 to 4, and a move naming one outside that range is refused as a whole: x
    // stays 10 as well as the frame staying 3.
    sprite.move(50, 50, 5);
    sprite.move(50, 50, 0);
    EXPECT_EQ(sprite.frame, 3);
    EXPECT_EQ(sprite.x, 10);
}

TEST(Sprite, DrawSavesAndHideRestores)
{
    IMAGE strip, screen;
    make_strip(strip, 30, 20, 4);
    screen.reset(100, 100);
    screen.clear(0xFF808080u, 1);
    // One odd pixel under the sprite shows that hide puts back the pixels that were there, not
    // just a uniform colour.
    screen.pixels[25 * screen.pitch + 15] = 0xFF010203u;
    SPRITE sprite(&screen, &strip, 4);
    sprite.move(10, 20, 2);
    sprite.draw(1);
    // At (10, 20) a 30 by 20 frame covers columns 10 to 39 and rows 20 to 39, so (39, 39) is its
    // last pixel and (40, 39) the first one beside it.
    EXPECT_EQ(px(screen, 15, 25), 0xFF000020u);
    EXPECT_EQ(px(screen, 39, 39), 0xFF000020u);
    EXPECT_EQ(px(screen, 40, 39), 0xFF808080u);
    EXPECT_EQ(sprite.background.width, 30);
    sprite.hide();
    EXPECT_EQ(px(screen, 15, 25), 0xFF010203u);
    EXPECT_EQ(px(screen, 20, 30), 0xFF808080u);
    EXPECT_EQ(sprite.background.width, 0);

    // A part of the frame only.
    sprite.move(0, 0, 4);
    // The second pair is an end corner that is not painted, not a size: 10 pixels from 5 would
    // reach 14 and cover (10, 10). The final 0 draws without saving a background.
    sprite.draw_sub(5, 5, 10, 10, 0);
    EXPECT_EQ(px(screen, 9, 9), 0xFF000040u);
    EXPECT_EQ(px(screen, 10, 10), 0xFF808080u);
    EXPECT_EQ(sprite.background.width, 0);
}

TEST(Sprite, Collisions)
{
    IMAGE strip, screen;
    make_strip(strip, 30, 20, 1);
    screen.reset(100, 100);
    struct CASE
    {
        int x, y;
        bool collide;
    };
    // Sprite a stays at its starting place, (0, 0), and both sprites are 30 by 20. Touching edges
    // do not collide: at x 30 b begins just past a's last column, 29, while at (29, 19) they share
    // exactly one pixel.
    const CASE cases[] = {{30, 0, false}, {29, 19, true}, {0, 25, false},
                          {0, 20, false}, {-29, 0, true}, {-30, 0, false}};
    SPRITE a(&screen, &strip, 1), b(&screen, &strip, 1);
    for (const CASE& c : cases)
    {
        b.move((INT_S16)c.x, (INT_S16)c.y, 1);
        EXPECT_EQ(a.check_for_collision(b), c.collide) << c.x << "," << c.y;
        EXPECT_EQ(b.check_for_collision(a), c.collide) << c.x << "," << c.y;
    }

    screen.clear(0xFF000000u, 1);
    screen.pixels[10 * screen.pitch + 40] = 0xFFFF0000u;
    // Now the sprite covers columns 20 to 49 and so the red pixel at (40, 10); from x 50 it no
    // longer does. The match is exact, as a colour differing in its lowest bit is not found.
    a.move(20, 0, 1);
    EXPECT_EQ(a.check_for_collision(COLOUR(0xFFFF0000u)), 1);
    EXPECT_EQ(a.background.width, 0);
    EXPECT_EQ(a.check_for_collision(COLOUR(0xFFFF0001u)), 0);
    a.move(50, 0, 1);
    EXPECT_EQ(a.check_for_collision(COLOUR(0xFFFF0000u)), 0);
    // With a saved background, the saved pixels are what is examined.
    a.move(20, 0, 1);
    // Drawing covers the red pixel with frame 1's colour, so from here on red is found only in the
    // saved background.
    a.draw(1);
    EXPECT_EQ(a.check_for_collision(COLOUR(0xFFFF0000u)), 1);
    EXPECT_EQ(a.background.width, 30);
}

// Gives each test a scratch folder named after it, holding a one-colour 40 by 30 bg.png, and a
// fake clock at a known time, set before any moving image is made.
class MovingImage : public ::testing::Test
{
protected:
    FOLDER folder;
    char path[IMAGE_CACHE::PATH_SIZE] = {0};

    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string dir =
            velk_test::make_scratch_subdir(std::string("moving_") + info->name());
        ASSERT_TRUE(folder.set_from_path_string(dir.c_str()));
        folder.get(path);
        IMAGE image;
        image.reset(40, 30);
        image.clear(0xFF336699u, 1);
        DATA_FILE* file = folder.open_data_file("bg.png", FILE_MODE_WRITE, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(image.save_png(file), 1);
        // The file has to be closed before the test body loads the picture from it.
        FOLDER::close(file);
        host_set_fake_clock(50000000);
    }
};

TEST_F(MovingImage, OffsetsFollowTheClock)
{
    // A 200 by 150 view on an image scaled to 400 by 300 leaves 200 pixels of travel across and
    // 150 down. Panning starts at the left edge and halfway down, at 75.
    MOVING_IMAGE moving(0, 0, folder, "bg", 200, 150, 10000, 400, 300);
    ASSERT_NE(moving.image, nullptr);
    EXPECT_EQ(moving.image->width, 400);
    EXPECT_EQ(moving.x_offset, 0);
    EXPECT_EQ(moving.y_offset, 75);
    struct STEP
    {
        int t, x, y;
    };
    // Across, the offset goes to 200 in half a period and back; down, it swings from 75 to 150,
    // through 75 to 0 and back. At 2500 of 10000 that gives 200 * 2500 / 5000 = 100 and 75 + 75 =
    // 150. Time 10000 still belongs to the first cycle; 12500 is past it and starts the next, so
    // the offsets there are the starting ones and not 100 and 150.
    const STEP steps[] = {{0, 0, 75},     {2500, 100, 150}, {5000, 200, 75},
                          {7500, 100, 0}, {10000, 0, 75},   {12500, 0, 75}};
    moving.update_pos();
    const INT_U64 start = 50000000;
    for (const STEP& s : steps)
    {
        host_set_fake_clock(start + (INT_U64)s.t);
        moving.update_pos();
        EXPECT_EQ(moving.x_offset, s.x) << s.t;
        EXPECT_EQ(moving.y_offset, s.y) << s.t;
    }
    // Past the end of a cycle a new one begins at that moment.
    host_set_fake_clock(start + 15000);
    // The second cycle began at 12500, so 15000 is 2500 into it. The result is 1 when the offsets
    // changed and 0 when a repeated call at the same time leaves them alone.
    EXPECT_EQ(moving.update_pos(), 1);
    EXPECT_EQ(moving.x_offset, 100);
    EXPECT_EQ(moving.y_offset, 150);
    EXPECT_EQ(moving.update_pos(), 0);

    // The offsets return to their start at once, without an update_pos call.
    moving.restart();
    EXPECT_EQ(moving.x_offset, 0);
    EXPECT_EQ(moving.y_offset, 75);
}

TEST_F(MovingImage, StillShortAndSmallCycles)
{
    // A period of 0 means no panning. The width passed as 0 becomes 400, twice the view's width,
    // and not the 666 that the picture's 4:3 shape would give for a height of 500. The still view
    // is centred down: (500 - 150) / 2 = 175.
    MOVING_IMAGE still(0, 0, folder, "bg", 200, 150, 0, 0, 500);
    EXPECT_EQ(still.image_width, 400);
    EXPECT_EQ(still.image->height, 500);
    EXPECT_EQ(still.y_offset, 175);
    host_set_fake_clock(50001234);
    EXPECT_EQ(still.update_pos(), 0);
    EXPECT_EQ(still.y_offset, 175);

    // A 1 ms period and an image smaller than its viewport neither divide by zero nor wander.
    MOVING_IMAGE tiny(0, 0, folder, "bg", 200, 150, 1, 100, 50);
    for (int i = 0; i < 5; i++)
    {
        host_advance_fake_clock(1);
        tiny.update_pos();
        EXPECT_EQ(tiny.x_offset, 0);
        EXPECT_EQ(tiny.y_offset, 0);
    }
    // In whole numbers a period of 3 has a half of 1 but a quarter of 0, whereas for 1 both are 0.
    // Five steps of the clock also run past the end of the cycle.
    MOVING_IMAGE small(0, 0, folder, "bg", 200, 150, 3, 100, 50);
    for (int i = 0; i < 5; i++)
    {
        host_advance_fake_clock(1);
        small.update_pos();
        EXPECT_EQ(small.x_offset, 0);
        EXPECT_EQ(small.y_offset, 0);
    }
}

TEST_F(MovingImage, FromTheCacheAndDrawn)
{
    // The cache is declared outside the inner block because the moving image's destructor hands
    // its reference back to it.
    IMAGE_CACHE cache;
    {
        MOVING_IMAGE moving(5, 5, cache, path, "bg", 20, 10, 1000, 40, 30);
        ASSERT_NE(moving.image, nullptr);
        EXPECT_EQ(moving.image->width, 40);
        EXPECT_EQ(moving.y_offset, 10);
        EXPECT_EQ(cache.get_entry(moving.image)->refcount, 1);
        ASSERT_TRUE(open_window("moving", 64, 48, 0, 0));
        IMAGE* back = get_back_buffer(0);
        ASSERT_NE(back, nullptr);
        back->clear(0xFF000000u, 1);
        moving.draw();
        // Only the 20 by 10 view is painted, columns 5 to 24 and rows 5 to 14, although the image
        // is 40 wide; column 25 keeps the black.
        EXPECT_EQ(px(*back, 5, 5), 0xFF336699u);
        EXPECT_EQ(px(*back, 24, 14), 0xFF336699u);
        EXPECT_EQ(px(*back, 25, 14), 0xFF000000u);
        close_window(0);
        IMAGE_CACHE::CACHE_ENTRY* entry = cache.get_entry(moving.image);
        ASSERT_NE(entry, nullptr);
    }
    // The destructor gave its reference back.
    ASSERT_EQ(cache.entries.count, 1);
    // The entry stays cached with no user left, so a lookup alone finds it, under the same size.
    // The lookup takes a reference itself: 0 + 1 = 1, where a reference still held by the moving
    // image would make 2.
    IMAGE* image = cache.open_image(path, "bg", 40, 30, IMAGE_CACHE_LOOKUP_ONLY);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(cache.get_entry(image)->refcount, 1);
}
