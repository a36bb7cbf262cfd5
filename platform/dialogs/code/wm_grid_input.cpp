// The grid's scrolling, which rows count as visible, keyboard focus moves between its cells, and
// its per-frame update and monitor passes (wheel, arrow and scrolling keys, row under the pointer).
#include "wm_grid.h"

#include "input.h"
#include "wm_internal.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// Restores WM_GRID::current_grid to null however the pass ends.
struct CURRENT_GRID
{
    explicit CURRENT_GRID(WM_GRID* grid) { WM_GRID::current_grid = grid; }
    ~CURRENT_GRID() { WM_GRID::current_grid = nullptr; }
};

} // namespace

// ---- Public operations -------------------------------------------------------------------------

INT_U8 WM_GRID::is_row_visible(INT_S16 row)
{
    // A hidden grid has no visible rows, so code that relies on this test does nothing until the
    // grid is shown.
    if (!visible || row < 0 || row >= rows_sz)
        return 0;
    const bool header = (grid_style.ssef & ssef_grid_fix_top_row) != 0;
    // A fixed header row is reported as not visible, because it does not scroll with the others.
    // The passes below handle row 0 separately.
    if (header && row == 0)
        return 0;
    const INT_S32 top = row_screen_top(row);
    // A row counts only when it lies wholly between the limits, and both limits are inclusive.
    // With y 100, height 200, gaps of 2 and a header 20 high they are 122 and 297, so a row 20
    // high passes with its top at 278 but not at 279.
    const INT_S32 limit_top = y + grid_style.border_top_gap + (header ? rows[0]->height : 0);
    const INT_S32 limit_bottom = y + height - grid_style.border_bottom_gap - 1;
    return top >= limit_top && top + rows[row]->height - 1 <= limit_bottom;
}

INT_U8 WM_GRID::get_row_y_pos(INT_S16 row, long& top, long& bottom_edge)
{
    // On a bad row the output arguments stay unwritten, so callers must test the result. Nothing
    // here checks whether the row is in view.
    if (row < 0 || row >= rows_sz)
        return 0;
    top = row_screen_top(row);
    // The edge returned is the row's last pixel line, not the first line after it.
    bottom_edge = top + rows[row]->height - 1;
    return 1;
}

void WM_GRID::set_scroll_to_row(INT_S16 row)
{
    if (row < 0 || row >= rows_sz)
        return;
    // A row already wholly in view does not move. Only the cached row range is brought up to date.
    if (visible && is_row_visible(row))
    {
        check_scrolling();
        return;
    }
    const INT_S32 h0 = (grid_style.ssef & ssef_grid_fix_top_row) ? rows[0]->height : 0;
    // The target is an offset from the top of the content that puts the row's bottom edge halfway
    // down the area below the header. With bottom 500, height 240, header 40 and no gaps it is 500
    // - 100 = 400.
    INT_S32 target = rows[row]->bottom -
                     (height - grid_style.border_top_gap - h0 - grid_style.border_bottom_gap) / 2;
    // Rows near either end cannot be centred, so the offset is clamped to the scrollable range.
    const INT_S32 maximum = get_scroll_max();
    if (target < 0)
        target = 0;
    if (target > maximum)
        target = maximum;
    // The scroll value counts from the end of the content: 0 shows the last rows and the maximum
    // shows the first. An offset of 400 with a maximum of 600 is therefore stored as 200.
    set_scroll_value(maximum - target);
    if (visible)
        check_scrolling();
}

