// The menu button: opening its popup beside itself (flipping sides to fit), taking the closed
// popup back off the modal list, and menu groups that hand the open popup from member to member.
#include "wm_menu.h"

#include "wm_floating_menu.h"
#include "wm_page_manager.h"
#include "wm_style_set.h"

// ---- Constants ---------------------------------------------------------------------------------

int WM_MENU::menu_mode = 0;
// Used for the popup when the constructor is given no effects.
EFFECT_INFO WM_MENU::default_menu_effect_info = {0x0060, 100, 200, 0xE0};

// ---- Public operations -------------------------------------------------------------------------

WM_MENU::WM_MENU(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, const char* text, MENU_TYPE type,
                 WM_STYLE_SET& button_style, WM_STYLE_SET& popup_style, WM_STYLE_SET* item_style,
                 WM_STYLE_SET* alternate_item_style, WM_STYLE_SET* separator_style,
                 WM_STYLE_SET* scroll_up_style, WM_STYLE_SET* scroll_down_style,
                 EFFECT_INFO* effects, WM_STYLE_SET* submenu_style)
    : WM_BUTTON(x1, y1, x2, y2, button_style, text, nullptr, menu_callback, nullptr, nullptr,
                TRIGGER_ON_PRESS)
{
    // The base constructor got a null for the data; menu_callback needs the menu itself there and
    // does nothing without it.
    user_data = this;
    setup(type, popup_style, item_style, alternate_item_style, separator_style, scroll_up_style,
          scroll_down_style, effects, submenu_style);
    // Must follow setup, which sets both gaps to 0. The popup's first position therefore ignores
    // them, and open_popup places it again with the gaps.
    popup_x_gap = button_style.x_spacing;
    popup_y_gap = button_style.y_spacing;
}

WM_MENU::WM_MENU(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR background, COLOUR text_col,
                 COLOUR highlight, COLOUR highlight_text, const char* text, INT_U8 is_visible,
                 MENU_TYPE type, EFFECT_INFO* effects)
    : WM_BUTTON(x1, y1, x2, y2, background, text_col, text, BUTTON_TYPE_NORMAL, 0, 0x000F,
                menu_callback, nullptr, nullptr, is_visible, TRIGGER_ON_PRESS)
{
    user_data = this;
    // Only colours are given, so a popup style is made from them. With no item style passed on,
    // setup derives the rows' colours from this one too.
    WM_STYLE_SET popup_style;
    popup_style.fg_colour = text_col;
    popup_style.bg_colour = background;
    popup_style.highlight_colour = highlight;
    popup_style.highlight_text_colour = highlight_text;
    popup_style.shading_flags = 0x000F;
    popup_style.ssf = 5;
    popup_style.visible = is_visible;
    setup(type, popup_style, nullptr, nullptr, nullptr, nullptr, nullptr, effects, nullptr);
}

// The menu owns its popup and deletes it here. Before that, the neighbours in the group, the modal
// list and active_menu must all let go, or they would keep pointers to deleted objects.
WM_MENU::~WM_MENU()
{
    remove_from_group();
    if (popup)
    {
        // Never left behind on the modal list, open or closing.
        if (popup->is_modal_object())
            remove_modal_object(popup, 0, 0);
        if (WM_FLOATING_MENU::active_menu == popup)
            WM_FLOATING_MENU::active_menu = nullptr;
        delete popup;
        popup = nullptr;
    }
}

