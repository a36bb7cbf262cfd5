// WM_SCROLLBAR construction, geometry (travel, track start, slider position) and the per-frame
// input pass: hover, wheel, keys, held parts with auto-repeat and slider drags. Drawing and the
// skin images are in wm_scrollbar_draw.cpp.
#include "wm_scrollbar.h"

#include "debug_stream.h"
#include "input.h"
#include "velk_error.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

INT_U32 WM_SCROLLBAR::button_auto_repeat_threshhold = 500;
// Both times are in milliseconds. A held part steps at once, again after a little more than 500
// ms, then at intervals of a little more than 60 ms.
INT_U32 WM_SCROLLBAR::button_auto_repeat_rate = 60;

namespace {

const INT_S16 MIN_SLIDER_LENGTH = 4;
const INT_S16 MIN_BAR_SIDE = 4;

// ---- Static helpers ----------------------------------------------------------------------------

INT_S32 clamp_value(INT_S64 value, INT_S32 low, INT_S32 high)
{
    // The value comes in as 64 bits so that callers can add a step to a value near the 32-bit
    // limits; the sum is cut to the range here before it is narrowed.
    if (value < low)
        return low;
    if (value > high)
        return high;
    return (INT_S32)value;
}

bool strictly_inside(INT_S32 px, INT_S32 py, INT_S32 x1, INT_S32 y1, INT_S32 x2, INT_S32 y2)
{
    // The border pixels do not count: for edges at 10 and 20, the positions 11 to 19 are inside.
    return px > x1 && px < x2 && py > y1 && py < y2;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_SCROLLBAR::WM_SCROLLBAR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, PARAMETER* slew,
                           WM_STYLE_SET& style, WM_CALLBACK action, void* data, void* data2)
    : WM_SCREEN_OBJECT(style.visible, action, data, data2)
{
    shading_type = style.shading_type;
    SCROLLBAR_TYPE bar_type;
    if (style.ssef & ssef_sb_horizontal)
        bar_type = (style.ssef & ssef_sb_with_buttons) ? SCROLLBAR_TYPE_HORIZONTAL_WITH_BUTTONS
                                                       : SCROLLBAR_TYPE_HORIZONTAL;
    else
        bar_type = (style.ssef & ssef_sb_with_buttons) ? SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS
                                                       : SCROLLBAR_TYPE_VERTICAL;
    INT_U8 look = 0;
    if (style.shading_flags & SCROBJ_ROUND_CORNERS)
        look |= 0x01;
    if (style.ssf & ssf_hfading)
        look |= 0x04;
    if (style.ssf & ssf_vfading)
        look |= 0x02;
    if (style.ssf & ssf_dont_resize_image)
        look |= 0x10;
    // The style's active colour serves both the slider and the buttons.
    setup(x1, y1, x2, y2, style.scrollbar_slider_width, style.scrollbar_button_width, slew,
          bar_type, look, style.bg_colour, style.active_colour, style.active_colour,
          style.fg_colour);
    // setup switches the bar on, so a disabled style can take effect just after it. The images
    // below also have to wait for setup, which gives their boxes the cache.
    if (style.ssf & ssf_disabled)
    {
        enabled = 0;
        if (visible)
            request_draw(0);
    }
    if (style.image_filename && style.image_filename[0])
        set_images(style.image_path, style.image_filename, &style);
    if (style.shading_base_colour.is_visible())
        shading_base_colour = style.shading_base_colour;
}

WM_SCROLLBAR::WM_SCROLLBAR(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 slider,
                           INT_S16 button, PARAMETER* slew, SCROLLBAR_TYPE bar_type,
                           INT_U8 look_flags, COLOUR bar, COLOUR slider_col, COLOUR button_col,
                           COLOUR arrow, INT_U8 is_visible, WM_CALLBACK action, void* data,
                           void* data2)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2)
{
    setup(x1, y1, x2, y2, slider, button, slew, bar_type, look_flags, bar, slider_col, button_col,
          arrow);
}

WM_SCROLLBAR::~WM_SCROLLBAR()
{
    // Nothing may keep sending the wheel to a deleted bar.
    if (mouse_wheel_focus == this)
        mouse_wheel_focus = nullptr;
    clear_images();
}

