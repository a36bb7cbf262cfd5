// Dialogs: placement, layout, content results, dragging live and by outline, the opening and
// closing fades and slides step by step and in page-manager frames, background greying and
// darkening, and a screenshot of a titled dialog compared with a reference PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data_file.h"
#include "folder.h"
#include "image.h"
#include "input.h"
#include "screenshot.h"
#include "test_env.h"
#include "test_switches.h"
#include "window.h"
#include "wm_dialog.h"
#include "wm_page_manager.h"
#include "wm_script.h"
#include "wm_test_util.h"

using wm_test::PROBE;

namespace {

// With the flags at zero a dialog opens in place and fully opaque, but the other values stay in
// force: dragging still drops the alpha to 0xC0.
EFFECT_INFO no_effects()
{
    return {0, 300, 1000, 0xC0};
}

// SetUp puts the class-wide effect settings back from this copy, so that a change made by one test
// can't reach the next.
const EFFECT_INFO default_effects = WM_DIALOG::default_dialog_effect_info;

// Rows lie pitch pixels apart, so the index uses the pitch and not the width. There is no bounds
// check; the point must be inside the window.
COLOUR pixel(INT_S16 px, INT_S16 py)
{
    IMAGE* b = get_back_buffer(0);
    return b->pixels[py * b->pitch + px];
}

// Adds nothing to its page, so outside a dialog the tests see only the background picture they
// painted themselves.
void empty_page(WM_PAGE_MANAGER&) {}

// Window 0 of 320 x 240, the class-wide dialog settings at their defaults, input at rest.
class Dialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { IMAGE::startup_font_system(); }

    void SetUp() override
    {
        // The window is reused from test to test and opened again only when it is missing or has
        // another size, as the expected coordinates count on 320 x 240. If opening fails, the
        // assertion ends SetUp and the test body doesn't run.
        if (!is_window_open(0) || get_window_width(0) != 320 || get_window_height(0) != 240)
        {
            close_window(0);
            ASSERT_TRUE(open_window("dialogs", 320, 240, 0, 0));
        }
        get_back_buffer(0)->clear(COLOUR_BLACK, 1);
        // Update regions, focus, keyboard and mouse are static state shared by the whole process;
        // each is put back here because an earlier test may have left it changed.
        WM_SCREEN_OBJECT::update_regions_sz = 0;
        WM_SCREEN_OBJECT::update_regions_index = -1;
        WM_SCREEN_OBJECT::focal_object = nullptr;
        host_input_release_all_keys();
        host_input_set_window_active(1);
        KEYBOARD::code = -1;
        MOUSE::x = MOUSE::y = -1;
        MOUSE::buttons = 0;
        WM_DIALOG::default_dialog_effect_info = default_effects;
        WM_DIALOG::default_positioning_x1 = WM_DIALOG::default_positioning_y1 = -1;
        WM_DIALOG::default_positioning_x2 = WM_DIALOG::default_positioning_y2 = -1;
        WM_DIALOG::drag_contents = 1;
        WM_DIALOG::darken_background = 0;
        WM_DIALOG::grey_background = 0;
        WM_DIALOG::default_can_drag = 1;
        // From here time moves only through host_advance_fake_clock, which makes every point of a
        // fade or slide exactly predictable.
        host_set_fake_clock(7000000);
    }

    void TearDown() override
    {
        manager.reset();
        // The modal list is static and outlives the page manager, so it has to be emptied or its
        // dialogs would turn up in the next test.
        WM_SCREEN_OBJECT::modal_screen_objects.clear();
        MOUSE::buttons = 0;
    }

    // A page manager of one area with an empty page, its first frame run.
    void start_pages()
    {
        manager.reset(new WM_PAGE_MANAGER(1, -1));
        manager->set_next_page(0, empty_page, nullptr, nullptr, nullptr, 1, 0, nullptr);
        // The black background is set before the first frame, so tests that compare pixels start
        // from a known colour.
        manager->get_background(0)->clear(COLOUR_BLACK, 1);
        manager->monitor(0);
    }

    void add_modal(WM_DIALOG* dialog)
    {
        manager->areas[0].manager.add_modal_object(dialog, 0);
        manager->areas[0].manager.mark_entire_redraw_area();
    }

