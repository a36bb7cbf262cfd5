// WM_CHECK_BOX: the square box and the label, two buttons whose clicks toggle the state and
// report to the check box's own callback; the choice-of-one group and its arrow keys.
#include "wm_check_box.h"

#include "input.h"

#include "wm_button.h"
#include "wm_click.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

const INT_S16 MIN_BOX_SIDE = 10;

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_CHECK_BOX::WM_CHECK_BOX(INT_S16 px, INT_S16 py, WM_STYLE_SET& style, const char* text,
                           WM_CALLBACK action, void* data, void* data2)
    : WM_SCREEN_OBJECT(style.visible, action, data, data2)
{
    shading_type = style.shading_type;
    setup(px, py, -1, -1, style.bg_colour, style.fg_colour, text, style.font_id, style.font_x_sz,
          style.font_y_sz);
    apply_style(style);
}

WM_CHECK_BOX::WM_CHECK_BOX(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, WM_STYLE_SET& style,
                           const char* text, WM_CALLBACK action, void* data, void* data2)
    : WM_SCREEN_OBJECT(style.visible, action, data, data2)
{
    shading_type = style.shading_type;
    setup(x1, y1, x2, y2, style.bg_colour, style.fg_colour, text, style.font_id, style.font_x_sz,
          style.font_y_sz);
    apply_style(style);
}

WM_CHECK_BOX::WM_CHECK_BOX(INT_S16 px, INT_S16 py, COLOUR background, COLOUR text_col,
                           const char* text, INT_S8 font, INT_S16 font_x_size, INT_S16 font_y_size,
                           WM_CALLBACK action, void* data, void* data2, INT_U8 is_visible)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2)
{
    setup(px, py, -1, -1, background, text_col, text, font, font_x_size, font_y_size);
}

WM_CHECK_BOX::~WM_CHECK_BOX()
{
    leave_group();
    // The box may still hold the focus when it goes; its label is gone by then.
    if (box)
        box->focus_callback = nullptr;
}

void WM_CHECK_BOX::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR background,
                         COLOUR text_col, const char* text, INT_S8 font, INT_S16 font_x_size,
                         INT_S16 font_y_size)
{
    checked = 0;
    const INT_S16 fx = font_x_size == -1 ? surface->font_x_sz : font_x_size;
    const INT_S16 fy = font_y_size == -1 ? surface->font_y_sz : font_y_size;
    label_gap = (INT_S16)(fx / 2);

    INT_S16 side_w, side_h, label_w;
    // A label sized from the font alone is taller than the box by the font's descent (about a
    // quarter of its size), so that its text and the focus frame around it both have room under
    // the baseline; the box sits in the middle of that height.
    INT_S16 descent = 0;
    if (x2 == -1 || y2 == -1)
    {
        descent = (INT_S16)((fy + 3) / 4);
        const INT_S16 thick = get_shading_size(SCROBJ_SHADING_DEFAULT);
        side_w = (INT_S16)(fx + 2 * thick);
        side_h = (INT_S16)(fy + 2 * thick);
        if (side_w < MIN_BOX_SIDE)
            side_w = MIN_BOX_SIDE;
        if (side_h < MIN_BOX_SIDE)
            side_h = MIN_BOX_SIDE;
        label_w = 0;
    }
    else
    {
        side_w = side_h = (INT_S16)(y2 - y1 + 1);
        label_w = (INT_S16)((x2 - x1 + 1) - side_w - label_gap);
        if (label_w < 1)
            label_w = 1;
    }

    const INT_S16 box_y = (INT_S16)(y1 + descent / 2);
    box = new WM_BUTTON((INT_S16)(x1 + 1), (INT_S16)(box_y + 1), (INT_S16)(x1 + side_w - 3),
                        (INT_S16)(box_y + side_h - 3), background, text_col, "", font, font_x_size,
                        font_y_size, BUTTON_TYPE_NORMAL, bf_fixed_border, 0x800F, callback_of(),
                        this, nullptr, 1, TRIGGER_ON_RELEASE);
    box->state_callback = activated_callback;
    box->state_data = this;
    box->activated = activated_callback(box, this);
    box->allow_focus = 1;
    // Space toggles a check box; Return goes to the default button of its page or box.
    box->return_presses = 0;
    // The small box keeps its look; the label marks the box's keyboard focus around its text.
    box->focus_mark_for = nullptr;
    box->focus_callback = focus_callback_of_box;
    box->focus_data = this;
    add_object(box, 0);

    const INT_S16 label_x = (INT_S16)(x1 + label_gap + box->width);
    // A far corner left of the near one sizes the label to its text.
    const INT_S16 label_x2 =
        label_w > 0 ? (INT_S16)(label_x + label_w - 1) : (INT_S16)(label_x - 1);
    label = new WM_BUTTON(label_x, y1, label_x2, (INT_S16)(y1 + side_h + descent - 1),
                          COLOUR_INVISIBLE, text_col, text, font, font_x_size, font_y_size,
                          BUTTON_TYPE_NORMAL, bf_left_justify_text | bf_fixed_border, 0,
                          callback_of(), this, nullptr, 1, TRIGGER_ON_RELEASE);
    label->focus_mark_for = box;
    label->return_presses = 0;
    add_object(label, 0);

    x = x1;
    y = y1;
    width = (INT_S16)(label->width + label_gap + box->width);
    height = label->height;
    object_type |= WM_OBJECT_TYPE_CHECK_BOX;
    if (creation_callback)
        creation_callback(this, creation_data);
}

