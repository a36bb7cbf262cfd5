// The popup menu panel: items in a one-column grid, sizing to the widest item inside the popup
// area, "^" and "v" scroll rows, keyboard mode, type-ahead, and closing by choice, Escape or a
// click outside.
#include "wm_floating_menu.h"

#include <cstdio>
#include <cstring>

#include "input.h"
#include "os_services.h"
#include "sound.h"
#include "velk_string.h"
#include "wm_button.h"
#include "wm_grid.h"
#include "wm_menu.h"
#include "wm_page_manager.h"
#include "wm_script.h"

// ---- Constants ---------------------------------------------------------------------------------

WM_FLOATING_MENU* WM_FLOATING_MENU::active_menu = nullptr;
EFFECT_INFO WM_FLOATING_MENU::default_floating_menu_effect_info = {0x000F, 200, 200, 0xE0};

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// Gives the menu its own heap copy, which the destructor deletes. Null stays null and later
// selects the default look.
WM_STYLE_SET* copy_style(WM_STYLE_SET* style)
{
    return style ? new WM_STYLE_SET(*style) : nullptr;
}

// A gap of -1 means "as thick as the shading", so the real width has to be looked up before it is
// added to a row's width.
INT_S16 style_gap(WM_STYLE_SET& style, INT_S16 value)
{
    return value == -1 ? WM_SCREEN_OBJECT::get_shading_type_size(style.shading_type) : value;
}

// The button bit is tested before the script bit, matching is_label(), which does not count an
// object carrying both as a label.
const char* object_text(WM_SCREEN_OBJECT* o)
{
    if (o == nullptr)
        return nullptr;
    if (o->object_type & WM_OBJECT_TYPE_BUTTON)
        return static_cast<WM_BUTTON*>(o)->text;
    if (o->object_type & WM_OBJECT_TYPE_SCRIPT)
        return static_cast<WM_SCRIPT*>(o)->get_string();
    return nullptr;
}