    WM_MESG frame(INT_U32 advance_ms = 0)
    {
        // The clock moves before the pass, so this very frame already sees the new time.
        host_advance_fake_clock(advance_ms);
        return manager->monitor(0);
    }

    // Calls update until it takes an animation step (every second call does).
    WM_MESG step(WM_DIALOG& d)
    {
        // WM_MESG_HANDLED marks an update that took a step. Two calls are enough wherever the
        // alternation stands; on a dialog at rest both calls return something else, and the
        // loop-free form still ends.
        WM_MESG r = d.update(0);
        if (r != WM_MESG_HANDLED)
            r = d.update(0);
        return r;
    }

    std::unique_ptr<WM_PAGE_MANAGER> manager;
};

} // namespace

// ---- Placement and layout ---------------------------------------------------------------------

TEST_F(Dialog, CentredInTheWindowOrThePositioningRectangle)
{
    // Centring gives (320 - 200) / 2 = 60 and (240 - 100) / 2 = 70. get_x and get_y report the
    // resting place, while the fields x and y hold the current place during an effect.
    WM_DIALOG d(-1, -1, 200, 100, nullptr);
    EXPECT_EQ(d.get_x(), 60);
    EXPECT_EQ(d.get_y(), 70);
    EXPECT_EQ(d.y, -100); // the opening slide starts just above the window
    EXPECT_EQ(d.object_type & WM_OBJECT_TYPE_DIALOG, WM_OBJECT_TYPE_DIALOG);

    // The rectangle replaces the window and isn't clipped to it: (400 - 200) / 2 = 100 across and
    // (300 - 100) / 2 = 100 down, although the window is only 320 x 240.
    WM_DIALOG::default_positioning_x1 = 0;
    WM_DIALOG::default_positioning_y1 = 0;
    WM_DIALOG::default_positioning_x2 = 400;
    WM_DIALOG::default_positioning_y2 = 300;
    WM_DIALOG in_rectangle(-1, -1, 200, 100, nullptr);
    EXPECT_EQ(in_rectangle.get_x(), 100);
    EXPECT_EQ(in_rectangle.get_y(), 100);
}

TEST_F(Dialog, DefaultGapsTitleAndContentArea)
{
    EFFECT_INFO none = no_effects();
    // A one-pixel border on each side leaves 198 x 98 for the content, starting at 11, 21. Without
    // a title the cell's top gap of 1 isn't added, so the title height is the border alone.
    WM_DIALOG plain(10, 20, 200, 100, nullptr, nullptr, nullptr, nullptr, &none);
    ASSERT_NE(plain.content, nullptr);
    EXPECT_EQ(plain.content->x, 11);
    EXPECT_EQ(plain.content->y, 21);
    EXPECT_EQ(plain.content->get_width(), 198);
    EXPECT_EQ(plain.content->get_height(), 98);
    EXPECT_STREQ(plain.get_title(), "");
    EXPECT_EQ(plain.get_title_height(), 1);
    EXPECT_EQ(plain.dialog_style_set.cell_top_gap, 1);
    EXPECT_EQ(plain.dialog_style_set.cell_left_gap, 0);
    EXPECT_EQ(plain.dialog_style_set.cell_bottom_gap, 0);

    WM_DIALOG titled(10, 20, 200, 100, "Title", nullptr, nullptr, nullptr, &none);
    ASSERT_NE(titled.title, nullptr);
    EXPECT_STREQ(titled.get_title(), "Title");
    EXPECT_EQ(titled.title->x, 11);
    EXPECT_EQ(titled.title->y, 21);
    // The title's height depends on the font, so the expectations are built from it. Going down
    // there are the border (1), the title, the cell's top gap (1), the content and the bottom
    // border (1).
    const INT_S16 title_h = titled.title->height;
    EXPECT_GT(title_h, 0);
    EXPECT_EQ(titled.get_title_height(), 1 + 1 + title_h);
    EXPECT_EQ(titled.content->y, 21 + 1 + title_h);
    EXPECT_EQ(titled.content->get_height(), 100 - 1 - 1 - title_h - 1);
    titled.set_title("Renamed");
    EXPECT_STREQ(titled.get_title(), "Renamed");

    // Objects go into the content, placed relative to it.
    PROBE* probe = new PROBE(5, 6, 10, 10);
    // The probe's own position is an offset into the content: 5 from the content's left edge at 11
    // gives 16.
    titled.add_object(probe, 1);
    EXPECT_EQ(probe->x, 16);
    EXPECT_EQ(probe->y, 21 + 1 + title_h + 6);
}

