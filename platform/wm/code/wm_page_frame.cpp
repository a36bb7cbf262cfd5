// One frame of the window system: focus keys, the update and monitor passes over the areas and
// the modal objects, the page monitors, the WM_MESG actions, rebuilds after a resize, focus
// upkeep, the redraw flush, presentation and the pointer shape.
#include <ctime>

#include "input.h"
#include "os_services.h"
#include "window.h"
#include "wm_internal.h"
#include "wm_page_manager.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

void show_busy_pointer()
{
    if (WM_PAGE_MANAGER::monitor_mouse_cursor &&
        WM_PAGE_MANAGER::busy_mouse_cursor_on_page_change && MOUSE::current_cursor != 6)
    {
        MOUSE::current_cursor = 6;
        MOUSE::set_mouse_cursor(6, 0);
    }
}

// A pointer injected by a widget stands in for the real one during one frame; the real one is
// put back at the frame's end.
class INJECTED_POINTER
{
public:
    INJECTED_POINTER(INT_S16 x, INT_S16 y, INT_U8 button)
        : active(x != -1 && y != -1), real_x(MOUSE::x), real_y(MOUSE::y),
          real_left((MOUSE::buttons & 1) ? 1 : 0)
    {
        if (active)
            place(x, y, button);
    }
    void restore()
    {
        if (active)
            place(real_x, real_y, real_left);
    }

private:
    const bool active;
    const INT_S16 real_x, real_y;
    const INT_U8 real_left;

    static void place(INT_S16 x, INT_S16 y, INT_U8 left)
    {
        MOUSE::last_event_time = (INT_S32)std::time(nullptr);
        MOUSE::x = x;
        MOUSE::y = y;
        MOUSE::process_mouse_button(1, left);
    }
};

} // namespace

// ---- Private helpers ---------------------------------------------------------------------------

void WM_PAGE_MANAGER::rebuild_area(WM_AREA& a, INT_U8 modals)
{
    WM_SCREEN_INFO& page = a.history[a.current];
    if (page.objects_deleting)
        page.objects_deleting();
    a.manager.clear_objects(modals, 1, 1);
    if (page.setup)
        page.setup(*this);
    give_focus_if_none();
}

void WM_PAGE_MANAGER::close_modal_dialogs(INT_U8 skip_effects)
{
    // Top down. A dialog that cannot close itself with its effect is taken out and deleted now.
    wm_walk(WM_SCREEN_OBJECT::modal_screen_objects, false, [&](WM_SCREEN_OBJECT* modal) {
        if (!(modal->object_type & WM_OBJECT_TYPE_DIALOG))
            return true;
        if (WM_DIALOG_CLOSING* dialog = dynamic_cast<WM_DIALOG_CLOSING*>(modal))
            dialog->close_from_page_manager(skip_effects);
        else if (area_count > 0)
        {
            modal->hide(0, 0);
            areas[0].manager.remove_modal_object(modal, 1, 0);
        }
        return true;
    });
}

void WM_PAGE_MANAGER::do_action(WM_MESG result, INT_S32 r)
{
    WM_AREA& responding = areas[r];
    if (result >= WM_MESG_GO_TO_PAGE && result <= WM_MESG_SLIDE_PUSH_DOWN)
    {
        show_busy_pointer();
        WM_SCREEN_OBJECT::focal_object_monitored = 1;
        switch (result)
        {
        case WM_MESG_GO_TO_PAGE: go_to_page(r); break;
        case WM_MESG_MIX_TO_PAGE: mix_to_page(r); break;
        case WM_MESG_FADE_IN_PAGE: fade_in_page(r); break;
        case WM_MESG_GREYFADE_IN_PAGE: greyfade_in_page(r); break;
        case WM_MESG_FADE_OUT_IN_PAGE: fade_out_in_page(r); break;
        case WM_MESG_GREYFADE_OUT_IN_PAGE: greyfade_out_in_page(r); break;
        case WM_MESG_FADE_OUT_PAGE:
            fade_out_page();
            go_to_page(r);
            break;
        case WM_MESG_GREYFADE_OUT_PAGE:
            greyfade_out_page();
            go_to_page(r);
            break;
        default:
            slide_page(r, (INT_U8)((result - WM_MESG_SLIDE_OVER_RANDOM) % 5),
                       (INT_U8)((result - WM_MESG_SLIDE_OVER_RANDOM) / 5));
            break;
        }
        return;
    }
    switch (result)
    {
    case WM_MESG_CLOSE_MODAL_DIALOGS: close_modal_dialogs(0); break;
    case WM_MESG_CLEAR_MODALS: areas[0].manager.clear_objects(1, 0, 0); break;
    case WM_MESG_REBUILD_PAGE:
    case WM_MESG_REBUILD_PAGE_CLEAR_MODALS:
    case WM_MESG_CLOSE_REBUILD_PAGE:
    case WM_MESG_REBUILD_PAGE_CLOSE_DIALOGS:
        show_busy_pointer();
        make_current(r);
        {
            WM_SCREEN_INFO& page = responding.history[responding.current];
            if (page.objects_deleting)
                page.objects_deleting();
            responding.manager.clear_objects(result != WM_MESG_REBUILD_PAGE, 1, 1);
            if (result == WM_MESG_REBUILD_PAGE_CLOSE_DIALOGS)
                close_modal_dialogs(0);
            if (page.setup)
                page.setup(*this);
            give_focus_if_none();
        }
        break;
    case WM_MESG_REBUILD_ALL_PAGES:
    case WM_MESG_REBUILD_ALL_CLEAR_MODALS:
    case WM_MESG_CLOSE_REBUILD_ALL:
    case WM_MESG_REBUILD_ALL_CLOSE_DIALOGS:
        show_busy_pointer();
        for (INT_S32 j = 0; j < area_count; ++j)
        {
            const INT_S32 index = (r + j) % area_count;
            make_current(index);
            WM_AREA& a = areas[index];
            if (a.manager.visible)
                rebuild_area(a, j == 0 && result != WM_MESG_REBUILD_ALL_PAGES);
        }
        if (result == WM_MESG_REBUILD_ALL_CLOSE_DIALOGS)
            close_modal_dialogs(0);
        break;
    default: break;
    }
}

