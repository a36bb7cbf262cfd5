// The progress bar: its percentage texts, position limits, labels, geometry that leaves the
// window, the texture clock, the event pump of immediate mode at most once a second, and the
// drawn and skinned looks against reference screenshots.
#include "widgets_test_util.h"

#include "input.h"
#include "os_services.h"
#include "test_switches.h"
#include "velk_event.h"
#include "wm_page_manager.h"
#include "wm_progress_bar.h"
#include "wm_style_set.h"

#include <cstring>

namespace {

class ProgressBar : public widgets_test::WIDGET_FIXTURE
{
};

WM_PROGRESS_BAR* make_bar(INT_S32 maximum, INT_U8 flags = 0)
{
    return new WM_PROGRESS_BAR(10, 10, 150, 20, nullptr, maximum, COLOUR(0xFF303030u), COLOUR_WHITE,
                               COLOUR(0xFF2080FFu), flags, 1, -1, -1, -1, -1);
}

TEST_F(ProgressBar, PercentTexts)
{
    const struct
    {
        INT_S32 maximum, pos;
        const char* main_text;
        const char* alt_text;
    } cases[] = {
        {100, 37, "37%", "63%"},
        {8, 2, "25%", "75%"},
        {3, 1, "33%", "66%"},
        {0, 0, "100%", "0%"},
        // Products of wide ranges do not overflow.
        {2000000000, 1999999999, "99%", "0%"},
    };
    for (const auto& c : cases)
    {
        WM_PROGRESS_BAR* bar = make_bar(c.maximum);
        bar->set_pos(c.pos, 0);
        char main_text[32], alt_text[32];
        bar->get_percent_texts(main_text, alt_text, sizeof main_text);
        EXPECT_STREQ(main_text, c.main_text) << c.maximum << " " << c.pos;
        EXPECT_STREQ(alt_text, c.alt_text) << c.maximum << " " << c.pos;
        delete bar;
    }
}

TEST_F(ProgressBar, PositionsOutsideTheRangeAreIgnoredButRedrawn)
{
    WM_PROGRESS_BAR bar(10, 10, 150, 20, "Files", 10, COLOUR(0xFF303030u), COLOUR_WHITE,
                        COLOUR(0xFF2080FFu), 0, 1, -1, -1, -1, -1);
    EXPECT_STREQ(bar.label, "Files");
    EXPECT_TRUE(bar.object_type & WM_OBJECT_TYPE_PROGRESS_BAR);
    bar.set_pos(4, 0);
    for (INT_S32 wrong : {-1, 11})
    {
        WM_SCREEN_OBJECT::update_regions_sz = 0;
        bar.draw_requested = 0;
        bar.set_pos(wrong, 0);
        EXPECT_EQ(bar.pos, 4);
        EXPECT_EQ(bar.draw_requested, 1);
    }
    bar.set_pos(10, 0);
    EXPECT_EQ(bar.pos, 10);
    bar.set_custom_bar_string("Copying", 0);
    EXPECT_STREQ(bar.custom_bar_string, "Copying");
    bar.set_custom_bar_string(nullptr, 0);
    EXPECT_EQ(bar.custom_bar_string, nullptr);

    WM_PROGRESS_BAR vertical(10, 10, 20, 100, "Label", 10, COLOUR(0xFF303030u), COLOUR_WHITE,
                             COLOUR(0xFF2080FFu), pbf_vertical, 1, -1, -1, -1, -1);
    EXPECT_EQ(vertical.label, nullptr);
}

TEST_F(ProgressBar, GeometryOutsideTheWindowIsClamped)
{
    // Window 0 is 200 x 150.
    WM_PROGRESS_BAR wide(-20, 140, 400, 30, nullptr, 10, COLOUR(0xFF303030u), COLOUR_WHITE,
                         COLOUR(0xFF2080FFu), 0, 1, -1, -1, -1, -1);
    EXPECT_EQ(wide.x, 0);
    EXPECT_EQ(wide.y, 140);
    EXPECT_EQ(wide.width, 200);
    EXPECT_EQ(wide.height, 10);
    draw(wide);

    WM_PROGRESS_BAR beyond(500, 300, 40, 10, nullptr, 10, COLOUR(0xFF303030u), COLOUR_WHITE,
                           COLOUR(0xFF2080FFu), 0, 1, -1, -1, -1, -1);
    EXPECT_LE(beyond.x + beyond.width, 200);
    EXPECT_LE(beyond.y + beyond.height, 150);
    draw(beyond);
}

TEST_F(ProgressBar, ImmediateModeDrawsAndBlitsAtOnce)
{
    WM_PAGE_MANAGER manager(1, 10);
    WM_PROGRESS_BAR bar(10, 10, 150, 20, nullptr, 4, COLOUR(0xFF303030u), COLOUR_WHITE,
                        COLOUR(0xFF2080FFu), 0, 1, -1, -1, -1, -1);
    WM_SCREEN_OBJECT::surface->clear(COLOUR_BLACK, 1);
    bar.set_pos(4, 1);
    EXPECT_EQ(bar.pos, 4);
    // The fill reached the back buffer without a frame.
    EXPECT_EQ(wm_test::pixel(100, 20), COLOUR(0xFF2080FFu));
    bar.set_custom_bar_string("Done", 1);
    EXPECT_STREQ(bar.custom_bar_string, "Done");
}

// Counts the library events that reach it: a queued event arrives at the next event pump.
class PUMP_WITNESS : public VELK_EVENT_CLIENT
{
public:
    int received = 0;
    void handle_event(GENERIC_EVENT*) override { ++received; }
};

TEST_F(ProgressBar, ImmediateModePumpsEventsOncePerSecond)
{
    WM_PAGE_MANAGER manager(1, 10);
    WM_PROGRESS_BAR bar(10, 10, 150, 20, nullptr, 100, COLOUR(0xFF303030u), COLOUR_WHITE,
                        COLOUR(0xFF2080FFu), 0, 1, -1, -1, -1, -1);
    PUMP_WITNESS witness;
    set_max_idle_ms(0);
    // Into a second of its own; then per step: the time that passes, the immediate set_pos
    // calls and the pumps they make.
    host_set_fake_clock((get_ms_count() / 1000 + 1) * 1000);
    const struct
    {
        INT_U32 advance_ms;
        int calls;
        int pumps;
    } steps[] = {
        {0, 1, 1},   // a new second: one pump
        {10, 5, 0},  // the same second: none, however many steps
        {980, 3, 0}, // still the same second (990 ms into it)
        {10, 4, 1},  // the next second: one pump for all four steps
        {2500, 2, 1},
    };
    INT_S32 pos = 0;
    for (const auto& step : steps)
    {
        host_advance_fake_clock(step.advance_ms);
        const int before = witness.received;
        for (int i = 0; i < step.calls; ++i)
        {
            // A queued event reaches the witness only when the pump runs.
            VELK_EVENT_CLIENT::queue_event(new GENERIC_EVENT, 1);
            bar.set_pos(++pos, 1);
        }
        // A pump at the first step delivers its one event; every further pump would deliver the
        // events queued since.
        EXPECT_EQ(witness.received - before, step.pumps) << get_ms_count();
        VELK_EVENT_CLIENT::send_queued_messages();
    }
    set_max_idle_ms(50);
}

TEST_F(ProgressBar, DrawnLook)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF506070u), 1);
    WM_PROGRESS_BAR plain(4, 4, 190, 22, "Copy", 100, COLOUR(0xFF303030u), COLOUR_WHITE,
                          COLOUR(0xFF2080FFu), 0, 1, -1, -1, -1, -1);
    plain.set_pos(37, 0);
    WM_PROGRESS_BAR split(4, 30, 190, 22, nullptr, 100, COLOUR(0xFF303030u), COLOUR_WHITE,
                          COLOUR(0xFF20C040u), pbf_position_text_on_bar | pbf_draw_alt_percentage,
                          1, -1, -1, -1, -1);
    split.alt_colour = COLOUR(0xFF802020u);
    split.set_pos(37, 0);
    WM_PROGRESS_BAR empty(4, 56, 90, 22, nullptr, 100, COLOUR(0xFF303030u), COLOUR_WHITE,
                          COLOUR(0xFF2080FFu), 0, 1, -1, -1, -1, -1);
    WM_PROGRESS_BAR vertical(100, 56, 24, 60, nullptr, 8, COLOUR(0xFF303030u), COLOUR_WHITE,
                             COLOUR(0xFFE0A020u), pbf_vertical, 1, -1, -1, -1, -1);
    vertical.set_pos(2, 0);
    for (WM_PROGRESS_BAR* bar : {&plain, &split, &empty, &vertical})
        draw(*bar);
    // At position 0 a drawn bar still shows a stub 2s + 1 pixels long.
    const INT_S16 s = WM_SCREEN_OBJECT::get_shading_type_size(empty.bar_shading_type);
    EXPECT_NE(wm_test::pixel((INT_S16)(4 + empty.left_gap + s), 66).colour,
              COLOUR(0xFF303030u).colour);
    widgets_test::expect_screenshot("progress_bar_drawn", 0, 0, 196, 120);
}