TEST_F(Dialog, ColourConstructorReplacesOnlyVisibleColours)
{
    EFFECT_INFO none = no_effects();
    // COLOUR_INVISIBLE means "keep the default". Red in first place becomes the dialog's
    // background, green in fourth the title's text and blue in seventh the objects' highlight; the
    // gaps between them must leave the defaults alone.
    WM_DIALOG d(0, 0, 100, 50, nullptr, COLOUR_RED, COLOUR_INVISIBLE, COLOUR_INVISIBLE,
                COLOUR_GREEN, COLOUR_INVISIBLE, COLOUR_INVISIBLE, COLOUR_BLUE, COLOUR_INVISIBLE, 1,
                &none);
    EXPECT_EQ(d.dialog_style_set.bg_colour.colour, COLOUR_RED.colour);
    EXPECT_EQ(d.dialog_style_set.fg_colour.colour, COLOUR_BLUE.colour); // the default
    EXPECT_EQ(d.title_style_set.bg_colour.colour, COLOUR_RED.colour);   // the default
    EXPECT_EQ(d.title_style_set.fg_colour.colour, COLOUR_GREEN.colour);
    EXPECT_EQ(d.object_style_set.highlight_colour.colour, COLOUR_BLUE.colour);
    // This also pins the timing that the slide tests below rely on when they pass no effects of
    // their own: 300 ms to open.
    EXPECT_EQ(d.object_style_set.border_left_gap, 4);
    EXPECT_STREQ(WM_DIALOG::get_effect_desc(&WM_DIALOG::default_dialog_effect_info),
                 "Flags: 0x047C, Open Delay: 300, Displaying Delay 1000, Alpha 0xC0");
}

// ---- Input pass -------------------------------------------------------------------------------

TEST_F(Dialog, ContentResultsCloseTheDialog)
{
    struct CASE
    {
        WM_MESG content, returned;
        bool closing;
    };
    // A closing result is split: the dialog acts on the closing part and hands on only the rest,
    // so a plain WM_MESG_CLOSE becomes WM_MESG_NONE. Results without a closing part pass through
    // unchanged and leave the dialog open.
    const CASE cases[] = {
        {WM_MESG_CLOSE_REBUILD_PAGE, WM_MESG_REBUILD_PAGE, true},
        {WM_MESG_CLOSE, WM_MESG_NONE, true},
        {WM_MESG_CLOSE_REBUILD_ALL, WM_MESG_REBUILD_ALL_PAGES, true},
        {WM_MESG_FADE_IN_PAGE, WM_MESG_FADE_IN_PAGE, false},
    };
    for (const CASE& c : cases)
    {
        EFFECT_INFO none = no_effects();
        WM_DIALOG d(20, 20, 100, 80, nullptr, nullptr, nullptr, nullptr, &none);
        PROBE* probe = new PROBE(0, 0, 10, 10);
        probe->monitor_result = c.content;
        d.add_object(probe, 1);
        EXPECT_EQ(d.monitor(), c.returned) << c.content;
        // to_alpha tells that closing has begun here because these dialogs have no effects; a
        // dialog that slides shut keeps it at 255.
        EXPECT_EQ(d.to_alpha == 0, c.closing) << c.content;
    }
}

