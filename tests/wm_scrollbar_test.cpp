// The scroll bar: track clicks with auto-repeat, slider drags, the wheel and its focus, keys,
// changes made by the program, degenerate ranges and sizes, and the drawn and skinned looks.
#include "widgets_test_util.h"

#include "test_switches.h"
#include "wm_scrollbar.h"
#include "wm_style_set.h"

#include <climits>
#include <cstring>

using widgets_test::frame;
using widgets_test::pointer;

namespace {

class Scrollbar : public widgets_test::WIDGET_FIXTURE
{
};

// The first user pointer is taken as an int, which is why vertical_bar passes &calls there. The
// tests declare that int before the manager, so it is destroyed after it.
WM_MESG count_call(WM_SCREEN_OBJECT*, void* counter, void*)
{
    ++*static_cast<int*>(counter);
    return WM_MESG_NONE;
}

// A vertical bar without buttons at (10, 10), 16 x 100, slider 10: travel 90 from y 10.
WM_SCROLLBAR* vertical_bar(PARAMETER& value, int& calls,
                           SCROLLBAR_TYPE type = SCROLLBAR_TYPE_VERTICAL)
{
    // The button size of 12 plays no part for a type without buttons: 100 rows less the slider's
    // 10 leave the 90 of travel. The bar changes the caller's PARAMETER through the pointer, so
    // the value has to outlive the bar.
    return new WM_SCROLLBAR(10, 10, 25, 109, 10, 12, &value, type, 0, COLOUR(0xFF404040u),
                            COLOUR(0xFFA0A0A0u), COLOUR(0xFF808080u), COLOUR_WHITE, 1, count_call,
                            &calls, nullptr);
}

TEST_F(Scrollbar, TrackClicksRepeatWhileHeld)
{
    PARAMETER value(0, 0, 100);
    int calls = 0;
    WM_MANAGER root;
    WM_SCROLLBAR* bar = vertical_bar(value, calls);
    root.add_object(bar, 0);
    EXPECT_EQ(bar->travel, 90);
    EXPECT_EQ(bar->get_slider_pos(0), 100); // the maximum is at the top
    EXPECT_EQ(bar->get_slider_pos(100), 10);

    pointer(15, 30, 0);
    frame(root);
    // The frame before this one saw the pointer here with the button up, so this one sees a fresh
    // press. Row 30 lies above the slider, which stands at 100 to 109.
    pointer(15, 30, 1);
    frame(root);
    EXPECT_EQ(value.get_long(value.value), 1); // a page toward the top increases
    EXPECT_EQ(bar->button_down, SCROLLBAR_PAGE_INCREASE);
    EXPECT_EQ(calls, 1);
    // Each frame moves the clock on by 10 ms, so these 50 frames end at exactly 500 ms. The first
    // repeat needs more than that.
    for (int t = 10; t <= 500; t += 10)
        frame(root);
    EXPECT_EQ(value.get_long(value.value), 1);
    frame(root); // 510 ms: the first repeat
    EXPECT_EQ(value.get_long(value.value), 2);
    // 60 ms after the last repeat nothing is due yet; the seventh frame, at 70 ms, brings the one
    // step from 2 to 3.
    for (int t = 0; t < 7; ++t)
        frame(root); // every frame more than 60 ms after the last repeat
    EXPECT_EQ(value.get_long(value.value), 3);
    // Leaving the bar with the button held lets go.
    pointer(150, 30, 1);
    frame(root);
    // These 200 ms would be time enough for two more repeats if the bar still held the click.
    for (int t = 0; t < 20; ++t)
        frame(root);
    EXPECT_EQ(value.get_long(value.value), 3);
    EXPECT_EQ(bar->button_down, SCROLLBAR_NONE);
    pointer(150, 30, 0);
    frame(root);
}

TEST_F(Scrollbar, DragsClampAtBothEnds)
{
    PARAMETER value(0, 0, 100);
    int calls = 0;
    WM_MANAGER root;
    WM_SCROLLBAR* bar = vertical_bar(value, calls);
    root.add_object(bar, 0);
    pointer(15, 104, 0);
    frame(root);
    pointer(15, 104, 1); // on the slider (100 .. 109)
    frame(root);
    EXPECT_EQ(bar->dragging, 1);
    EXPECT_EQ(bar->button_down, SCROLLBAR_NONE);
    // Unlike a held track click, a drag goes on when the pointer leaves the bar, and the slider
    // stops at the end of its travel.
    pointer(180, -40, 1); // far beyond the top, outside the bar
    frame(root);
    EXPECT_EQ(value.get_long(value.value), 100);
    pointer(15, 400, 1);
    frame(root);
    EXPECT_EQ(value.get_long(value.value), 0);
    pointer(15, 59, 1);
    frame(root);
    // The slider was taken 4 rows below its top, so at row 59 its top belongs at 55: (100 - 55) /
    // 90 gives 50. The wide bounds leave room for rounding and for how the grab offset is counted.
    const INT_S32 middle = value.get_long(value.value);
    EXPECT_GT(middle, 40);
    EXPECT_LT(middle, 60);
    pointer(15, 59, 0);
    frame(root);
    EXPECT_EQ(bar->dragging, 0);
}

TEST_F(Scrollbar, WheelFocusAndDeletion)
{
    PARAMETER a(5, 0, 10), b(5, 0, 10);
    int calls = 0;
    WM_MANAGER root;
    WM_SCROLLBAR* first = vertical_bar(a, calls);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, first);
    WM_SCROLLBAR* second = new WM_SCROLLBAR(
        40, 10, 55, 109, 10, 0, &b, SCROLLBAR_TYPE_VERTICAL, 0, COLOUR(0xFF404040u),
        COLOUR(0xFFA0A0A0u), COLOUR(0xFF808080u), COLOUR_WHITE, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, second);
    root.add_object(first, 0);
    root.add_object(second, 0);

