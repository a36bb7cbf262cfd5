// Keyboard focus traversal: a depth-first walk of the area trees in area order (grids cell by
// cell, a list as one stop), kept inside the topmost visible modal object while one is open; and
// the object that takes the focus when a box opens.
#include "wm_internal.h"
#include "wm_page_manager.h"

#include <vector>

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// The objects under obj that the focus walk visits next, in Tab order: its children, then a
// grid's cells row by row (rows it does not show are passed over), or a list's one stop.
std::vector<WM_SCREEN_OBJECT*> focus_order(WM_SCREEN_OBJECT* obj)
{
    std::vector<WM_SCREEN_OBJECT*> order;
    wm_walk(obj->children, true, [&](WM_SCREEN_OBJECT* child) {
        order.push_back(child);
        return true;
    });
    if (!(obj->object_type & WM_OBJECT_TYPE_GRID))
        return order;
    WM_GRID_CELLS* grid = dynamic_cast<WM_GRID_CELLS*>(obj);
    if (grid == nullptr)
        return order;
    if (grid->is_one_tab_stop())
    {
        if (WM_SCREEN_OBJECT* stop = grid->get_tab_stop())
            order.push_back(stop);
        return order;
    }
    const INT_S16 rows = grid->get_row_count();
    for (INT_S16 row = 0; row < rows; ++row)
    {
        if (!grid->is_row_visible(row))
            continue;
        const INT_S16 cells = grid->get_row_cell_count(row);
        for (INT_S16 column = 0; column < cells; ++column)
            if (WM_SCREEN_OBJECT* cell = grid->get_object(column, row))
                order.push_back(cell);
    }
    return order;
}

// The first visible object under obj, in Tab order, that takes the focus first and can take it.
WM_SCREEN_OBJECT* find_default_object(WM_SCREEN_OBJECT* obj)
{
    if (obj == nullptr || !obj->visible)
        return nullptr;
    if (obj->takes_focus_first() && obj->can_have_focus())
        return obj;
    for (WM_SCREEN_OBJECT* child : focus_order(obj))
        if (WM_SCREEN_OBJECT* found = find_default_object(child))
            return found;
    return nullptr;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

void WM_PAGE_MANAGER::find_focal_objects(WM_SCREEN_OBJECT* obj, INT_U8& found,
                                         WM_SCREEN_OBJECT*& first, WM_SCREEN_OBJECT*& last,
                                         WM_SCREEN_OBJECT*& prev, WM_SCREEN_OBJECT*& next)
{
    if (obj == nullptr)
        return;
    // Hidden objects and everything below them are never chosen.
    if (!obj->visible)
    {
        if (obj == WM_SCREEN_OBJECT::focal_object)
            found = 1;
        return;
    }
    if (prev && next)
        return;

    const bool focusable = obj->can_have_focus() && obj->visible;
    if (focusable)
    {
        if (first == nullptr)
            first = obj;
        last = obj;
    }
    if (obj == WM_SCREEN_OBJECT::focal_object)
        found = 1;
    else if (focusable && next == nullptr)
    {
        if (found || WM_SCREEN_OBJECT::focal_object == nullptr)
            next = obj;
        else
            prev = obj;
    }

    for (WM_SCREEN_OBJECT* child : focus_order(obj))
    {
        if (prev && next)
            return;
        find_focal_objects(child, found, first, last, prev, next);
    }
}

void WM_PAGE_MANAGER::walk_window(INT_U8& found, WM_SCREEN_OBJECT*& first, WM_SCREEN_OBJECT*& last,
                                  WM_SCREEN_OBJECT*& prev, WM_SCREEN_OBJECT*& next)
{
    if (WM_SCREEN_OBJECT* modal = WM_SCREEN_OBJECT::get_active_modal_object(0))
    {
        find_focal_objects(modal, found, first, last, prev, next);
        return;
    }
    for (INT_S16 i = 0; i < area_count; ++i)
        find_focal_objects(&areas[i].manager, found, first, last, prev, next);
}

INT_U8 WM_PAGE_MANAGER::give_focus_to_next_object()
{
    INT_U8 found = 0;
    WM_SCREEN_OBJECT *first = nullptr, *last = nullptr, *prev = nullptr, *next = nullptr;
    walk_window(found, first, last, prev, next);
    WM_SCREEN_OBJECT* choice = next ? next : first;
    if (choice == nullptr)
        return 0;
    choice->take_focus();
    return 1;
}

INT_U8 WM_PAGE_MANAGER::give_focus_to_prev_object()
{
    INT_U8 found = 0;
    WM_SCREEN_OBJECT *first = nullptr, *last = nullptr, *prev = nullptr, *next = nullptr;
    walk_window(found, first, last, prev, next);
    WM_SCREEN_OBJECT* choice = prev ? prev : last;
    if (choice == nullptr)
        return 0;
    choice->take_focus();
    return 1;
}

INT_U8 WM_PAGE_MANAGER::give_focus_to_default_object()
{
    WM_SCREEN_OBJECT* choice = nullptr;
    if (WM_SCREEN_OBJECT* modal = WM_SCREEN_OBJECT::get_active_modal_object(0))
        choice = find_default_object(modal);
    else
        for (INT_S16 i = 0; i < area_count && choice == nullptr; ++i)
            choice = find_default_object(&areas[i].manager);
    if (choice == nullptr)
        return give_focus_to_next_object();
    choice->take_focus();
    return 1;
}

INT_U8 WM_PAGE_MANAGER::give_focus_to_next_area()
{
    if (WM_SCREEN_OBJECT::get_active_modal_object_count() > 0 || area_count < 1)
        return 0;
    WM_SCREEN_OBJECT* focal = WM_SCREEN_OBJECT::focal_object;
    INT_S32 start = focal && focal->area >= 0 ? focal->area : 0;
    start %= area_count;
    for (INT_S32 i = 0; i < area_count; ++i)
    {
        WM_MANAGER& container = areas[(start + i) % area_count].manager;
        if (!container.visible)
            continue;
        INT_U8 found = 0;
        WM_SCREEN_OBJECT *first = nullptr, *last = nullptr, *prev = nullptr, *next = nullptr;
        find_focal_objects(&container, found, first, last, prev, next);
        if (first == nullptr)
            return 0;
        first->take_focus();
        return 1;
    }
    return 0;
}

INT_U8 WM_PAGE_MANAGER::give_focus_to_prev_area()
{
    if (WM_SCREEN_OBJECT::get_active_modal_object_count() > 0 || area_count < 1)
        return 0;
    WM_SCREEN_OBJECT* focal = WM_SCREEN_OBJECT::focal_object;
    INT_S32 start = focal ? (focal->area >= 0 ? focal->area : 0) : 1;
    // With no focal object the search starts one area up, which must still be an area.
    start %= area_count;
    for (INT_S32 i = 0; i < area_count; ++i)
    {
        WM_MANAGER& container = areas[(start - i + area_count) % area_count].manager;
        if (!container.visible)
            continue;
        INT_U8 found = 0;
        WM_SCREEN_OBJECT *first = nullptr, *last = nullptr, *prev = nullptr, *next = nullptr;
        find_focal_objects(&container, found, first, last, prev, next);
        if (first == nullptr)
            return 0;
        first->take_focus();
        return 1;
    }
    return 0;
}