TEST_F(Dialog, DragsByTheBodyButNotByItsObjects)
{
    EFFECT_INFO none = no_effects();
    WM_DIALOG d(50, 50, 100, 80, "Drag me", nullptr, nullptr, nullptr, &none);
    PROBE* probe = new PROBE(10, 40, 20, 20);
    d.add_object(probe, 1);

    // A press on one of the content's objects starts nothing, and holding on never does.
    MOUSE::x = (INT_S16)(probe->x + 5);
    MOUSE::y = (INT_S16)(probe->y + 5);
    MOUSE::buttons = 1;
    d.monitor();
    EXPECT_EQ(d.dragging, 0);
    // This point is bare body, but the button has been down since the press on the probe. Only a
    // new press may start a drag.
    MOUSE::x = 140;
    MOUSE::y = 120;
    d.monitor();
    EXPECT_EQ(d.dragging, 0);
    MOUSE::buttons = 0;
    d.monitor();

    // A press on the bare body drags it live.
    MOUSE::buttons = 1;
    // The grab point is 140, 120. Moving the pointer to 150, 100 shifts the dialog by +10, -20,
    // from 50, 50 to 60, 30, and the content goes along with it.
    d.monitor();
    EXPECT_EQ(d.dragging, 1);
    MOUSE::x = 150;
    MOUSE::y = 100;
    d.monitor();
    EXPECT_EQ(d.x, 60);
    EXPECT_EQ(d.y, 30);
    EXPECT_EQ(d.content->x, 61);
    MOUSE::buttons = 0;
    d.monitor();
    EXPECT_EQ(d.dragging, 0);
    EXPECT_EQ(d.get_x(), 60);
    EXPECT_EQ(d.get_y(), 30);

    // The title starts a drag too.
    MOUSE::x = (INT_S16)(d.title->x + 2);
    MOUSE::y = (INT_S16)(d.title->y + 2);
    MOUSE::buttons = 1;
    d.monitor();
    EXPECT_EQ(d.dragging, 1);
    MOUSE::buttons = 0;
    d.monitor();
}

TEST_F(Dialog, OutlineDragMovesOnReleaseAndLeavesNoInvertedPixels)
{
    WM_DIALOG::drag_contents = 0;
    EFFECT_INFO none = no_effects();
    WM_DIALOG d(50, 50, 100, 80, nullptr, nullptr, nullptr, nullptr, &none);
    IMAGE* b = get_back_buffer(0);
    // Since x * 3 stays below 1000, no two pixels of the window share a colour, and the sum never
    // reaches the alpha byte. One pixel left changed by the outline is therefore enough to fail
    // the final comparison.
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x)
            b->pixels[y * b->pitch + x] = COLOUR(0xFF000000u | (INT_U32)(x * 3 + y * 1000));
    const std::vector<COLOUR> before(b->pixels, b->pixels + b->pitch * b->height);

    MOUSE::x = 100;
    MOUSE::y = 100;
    MOUSE::buttons = 1;
    d.monitor();
    EXPECT_EQ(d.dragging, 1);
    // The pointer moves by +30, -10, so the outline stands at 80, 40 and its top edge covers the
    // sampled point 90, 40. The dialog itself stays at 50, 50 until the button is released.
    MOUSE::x = 130;
    MOUSE::y = 90;
    d.monitor();
    EXPECT_EQ(d.x, 50);
    EXPECT_EQ(d.y, 50);
    EXPECT_NE(pixel(90, 40).colour, before[40 * b->pitch + 90].colour); // the outline's top edge
    MOUSE::buttons = 0;
    d.monitor();
    EXPECT_EQ(d.x, 80);
    EXPECT_EQ(d.y, 40);
    const std::vector<COLOUR> after(b->pixels, b->pixels + b->pitch * b->height);
    EXPECT_TRUE(before == after);
}

TEST_F(Dialog, DraggingAlphaJumpsOrFades)
{
    // Pressing drops the alpha to 0xC0 in both cases. On release it jumps back to 255 without
    // EFFECT_FADE_UP, and with the flag it climbs over the 1000 ms of the third effect value.
    for (INT_U16 flags : {(INT_U16)0, (INT_U16)EFFECT_FADE_UP})
    {
        EFFECT_INFO effects = {flags, 300, 1000, 0xC0};
        WM_DIALOG d(50, 50, 100, 80, nullptr, nullptr, nullptr, nullptr, &effects);
        MOUSE::x = 100;
        MOUSE::y = 100;
        MOUSE::buttons = 1;
        d.monitor();
        EXPECT_EQ(d.alpha, 0xC0);
        MOUSE::buttons = 0;
        d.monitor();
        if (!(flags & EFFECT_FADE_UP))
        {
            EXPECT_EQ(d.alpha, 255);
            continue;
        }
        EXPECT_EQ(d.alpha, 0xC0);
        EXPECT_EQ(d.to_alpha, 255);
        // The first step only starts the effect's clock, so it has to come before time is
        // advanced. Halfway the alpha is 192 + 500 * 63 / 1000 = 223, with the fraction cut off.
        step(d);
        host_advance_fake_clock(500);
        step(d);
        EXPECT_EQ(d.alpha, 0xC0 + 500 * (255 - 0xC0) / 1000);
        host_advance_fake_clock(500);
        step(d);
        EXPECT_EQ(d.alpha, 255);
    }
}

