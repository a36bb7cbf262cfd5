// Window 0 under SDL's dummy driver: ids and tiles, sizes and centring, the
// back buffer and its presentation, titles, full screen and close handlers.
#include "test_env.h"

#include "colour.h"
#include "host_video.h"
#include "image.h"
#include "input.h"
#include "velk_main.h"
#include "window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Exercises window 0 through the public calls and compares the outcome with what SDL itself
// reports. Ids stand for tiles of 4096 by 4096 in one coordinate space, numbered down the columns
// with eight to a column, so x 4096 gives id 8, y 4096 gives id 1, and a negative coordinate gives
// 0. The fixture closes the window after each of its tests, so the next one starts with none open.
// Drawing goes to the back buffer, whose dirty rectangle decides what blit_to_window copies to the
// visible surface.
TEST(WindowIds, TilesOfTheSharedCoordinateSpace)
{
    struct Case
    {
        INT_S16 x, y, id;
    } cases[] = {{4096, 0, 8},  {0, 4096, 1},  {-1, 5000, 0},
                 {5000, -1, 0}, {100, 100, 0}, {0x7FFF, 0x7FFF, 63}};
    for (const Case& c : cases)
        EXPECT_EQ(get_window_id_from_pos(c.x, c.y), c.id) << c.x << "," << c.y;
    EXPECT_EQ(get_window_x(8), 4096);
    EXPECT_EQ(get_window_y(1), 4096);
    EXPECT_EQ(get_window_x(63), 7 * 4096);
    EXPECT_EQ(get_window_y(63), 7 * 4096);
}

class Window : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT, so an open window does not leak into the next test; -1
    // closes without naming an id.
    void TearDown() override { close_window(-1); }
    static SDL_Window* sdl() { return host_get_sdl_window(); }
    // The colour shown in the window at a point (window surface, ARGB8888 or close).
    static INT_U32 shown(int x, int y)
    {
        SDL_Surface* s = SDL_GetWindowSurface(sdl());
        if (!s)
            return 0;
        // The pitch counts bytes, so the row offset is added to a byte pointer before the cast to
        // pixels.
        INT_U32* row = reinterpret_cast<INT_U32*>(static_cast<INT_U8*>(s->pixels) + y * s->pitch);
        Uint8 r, g, b, a;
        SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
        // Alpha is dropped, so expected values are written as 0xRRGGBB.
        return (INT_U32)r << 16 | (INT_U32)g << 8 | b;
    }
};

