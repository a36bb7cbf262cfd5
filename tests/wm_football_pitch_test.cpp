// The football pitch: fitting and orientation, the mapping to pixels, jumps and timed moves of
// tokens and ball (also across long times and the clock's wrap), the repeatable grass, the
// clamping of settings that would divide by zero or read outside a strip, the layout-image
// variant's fallbacks, and the drawn look in landscape and portrait.
#include "widgets_test_util.h"

#include <cstring>
#include <string>

#include "compound_test_util.h"
#include "random.h"
#include "test_switches.h"
#include "wm_football_pitch.h"
#include "wm_page_tool_manager.h"
#include "wm_ptm_records.h"

namespace {

class FootballPitch : public widgets_test::WIDGET_FIXTURE
{
};

// A pitch whose scale is exactly 2 pixels per unit: 110 x 70 with a border of 5 in 240 x 160,
// the lines' corner (the origin) at object pixel (10, 10).
WM_FOOTBALL_PITCH_SETTINGS two_pixel_settings()
{
    WM_FOOTBALL_PITCH_SETTINGS s;
    s.length = 110;
    s.width = 70;
    s.border = 5;
    s.goal_depth = 0;
    s.flags = fpf_landscape;
    return s;
}

bool same_pixels(const IMAGE& a, const IMAGE& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels == nullptr || b.pixels == nullptr)
        return false;
    for (INT_S32 row = 0; row < a.height; ++row)
        if (std::memcmp(a.pixels + (ptrdiff_t)row * a.pitch, b.pixels + (ptrdiff_t)row * b.pitch,
                        sizeof(COLOUR) * (size_t)a.width) != 0)
            return false;
    return true;
}

TEST_F(FootballPitch, FitsItsRectangleInLandscapeAndPortrait)
{
    const struct
    {
        INT_S16 w, h;
        INT_U16 flags;
        INT_U8 portrait;
        INT_S16 drawn_width, drawn_height, origin_x, origin_y;
    } cases[] = {
        // 400 wide: d = 400 / 120; the drawing is 266 tall, centred 17 pixels down.
        {400, 300, 0, 0, 400, 266, 16, 33},
        // 300 x 400 is portrait: 400 tall, 400 * 80 / 120 = 266 wide, centred 17 across.
        {300, 400, 0, 1, 266, 400, 33, 16},
        // Forced landscape in a tall box: 300 wide, 200 tall, centred 100 down.
        {300, 400, fpf_landscape, 0, 300, 200, 12, 112},
        // Forced portrait in a wide box.
        {400, 300, fpf_portrait, 1, 200, 300, 112, 12},
        // Aligned to the left and the top instead of centred.
        {400, 400, fpf_landscape | fpf_align_left | fpf_align_top, 0, 400, 266, 16, 16},
    };
    for (const auto& c : cases)
    {
        WM_FOOTBALL_PITCH_SETTINGS s;
        s.length = 110;
        s.width = 70;
        s.border = 5;
        s.flags = c.flags;
        WM_FOOTBALL_PITCH pitch;
        pitch.setup(0, 0, (INT_S16)(c.w - 1), (INT_S16)(c.h - 1), &s, 0, 11);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
        EXPECT_EQ(pitch.width, c.w);
        EXPECT_EQ(pitch.height, c.h);
        EXPECT_EQ(pitch.portrait, c.portrait);
        EXPECT_EQ(pitch.drawn_width, c.drawn_width);
        EXPECT_EQ(pitch.drawn_height, c.drawn_height);
        EXPECT_EQ(pitch.origin_x, c.origin_x);
        EXPECT_EQ(pitch.origin_y, c.origin_y);
        EXPECT_EQ(pitch.pitch_image.width, c.w);
        EXPECT_EQ(pitch.pitch_image.height, c.h);
        EXPECT_EQ(pitch.can_have_focus(), 0);
        // The goal line's corner (0, 0) is the origin, and the first marking point.
        INT_S16 px, py, cx, cy;
        pitch.map_to_coords(0, 0, px, py);
        pitch.get_point_of_interest(1, cx, cy);
        if (c.portrait)
        {
            // x runs upwards in portrait: the goal line at 0 is at the bottom.
            EXPECT_EQ(px, c.origin_x);
            EXPECT_GT(py, c.origin_y + 200);
            pitch.map_to_coords(1100, 0, px, py);
        }
        EXPECT_EQ(px, c.origin_x);
        EXPECT_EQ(py, c.origin_y);
        EXPECT_EQ(cx, c.origin_x);
        EXPECT_EQ(cy, c.origin_y);
    }
}