// Shared by both constructors. It checks the parameter, repairs the geometry, sets the input state
// to rest, works out the travel and takes the wheel. creation_callback comes last and, for a
// styled bar, runs before the disabled state and the images are applied.
void WM_SCROLLBAR::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 slider,
                         INT_S16 button, PARAMETER* slew, SCROLLBAR_TYPE bar_type,
                         INT_U8 look_flags, COLOUR bar, COLOUR slider_col, COLOUR button_col,
                         COLOUR arrow)
{
    for (IMAGE_BOX& box : images)
        box.cache = &wm_image_cache();
    if (slew == nullptr)
        display_error(ERROR_SCROLLBAR_SLEW_POINTER);
    // The bar works on a numeric value between two limits, which a pointer or a string cannot
    // give.
    if (slew->type == PTR_TYPE || slew->type == STRING_TYPE)
        display_error(ERROR_SCROLLBAR_SLEW_TYPE);
    slew_variable = slew;
    if (slew->get_long(slew->min) > slew->get_long(slew->max))
        display_error(ERROR_SCROLLBAR_SLEW);
    if (bar_type < SCROLLBAR_TYPE_HORIZONTAL || bar_type > SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS)
        display_error(ERROR_SCROLLBAR_TYPE);

    // The corners may come in either order; the size computed below relies on x1 and y1 being the
    // smaller ones.
    if (x1 > x2)
    {
        const INT_S16 t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y1 > y2)
    {
        const INT_S16 t = y1;
        y1 = y2;
        y2 = t;
    }
    if (slider < MIN_SLIDER_LENGTH)
    {
        display_warning(WARNING_SCROLLBAR_SIZE);
        slider = MIN_SLIDER_LENGTH;
    }
    // The corners are inclusive, hence the minus 1: corners at 10 and 11 are widened to 10 and 13,
    // which makes 4 pixels.
    if (x2 - x1 < MIN_BAR_SIDE - 1)
    {
        display_warning(WARNING_SLIDER_WIDTH);
        x2 = (INT_S16)(x1 + MIN_BAR_SIDE - 1);
    }
    if (y2 - y1 < MIN_BAR_SIDE - 1)
    {
        display_warning(WARNING_SLIDER_WIDTH);
        y2 = (INT_S16)(y1 + MIN_BAR_SIDE - 1);
    }
    if (button < 0)
        button = 0;

    x = x1;
    y = y1;
    width = (INT_S16)(x2 - x1 + 1);
    height = (INT_S16)(y2 - y1 + 1);
    type = bar_type;
    slider_length = slider;
    button_size = button;
    bar_colour = bar;
    slider_colour = slider_col;
    button_colour = button_col;
    arrow_colour = arrow;
    draw_flags = look_flags;
    if (draw_flags & 0x80)
        draw_flags |= is_horizontal() ? 0x03 : 0x05;
    // Starting from the present value keeps the first monitor pass from reporting a change that
    // nobody made.
    last_value = get_value();
    dragging = 0;
    button_was_down = 0;
    page_step = line_step = 1;
    enabled = 1;
    repeat_time = 0;
    button_down = SCROLLBAR_NONE;
    repeating = 0;
    step_callback = nullptr;
    value_changed = 0;
    wheel_step = 1;
    over_bar = over_slider = over_less = over_more = 0;
    keys_enabled = wheel_enabled = 1;
    inverted = 0;

    const INT_S32 length = is_horizontal() ? width : height;
    if (has_buttons() && length < slider_length + 2 * button_size)
        display_warning(WARNING_SCROLLBAR_SIZE);
    // Needs the position, size, type, slider length and button size stored above.
    set_travel();

    // A new bar takes the wheel at once. Clearing the count keeps turns made before it existed
    // from moving it.
    mouse_wheel_focus = this;
    MOUSE::wheel_pos = 0;
    object_type |= WM_OBJECT_TYPE_SCROLLBAR;
    if (creation_callback)
        creation_callback(this, creation_data);
}

