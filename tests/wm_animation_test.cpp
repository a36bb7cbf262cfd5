// The frame-strip animation: stepping by the frame clock, play-once ending on frame 1, the
// callback types and the draw-at-once mode.
#include "widgets_test_util.h"

#include "os_services.h"
#include "test_switches.h"
#include "wm_animation.h"

namespace {

// Runs an animation over a strip of four frames, each in its own colour, so that a single pixel
// tells which frame is showing. Most tests set the shared frame clock now_ms by hand and call
// update to step; the immediate mode follows the millisecond clock instead. Clicks are injected
// through the pointer state and picked up by monitor, which calls count_click. That callback adds
// to a global counter, so it is reset before each count.
class Animation : public widgets_test::WIDGET_FIXTURE
{
protected:
    IMAGE strip;
    const COLOUR colours[4] = {COLOUR(0xFFFF0000u), COLOUR(0xFF00FF00u), COLOUR(0xFF0000FFu),
                               COLOUR(0xFFFFFF00u)};

    void SetUp() override
    {
        widgets_test::WIDGET_FIXTURE::SetUp();
        // Four frames of 10 x 8, each one colour.
        strip.reset(40, 8);
        // Frame i covers columns i * 10 to i * 10 + 9, both included.
        for (int i = 0; i < 4; ++i)
            strip.fill_rect((INT_S16)(i * 10), 0, (INT_S16)(i * 10 + 9), 7, colours[i], 0);
    }
};

int clicks = 0;
WM_MESG count_click(WM_SCREEN_OBJECT* object, void*, void*)
{
    WM_ANIMATION* animation = static_cast<WM_ANIMATION*>(object);
    // Click positions are relative to the animation: the pointer at 23, 32 less the corner at 20,
    // 30 gives 3, 2.
    EXPECT_EQ(animation->click_x, 3);
    EXPECT_EQ(animation->click_y, 2);
    ++clicks;
    return WM_MESG_HANDLED;
}

TEST_F(Animation, TakesTheFrameSizeAndType)
{
    WM_ANIMATION animation(20, 30, &strip, 4, 100, 1, nullptr, nullptr, nullptr,
                           ANIMATION_CALLBACK_TYPE_ON_PRESS);
    // The width is that of one frame, the strip's 40 pixels divided by 4.
    EXPECT_EQ(animation.width, 10);
    EXPECT_EQ(animation.height, 8);
    // Frames are counted from 1, not 0.
    EXPECT_EQ(animation.sprite.frame, 1);
    EXPECT_TRUE(animation.object_type & WM_OBJECT_TYPE_ANIMATION);
    EXPECT_EQ(animation.can_have_focus(), 0);
}

TEST_F(Animation, StepsOnlyWhenMoreThanThePeriodHasPassed)
{
    WM_ANIMATION animation(20, 30, &strip, 4, 100, 1, nullptr, nullptr, nullptr,
                           ANIMATION_CALLBACK_TYPE_ON_PRESS);
    WM_SCREEN_OBJECT::now_ms = 100000;
    EXPECT_EQ(animation.update(0), 1); // the first frame loop steps at once
    EXPECT_EQ(animation.sprite.frame, 2);
    // A 60 ms frame loop: every second loop advances.
    const int expected[] = {2, 3, 3, 4, 4, 1, 1, 2};
    // The period of 100 ms must be exceeded, counted from the last step. 60 ms after the first
    // step frame 2 stays; at 120 ms frame 3 appears and the count starts again. Frame 4 wraps to
    // 1.
    for (int frame : expected)
    {
        WM_SCREEN_OBJECT::now_ms += 60;
        animation.update(0);
        EXPECT_EQ(animation.sprite.frame, frame) << WM_SCREEN_OBJECT::now_ms;
    }
    // A clock that went backwards counts as elapsed.
    WM_SCREEN_OBJECT::now_ms = 50;
    EXPECT_EQ(animation.update(0), 1);
    // Stopped or hidden: no steps.
    WM_SCREEN_OBJECT::now_ms = 200000;
    // The clock is far past the period, so only the flag can hold the frame back.
    animation.playing = 0;
    EXPECT_EQ(animation.update(0), 0);
    animation.playing = 1;
    animation.visible = 0;
    EXPECT_EQ(animation.update(0), 0);
}

TEST_F(Animation, PlayOnceEndsShowingTheFirstFrame)
{
    WM_ANIMATION animation(20, 30, &strip, 4, 100, 1, nullptr, nullptr, nullptr,
                           ANIMATION_CALLBACK_TYPE_ON_PRESS);
    animation.play_once = 1;
    WM_SCREEN_OBJECT::now_ms = 100000;
    // The loops are 150 ms apart, so each could step; the wrap from 4 to 1 ends the run and frame
    // 1 stays.
    for (int frame : {2, 3, 4, 1, 1, 1})
    {
        animation.update(0);
        EXPECT_EQ(animation.sprite.frame, frame);
        WM_SCREEN_OBJECT::now_ms += 150;
    }
    EXPECT_EQ(animation.playing, 0);
    // The run uses up play_once, so it must be set again before another single run.
    EXPECT_EQ(animation.play_once, 0);
}

TEST_F(Animation, CallbackTypesFireOnTheirEdges)
{
    const struct
    {
        ANIMATION_CALLBACK_TYPE type;
        int after_press, after_release;
    } cases[] = {
        {ANIMATION_CALLBACK_TYPE_ON_PRESS, 1, 1},
        {ANIMATION_CALLBACK_TYPE_ON_RELEASE, 0, 1},
        {ANIMATION_CALLBACK_TYPE_ON_PRESS_AND_RELEASE, 1, 2},
    };
    for (const auto& c : cases)
    {
        // A new animation for each row, so no press is remembered from the row before.
        WM_ANIMATION animation(20, 30, &strip, 4, 100, 1, count_click, nullptr, nullptr, c.type);
        clicks = 0;
        widgets_test::pointer(23, 32, 1);
        // A press that runs no callback, as with the release type, is reported as WM_MESG_NONE.
        EXPECT_EQ(animation.monitor(), c.after_press ? WM_MESG_HANDLED : WM_MESG_NONE);
        animation.monitor(); // held: no new event
        EXPECT_EQ(clicks, c.after_press) << c.type;
        widgets_test::pointer(23, 32, 0);
        animation.monitor();
        EXPECT_EQ(clicks, c.after_release) << c.type;
        // The click position holds only during the callback and is back at -1 afterwards.
        EXPECT_EQ(animation.click_x, -1);
        // Outside: nothing.
        widgets_test::pointer(5, 5, 1);
        animation.monitor();
        EXPECT_EQ(clicks, c.after_release) << c.type;
    }
    // Held down with repeat_while_held: every frame counts.
    WM_ANIMATION held(20, 30, &strip, 4, 100, 1, count_click, nullptr, nullptr,
                      ANIMATION_CALLBACK_TYPE_ON_PRESS);
    held.repeat_while_held = 1;
    clicks = 0;
    widgets_test::pointer(23, 32, 1);
    for (int i = 0; i < 3; ++i)
        held.monitor();
    // One press held over three monitor calls; without the flag it would count once, as in the
    // rows above.
    EXPECT_EQ(clicks, 3);
}

TEST_F(Animation, ImmediateModeDrawsAtOnceByTheMillisecondClock)
{
    WM_PAGE_MANAGER manager(1, 10);
    WM_ANIMATION animation(20, 30, &strip, 4, 100, 1, nullptr, nullptr, nullptr,
                           ANIMATION_CALLBACK_TYPE_ON_PRESS);
    animation.immediate = 1;
    // Starting from the current time prevents the immediate first step seen in the other mode. The
    // 50 ms that follow are too short, and the further 60 make 110, which exceeds the period.
    animation.last_frame_time = get_ms_count();
    WM_SCREEN_OBJECT::now_ms = 0; // not used in this mode
    host_advance_fake_clock(50);
    EXPECT_EQ(animation.update(0), 0);
    host_advance_fake_clock(60);
    EXPECT_EQ(animation.update(0), 1);
    EXPECT_EQ(animation.drawn, 1);
    // Frame 2 is on the back buffer without any redraw pass.
    EXPECT_EQ(wm_test::pixel(25, 34).colour, colours[1].colour);
}

} // namespace