// Builds the popup hidden and off the modal list; open_popup puts it there when needed. Gaps,
// group links and the open callback are all reset, so they can only be set afterwards.
void WM_MENU::setup(MENU_TYPE type, WM_STYLE_SET& popup_style, WM_STYLE_SET* item_style,
                    WM_STYLE_SET* alternate_item_style, WM_STYLE_SET* separator_style,
                    WM_STYLE_SET* scroll_up_style, WM_STYLE_SET* scroll_down_style,
                    EFFECT_INFO* effects, WM_STYLE_SET* submenu_style)
{
    popup_open = 0;
    group_next = group_prev = nullptr;
    menu_type = type;
    parent = nullptr;
    open_callback = nullptr;
    open_data = open_data2 = nullptr;
    popup_x_gap = popup_y_gap = 0;

    WM_STYLE_SET item;
    // Without an item style the rows take the popup's colours and font, with left-justified text.
    if (item_style)
        item = *item_style;
    else
    {
        item.fg_colour = popup_style.fg_colour;
        item.bg_colour = popup_style.bg_colour;
        item.highlight_colour = popup_style.highlight_colour;
        item.highlight_text_colour = popup_style.highlight_text_colour;
        item.font_id = popup_style.font_id;
        item.font_x_sz = popup_style.font_x_sz;
        item.font_y_sz = popup_style.font_y_sz;
        item.ssf = ssf_left_justify_text;
        item.ssef = ssef_auto_depress;
    }
    popup =
        new WM_FLOATING_MENU(x, y, nullptr, popup_style, popup_style, item, alternate_item_style, 0,
                             1, separator_style, scroll_up_style, scroll_down_style,
                             effects ? effects : &default_menu_effect_info, submenu_style);
    // Makes the popup with its frame at least as wide as the button: for a button of 120 and a
    // frame of 6, the minimum is 114.
    popup->min_width = (INT_S16)(width - popup->get_horizontal_frame());
    popup->owner_menu = this;
    popup->not_owned = 1;
    // The qualified call runs WM_DIALOG's own hide, whatever WM_FLOATING_MENU may override.
    popup->WM_DIALOG::hide(0, 0);

    // Modes 1 and 2 override the button type for menus built from now on; with other values the
    // type from the button constructor stays.
    if (menu_mode == 1 || menu_mode == 2)
    {
        if (visible)
            request_draw();
        button_type = menu_mode == 1 ? BUTTON_TYPE_NORMAL : BUTTON_TYPE_AUTO_ACTIVATE;
    }
    object_type |= WM_OBJECT_TYPE_MENU;
    if (creation_callback)
        creation_callback(this, creation_data);
    position_popup();
}

// Places the popup on the side given by menu_type and, if it runs out of the allowed area there,
// tries the opposite side in a second pass. It flips only when the other side has room, so a popup
// that fits on neither side stays put. The flip is stored in menu_type, and later calls start from
// the new side.
void WM_MENU::position_popup()
{
    if (popup == nullptr)
        return;
    for (int pass = 0; pass < 2; ++pass)
    {
        const INT_S16 gx = popup_x_gap, gy = popup_y_gap;
        INT_S16 pw = popup->width, ph = popup->height;
        switch (menu_type)
        {
        case MENU_TYPE_BELOW: popup->WM_DIALOG::move(x, (INT_S16)(y + height + gy)); break;
        case MENU_TYPE_ABOVE: popup->WM_DIALOG::move(x, (INT_S16)(y - ph - gy)); break;
        case MENU_TYPE_LEFT: popup->WM_DIALOG::move((INT_S16)(x - pw - gx), y); break;
        case MENU_TYPE_RIGHT: popup->WM_DIALOG::move((INT_S16)(x + width + gx), y); break;
        }
        popup->calc_new_size();
        INT_S16 ax1, ay1, ax2, ay2;
        WM_PAGE_MANAGER::get_popup_area(ax1, ay1, ax2, ay2);
        // calc_new_size may have changed the size, so the fit is tested with fresh values.
        pw = popup->width;
        ph = popup->height;
        MENU_TYPE flipped = menu_type;
        switch (menu_type)
        {
        case MENU_TYPE_BELOW:
            // With y 560, height 20, no gap, a popup height of 100 and an area from 0 to 600, the
            // popup would end at 680. Above, it would start at 460, so it flips.
            if (!(y + height + gy + ph <= ay2) && y - gy - ph > ay1)
                flipped = MENU_TYPE_ABOVE;
            break;
        case MENU_TYPE_ABOVE:
            if (!(y + height + gy + ph >= ay2 || y - gy - ph >= ay1))
                flipped = MENU_TYPE_BELOW;
            break;
        case MENU_TYPE_LEFT:
            if (!(x - pw - gx >= ax1 || x + width + gx + pw >= ax2))
                flipped = MENU_TYPE_RIGHT;
            break;
        case MENU_TYPE_RIGHT:
            if (!(x - pw - gx <= ax1 || x + width + gx + pw <= ax2))
                flipped = MENU_TYPE_LEFT;
            break;
        }
        if (flipped == menu_type)
            return;
        menu_type = flipped;
    }
}