TEST_F(FootballPitch, MarkingPointsAndTheMapping)
{
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(0, 0, 239, 159, &s, 0, 11);
    ASSERT_DOUBLE_EQ(pitch.get_scale(), 2.0);
    // The lines run from (10, 10) to (229, 149); the centre spot halves the spans.
    const struct
    {
        INT_U8 which;
        INT_S16 x, y;
    } points[] = {
        {1, 10, 10},   {2, 229, 149},  {3, 120, 80},  {4, 10, 36},  {5, 46, 124},
        {6, 10, 60},   {7, 22, 100},   {8, 34, 80},   {9, 193, 36}, {10, 229, 124},
        {11, 217, 60}, {12, 229, 100}, {13, 205, 80}, {0, 0, 0},    {14, 0, 0},
    };
    for (const auto& p : points)
    {
        INT_S16 px = -5, py = -5;
        pitch.get_point_of_interest(p.which, px, py);
        EXPECT_EQ(px, p.x) << int(p.which);
        EXPECT_EQ(py, p.y) << int(p.which);
    }
    // Tenths of a unit: 12 units from the goal line is the penalty spot.
    INT_S16 px, py;
    pitch.map_to_coords(120, 350, px, py);
    EXPECT_EQ(px, 34);
    EXPECT_EQ(py, 80);
}

TEST_F(FootballPitch, JumpsOffThePitchAndDirections)
{
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    s.border = 0;
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(20, 30, 239, 169, &s, 0, 3);
    INT_S16 px, py;
    pitch.set_player_position(0, 1, 0, 0, 0, 0, 0);
    pitch.get_player_coords(0, 1, px, py, 0);
    EXPECT_EQ(px, 20 + pitch.origin_x);
    EXPECT_EQ(py, 30 + pitch.origin_y);
    // Just outside the goal line with no border and no goals: off the pitch.
    pitch.set_player_position(0, 1, -1, 0, 0, 0, 0);
    pitch.get_player_coords(0, 1, px, py, 0);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);
    EXPECT_EQ(pitch.players[0][1].x, FOOTBALL_PITCH_OFF);
    // Unknown tokens: nothing happens and the queries answer -1 and 255.
    pitch.set_player_position(2, 0, 10, 10, 0, 0, 0);
    pitch.set_player_position(0, 3, 10, 10, 0, 0, 0);
    pitch.get_player_coords(-1, 0, px, py, 0);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(pitch.get_players_alpha_value(2, 0), 255);
    EXPECT_EQ(pitch.get_players_alpha_value(0, 3), 255);
    pitch.set_players_alpha_value(0, 0, 100);
    EXPECT_EQ(pitch.get_players_alpha_value(0, 0), 100);
    // Shirt numbers count from 1.
    EXPECT_EQ(pitch.players[1][2].number, 3);

    // Directions as drawn: turned a quarter in landscape; capped at 359, and below 0 as 0.
    const struct
    {
        INT_U16 orientation;
        INT_S16 given, drawn;
    } directions[] = {{fpf_landscape, 0, 90},    {fpf_landscape, 300, 30},
                      {fpf_portrait, 400, 359},  {fpf_portrait, 45, 45},
                      {fpf_portrait, -90, 0},    {fpf_landscape, -200, 90},
                      {fpf_landscape, 32767, 89}};
    for (const auto& d : directions)
    {
        s.flags = d.orientation;
        pitch.setup(0, 0, 239, 159, &s, 0, 1);
        pitch.set_player_position(1, 0, 500, 300, d.given, 0, 0);
        EXPECT_EQ(pitch.players[1][0].direction, d.drawn) << d.given;
    }
}

