// The screen object tree: construction and destruction, owned children, the modal list, geometry,
// keyboard focus, and the per-frame update and monitor passes. WM_MANAGER, the plain container.
#include "wm_screen_object.h"

#include "input.h"
#include "os_services.h"
#include "window.h"
#include "wm_internal.h"
#include "wm_page_manager.h"
#include "wm_style_set.h"

// ---- Class-wide state --------------------------------------------------------------------------

INT_U32 wm_tree_stamp = 0;

// Shared by all objects and fetched by the first one constructed. The drawing functions return
// early while it is null.
IMAGE* WM_SCREEN_OBJECT::surface = nullptr;
WM_PAGE_MANAGER* WM_SCREEN_OBJECT::pm = nullptr;
// At most one object holds the focus. The destructor clears this, so it doesn't outlive its
// object.
WM_SCREEN_OBJECT* WM_SCREEN_OBJECT::focal_object = nullptr;
// Set when the focal object's monitor runs and when an object takes the focus.
INT_U8 WM_SCREEN_OBJECT::focal_object_monitored = 0;
INT_U8 WM_SCREEN_OBJECT::focus_mark_shown = 0;
// The object that accepted the current right press. It stays set until the release, so one press
// can't be claimed twice.
WM_SCREEN_OBJECT* WM_SCREEN_OBJECT::right_mouse_object = nullptr;
WM_SCREEN_OBJECT* WM_SCREEN_OBJECT::mouse_wheel_focus = nullptr;
// One list for all areas, oldest first. The last visible entry is the active modal object, and
// drawing in list order puts it on top.
PTRLLIST WM_SCREEN_OBJECT::modal_screen_objects;
WM_OBJECT_CALLBACK WM_SCREEN_OBJECT::creation_callback = nullptr;
void* WM_SCREEN_OBJECT::creation_data = nullptr;
WM_OBJECT_CALLBACK WM_SCREEN_OBJECT::deletion_callback = nullptr;
void (*WM_SCREEN_OBJECT::layout_record_release)(WM_SCREEN_OBJECT* object) = nullptr;
void* WM_SCREEN_OBJECT::deletion_data = nullptr;
SOUND_BUFFER* WM_SCREEN_OBJECT::action_sound = nullptr;
INT_U32 WM_SCREEN_OBJECT::return_key = KEY_RETURN;
// Cleared while a modal object is being monitored, so that calls nested inside it take the
// ordinary path instead of being routed to the modal object again.
INT_U8 WM_SCREEN_OBJECT::monitor_modals = 1;
SCROBJ_SHADING_TYPE WM_SCREEN_OBJECT::system_default_shading_type = SCROBJ_SHADING_DOUBLE;
// One blink phase per bit, from fast to slow, refreshed together with now_ms at the start of an
// update pass.
INT_U8 WM_SCREEN_OBJECT::flashing_flags = 0;
INT_U32 WM_SCREEN_OBJECT::now_ms = 0;
INT_U8 WM_SCREEN_OBJECT::clip_update_to_area = 1;
INT_U8 WM_SCREEN_OBJECT::clip_monitor_to_area = 1;
int WM_SCREEN_OBJECT::object_effects_delay = 200;
IMAGE_CACHE& WM_SCREEN_OBJECT::image_cache = wm_image_cache();
COLOUR WM_SCREEN_OBJECT::dark_shading_colour = COLOUR_DARK_GREY;
COLOUR WM_SCREEN_OBJECT::light_shading_colour = COLOUR_WHITE;
COLOUR WM_SCREEN_OBJECT::border_colour = COLOUR_BLACK;
COLOUR WM_SCREEN_OBJECT::outline_colour = COLOUR_YELLOW;
COLOUR WM_SCREEN_OBJECT::default_shading_base_colour = COLOUR_INVISIBLE;
// While a picture's width is 0, draw_arrow draws lines for that direction.
IMAGE WM_SCREEN_OBJECT::up_arrow_image;
IMAGE WM_SCREEN_OBJECT::down_arrow_image;
IMAGE WM_SCREEN_OBJECT::left_arrow_image;
IMAGE WM_SCREEN_OBJECT::right_arrow_image;

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// Whether a child lies outside the area being processed, for the clipped update and monitor passes.
bool outside_current_area(WM_SCREEN_OBJECT* child)
{
    WM_PAGE_MANAGER* manager = WM_SCREEN_OBJECT::pm;
    // Clipping needs a current area and a child with a plain area index. Modal objects and others
    // with a negative area are processed wherever they are.
    if (manager == nullptr || manager->current_area == nullptr || child->area < 0)
        return false;
    WM_MANAGER& a = manager->current_area->manager;
    const int ax = a.get_x(), ay = a.get_y(), aw = a.get_width(), ah = a.get_height();
    const int cx = child->get_x(), cy = child->get_y();
    const int cw = child->get_width(), ch = child->get_height();
    // Rectangles that merely touch count as inside: for an area at x = 0 with width 100, a child
    // at 100 is processed and one at 101 is skipped.
    return !(cx <= ax + aw && cy <= ay + ah && cx + cw >= ax && cy + ch >= ay);
}