TEST_F(ProgressBar, SkinnedLook)
{
    widgets_test::write_skin_image("pb_bg", 20, 10, COLOUR(0xFF202020u), COLOUR(0xFF808080u));
    widgets_test::write_skin_image("pb_empty", 20, 10, COLOUR(0xFF404040u), COLOUR(0xFF000000u));
    widgets_test::write_skin_image("pb_full", 6, 10, COLOUR(0xFF40C0F0u), COLOUR(0xFF2060A0u));
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR_BLACK, 1);
    WM_STYLE_SET style;
    style.bg_colour = COLOUR(0xFF303030u);
    style.fg_colour = COLOUR_WHITE;
    style.highlight_colour = COLOUR(0xFF2080FFu);
    style.highlight_text_colour = COLOUR(0xFFFFFF00u);
    std::strcpy(style.image_path, widgets_test::skin_root_path());
    style.set_image_base_string("pb");
    WM_PROGRESS_BAR half(4, 4, 190, 22, nullptr, 10, style);
    ASSERT_TRUE(half.is_graphical());
    EXPECT_EQ(half.bar_text_colour, style.highlight_text_colour);
    half.set_pos(5, 0);
    WM_PROGRESS_BAR zero(4, 30, 190, 22, nullptr, 10, style);
    draw(half);
    draw(zero);
    // The half-full bar shows the full image over its first half and the empty one after it; the
    // bar at 0 shows none of the full image.
    EXPECT_EQ(wm_test::pixel(40, 15).colour & 0xFFFFFFu, 0x40C0F0u);
    EXPECT_EQ(wm_test::pixel(150, 15).colour & 0xFFFFFFu, 0x404040u);
    EXPECT_EQ(widgets_test::count_colour(4, 30, 193, 51, COLOUR(0xFF40C0F0u)), 0);
    widgets_test::expect_screenshot("progress_bar_skinned", 0, 0, 196, 56);
}