// Brings first_visible_row and last_visible_row into line with the scroll value and keeps the
// focus on a row in view. The update and monitor passes end with it, and it returns early while
// neither the value nor the maximum has changed.
void WM_GRID::check_scrolling()
{
    if (rows_sz <= 0)
        return;
    const INT_S32 value = get_scroll_value(), maximum = get_scroll_max();
    if (value == last_scroll_value && maximum == last_scroll_max)
        return;
    INT_S16 focus_column = -1, focus_row = -1;
    // The search covers all rows, because the focused row may be the very one that has just
    // scrolled out of view.
    const INT_U8 has_focus = find_focal_child_object(focus_column, focus_row, 1);
    last_scroll_value = value;
    last_scroll_max = maximum;

    const INT_S32 offset = scroll_offset();
    // The cached index may be left over from a time when the grid had more rows, so it is clamped
    // before it is used to index them.
    if (first_visible_row >= rows_sz)
        first_visible_row = (INT_S16)(rows_sz - 1);
    if (first_visible_row < 0)
        first_visible_row = 0;
    // The search starts from the previous first row, so a small scroll costs only a few steps. The
    // first loop goes back while the row starts below the offset, the second goes on while it ends
    // at or above it. With rows 20 high and no spacing, offset 45 gives row 2, which spans 40 to
    // 60.
    while (first_visible_row > 0 && offset < row_top(first_visible_row))
        --first_visible_row;
    while (first_visible_row < rows_sz - 1 && offset >= rows[first_visible_row]->bottom)
        ++first_visible_row;

    const INT_S32 vis = get_visible_height();
    const INT_S32 first_top = row_top(first_visible_row);
    const INT_S32 top0 = first_top - offset;
    // This index is inclusive and may name a row that is only partly in view, unlike
    // is_row_visible, which wants the whole row. The update, monitor and hit-test loops run up to
    // it.
    last_visible_row = -1;
    for (INT_S16 j = first_visible_row; j < rows_sz; ++j)
        if ((row_top(j) - first_top) + 2 * top0 <= vis)
            last_visible_row = j;

    if (has_focus && !is_row_visible(focus_row))
    {
        // The middle of the range tells which side the focused row left by. With rows 10 to 20 in
        // view the middle is 15: focus on row 22 searches upwards from 21, and focus on row 8
        // searches downwards from 9. The nearest wholly visible row wins.
        const INT_S32 middle = first_visible_row + (last_visible_row - first_visible_row) / 2;
        INT_S16 found = -1;
        if (focus_row > middle)
        {
            for (INT_S16 r = (INT_S16)(focus_row - 1); r >= 0; --r)
                if (is_row_visible(r))
                {
                    found = r;
                    break;
                }
        }
        else
        {
            for (INT_S16 r = (INT_S16)(focus_row + 1); r < rows_sz; ++r)
                if (is_row_visible(r))
                {
                    found = r;
                    break;
                }
        }
        // The focus keeps its column. If no row qualifies, or that column has no cell there, the
        // focus stays where it was.
        if (found >= 0)
            if (WM_SCREEN_OBJECT* o = get_object(focus_column, found))
                o->take_focus();
    }
    if (visible)
        request_draw(0);
}