TEST_F(FootballPitch, TimedMoveAtItsMidpointAndEnd)
{
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(0, 0, 239, 159, &s, 0, 2);
    pitch.update(0);
    // 45 units is pixel 100, 95 units pixel 200.
    pitch.set_player_position(0, 0, 450, 350, 0, 0, 0);
    INT_S16 px, py;
    pitch.get_player_coords(0, 0, px, py, 0);
    ASSERT_EQ(px, 100);
    ASSERT_EQ(py, 80);
    pitch.set_player_position(0, 0, 950, 350, 0, 0, 1000);
    pitch.get_player_coords(0, 0, px, py, 1);
    EXPECT_EQ(px, 200); // the target while the move runs
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, 100); // not moved before the next update
    widgets_test::frame(pitch, 500);
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, 150);
    EXPECT_EQ(py, 80);
    EXPECT_NE(pitch.players[0][0].move_duration, 0u);
    widgets_test::frame(pitch, 499);
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, 199);
    widgets_test::frame(pitch, 1);
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, 200);
    EXPECT_EQ(pitch.players[0][0].move_duration, 0u);

    // The ball glides in x, y and height alike; on its own pixel a new height changes nothing.
    pitch.set_ball_position(450, 350, 0, 0);
    pitch.set_ball_position(950, 350, 100, 1000);
    widgets_test::frame(pitch, 500);
    pitch.get_ball_coords(px, py, 0);
    EXPECT_EQ(px, 150);
    EXPECT_EQ(pitch.ball_height, 10);
    widgets_test::frame(pitch, 500);
    pitch.get_ball_coords(px, py, 0);
    EXPECT_EQ(px, 200);
    EXPECT_EQ(pitch.ball_height, 20);
    pitch.set_ball_position(950, 350, 0, 0);
    EXPECT_EQ(pitch.ball_height, 20);
    pitch.set_ball_position(-1, 0, 0, 0);
    pitch.get_ball_coords(px, py, 0);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);
}

TEST_F(FootballPitch, LongMovesAndTheClockWrapKeepTheirArithmetic)
{
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(0, 0, 239, 159, &s, 0, 1);
    INT_S16 px, py;

    // 100 pixels times 2e9 ms does not fit 32 bits.
    pitch.update(0);
    pitch.set_player_position(0, 0, 450, 350, 0, 0, 0);
    pitch.set_player_position(0, 0, 950, 350, 0, 0, 4000000000u);
    widgets_test::frame(pitch, 2000000000u);
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, 150);

    // A move that starts just before the millisecond counter wraps is half done after it.
    host_set_fake_clock(0xFFFFFF00u);
    pitch.update(0);
    pitch.set_player_position(0, 0, 450, 350, 0, 0, 0);
    pitch.set_player_position(0, 0, 950, 350, 0, 0, 1000);
    widgets_test::frame(pitch, 100);
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, 110);
    widgets_test::frame(pitch, 400);
    ASSERT_LT(WM_SCREEN_OBJECT::now_ms, 0x1000u);
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, 150);
    widgets_test::frame(pitch, 500);
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, 200);

    // A token taken off the pitch during a move stays off.
    pitch.set_player_position(0, 0, 450, 350, 0, 0, 1000);
    pitch.set_player_position(0, 0, -5000, 0, 0, 0, 0);
    widgets_test::frame(pitch, 500);
    pitch.get_player_coords(0, 0, px, py, 0);
    EXPECT_EQ(px, -1);
}

TEST_F(FootballPitch, MovesMarkTheTokensOldAndNewSquares)
{
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    s.player_size = 10;
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(0, 0, 199, 149, &s, 0, 1);
    WM_SCREEN_OBJECT::update_region_method = 1;
    pitch.set_player_position(0, 0, 400, 300, 0, 0, 0);
    INT_S16 px, py;
    pitch.get_player_coords(0, 0, px, py, 0);
    WM_SCREEN_OBJECT::update_regions_sz = 0;
    pitch.set_player_position(0, 0, 800, 300, 0, 0, 0);
    ASSERT_EQ(WM_SCREEN_OBJECT::update_regions_sz, 2);
    const WM_UPDATE_REGION& old_box = WM_SCREEN_OBJECT::update_regions[0];
    EXPECT_EQ(old_box.x1, px - 6);
    EXPECT_EQ(old_box.y1, py - 6);
    EXPECT_EQ(old_box.x2, px + 6);
    EXPECT_EQ(old_box.y2, py + 6);
    EXPECT_GT(WM_SCREEN_OBJECT::update_regions[1].x1, old_box.x2);
    WM_SCREEN_OBJECT::update_regions_sz = 0;
}