TEST_F(Dialog, NoDragRectangleAndCloseOnOutsidePress)
{
    EFFECT_INFO none = no_effects();
    WM_DIALOG d(50, 50, 100, 80, nullptr, nullptr, nullptr, nullptr, &none);
    d.no_drag_x1 = 0;
    d.no_drag_y1 = 0;
    d.no_drag_x2 = 19;
    d.no_drag_y2 = 19;
    // The rectangle is relative to the dialog and includes its last row and column: 69 - 50 = 19
    // is still inside it, 70 - 50 = 20 is not.
    EXPECT_EQ(d.in_drag_area(69, 69), 0);
    EXPECT_EQ(d.in_drag_area(70, 69), 1);
    d.no_drag_x2 = -1; // any -1: no rectangle
    EXPECT_EQ(d.in_drag_area(60, 60), 1);
    EXPECT_EQ(d.in_drag_area(20, 20), 0);

    d.can_drag = 0;
    d.close_on_outside_press = 1;
    MOUSE::x = 100;
    MOUSE::y = 100;
    MOUSE::buttons = 1;
    d.monitor();
    EXPECT_EQ(d.dragging, 0);
    EXPECT_EQ(d.to_alpha, 255);
    // The button is still down from the press inside, so the pointer being outside the dialog is
    // enough to close it; no new press is needed.
    MOUSE::x = 10;
    d.monitor();
    EXPECT_EQ(d.to_alpha, 0);
    MOUSE::buttons = 0;
}

// ---- Effects step by step ---------------------------------------------------------------------

TEST_F(Dialog, OpeningSlideFromAboveTheWindow)
{
    // The slide covers 290 pixels, from -100 to 190, in 300 ms. After 150 ms the dialog is at -100
    // + 145 = 45, while get_y keeps giving the resting 190.
    WM_DIALOG d(50, 190, 100, 100, nullptr);
    EXPECT_EQ(d.y, -100);
    EXPECT_EQ(d.update(0), WM_MESG_HANDLED); // first step: the clock starts
    EXPECT_EQ(d.y, -100);
    EXPECT_EQ(d.update(0), WM_MESG_NONE); // every second call takes no step
    host_advance_fake_clock(150);
    EXPECT_EQ(step(d), WM_MESG_HANDLED);
    EXPECT_EQ(d.y, 45);
    EXPECT_EQ(d.get_y(), 190);
    host_advance_fake_clock(150);
    step(d);
    EXPECT_EQ(d.y, 190);
    EXPECT_EQ(d.alpha, 255);
    // Two calls, because one of any pair takes no step anyway; only both together show that the
    // animation has ended.
    EXPECT_EQ(d.update(0), WM_MESG_NONE);
    EXPECT_EQ(d.update(0), WM_MESG_NONE);
    EXPECT_EQ(d.visible, 1);
}

TEST_F(Dialog, FadeInReachesHalfwayAtHalfTime)
{
    EFFECT_INFO effects = {EFFECT_FADE_IN, 300, 1000, 0xC0};
    WM_DIALOG d(50, 50, 100, 100, nullptr, nullptr, nullptr, nullptr, &effects);
    EXPECT_EQ(d.alpha, 0);
    step(d);
    host_advance_fake_clock(150);
    step(d);
    // Half of the 300 ms gives 255 * 150 / 300 = 127, rounded down.
    EXPECT_EQ(d.alpha, 127);
    host_advance_fake_clock(150);
    step(d);
    EXPECT_EQ(d.alpha, 255);
}

TEST_F(Dialog, ClosingWithoutEffectsEndsAtTheNextUpdate)
{
    EFFECT_INFO none = no_effects();
    WM_DIALOG d(50, 50, 100, 100, nullptr, nullptr, nullptr, nullptr, &none);
    // The argument asks for deletion once closed, which is why the next update returns
    // WM_MESG_DELETE_MODAL. Without effects the alpha is 0 at once and the place doesn't change.
    d.close(1);
    EXPECT_EQ(d.alpha, 0);
    EXPECT_EQ(d.y, 50);
    EXPECT_EQ(d.update(0), WM_MESG_DELETE_MODAL);
    EXPECT_EQ(d.visible, 0);

    // skip_effects ends a default closing at once as well.
    WM_DIALOG skipped(50, 50, 100, 100, nullptr);
    // A default dialog begins above the window. Hiding it ends the opening slide at the resting
    // place, and setting visible again lets the close start from there.
    skipped.hide(0, 0);
    skipped.visible = 1;
    skipped.skip_effects = 1;
    skipped.close(1);
    EXPECT_EQ(skipped.alpha, 0);
    EXPECT_EQ(skipped.y, 50);
    EXPECT_EQ(skipped.update(0), WM_MESG_DELETE_MODAL);
}