// Returns how far to scroll as a distance, not as a new position; monitor adds it for the increase
// types and subtracts it for the decrease types. As the scroll value counts from the end, an
// increase moves towards the first row.
INT_S32 WM_GRID::scrollbar_movement_callback(WM_SCROLLBAR* bar, SCROLLBAR_BUTTON_DOWN_TYPE type)
{
    WM_GRID* g = bar ? static_cast<WM_GRID*>(bar->user_data) : nullptr;
    if (g == nullptr || g->rows_sz <= 0)
        return 0;
    // A fixed step other than zero replaces the step worked out from the row heights.
    if ((type == SCROLLBAR_LINE_INCREASE || type == SCROLLBAR_LINE_DECREASE) && g->fixed_line_step)
        return (INT_S32)g->fixed_line_step;
    if ((type == SCROLLBAR_PAGE_INCREASE || type == SCROLLBAR_PAGE_DECREASE) && g->fixed_page_step)
        return (INT_S32)g->fixed_page_step;

    const INT_S32 ys = g->grid_style.y_spacing;
    const INT_S32 vis = g->get_visible_height();
    const INT_S32 offset = g->scroll_offset();
    // Row a is the one at the top of the view, the first whose bottom lies beyond the offset. The
    // last row stands in when none does.
    INT_S16 a = (INT_S16)(g->rows_sz - 1);
    if (g->first_visible_row < g->rows_sz)
        for (INT_S16 i = g->first_visible_row < 0 ? 0 : g->first_visible_row; i < g->rows_sz; ++i)
            if (offset < g->rows[i]->bottom)
            {
                a = i;
                break;
            }
    WM_GRID_ROW** rows = g->rows;
    // This is how many pixels of row a are already scrolled off above the view.
    const INT_S32 into = offset - g->row_top(a);
    switch (type)
    {
    case SCROLLBAR_LINE_INCREASE:
        // A partly hidden top row is first brought fully into view; only then does a step cover
        // the whole previous row. With rows 30 high and a spacing of 2, 12 hidden pixels give a
        // step of 12, and none gives 32.
        if (into != 0)
            return into;
        return a == 0 ? 0 : ys + rows[a - 1]->height;
    // Brings the next row to the top of the view. In the same example, 30 + 2 - 12 gives 20.
    case SCROLLBAR_LINE_DECREASE: return rows[a]->height + ys - into;
    case SCROLLBAR_PAGE_INCREASE:
    {
        // Paging back looks for the earliest row that still fits in a view ending with row a. With
        // rows 20 high, no spacing and a view of 100, row 10 has bottom 220 and the limit is 121,
        // so k is 6 and the step is 80 plus the hidden part. Row 10 then ends the new page.
        const INT_S32 limit = rows[a]->bottom - vis + 1;
        if (a > 0 && rows[a - 1]->bottom >= limit)
        {
            INT_S16 k = (INT_S16)(a - 1);
            while (k > 0 && rows[k - 1]->bottom >= limit)
                --k;
            return into + rows[a]->bottom - rows[k]->bottom;
        }
        return into;
    }
    case SCROLLBAR_PAGE_DECREASE:
    {
        // Paging forward keeps the last whole row as the first of the next page. In the same
        // example the limit is 319, so k is 15, and the step is 300 - 220 = 80, which puts row 14
        // at the top.
        const INT_S32 limit = rows[a]->bottom + vis - 1;
        INT_S16 k = a;
        if (vis > 1)
        {
            k = (INT_S16)(g->rows_sz - 1);
            for (INT_S16 i = (INT_S16)(a + 1); i < g->rows_sz; ++i)
                if (rows[i]->bottom >= limit)
                {
                    k = i;
                    break;
                }
        }
        // Without this test the line below would read the row before row 0.
        if (k == 0)
            return 0;
        // Near the end the difference can be negative, and a negative distance would reverse the
        // scroll, so it becomes 0.
        const INT_S32 step = rows[k - 1]->bottom - rows[a]->bottom - into;
        return step > 0 ? step : 0;
    }
    default: return 0;
    }
}

// Walks from the given cell one step at a time, 0 left, 1 right, 2 up, 3 down, and passes over
// empty and hidden cells, and over unfocusable ones when focusable is set. It does not wrap at the
// edges. The outputs are written even on failure and then hold the last cell reached, so callers
// must test the returned pointer.
WM_SCREEN_OBJECT* WM_GRID::find_next_object(char direction, INT_S16 column, INT_S16 row,
                                            INT_S16* out_column, INT_S16* out_row, INT_U8 focusable)
{
    INT_S16 c = column, r = row;
    WM_SCREEN_OBJECT* found = nullptr;
    for (;;)
    {
        // A break in here leaves only the switch, so the edge cases need the goto to end the loop.
        switch (direction)
        {
        case 0:
            if (c <= 0)
                goto done;
            --c;
            break;
        case 1:
            if (c >= get_row_cell_count(r) - 1)
                goto done;
            ++c;
            break;
        case 2:
            if (r <= 0)
                goto done;
            --r;
            break;
        case 3:
            if (r >= rows_sz - 1)
                goto done;
            ++r;
            break;
        default: goto done;
        }
        WM_SCREEN_OBJECT* o = get_object(c, r);
        if (o && o->visible && (!focusable || o->can_have_focus()))
        {
            found = o;
            break;
        }
    }
done:
    if (out_column)
        *out_column = c;
    if (out_row)
        *out_row = r;
    return found;
}