    pointer(15, 50, 0); // over the first bar: it takes the wheel
    MOUSE::wheel_pos = 3;
    frame(root);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, first);
    // The frame that moved the focus spent its wheel steps on neither bar: a ends at 5 + 3 = 8
    // after both frames, and b is still 5 at the end.
    MOUSE::wheel_pos = 3;
    frame(root);
    EXPECT_EQ(a.get_long(a.value), 8);
    EXPECT_EQ(MOUSE::wheel_pos, 0);
    MOUSE::wheel_pos = 9;
    frame(root);
    EXPECT_EQ(a.get_long(a.value), 10);
    EXPECT_EQ(b.get_long(b.value), 5);

    // Wheel focus is a static pointer, so it must be cleared when its bar goes. It does not pass
    // to the second bar, as the pointer at x 15 is not over that one.
    root.remove_object(first, 1, 0);
    EXPECT_EQ(WM_SCREEN_OBJECT::mouse_wheel_focus, nullptr);
    MOUSE::wheel_pos = 2;
    frame(root);
    EXPECT_EQ(b.get_long(b.value), 5);
}

TEST_F(Scrollbar, KeysOnAFocalBar)
{
    // A vertical bar has its maximum at the top, so Ctrl+Home gives 100 and Ctrl+End 0, while
    // plain Home does nothing there. Ctrl turns an arrow's step of 1 into the page step of 10.
    // Arrows across the bar's direction leave 50 as it is, yet are consumed too.
    const struct
    {
        SCROLLBAR_TYPE type;
        INT_S32 key;
        INT_U8 control;
        INT_S32 expected;
    } cases[] = {
        {SCROLLBAR_TYPE_VERTICAL, KEY_HOME, 0, 50},
        {SCROLLBAR_TYPE_VERTICAL, KEY_HOME, 1, 100},
        {SCROLLBAR_TYPE_VERTICAL, KEY_END, 1, 0},
        {SCROLLBAR_TYPE_VERTICAL, KEY_UP, 0, 51},
        {SCROLLBAR_TYPE_VERTICAL, KEY_UP, 1, 60},
        {SCROLLBAR_TYPE_VERTICAL, KEY_PAGE_DOWN, 0, 40},
        {SCROLLBAR_TYPE_VERTICAL, KEY_LEFT, 0, 50},
        {SCROLLBAR_TYPE_HORIZONTAL, KEY_HOME, 0, 0},
        {SCROLLBAR_TYPE_HORIZONTAL, KEY_RIGHT, 0, 51},
        {SCROLLBAR_TYPE_HORIZONTAL, KEY_LEFT, 1, 40},
        {SCROLLBAR_TYPE_HORIZONTAL, KEY_UP, 0, 50},
    };
    for (const auto& c : cases)
    {
        PARAMETER value(50, 0, 100);
        WM_SCROLLBAR bar(10, 10, 109, 25, 10, 0, &value, c.type, 0, COLOUR(0xFF404040u),
                         COLOUR(0xFFA0A0A0u), COLOUR(0xFF808080u), COLOUR_WHITE, 1, nullptr,
                         nullptr, nullptr);
        bar.page_step = 10;
        bar.allow_focus = 1;
        WM_SCREEN_OBJECT::focal_object = &bar;
        pointer(150, 140, 0);
        host_input_set_key_down(KEY_CONTROL, c.control);
        KEYBOARD::code = c.key;
        // monitor() is called directly here, without frame(), so the test moves the clock itself.
        host_advance_fake_clock(10);
        bar.monitor();
        host_input_set_key_down(KEY_CONTROL, 0);
        EXPECT_EQ(value.get_long(value.value), c.expected) << c.type << " " << c.key;
        EXPECT_EQ(KEYBOARD::code, -1) << "keys are consumed";
        // The bar dies at the end of this pass, and the static focus must not go on pointing at
        // it.
        WM_SCREEN_OBJECT::focal_object = nullptr;
    }
}