// With a side's shape shown, a jump of one token marks every outfield token of that side, since
// the box around them may change; the other side's tokens and a goalkeeper are not marked.
TEST_F(FootballPitch, AJumpMarksTheTeamShape)
{
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    s.player_size = 10;
    s.flags |= fpf_home_shape;
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(0, 0, 199, 149, &s, 0, 4);
    const auto method = WM_SCREEN_OBJECT::update_region_method;
    WM_SCREEN_OBJECT::update_region_method = 1;
    pitch.set_player_position(0, 0, 100, 100, 0, 0, 0);
    pitch.set_player_position(0, 1, 500, 600, 0, 0, 0);
    pitch.set_player_position(0, 2, 900, 100, 0, 1, 0); // the goalkeeper
    pitch.set_player_position(1, 0, 500, 100, 0, 0, 0);
    auto marked = [](INT_S16 px, INT_S16 py) {
        for (INT_S16 i = 0; i < WM_SCREEN_OBJECT::update_regions_sz; ++i)
        {
            const WM_UPDATE_REGION& r = WM_SCREEN_OBJECT::update_regions[i];
            if (r.x1 <= px - 5 && px + 5 <= r.x2 && r.y1 <= py - 5 && py + 5 <= r.y2)
                return true;
        }
        return false;
    };
    INT_S16 still_x, still_y, keeper_x, keeper_y, away_x, away_y;
    pitch.get_player_coords(0, 1, still_x, still_y, 0);
    pitch.get_player_coords(0, 2, keeper_x, keeper_y, 0);
    pitch.get_player_coords(1, 0, away_x, away_y, 0);
    WM_SCREEN_OBJECT::update_regions_sz = 0;
    pitch.set_player_position(0, 0, 300, 300, 0, 0, 0);
    EXPECT_TRUE(marked(still_x, still_y));
    EXPECT_FALSE(marked(keeper_x, keeper_y));
    EXPECT_FALSE(marked(away_x, away_y));
    WM_SCREEN_OBJECT::update_regions_sz = 0;
    WM_SCREEN_OBJECT::update_region_method = method;
}

TEST_F(FootballPitch, GrassIsTheSameAtEverySetUp)
{
    WM_FOOTBALL_PITCH_SETTINGS s;
    s.grass = fpg_standard;
    s.pattern = fpp_across_bands | fpp_rings;
    WM_FOOTBALL_PITCH first, second;
    first.setup(0, 0, 179, 119, &s, 1, 11);
    // Other users of the global generator in between change nothing.
    for (int i = 0; i < 100; ++i)
        get_random_number(1000);
    second.setup(10, 20, 189, 139, &s, 1, 11);
    EXPECT_TRUE(same_pixels(first.pitch_image, second.pitch_image));
    first.setup(0, 0, 179, 119, &s, 1, 11);
    EXPECT_TRUE(same_pixels(first.pitch_image, second.pitch_image));

    // Plain standard grass without patterns or lines: opaque, blue fixed at 33 + 30 + 2, red and
    // green inside their ranges, and not all one colour.
    s.pattern = 0;
    s.line_colour = COLOUR_INVISIBLE;
    s.goal_depth = 0;
    WM_FOOTBALL_PITCH plain;
    plain.setup(0, 0, 99, 59, &s, 0, 0);
    const IMAGE& grass = plain.pitch_image;
    INT_U32 reds = 0;
    for (INT_S32 row = 0; row < grass.height; ++row)
        for (INT_S32 column = 0; column < grass.width; ++column)
        {
            const COLOUR p = grass.pixels[row * grass.pitch + column];
            ASSERT_EQ(p.get_alpha(), 255);
            ASSERT_EQ(p.get_blue(), 65);
            ASSERT_GE(p.get_red(), 79);
            ASSERT_LT(p.get_red(), 79 + 31);
            ASSERT_GE(p.get_green(), 116);
            ASSERT_LT(p.get_green(), 116 + 24);
            reds |= 1u << (p.get_red() - 79);
        }
    EXPECT_GT(__builtin_popcount(reds), 20);
}