// Pressing the button toggles the popup. It is closed only if it is on the modal list, visible and
// already drawn; in all other states it is opened.
WM_MESG WM_MENU::menu_callback(WM_SCREEN_OBJECT*, void* data, void*)
{
    WM_MENU* menu = static_cast<WM_MENU*>(data);
    if (menu == nullptr || menu->popup == nullptr)
        return WM_MESG_NONE;
    WM_FLOATING_MENU* popup = menu->popup;
    if (popup->is_modal_object() && popup->visible && popup->drawn)
    {
        popup->close(0);
        return WM_MESG_NONE;
    }
    menu->open_popup();
    return WM_MESG_NONE;
}

// Groups are rings linked both ways, and the menu goes in just before other. With A and B in a
// ring, adding C to A gives A, B, C and back to A. The menu leaves its old group first, so passing
// null only removes it.
void WM_MENU::add_to_group(WM_MENU* other)
{
    remove_from_group();
    if (other == nullptr || other == this)
        return;
    if (other->group_next)
    {
        WM_MENU* before = other->group_prev;
        group_next = other;
        group_prev = before;
        before->group_next = this;
        other->group_prev = this;
    }
    else
    {
        group_next = group_prev = other;
        other->group_next = other->group_prev = this;
    }
}

// Returns the member that followed this one, or null if there was no group. The caller can use it
// to reach the rest of the ring.
WM_MENU* WM_MENU::remove_from_group()
{
    if (group_next == nullptr)
        return nullptr;
    WM_MENU* following = group_next;
    // Equal links mean a ring of two. The one left behind gets null links, since a null group_next
    // is the sign for "no group" and a ring of one is never kept.
    if (group_next == group_prev)
    {
        group_next->group_next = group_next->group_prev = nullptr;
    }
    else
    {
        group_prev->group_next = group_next;
        group_next->group_prev = group_prev;
    }
    group_next = group_prev = nullptr;
    return following;
}

// Looks at this menu first and then round the ring. A menu without a group gives null even if the
// point is on its own button.
WM_MENU* WM_MENU::find_group_member_at_pos(INT_S16 px, INT_S16 py)
{
    if (group_next == nullptr)
        return nullptr;
    if (is_in_it(px, py))
        return this;
    for (WM_MENU* m = group_next; m && m != this; m = m->group_next)
        if (m->is_in_it(px, py))
            return m;
    return nullptr;
}

void WM_MENU::set_hotkey(INT_U32 key_code)
{
    WM_BUTTON::set_hotkey(key_code);
    if (popup)
        popup->hotkey = key_code;
}

void WM_MENU::hide(INT_U8 modals, INT_U8 with_children)
{
    WM_SCREEN_OBJECT::hide(modals, with_children);
    if (popup)
        popup->hide_with_popup_children();
}

// A popup on the modal list keeps its area for now; take_popup_back gives it the menu's area once
// it has closed.
void WM_MENU::set_area(INT_S16 new_area)
{
    if (popup && !popup->is_modal_object())
        popup->set_area(new_area);
    WM_BUTTON::set_area(new_area);
}

void WM_MENU::move(INT_S16 nx, INT_S16 ny)
{
    if (nx == x && ny == y)
        return;
    WM_BUTTON::move(nx, ny);
    position_popup();
}