// The focus mark follows the device last used, as desktop toolkits do: a new key shows it, a
// pointer press hides it. A key nobody takes stays waiting, so only a change counts as new.
void WM_PAGE_MANAGER::follow_input_device()
{
    const INT_S32 pressed = MOUSE::buttons & ~pointer_buttons_seen;
    const bool new_key = KEYBOARD::code != -1 && KEYBOARD::code != key_code_seen;
    pointer_buttons_seen = MOUSE::buttons;
    key_code_seen = KEYBOARD::code;
    if (pressed)
        WM_SCREEN_OBJECT::show_focus_mark(0);
    else if (new_key)
        WM_SCREEN_OBJECT::show_focus_mark(1);
}

// ---- The frame ---------------------------------------------------------------------------------

WM_MESG WM_PAGE_MANAGER::monitor(INT_U8 blit)
{
    if (areas == nullptr || area_count < 1)
        return WM_MESG_NONE;
    bool pages_may_run = monitor_delay_ms == 0;

    if (known_window_width == 0 || known_window_height == 0)
    {
        known_window_width = get_window_width(0);
        known_window_height = get_window_height(0);
    }
    cursor = monitor_mouse_cursor ? 0 : 255;
    WM_SCREEN_OBJECT::focal_object_monitored = 0;
    INJECTED_POINTER pointer(injected_x, injected_y, injected_button);

    follow_input_device();
    take_tab_key();
    if (monitor_delay_ms != 0 && page_monitor_delay_passed())
        pages_may_run = true;

    bool changed = false;
    WM_MESG result = update_areas(changed);
    // Any answer of the modal pass (1: a dialog still opening or closing) stands for this frame:
    // nothing is monitored that could overwrite it.
    INT_S32 responding = 0;
    if (!changed && result == WM_MESG_NONE && WM_SCREEN_OBJECT::get_active_modal_object_count() > 0)
    {
        result = monitor_modal_area(pages_may_run, responding);
        changed = true;
    }
    if (!changed && result == WM_MESG_NONE)
        result = monitor_areas(pages_may_run, responding);

    make_current(responding);
    do_action(result, responding);
    // The rebuilds and the clearing of the modal objects are finished with here.
    if ((result >= WM_MESG_REBUILD_PAGE && result <= WM_MESG_CLEAR_MODALS) ||
        (result >= WM_MESG_CLOSE_REBUILD_PAGE && result <= WM_MESG_REBUILD_ALL_CLOSE_DIALOGS))
        result = WM_MESG_NONE;

    rebuild_after_resize();
    if (result != WM_MESG_HANDLED && !WM_SCREEN_OBJECT::focal_object_monitored)
        keep_focus();
    check_for_draw();
    if (blit)
        blit_to_window(-1);
    pointer.restore();
    show_pointer_shape();
    return result;
}

// ---- The frame's steps -------------------------------------------------------------------------

// Tab walks the focus through the objects, Shift+Tab back; with Control, through the areas.
void WM_PAGE_MANAGER::take_tab_key()
{
    if (KEYBOARD::code != KEY_TAB)
        return;
    KEYBOARD::get_code();
    if (KEYBOARD::shift_down())
        KEYBOARD::command_down() ? give_focus_to_prev_area() : give_focus_to_prev_object();
    else
        KEYBOARD::command_down() ? give_focus_to_next_area() : give_focus_to_next_object();
}