// A dropped object is deleted unless someone else owns it; then it is only hidden.
void drop_object(WM_SCREEN_OBJECT* object)
{
    if (object->not_owned)
        object->hide(0, 0);
    else
        delete object;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

WM_SCREEN_OBJECT::WM_SCREEN_OBJECT(INT_U8 is_visible, WM_CALLBACK action, void* data, void* data2)
    : visible(is_visible), draw_requested(is_visible), callback(action), user_data(data),
      user_data2(data2)
{
    if (surface == nullptr)
        surface = get_back_buffer(0);
}

WM_SCREEN_OBJECT::~WM_SCREEN_OBJECT()
{
    if (right_mouse_object == this)
        right_mouse_object = nullptr;
    // Nothing may keep pointing at a deleted object: the wheel focus goes too.
    if (mouse_wheel_focus == this)
        mouse_wheel_focus = nullptr;
    // The focus is cleared before the callback runs, so the callback finds no focal object and can
    // tell a loss from a gain.
    if (focal_object == this)
    {
        focal_object = nullptr;
        if (focus_callback)
            focus_callback(this, focus_data);
    }
    // Runs while the children still exist, so the callback can look at the complete subtree.
    if (deletion_callback)
        deletion_callback(this, deletion_data);
    if (layout_record && layout_record_release)
        layout_record_release(this);
    // An object deleted directly while in the modal list must not stay behind in it.
    if (LISTNODE* node = wm_find_node(modal_screen_objects, this))
        wm_list_take_out(modal_screen_objects, node);
    // Drops the children and leaves unrelated modal objects alone. If this object was visible, its
    // rectangle is marked so that the space it leaves gets repainted.
    clear_objects(0, 0, 1);
    children.clear();
}

// ---- Tree and modal list -----------------------------------------------------------------------

void WM_SCREEN_OBJECT::add_object(WM_SCREEN_OBJECT* obj, INT_U8 relative)
{
    if (obj == nullptr || obj == this)
        return;
    // Positions are absolute once an object is attached. A relative one is shifted by the parent's
    // position, and move takes the object's own children along.
    if (relative)
        obj->move((INT_S16)(obj->x + x), (INT_S16)(obj->y + y));
    obj->set_area(area);
    wm_list_append(children, obj);
    // A parent not drawn yet needs no mark for its new child, because its own first drawing is
    // still to come.
    if (obj->visible && drawn)
        obj->mark_redraw_area();
}

void WM_SCREEN_OBJECT::remove_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative)
{
    // Only a direct child is found; a deeper descendant or a stranger is left untouched.
    LISTNODE* node = obj ? wm_find_node(children, obj) : nullptr;
    if (node == nullptr)
        return;
    wm_list_take_out(children, node);
    // Hiding marks the rectangle the object occupied, which has to happen before it is deleted or
    // moved.
    obj->hide(0, 0);
    if (delete_it && !obj->not_owned)
    {
        delete obj;
        return;
    }
    // Undoes the modal code of a parent inside a modal tree: -2 gives area 0, -5 gives area 3.
    obj->set_area(area <= -2 ? (INT_S16)(-area - 2) : 0);
    if (make_relative)
        obj->move((INT_S16)(obj->x - x), (INT_S16)(obj->y - y));
}

