// Redraw regions: recording the rectangles that changed, flushing them once per frame onto the
// back buffer, the immediate redraws of blocking code, and the arrow painter.
#include "image.h"
#include "window.h"
#include "wm_dialog.h"
#include "wm_internal.h"
#include "wm_page_manager.h"
#include "wm_screen_object.h"

// Only the first update_regions_sz entries are pending for the next flush. The brace initialisers
// in these functions list y1 before x1 and then x2, y2, so swapping the first two values would
// transpose a rectangle. All four edges are inclusive pixels.
WM_UPDATE_REGION WM_SCREEN_OBJECT::update_regions[WM_SCREEN_OBJECT::UPDATE_REGIONS_MAX];
// -1 means that regions are being recorded. Any other value is the entry now being drawn:
// recording is shut off and the check_for_redraw family draws against that entry.
INT_S16 WM_SCREEN_OBJECT::update_regions_index = -1;
INT_S16 WM_SCREEN_OBJECT::update_regions_sz = 0;
// Method 3 joins rectangles closer than this many pixels. With an entry ending at x2 = 100, a new
// one starting at 131 joins it and one starting at 132 stays apart.
INT_S16 WM_SCREEN_OBJECT::update_region_joining_value = 32;
// 0 keeps one bounding rectangle, 1 keeps separate rectangles, 2 and 3 merge them, and 4 takes the
// whole window. Other values record nothing.
int WM_SCREEN_OBJECT::update_region_method = 3;

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// The clip of the outermost check_for_redraw of a tree, restored when that call ends.
bool redraw_clip_on = false;

// An edge of -1 counts as unset and takes the new value outright, so a fresh entry of four -1
// edges becomes exactly the first rectangle given to it.
void grow_entry(WM_UPDATE_REGION& entry, INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    if (entry.x1 == -1 || x1 < entry.x1)
        entry.x1 = x1;
    if (entry.y1 == -1 || y1 < entry.y1)
        entry.y1 = y1;
    if (entry.x2 == -1 || x2 > entry.x2)
        entry.x2 = x2;
    if (entry.y2 == -1 || y2 > entry.y2)
        entry.y2 = y2;
}

// Since -1 marks an unset edge, a real rectangle touching coordinate -1 would be rejected. This is
// why the marking functions clamp left and top to 0.
bool entry_valid(const WM_UPDATE_REGION& e)
{
    return e.x1 != -1 && e.y1 != -1 && e.x2 != -1 && e.y2 != -1;
}

// Redraws one rectangle of a window at once, keeping the recorded regions for the next flush.
void draw_rectangle_now(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 window,
                        WM_SCREEN_OBJECT* own)
{
    WM_PAGE_MANAGER* manager = WM_SCREEN_OBJECT::pm;
    IMAGE* surface = WM_SCREEN_OBJECT::surface;
    if (manager == nullptr || surface == nullptr)
        return;
    // A rectangle reaching past the left or top edge still draws its visible part; -1 would
    // otherwise read as an unset edge.
    if (x1 < 0)
        x1 = 0;
    if (y1 < 0)
        y1 = 0;
    // Tested after the clamp, so it also catches rectangles wholly off screen: x from -20 to -5
    // becomes 0 to -5 and is dropped.
    if (x2 < x1 || y2 < y1)
        return;
    // Entry 0 and the index are borrowed for the length of this call and put back at the end. The
    // size is left alone, so pending entries keep their places.
    const INT_S16 saved_index = WM_SCREEN_OBJECT::update_regions_index;
    const WM_UPDATE_REGION saved_entry = WM_SCREEN_OBJECT::update_regions[0];
    // Besides selecting the borrowed entry, a non-negative index makes add_update_region ignore
    // whatever the drawing code marks meanwhile.
    WM_SCREEN_OBJECT::update_regions_index = 0;
    WM_SCREEN_OBJECT::update_regions[0] = {y1, x1, x2, y2};
    const WM_CLIP saved_active = wm_save_clip(*surface);
    surface->set_active_area(x1, y1, x2, y2);

    // Painted back to front: background, then areas, then modal objects. An out-of-range window
    // number only skips the background.
    if (window >= 0 && window < WM_PAGE_MANAGER::WINDOW_COUNT)
        manager->backgrounds[window].put(0, 0, surface, IMAGE_COPY_BLEND);
    for (INT_S16 i = 0; i < manager->area_count; ++i)
        manager->areas[i].manager.check_for_redraw();
    // The modal list is shared by all objects, so one call through the first area reaches every
    // modal object.
    if (manager->area_count > 0)
        manager->areas[0].manager.check_modal_redraw();
    // -1 is neither an area index (0 and up) nor a modal code (-2 and down). An object carrying it
    // gets its own pass, on top of the rest.
    if (own && own->area == -1)
        own->check_for_redraw();

    wm_restore_clip(*surface, saved_active);
    WM_SCREEN_OBJECT::update_regions[0] = saved_entry;
    WM_SCREEN_OBJECT::update_regions_index = saved_index;
}

} // namespace