void WM_CHECK_BOX::hide(INT_U8 modals, INT_U8)
{
    WM_SCREEN_OBJECT::hide(modals, 1);
}

WM_SCREEN_OBJECT* WM_CHECK_BOX::find_object_at_pos(INT_S16 px, INT_S16 py)
{
    return (visible && WM_SCREEN_OBJECT::is_in_it(px, py)) ? this : nullptr;
}

void WM_CHECK_BOX::resize(INT_S16 w, INT_S16 h, INT_U8)
{
    if (fixed_size)
        return;
    box->resize((INT_S16)(h - 2), (INT_S16)(h - 2), 0);
    // A taller row makes the box wider too; the label never gives up the width its text needs
    // for that, so it keeps its whole text at its own font size, centred on the new height.
    INT_S16 label_w = (INT_S16)(w - h - label_gap);
    const INT_S16 needed =
        (INT_S16)(surface->get_string_width(label->font_id, label->font_x_sz, label->font_y_sz,
                                            label->text ? label->text : "", -1, 0) +
                  label->left_gap + label->right_gap);
    if (label_w < needed)
        label_w = needed;
    label->resize(label_w, h, 1);
    label->move((INT_S16)(x + h + label_gap), y);
}

INT_U8 WM_CHECK_BOX::can_have_focus()
{
    // The box takes the focus itself when it can, so that Tab stops once at a check box and
    // Return or Space on it toggles it.
    if (box->can_have_focus())
        return 0;
    return (box->allow_focus || label->allow_focus) && (box->enabled || label->enabled);
}

void WM_CHECK_BOX::draw_object() {}

void WM_CHECK_BOX::focus_callback_of_box(WM_SCREEN_OBJECT*, void* data)
{
    WM_CHECK_BOX* check_box = static_cast<WM_CHECK_BOX*>(data);
    if (check_box && check_box->label && check_box->label->visible)
        check_box->label->request_draw();
}

WM_MESG WM_CHECK_BOX::monitor()
{
    const WM_MESG result = follow_arrow_keys();
    if (result != WM_MESG_NONE)
        return result;
    return WM_SCREEN_OBJECT::monitor();
}

void WM_CHECK_BOX::set_checked(INT_U8 on)
{
    checked = on ? 1 : 0;
    show_state();
    request_draw(0);
    if (group_next == nullptr)
        return;
    if (checked)
        for (WM_CHECK_BOX* other = group_next; other != this; other = other->group_next)
            if (other->checked)
            {
                other->checked = 0;
                other->show_state();
                other->request_draw(0);
            }
    set_group_stops();
}

void WM_CHECK_BOX::join_group(WM_CHECK_BOX* other)
{
    leave_group();
    if (other == nullptr || other == this)
        return;
    if (other->group_next == nullptr)
        other->group_next = other->group_prev = other;
    // Before other in the ring is after its last member.
    group_next = other;
    group_prev = other->group_prev;
    group_prev->group_next = this;
    other->group_prev = this;
    if (checked)
        set_checked(1);
    else
        set_group_stops();
}