// Works out the two numbers that the slider's placing, hit tests and drags share. On a horizontal
// bar track_start is the slider's right edge at the minimum, on a vertical bar its top edge at the
// highest place. At position 0 with length 200, slider 20 and buttons of 16, travel is 148;
// track_start is 36 horizontally and 16 vertically.
void WM_SCROLLBAR::set_travel()
{
    // A bar too short for its slider and buttons keeps them but cannot move its slider; it is
    // reported on the debug channel rather than ending the program.
    INT_S32 along = is_horizontal() ? width : height;
    switch (type)
    {
    case SCROLLBAR_TYPE_HORIZONTAL:
        travel = along - slider_length;
        track_start = x + slider_length;
        break;
    case SCROLLBAR_TYPE_HORIZONTAL_WITH_BUTTONS:
        travel = along - slider_length - 2 * button_size;
        track_start = x + button_size + slider_length;
        break;
    case SCROLLBAR_TYPE_VERTICAL:
        travel = along - slider_length;
        track_start = y;
        break;
    case SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS:
        travel = along - slider_length - 2 * button_size;
        track_start = y + button_size;
        break;
    default: display_error(ERROR_SCROLLBAR_TYPE);
    }
    if (travel < 0)
    {
        modules_debug_stream.printf("Scroll bar %dx%d too short for its slider and buttons\n",
                                    width, height);
        // With travel at 0 has_slider is false, so paging and dragging are off while the arrow
        // buttons go on working.
        travel = 0;
    }
}

// The length of the track between the buttons, with the slider's own length still in it, unlike
// travel.
INT_S32 WM_SCROLLBAR::get_max_travel() const
{
    switch (type)
    {
    case SCROLLBAR_TYPE_HORIZONTAL: return width;
    case SCROLLBAR_TYPE_HORIZONTAL_WITH_BUTTONS: return width - 2 * button_size;
    case SCROLLBAR_TYPE_VERTICAL: return height;
    case SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS: return height - 2 * button_size;
    }
    return 0;
}

// Gives the slider's right edge on a horizontal bar and its top edge on a vertical one, for a
// value first brought into the limits.
INT_S32 WM_SCROLLBAR::get_slider_pos(INT_S32 value) const
{
    const INT_S64 low = get_min(), high = get_max();
    if (high <= low || travel <= 0)
    {
        // One value only, or no room to move: the slider rests at the minimum's end.
        return is_horizontal() ? track_start : track_start + travel;
    }
    const INT_S64 v = value < low ? low : (value > high ? high : value);
    // Vertical bars have their maximum at the top, so they measure from high. With travel 148 and
    // limits 0 to 100, the value 25 lies at 36 + 37 = 73 horizontally and at 16 + 111 = 127
    // vertically.
    if (is_horizontal())
        return (INT_S32)(track_start + (v - low) * travel / (high - low));
    return (INT_S32)(track_start + (high - v) * travel / (high - low));
}

INT_U8 WM_SCROLLBAR::has_slider() const
{
    // Also the guard for drag_value, which divides by travel.
    return get_max() > get_min() && travel > 0;
}

void WM_SCROLLBAR::move(INT_S16 nx, INT_S16 ny)
{
    if (nx == x && ny == y)
        return;
    WM_SCREEN_OBJECT::move(nx, ny);
    // track_start is an absolute position, so it has to be worked out again once the base class
    // has moved the bar.
    set_travel();
}

void WM_SCROLLBAR::resize(INT_S16 w, INT_S16 h, INT_U8 with_children)
{
    if (w == width && h == height)
        return;
    WM_SCREEN_OBJECT::resize(w, h, with_children);
    // travel depends on the bar's length, so it is renewed after the base class has stored the new
    // size.
    set_travel();
}

INT_U8 WM_SCROLLBAR::can_have_focus()
{
    return enabled && keys_enabled && allow_focus;
}

WM_MESG WM_SCROLLBAR::monitor()
{
    // A message from the base class ends the pass here. The input is then left unread, and a
    // changed value waits for a later pass because last_value is untouched.
    WM_MESG result = WM_SCREEN_OBJECT::monitor();
    if (result != WM_MESG_NONE || !visible)
        return result;

    const INT_S32 low = get_min(), high = get_max();
    INT_S32 value = get_value();
    // Set before the input is read, so it tells of a change made to the variable from elsewhere
    // since the last pass, not of one the user makes now. It holds until the end of the pass, the
    // callback included.
    value_changed = value != last_value;
    INT_U8 redraw = 0;
    // A disabled bar ignores input but still follows its variable, redrawing and calling the
    // callback when the value changes.
    if (enabled)
        value = follow_input(low, high, value, redraw);

    if (value != last_value)
    {
        if (visible)
            request_draw(0);
        // Stored before the callback runs, so if the callback sets the variable itself, the next
        // pass sees that as a new change.
        last_value = value;
        result = callback ? callback(this, user_data, user_data2) : WM_MESG_NONE;
    }
    else if (redraw && visible)
        request_draw(0);
    value_changed = 0;
    return result;
}

// ---- Private operations ------------------------------------------------------------------------