// Looks for the grid's focal object among its cells by comparing pointers. With all_rows 0 only
// wholly visible rows of a visible grid count. The column and row are written only on success.
INT_U8 WM_GRID::find_focal_child_object(INT_S16& column, INT_S16& row, INT_U8 all_rows)
{
    WM_SCREEN_OBJECT* focal = focal_object;
    if (focal == nullptr || (!all_rows && !visible))
        return 0;
    for (INT_S16 r = 0; r < rows_sz; ++r)
    {
        if (!all_rows && !is_row_visible(r))
            continue;
        for (INT_S16 c = 0; c < get_row_cell_count(r); ++c)
            if (rows[r]->objects[c] == focal)
            {
                column = c;
                row = r;
                return 1;
            }
    }
    return 0;
}

// Picks the one cell that Tab should land on: the focused cell, even if out of view, then the last
// focused one, then the first usable cell in a visible row. Null means that no cell qualifies.
WM_SCREEN_OBJECT* WM_GRID::get_tab_stop()
{
    INT_S16 column, row;
    if (find_focal_child_object(column, row, 1))
        return get_object(column, row);
    // The remembered position comes from monitor, and its cell may have been hidden, made
    // unfocusable or scrolled away since, so each condition is tested afresh.
    WM_SCREEN_OBJECT* last = get_object(last_focus_column, last_focus_row);
    if (last && last->visible && last->can_have_focus() && is_row_visible(last_focus_row))
        return last;
    for (INT_S16 r = 0; r < rows_sz; ++r)
    {
        if (!is_row_visible(r))
            continue;
        for (INT_S16 c = 0; c < get_row_cell_count(r); ++c)
        {
            WM_SCREEN_OBJECT* cell = rows[r]->objects[c];
            if (cell && cell->visible && cell->can_have_focus())
                return cell;
        }
    }
    return nullptr;
}

void WM_GRID::give_child_object_focus(INT_S16 column, INT_S16 row)
{
    WM_SCREEN_OBJECT* target = get_object(column, row);
    if (target == nullptr || !target->can_have_focus())
        return;
    // The reference row is the one whose place on screen the target will take: the focused row if
    // it is in view, otherwise the first visible row. It is found before take_focus moves the
    // focus.
    INT_S16 fc = 0, ref = first_visible_row;
    if (!find_focal_child_object(fc, ref, 0))
        ref = first_visible_row;
    if (ref == 0 && row > 0 && rows_sz > 1)
        ref = 1;
    target->take_focus();
    if (visible && is_row_visible(row))
        return;
    // Scrolls by the difference between the two bottom edges. With the reference at 100 and the
    // target at 180, the value drops by 80 and the target lands where the reference was.
    if (ref >= 0 && ref < rows_sz)
        set_scroll_value(get_scroll_value() - (rows[row]->bottom - rows[ref]->bottom));
}

WM_SCREEN_OBJECT* WM_GRID::find_object_at_pos(INT_S16 px, INT_S16 py)
{
    if (!visible || px < x || px >= x + width || py < y || py >= y + height)
        return nullptr;
    // Each hit replaces the one before, so the order of the calls sets the priority, and the grid
    // itself is the answer when no child is hit.
    WM_SCREEN_OBJECT* result = this;
    auto consider = [&](WM_SCREEN_OBJECT* o) {
        if (o && o->visible)
            if (WM_SCREEN_OBJECT* hit = o->find_object_at_pos(px, py))
                result = hit;
    };
    consider(scrollbar);
    for (INT_S16 r = first_visible_row; r <= last_visible_row && r < rows_sz; ++r)
        for (INT_S16 c = 0; r >= 0 && c < get_row_cell_count(r); ++c)
            consider(rows[r]->objects[c]);
    // The header is tried last so that it wins over rows scrolled beneath it. When row 0 is the
    // first visible row, the loop above has already covered it.
    if (first_visible_row != 0 && (grid_style.ssef & ssef_grid_fix_top_row) && rows_sz > 0)
        for (INT_S16 c = 0; c < get_row_cell_count(0); ++c)
            consider(rows[0]->objects[c]);
    return result;
}