TEST_F(FootballPitch, SettingsThatWouldBreakTheArithmeticAreClamped)
{
    WM_FOOTBALL_PITCH_SETTINGS s;
    s.length = 0;
    s.width = -7;
    s.border = -3;
    s.goal_depth = -1;
    s.goal_width = -1;
    s.line_width = -5;
    s.player_size = 0;
    s.ball_size = -4;
    s.number_font_x_sz = 0;
    s.number_font_y_sz = -9;
    s.ball_roll_distance = 0;
    s.ball_max_height = 0;
    s.shadow_max_offset = -2;
    s.shadow_strength = 500;
    s.small_sided_radius = -1;
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(0, 0, 99, 79, &s, 1, 2);
    const WM_FOOTBALL_PITCH_SETTINGS& v = pitch.settings;
    EXPECT_EQ(v.length, 1);
    EXPECT_EQ(v.width, 1);
    EXPECT_EQ(v.border, 0);
    EXPECT_EQ(v.goal_depth, 0);
    EXPECT_EQ(v.goal_width, 0);
    EXPECT_EQ(v.line_width, 0);
    EXPECT_EQ(v.player_size, 1);
    EXPECT_EQ(v.ball_size, 1);
    EXPECT_EQ(v.number_font_x_sz, -1);
    EXPECT_EQ(v.number_font_y_sz, -1);
    EXPECT_EQ(v.ball_roll_distance, 1);
    EXPECT_EQ(v.ball_max_height, 1);
    EXPECT_EQ(v.shadow_max_offset, 0);
    EXPECT_EQ(v.shadow_strength, 100);
    EXPECT_EQ(v.small_sided_radius, 0);
    s.player_size = s.ball_size = 32767;
    pitch.setup(0, 0, 99, 79, &s, 1, 2);
    EXPECT_EQ(pitch.settings.player_size, 512);
    EXPECT_EQ(pitch.settings.ball_size, 512);
    EXPECT_EQ(pitch.home_image.height, 1024);

    // Every kind of set-up still places, moves and draws without a fault, also with fields
    // broken after set-up and a ball below the ground.
    // An inverted rectangle makes an empty pitch.
    const struct
    {
        INT_S16 x1, y1, x2, y2, per_team, width, height;
    } boxes[] = {{0, 0, 99, 79, 2, 100, 80},          {50, 50, 49, 49, 2, 0, 0},
                 {10, 10, 9, 200, 3, 0, 191},         {0, 0, 0, 0, 1, 1, 1},
                 {-100, -100, 300, 200, 0, 401, 301}, {0, 0, 199, 149, -4, 200, 150}};
    for (const auto& b : boxes)
    {
        WM_FOOTBALL_PITCH_SETTINGS broken;
        broken.length = 0;
        broken.width = 0;
        broken.flags = fpf_home_shape | fpf_away_shape | fpf_shape_size_texts | fpf_direction_lines;
        // Lines in invisible colours, which the raster refuses, are left out.
        broken.thirds_colour = broken.home_colour = broken.home_text_colour = COLOUR_INVISIBLE;
        WM_FOOTBALL_PITCH odd;
        odd.setup(b.x1, b.y1, b.x2, b.y2, &broken, 1, b.per_team);
        SCOPED_TRACE(testing::Message() << b.x1 << "," << b.y1 << " " << b.x2 << "," << b.y2);
        EXPECT_EQ(odd.width, b.width);
        EXPECT_EQ(odd.height, b.height);
        EXPECT_EQ(odd.players_per_team, b.per_team > 0 ? b.per_team : 0);
        odd.settings.ball_max_height = 0;
        odd.settings.ball_roll_distance = 0;
        odd.player_frames = 0;
        odd.ball_frames = 0;
        odd.update(0);
        odd.set_player_position(0, 0, 0, 0, -90, 0, 0);
        odd.set_player_position(1, 0, 5, 5, 400, 1, 100);
        odd.set_ball_position(0, 0, -300, 0);
        odd.set_ball_position(5, 5, 32767, 50);
        odd.set_ball_alpha_value(100);
        odd.set_players_alpha_value(0, 0, 60);
        widgets_test::frame(odd, 60);
        draw(odd);
        IMAGE token;
        odd.get_home_image(token, 0);
        odd.get_ball_image(token);
        INT_S16 px, py;
        odd.map_to_coords(32767, -32768, px, py);
        EXPECT_NE(px, FOOTBALL_PITCH_OFF);
        EXPECT_NE(py, FOOTBALL_PITCH_OFF);
    }
}