void WM_SCREEN_OBJECT::add_modal_object(WM_SCREEN_OBJECT* obj, INT_U8 relative)
{
    if (obj == nullptr)
        return;
    if (relative)
        obj->move((INT_S16)(obj->x + x), (INT_S16)(obj->y + y));
    // The code -2 - area keeps the area recoverable while marking the tree as modal: area 2
    // becomes -4. A negative value is already coded and is passed on as it is.
    obj->set_area(area < 0 ? area : (INT_S16)(-2 - area));
    // Appending makes the object the newest, so it covers the earlier ones and becomes the active
    // one if it is visible.
    wm_list_append(modal_screen_objects, obj);
    if (obj->visible && drawn)
        obj->mark_redraw_area();
}

void WM_SCREEN_OBJECT::remove_modal_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it,
                                           INT_U8 make_relative)
{
    LISTNODE* node = obj ? wm_find_node(modal_screen_objects, obj) : nullptr;
    if (node == nullptr)
        return;
    wm_list_take_out(modal_screen_objects, node);
    mark_redraw_area();
    // Unlike remove_object this does not hide the object, so one that is kept retains its visible
    // flag. An object marked not_owned survives even when deletion is asked for.
    if (delete_it && !obj->not_owned)
    {
        delete obj;
        return;
    }
    obj->set_area(area <= -2 ? (INT_S16)(-area - 2) : 0);
    if (make_relative)
        obj->move((INT_S16)(obj->x - x), (INT_S16)(obj->y - y));
}

void WM_SCREEN_OBJECT::clear_objects(INT_U8 modals, INT_U8, INT_U8 clear_children)
{
    // Each object leaves its list before it is dropped, so that its destructor and whatever it
    // calls never meet it there again.
    if (modals)
        while (LISTNODE* node = modal_screen_objects.last)
        {
            WM_SCREEN_OBJECT* object = wm_node_object(node);
            wm_list_take_out(modal_screen_objects, node);
            if (object)
                drop_object(object);
        }
    if (clear_children)
        while (LISTNODE* node = children.last)
        {
            WM_SCREEN_OBJECT* object = wm_node_object(node);
            wm_list_take_out(children, node);
            if (object == nullptr)
                continue;
            // A child may be in the modal list as well. One that is not owned is merely hidden, so
            // no destructor would take it out of that list; it is done here for both cases.
            if (!modals)
                if (LISTNODE* modal = wm_find_node(modal_screen_objects, object))
                    wm_list_take_out(modal_screen_objects, modal);
            drop_object(object);
        }
    if (visible)
        mark_redraw_area();
}

void WM_SCREEN_OBJECT::set_area(INT_S16 new_area)
{
    // The whole subtree shares one value: 0 and up is an area index, -2 and down the modal code of
    // area -2 - value.
    area = new_area;
    wm_walk(children, true, [new_area](WM_SCREEN_OBJECT* child) {
        child->set_area(new_area);
        return true;
    });
}

WM_SCREEN_OBJECT* WM_SCREEN_OBJECT::get_screen_object(INT_S16 index)
{
    // Children count from 0 in the order they were added.
    if (index < 0)
        return nullptr;
    LISTNODE* node = children.first;
    for (INT_S16 i = 0; node && i < index; ++i)
        node = node->next;
    return wm_node_object(node);
}

INT_U8 WM_SCREEN_OBJECT::is_modal_object()
{
    return wm_find_node(modal_screen_objects, this) != nullptr;
}

INT_S16 WM_SCREEN_OBJECT::get_active_modal_object_count()
{
    INT_S16 count = 0;
    // Hidden modal objects stay in the list but are not counted.
    for (LISTNODE* node = modal_screen_objects.first; node; node = node->next)
        if (WM_SCREEN_OBJECT* object = wm_node_object(node))
            count = (INT_S16)(count + (object->visible ? 1 : 0));
    return count;
}

INT_S16 WM_SCREEN_OBJECT::get_active_modal_object_area()
{
    // The mask 0 accepts an object of any type.
    WM_SCREEN_OBJECT* object = get_active_modal_object(0);
    return object ? object->area : -1;
}

WM_SCREEN_OBJECT* WM_SCREEN_OBJECT::get_active_modal_object(INT_U64 mask)
{
    // Searched newest first, so the topmost visible match wins. Every bit of the mask must be
    // present in the object's type.
    for (LISTNODE* node = modal_screen_objects.last; node; node = node->prev)
    {
        WM_SCREEN_OBJECT* object = wm_node_object(node);
        if (object && object->visible && (object->object_type & mask) == mask)
            return object;
    }
    return nullptr;
}