WM_MESG WM_GRID::update(INT_U8 modal_pass)
{
    if (!visible)
        return WM_MESG_NONE;
    CURRENT_GRID current(this);
    // The first message other than WM_MESG_NONE ends the pass over the remaining children, but
    // check_scrolling still runs.
    WM_MESG result = WM_SCREEN_OBJECT::update(modal_pass);
    if (result == WM_MESG_NONE && scrollbar)
        result = scrollbar->update(0);
    const bool header = (grid_style.ssef & ssef_grid_fix_top_row) && rows_sz > 0;
    if (result == WM_MESG_NONE && first_visible_row != 0 && header)
        for (INT_S16 c = 0; c < get_row_cell_count(0) && result == WM_MESG_NONE; ++c)
            if (WM_SCREEN_OBJECT* o = rows[0]->objects[c])
                result = o->update(0);
    for (INT_S16 r = first_visible_row; result == WM_MESG_NONE && r <= last_visible_row; ++r)
        for (INT_S16 c = 0; r >= 0 && c < get_row_cell_count(r) && result == WM_MESG_NONE; ++c)
            if (WM_SCREEN_OBJECT* o = rows[r]->objects[c])
                result = o->update(0);
    // The row range is refreshed only after the loops, so it does not shift while they are walking
    // it.
    check_scrolling();
    return result;
}

