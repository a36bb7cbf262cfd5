// Redraw regions: the recording methods and merging, the per-frame flush onto the back buffer,
// the immediate redraws and the arrow painter.
#include "wm_test_util.h"

using wm_test::pixel;
using wm_test::PROBE;

namespace {

class Redraw : public wm_test::WINDOW_FIXTURE
{
};

// The region list and its count are static members of WM_SCREEN_OBJECT, so all objects record into
// the same list.
INT_S16 regions()
{
    return WM_SCREEN_OBJECT::update_regions_sz;
}

// Returns a reference to the live array slot, so a test that needs the old contents later must
// copy them.
const WM_UPDATE_REGION& region(int i)
{
    return WM_SCREEN_OBJECT::update_regions[i];
}

TEST_F(Redraw, MergingListJoinsNearRectangles)
{
    struct CASE
    {
        INT_S16 gap;
        INT_S16 entries;
    };
    for (const CASE& c : {CASE{20, 1}, CASE{40, 2}})
    {
        // Setting the count to zero empties the list, so the second case does not merge with
        // rectangles from the first.
        WM_SCREEN_OBJECT::update_regions_sz = 0;
        WM_SCREEN_OBJECT::add_update_region(0, 0, 9, 9);
        // The second rectangle has the same width as the first and starts gap pixels after its
        // right edge: a gap of 20 gives 29 to 38, which joins, and 40 gives 49 to 58, which stays
        // separate.
        WM_SCREEN_OBJECT::add_update_region((INT_S16)(9 + c.gap), 0, (INT_S16)(18 + c.gap), 9);
        EXPECT_EQ(regions(), c.entries) << "gap " << c.gap;
    }
    // Inside an entry: nothing new. Covering both entries: one entry.
    WM_SCREEN_OBJECT::add_update_region(2, 2, 5, 5);
    // The list still holds 0 to 9 and 49 to 58 from the last case, and the small rectangle lies
    // inside the first.
    EXPECT_EQ(regions(), 2);
    WM_SCREEN_OBJECT::add_update_region(0, 0, 60, 9);
    ASSERT_EQ(regions(), 1);
    EXPECT_EQ(region(0).x1, 0);
    EXPECT_EQ(region(0).x2, 60);
}

TEST_F(Redraw, TheFullListGrowsItsFirstEntry)
{
    // The tiny rectangles sit on a grid with a pitch of 100, sixteen to a row, far enough apart
    // that none merge and all 128 entries are used.
    for (int i = 0; i < 128; ++i)
        WM_SCREEN_OBJECT::add_update_region((INT_S16)(i % 16 * 100), (INT_S16)(i / 16 * 100),
                                            (INT_S16)(i % 16 * 100 + 1),
                                            (INT_S16)(i / 16 * 100 + 1));
    ASSERT_EQ(regions(), 128);
    // With no free entry left, the rectangle is absorbed by entry 0, which stretches from 0 to
    // 5001 instead of the area being lost.
    WM_SCREEN_OBJECT::add_update_region(5000, 5000, 5001, 5001);
    EXPECT_EQ(regions(), 128);
    EXPECT_EQ(region(0).x1, 0);
    EXPECT_EQ(region(0).x2, 5001);
    EXPECT_EQ(region(0).y2, 5001);
}

TEST_F(Redraw, RecordingMethods)
{
    struct CASE
    {
        int method;
        INT_S16 entries;
        WM_UPDATE_REGION first; // y1, x1, x2, y2
    };
    const CASE cases[] = {
        {0, 1, {0, 0, 150, 60}},  // one bounding box
        {1, 2, {0, 0, 10, 10}},   // a list
        {2, 1, {0, 0, 150, 60}},  // everything joins entry 0
        {4, 1, {0, 0, 199, 149}}, // the whole window
        {9, 0, {0, 0, 0, 0}},     // ignored
    };
    for (const CASE& c : cases)
    {
        WM_SCREEN_OBJECT::update_region_method = c.method;
        WM_SCREEN_OBJECT::update_regions_sz = 0;
        WM_SCREEN_OBJECT::add_update_region(0, 0, 10, 10);
        // This lies 90 pixels right of and 40 below the first rectangle, too far to merge in the
        // list method, while the bounding box of both is 0, 0 to 150, 60.
        WM_SCREEN_OBJECT::add_update_region(100, 50, 150, 60);
        ASSERT_EQ(regions(), c.entries) << "method " << c.method;
        // Nothing was recorded, so entry 0 would hold leftovers from an earlier case.
        if (c.entries == 0)
            continue;
        EXPECT_EQ(region(0).x1, c.first.x1) << "method " << c.method;
        EXPECT_EQ(region(0).y1, c.first.y1) << "method " << c.method;
        EXPECT_EQ(region(0).x2, c.first.x2) << "method " << c.method;
        EXPECT_EQ(region(0).y2, c.first.y2) << "method " << c.method;
    }
}

TEST_F(Redraw, MarkingClipsToTheWindow)
{
    // The first probe covers x from -30 to -11, wholly outside the window. The second reaches 219,
    // 169 and must be cut to the last pixel, 199, 149.
    PROBE left_of(-30, 10, 20, 20), sticking_out(190, 140, 30, 30);
    left_of.mark_redraw_area();
    EXPECT_EQ(regions(), 0);
    sticking_out.mark_redraw_area();
    ASSERT_EQ(regions(), 1);
    EXPECT_EQ(region(0).x1, 190);
    EXPECT_EQ(region(0).x2, 199);
    EXPECT_EQ(region(0).y2, 149);
    sticking_out.mark_redraw_subarea(-5, -5, 500, 500);
    // The left edge comes out as 0 although the probe starts at 190, so the subarea is given in
    // window coordinates. The last entry is read because the new area may have been merged or
    // appended.
    EXPECT_EQ(region(regions() - 1).x1, 0);
    EXPECT_EQ(region(regions() - 1).y2, 149);
}

TEST_F(Redraw, FlushDrawsTouchedObjectsOverTheBackground)
{
    WM_PAGE_MANAGER manager(1, -1);
    manager.get_background(0)->clear(COLOUR_BLUE, 1);
    WM_MANAGER& area = manager.areas[0].manager;
    PROBE* near = new PROBE(10, 10, 20, 20);
    PROBE* far = new PROBE(150, 100, 20, 20);
    PROBE* hidden = new PROBE(60, 10, 20, 20, 0, 0);
    PROBE* under_hidden = new PROBE(65, 15, 5, 5);
    near->fill = COLOUR_RED;
    far->fill = COLOUR_GREEN;
    area.add_object(near, 0);
    area.add_object(far, 0);
    area.add_object(hidden, 0);
    hidden->add_object(under_hidden, 0);
    manager.check_for_draw(); // the whole window, from the background
    EXPECT_EQ(regions(), 0);
    EXPECT_EQ(pixel(15, 15), COLOUR_RED);
    EXPECT_EQ(pixel(155, 105), COLOUR_GREEN);
    EXPECT_EQ(pixel(100, 70), COLOUR_BLUE);
    // Both counters must be zero for the sum to be zero: a hidden parent also keeps its child from
    // being drawn.
    EXPECT_EQ(hidden->draws + under_hidden->draws, 0);
    EXPECT_TRUE(near->drawn);

    // A change far from the other object redraws only what its rectangle touches.
    const int far_draws = far->draws;
    near->fill = COLOUR_YELLOW;
    near->request_draw(0);
    manager.check_for_draw();
    EXPECT_EQ(pixel(15, 15), COLOUR_YELLOW);
    // The changed probe covers 10 to 29 and the other starts at 150, so the recorded rectangle
    // does not reach it and its draw count stays put.
    EXPECT_EQ(far->draws, far_draws);

    // Marking during a flush has no effect.
    WM_SCREEN_OBJECT::update_regions_index = 0;
    WM_SCREEN_OBJECT::add_update_region(0, 0, 5, 5);
    // An index of -1 means that no flush is running. Left at 0, it would make later marks be
    // ignored, including those needed for the hide below.
    WM_SCREEN_OBJECT::update_regions_index = -1;
    EXPECT_EQ(regions(), 0);

    // Hiding uncovers the background again.
    near->hide(0, 0);
    manager.check_for_draw();
    EXPECT_EQ(pixel(15, 15), COLOUR_BLUE);
}

TEST_F(Redraw, ModalObjectsAreDrawnAboveTheAreas)
{
    WM_PAGE_MANAGER manager(1, -1);
    WM_MANAGER& area = manager.areas[0].manager;
    PROBE* page = new PROBE(0, 0, 50, 50);
    PROBE* dialog = new PROBE(20, 20, 20, 20);
    page->fill = COLOUR_RED;
    dialog->fill = COLOUR_WHITE;
    area.add_object(page, 0);
    area.add_modal_object(dialog, 0);
    area.mark_entire_redraw_area();
    manager.check_for_draw();
    // Both probes cover this point, so its colour shows which was painted last; the point at 5, 5
    // lies on the page alone.
    EXPECT_EQ(pixel(25, 25), COLOUR_WHITE);
    EXPECT_EQ(pixel(5, 5), COLOUR_RED);
}

TEST_F(Redraw, ForcedDrawKeepsTheRecordedRegions)
{
    WM_PAGE_MANAGER manager(1, -1);
    PROBE loose(30, 30, 10, 10); // in no area
    loose.fill = COLOUR_CYAN;
    WM_SCREEN_OBJECT::add_update_region(100, 100, 110, 110);
    // A copy is needed because region() refers to the live entry, and comparing that with itself
    // after the forced draw would prove nothing.
    const WM_UPDATE_REGION before = region(0);
    WM_SCREEN_OBJECT::force_draw_object(&loose);
    EXPECT_EQ(pixel(35, 35), COLOUR_CYAN);
    // The probe at 30 to 39 lies apart from the recorded area, so a forced draw that left its own
    // rectangle in the list would change the count or the entry.
    EXPECT_EQ(regions(), 1);
    EXPECT_EQ(region(0).x1, before.x1);
    EXPECT_EQ(region(0).y2, before.y2);
    EXPECT_EQ(WM_SCREEN_OBJECT::update_regions_index, -1);

    manager.get_background(0)->clear(COLOUR_MAGENTA, 1);
    WM_SCREEN_OBJECT::force_screen_redraw(0);
    EXPECT_EQ(pixel(35, 35), COLOUR_MAGENTA); // the loose object belongs to no tree
}

TEST_F(Redraw, ArrowsAreFansOfLines)
{
    IMAGE* b = get_back_buffer(0);
    WM_SCREEN_OBJECT::draw_arrow(10, 10, 39, 39, COLOUR_WHITE, SCROBJ_ARROW_UP, -1, -1);
    EXPECT_EQ(pixel(25, 12), COLOUR_BLACK); // above the apex (margin 10)
    EXPECT_EQ(pixel(25, 25), COLOUR_WHITE);
    EXPECT_EQ(pixel(20, 29), COLOUR_WHITE); // the base row

    b->clear(COLOUR_BLACK, 1);
    // Margins of 20 on both sides of a 30-pixel box leave no room for a triangle, and the next
    // call uses the invisible colour. The loop checks both at once by requiring the whole box to
    // stay black.
    WM_SCREEN_OBJECT::draw_arrow(10, 10, 39, 39, COLOUR_WHITE, SCROBJ_ARROW_RIGHT, 20, 20);
    WM_SCREEN_OBJECT::draw_arrow(10, 10, 39, 39, COLOUR_INVISIBLE, SCROBJ_ARROW_LEFT, -1, -1);
    for (INT_S16 y = 10; y < 40; ++y)
        for (INT_S16 x = 10; x < 40; ++x)
            ASSERT_EQ(pixel(x, y), COLOUR_BLACK) << x << "," << y;

    // An arrow picture replaces the drawn triangle.
    WM_SCREEN_OBJECT::down_arrow_image.reset(4, 4);
    WM_SCREEN_OBJECT::down_arrow_image.clear(COLOUR_GREEN, 1);
    WM_SCREEN_OBJECT::draw_arrow(10, 10, 19, 19, COLOUR_WHITE, SCROBJ_ARROW_DOWN, -1, -1);
    // The pixel is green and not white, so the picture was used and the colour argument had no
    // effect on it.
    EXPECT_EQ(pixel(13, 13), COLOUR_GREEN);
    EXPECT_EQ(pixel(11, 18), COLOUR_BLACK);
    // The picture is static, so it is emptied here to keep later down arrows from using it.
    WM_SCREEN_OBJECT::down_arrow_image.reset(0, 0);
}

} // namespace