// The input pass of an enabled bar: hover, the wheel, keys, then the press cycle (a part pressed
// and held, a slider dragged, the release). The value set, as the variable then holds it.
INT_S32 WM_SCROLLBAR::follow_input(INT_S32 low, INT_S32 high, INT_S32 value, INT_U8& redraw)
{
    // An inverted bar works on the mirrored value throughout this pass, so 30 in 0 to 100 is
    // handled as 70 and mirrored back before it is stored. The steps between need no case of their
    // own for it.
    if (inverted)
        value = low + high - value;
    const INT_S16 px = MOUSE::x, py = MOUSE::y;
    const INT_U8 left = (MOUSE::buttons & 1) ? 1 : 0;
    const INT_U8 inside = is_in_me(px, py);

    // Hover is tested against the slider of the last pass, before this pass's input moves it.
    update_hover(inverted ? low + high - last_value : last_value, redraw);

    // Pointing at a bar is enough to give it the wheel. The count is cleared so that turns made
    // for the former owner do not move this bar.
    if (inside && wheel_enabled && mouse_wheel_focus != this)
    {
        mouse_wheel_focus = this;
        MOUSE::wheel_pos = 0;
    }
    // Leaving the bar lets go of a held part and stops its repeat. A drag is not ended here, so
    // the slider goes on following a pointer that has strayed off the bar.
    if (!inside && left && button_down != SCROLLBAR_NONE)
    {
        button_down = SCROLLBAR_NONE;
        redraw = 1;
    }
    if (mouse_wheel_focus == this && wheel_enabled)
    {
        // The count is read as a signed 16-bit number, so it can move the value either way. The
        // clamp applies even when the wheel has not turned, which brings a value outside the
        // limits back in.
        value = clamp_value((INT_S64)value + (INT_S64)(INT_S16)MOUSE::wheel_pos * wheel_step, low,
                            high);
        MOUSE::wheel_pos = 0;
    }
    if (focal_object == this && keys_enabled)
    {
        const INT_S32 key = KEYBOARD::get_code();
        if (key != -1)
            value = handle_key(key, value, redraw);
    }

    const INT_S32 along = is_horizontal() ? px : py;
    // Computed after the wheel and the keys, so a press in the same pass is tested against the
    // slider's new place.
    const INT_S32 P = get_slider_pos(value);
    INT_U8 picked = 0;
    if (left && inside)
        value = press(value, along, P, picked, redraw);
    // A drag needs the button to go down in this pass: a pointer that slides in with the button
    // already held does not grab the slider. If no part was picked, press has left the value alone
    // and P still fits it.
    if (left && !button_was_down && !picked && !dragging && has_slider())
        start_drag(px, py, along, P, redraw);
    // Not tied to the one above by an else, so the pass that starts a drag also sets the first
    // value from it.
    if (left && dragging && has_slider())
        value = drag_value(along, low, high);
    if (!left && (dragging || button_down != SCROLLBAR_NONE))
    {
        dragging = 0;
        button_down = SCROLLBAR_NONE;
        redraw = 1;
    }
    // Stored after the drag test, which compares with the state of the pass before.
    button_was_down = left;
    if (inverted)
        value = low + high - value;
    set_value(value);
    // Read back from the variable, so that monitor compares what it really holds.
    return get_value();
}

// The button held inside the bar at along (the slider at P): a part held steps again after the
// auto-repeat wait; a fresh press on a part other than the slider holds it and steps once.
// picked says whether a part took the press.
INT_S32 WM_SCROLLBAR::press(INT_S32 value, INT_S32 along, INT_S32 P, INT_U8& picked, INT_U8& redraw)
{
    // Comes before the part is looked for, so a press on the slider brings the focus as well.
    take_focus();
    if (button_down != SCROLLBAR_NONE)
    {
        const INT_U32 wait = repeating ? button_auto_repeat_rate : button_auto_repeat_threshhold;
        // A held part stays the one first pressed, even when the slider has meanwhile moved under
        // the pointer.
        if (now_ms > repeat_time + wait)
        {
            repeating = 1;
            repeat_time = now_ms;
            value = apply_step(button_down, value);
            redraw = 1;
        }
        // Set even while waiting for the next repeat, so that the held button does not start a
        // drag.
        picked = 1;
        return value;
    }
    if (dragging)
        return value;
    const SCROLLBAR_BUTTON_DOWN_TYPE part = part_at(along, P);
    if (part == SCROLLBAR_NONE)
        return value;
    button_down = part;
    repeat_time = now_ms;
    repeating = 0;
    picked = 1;
    redraw = 1;
    return apply_step(part, value);
}