// ---- Recording ---------------------------------------------------------------------------------

void WM_SCREEN_OBJECT::add_update_region(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    // Marks made while a region is being drawn are dropped, so the table can't change under the
    // loop that is flushing it.
    if (update_regions_index != -1)
        return;
    const int method = update_region_method;
    if (method == 0)
    {
        if (update_regions_sz == 0)
        {
            update_regions[0] = {-1, -1, -1, -1};
            update_regions_sz = 1;
        }
        grow_entry(update_regions[0], x1, y1, x2, y2);
        return;
    }
    if (method == 4)
    {
        // The top left corner alone decides which window is taken whole.
        const INT_S16 window = get_window_id_from_pos(x1, y1);
        update_regions[0] = {0, 0, (INT_S16)(get_window_width(window) - 1),
                             (INT_S16)(get_window_height(window) - 1)};
        if (update_regions_sz == 0)
            update_regions_sz = 1;
        return;
    }
    if (method < 1 || method > 3)
        return;

    // A merged rectangle is recorded again so that it can swallow further entries.
    for (;;)
    {
        // A rectangle lying inside an existing entry, shared edges included, adds nothing. After a
        // merge this test runs again with the enlarged rectangle.
        for (INT_S16 i = 0; i < update_regions_sz; ++i)
        {
            const WM_UPDATE_REGION& e = update_regions[i];
            if (x1 >= e.x1 && x2 <= e.x2 && y1 >= e.y1 && y2 <= e.y2)
                return;
        }
        // Method 1 stops here: it filters out contained rectangles but lets the others overlap.
        if (method == 1 || update_regions_sz == 0)
            break;
        const int j = update_region_joining_value;
        INT_S16 hit = -1;
        for (INT_S16 i = 0; i < update_regions_sz && hit < 0; ++i)
        {
            // A gap of at least j pixels on one side is enough for method 3 to keep the two apart.
            // With j = 32 and an entry spanning x 120 to 200, a rectangle ending at 88 is apart
            // and one ending at 89 is not, unless they are separated vertically.
            const WM_UPDATE_REGION& e = update_regions[i];
            const bool left = x1 >= e.x2 + j, right = x2 <= e.x1 - j;
            const bool below = y1 >= e.y2 + j, above = y2 <= e.y1 - j;
            // Method 2 counts an entry as apart only when all four tests hold, which never happens:
            // every rectangle that no entry holds joins entry 0.
            const bool separated =
                method == 2 ? (left && right && below && above) : (left || right || below || above);
            if (!separated)
                hit = i;
        }
        if (hit < 0)
            break;
        // Copied by value because the slot is overwritten below, once the union has been formed.
        const WM_UPDATE_REGION e = update_regions[hit];
        if (e.x1 < x1)
            x1 = e.x1;
        if (e.y1 < y1)
            y1 = e.y1;
        if (e.x2 > x2)
            x2 = e.x2;
        if (e.y2 > y2)
            y2 = e.y2;
        // The last entry fills the hole, so the used part stays contiguous. Each round removes one
        // entry, which guarantees that the loop ends. With entries at x 0 to 50 and 120 to 200 on
        // the same rows, a new 60 to 100 first becomes 0 to 100, then 0 to 200, and one entry
        // remains.
        update_regions[hit] = update_regions[update_regions_sz - 1];
        --update_regions_sz;
    }

    // When the table is full, entry 0 is stretched over the new rectangle. More gets redrawn than
    // needed, but no change is lost.
    if (update_regions_sz < UPDATE_REGIONS_MAX)
        update_regions[update_regions_sz++] = {y1, x1, x2, y2};
    else
        grow_entry(update_regions[0], x1, y1, x2, y2);
}