void WM_MENU::resize(INT_S16 w, INT_S16 h, INT_U8 with_children)
{
    if (w == width && h == height)
        return;
    const bool popup_visible = popup && popup->visible;
    WM_BUTTON::resize(w, h, with_children);
    if (popup)
    {
        // The minimum width follows the button, and has to be set before calc_new_size uses it.
        // Placing comes last because it depends on both new sizes.
        popup->min_width = (INT_S16)(width - popup->get_horizontal_frame());
        popup->calc_new_size();
        if (popup_visible)
            popup->request_draw(0);
    }
    position_popup();
}

void WM_MENU::draw_object()
{
    WM_BUTTON::draw_object();
}

WM_MESG WM_MENU::monitor()
{
    // popup_open still set with a hidden popup means that the popup has closed since it was
    // opened. This is where it leaves the modal list.
    if (popup_open && popup && !popup->visible)
        take_popup_back();
    return WM_BUTTON::monitor();
}

// Follows the pointer while the popup is open: it hands over to another group member under the
// pointer, or closes an auto-activated menu that the pointer has left.
WM_MESG WM_MENU::update(INT_U8 modal_pass)
{
    if (!visible)
        return WM_MESG_NONE;
    const WM_MESG result = WM_BUTTON::update(modal_pass);
    if (result != WM_MESG_NONE)
        return result;
    // Nothing is handed over or closed until the popup has finished its fade and slide.
    if (!popup_open || popup == nullptr || !popup->visible || popup->alpha != popup->to_alpha ||
        popup->x != popup->slide_to_x || popup->y != popup->slide_to_y)
        return WM_MESG_NONE;
    const INT_S16 mx = MOUSE::x, my = MOUSE::y;
    if (WM_BUTTON::is_in_it(mx, my) || popup->is_in_menu(mx, my))
        return WM_MESG_NONE;
    for (WM_MENU* m = group_next; m && m != this; m = m->group_next)
    {
        if (!m->is_in_it(mx, my))
            continue;
        // A disabled member can't take over, and the search ends there; an auto-activated menu
        // still closes below.
        if (!m->enabled)
            break;
        // Both popups skip their effects so that the change from one member to the next is
        // immediate. This menu's popup_open stays set until its monitor finds the popup hidden and
        // takes it back.
        popup->skip_effects = 1;
        popup->close(0);
        reset_state();
        m->position_popup();
        if (m->open_callback)
            m->open_callback(m, m->open_data, m->open_data2);
        if (m->popup)
        {
            m->popup->hide(0, 0);
            m->popup->skip_effects = 1;
            if (!m->popup->is_modal_object())
                m->add_modal_object(m->popup, 0);
            m->popup->request_draw(1);
        }
        // The new member didn't go through menu_callback, so its open and pressed states are set
        // by hand. Without popup_open, its monitor would never take the popup back.
        m->popup_open = 1;
        m->pressed = 1;
        m->request_draw();
        return WM_MESG_NONE;
    }
    if (button_type == BUTTON_TYPE_AUTO_ACTIVATE)
    {
        popup->close(0);
        reset_state();
    }
    return WM_MESG_NONE;
}

// ---- Private operations ------------------------------------------------------------------------

void WM_MENU::open_popup()
{
    // Runs before the popup is placed, so that lines added by the callback count in its size and
    // in the choice of side. The caller must have checked that popup isn't null.
    if (open_callback)
        open_callback(this, open_data, open_data2);
    if (!popup->is_modal_object())
        add_modal_object(popup, 0);
    popup->reset();
    popup->request_draw(1);
    popup->start_fade(255);
    position_popup();
    popup_open = 1;
}

// Undoes what open_popup did to the modal list. Clearing popup_open makes it run once for each
// opening; monitor checks popup before calling.
void WM_MENU::take_popup_back()
{
    if (popup->is_modal_object())
        remove_modal_object(popup, 0, 0);
    popup->set_area(area);
    popup_open = 0;
}