TEST_F(FootballPitch, BallRollFrameLeftOfTheWindow)
{
    // A ball half outside the window's left edge still shows a frame of its strip: the roll
    // frame counts from the strip's end also for negative positions.
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    s.ball_roll_distance = 1;
    s.ball_size = 6;
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(-50, 0, 189, 159, &s, 0, 0);
    const COLOUR frame_colours[4] = {COLOUR_RED, COLOUR_GREEN, COLOUR_BLUE, COLOUR_YELLOW};
    IMAGE& strip = pitch.ball_images[0];
    strip.reset(24, 6);
    for (INT_S16 f = 0; f < 4; ++f)
        strip.fill_rect((INT_S16)(6 * f), 0, (INT_S16)(6 * f + 5), 5, frame_colours[f], 0);
    pitch.ball_frames = 4;
    const struct
    {
        INT_S16 x_tenths, window_x;
        COLOUR shown;
    } cases[] = {
        // Object pixel 49 is window x -1: frame 3 - (-1 mod 4) = 0.
        {195, -1, COLOUR_RED},
        // Window x -2: frame 3 - (-2 mod 4) = 1.
        {190, -2, COLOUR_GREEN},
        // Window x 1: frame 3 - 1 = 2.
        {205, 1, COLOUR_BLUE},
    };
    for (const auto& c : cases)
    {
        WM_SCREEN_OBJECT::surface->clear(COLOUR_BLACK, 1);
        pitch.set_ball_position(c.x_tenths, 350, 0, 0);
        INT_S16 bx, by;
        pitch.get_ball_coords(bx, by, 0);
        ASSERT_EQ(bx, c.window_x);
        pitch.draw_ball();
        EXPECT_EQ(wm_test::pixel(0, by), c.shown) << c.window_x;
    }
}

TEST_F(FootballPitch, FadedTokensShadowsAndBallHeights)
{
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    s.pattern = 0;
    s.home_colour = COLOUR_RED;
    s.player_size = 12;
    s.ball_size = 6;
    s.ball_max_height = 30;
    s.shadow_max_offset = 6;
    s.shadow_strength = 50;
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(0, 0, 179, 119, &s, 0, 1); // 1.5 pixels a unit
    pitch.players[0][0].number = -1;
    pitch.set_player_position(0, 0, 300, 300, 0, 0, 0);
    INT_S16 px, py;
    pitch.get_player_coords(0, 0, px, py, 0);
    const COLOUR grass = pitch.pitch_image.pixels[py * pitch.pitch_image.pitch + px];

    // Opaque: the token's fill; alpha 128: half way between the grass and the fill.
    draw(pitch);
    EXPECT_EQ(wm_test::pixel(px, py), COLOUR_RED);
    pitch.set_players_alpha_value(0, 0, 128);
    draw(pitch);
    const COLOUR faded = wm_test::pixel(px, py);
    EXPECT_NEAR(faded.get_red(), (255 + grass.get_red()) / 2, 3);
    EXPECT_NEAR(faded.get_green(), grass.get_green() / 2, 3);

    // Three ball images of one colour each: the higher the ball, the later the image, and
    // from the highest height on a shadow 6 pixels down and right.
    const COLOUR colours[3] = {COLOUR_WHITE, COLOUR_YELLOW, COLOUR_CYAN};
    delete[] pitch.ball_images;
    pitch.ball_images = new IMAGE[3];
    pitch.ball_image_count = 3;
    for (int i = 0; i < 3; ++i)
    {
        pitch.ball_images[i].reset(6, 6);
        pitch.ball_images[i].clear(colours[i], 1);
    }
    const struct
    {
        INT_S16 tenths, pixels;
        int image;
        INT_U8 shadow;
    } heights[] = {{0, 0, 0, 0}, {67, 10, 1, 1}, {200, 30, 2, 1}, {300, 45, 2, 1}};
    for (const auto& h : heights)
    {
        pitch.set_ball_position(700, 300, 0, 0);
        pitch.set_ball_position(800, 300, h.tenths, 0);
        ASSERT_EQ(pitch.ball_height, h.pixels);
        INT_S16 bx, by;
        pitch.get_ball_coords(bx, by, 0);
        draw(pitch);
        EXPECT_EQ(wm_test::pixel(bx, by), colours[h.image]) << h.tenths;
        const INT_S16 sx = (INT_S16)(bx + 6), sy = (INT_S16)(by + 6);
        const COLOUR under = pitch.pitch_image.pixels[sy * pitch.pitch_image.pitch + sx];
        const COLOUR shown = wm_test::pixel(sx, sy);
        if (h.pixels >= 30)
            EXPECT_LT(shown.get_green(), under.get_green() * 3 / 4) << h.tenths;
        else
            EXPECT_EQ(shown, under) << h.tenths;
    }
}