// Whether monitor_delay_ms has passed since the pages' monitors last ran (they run now).
bool WM_PAGE_MANAGER::page_monitor_delay_passed()
{
    const INT_U32 now = get_ms_count();
    if (now - last_page_monitor_ms < (INT_U32)monitor_delay_ms)
        return false;
    last_page_monitor_ms = now;
    return true;
}

// The update pass, top area first: a waiting first page starts, a requested rebuild runs, and
// each area's objects update until one answers; then the modal objects' update. changed says
// whether a page started, an area was rebuilt or an area answered.
WM_MESG WM_PAGE_MANAGER::update_areas(bool& changed)
{
    WM_MESG result = WM_MESG_NONE;
    for (INT_S16 i = (INT_S16)(area_count - 1); i >= 0; --i)
    {
        make_current(i);
        WM_AREA& a = areas[i];
        if (a.history[a.current].setup == nullptr && a.next_page.setup)
        {
            result = fade_first_page ? WM_MESG_FADE_IN_PAGE : WM_MESG_GO_TO_PAGE;
            a.manager.request_draw(0);
            changed = true;
        }
        if (a.rebuild_requested && a.manager.visible)
        {
            a.rebuild_requested = 0;
            rebuild_area(a, 0);
            changed = true;
        }
        if (result == WM_MESG_NONE)
        {
            const WM_MESG r = a.manager.update(0);
            check_for_draw();
            if (r != WM_MESG_NONE && r != WM_MESG_HANDLED)
            {
                result = r;
                changed = true;
            }
        }
    }
    if (result == WM_MESG_NONE)
        result = areas[0].manager.update(1);
    return result;
}

// The monitor pass while a modal object is active: only the area it belongs to runs, its page's
// monitor first, then its objects.
WM_MESG WM_PAGE_MANAGER::monitor_modal_area(bool pages_may_run, INT_S32& responding)
{
    WM_MESG result = WM_MESG_NONE;
    INT_S32 modal_area = WM_SCREEN_OBJECT::get_active_modal_object_area();
    if (modal_area <= -2)
        modal_area = -modal_area - 2;
    if (modal_area >= 0 && modal_area < area_count)
    {
        make_current(modal_area);
        responding = modal_area;
        WM_AREA& a = areas[modal_area];
        if (pages_may_run && a.history[a.current].monitor)
            result = a.history[a.current].monitor();
        if (result == WM_MESG_NONE)
            result = a.manager.monitor();
    }
    return result;
}

// The monitor pass, top area first, until one answers: each visible area's page monitor, then
// the area's objects. responding receives the area that answered (or the last one run).
WM_MESG WM_PAGE_MANAGER::monitor_areas(bool pages_may_run, INT_S32& responding)
{
    WM_MESG result = WM_MESG_NONE;
    for (INT_S16 i = (INT_S16)(area_count - 1); i >= 0 && result == WM_MESG_NONE; --i)
    {
        make_current(i);
        WM_AREA& a = areas[i];
        if (a.manager.visible && pages_may_run && a.history[a.current].monitor)
        {
            result = a.history[a.current].monitor();
            if (result != WM_MESG_NONE)
            {
                responding = i;
                break;
            }
        }
        result = a.manager.monitor();
        responding = i;
    }
    return result;
}

// A window whose size changed (when the manager watches for it) is redrawn whole and every area
// rebuilt.
void WM_PAGE_MANAGER::rebuild_after_resize()
{
    if (!check_screen_resize ||
        (get_window_width(0) == known_window_width && get_window_height(0) == known_window_height))
        return;
    known_window_width = get_window_width(0);
    known_window_height = get_window_height(0);
    areas[0].manager.mark_entire_redraw_area();
    for (INT_S16 i = (INT_S16)(area_count - 1); i >= 0; --i)
    {
        make_current(i);
        areas[i].rebuild_requested = 0;
        rebuild_area(areas[i], 0);
    }
}

// A focus lost (its object gone, hidden or behind a box that opened) goes to the default object
// of what is on top, as a box's default button takes the focus when it opens; without one the
// focus is dropped.
void WM_PAGE_MANAGER::keep_focus()
{
    if (give_focus_to_default_object())
        return;
    if (WM_SCREEN_OBJECT* focal = WM_SCREEN_OBJECT::focal_object)
    {
        if (focal->visible)
            focal->request_draw(0);
        WM_SCREEN_OBJECT::focal_object = nullptr;
        if (focal->focus_callback)
            focal->focus_callback(focal, focal->focus_data);
    }
}

// The pointer shape the frame's objects asked for, set when it changes.
void WM_PAGE_MANAGER::show_pointer_shape()
{
    if (monitor_mouse_cursor && cursor <= 6 && (INT_S8)cursor != MOUSE::current_cursor)
    {
        MOUSE::current_cursor = (INT_S8)cursor;
        MOUSE::set_mouse_cursor((INT_S8)cursor, 0);
    }
}