TEST_F(ProgressBar, TextureStepsFollowTheClock)
{
    widgets_test::write_skin_image("tex_empty", 20, 10, COLOUR(0xFF404040u), COLOUR_BLACK);
    widgets_test::write_skin_image("tex_full", 20, 10, COLOUR(0xFF40C0F0u), COLOUR_BLACK);
    widgets_test::write_skin_image("tex_full_tolay", 60, 10, COLOUR(0x8040C0F0u), COLOUR_BLACK);
    WM_PROGRESS_BAR bar(4, 4, 190, 22, nullptr, 10, COLOUR_BLACK, COLOUR_WHITE, COLOUR_WHITE, 0, 1,
                        -1, -1, -1, -1);
    ASSERT_EQ(bar.set_images(widgets_test::skin_root_path(), "tex", nullptr), 1);
    ASSERT_NE(bar.full_box.tolay, nullptr) << "the tiled overlay tex_full_tolay was not loaded";
    bar.x_rate = 10;
    bar.update_rate = 300;
    host_advance_fake_clock(200);
    bar.update_animation();
    EXPECT_EQ(bar.full_box.overlay_x_offset, 0);
    host_advance_fake_clock(110);
    bar.update_animation();
    EXPECT_EQ(bar.full_box.overlay_x_offset, 31);
    host_advance_fake_clock(310);
    bar.update_animation();
    EXPECT_EQ(bar.full_box.overlay_x_offset, 62 - 60);
    // Down the other way: 62 steps since the start, wrapped to the overlay's 10 rows.
    bar.x_rate = 0;
    bar.y_rate = -10;
    bar.update_animation();
    EXPECT_EQ(bar.full_box.overlay_y_offset, 10 - 2);
    EXPECT_EQ(bar.full_box.overlay_x_offset, 62 - 60);
}

} // namespace