// ---- Geometry and state ------------------------------------------------------------------------

void WM_SCREEN_OBJECT::request_draw(INT_U8 with_children)
{
    // Nothing is painted here. The object becomes visible and its rectangle waits for the next
    // flush. With children, hidden descendants are shown as well.
    draw_requested = 1;
    visible = 1;
    mark_redraw_area();
    if (with_children)
        wm_walk(children, false, [](WM_SCREEN_OBJECT* child) {
            child->request_draw(1);
            return true;
        });
}

void WM_SCREEN_OBJECT::hide(INT_U8 modals, INT_U8 with_children)
{
    // Cleared even for an object that is already hidden, which then returns without marking
    // anything.
    draw_requested = 0;
    drawn = 0;
    if (!visible)
        return;
    // Only the direct members are hidden. Their own children need no change, as the passes stop at
    // an invisible object.
    auto hide_one = [](WM_SCREEN_OBJECT* object) {
        object->hide(0, 0);
        return true;
    };
    if (modals)
        wm_walk(modal_screen_objects, false, hide_one);
    if (with_children)
        wm_walk(children, false, hide_one);
    visible = 0;
    // Marking doesn't depend on the visible flag, so the vacated rectangle is still recorded after
    // the flag is cleared.
    mark_redraw_area();
}

void WM_SCREEN_OBJECT::move(INT_S16 nx, INT_S16 ny)
{
    if (nx == x && ny == y)
        return;
    // Children hold absolute positions, so they must shift by the same distance: moving from x =
    // 10 to 25 takes a child at 14 to 29.
    const int dx = nx - x, dy = ny - y;
    wm_walk(children, true, [dx, dy](WM_SCREEN_OBJECT* child) {
        child->move((INT_S16)(child->get_x() + dx), (INT_S16)(child->get_y() + dy));
        return true;
    });
    // The old rectangle is marked before the position changes and the new one after it; leaving
    // out the first would leave the old picture behind.
    if (visible)
        mark_redraw_area();
    x = nx;
    y = ny;
    if (visible)
        mark_redraw_area();
}

void WM_SCREEN_OBJECT::resize(INT_S16 w, INT_S16 h, INT_U8 with_children)
{
    if (fixed_size || (w == width && h == height))
        return;
    if (visible)
        mark_redraw_area();
    if (with_children)
    {
        // Children grow by the same number of pixels, not in proportion: going from 100 to 120
        // wide takes a child of 40 to 60.
        const int dw = w - width, dh = h - height;
        wm_walk(children, true, [dw, dh](WM_SCREEN_OBJECT* child) {
            child->resize((INT_S16)(child->get_width() + dw), (INT_S16)(child->get_height() + dh),
                          1);
            return true;
        });
    }
    width = w;
    height = h;
    if (visible)
        mark_redraw_area();
}

INT_U8 WM_SCREEN_OBJECT::is_in_me(INT_S16 px, INT_S16 py)
{
    // The right and bottom limits are exclusive: x = 10 with width 5 covers 10 to 14.
    return visible && px >= x && px < x + width && py >= y && py < y + height;
}

INT_U8 WM_SCREEN_OBJECT::is_in_child(INT_S16 px, INT_S16 py)
{
    INT_U8 hit = 0;
    wm_walk(children, true, [&](WM_SCREEN_OBJECT* child) {
        // Goes down the whole subtree, so a descendant reaching outside its parent still counts.
        // The walk stops at the first hit.
        if (child->visible && child->is_in_it(px, py))
            hit = 1;
        return !hit;
    });
    return hit;
}

INT_U8 WM_SCREEN_OBJECT::is_in_it(INT_S16 px, INT_S16 py)
{
    return visible && (is_in_me(px, py) || is_in_child(px, py));
}

WM_SCREEN_OBJECT* WM_SCREEN_OBJECT::find_object_at_pos(INT_S16 px, INT_S16 py)
{
    if (!visible || !is_in_it(px, py))
        return nullptr;
    WM_SCREEN_OBJECT* result = this;
    // The walk continues after a hit, so a later child, which is drawn over its earlier siblings,
    // replaces it. Each hit is itself the deepest match in that child.
    wm_walk(children, true, [&](WM_SCREEN_OBJECT* child) {
        if (child->visible)
            if (WM_SCREEN_OBJECT* hit = child->find_object_at_pos(px, py))
                result = hit;
        return true;
    });
    return result;
}