TEST_F(Dialog, DefaultClosingSlidesOutOpaqueAndRestsHidden)
{
    WM_DIALOG d(50, 190, 100, 100, nullptr);
    step(d);
    host_advance_fake_clock(400);
    step(d);
    ASSERT_EQ(d.y, 190);

    d.close(0);
    EXPECT_EQ(d.alpha, 255);
    EXPECT_EQ(d.to_alpha, 255);
    EXPECT_EQ(d.slide_to_y, -100);
    step(d);
    host_advance_fake_clock(150);
    step(d);
    // The way out mirrors the way in: 190 - 145 = 45 after half the time.
    EXPECT_EQ(d.y, 190 + 150 * (-100 - 190) / 300);
    EXPECT_EQ(d.get_y(), 190);
    const INT_U32 started = d.effect_start_ms;
    // The whole call is ignored, its request for deletion included, so the dialog later ends with
    // WM_MESG_NONE and stays available.
    d.close(1); // a second close while sliding shut does nothing
    EXPECT_EQ(d.effect_start_ms, started);
    EXPECT_EQ(d.delete_when_closed, 0);
    host_advance_fake_clock(200);
    step(d);
    EXPECT_EQ(d.y, -100);
    d.update(0);
    EXPECT_EQ(d.update(0), WM_MESG_NONE);
    // Once hidden, the dialog is put back at its resting place with full alpha, ready to be shown
    // again.
    EXPECT_EQ(d.visible, 0);
    EXPECT_EQ(d.y, 190);
    EXPECT_EQ(d.alpha, 255);
}

TEST_F(Dialog, CloseDuringOpeningAndMoveDuringOpening)
{
    WM_DIALOG closing(50, 190, 100, 100, nullptr);
    step(closing);
    host_advance_fake_clock(150);
    step(closing);
    ASSERT_EQ(closing.y, 45);
    closing.close(0);
    EXPECT_EQ(closing.y, 190); // first at rest, then out
    EXPECT_EQ(closing.slide_to_y, -100);

    WM_DIALOG moving(50, 190, 100, 100, nullptr);
    step(moving);
    host_advance_fake_clock(150);
    step(moving);
    // The start above the window depends only on the dialog's height, so a move leaves it alone.
    // The new x applies at once because this slide is vertical; only y still has to travel, to the
    // new 150.
    moving.move(80, 150);
    EXPECT_EQ(moving.get_x(), 80);
    EXPECT_EQ(moving.get_y(), 150);
    EXPECT_EQ(moving.slide_from_y, -100); // a window-edge slide keeps its start
    EXPECT_EQ(moving.x, 80);
    host_advance_fake_clock(200);
    step(moving);
    EXPECT_EQ(moving.x, 80);
    EXPECT_EQ(moving.y, 150);
}

TEST_F(Dialog, HideAndResizeDuringASlide)
{
    WM_DIALOG hidden(50, 190, 100, 100, nullptr);
    step(hidden);
    host_advance_fake_clock(150);
    step(hidden);
    ASSERT_EQ(hidden.y, 45);
    hidden.hide(0, 0);
    EXPECT_EQ(hidden.y, 190); // the slide ends at the resting place
    EXPECT_EQ(hidden.slide_from_y, 190);
    EXPECT_EQ(hidden.visible, 0);

    // From the window's left edge: a wider dialog starts further out.
    EFFECT_INFO left = {EFFECT_SLIDE_IN | EFFECT_FROM_LEFT | EFFECT_FROM_WINDOW_EDGE, 300, 1000,
                        0xC0};
    WM_DIALOG resized(50, 50, 100, 80, "T", nullptr, nullptr, nullptr, &left);
    EXPECT_EQ(resized.x, -100);
    // The start is minus the width, so that the dialog is just out of sight: growing from 100 to
    // 140 moves it from -100 to -140. Title and content follow at 140 less the two borders.
    resized.resize(140, 90, 1);
    EXPECT_EQ(resized.slide_from_x, -140);
    EXPECT_EQ(resized.width, 140);
    EXPECT_EQ(resized.title->width, 138);
    EXPECT_EQ(resized.content->get_width(), 138);
    EXPECT_EQ(resized.content->x, resized.x + 1);

    // Without an edge flag the start moves by the growth.
    EFFECT_INFO near = {EFFECT_SLIDE_IN | EFFECT_FROM_TOP, 300, 1000, 0xC0};
    WM_DIALOG plain(50, 100, 100, 80, nullptr, nullptr, nullptr, nullptr, &near);
    // Without the window-edge flag the slide starts one dialog height above the resting place: 100
    // - 80 = 20, and 100 - 90 = 10 after the resize.
    EXPECT_EQ(plain.y, 20);
    plain.resize(100, 90, 1);
    EXPECT_EQ(plain.slide_from_y, 10);
}