// The part a press at along hits with the slider at P: an arrow button, the track before or
// after the slider, or none (the slider itself, or outside).
SCROLLBAR_BUTTON_DOWN_TYPE WM_SCROLLBAR::part_at(INT_S32 along, INT_S32 P) const
{
    const bool slider_shown = has_slider();
    if (is_horizontal())
    {
        const bool buttons = type == SCROLLBAR_TYPE_HORIZONTAL_WITH_BUTTONS;
        // Buttons are tested before the track on the same side, because a point beyond the track
        // is also beyond the slider. With the bar of 200 and the slider at 73, below 16 is the
        // left button, 16 to 52 pages down, 53 to 73 is the slider, 74 to 184 pages up and above
        // that is the right button.
        if (buttons && along < track_start - slider_length)
            return SCROLLBAR_LINE_DECREASE;
        if (slider_shown && along < P - slider_length)
            return SCROLLBAR_PAGE_DECREASE;
        if (buttons && along > track_start + travel)
            return SCROLLBAR_LINE_INCREASE;
        if (slider_shown && along > P)
            return SCROLLBAR_PAGE_INCREASE;
        return SCROLLBAR_NONE;
    }
    const bool buttons = type == SCROLLBAR_TYPE_VERTICAL_WITH_BUTTONS;
    // On a vertical bar the upper button raises the value, because the maximum is at the top. The
    // slider reaches from P down to P + slider_length.
    if (buttons && along < track_start)
        return SCROLLBAR_LINE_INCREASE;
    if (slider_shown && along < P)
        return SCROLLBAR_PAGE_INCREASE;
    if (buttons && along > track_start + travel + slider_length)
        return SCROLLBAR_LINE_DECREASE;
    if (slider_shown && along > P + slider_length)
        return SCROLLBAR_PAGE_DECREASE;
    return SCROLLBAR_NONE;
}

// A fresh press on the track (px, py; along it at along) starts a drag: held by the point
// pressed when on the slider (at P), else the slider jumps there.
void WM_SCROLLBAR::start_drag(INT_S16 px, INT_S16 py, INT_S32 along, INT_S32 P, INT_U8& redraw)
{
    const bool horizontal = is_horizontal();
    // The pointer must lie within the bar's thickness and on the track, so pressing a button or
    // beside the bar starts nothing.
    const bool across = horizontal ? (py >= y && py < y + height) : (px >= x && px < x + width);
    const bool in_range =
        horizontal ? (along >= track_start - slider_length && along <= track_start + travel)
                   : (along >= track_start && along <= track_start + travel + slider_length);
    if (!across || !in_range)
        return;
    dragging = 1;
    redraw = 1;
    const bool on_slider = horizontal ? (along > P - slider_length && along < P)
                                      : (along > P && along < P + slider_length);
    // The extra 1 makes up for the rounding down in get_slider_pos and drag_value. With limits 0
    // to 100 and travel 148, the value 26 is 38 pixels along the travel; going back from 38 gives
    // 25, from 39 gives 26. Grabbing the slider therefore does not change the value as long as the
    // travel is longer than the range.
    drag_offset = on_slider ? P - along + 1 : 0;
}

// The value of a slider dragged to along; near either end of the travel it snaps to the end.
INT_S32 WM_SCROLLBAR::drag_value(INT_S32 along, INT_S32 low, INT_S32 high) const
{
    INT_S64 R = (INT_S64)along + drag_offset;
    // With track_start 36 and travel 148, positions below 38 become 36 and those above 182 become
    // 184, so both limits can be reached without hitting the exact pixel. It also holds a pointer
    // beyond the track to its end.
    if (R < track_start + 2)
        R = track_start;
    if (R > (INT_S64)track_start + travel - 2)
        R = (INT_S64)track_start + travel;
    const INT_S64 span = (INT_S64)high - low;
    INT_S64 v;
    // Both forms divide by travel, so the caller checks has_slider first. A point 74 along a
    // travel of 148 gives 50 in 0 to 100; the vertical form counts it down from the maximum.
    if (is_horizontal())
        v = low + (R - track_start) * span / travel;
    else
        v = low + span - (R - track_start) * span / travel;
    return clamp_value(v, low, high);
}

INT_S32 WM_SCROLLBAR::get_min() const
{
    // Read from the parameter on each call, so limits changed while the bar exists take effect at
    // once.
    return slew_variable->get_long(slew_variable->min);
}