void WM_SCREEN_OBJECT::set_activated(INT_U8 is_activated)
{
    // The request only marks the rectangle, so the new state set below is the one that gets drawn.
    if (visible)
        request_draw(0);
    activated = is_activated;
}

INT_U8 WM_SCREEN_OBJECT::can_have_focus()
{
    return allow_focus;
}

INT_U8 WM_SCREEN_OBJECT::answers_return_key()
{
    return 0;
}

INT_U8 WM_SCREEN_OBJECT::takes_focus_first()
{
    return 0;
}

void WM_SCREEN_OBJECT::take_focus()
{
    if (!can_have_focus() || focal_object == this || !visible)
        return;
    // The focus changes hands before either callback runs, so both the old and the new object see
    // the new holder.
    WM_SCREEN_OBJECT* old = focal_object;
    focal_object = this;
    if (old)
    {
        // A hidden object must be skipped here, because request_draw would make it visible.
        if (old->visible)
            old->request_draw(0);
        if (old->focus_callback)
            old->focus_callback(old, old->focus_data);
    }
    request_draw(0);
    if (focus_callback)
        focus_callback(this, focus_data);
    focal_object_monitored = 1;
}

void WM_SCREEN_OBJECT::show_focus_mark(INT_U8 on)
{
    // Reduced to 0 or 1 so that the comparison below works: a 2 would otherwise count as a change
    // from 1.
    on = on ? 1 : 0;
    if (on == focus_mark_shown)
        return;
    focus_mark_shown = on;
    WM_SCREEN_OBJECT* focal = focal_object;
    if (focal == nullptr || !focal->visible)
        return;
    // The focus callback also runs when only the mark changes, so it can't assume that the focus
    // has moved.
    focal->request_draw(0);
    if (focal->focus_callback)
        focal->focus_callback(focal, focal->focus_data);
}

INT_S16 WM_SCREEN_OBJECT::get_x()
{
    return x;
}
INT_S16 WM_SCREEN_OBJECT::get_y()
{
    return y;
}
INT_S16 WM_SCREEN_OBJECT::get_width()
{
    return width;
}
INT_S16 WM_SCREEN_OBJECT::get_height()
{
    return height;
}

// An object without drawing of its own serves purely as a holder for its children.
void WM_SCREEN_OBJECT::draw_object() {}

// ---- Per-frame passes --------------------------------------------------------------------------

WM_MESG WM_SCREEN_OBJECT::update(INT_U8 modal_pass)
{
    // Only the outermost call of a pass samples the clock, so every object of one pass sees the
    // same time and blink phase.
    static bool sample_clock = true;
    const bool outermost = sample_clock;
    if (outermost)
    {
        sample_clock = false;
        now_ms = get_ms_count();
        static const INT_U32 periods[8] = {50, 125, 250, 500, 1000, 2000, 4000, 8000};
        INT_U8 flags = 0;
        // Bit n flips each time its period elapses. At 300 ms the quotients are 6, 2, 1 and then
        // zeros; only the third is odd, so the flags are 4.
        for (int bit = 0; bit < 8; ++bit)
            if ((now_ms / periods[bit]) & 1)
                flags = (INT_U8)(flags | (1 << bit));
        flashing_flags = flags;
    }

    WM_MESG result = WM_MESG_NONE;
    if (modal_pass)
    {
        wm_walk(modal_screen_objects, true, [&](WM_SCREEN_OBJECT* modal) {
            result = modal->update(0);
            // The modal object asks to be deleted by returning this message, and the deletion
            // waits until its update has returned. The message is consumed here, so the remaining
            // modal objects still get their turn.
            if (result == WM_MESG_DELETE_MODAL)
            {
                remove_modal_object(modal, 1, 0);
                result = WM_MESG_NONE;
            }
            return result == WM_MESG_NONE;
        });
    }
    else if (visible)
    {
        // The first child to return a message ends the pass, and its later siblings are not
        // updated in that pass.
        wm_walk(children, true, [&](WM_SCREEN_OBJECT* child) {
            if (clip_update_to_area && outside_current_area(child))
                return true;
            result = child->update(0);
            return result == WM_MESG_NONE;
        });
    }

    if (outermost)
        sample_clock = true;
    return result;
}