WM_MESG WM_GRID::monitor()
{
    if (!visible)
    {
        over_row = -1;
        return WM_MESG_NONE;
    }
    CURRENT_GRID current(this);
    const INT_S16 mx = MOUSE::x, my = MOUSE::y;
    WM_MESG result = WM_SCREEN_OBJECT::monitor();

    if (is_in_it(mx, my))
    {
        // The wheel belongs to the scrollbar if there is one, otherwise to the grid. Clearing the
        // count when the owner changes keeps turns made over another object from scrolling this
        // one.
        WM_SCREEN_OBJECT* wanted = scrollbar ? (WM_SCREEN_OBJECT*)scrollbar : this;
        if (mouse_wheel_focus != wanted)
        {
            mouse_wheel_focus = wanted;
            MOUSE::wheel_pos = 0;
        }
    }
    if (scrollbar == nullptr && mouse_wheel_focus == this && MOUSE::wheel_pos != 0)
    {
        // One wheel unit moves by the factor times half a row: factor 2 with rows 30 high gives
        // 30. A factor of 0 means one pixel per unit.
        INT_S32 step =
            mouse_wheel_half_line_factor == 0.0f
                ? 1
                : (INT_S32)(mouse_wheel_half_line_factor * (FLOAT_32)(current_row_height / 2));
        set_scroll_value(get_scroll_value() + step * MOUSE::wheel_pos);
        MOUSE::wheel_pos = 0;
    }

    if (keyboard_navigation && result == WM_MESG_NONE)
    {
        // The key is only looked at here. It is taken with get_code once it is used, so other keys
        // stay available to the rest of the program.
        const INT_S32 key = KEYBOARD::code;
        bool handled = false;
        if (key == KEY_LEFT || key == KEY_RIGHT || key == KEY_DOWN || key == KEY_UP)
        {
            INT_S16 fc, fr;
            // Arrows move the focus only when the focused cell is in a visible row; otherwise they
            // fall through to scrolling. Once they are handled here they do not scroll as well,
            // even at the edge of the grid.
            if (find_focal_child_object(fc, fr, 0))
            {
                KEYBOARD::get_code();
                handled = true;
                const char direction = key == KEY_LEFT    ? 0
                                       : key == KEY_RIGHT ? 1
                                       : key == KEY_DOWN  ? 3
                                                          : 2;
                INT_S16 nc, nr;
                if (WM_SCREEN_OBJECT* o = find_next_object(direction, fc, fr, &nc, &nr, 1))
                {
                    o->take_focus();
                    // Scrolls by the distance between the two rows, so the newly focused row
                    // appears where the old one was.
                    if (!is_row_visible(nr))
                        set_scroll_value(get_scroll_value() +
                                         (rows[fr]->bottom - rows[nr]->bottom));
                }
            }
        }
        // Scrolling keys work only while the scrollbar owns the wheel, which it gains when the
        // pointer is over the grid.
        if (!handled && scrollbar && mouse_wheel_focus == scrollbar)
        {
            const bool command = KEYBOARD::command_down();
            bool used = true;
            switch (key)
            {
            // Home goes to the maximum and End to 0, because the value counts from the end of the
            // content.
            case KEY_HOME: set_scroll_value(get_scroll_max()); break;
            case KEY_END: set_scroll_value(0); break;
            case KEY_PAGE_UP:
                set_scroll_value(get_scroll_value() +
                                 scrollbar_movement_callback(scrollbar, SCROLLBAR_PAGE_INCREASE));
                break;
            case KEY_PAGE_DOWN:
                set_scroll_value(get_scroll_value() -
                                 scrollbar_movement_callback(scrollbar, SCROLLBAR_PAGE_DECREASE));
                break;
            case KEY_DOWN:
                set_scroll_value(
                    get_scroll_value() -
                    scrollbar_movement_callback(scrollbar, command ? SCROLLBAR_PAGE_DECREASE
                                                                   : SCROLLBAR_LINE_DECREASE));
                break;
            case KEY_UP:
                set_scroll_value(
                    get_scroll_value() +
                    scrollbar_movement_callback(scrollbar, command ? SCROLLBAR_PAGE_INCREASE
                                                                   : SCROLLBAR_LINE_INCREASE));
                break;
            default: used = false;
            }
            if (used)
            {
                KEYBOARD::get_code();
                request_draw(0);
            }
        }
    }

    // The position is kept after the focus leaves the grid, so that get_tab_stop can return to it.
    if (one_tab_stop)
    {
        INT_S16 column, row;
        if (find_focal_child_object(column, row, 1))
        {
            last_focus_column = column;
            last_focus_row = row;
        }
    }

    INT_S16 over = -1;
    const bool header = (grid_style.ssef & ssef_grid_fix_top_row) && rows_sz > 0;
    if (result == WM_MESG_NONE && scrollbar)
        result = scrollbar->monitor();
    if (result == WM_MESG_NONE && first_visible_row != 0 && header)
    {
        for (INT_S16 c = 0; c < get_row_cell_count(0) && result == WM_MESG_NONE; ++c)
            if (WM_SCREEN_OBJECT* o = rows[0]->objects[c])
                result = o->monitor();
        if (rows[0]->is_in_drawn_row(mx, my))
            over = 0;
    }
    // This is the last pixel line inside the border. A cell whose middle reaches it gets no input,
    // unless the cell is taller than the view and might otherwise be out of reach: with the line
    // at 297, a cell 20 high is skipped at y 287 but monitored at 286.
    const INT_S32 content_last = y + height - grid_style.border_bottom_gap - 1;
    const INT_S32 vis = get_visible_height();
    for (INT_S16 r = first_visible_row; result == WM_MESG_NONE && r <= last_visible_row; ++r)
    {
        if (r < 0 || r >= rows_sz)
            break;
        for (INT_S16 c = 0; c < get_row_cell_count(r) && result == WM_MESG_NONE; ++c)
        {
            WM_SCREEN_OBJECT* o = rows[r]->objects[c];
            if (o == nullptr || !o->visible)
                continue;
            // An object cut off in its lower half is not monitored.
            if (o->y + o->height / 2 >= content_last && o->height <= vis)
                continue;
            result = o->monitor();
        }
        // The index is tested again in case the cells' own monitor calls have shortened the grid.
        if (r < rows_sz && rows[r]->is_in_drawn_row(mx, my))
            over = r;
    }
    // over_row follows the pointer only when there is a highlight to draw, so a grid without one
    // is not redrawn for pointer moves.
    if (over != over_row &&
        (over_image.are_images_valid() || grid_style.mouse_over_colour.is_visible()))
    {
        over_row = over;
        request_draw(0);
    }
    check_scrolling();
    return result;
}