void WM_CHECK_BOX::leave_group()
{
    if (group_next == nullptr)
        return;
    WM_CHECK_BOX* next = group_next;
    if (next->group_next == this)
        next->group_next = next->group_prev = nullptr; // the other one is alone now
    else
    {
        group_prev->group_next = next;
        next->group_prev = group_prev;
    }
    group_next = group_prev = nullptr;
    if (box)
        box->allow_focus = 1;
    next->set_group_stops();
}

WM_MESG WM_CHECK_BOX::callback(WM_SCREEN_OBJECT*, void* data, void*)
{
    return static_cast<WM_CHECK_BOX*>(data)->click();
}

INT_U8 WM_CHECK_BOX::activated_callback(WM_BUTTON*, void* data)
{
    return static_cast<WM_CHECK_BOX*>(data)->checked;
}

// ---- Private operations ------------------------------------------------------------------------

WM_MESG WM_CHECK_BOX::click()
{
    if (group_next && checked)
        return WM_MESG_NONE; // the choice stays
    set_checked(checked ? 0 : 1);
    WM_CALLBACK owner = WM_SCREEN_OBJECT::callback;
    if (owner == nullptr)
        return WM_MESG_NONE;
    wm_play_action_sound();
    return owner(this, user_data, user_data2);
}

void WM_CHECK_BOX::set_group_stops()
{
    if (group_next == nullptr)
        return;
    INT_U8 any = 0;
    WM_CHECK_BOX* member = this;
    do
    {
        any = (INT_U8)(any | member->checked);
        member = member->group_next;
    } while (member != this);
    do
    {
        if (member->box)
            member->box->allow_focus = any ? member->checked : 1;
        member = member->group_next;
    } while (member != this);
}

// An arrow key on the focused member of a group moves the focus and the choice to the next
// member that can take them, Down and Right forward, Up and Left back, round the ring. Only a key
// that is still down counts, so that a key code nobody took earlier cannot move the choice later.
WM_MESG WM_CHECK_BOX::follow_arrow_keys()
{
    if (group_next == nullptr || !visible || (focal_object != box && focal_object != label))
        return WM_MESG_NONE;
    const INT_S32 key = KEYBOARD::code;
    const bool forward = key == KEY_DOWN || key == KEY_RIGHT;
    if ((!forward && key != KEY_UP && key != KEY_LEFT) || !KEYBOARD::get_key_value((INT_U32)key))
        return WM_MESG_NONE;
    KEYBOARD::get_code();
    for (WM_CHECK_BOX* m = forward ? group_next : group_prev; m != this;
         m = forward ? m->group_next : m->group_prev)
        if (m->visible && m->box && m->box->enabled)
        {
            // The member becomes the group's stop with the choice; it takes the focus first, as
            // the owner's callback may act on the focus.
            m->box->allow_focus = 1;
            m->box->take_focus();
            return m->checked ? WM_MESG_HANDLED : m->click();
        }
    return WM_MESG_HANDLED;
}

void WM_CHECK_BOX::apply_style(WM_STYLE_SET& style)
{
    // The box opens its images by the style's folder and name. A style whose images a reader of
    // outside data refused lends only what it holds itself, and nothing when it holds none.
    if (style.image_filename && style.image_filename[0])
    {
        if (!style.images_refused)
            box->set_images(style.image_path, style.image_filename, nullptr);
        else if (style.get_image_cache_loaded())
            box->set_images(style.image_path, style.image_filename, &style);
    }
    if (style.ssf & ssf_dont_resize_image)
        box->flags |= bf_dont_resize_image;
    const struct
    {
        COLOUR source;
        COLOUR* target;
    } colours[] = {
        {style.highlight_text_colour, &label->highlight_text_colour},
        {style.mouse_over_colour, &label->mouse_over_colour},
        {style.mouse_over_text_colour, &label->mouse_over_text_colour},
        {style.flashing_text_colour, &label->flashing_text_colour},
        {style.disabled_colour, &label->disabled_colour},
        {style.disabled_text_colour, &label->disabled_text_colour},
        {style.active_text_colour, &label->active_text_colour},
    };
    for (const auto& entry : colours)
        if (entry.source.is_visible())
        {
            *entry.target = entry.source;
            if (label->visible)
                label->request_draw();
        }
}

void WM_CHECK_BOX::show_state()
{
    if (!box->is_graphical())
        box->set_string(checked ? "X" : " ", 0);
}

WM_CALLBACK WM_CHECK_BOX::callback_of()
{
    return &WM_CHECK_BOX::callback;
}
