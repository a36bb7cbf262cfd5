// The image widget: sizing from its image, the trigger modes with click positions, repeat while
// held, Return on a focal image, the border, the highlight, clipping to its rectangle, and its
// drawn look.
#include "widgets_test_util.h"

#include "test_switches.h"
#include "wm_button.h"
#include "wm_image.h"
#include "wm_shading.h"

#include "compound_test_util.h"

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

TEST_F(Image, HighlightWhileFocalOrUnderThePointer)
{
    // A half-transparent white over 0xFF204060 blends each channel as (s * a + d * (255 - a)) >> 8
    // with a = 0x80 and keeps the pixel's alpha: 0xFF8F9FAF.
    const COLOUR plain(0xFF204060u), lit(0xFF8F9FAFu);
    const struct
    {
        INT_U8 over, focal;
        INT_U32 highlight;
        COLOUR expected;
    } cases[] = {
        {0, 0, 0x80FFFFFFu, plain}, {1, 0, 0x80FFFFFFu, lit},   {0, 1, 0x80FFFFFFu, lit},
        {1, 1, 0x80FFFFFFu, lit},   {1, 1, 0x00000000u, plain},
    };
    for (const auto& c : cases)
    {
        WM_SCREEN_OBJECT::surface->clear(COLOUR_BLACK, 1);
        WM_IMAGE widget(10, 10, 20, 20, 1, nullptr, nullptr, nullptr, TRIGGER_ON_RELEASE);
        widget.image.clear(plain, 1);
        widget.over = c.over;
        widget.highlight_colour = COLOUR(c.highlight);
        WM_SCREEN_OBJECT::focal_object = c.focal ? &widget : nullptr;
        draw(widget);
        WM_SCREEN_OBJECT::focal_object = nullptr;
        // The whole rectangle, edges included, and nothing beyond it.
        for (const INT_S16 p : {10, 20, 29})
            EXPECT_EQ(wm_test::pixel(p, p), c.expected) << int(c.over) << int(c.focal) << " " << p;
        EXPECT_EQ(wm_test::pixel(30, 30), COLOUR_BLACK);
    }
}

TEST_F(Image, BorderFollowsTheShadingWord)
{
    // One bevel line: light on the top and left, dark on the bottom and right; the pressed bit
    // 0x8000 swaps them. Without a word the image reaches its edges.
    const COLOUR plain(0xFF204060u);
    const COLOUR light = WM_SCREEN_OBJECT::light_shading_colour;
    const COLOUR dark = WM_SCREEN_OBJECT::dark_shading_colour;
    const struct
    {
        INT_U16 word;
        COLOUR top_left, bottom_right;
    } cases[] = {{0, plain, plain}, {0x000F, light, dark}, {0x800F, dark, light}};
    for (const auto& c : cases)
    {
        WM_SCREEN_OBJECT::surface->clear(COLOUR_BLACK, 1);
        WM_IMAGE widget(10, 10, 20, 20, 1, nullptr, nullptr, nullptr, TRIGGER_ON_RELEASE);
        widget.image.clear(plain, 1);
        widget.shading_type = SCROBJ_SHADING_SINGLE;
        widget.shading_flags = c.word;
        draw(widget);
        EXPECT_EQ(wm_test::pixel(15, 10), c.top_left) << c.word;
        EXPECT_EQ(wm_test::pixel(10, 15), c.top_left) << c.word;
        EXPECT_EQ(wm_test::pixel(15, 29), c.bottom_right) << c.word;
        EXPECT_EQ(wm_test::pixel(29, 15), c.bottom_right) << c.word;
        EXPECT_EQ(wm_test::pixel(15, 15), plain) << c.word;
        EXPECT_EQ(wm_test::pixel(30, 15), COLOUR_BLACK) << c.word;
    }
}

TEST_F(Image, ClipToRectKeepsChildrenInside)
{
    const COLOUR frame(0xFF204060u), child_colour(0xFFE02020u);
    for (const INT_U8 clip : {0, 1})
    {
        IMAGE* back = WM_SCREEN_OBJECT::surface;
        back->clear(COLOUR_BLACK, 1);
        WM_IMAGE widget(10, 10, 20, 20, 1, nullptr, nullptr, nullptr, TRIGGER_ON_RELEASE);
        widget.image.clear(frame, 1);
        widget.clip_to_rect = clip;
        // A child that reaches 15 pixels beyond the widget's bottom-right corner.
        WM_IMAGE* child =
            new WM_IMAGE(25, 25, 20, 20, 1, nullptr, nullptr, nullptr, TRIGGER_ON_RELEASE);
        child->image.clear(child_colour, 1);
        widget.add_object(child, 0);
        widget.request_draw(0);
        compound_test::draw_tree(widget);
        EXPECT_EQ(wm_test::pixel(15, 15), frame) << int(clip);
        EXPECT_EQ(wm_test::pixel(27, 27), child_colour) << int(clip);
        EXPECT_EQ(wm_test::pixel(29, 29), child_colour) << int(clip);
        EXPECT_EQ(wm_test::pixel(35, 35), clip ? COLOUR_BLACK : child_colour) << int(clip);
        EXPECT_EQ(wm_test::pixel(27, 40), clip ? COLOUR_BLACK : child_colour) << int(clip);
        // The back buffer's clip is the whole buffer again afterwards.
        EXPECT_EQ(back->active_x1, 0);
        EXPECT_EQ(back->active_y1, 0);
        EXPECT_EQ(back->active_x2, back->width - 1);
        EXPECT_EQ(back->active_y2, back->height - 1);
    }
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
    // The plain picture keeps its blue square; the highlighted one has it lightened throughout,
    // half-transparent white over it: (0xFF * 0x80 + c * 0x7F) >> 8 a channel.
    const COLOUR blue(0xFF2040E0u), lit(0xFF8F9FEEu);
    EXPECT_GE(widgets_test::count_colour(4, 4, 43, 33, blue), 12 * 12);
    EXPECT_EQ(widgets_test::count_colour(50, 4, 89, 33, blue), 0);
    EXPECT_GE(widgets_test::count_colour(50, 4, 89, 33, lit), 12 * 12);
    widgets_test::expect_exact_screenshot("image_drawn", 0, 0, 96, 38);
}

} // namespace