TEST_F(Window, OpensCentredWithAnOpaqueBlackBackBuffer)
{
    ASSERT_TRUE(open_window("Test", 320, 200, 0, 0));
    EXPECT_TRUE(is_window_open(0));
    EXPECT_FALSE(is_window_open(1));
    // With window 0 open no id is left to hand out; after the close below, 0 is offered again.
    EXPECT_EQ(get_next_unused_window_id(), -1);
    EXPECT_EQ(get_window_width(0), 320);
    EXPECT_EQ(get_window_height(0), 200);
    EXPECT_EQ(get_window_width(3), 0);
    IMAGE* b = get_back_buffer(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(get_back_buffer(1), nullptr);
    EXPECT_EQ(b->width, 320);
    EXPECT_EQ(b->height, 200);
    EXPECT_GE(b->pitch, 320);
    EXPECT_EQ(b->pixels[0].colour, 0xFF000000u);
    // The last pixel is reached through the pitch, since a row may be longer than the 320 visible
    // pixels.
    EXPECT_EQ(b->pixels[199 * b->pitch + 319].colour, 0xFF000000u);

    int x, y, w, h;
    SDL_GetWindowPosition(sdl(), &x, &y);
    SDL_GetWindowSize(sdl(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(x, (get_desktop_width() - 320) / 2);
    EXPECT_EQ(y, (get_desktop_height() - 200) / 2);
    EXPECT_FALSE(is_in_fullscreen_mode());

    close_window(0);
    EXPECT_FALSE(is_window_open(0));
    EXPECT_EQ(get_window_width(0), 0);
    // An image is still returned after the close, so null pixels, not a null image, show that
    // there is nothing to draw on.
    EXPECT_EQ(get_back_buffer(0)->pixels, nullptr);
    EXPECT_EQ(get_next_unused_window_id(), 0);
}

// Opening a window waits for the window system to show it, not for the frame loop's idle wait:
// with an idle wait of a minute it still comes back at once (the bound of 30 s is far beyond any
// machine's start, and far below the two idle waits an open once slept through).
TEST_F(Window, OpeningWaitsForTheWindowSystemNotForTheIdleWait)
{
    const INT_U32 idle = get_max_idle_ms();
    set_max_idle_ms(60000);
    const auto start = std::chrono::steady_clock::now();
    const bool opened = open_window("Test", 320, 200, 0, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Restored before the assertion, because a failed ASSERT leaves the test at once and later
    // tests would keep the one-minute wait.
    set_max_idle_ms(idle);
    ASSERT_TRUE(opened);
    EXPECT_LT(seconds, 30.0);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl()) & SDL_WINDOW_SHOWN);
}

TEST_F(Window, SizesFollowTheDesktopAndTheLimits)
{
    // A width and height of -1 ask for the size of the desktop.
    OPEN_WINDOW_SETTINGS whole = {"", -1, -1, 0, -1, -1, -1, -1, 0, -1, -1};
    ASSERT_TRUE(open_window(whole, 0));
    EXPECT_EQ(get_window_width(0), get_desktop_width());
    EXPECT_EQ(get_window_height(0), get_desktop_height());

    // The width of 100 is raised to the minimum of 200 and the height of 900 is cut to the maximum
    // of 300. The last two values place the window at 10, 20 instead of centring it.
    OPEN_WINDOW_SETTINGS limited = {nullptr, 100, 900, 0, 200, -1, -1, 300, 1, 10, 20};
    ASSERT_TRUE(open_window(limited, 0));
    EXPECT_EQ(get_window_width(0), 200);
    EXPECT_EQ(get_window_height(0), 300);
    int x, y;
    SDL_GetWindowPosition(sdl(), &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    // A minimum the desktop cannot meet refuses, leaving no window (the open one was closed).
    OPEN_WINDOW_SETTINGS too_wide = {"", 100, 100, 0, (INT_S16)(get_desktop_width() + 1), -1, -1,
                                     -1, 0,   -1,  -1};
    EXPECT_FALSE(open_window(too_wide, 0));
    EXPECT_FALSE(is_window_open(0));
    EXPECT_FALSE(open_window("other id", 100, 100, 0, 2));
}

TEST_F(Window, BlitPresentsTheDirtyRectangleOnce)
{
    ASSERT_TRUE(open_window("Blit", 64, 48, 0, 0));
    IMAGE* b = get_back_buffer(0);
    blit_to_window(0); // the fresh buffer is all dirty
    // Cleared by hand, so a 1 afterwards can only come from the work that follows.
    events_something_done = 0;
    // The corners are inclusive, so column 19 is painted and column 20 stays black.
    b->fill_rect(10, 5, 19, 14, COLOUR(0xFF102030u), 0);
    EXPECT_EQ(b->dirty_x1, 10);
    blit_to_window(-1);
    EXPECT_EQ(events_something_done, 1);
    // Corners of -1 mean that nothing is dirty.
    EXPECT_EQ(b->dirty_x1, -1);
    EXPECT_EQ(b->dirty_y2, -1);
    EXPECT_EQ(shown(10, 5), 0x102030u);
    EXPECT_EQ(shown(19, 14), 0x102030u);
    EXPECT_EQ(shown(20, 14), 0u);

    // A clean buffer copies nothing: pixels changed behind its back stay unseen.
    events_something_done = 0;
    b->pixels[0] = COLOUR(0xFFFFFFFFu);
    blit_to_window(0);
    EXPECT_EQ(events_something_done, 0);
    EXPECT_EQ(shown(0, 0), 0u);
    // Other ids do nothing.
    b->mark_dirty_area(0, 0, 0, 0);
    // Neither call may touch window 0 or use up its dirty mark, or the last blit would have
    // nothing to copy.
    blit_to_window(5);
    close_window(5);
    EXPECT_TRUE(is_window_open(0));
    EXPECT_EQ(shown(0, 0), 0u);
    blit_to_window(0);
    EXPECT_EQ(shown(0, 0), 0xFFFFFFu);
}

TEST_F(Window, TitleIsConvertedToUtf8)
{
    ASSERT_TRUE(open_window("Caf\xE9", 50, 50, 0, 0));
    // Byte 0xE9 stands for U+00E9, which is C3 A9 in UTF-8.
    EXPECT_STREQ(SDL_GetWindowTitle(sdl()), "Caf\xC3\xA9");
    // The 0x01 bytes enclose a wide character written in hexadecimal; 03A9 becomes CE A9.
    set_window_title("\x01,03A9\x01 x", 0);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl()), "\xCE\xA9 x");
    set_window_title("ignored", 1);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl()), "\xCE\xA9 x");
}

TEST_F(Window, FullScreenUsesTheDesktopMode)
{
    ASSERT_TRUE(open_window("Full", 320, 240, 1, 0));
    EXPECT_TRUE(is_in_fullscreen_mode());
    EXPECT_TRUE(SDL_GetWindowFlags(sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    int w, h;
    SDL_GetWindowSize(sdl(), &w, &h);
    // The size is compared with SDL's own, since full screen need not keep the requested 320 by
    // 240.
    EXPECT_EQ(get_window_width(0), w);
    EXPECT_EQ(get_window_height(0), h);
    close_window(-1);
    EXPECT_FALSE(is_in_fullscreen_mode());
}

TEST_F(Window, ClosePoliciesAndTheQuitDecision)
{
    ASSERT_TRUE(open_window("Close", 40, 40, 0, 0));
    EXPECT_TRUE(wch_exit_on_any_window_close(3));
    EXPECT_FALSE(wch_exit_when_main_window_only_close(4));
    EXPECT_TRUE(is_window_open(0));
    // This policy closes the window it is given and then answers whether none is left, so the
    // order of calls matters: id 4 leaves window 0 open and gives false, id 0 closes it and gives
    // true. The other two policies only answer.
    EXPECT_FALSE(wch_exit_when_all_windows_closed(4));
    EXPECT_TRUE(wch_exit_when_main_window_only_close(0));
    EXPECT_TRUE(is_window_open(0));
    EXPECT_TRUE(wch_exit_when_all_windows_closed(0));
    EXPECT_FALSE(is_window_open(0));
    EXPECT_TRUE(wch_exit_when_all_windows_closed(7));

    set_window_close_handler(nullptr);
    // With no handler set the request is refused. Otherwise the handler's answer is returned and
    // window_aborted follows it, going back to 0 after a refusal.
    EXPECT_EQ(process_quit_request(0), 0);
    EXPECT_EQ(window_aborted, 0);
    set_window_close_handler(wch_exit_on_any_window_close);
    EXPECT_EQ(process_quit_request(0), 1);
    EXPECT_EQ(window_aborted, 1);
    set_window_close_handler([](INT_S16) -> INT_U8 { return 0; });
    EXPECT_EQ(process_quit_request(0), 0);
    EXPECT_EQ(window_aborted, 0);
    // The handler outlives the test, so it is cleared again.
    set_window_close_handler(nullptr);
}