// True for plain text rows such as separators. calc_new_size() uses it to keep them off the edges
// of a scrolled view.
bool is_label(WM_SCREEN_OBJECT* o)
{
    return o && (o->object_type & WM_OBJECT_TYPE_SCRIPT) &&
           !(o->object_type & WM_OBJECT_TYPE_BUTTON);
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

WM_FLOATING_MENU::WM_FLOATING_MENU(INT_S16 px, INT_S16 py, const char* title_text,
                                   WM_STYLE_SET& dialog_style, WM_STYLE_SET& title_style,
                                   WM_STYLE_SET& item_style, WM_STYLE_SET* alternate_style,
                                   INT_U8 can_be_dragged, INT_U8 is_not_owned,
                                   WM_STYLE_SET* separator, WM_STYLE_SET* scroll_up,
                                   WM_STYLE_SET* scroll_down, EFFECT_INFO* effects,
                                   WM_STYLE_SET* submenu)
    : WM_DIALOG(px, py, 50, 50, title_text, &dialog_style, &title_style, &item_style,
                effects ? effects : &default_floating_menu_effect_info)
{
    // Held by pointer, unlike the styles copied below, so a caller's alternate style must outlive
    // the menu. The fallback to the menu's own style means it can be dereferenced without a null
    // test.
    alternate_item_style = alternate_style ? alternate_style : &object_style_set;
    draggable = can_be_dragged;
    not_owned = is_not_owned;
    separator_style = copy_style(separator);
    scroll_up_style = copy_style(scroll_up);
    scroll_down_style = copy_style(scroll_down);
    submenu_style = copy_style(submenu);
    grid_style.ssf = 0;
    // The grid shows no scroll bar; the "^" and "v" rows placed by check_for_scrolling_buttons()
    // do that work.
    grid_style.ssef = ssef_grid_scroll_by_line | ssef_grid_no_scrollbar;
    grid_style.bg_colour = COLOUR_INVISIBLE;
    grid_style.y_spacing = 0;

    WM_STYLE_SET& d = dialog_style_set;
    // A font height of -1 means the surface's own font, or 0 when there is no surface yet.
    INT_S16 rh = d.font_y_sz == -1 ? (surface ? surface->font_y_sz : 0) : d.font_y_sz;
    rh = (INT_S16)(rh + WM_GRID::calc_y_cell_gap_from_style_set(d) +
                   (d.y_spacing > 0 ? d.y_spacing : 0));
    grid = new WM_GRID(grid_style.visible);
    INT_S16 one = 1;
    grid->setup(0, 0, 49, 49, 1, &one, grid_style, grid_style);
    grid->visible_lines = 0;
    grid->set_current_row_height(rh);
    // Menus start in mouse mode. set_childrens_allowed_focus() turns this on with the first arrow
    // or paging key, or with a type-ahead match.
    grid->keyboard_navigation = 0;
    WM_DIALOG::add_object(grid, 1);

    calc_new_size();
    object_type |= WM_OBJECT_TYPE_FLOATING_MENU;
    if (creation_callback)
        creation_callback(this, creation_data);
}

WM_FLOATING_MENU::~WM_FLOATING_MENU()
{
    // Keeps the shared pointer from outliving the menu it names.
    if (active_menu == this)
        active_menu = nullptr;
    WM_SCREEN_OBJECT::hide(0, 0);
    set_childrens_allowed_focus(0);
    delete separator_style;
    delete scroll_up_style;
    delete scroll_down_style;
    separator_style = scroll_up_style = scroll_down_style = nullptr;
    // Puts covered items back into the grid before emptying it, and takes the scroll buttons out
    // of their cells, so the two deletes below free buttons the grid no longer refers to.
    clear();
    delete scroll_up_button;
    delete scroll_down_button;
    scroll_up_button = scroll_down_button = nullptr;
    delete submenu_style;
    submenu_style = nullptr;
}

INT_S16 WM_FLOATING_MENU::get_horizontal_frame()
{
    WM_STYLE_SET& d = dialog_style_set;
    return (INT_S16)(d.border_left_gap + d.border_right_gap + d.cell_left_gap + d.cell_right_gap);
}

// ---- Rows ----

WM_BUTTON* WM_FLOATING_MENU::add_button(const char* text, WM_CALLBACK action, void* data,
                                        void* data2, INT_U8 separator_before)
{
    if (text == nullptr || grid == nullptr)
        return nullptr;
    // The separator takes a row of its own, so item_count moves on before the button's row is
    // chosen below.
    if (separator_before)
        add_seperator();
    INT_S16 x1, y1, x2, y2;
    grid->get_cell_coords(0, grid->rows_sz, x1, y1, x2, y2);
    // parity counts items but not separators, so the two styles keep alternating across a
    // separator. For A, separator, B the rows are 0, 1 and 2 while parity is 0 for A and 1 for B,
    // which gets the alternate style.
    WM_STYLE_SET& style = (parity & 1) ? *alternate_item_style : object_style_set;
    // An empty cell can have its far corner before its near one; the corners are then made equal.
    WM_BUTTON* button = new WM_BUTTON(x1, y1, x2 < x1 ? x1 : x2, y2 < y1 ? y1 : y2, style, text,
                                      nullptr, action, data, data2, TRIGGER_ON_RELEASE);
    button->ignore_clicked_in_me = 1;
    button->allow_focus = 0;
    // When the grid refuses the row, the button is deleted and the caller gets null. The size is
    // still worked out again, because a separator may have been added and add_seperator() does not
    // resize the menu.
    if (grid->add_object(0, item_count, button) == nullptr)
    {
        delete button;
        calc_new_size();
        return nullptr;
    }
    ++item_count;
    ++parity;
    calc_new_size();
    return button;
}

WM_MENU* WM_FLOATING_MENU::add_menu(const char* text, INT_U8 separator_before, INT_U8 right_arrow,
                                    WM_STYLE_SET* style_a, WM_STYLE_SET* style_b)
{
    if (text == nullptr || grid == nullptr)
        return nullptr;
    if (separator_before)
        add_seperator();
    INT_S16 x1, y1, x2, y2;
    grid->get_cell_coords(0, grid->rows_sz, x1, y1, x2, y2);
    const bool even = (parity & 1) == 0;
    WM_STYLE_SET& button_style = even ? object_style_set : *alternate_item_style;
    WM_STYLE_SET& popup_style = submenu_style ? *submenu_style : dialog_style_set;
    // The submenu's two row styles swap with this row's parity: on an even row it starts with
    // style_a and alternates with style_b, on an odd row the other way round. Missing styles fall
    // back to this menu's own pair.
    WM_STYLE_SET* item =
        even ? (style_a ? style_a : &object_style_set) : (style_b ? style_b : alternate_item_style);
    WM_STYLE_SET* alternate =
        even ? (style_b ? style_b : alternate_item_style) : (style_a ? style_a : &object_style_set);
    WM_MENU* menu = new WM_MENU(x1, y1, x2 < x1 ? x1 : x2, y2 < y1 ? y1 : y2, text, MENU_TYPE_RIGHT,
                                button_style, popup_style, item, alternate, separator_style,
                                scroll_up_style, scroll_down_style, nullptr, nullptr);
    menu->allow_focus = 0;
    if (right_arrow && !(menu->flags & bf_right_arrow))
    {
        if (menu->visible)
            menu->request_draw();
        menu->flags |= bf_right_arrow;
    }
    // end_linked_popup() climbs through this link. It points to the menu that owns this popup, or
    // to the popup itself when nothing owns it, and the climb tells the two cases apart by their
    // type bits.
    menu->parent = owner_menu ? (WM_SCREEN_OBJECT*)owner_menu : (WM_SCREEN_OBJECT*)this;
    if (menu->visible)
        menu->request_draw();
    menu->button_type = BUTTON_TYPE_AUTO_ACTIVATE;
    if (grid->add_object(0, item_count, menu) == nullptr)
    {
        delete menu;
        return nullptr;
    }
    ++item_count;
    ++parity;
    if (menu->popup)
    {
        // Makes the submenu at least as wide as this grid; its own calc_new_size() adds the frame
        // to this minimum.
        menu->popup->min_width = grid->width;
        menu->position_popup();
    }
    calc_new_size();
    if (menu->popup)
        menu->popup->hide(0, 0);
    menu->reset_state();
    return menu;
}

WM_SCREEN_OBJECT* WM_FLOATING_MENU::add_seperator()
{
    if (grid == nullptr)
        return nullptr;
    // Kept so that the height set for the separator row does not carry over to the items added
    // after it.
    const INT_S16 remembered = (INT_S16)(grid->current_row_height + grid->grid_style.y_spacing);
    WM_SCRIPT* label;
    INT_S16 row_height;
    if (separator_style)
    {
        label = new WM_SCRIPT(0, 0, -1, -1, *separator_style, "");
        // The row is as high as the skin's middle column: the label's own height follows its
        // font, which would make a thin separator image as tall as an item.
        row_height = 0;
        const IMAGE* column[3] = {label->images.top_mid, label->images.mid_mid,
                                  label->images.bottom_mid};
        for (const IMAGE* slice : column)
            if (slice)
                row_height = (INT_S16)(row_height + slice->height);
        // A style without images in its middle column gets the grid's smallest row height. With
        // slices of 2, 3 and 2 pixels the row is 7 high instead.
        if (row_height == 0)
            row_height = WM_GRID::calc_min_row_height(grid->grid_style, nullptr);
    }
    else
    {
        row_height = 3;
        label = new WM_SCRIPT(0, 0, -1, 3, "", -1, -1, -1, grid_style.bg_colour,
                              grid_style.bg_colour, 1, 1);
        label->shading_type = SCROBJ_SHADING_SINGLE;
        label->shading_flags = 0xFF;
    }
    grid->set_current_row_height(row_height);
    if (grid->add_object(0, item_count, label) == nullptr)
        delete label;
    else
        ++item_count;
    grid->set_current_row_height(remembered);
    return label;
}

// The scroll buttons have to go first, since covered items are outside the grid's cells and would
// otherwise miss grid->clear().
void WM_FLOATING_MENU::clear()
{
    clear_scrolling_buttons();
    if (grid)
        grid->clear(1);
    item_count = parity = first_visible = last_visible = 0;
    mouse_was_down = escape_was_down = return_was_down = 0;
}

// ---- Queries ----

WM_SCREEN_OBJECT* WM_FLOATING_MENU::row_object(INT_S16 row)
{
    if (grid == nullptr || row < 0 || row >= item_count)
        return nullptr;
    // While a scroll button covers a row, the grid cell holds the button and the real item is kept
    // aside; this returns the real one. The pointer is tested too, because an unused slot has row
    // number 0, which is also a real row.
    if (row == top_hidden_row && top_hidden_item)
        return top_hidden_item;
    if (row == bottom_hidden_row && bottom_hidden_item)
        return bottom_hidden_item;
    return grid->get_object(0, row);
}

// Null for a separator, an empty cell or a row out of range, so loops can call it on each row and
// skip what is not a button.
WM_BUTTON* WM_FLOATING_MENU::get_button(INT_S16 row)
{
    WM_SCREEN_OBJECT* o = row_object(row);
    return o && (o->object_type & WM_OBJECT_TYPE_BUTTON) ? static_cast<WM_BUTTON*>(o) : nullptr;
}

WM_MENU* WM_FLOATING_MENU::get_menu(INT_S16 row)
{
    WM_SCREEN_OBJECT* o = row_object(row);
    return o && (o->object_type & WM_OBJECT_TYPE_MENU) ? static_cast<WM_MENU*>(o) : nullptr;
}

// Counts open submenus as part of the menu, through every level, so a release inside one does not
// close its parents. A hidden popup answers 0.
INT_U8 WM_FLOATING_MENU::is_in_menu(INT_S16 px, INT_S16 py)
{
    if (!visible)
        return 0;
    if (is_in_it(px, py))
        return 1;
    for (INT_S16 r = 0; grid && r < grid->rows_sz; ++r)
    {
        WM_SCREEN_OBJECT* o = grid->get_object(0, r);
        if (o == nullptr)
            continue;
        if (o->object_type & WM_OBJECT_TYPE_MENU)
        {
            WM_MENU* m = static_cast<WM_MENU*>(o);
            // The qualified call tests the row's own rectangle; the submenu's area is asked for
            // separately.
            if (m->WM_BUTTON::is_in_it(px, py) || (m->popup && m->popup->is_in_menu(px, py)))
                return 1;
        }
        else if (o->is_in_it(px, py))
            return 1;
    }
    return 0;
}

INT_U8 WM_FLOATING_MENU::is_focal_object_in_visible_item()
{
    INT_S16 c, r;
    return grid && grid->find_focal_child_object(c, r, 0);
}

// Works from the deepest submenu outwards, hiding this menu last.
void WM_FLOATING_MENU::hide_with_popup_children()
{
    for (INT_S16 r = 0; r < item_count; ++r)
        if (WM_MENU* m = get_menu(r))
            if (m->popup)
                m->popup->hide_with_popup_children();
    hide(0, 0);
}

// Hiding also ends keyboard mode, so the menu is back in mouse mode when it is next shown.
void WM_FLOATING_MENU::hide(INT_U8 modals, INT_U8 with_children)
{
    WM_DIALOG::hide(modals, with_children);
    set_childrens_allowed_focus(0);
}

// The single switch for keyboard mode: the rows, the covered items, the scroll buttons and the
// grid's own flag change together, so focus cannot land on a row while the grid ignores the keys.
void WM_FLOATING_MENU::set_childrens_allowed_focus(INT_U8 on)
{
    for (INT_S16 r = 0; r < item_count; ++r)
        if (WM_BUTTON* b = get_button(r))
            b->allow_focus = on;
    if (top_hidden_item)
        top_hidden_item->allow_focus = on;
    if (bottom_hidden_item)
        bottom_hidden_item->allow_focus = on;
    if (scroll_up_button)
        scroll_up_button->allow_focus = on;
    if (scroll_down_button)
        scroll_down_button->allow_focus = on;
    if (grid)
        grid->keyboard_navigation = on;
}

// Prepares the menu to be shown again. The ignore flags hold until the buttons and the hotkey are
// released, and a zero was_visible makes monitor() treat the next visible pass as a fresh opening.
void WM_FLOATING_MENU::reset()
{
    for (INT_S16 r = 0; r < item_count; ++r)
        if (WM_BUTTON* b = get_button(r))
            b->reset_state();
    ignore_mouse = 1;
    ignore_hotkey = 1;
    mouse_was_down = escape_was_down = return_was_down = 0;
    was_visible = 0;
    type_buffer[0] = 0;
    type_time = 0;
}

void WM_FLOATING_MENU::hide_linked_popup(INT_U8 recurse)
{
    end_linked_popup(recurse, 0);
}

void WM_FLOATING_MENU::close_linked_popup(INT_U8 recurse)
{
    end_linked_popup(recurse, 1);
}

// ---- Scrolling and sizing ----

void WM_FLOATING_MENU::clear_scrolling_buttons()
{
    // Undoes check_for_scrolling_buttons(): each covered item returns to its cell and its slot is
    // emptied. Code that scrolls, moves the focus to a row or empties the grid calls this first,
    // so that it works on real items.
    if (grid == nullptr)
        return;
    if (top_hidden_item)
    {
        if (grid->get_object(0, top_hidden_row) == scroll_up_button && grid->rows)
            grid->rows[top_hidden_row]->objects[0] = nullptr;
        if (scroll_up_button)
            scroll_up_button->hide(0, 0);
        grid->rows[top_hidden_row]->objects[0] = top_hidden_item;
        top_hidden_item->request_draw(0);
        top_hidden_item = nullptr;
        top_hidden_row = 0;
    }
    if (bottom_hidden_item)
    {
        if (grid->get_object(0, bottom_hidden_row) == scroll_down_button && grid->rows)
            grid->rows[bottom_hidden_row]->objects[0] = nullptr;
        if (scroll_down_button)
            scroll_down_button->hide(0, 0);
        grid->rows[bottom_hidden_row]->objects[0] = bottom_hidden_item;
        bottom_hidden_item->request_draw(0);
        bottom_hidden_item = nullptr;
        bottom_hidden_row = 0;
    }
}

void WM_FLOATING_MENU::check_for_scrolling_buttons()
{
    if (grid == nullptr || grid->rows_sz == 0 ||
        grid->get_total_height() <= grid->get_visible_height())
    {
        clear_scrolling_buttons();
        return;
    }
    // Puts a scroll button into a row's cell. The button is built on first use and then kept for
    // reuse, so later calls just fit it to the new cell; the menu's destructor deletes it.
    auto make_row = [&](WM_BUTTON*& button, WM_STYLE_SET* style, const char* arrow, INT_S16 row,
                        void* direction) {
        if (button == nullptr)
        {
            WM_STYLE_SET& s = style ? *style : object_style_set;
            INT_S16 x1, y1, x2, y2;
            grid->get_cell_coords(0, row, x1, y1, x2, y2);
            button = new WM_BUTTON(x1, y1, x2 < x1 ? x1 : x2, y2 < y1 ? y1 : y2, s,
                                   (s.ssef & ssef_fm_hide_scrolling_arrows) ? "" : arrow, nullptr,
                                   scrolling_callback, this, direction,
                                   TRIGGER_ON_PRESS | TRIGGER_AUTO_REPEAT);
            if (button->visible)
                button->request_draw();
            button->button_type = BUTTON_TYPE_AUTO_ACTIVATE;
            button->not_owned = 1;
        }
        // Set on each placement, because keyboard mode may have changed since the button was
        // built.
        button->allow_focus = grid->keyboard_navigation;
        grid->rows[row]->objects[0] = button;
        INT_S16 x1, y1, x2, y2;
        grid->get_cell_coords(0, row, x1, y1, x2, y2);
        // Cell corners are inclusive, hence the + 1: from 10 to 109 is 100 pixels.
        button->resize((INT_S16)(x2 - x1 + 1), (INT_S16)(y2 - y1 + 1), 1);
        button->move(x1, y1);
        button->set_area(area);
        button->request_draw(0);
    };
    // The "^" button covers the first visible row rather than adding one, so that item is set
    // aside and hidden until clear_scrolling_buttons() restores it.
    if (top_hidden_item == nullptr && first_visible > 0 && first_visible < grid->rows_sz)
    {
        top_hidden_item = grid->get_object(0, first_visible);
        top_hidden_row = first_visible;
        if (top_hidden_item)
            top_hidden_item->hide(0, 0);
        make_row(scroll_up_button, scroll_up_style, "^", first_visible, (void*)1);
    }
    // The scroll value runs backwards: the maximum is the top of the list and 0 the bottom. A
    // value of 0 therefore means nothing lies below and no "v" row is needed.
    const INT_S32 value = grid->scroll.get_long(grid->scroll.value);
    if (bottom_hidden_item == nullptr && value != 0 && last_visible < grid->rows_sz &&
        !(top_hidden_item && last_visible == top_hidden_row))
    {
        bottom_hidden_item = grid->get_object(0, last_visible);
        bottom_hidden_row = last_visible;
        if (bottom_hidden_item)
            bottom_hidden_item->hide(0, 0);
        make_row(scroll_down_button, scroll_down_style, "v", last_visible, (void*)0);
    }
}

// Sizes the menu to its content. One pass over the rows takes the widest as W and adds up heights
// from the first visible row until the popup area is full; it also sets first_visible,
// last_visible and hidden_height. Then the grid is fitted, the scroll position restored, the menu
// pushed inside the area and the scroll buttons placed.
void WM_FLOATING_MENU::calc_new_size()
{
    if (grid == nullptr)
        return;
    INT_S16 ax1, ay1, ax2, ay2;
    WM_PAGE_MANAGER::get_popup_area(ax1, ay1, ax2, ay2);
    WM_STYLE_SET& d = dialog_style_set;
    WM_STYLE_SET& item = object_style_set;
    IMAGE* s = surface;
    INT_S32 W = 0;
    if (title)
    {
        INT_S16 gap = 0;
        WM_SCRIPT::calc_xgap_from_style_set(title_style_set, gap);
        W = gap + (s ? s->get_string_width(title_style_set.font_id, title_style_set.font_x_sz,
                                           title_style_set.font_y_sz, title->get_string())
                     : 0);
    }
    INT_S32 H = WM_GRID::calc_y_border_gap_from_style_set(grid->grid_style) + get_title_height() +
                d.border_bottom_gap;
    W += d.border_left_gap + d.border_right_gap;
    INT_S32 offset = 0;
    const INT_S32 maximum = grid->scroll.get_long(grid->scroll.max);
    // Pixels scrolled off at the top; it stays 0 while all rows fit.
    if (grid->rows_sz > 0 && grid->get_total_height() > grid->get_visible_height())
        offset = maximum - grid->scroll.get_long(grid->scroll.value);
    first_visible = 0;
    hidden_height = 0;
    // -2 means no row has run out of room yet. A separate mark is needed because -1 is a possible
    // result when the walk back over labels passes row 0.
    INT_S32 cut = -2;
    const INT_S32 frame = get_horizontal_frame();
    for (INT_S16 i = 0; i < item_count; ++i)
    {
        WM_SCREEN_OBJECT* o = row_object(i);
        const INT_S32 oh = o ? o->height : 0;
        // Up to 2 leftover pixels do not count as another hidden row. With rows 20 high and an
        // offset of 41, the remainders are 41, 21 and 1, so two rows are hidden and first_visible
        // is 2.
        const bool scrolled_off = offset > 2;
        if (scrolled_off)
        {
            hidden_height += oh;
            ++first_visible;
            offset -= oh;
        }
        const char* text = object_text(o);
        INT_S32 row_width =
            style_gap(item, item.border_left_gap) + style_gap(item, item.border_right_gap) +
            (s && text ? s->get_string_width(item.font_id, item.font_x_sz, item.font_y_sz, text)
                       : 0) +
            WM_GRID::calc_x_border_gap_from_style_set(grid->grid_style) +
            WM_GRID::calc_x_cell_gap_from_style_set(grid->grid_style) + frame;
        if (row_width > W)
            W = row_width;
        if (cut == -2 && !scrolled_off)
        {
            // The row before the first one that does not fit becomes the last visible, and
            // separators there are dropped with their height. For item, separator, item with no
            // room for the third, cut goes from 1 to 0 and the menu ends on the first item.
            if (H + oh > ay2 - ay1)
            {
                cut = i - 1;
                while (cut >= 0 && is_label(row_object((INT_S16)cut)))
                {
                    WM_SCREEN_OBJECT* l = row_object((INT_S16)cut);
                    H -= l ? l->height : 0;
                    --cut;
                }
            }
            else
                H += oh;
        }
    }
    if (cut == -2)
        cut = item_count;
    last_visible = (INT_S16)(cut < item_count ? cut : item_count - 1);
    if (last_visible < 0)
        last_visible = 0;
    const bool scrolling = first_visible > 0 || cut < item_count;
    if (W < min_width + frame)
        W = min_width + frame;
    // A scrolled view does not start on a separator: it moves down by that row's height, and the
    // height passes from the visible part to the hidden part.
    if (scrolling && first_visible < item_count && is_label(row_object(first_visible)))
    {
        const INT_S32 lh = row_object(first_visible)->height;
        grid->scroll.set(grid->scroll.value, grid->scroll.get_long(grid->scroll.value) - lh);
        if (grid->visible)
            grid->check_scrolling();
        H -= lh;
        hidden_height += lh;
        ++first_visible;
    }
    // Remembered as a distance from the top because resizing the grid can change the maximum. At
    // maximum 100 and value 60 the distance is 40; if the maximum becomes 80, the value is set to
    // 40.
    offset = grid->scroll.get_long(grid->scroll.max) - grid->scroll.get_long(grid->scroll.value);
    // Calls the base class on purpose: this class's resize() leads back into calc_new_size().
    WM_DIALOG::resize((INT_S16)W, (INT_S16)H, 1);
    grid->resize((INT_S16)(width - frame),
                 (INT_S16)(height - get_title_height() - d.border_bottom_gap - d.cell_bottom_gap),
                 1);
    if (scrolling)
    {
        grid->scroll.set(grid->scroll.value, grid->scroll.get_long(grid->scroll.max) - offset);
        if (grid->visible)
            grid->check_scrolling();
    }
    // Shifts the menu back inside the popup area. With a right edge of 799, a menu 100 wide at x
    // 750 would end at 849, so it moves to 700.
    INT_S16 nx = x < ax1 ? ax1 : x;
    if (nx + width - 1 > ax2)
        nx = (INT_S16)(ax2 - width + 1);
    INT_S16 ny = y < ay1 ? ay1 : y;
    if (ny + height - 1 > ay2)
        ny = (INT_S16)(ay2 - height + 1);
    if (nx != x || ny != y)
        WM_DIALOG::move(nx, ny);
    check_for_scrolling_buttons();
}

// The first data pointer is the menu and the second the direction: non-null scrolls up, null
// scrolls down.
WM_MESG WM_FLOATING_MENU::scrolling_callback(WM_SCREEN_OBJECT*, void* data, void* data2)
{
    WM_FLOATING_MENU* popup = static_cast<WM_FLOATING_MENU*>(data);
    if (popup == nullptr || popup->grid == nullptr)
        return WM_MESG_NONE;
    popup->scroll_to_hidden(data2 != nullptr);
    return WM_MESG_NONE;
}

void WM_FLOATING_MENU::set_title(const char* text)
{
    if (title)
        title->set_string(text, 0);
    calc_new_size();
}

// The requested size is not applied. The menu's size follows from its rows, so a differing request
// just makes it measure itself again.
void WM_FLOATING_MENU::resize(INT_S16 w, INT_S16 h, INT_U8)
{
    if (w != width || h != height)
        calc_new_size();
}

// ---- Input ----

WM_MESG WM_FLOATING_MENU::monitor()
{
    KEYBOARD keyboard;
    if (KEYBOARD::buffer == nullptr)
        KEYBOARD::set_buffer_sz(10);
    // Set by chosen_item_steps(); the message asks for the menu to be deleted, and nothing else is
    // done in this pass.
    if (finished)
        return WM_MESG_DELETE_MODAL;
    // On the first visible pass the mouse, hotkey and return key are ignored until released, so
    // the press that opened the menu does not also choose a row or close it.
    if (visible != was_visible)
    {
        if (visible)
            ignore_mouse = ignore_hotkey = ignore_return = 1;
        was_visible = visible;
    }
    if (!visible)
        return WM_MESG_NONE;

    if (grid)
        take_navigation_keys();

    INT_U8 e = KEYBOARD::get_key_value(KEY_ESCAPE);
    // The hotkey acts like Escape, so it closes the menu again. 0xFFFFFFFF stands for no hotkey.
    if (!ignore_hotkey && hotkey != 0xFFFFFFFFu && KEYBOARD::get_key_value(hotkey))
        e = 1;
    if (!KEYBOARD::get_key_value(return_key))
        ignore_return = 0;
    const INT_U8 r = ignore_return ? 0 : KEYBOARD::get_key_value(return_key);
    const INT_U8 l = (MOUSE::buttons & 1) ? 1 : 0;
    const INT_U8 b = (MOUSE::buttons & 2) ? 1 : 0;
    const INT_S16 mx = MOUSE::x, my = MOUSE::y;

    // Compared after the dialog's pass to notice that the pass scrolled the rows, which leaves the
    // scroll buttons and the size out of date.
    const INT_S32 scroll_before = grid ? grid->scroll.get_long(grid->scroll.value) : 0;
    const WM_MESG result = monitor_as_dialog();
    if (grid && grid->scroll.get_long(grid->scroll.value) != scroll_before)
        follow_scroll();

    // Keys and mouse act on release: down in the last pass and up in this one. Escape is tested
    // before return, and both before the mouse, so one pass takes a single action.
    if (!e && escape_was_down)
        close_popup();
    else if (!r && return_was_down)
    {
        INT_S16 fc, fr;
        // Return chooses when a row has the focus and closes the menu when none has.
        if (grid && grid->find_focal_child_object(fc, fr, 0))
            chosen_item_steps();
        else
            close_popup();
    }
    else if (ignore_mouse)
    {
        // Both buttons must be up before the mouse counts again. The pass that sees this takes no
        // action, so the opening click's release is not read as a choice.
        if (!l && !b)
            ignore_mouse = 0;
    }
    else if (!l && !b && mouse_was_down)
        take_pointer_release(mx, my);

    if (hotkey == 0xFFFFFFFFu || !KEYBOARD::get_key_value(hotkey))
        ignore_hotkey = 0;
    // Stored last, because the tests above compare against the previous pass.
    mouse_was_down = (INT_U8)(l || b);
    escape_was_down = e;
    return_was_down = r;
    return result;
}

// ---- Private operations ------------------------------------------------------------------------

// The keys that move through the rows: with keyboard navigation Home, End, Page Up and Page
// Down jump the focus, and a focused scroll button scrolls to the hidden rows; without it, the
// first arrow or paging key turns it on. Typed characters search the rows.
void WM_FLOATING_MENU::take_navigation_keys()
{
    const INT_S32 key = KEYBOARD::code;
    if (grid->keyboard_navigation)
    {
        INT_S16 fc, r;
        if ((key == KEY_HOME || key == KEY_END || key == KEY_PAGE_UP || key == KEY_PAGE_DOWN) &&
            grid->find_focal_child_object(fc, r, 0))
        {
            // The target may be a row now under a scroll button, so the real items return to the
            // grid before the focus moves; calc_new_size() then places the buttons for the new
            // position.
            clear_scrolling_buttons();
            KEYBOARD::get_code();
            grid->give_child_object_focus(0, (INT_S16)key_target(key, r));
            calc_new_size();
        }
        else
        {
            // Focus that reaches a scroll button is taken as a wish to go on in that direction, so
            // the rows scroll and the focus is handed to the row at that edge.
            if (top_hidden_item && focal_object == scroll_up_button)
            {
                scroll_to_hidden(1);
                grid->give_child_object_focus(0, first_visible);
                calc_new_size();
            }
            if (bottom_hidden_item && focal_object == scroll_down_button)
            {
                scroll_to_hidden(0);
                grid->give_child_object_focus(0, last_visible);
                calc_new_size();
            }
        }
    }
    else if (key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT ||
             key == KEY_PAGE_UP || key == KEY_PAGE_DOWN || key == KEY_HOME || key == KEY_END)
    {
        KEYBOARD::get_code();
        set_childrens_allowed_focus(1);
    }
    if (KEYBOARD::buffer_index >= 0)
        type_ahead(KEYBOARD::get_char());
}

// The row Home, End, Page Up or Page Down moves the focus to from row r: a page is the visible
// rows, and a page move never lands on the row a scroll button hides.
INT_S32 WM_FLOATING_MENU::key_target(INT_S32 key, INT_S16 r) const
{
    // Home keeps this starting value, the first row.
    INT_S32 target = 0;
    const INT_S32 span = last_visible - first_visible;
    if (key == KEY_END)
        target = grid->rows_sz - 1;
    else if (key == KEY_PAGE_DOWN)
    {
        // With rows 2 to 9 visible the span is 7, so Page Down from row 3 goes to 3 + 7 - 1 = 9,
        // and Page Up from row 12 goes to 5. Both are held within the list.
        target = r + span - 1;
        if (target > item_count - 1)
            target = item_count - 1;
        if (top_hidden_item && target == first_visible)
            ++target;
    }
    else if (key == KEY_PAGE_UP)
    {
        target = r - span;
        if (target < 0)
            target = 0;
        if (bottom_hidden_item && target == last_visible)
            --target;
    }
    return target;
}

// The dialog's own pass with this menu as the active one; while the pointer is ignored (the
// press that opened the menu) the dialog sees no left button and the menu cannot be dragged.
WM_MESG WM_FLOATING_MENU::monitor_as_dialog()
{
    const INT_U8 saved_drag = can_drag;
    can_drag = ignore_mouse ? 0 : draggable;
    const INT_S32 saved_buttons = MOUSE::buttons;
    if (ignore_mouse)
        MOUSE::buttons &= ~1;
    // Saved and put back rather than cleared, so a menu monitored during another menu's pass
    // leaves the outer one active again.
    WM_FLOATING_MENU* const saved_active = active_menu;
    active_menu = this;
    const WM_MESG result = WM_DIALOG::monitor();
    active_menu = saved_active;
    if (ignore_mouse)
        MOUSE::buttons = saved_buttons;
    can_drag = saved_drag;
    return result;
}

// The rows scrolled: the scroll buttons and the size follow.
void WM_FLOATING_MENU::follow_scroll()
{
    // Measured twice: the first pass finds how many whole rows are hidden, the scroll value is
    // then aligned to that row edge, and the second pass sizes the menu for the aligned position.
    // With a maximum of 100 and 40 pixels hidden, the value becomes 60.
    clear_scrolling_buttons();
    calc_new_size();
    grid->scroll.set(grid->scroll.value, grid->scroll.get_long(grid->scroll.max) - hidden_height);
    if (grid->visible)
        grid->check_scrolling();
    calc_new_size();
}

// The buttons released at (mx, my) outside the title: on a row, that item is chosen; outside
// the menu, it closes.
void WM_FLOATING_MENU::take_pointer_release(INT_S16 mx, INT_S16 my)
{
    if (title && title->is_in_it(mx, my))
        return;
    bool in_row = false;
    for (INT_S16 i = 0; grid && i < grid->rows_sz && !in_row; ++i)
    {
        WM_SCREEN_OBJECT* o = grid->get_object(0, i);
        // Rows that open a submenu do not count as a choice, so releasing on one leaves the menu
        // open.
        if (o && !(o->object_type & WM_OBJECT_TYPE_MENU) && o->is_in_it(mx, my))
            in_row = true;
    }
    if (in_row)
        chosen_item_steps();
    if (!is_in_menu(mx, my))
        close_popup();
}

// Gives the focus back to the owning menu when nothing holds it or when it lies within this popup.
// Focus that has moved to another control is left there.
void WM_FLOATING_MENU::return_focus_to_menu()
{
    if (owner_menu == nullptr || !owner_menu->visible || !owner_menu->can_have_focus())
        return;
    INT_S16 column, row;
    if (focal_object == nullptr || (grid && grid->find_focal_child_object(column, row, 1)))
        owner_menu->take_focus();
}

void WM_FLOATING_MENU::chosen_item_steps()
{
    // Done before hide(), which takes the right to focus away from the rows.
    return_focus_to_menu();
    hide(0, 0);
    hide_linked_popup(1);
    // The next monitor() call turns this into the delete message.
    if (delete_when_closed && to_alpha == 0)
        finished = 1;
    if (owner_menu)
    {
        owner_menu->reset_state();
        if (owner_menu->visible)
            owner_menu->request_draw();
    }
}

void WM_FLOATING_MENU::close_popup()
{
    return_focus_to_menu();
    // An owned popup is closed with 1. One marked not_owned stays in use, so its rows and input
    // state are first reset as in reset(), ready for the next opening.
    if (!not_owned)
        close(1);
    else
    {
        for (INT_S16 i = 0; i < item_count; ++i)
            if (WM_BUTTON* button = get_button(i))
                button->reset_state();
        ignore_mouse = 1;
        ignore_hotkey = 1;
        mouse_was_down = escape_was_down = return_was_down = 0;
        was_visible = 0;
        type_buffer[0] = 0;
        type_time = 0;
        close(0);
    }
    close_linked_popup(1);
}

// Hides (or closes with its effect) the chain of parent popups up to the top-level menu.
void WM_FLOATING_MENU::end_linked_popup(INT_U8 recurse, INT_U8 closing)
{
    WM_MENU* o = owner_menu;
    // A popup without an owning menu is the top of the chain, so the climb ends here.
    if (o == nullptr || o->parent == nullptr)
        return;
    WM_SCREEN_OBJECT* p = o->parent;
    auto end_one = [closing](WM_FLOATING_MENU* popup) {
        if (closing)
            popup->close(0);
        else
            popup->hide(0, 0);
    };
    if (p->object_type & WM_OBJECT_TYPE_MENU)
    {
        WM_MENU* parent_menu = static_cast<WM_MENU*>(p);
        if (parent_menu->popup)
        {
            end_one(parent_menu->popup);
            if (recurse)
                parent_menu->popup->end_linked_popup(1, closing);
        }
        parent_menu->reset_state();
    }
    else if (p->object_type & WM_OBJECT_TYPE_FLOATING_MENU)
    {
        WM_FLOATING_MENU* parent_popup = static_cast<WM_FLOATING_MENU*>(p);
        end_one(parent_popup);
        // Passing 0 lets the climb take one more step from here and then stop, while the branch
        // above passes 1 and goes on.
        if (recurse)
            parent_popup->end_linked_popup(0, closing);
    }
}

void WM_FLOATING_MENU::scroll_to_hidden(INT_U8 up)
{
    clear_scrolling_buttons();
    const INT_S32 maximum = grid->scroll.get_long(grid->scroll.max);
    INT_S16 h = 0;
    if (up)
    {
        if (WM_SCREEN_OBJECT* above = row_object((INT_S16)(first_visible - 1)))
            h = above->height;
        // Scrolling up brings back one row, less a pixel that the tolerance in calc_new_size()
        // absorbs. With a maximum of 100, 40 hidden and a row of 20, the value is 79: 21 pixels
        // off the top, which counts as one hidden row.
        INT_S32 value = (INT_S16)(maximum + h - hidden_height - 1);
        // Back at the first row the view starts at the top: a view one pixel short of it would
        // leave the first row not wholly visible, so the focus keys would stop there.
        if (value >= maximum - 2)
            value = maximum;
        grid->scroll.set(grid->scroll.value, value);
    }
    else
    {
        if (WM_SCREEN_OBJECT* at = row_object(first_visible))
            h = at->height;
        // Scrolling down hides one more row: with a maximum of 100, 40 hidden and a row of 20, the
        // value is 40, which leaves 60 pixels hidden.
        grid->scroll.set(grid->scroll.value, (INT_S32)(INT_S16)(maximum - (hidden_height + h)));
    }
    if (grid->visible)
        grid->check_scrolling();
    calc_new_size();
    const INT_S32 value = grid->scroll.get_long(grid->scroll.value);
    // At either end of the list the button for that direction has nothing left to scroll, so its
    // state is reset.
    if (value == grid->scroll.get_long(grid->scroll.max) && scroll_up_button)
        scroll_up_button->reset_state();
    if (value == 0 && scroll_down_button)
        scroll_down_button->reset_state();
}

void WM_FLOATING_MENU::type_ahead(char c)
{
    if (c == 0 || grid == nullptr)
        return;
    const INT_U32 now = get_ms_count();
    const size_t length = std::strlen(type_buffer);
    // A pause longer than the limit starts a new search word. The unsigned subtraction stays right
    // when the millisecond counter wraps round.
    if (type_time == 0 || now - type_time > WM_FLOATING_MENU_TYPE_GAP_MS)
    {
        type_buffer[0] = c;
        type_buffer[1] = 0;
    }
    else if (length < WM_FLOATING_MENU_TYPE_MAX)
    {
        type_buffer[length] = c;
        type_buffer[length + 1] = 0;
    }
    type_time = now;
    INT_S16 fc = 0, fr = -1;
    // Without a focused row the search starts from -1, which makes row 0 the first one tried.
    if (!grid->find_focal_child_object(fc, fr, 1))
        fr = -1;
    const INT_S16 rows = grid->rows_sz;
    for (INT_S16 n = 1; n <= rows; ++n)
    {
        // Starts after the focused row and wraps round, trying that row last. With 5 rows and the
        // focus on 3 the order is 4, 0, 1, 2, 3. Adding rows keeps the sum from going negative.
        const INT_S16 row = (INT_S16)((fr + n + rows) % rows);
        WM_BUTTON* button = get_button(row);
        if (button == nullptr || button->text == nullptr)
            continue;
        // Compares as many characters as have been typed, so the typed text has to match the start
        // of the caption.
        if (strncmpi(button->text, type_buffer, (INT_S16)std::strlen(type_buffer)) == 0)
        {
            if (!grid->keyboard_navigation)
                set_childrens_allowed_focus(1);
            clear_scrolling_buttons();
            grid->give_child_object_focus(0, row);
            calc_new_size();
            return;
        }
    }
}