void WM_SCREEN_OBJECT::mark_redraw_area()
{
    const INT_S16 window = get_window_id_from_pos(x, y);
    // The visible part is worked out in int and narrowed only after clamping. An object at x = -10
    // with width 30 gives 0 to 19. One at x = -40 gives a right edge of -11 and is not recorded,
    // and neither is one of zero size.
    const int x1 = x > 0 ? x : 0, y1 = y > 0 ? y : 0;
    int x2 = x + get_width() - 1, y2 = y + get_height() - 1;
    if (x2 > get_window_width(window) - 1)
        x2 = get_window_width(window) - 1;
    if (y2 > get_window_height(window) - 1)
        y2 = get_window_height(window) - 1;
    if (x2 < x1 || y2 < y1)
        return;
    add_update_region((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2);
}

void WM_SCREEN_OBJECT::mark_redraw_subarea(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2)
{
    if (x2 < x1 || y2 < y1)
        return;
    // The coordinates passed in are window coordinates, not offsets from the object. The object's
    // position only selects the window whose size limits them.
    const INT_S16 window = get_window_id_from_pos(x, y);
    if (x1 < 0)
        x1 = 0;
    if (y1 < 0)
        y1 = 0;
    if (x2 > get_window_width(window) - 1)
        x2 = (INT_S16)(get_window_width(window) - 1);
    if (y2 > get_window_height(window) - 1)
        y2 = (INT_S16)(get_window_height(window) - 1);
    add_update_region(x1, y1, x2, y2);
}

void WM_SCREEN_OBJECT::mark_entire_redraw_area()
{
    // The object's position selects the window; its size plays no part.
    const INT_S16 window = get_window_id_from_pos(x, y);
    add_update_region(0, 0, (INT_S16)(get_window_width(window) - 1),
                      (INT_S16)(get_window_height(window) - 1));
}

INT_U8 WM_SCREEN_OBJECT::is_update_region_valid()
{
    // False outside a flush, when the index is -1, so is_in_redraw_area also answers no then.
    return update_regions_index >= 0 && update_regions_index < UPDATE_REGIONS_MAX &&
           entry_valid(update_regions[update_regions_index]);
}

INT_U8 WM_SCREEN_OBJECT::is_in_redraw_area()
{
    if (!is_update_region_valid())
        return 0;
    const WM_UPDATE_REGION& e = update_regions[update_regions_index];
    // Both rectangles include their last pixel: for a region spanning x 10 to 20, an object at x =
    // 20 overlaps and one at x = 21 does not.
    return x <= e.x2 && x + width - 1 >= e.x1 && y <= e.y2 && y + height - 1 >= e.y1;
}

// ---- Flushing ----------------------------------------------------------------------------------

void WM_SCREEN_OBJECT::check_for_redraw()
{
    // Returning on an invisible object also skips its whole subtree, so children need not be
    // hidden one by one.
    if (update_regions_index == -1 || !is_update_region_valid() || !visible || surface == nullptr)
        return;
    // Children come back through this function. Only the first call of a tree sets the clip and
    // later restores it, the nested ones find the flag set and leave it alone.
    const bool outermost = !redraw_clip_on;
    WM_CLIP saved = {-1, -1, -1, -1};
    if (outermost)
    {
        const WM_UPDATE_REGION& e = update_regions[update_regions_index];
        saved = wm_save_clip(*surface);
        surface->add_rect_to_active_area(e.x1, e.y1, e.x2, e.y2);
        redraw_clip_on = true;
    }

    // A miss skips only this object's own drawing. Its children are still visited, since they may
    // lie outside its rectangle.
    if (is_in_redraw_area() && width > 0 && height > 0)
    {
        draw_object();
        drawn = 1;
        draw_requested = 0;
    }
    // A request still set here belongs to an object that missed the region or has no size. It is
    // settled too, and the object counts as drawn, which add_object relies on when it decides
    // whether to mark new children.
    if (draw_requested)
    {
        draw_requested = 0;
        drawn = 1;
    }
    // Children placed in the modal list are drawn with the modal objects instead.
    wm_walk(children, true, [](WM_SCREEN_OBJECT* child) {
        if (!wm_find_node(modal_screen_objects, child))
            child->check_for_redraw();
        return true;
    });

    if (outermost)
    {
        wm_restore_clip(*surface, saved);
        redraw_clip_on = false;
    }
}

void WM_MANAGER::check_for_redraw()
{
    // A zero size stands for the size of window 0. It is resolved before the clip below is
    // computed from it, and the result is stored.
    if (width == 0)
        width = get_window_width(0);
    if (height == 0)
        height = get_window_height(0);
    if (surface == nullptr)
        return;
    // An area never draws outside its own rectangle.
    const WM_CLIP saved = wm_save_clip(*surface);
    // The area's clip has to be in place before the base call, which saves the current clip, adds
    // the region to it and later returns to it.
    surface->add_rect_to_active_area(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1));
    WM_SCREEN_OBJECT::check_for_redraw();
    wm_restore_clip(*surface, saved);
}