TEST_F(FootballPitch, VariantFallsBackToDrawnPictures)
{
    WM_FOOTBALL_PITCH_SETTINGS s = two_pixel_settings();
    s.pattern = 0;
    {
        // No page tool manager: the drawn grass, tokens and ball.
        WM_RZ_FOOTBALL_PITCH plain;
        plain.setup("grass", "ball", 0, 3, nullptr, -2);
        EXPECT_STREQ(plain.player_image_name, "");
        EXPECT_EQ(plain.ball_image_frames, 1);
        EXPECT_EQ(plain.player_image_frames, 1);
        EXPECT_EQ(plain.ball_image_total, 3);
        plain.setup(0, 0, 239, 159, &s, 0, 2);
        WM_FOOTBALL_PITCH drawn;
        drawn.setup(0, 0, 239, 159, &s, 0, 2);
        EXPECT_TRUE(same_pixels(plain.pitch_image, drawn.pitch_image));
        EXPECT_EQ(plain.ball_image_count, 1);
        EXPECT_EQ(plain.home_image.width, s.player_size);
    }

    WM_PAGE_TOOL_MANAGER manager;
    WM_PTM_APP_INFO& app = manager.app_info;
    IMAGE grass, kit, ball1, ball3;
    grass.reset(7, 5);
    grass.clear(COLOUR(0xFF112233u), 1);
    kit.reset(48, 16); // three frames of 16 x 16, all red: the fill colour
    kit.clear(COLOUR_RED, 1);
    ball1.reset(8, 4);
    ball1.clear(COLOUR_WHITE, 1);
    ball3.reset(10, 5);
    ball3.clear(COLOUR_WHITE, 1);
    const struct
    {
        const char* name;
        IMAGE* image;
    } records[] = {{"ball1", &ball1}, {"ball3", &ball3}, {"kit", &kit}, {"turf", &grass}};
    for (const auto& r : records)
    {
        ASSERT_TRUE(app.create_new_image());
        app.images[app.image_count - 1]->set_name(r.name);
        app.images[app.image_count - 1]->image = r.image;
    }

    WM_RZ_FOOTBALL_PITCH pitch;
    // "ball2" is missing: the drawn ball.
    pitch.setup("turf", "ball", 2, 3, "kit", 3);
    pitch.setup(0, 0, 239, 159, &s, 0, 2);
    EXPECT_EQ(pitch.pitch_image.pixels[3 * pitch.pitch_image.pitch + 3], COLOUR(0xFF112233u));
    EXPECT_EQ(pitch.player_frames, 3);
    EXPECT_EQ(pitch.settings.player_size, 16);
    EXPECT_EQ(pitch.home_image.pixels[0], s.home_colour);
    EXPECT_EQ(pitch.away_image.pixels[0], s.away_colour);
    EXPECT_EQ(pitch.ball_image_count, 1);
    EXPECT_EQ(pitch.ball_frames, 1);
    IMAGE token;
    pitch.get_home_image(token, -1);
    EXPECT_EQ(token.width, 16);

    // With every ball image present: their count and frames, the tallest height as ball size.
    ASSERT_TRUE(app.create_new_image());
    app.images[app.image_count - 1]->set_name("ball2");
    app.images[app.image_count - 1]->image = &ball1;
    manager.sort_images(); // the look-up searches the list by name
    pitch.setup("turf", "ball", 2, 3, "kit", 3);
    pitch.setup(0, 0, 239, 159, &s, 0, 2);
    EXPECT_EQ(pitch.ball_image_count, 3);
    EXPECT_EQ(pitch.ball_frames, 2);
    EXPECT_EQ(pitch.settings.ball_size, 5);
    pitch.get_ball_image(token);
    EXPECT_EQ(token.width, 4);
    pitch.set_ball_position(500, 300, 0, 0);
    draw(pitch);

    // Pictures taller than the largest token are not taken: the drawn tokens and ball.
    kit.reset(600, 600);
    ball3.reset(10, 600);
    pitch.setup(0, 0, 239, 159, &s, 0, 2);
    EXPECT_EQ(pitch.settings.player_size, s.player_size);
    EXPECT_EQ(pitch.player_frames, 1);
    EXPECT_EQ(pitch.ball_image_count, 1);

    for (INT_S32 i = 0; i < app.image_count; ++i)
        app.images[i]->image = nullptr;
}