WM_MESG WM_SCREEN_OBJECT::monitor()
{
    if (focal_object == this)
        focal_object_monitored = 1;

    // While a modal object is visible, input goes to it alone: this object and its children are
    // not monitored. Being tested before visibility, this also works when called on a hidden
    // object.
    if (monitor_modals && modal_screen_objects.first)
        if (WM_SCREEN_OBJECT* modal = get_active_modal_object(0))
        {
            monitor_modals = 0;
            // Gives the modal code to an object still carrying a plain index, so that the area
            // clipping doesn't skip its children.
            if (modal->area >= 0)
                modal->set_area((INT_S16)(-2 - area));
            WM_MESG result = modal->monitor();
            monitor_modals = 1;
            if (result == WM_MESG_DELETE_MODAL)
            {
                remove_modal_object(modal, 1, 0);
                result = WM_MESG_NONE;
            }
            return result;
        }

    if (!visible)
        return WM_MESG_NONE;
    WM_MESG result = WM_MESG_NONE;
    // Children come before the object's own right click, so the innermost object with a callback
    // claims the press first.
    wm_walk(children, true, [&](WM_SCREEN_OBJECT* child) {
        if (clip_monitor_to_area && outside_current_area(child))
            return true;
        result = child->monitor();
        return result == WM_MESG_NONE;
    });
    if (result != WM_MESG_NONE)
        return result;

    if (right_click_callback == nullptr)
        return WM_MESG_NONE;

    INT_U8 button = (MOUSE::buttons & 2) ? 1 : 0;
    INT_S16 px = MOUSE::x, py = MOUSE::y;
    const INT_U8 return_down = KEYBOARD::get_key_value(return_key);
    // Command or Control with Return is the keyboard's right click on the focal object.
    if (focal_object == this && (return_down || return_key_down) && KEYBOARD::command_down())
    {
        button = return_down;
        px = (INT_S16)(x + width / 2);
        py = (INT_S16)(y + height / 2);
    }
    // Stored after its use above, where it still holds the state from the preceding call.
    return_key_down = return_down;

    if (button)
    {
        // A button held down and dragged onto another object finds the press already taken and
        // starts nothing there.
        if (right_mouse_object == nullptr && is_in_it(px, py))
        {
            right_mouse_object = this;
            take_focus();
            // Mode 0 calls back on the press, mode 1 on the release, and mode 2 on both.
            if (right_click_mode == 0 || right_click_mode == 2)
                return right_click_callback(this, right_click_data, right_click_data2);
        }
    }
    else if (right_mouse_object == this)
    {
        // Released before the callback, so the next press can be claimed. Letting go outside the
        // object ends the press without a callback.
        right_mouse_object = nullptr;
        if (is_in_it(px, py) && (right_click_mode == 1 || right_click_mode == 2))
            return right_click_callback(this, right_click_data, right_click_data2);
    }
    return WM_MESG_NONE;
}

// ---- WM_MANAGER --------------------------------------------------------------------------------

WM_MANAGER::WM_MANAGER(INT_U8 is_visible, WM_CALLBACK action, void* data, void* data2)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2)
{
    object_type |= WM_OBJECT_TYPE_MANAGER;
}

void WM_MANAGER::resize(INT_S16 w, INT_S16 h, INT_U8)
{
    // Unlike the base version this ignores fixed_size and leaves the children's sizes alone.
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    if (visible)
        request_draw(0);
}

INT_U8 WM_MANAGER::can_have_focus()
{
    // A container can't hold the focus itself, so take_focus on it does nothing; its children
    // decide for themselves.
    return 0;
}

INT_S16 WM_MANAGER::get_width()
{
    // A size of 0 means as wide as window 0. It is looked up on first use and stored, so a later
    // change of the window is not picked up here.
    if (width == 0)
        width = get_window_width(0);
    return width;
}

INT_S16 WM_MANAGER::get_height()
{
    if (height == 0)
        height = get_window_height(0);
    return height;
}

void WM_MANAGER::draw_object() {}
