// WM_IMAGE: shows its own image centred, with an optional border and highlight, and reports
// presses and releases on it with the click position.
#include "wm_image.h"

#include "input.h"
#include "wm_button.h"
#include "wm_click.h"
#include "wm_page_manager.h"

// ---- Constants ---------------------------------------------------------------------------------

INT_U8 WM_IMAGE::default_show_clickable_cursor = 0;

namespace {

const INT_S8 CURSOR_HAND = 1;
const INT_S8 CURSOR_PRESSED = 2;

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_IMAGE::WM_IMAGE(INT_S16 px, INT_S16 py, INT_S16 w, INT_S16 h, INT_U8 is_visible,
                   WM_CALLBACK action, void* data, void* data2, INT_U8 trigger)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2)
{
    image.reset(w, h);
    x = px;
    y = py;
    width = w;
    height = h;
    object_type |= WM_OBJECT_TYPE_IMAGE;
    if (creation_callback)
        creation_callback(this, creation_data);
    button_was_down = 0;
    repeat_while_held = 0;
    // Outside a callback the click position is -1, -1. monitor sets it just before the call and
    // puts it back right after.
    click_x = click_y = -1;
    shading_flags = 0;
    trigger_mode = trigger;
    over = 0;
    highlight_colour = COLOUR_INVISIBLE;
    return_was_down = 0;
    show_clickable_cursor = default_show_clickable_cursor;
    clip_to_rect = 0;
}

WM_IMAGE::~WM_IMAGE()
{
    image.reset(0, 0);
}

void WM_IMAGE::resize(INT_S16 w, INT_S16 h, INT_U8 with_children)
{
    // An unchanged size returns early, so the pixels are not resampled and the children are not
    // resized either.
    if (w == width && h == height)
        return;
    WM_SCREEN_OBJECT::resize(w, h, with_children);
    // With an empty image or a size of zero or less the pixels stay as they are, and draw_object
    // settles the size later.
    if (image.width > 0 && w > 0 && h > 0)
        image.resize(w, h, IMAGE::use_quick_resize ? 0 : 1);
}

void WM_IMAGE::check_for_redraw()
{
    if (!clip_to_rect)
    {
        WM_SCREEN_OBJECT::check_for_redraw();
        return;
    }
    // The active area belongs to the shared surface, so its four edges are saved here and put back
    // after the base has redrawn; other objects would otherwise draw with this object's area.
    IMAGE* s = surface;
    const INT_S16 c1 = s->active_x1, c2 = s->active_y1, c3 = s->active_x2, c4 = s->active_y2;
    s->add_rect_to_active_area(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1));
    WM_SCREEN_OBJECT::check_for_redraw();
    s->set_active_area(c1, c2, c3, c4);
}

void WM_IMAGE::draw_object()
{
    IMAGE* s = surface;
    // An object without a size takes the image's. Otherwise the object's size wins: existing
    // pixels are scaled to it, and an empty image is reset to it.
    if (width <= 0 || height <= 0)
    {
        width = image.width;
        height = image.height;
    }
    else if (image.width > 0)
    {
        if (image.width != width || image.height != height)
            image.resize(width, height, IMAGE::use_quick_resize ? 0 : 1);
    }
    else
        image.reset(width, height);
    if (width <= 0 || height <= 0)
        return;
    const INT_S16 ix = (INT_S16)(x + (width - image.width) / 2);
    const INT_S16 iy = (INT_S16)(y + (height - image.height) / 2);
    image.put(ix, iy, s, IMAGE_COPY_BLEND);
    const INT_S16 x2 = (INT_S16)(ix + width - 1), y2 = (INT_S16)(iy + height - 1);
    draw_shading(ix, iy, x2, y2, shading_flags, COLOUR_INVISIBLE, SCROBJ_SHADING_DEFAULT, -1);
    if ((focal_object == this || over) && highlight_colour.is_visible())
        s->fill_rect(ix, iy, x2, y2, highlight_colour, 1);
}

INT_U8 WM_IMAGE::answers_return_key()
{
    return 1;
}

WM_MESG WM_IMAGE::monitor()
{
    WM_MESG result = WM_SCREEN_OBJECT::monitor();
    // Leaving here keeps button_was_down and return_was_down as they were, so a change in this
    // pass still counts as a change in the next one that gets through.
    if (result != WM_MESG_NONE || !visible)
        return result;

    INT_S16 px = MOUSE::x, py = MOUSE::y;
    INT_U8 left = (MOUSE::buttons & 1) ? 1 : 0;
    INT_U8 inside = is_in_it(px, py);
    const INT_U8 return_down = KEYBOARD::get_key_value(return_key);
    // The key's change replaces the mouse values for this pass: with x 100 and width 40, px is 120
    // and click_x becomes 20. The hover state is left alone, since inside no longer speaks for the
    // pointer.
    if (focal_object == this && return_down != return_was_down)
    {
        // Return on a focal image is a click at its centre.
        px = (INT_S16)(x + width / 2);
        py = (INT_S16)(y + height / 2);
        inside = 1;
        left = return_down;
    }
    else if (inside != over)
    {
        over = inside;
        request_draw(0);
    }

    if (inside && (left != button_was_down || (repeat_while_held && left)) &&
        (((trigger_mode & TRIGGER_ON_PRESS) && left) ||
         ((trigger_mode & TRIGGER_ON_RELEASE) && !left)))
    {
        click_x = (INT_S16)(px - x);
        click_y = (INT_S16)(py - y);
        if (callback)
        {
            wm_play_action_sound();
            // The object's fields are still written after this call, so the callback must not
            // delete the object.
            result = callback(this, user_data, user_data2);
        }
        click_x = click_y = -1;
    }

    if (inside && show_clickable_cursor && WM_PAGE_MANAGER::monitor_mouse_cursor && pm)
    {
        INT_S8 kind = CURSOR_HAND;
        // The hand is the fallback when the pressed cursor cannot be set.
        if (left && MOUSE::set_mouse_cursor(CURSOR_PRESSED, 1))
            kind = CURSOR_PRESSED;
        if (MOUSE::set_mouse_cursor(kind, 1))
            pm->cursor = (INT_U8)kind;
    }
    // Recorded with the pointer outside as well, so a press made elsewhere and dragged in is not a
    // new press here.
    button_was_down = left;
    return_was_down = return_down;
    return result;
}