// ---- In page-manager frames -------------------------------------------------------------------

TEST_F(Dialog, OpenEffectReachesFullOpacityAfterItsTime)
{
    start_pages();
    // Fading in while sliding down from above the window: partly outside it while translucent.
    EFFECT_INFO effects = {EFFECT_FADE_IN | EFFECT_SLIDE_IN | EFFECT_FROM_TOP |
                               EFFECT_FROM_WINDOW_EDGE,
                           300, 1000, 0xC0};
    WM_DIALOG* d = new WM_DIALOG(100, 60, 120, 80, nullptr, nullptr, nullptr, nullptr, &effects);
    add_modal(d);
    frame();
    bool saw_translucent = false;
    // The limit of 40 frames is 800 ms, well over the 300 ms of the effect, so a dialog that never
    // settles fails the checks below instead of hanging the test.
    for (int i = 0; i < 40 && (d->alpha < 255 || d->y != 60); ++i)
    {
        frame(20);
        // The sampled point is 40 rows below the dialog's top, so it is read only once that row
        // has entered the window; before that the index would fall outside the buffer.
        if (d->alpha > 0 && d->alpha < 255 && d->y + 40 >= 0)
        {
            saw_translucent = true;
            // Half drawn: the grey body over black is darker than the grey itself.
            EXPECT_LT(pixel(160, (INT_S16)(d->y + 40)).get_red(), 0xC0);
        }
    }
    EXPECT_TRUE(saw_translucent);
    EXPECT_EQ(d->alpha, 255);
    EXPECT_EQ(d->y, 60);
    frame(20);
    frame(20);
    EXPECT_EQ(pixel(160, 100).colour, COLOUR_GREY.colour);
    EXPECT_EQ(pixel(50, 50).colour, COLOUR_BLACK.colour);

    // Closed by its content: it disappears and stays in the modal list, hidden.
    PROBE* closer = new PROBE(5, 5, 10, 10);
    closer->monitor_result = WM_MESG_CLOSE;
    d->add_object(closer, 1);
    for (int i = 0; i < 4 && d->to_alpha != 0; ++i)
        frame(20);
    EXPECT_EQ(d->to_alpha, 0);
    // Otherwise the probe would go on asking for a close in later input passes.
    closer->monitor_result = WM_MESG_NONE;
    for (int i = 0; i < 40 && d->visible; ++i)
        frame(20);
    EXPECT_EQ(d->visible, 0);
    EXPECT_EQ(WM_SCREEN_OBJECT::modal_screen_objects.first != nullptr, true);
    frame(20);
    EXPECT_EQ(pixel(160, 100).colour, COLOUR_BLACK.colour);
}

TEST_F(Dialog, DarkensOrGreysWhatLiesBehind)
{
    struct CASE
    {
        INT_U8 darken, grey;
        INT_U32 background, expected;
    };
    // Darkening halves each channel, 0x80 to 0x40. Greying replaces the colour by its brightness:
    // red 0xC0 is 192, and 192 * 0.299 gives 57, or 0x39, in all three channels.
    const CASE cases[] = {
        {1, 0, 0xFF808080u, 0xFF404040u},
        {0, 1, 0xFFC00000u, 0xFF393939u},
        {0, 0, 0xFFC00000u, 0xFFC00000u},
    };
    for (const CASE& c : cases)
    {
        start_pages();
        IMAGE* background = manager->get_background(0);
        background->clear(COLOUR(c.background), 1);
        WM_DIALOG::darken_background = c.darken;
        WM_DIALOG::grey_background = c.grey;
        EFFECT_INFO none = no_effects();
        add_modal(new WM_DIALOG(100, 60, 120, 80, nullptr, nullptr, nullptr, nullptr, &none));
        frame(20);
        frame(20);
        // The point 20, 20 lies outside the dialog and shows the treated background; the dialog's
        // own body must keep its plain grey.
        EXPECT_EQ(pixel(20, 20).colour, c.expected) << (int)c.darken << (int)c.grey;
        EXPECT_EQ(pixel(160, 100).colour, COLOUR_GREY.colour);
        manager.reset();
    }
}