TEST_F(Scrollbar, ProgramChangesReportOnceEvenWhenDisabled)
{
    PARAMETER value(0, 0, 10);
    int calls = 0;
    WM_SCROLLBAR* bar = vertical_bar(value, calls);
    bar->enabled = 0;
    pointer(150, 140, 0);
    bar->monitor();
    EXPECT_EQ(calls, 0);
    value.set(value.value, 7);
    // The first call finds 7 where the bar last knew 0 and reports it; the second finds no
    // difference from last_value and stays quiet.
    bar->monitor();
    bar->monitor();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar->last_value, 7);
    // This bar was never given to a manager, so the test deletes it.
    delete bar;
}

TEST_F(Scrollbar, DegenerateRangesAndSizesNeitherDivideByZeroNorOverflow)
{
    int calls = 0;
    WM_MANAGER root;
    // One value only.
    PARAMETER single(3, 3, 3);
    WM_SCROLLBAR* one = vertical_bar(single, calls);
    root.add_object(one, 0);
    EXPECT_FALSE(one->has_slider());
    // A slider as long as the bar: no travel.
    PARAMETER roomless(1, 0, 5);
    WM_SCROLLBAR* full = new WM_SCROLLBAR(
        40, 10, 55, 29, 20, 0, &roomless, SCROLLBAR_TYPE_VERTICAL, 0, COLOUR(0xFF404040u),
        COLOUR(0xFFA0A0A0u), COLOUR(0xFF808080u), COLOUR_WHITE, 1, nullptr, nullptr, nullptr);
    root.add_object(full, 0);
    EXPECT_EQ(full->travel, 0);
    // Buttons that do not fit: clamped and warned about, not fatal.
    PARAMETER short_value(1, 0, 5);
    // Two buttons of 15 need 30 rows and the bar has 20, so nothing is left for the slider to move
    // in.
    WM_SCROLLBAR* cramped =
        new WM_SCROLLBAR(60, 10, 75, 29, 10, 15, &short_value, SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS,
                         0, COLOUR(0xFF404040u), COLOUR(0xFFA0A0A0u), COLOUR(0xFF808080u),
                         COLOUR_WHITE, 1, nullptr, nullptr, nullptr);
    root.add_object(cramped, 0);
    EXPECT_EQ(cramped->travel, 0);
    // The widest range.
    PARAMETER wide(0, INT_MIN + 1, INT_MAX);
    WM_SCROLLBAR* huge = new WM_SCROLLBAR(
        80, 10, 95, 109, 10, 0, &wide, SCROLLBAR_TYPE_VERTICAL, 0, COLOUR(0xFF404040u),
        COLOUR(0xFFA0A0A0u), COLOUR(0xFF808080u), COLOUR_WHITE, 1, nullptr, nullptr, nullptr);
    root.add_object(huge, 0);
    // The range is symmetric about 0 but its width, 4294967294, does not fit a signed 32-bit
    // integer. The middle of the travel is 10 + 90 / 2 = 55, give or take a row for rounding.
    const INT_S32 P = huge->get_slider_pos(0);
    EXPECT_GE(P, 54);
    EXPECT_LE(P, 56);

    // Click the track, then press on the slider and drag it past the bottom, over every bar.
    for (WM_SCROLLBAR* bar : {one, full, cramped, huge})
    {
        const INT_S16 px = (INT_S16)(bar->x + 5);
        // This row is worked out before the first click. On the huge bar that click moves the
        // value far too little to shift the slider by a row, so the second press still lands on
        // it.
        const INT_S16 on_slider =
            (INT_S16)(bar->get_slider_pos(bar->slew_variable->get_long(bar->slew_variable->value)) +
                      3);
        for (INT_S16 py : {(INT_S16)12, on_slider})
        {
            pointer(px, py, 0);
            frame(root);
            pointer(px, py, 1);
            frame(root);
            pointer(px, 200, 1);
            frame(root);
            pointer(px, 200, 0);
            frame(root);
        }
    }
    EXPECT_EQ(single.get_long(single.value), 3);
    EXPECT_EQ(wide.get_long(wide.value), INT_MIN + 1);
    for (WM_SCROLLBAR* bar : {one, full, cramped, huge})
        draw(*bar);
}