void WM_SCREEN_OBJECT::check_modal_redraw()
{
    if (update_regions_index == -1 || !is_update_region_valid())
        return;
    // Oldest first, so that later modal objects cover earlier ones.
    const INT_S16 own_area = area;
    wm_walk(modal_screen_objects, true, [own_area](WM_SCREEN_OBJECT* modal) {
        // An object still carrying a plain area index gets the modal code -2 - index: area 0
        // becomes -2, area 3 becomes -5. set_area passes it down to its children.
        if (modal->area >= 0)
            modal->set_area((INT_S16)(-2 - own_area));
        modal->check_for_redraw();
        return true;
    });
}

void WM_PAGE_MANAGER::check_for_draw()
{
    IMAGE* surface = WM_SCREEN_OBJECT::surface;
    const INT_S16 whole = WM_DIALOG::window_to_redraw_whole();
    // A dialog can ask for its window to be redrawn whole. One full rectangle then replaces the
    // recorded ones, but only if something was recorded at all.
    if (whole >= 0 && WM_SCREEN_OBJECT::update_regions_sz > 0)
    {
        WM_SCREEN_OBJECT::update_regions[0] = {0, 0, (INT_S16)(get_window_width(whole) - 1),
                                               (INT_S16)(get_window_height(whole) - 1)};
        WM_SCREEN_OBJECT::update_regions_sz = 1;
    }
    // From here until the reset at the end, new marks are refused, even when there is no surface
    // to draw on.
    WM_SCREEN_OBJECT::update_regions_index = 0;
    for (INT_S16 i = 0; surface && i < WM_SCREEN_OBJECT::update_regions_sz; ++i)
    {
        // Set before the validity test, which reads the entry through this index.
        WM_SCREEN_OBJECT::update_regions_index = i;
        if (!WM_SCREEN_OBJECT::is_update_region_valid())
            continue;
        const WM_UPDATE_REGION& e = WM_SCREEN_OBJECT::update_regions[i];
        // Each region is a complete repaint within its own clip, in the order backgrounds, areas,
        // modal objects. A window of zero width has no background painted.
        surface->set_active_area(e.x1, e.y1, e.x2, e.y2);
        for (INT_S16 window = 0; window < WINDOW_COUNT; ++window)
            if (get_window_width(window) != 0)
                backgrounds[window].put(0, 0, surface, IMAGE_COPY_SOLID);
        for (INT_S16 a = 0; a < area_count; ++a)
            areas[a].manager.check_for_redraw();
        if (area_count > 0)
            areas[0].manager.check_modal_redraw();
        // Opens the clip to the full surface again, so that later drawing is not confined to the
        // last region.
        surface->set_active_area(0, 0, (INT_S16)(surface->width - 1),
                                 (INT_S16)(surface->height - 1));
    }
    // Recording resumes with an empty table. Without a surface the pending regions are discarded
    // rather than kept.
    WM_SCREEN_OBJECT::update_regions_index = -1;
    WM_SCREEN_OBJECT::update_regions_sz = 0;
}