TEST_F(Dialog, SkinFromTheStyleSetDrawsTheBody)
{
    FOLDER folder;
    ASSERT_TRUE(folder.set_from_path_string(velk_test::make_scratch_subdir("dialog_skin").c_str()));
    char path[FOLDER::LOCATION_SIZE];
    folder.get(path);
    IMAGE panel;
    panel.reset(6, 6);
    // One flat colour makes the result independent of how the picture is cut up or stretched over
    // the dialog.
    panel.clear(COLOUR_DARK_GREEN, 1);
    DATA_FILE* file = folder.open_data_file("panel.png", FILE_MODE_WRITE, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(panel.save_png(file), 1);
    // The file has to be closed before the style set loads it by name below.
    FOLDER::close(file);

    WM_STYLE_SET style;
    WM_DIALOG::get_default_dialog_style_set(style);
    std::strcpy(style.image_path, path);
    style.set_image_base_string("panel");
    style.load_runtime_image_cache();
    ASSERT_NE(style.runtime_image_cache[0], nullptr);

    start_pages();
    EFFECT_INFO none = no_effects();
    WM_DIALOG* d = new WM_DIALOG(100, 60, 120, 80, nullptr, &style, nullptr, nullptr, &none);
    EXPECT_EQ(d->is_graphical(), 1);
    add_modal(d);
    frame(20);
    EXPECT_EQ(pixel(160, 100).colour, COLOUR_DARK_GREEN.colour);
    EXPECT_EQ(pixel(100, 60).colour, COLOUR_DARK_GREEN.colour); // no drawn border over the skin

    // Without a set or a name the skin goes and the body is drawn again.
    EXPECT_EQ(d->set_images("", nullptr, nullptr), 0);
    EXPECT_EQ(d->is_graphical(), 0);
    d->request_draw(1);
    frame(20);
    EXPECT_EQ(pixel(160, 100).colour, COLOUR_GREY.colour);
}

// ---- Screenshot -------------------------------------------------------------------------------

TEST_F(Dialog, TitledDialogWithALabelMatchesTheReferencePicture)
{
    start_pages();
    manager->get_background(0)->clear(COLOUR_DARK_CYAN, 1);
    EFFECT_INFO none = no_effects();
    WM_DIALOG* d = new WM_DIALOG(40, 30, 240, 120, "Settings", nullptr, nullptr, nullptr, &none);
    d->add_object(new WM_SCRIPT(12, 20, "Hello, world", COLOUR_BLACK, COLOUR_INVISIBLE, 1), 1);
    add_modal(d);
    frame(20);
    frame(20);

    IMAGE shot;
    // The cut-out takes in a margin of 10 pixels round the dialog: it starts at 40 - 10, 30 - 10
    // and measures 240 + 20 by 120 + 20. The outer edge of the border is thus compared too.
    shot.reset(260, 140);
    shot.get(30, 20, get_back_buffer(0), IMAGE_COPY_SOLID);
    FOLDER scratch;
    ASSERT_TRUE(scratch.set_from_path_string(velk_test::make_scratch_subdir("shots").c_str()));
    DATA_FILE* file = scratch.open_data_file("dialog_title_label.png", FILE_MODE_WRITE, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(shot.save_png(file), 1);
    FOLDER::close(file);

    // Compare through the PNG just written, so that the writer is part of the check.
    IMAGE written;
    file = scratch.open_data_file("dialog_title_label.png", FILE_MODE_READ, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(written.load_png(file), 1);
    FOLDER::close(file);

    velk_test::expect_matches_reference(written, "dialog_title_label",
                                        velk_test::TEXT_PIXEL_BUDGET);
}