TEST_F(Scrollbar, DrawnLook)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF203040u), 1);
    PARAMETER a(30, 0, 100), b(75, 0, 100), c(2, 0, 10);
    WM_SCROLLBAR square(4, 4, 19, 99, 20, 15, &a, SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS, 0,
                        COLOUR(0xFF404040u), COLOUR(0xFFA0A0A0u), COLOUR(0xFF808080u), COLOUR_WHITE,
                        1, nullptr, nullptr, nullptr);
    WM_SCROLLBAR rounded(30, 4, 189, 19, 30, 15, &b, SCROLLBAR_TYPE_HORIZONTAL_WITH_BUTTONS, 0x80,
                         COLOUR(0xFF404040u), COLOUR(0xFF60A0E0u), COLOUR(0xFF808080u),
                         COLOUR_WHITE, 1, nullptr, nullptr, nullptr);
    WM_SCROLLBAR plain(30, 30, 189, 41, 12, 0, &c, SCROLLBAR_TYPE_HORIZONTAL, 0,
                       COLOUR(0xFF606060u), COLOUR(0xFFE0E0E0u), COLOUR(0xFF808080u), COLOUR_WHITE,
                       1, nullptr, nullptr, nullptr);
    for (WM_SCROLLBAR* bar : {&square, &rounded, &plain})
        draw(*bar);
    // At 75 of 100 the rounded bar's slider, shaded from its blue, lies wholly in the right half
    // of its track.
    auto bluish = [](COLOUR c) { return c.get_blue() > c.get_red() + 0x20; };
    // The track between the buttons runs from x 45 to 174, and the slider of 30 leaves 100 columns
    // of travel. The value 75 therefore puts it at 120 to 149.
    EXPECT_EQ(widgets_test::count_pixels(30, 4, 109, 19, bluish), 0);
    EXPECT_GT(widgets_test::count_pixels(110, 4, 189, 19, bluish), 0);
    widgets_test::expect_exact_screenshot("scrollbar_drawn", 0, 0, 196, 104);
}

TEST_F(Scrollbar, SkinnedLook)
{
    widgets_test::write_skin_image("sb_bar", 12, 12, COLOUR(0xFF303050u), COLOUR(0xFF101020u));
    widgets_test::write_skin_image("sb_slider_up", 12, 12, COLOUR(0xFF8080F0u),
                                   COLOUR(0xFF4040A0u));
    widgets_test::write_skin_image("sb_slider_down", 12, 12, COLOUR(0xFFF08080u),
                                   COLOUR(0xFFA04040u));
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR_BLACK, 1);
    WM_STYLE_SET style;
    style.scrollbar_slider_width = 20;
    style.scrollbar_button_width = 12;
    std::strcpy(style.image_path, widgets_test::skin_root_path());
    style.set_image_base_string("sb");
    PARAMETER a(40, 0, 100);
    WM_SCROLLBAR bar(4, 4, 19, 99, &a, style, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bar.is_graphical());
    // A style with buttons but no button images falls back to the drawn look.
    style.ssef = ssef_sb_with_buttons;
    // The images written above cover the bar and the slider but no buttons, so the set is
    // incomplete for this style.
    WM_SCROLLBAR drawn(30, 4, 45, 99, &a, style, nullptr, nullptr, nullptr);
    EXPECT_FALSE(drawn.is_graphical());
    draw(bar);
    draw(drawn);
    // A vertical bar's values rise upwards: at 40 of 100 the 20 rows of the slider image stand
    // 60 % of the way down the 76 rows they move over.
    const std::pair<int, int> slider =
        widgets_test::rows_with_colour(4, 4, 19, 99, COLOUR(0xFF8080F0u));
    // The slider's top belongs at 4 + 0.6 * 76 = 49.6 and its centre 10 rows lower, at 59.6. The
    // tolerance covers rounding to whole rows.
    EXPECT_NEAR((slider.first + slider.second) / 2.0, 4 + 0.6 * 76 + 10, 1.5)
        << slider.first << ".." << slider.second;
    widgets_test::expect_exact_screenshot("scrollbar_skinned", 0, 0, 50, 104);
}

} // namespace