// ---- Immediate drawing -------------------------------------------------------------------------

void WM_SCREEN_OBJECT::force_draw_object(WM_SCREEN_OBJECT* obj)
{
    if (obj == nullptr)
        return;
    // The whole stack under and over the object's rectangle is repainted, not just the object, so
    // blending and overlapping objects come out right. The object itself is passed along for the
    // case where its area is -1.
    draw_rectangle_now(obj->x, obj->y, (INT_S16)(obj->x + obj->width - 1),
                       (INT_S16)(obj->y + obj->height - 1), get_window_id_from_pos(obj->x, obj->y),
                       obj);
}

void WM_SCREEN_OBJECT::force_screen_redraw(INT_S16 window)
{
    // No object is passed, so only the areas and the modal list are drawn over the background.
    draw_rectangle_now(0, 0, (INT_S16)(get_window_width(window) - 1),
                       (INT_S16)(get_window_height(window) - 1), window, nullptr);
}

// ---- Arrows ------------------------------------------------------------------------------------

void WM_SCREEN_OBJECT::draw_arrow(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                                  SCROBJ_ARROW_TYPE type, INT_S16 x_margin, INT_S16 y_margin)
{
    if (surface == nullptr)
        return;
    // A margin of -1 means a third of the box: x from 10 to 39 is 30 pixels wide and gives 10.
    if (x_margin == -1)
        x_margin = (INT_S16)((x2 - x1 + 1) / 3);
    if (y_margin == -1)
        y_margin = (INT_S16)((y2 - y1 + 1) / 3);

    IMAGE* picture = nullptr;
    switch (type)
    {
    case SCROBJ_ARROW_UP: picture = &up_arrow_image; break;
    case SCROBJ_ARROW_DOWN: picture = &down_arrow_image; break;
    case SCROBJ_ARROW_LEFT: picture = &left_arrow_image; break;
    case SCROBJ_ARROW_RIGHT: picture = &right_arrow_image; break;
    default: return;
    }
    // A picture with a width replaces the drawn arrow and is centred in the box. With x from 10 to
    // 39 and a picture 9 wide, it lands at 10 + (29 - 9) / 2 = 20. The margins and the colour are
    // not used then.
    if (picture->width != 0)
    {
        picture->put((INT_S16)(x1 + (x2 - x1 - picture->width) / 2),
                     (INT_S16)(y1 + (y2 - y1 - picture->height) / 2), surface, IMAGE_COPY_BLEND);
        return;
    }
    // An unset colour draws nothing rather than tripping the line drawer's check.
    if (!colour.is_visible())
        return;

    // The tip sits on the middle of the box: x from 10 to 39 gives 10 + 15 = 25.
    const int cx = x1 + (x2 - x1 + 1) / 2, cy = y1 + (y2 - y1 + 1) / 2;
    auto line = [&](int ax, int ay, int bx, int by) {
        surface->draw_line((INT_S16)ax, (INT_S16)ay, (INT_S16)bx, (INT_S16)by, colour, 1, 1);
    };
    // Each arrow is a fan of lines from the tip to every pixel along the opposite edge, which
    // fills the triangle. With x from 10 to 39 and a margin of 10, the edge runs from 20 to 29,
    // ten lines. Margins that leave no edge draw nothing.
    switch (type)
    {
    case SCROBJ_ARROW_UP:
        for (int i = x1 + x_margin; i <= x2 - x_margin; ++i)
            line(i, y2 - y_margin, cx, y1 + y_margin);
        break;
    case SCROBJ_ARROW_DOWN:
        for (int i = x1 + x_margin; i <= x2 - x_margin; ++i)
            line(cx, y2 - y_margin, i, y1 + y_margin);
        break;
    case SCROBJ_ARROW_LEFT:
        for (int j = y1 + y_margin; j <= y2 - y_margin; ++j)
            line(x1 + x_margin, cy, x2 - x_margin, j);
        break;
    case SCROBJ_ARROW_RIGHT:
        for (int j = y1 + y_margin; j <= y2 - y_margin; ++j)
            line(x1 + x_margin, j, x2 - x_margin, cy);
        break;
    }
}
