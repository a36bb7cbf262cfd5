// Keyboard focus traversal: a depth-first walk of the area trees in area order (grids cell by
// cell), kept inside the topmost visible modal object while one is open.
#include "wm_internal.h"
#include "wm_page_manager.h"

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

    wm_walk(obj->children, true, [&](WM_SCREEN_OBJECT* child) {
        if (prev && next)
            return false;
        find_focal_objects(child, found, first, last, prev, next);
        return true;
    });

    if (!(obj->object_type & WM_OBJECT_TYPE_GRID))
        return;
    WM_GRID_CELLS* grid = dynamic_cast<WM_GRID_CELLS*>(obj);
    if (grid == nullptr)
        return;
    const INT_S16 rows = grid->get_row_count();
    for (INT_S16 row = 0; row < rows; ++row)
    {
        if (!grid->is_row_visible(row))
            continue;
        const INT_S16 cells = grid->get_row_cell_count(row);
        for (INT_S16 column = 0; column < cells; ++column)
        {
            if (prev && next)
                return;
            if (WM_SCREEN_OBJECT* cell = grid->get_object(column, row))
                find_focal_objects(cell, found, first, last, prev, next);
        }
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