// Two teams with a goalkeeper each, numbers, direction lines, the home side's shape with its
// size texts, a half-transparent token and a ball in the air with its shadow.
void place_match(WM_FOOTBALL_PITCH& pitch)
{
    const struct
    {
        INT_S16 team, index, x, y, direction;
        INT_U8 goalkeeper;
    } tokens[] = {
        {0, 0, 30, 350, 90, 1},   {0, 1, 250, 150, 45, 0},   {0, 2, 300, 500, 90, 0},
        {0, 3, 450, 330, 120, 0}, {1, 0, 1070, 350, 270, 1}, {1, 1, 700, 250, 200, 0},
        {1, 2, 620, 460, 260, 0}, {1, 3, 820, 380, 300, 0},
    };
    for (const auto& t : tokens)
        pitch.set_player_position(t.team, t.index, t.x, t.y, t.direction, t.goalkeeper, 0);
    pitch.set_players_alpha_value(1, 3, 128);
    pitch.set_ball_position(520, 300, 80, 0);
}

TEST_F(FootballPitch, DrawnLandscape)
{
    WM_FOOTBALL_PITCH_SETTINGS s;
    s.flags = fpf_home_shape | fpf_shape_size_texts | fpf_direction_lines;
    s.player_size = 11;
    s.ball_size = 6;
    s.number_font_x_sz = s.number_font_y_sz = 8;
    s.pattern = fpp_across_bands;
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(2, 2, 197, 147, &s, 1, 4);
    place_match(pitch);
    compound_test::draw_tree(pitch);
    compound_test::expect_screenshot("football_pitch_landscape", 0, 0, 200, 150);
}

TEST_F(FootballPitch, DrawnPortraitSmallSidedOnSnow)
{
    WM_FOOTBALL_PITCH_SETTINGS s;
    s.length = 60;
    s.width = 40;
    s.border = 3;
    s.goal_depth = 2;
    s.goal_width = 6;
    s.line_width = 3;
    s.small_sided = 1;
    s.small_sided_halfway = 1;
    s.small_sided_radius = 10;
    s.grass = fpg_snowy;
    s.pattern = fpp_along_bands | fpp_rings;
    s.flags = fpf_away_shape | fpf_direction_lines;
    s.player_size = 10;
    s.ball_size = 6;
    s.number_font_x_sz = s.number_font_y_sz = 9;
    WM_FOOTBALL_PITCH pitch;
    pitch.setup(40, 0, 159, 149, &s, 0, 3);
    ASSERT_EQ(pitch.portrait, 1);
    const struct
    {
        INT_S16 team, index, x, y, direction;
    } tokens[] = {{0, 0, 100, 200, 0},   {0, 1, 200, 100, 30},  {0, 2, 250, 300, 350},
                  {1, 0, 450, 200, 180}, {1, 1, 380, 120, 200}, {1, 2, 400, 310, 160}};
    for (const auto& t : tokens)
        pitch.set_player_position(t.team, t.index, t.x, t.y, t.direction, 0, 0);
    pitch.set_ball_position(300, 200, 0, 0);
    compound_test::draw_tree(pitch);
    compound_test::expect_screenshot("football_pitch_portrait", 0, 0, 200, 150);
}

} // namespace