INT_S32 WM_SCROLLBAR::get_max() const
{
    // Limits changed later to cross each other act as one value.
    const INT_S32 low = get_min();
    const INT_S32 high = slew_variable->get_long(slew_variable->max);
    return high < low ? low : high;
}

INT_S32 WM_SCROLLBAR::get_value() const
{
    return slew_variable->get_long(slew_variable->value);
}

void WM_SCROLLBAR::set_value(INT_S32 value)
{
    // The variable is written just when the value differs, so a pass without input does not set it
    // again.
    if (value != get_value())
        slew_variable->set(slew_variable->value, value);
}

INT_S32 WM_SCROLLBAR::apply_step(SCROLLBAR_BUTTON_DOWN_TYPE step, INT_S32 value)
{
    INT_S64 size;
    // A step callback decides the size of a step and replaces both line_step and page_step. It
    // should return a positive size for either direction, because the sign is applied below.
    if (step_callback)
        size = step_callback(this, step);
    else
        size = (step == SCROLLBAR_LINE_INCREASE || step == SCROLLBAR_LINE_DECREASE) ? line_step
                                                                                    : page_step;
    if (step == SCROLLBAR_LINE_DECREASE || step == SCROLLBAR_PAGE_DECREASE)
        size = -size;
    // The sum is made in 64 bits and then held within the limits, so a step larger than the room
    // left stops at the end.
    return clamp_value((INT_S64)value + size, get_min(), get_max());
}

void WM_SCROLLBAR::update_hover(INT_S32 value, INT_U8& redraw)
{
    const INT_S16 px = MOUSE::x, py = MOUSE::y;
    INT_S32 r[4];
    // Starts at zero, so a part for which get_part_rect gives no rectangle counts as not pointed
    // at. The order is bar, slider, less, more, as in the comparison below.
    INT_U8 now[4] = {0, 0, 0, 0};
    for (int part = 0; part < 4; ++part)
        if (get_part_rect(part, value, r[0], r[1], r[2], r[3]))
            now[part] = strictly_inside(px, py, r[0], r[1], r[2], r[3]);
    // A redraw is asked for when the pointer enters or leaves a part, not on each movement within
    // one.
    if (now[0] != over_bar || now[1] != over_slider || now[2] != over_less || now[3] != over_more)
    {
        over_bar = now[0];
        over_slider = now[1];
        over_less = now[2];
        over_more = now[3];
        redraw = 1;
    }
}

// Works on the mirrored value of an inverted bar, so the keys follow the direction seen on screen.
// Steps go through apply_step and are limited there; the command key turns a line step into a page
// step.
INT_S32 WM_SCROLLBAR::handle_key(INT_S32 key, INT_S32 value, INT_U8& redraw)
{
    const INT_U8 command = KEYBOARD::command_down();
    const INT_S32 low = get_min(), high = get_max();
    const INT_S32 before = value;
    if (is_horizontal())
    {
        switch (key)
        {
        case KEY_HOME: value = low; break;
        case KEY_END: value = high; break;
        case KEY_LEFT:
            value = apply_step(command ? SCROLLBAR_PAGE_DECREASE : SCROLLBAR_LINE_DECREASE, value);
            break;
        case KEY_RIGHT:
            value = apply_step(command ? SCROLLBAR_PAGE_INCREASE : SCROLLBAR_LINE_INCREASE, value);
            break;
        default: break;
        }
    }
    else
    {
        switch (key)
        {
        // On a vertical bar Home and End need the command key. Home goes to high, which is the top
        // of the bar.
        case KEY_HOME:
            if (command)
                value = high;
            break;
        case KEY_END:
            if (command)
                value = low;
            break;
        case KEY_UP:
            value = apply_step(command ? SCROLLBAR_PAGE_INCREASE : SCROLLBAR_LINE_INCREASE, value);
            break;
        case KEY_DOWN:
            value = apply_step(command ? SCROLLBAR_PAGE_DECREASE : SCROLLBAR_LINE_DECREASE, value);
            break;
        case KEY_PAGE_UP: value = apply_step(SCROLLBAR_PAGE_INCREASE, value); break;
        case KEY_PAGE_DOWN: value = apply_step(SCROLLBAR_PAGE_DECREASE, value); break;
        default: break;
        }
    }
    // A key that leaves the value alone, such as an arrow at the limit, causes no redraw.
    if (value != before)
        redraw = 1;
    return value;
}
