// The image widget: sizing from its image, the trigger modes with click positions, repeat while
// held, Return on a focal image, and its drawn look.
#include "widgets_test_util.h"

#include "host_input.h"
#include "wm_button.h"
#include "wm_image.h"

using widgets_test::frame;
using widgets_test::pointer;

namespace {

class Image : public widgets_test::WIDGET_FIXTURE
{
};

struct CLICKS
{
    int calls = 0;
    INT_S16 x = -1, y = -1;
};

WM_MESG record_click(WM_SCREEN_OBJECT* object, void* data, void*)
{
    CLICKS* clicks = static_cast<CLICKS*>(data);
    ++clicks->calls;
    clicks->x = static_cast<WM_IMAGE*>(object)->click_x;
    clicks->y = static_cast<WM_IMAGE*>(object)->click_y;
    return WM_MESG_HANDLED;
}

TEST_F(Image, TakesItsImageSizeWhenMadeWithoutOne)
{
    WM_IMAGE widget(10, 10, 0, 0, 1, nullptr, nullptr, nullptr, TRIGGER_ON_RELEASE);
    EXPECT_TRUE(widget.object_type & WM_OBJECT_TYPE_IMAGE);
    IMAGE picture;
    picture.reset(30, 20);
    picture.clear(COLOUR(0xFFFF0000u), 1);
    widget.image = picture;
    draw(widget);
    EXPECT_EQ(widget.width, 30);
    EXPECT_EQ(widget.height, 20);
    EXPECT_EQ(wm_test::pixel(20, 20), COLOUR(0xFFFF0000u));
}

TEST_F(Image, TriggerModesAndClickPositions)
{
    CLICKS clicks;
    WM_IMAGE widget(10, 10, 40, 30, 1, record_click, &clicks, nullptr, TRIGGER_ON_RELEASE);
    pointer(20, 15, 1);
    widget.monitor();
    EXPECT_EQ(clicks.calls, 0);
    pointer(25, 18, 0);
    EXPECT_EQ(widget.monitor(), WM_MESG_HANDLED);
    EXPECT_EQ(clicks.calls, 1);
    EXPECT_EQ(clicks.x, 15);
    EXPECT_EQ(clicks.y, 8);
    EXPECT_EQ(widget.click_x, -1);
    // Released outside: nothing; pressed outside and released inside: fires (no arming).
    pointer(20, 15, 1);
    widget.monitor();
    pointer(120, 100, 0);
    widget.monitor();
    EXPECT_EQ(clicks.calls, 1);
    pointer(120, 100, 1);
    widget.monitor();
    pointer(20, 15, 1);
    widget.monitor();
    pointer(20, 15, 0);
    widget.monitor();
    EXPECT_EQ(clicks.calls, 2);

    // Repeat while held fires in every frame.
    widget.trigger_mode = TRIGGER_ON_PRESS;
    widget.repeat_while_held = 1;
    pointer(20, 15, 1);
    for (int i = 0; i < 5; ++i)
        widget.monitor();
    EXPECT_EQ(clicks.calls, 7);
    pointer(20, 15, 0);
    widget.monitor();

    // Return on a focal image clicks its centre, wherever the pointer is.
    widget.trigger_mode = TRIGGER_ON_RELEASE;
    widget.repeat_while_held = 0;
    WM_SCREEN_OBJECT::focal_object = &widget;
    pointer(150, 140, 0);
    host_input_set_key_down(KEY_RETURN, 1);
    widget.monitor();
    host_input_set_key_down(KEY_RETURN, 0);
    widget.monitor();
    EXPECT_EQ(clicks.calls, 8);
    EXPECT_EQ(clicks.x, 20);
    EXPECT_EQ(clicks.y, 15);
    WM_SCREEN_OBJECT::focal_object = nullptr;
}

TEST_F(Image, DrawnLook)
{
    IMAGE* back = WM_SCREEN_OBJECT::surface;
    back->clear(COLOUR(0xFF304050u), 1);
    WM_IMAGE framed(4, 4, 40, 30, 1, nullptr, nullptr, nullptr, TRIGGER_ON_RELEASE);
    framed.image.clear(COLOUR(0xFFE0C020u), 1);
    framed.image.fill_rect(5, 5, 20, 20, COLOUR(0xFF2040E0u), 0);
    framed.shading_flags = 0x800F;
    WM_IMAGE highlighted(50, 4, 40, 30, 1, nullptr, nullptr, nullptr, TRIGGER_ON_RELEASE);
    highlighted.image = framed.image;
    highlighted.over = 1;
    highlighted.highlight_colour = COLOUR(0x80FFFFFFu);
    draw(framed);
    draw(highlighted);
    widgets_test::expect_screenshot("image_drawn", 0, 0, 96, 38);
}

} // namespace
