// WM_BUTTON hit test and drawing: a skin state image or a drawn fill with a bevel, then the icon,
// the text, the tick mark, the arrows and, during a drag, the ghost.
#include "wm_button.h"

#include <algorithm>

#include "font.h"
#include "image.h"
#include "image_box.h"
#include "wm_internal.h"

// ---- Constants ---------------------------------------------------------------------------------

namespace {

// Alpha of the saved background laid back over a disabled button's icon, and of the drag ghost.
const INT_U8 DISABLED_ICON_ALPHA = 208;
const INT_U8 GHOST_ALPHA = 160;

// The focus mark's distance inside a skinned button's edge, and around a faceless button's text.
const int FOCUS_MARK_INSET = 3;
const int FOCUS_MARK_MARGIN = 2;

// The nested draw of the ghost must not draw another ghost.
bool ghost_allowed = true;

} // namespace

// ---- Types -------------------------------------------------------------------------------------

// What the drawing steps share: the button's rectangle, the clip it was drawn under, the colours
// of its state and where its text goes.
struct WM_BUTTON::DRAW_STATE
{
    INT_S16 x2 = 0, y2 = 0, radius = 0;
    WM_CLIP saved = {0, 0, 0, 0};
    bool disabled = false, hover = false, pressed_border = false;
    COLOUR fill, dark, light, ink;
    INT_S16 text_flags = 0;
    INT_S16 off = 0; // the pressed offset of the icon, text, tick mark and arrows
    const char* shown = "";
    INT_S16 font_height = 0;
    int left = 0, top = 0, right = 0, bottom = 0; // the text area; right and bottom exclusive
    int text_width = 0, tx = 0, ty = 0;
    int clip_shift = 0;
};

// ---- Public operations -------------------------------------------------------------------------

INT_U8 WM_BUTTON::is_in_it(INT_S16 px, INT_S16 py)
{
    if (!visible)
        return 0;
    if (is_in_child(px, py))
        return 1;
    if (!is_in_me(px, py))
        return 0;
    if (is_graphical() && !(flags & bf_dont_mask_click))
        return state_images[BUTTON_IMAGE_UP].is_in_it((INT_S16)(px - x), (INT_S16)(py - y), width,
                                                      height);
    return 1;
}

void WM_BUTTON::draw_object()
{
    IMAGE* s = surface;
    DRAW_STATE d;
    d.x2 = (INT_S16)(x + width - 1);
    d.y2 = (INT_S16)(y + height - 1);
    d.radius = (INT_S16)(IMAGE::calc_rounded_rect_radius(x, y, d.x2, d.y2) / 2);
    if (d.radius > 20)
        d.radius = 20;

    d.saved = wm_save_clip(*s);
    s->add_rect_to_active_area(x, y, d.x2, d.y2);

    choose_colours(d);
    draw_background(d);
    place_text(d);
    draw_icon(d);
    draw_text(d);
    draw_tick_mark(d);
    draw_arrows(d);
    draw_focus_mark(d);

    if (dragging && ghost_allowed)
        draw_ghost();
    wm_restore_clip(*s, d.saved);
}

// ---- Private operations ------------------------------------------------------------------------

// Back to the clip the button was drawn under, narrowed to the button.
void WM_BUTTON::clip_to_button(const DRAW_STATE& d)
{
    wm_restore_clip(*surface, d.saved);
    surface->add_rect_to_active_area(x, y, d.x2, d.y2);
}

// The fill and text colours of the state, the shading colours of the fill, and the pressed
// bevel.
void WM_BUTTON::choose_colours(DRAW_STATE& d)
{
    d.disabled = !enabled;
    d.hover = hover_look();

    COLOUR fill = bg_colour;
    if (d.hover && mouse_over_colour.is_visible())
        fill = mouse_over_colour;
    if (activated && !tick_mark[0])
        fill = active_colour;
    if (pressed && highlight_colour.is_visible())
        fill = highlight_colour;
    if (flash_on && flashing_colour.is_visible())
        fill = flashing_colour;
    if (d.disabled && disabled_colour.is_visible())
        fill = disabled_colour;
    d.fill = fill;
    get_shading_colours(fill, d.dark, d.light);

    COLOUR ink = (activated && !tick_mark[0] && active_text_colour.is_visible())
                     ? active_text_colour
                     : text_colour;
    if (pressed && highlight_text_colour.is_visible())
        ink = highlight_text_colour;
    if (flash_on && flashing_text_colour.is_visible())
        ink = flashing_text_colour;
    if (d.hover && mouse_over_text_colour.is_visible())
        ink = mouse_over_text_colour;
    if (d.disabled && !keep_enabled_look)
        ink = disabled_text_colour;
    d.ink = ink;

    if (!(flags & bf_fixed_border))
    {
        if (pressed || (indent_when_active && activated))
            shading_flags |= SCROBJ_SHADE_PRESSED;
        else
            shading_flags &= (INT_U16)~SCROBJ_SHADE_PRESSED;
    }
    d.pressed_border = (shading_flags & SCROBJ_SHADE_PRESSED) != 0;
}

// The skin image of the state, or the drawn fill and its bevel.
void WM_BUTTON::draw_background(const DRAW_STATE& d)
{
    IMAGE* s = surface;
    if (is_graphical())
    {
        IMAGE_BOX* box = nullptr;
        auto pick = [&](int index) {
            if (box == nullptr && state_images[index].are_images_valid())
                box = &state_images[index];
        };
        if (flash_on)
            pick(BUTTON_IMAGE_FLASHING);
        if (pressed)
            pick(BUTTON_IMAGE_HIGHLIGHTED);
        if (activated && box == nullptr)
        {
            if (d.disabled)
                pick(BUTTON_IMAGE_ACTIVE_DISABLED);
            else if (d.pressed_border && state_images[BUTTON_IMAGE_ACTIVE_DOWN].are_images_valid())
                pick(BUTTON_IMAGE_ACTIVE_DOWN);
            else if (d.hover && state_images[BUTTON_IMAGE_ACTIVE_OVER].are_images_valid())
                pick(BUTTON_IMAGE_ACTIVE_OVER);
            else
                pick(BUTTON_IMAGE_ACTIVE_UP);
        }
        if (box == nullptr)
        {
            if (d.disabled && state_images[BUTTON_IMAGE_DISABLED].are_images_valid())
                pick(BUTTON_IMAGE_DISABLED);
            else if (d.pressed_border)
                pick(BUTTON_IMAGE_DOWN);
            else if (d.hover && state_images[BUTTON_IMAGE_OVER].are_images_valid())
                pick(BUTTON_IMAGE_OVER);
            else
                pick(BUTTON_IMAGE_UP);
        }
        if (box)
            box->draw(x, y, d.x2, d.y2, (flags & bf_dont_resize_image) ? 0 : 1, s, IMAGE_COPY_BLEND,
                      0);
        return;
    }

    const INT_U8 corners = (INT_U8)((shading_flags >> 4) & 0x0F);
    if ((flags & bf_darkened_background) && !(flash_on && flashing_colour.is_visible()))
        wm_darken_box(*s, x, y, d.x2, d.y2, d.radius, corners, 50);
    else if (d.fill.is_visible())
    {
        const bool plain =
            (pressed && highlight_colour.is_visible()) || !(flags & (bf_hfading | bf_vfading));
        if (!plain && (flags & bf_hfading))
            wm_fill_box(*s, x, y, d.x2, d.y2, d.radius, corners, d.fill, fading_colour,
                        IMAGE::PLOT_ROUNDED_RECT_HFADED);
        else if (!plain && (flags & bf_vfading))
        {
            const bool invert = d.pressed_border && (flags & bf_invert_vfading_on_press);
            wm_fill_box(*s, x, y, d.x2, d.y2, d.radius, corners, invert ? fading_colour : d.fill,
                        invert ? d.fill : fading_colour, IMAGE::PLOT_ROUNDED_RECT_VFADED);
        }
        else
            wm_fill_box(*s, x, y, d.x2, d.y2, d.radius, corners, d.fill, d.fill,
                        IMAGE::PLOT_ROUNDED_RECT_SOLID);
    }
    const COLOUR saved_outline = outline_colour;
    if (flags & bf_use_text_colour_for_outline)
        outline_colour = text_colour;
    draw_shading(x, y, d.x2, d.y2, shading_flags, d.fill, SCROBJ_SHADING_DEFAULT, d.radius);
    outline_colour = saved_outline;
}

// The text's style, its pressed offset, the text shown (the flash text while flashing), its
// area inside the gaps and its position there.
void WM_BUTTON::place_text(DRAW_STATE& d)
{
    static const WM_TEXT_STYLE_BITS text_bits = {
        bf_shadow_text,       bf_inset_text,        bf_chiseled_text,      bf_top_align_text,
        bf_bottom_align_text, bf_left_justify_text, bf_right_justify_text, bf_reflect_text};
    d.text_flags = wm_text_drawing_flags(flags, text_bits);
    d.off = 0;
    if ((shading_flags & SCROBJ_SHADE_SIDES) &&
        (((flags & bf_fixed_border) && d.pressed_border) ||
         (!(flags & bf_fixed_border) && (pressed || (indent_when_active && activated)))))
        d.off = 1;
    if (d.disabled)
    {
        d.off = 0;
        if (!fast_disabled_text && !keep_enabled_look)
        {
            d.text_flags &= (INT_S16) ~(IMAGE_TEXT_SHADOW | IMAGE_TEXT_INSET | IMAGE_TEXT_CHISELED);
            d.text_flags |= d.ink.is_visible() ? IMAGE_TEXT_INSET : IMAGE_TEXT_CHISELED;
        }
    }

    IMAGE* s = surface;
    d.shown = (flash_on && flash_text.type == STRING_TYPE && flash_text.value.str)
                  ? flash_text.value.str
                  : (text ? text : "");
    d.font_height = font_y_sz == -1 ? s->font_y_sz : font_y_sz;
    d.left = x + left_gap;
    d.top = y + top_gap;
    d.right = x + width - right_gap;
    d.bottom = y + height - bottom_gap;
    d.text_width = s->get_string_width(font_id, font_x_sz, font_y_sz, d.shown, -1, 0);
    if (flags & bf_left_justify_text)
        d.tx = x + left_gap + d.off;
    else if (flags & bf_right_justify_text)
        d.tx = x + width - right_gap - d.text_width - 1 + d.off;
    else
        d.tx = x + left_gap + (width - left_gap - right_gap - d.text_width) / 2;
    if (flags & bf_top_align_text)
        d.ty = y + top_gap;
    else if (flags & bf_bottom_align_text)
        d.ty = y + height - bottom_gap - d.font_height - 1;
    else
        d.ty = y + top_gap + (height - top_gap - bottom_gap - d.font_height) / 2;
}

// The icon (the hover icon while hovered) in its box: beside, above or below the text when
// attached to it, else in a gap or the text area; centred there, and faded with the background
// under it when disabled.
void WM_BUTTON::draw_icon(DRAW_STATE& d)
{
    IMAGE* picture = (d.hover && over_icon.width != 0) ? &over_icon : &icon;
    d.clip_shift = 0;
    if (picture->width == 0)
        return;
    IMAGE* s = surface;
    const int iw = picture->width, ih = picture->height;
    int bx1, bx2, by1, by2;
    if (flags & bf_icon_attach_to_text)
        place_attached_icon(d, iw, ih, bx1, by1, bx2, by2);
    else
        place_icon_in_gaps(d, bx1, by1, bx2, by2);
    s->add_rect_to_active_area((INT_S16)bx1, (INT_S16)by1, (INT_S16)bx2, (INT_S16)by2);
    const int ix = bx1 + (bx2 - bx1 + 1 - iw) / 2 + d.off;
    const int iy = by1 + (by2 - by1 + 1 - ih) / 2 + d.off;
    if (d.disabled && !keep_enabled_look)
    {
        IMAGE under;
        under.reset((INT_S16)iw, (INT_S16)ih);
        under.get((INT_S16)ix, (INT_S16)iy, s, IMAGE_COPY_SOLID);
        picture->put((INT_S16)ix, (INT_S16)iy, s, IMAGE_COPY_BLEND);
        under.realpha(DISABLED_ICON_ALPHA, 0, 0);
        under.put((INT_S16)ix, (INT_S16)iy, s, IMAGE_COPY_BLEND);
    }
    else
        picture->put((INT_S16)ix, (INT_S16)iy, s, IMAGE_COPY_BLEND);
    clip_to_button(d);
}

// The box of an icon attached to the text: the text moves over to make room (or, wrapped, its
// area narrows), and the icon sits beside, above or below it.
void WM_BUTTON::place_attached_icon(DRAW_STATE& d, int iw, int ih, int& bx1, int& by1, int& bx2,
                                    int& by2)
{
    const int shift_x = icon_x_gap + iw, shift_y = icon_y_gap + ih;
    if (flags & bf_icon_left)
    {
        if (flags & bf_left_justify_text)
            d.tx += shift_x;
        else if (!(flags & bf_right_justify_text))
            d.tx += shift_x / 2;
        if (flags & bf_wrap_text)
        {
            bx1 = d.left;
            bx2 = d.left + iw - 1;
            d.left += shift_x;
        }
        else
        {
            bx2 = d.tx - icon_x_gap - 1;
            bx1 = bx2 - iw + 1;
            d.clip_shift = shift_x / 2;
        }
    }
    else if (flags & bf_icon_right)
    {
        if (flags & bf_right_justify_text)
            d.tx -= shift_x;
        else if (!(flags & bf_left_justify_text))
            d.tx -= shift_x / 2;
        if (flags & bf_wrap_text)
        {
            bx2 = d.right - 1;
            bx1 = d.right - iw;
            d.right -= shift_x;
        }
        else
        {
            bx1 = d.tx + d.text_width + icon_x_gap;
            bx2 = bx1 + iw - 1;
            d.clip_shift = -(shift_x / 2);
        }
    }
    else
    {
        bx1 = d.tx;
        bx2 = d.tx + d.text_width - 1;
    }
    if (flags & bf_icon_top)
    {
        if (flags & bf_top_align_text)
            d.ty += shift_y;
        else if (!(flags & bf_bottom_align_text))
            d.ty += shift_y / 2;
        by2 = d.ty - icon_y_gap - 1;
        by1 = by2 - ih + 1;
    }
    else if (flags & bf_icon_bottom)
    {
        if (flags & bf_bottom_align_text)
            d.ty -= shift_y;
        else if (!(flags & bf_top_align_text))
            d.ty -= shift_y / 2;
        by1 = d.ty + d.font_height + icon_y_gap;
        by2 = by1 + ih - 1;
    }
    else
    {
        by1 = d.ty;
        by2 = d.ty + d.font_height - 1;
    }
}

// The box of an icon not attached to the text: the gap on its side, or the text area.
void WM_BUTTON::place_icon_in_gaps(const DRAW_STATE& d, int& bx1, int& by1, int& bx2, int& by2)
{
    if (flags & bf_icon_left)
    {
        bx1 = x;
        bx2 = x + left_gap - 1;
    }
    else if (flags & bf_icon_right)
    {
        bx1 = x + width - right_gap;
        bx2 = x + width - 1;
    }
    else
    {
        bx1 = d.left;
        bx2 = d.right - 1;
    }
    if (flags & bf_icon_top)
    {
        by1 = y;
        by2 = y + top_gap - 1;
    }
    else if (flags & bf_icon_bottom)
    {
        by1 = y + height - bottom_gap;
        by2 = y + height - 1;
    }
    else
    {
        by1 = d.top;
        by2 = d.bottom - 1;
    }
}

// The text, wrapped in its area or on one line, clipped to the area; a fast disabled text is an
// engraved pair of the shading colours.
void WM_BUTTON::draw_text(const DRAW_STATE& d)
{
    IMAGE* s = surface;
    s->add_rect_to_active_area((INT_S16)(d.left + d.clip_shift), (INT_S16)d.top,
                               (INT_S16)(d.right - 1 + d.clip_shift), (INT_S16)(d.bottom - 1));
    const bool any_ink = text_colour.is_visible() || active_text_colour.is_visible() ||
                         highlight_text_colour.is_visible() ||
                         mouse_over_text_colour.is_visible() || flashing_text_colour.is_visible() ||
                         disabled_text_colour.is_visible();
    if (any_ink && d.shown[0])
    {
        auto draw_text_at = [&](int dx, int dy, COLOUR colour, COLOUR line) {
            if (flags & bf_wrap_text)
                s->draw_string((INT_S16)(d.left + dx), (INT_S16)(d.top + dy),
                               (INT_S16)(d.right - 1 + dx), (INT_S16)(d.bottom - 1 + dy), colour,
                               COLOUR_INVISIBLE, line, font_id, font_x_sz, font_y_sz, d.shown,
                               d.text_flags);
            else
                s->process_and_render_string((INT_S16)(d.tx + dx), (INT_S16)(d.ty + dy), colour,
                                             COLOUR_INVISIBLE, line, font_id, font_x_sz, font_y_sz,
                                             d.shown, d.text_flags, -1, 0);
        };
        if (d.disabled && fast_disabled_text && !keep_enabled_look)
        {
            draw_text_at(1, 1, d.light, underline_colour.is_visible() ? d.light : COLOUR_INVISIBLE);
            draw_text_at(0, 0, d.dark, underline_colour.is_visible() ? d.dark : COLOUR_INVISIBLE);
        }
        else
            draw_text_at(d.off, d.off, d.ink, underline_colour);
    }
    clip_to_button(d);
}

// The tick mark of an active button, centred in the left gap.
void WM_BUTTON::draw_tick_mark(const DRAW_STATE& d)
{
    if (!activated || !tick_mark[0])
        return;
    IMAGE* s = surface;
    s->add_rect_to_active_area(x, y, (INT_S16)(x + left_gap - 1), d.y2);
    const int tick_width = s->get_string_width(font_id, font_x_sz, font_y_sz, tick_mark, -1, 0);
    const int kx = x + (left_gap + d.off - tick_width) / 2;
    const int ky = y + (height - d.font_height) / 2 - bottom_gap + d.off;
    if (d.disabled)
    {
        s->process_and_render_string((INT_S16)(kx + 1), (INT_S16)(ky + 1), d.light,
                                     COLOUR_INVISIBLE, COLOUR_INVISIBLE, font_id, font_x_sz,
                                     font_y_sz, tick_mark, 0, -1, 0);
        s->process_and_render_string((INT_S16)kx, (INT_S16)ky, d.dark, COLOUR_INVISIBLE,
                                     COLOUR_INVISIBLE, font_id, font_x_sz, font_y_sz, tick_mark, 0,
                                     -1, 0);
    }
    else if (d.ink.is_visible())
        s->process_and_render_string((INT_S16)kx, (INT_S16)ky, d.ink, COLOUR_INVISIBLE,
                                     COLOUR_INVISIBLE, font_id, font_x_sz, font_y_sz, tick_mark, 0,
                                     -1, 0);
    clip_to_button(d);
}

// The arrows the flags ask for: left in a square at the left end, the others in a square at the
// right end; a disabled arrow is engraved.
void WM_BUTTON::draw_arrows(const DRAW_STATE& d)
{
    const INT_S16 thick = get_shading_size(SCROBJ_SHADING_DEFAULT);
    auto arrow = [&](int ax1, int ay1, int ax2, int ay2, SCROBJ_ARROW_TYPE type) {
        if (d.disabled)
        {
            if (d.light.is_visible())
                draw_arrow((INT_S16)(ax1 + 1), (INT_S16)(ay1 + 1), (INT_S16)(ax2 + 1),
                           (INT_S16)(ay2 + 1), d.light, type, -1, -1);
            if (d.dark.is_visible())
                draw_arrow((INT_S16)ax1, (INT_S16)ay1, (INT_S16)ax2, (INT_S16)ay2, d.dark, type, -1,
                           -1);
        }
        else if (d.ink.is_visible())
            draw_arrow((INT_S16)(ax1 + d.off), (INT_S16)(ay1 + d.off), (INT_S16)(ax2 + d.off),
                       (INT_S16)(ay2 + d.off), d.ink, type, -1, -1);
    };
    if (flags & bf_left_arrow)
        arrow(x + thick, y + thick, x + height - thick - 1, y + height - thick - 1,
              SCROBJ_ARROW_LEFT);
    const int rx1 = x + width - height + thick, rx2 = x + width - thick - 1;
    const int ry1 = y + thick, ry2 = y + height - thick - 1;
    if (flags & bf_right_arrow)
        arrow(rx1, ry1, rx2, ry2, SCROBJ_ARROW_RIGHT);
    if (flags & bf_up_arrow)
        arrow(rx1, ry1, rx2, ry2, SCROBJ_ARROW_UP);
    if (flags & bf_down_arrow)
        arrow(rx1, ry1, rx2, ry2, SCROBJ_ARROW_DOWN);
}

// The keyboard focus while the keyboard is in use: a one-pixel frame in the text colour, inset
// in a button with a face, around the text of one without (a check box's label).
void WM_BUTTON::draw_focus_mark(const DRAW_STATE& d)
{
    if (!focus_mark_shown || focal_object == nullptr || focal_object != focus_mark_for)
        return;
    const COLOUR ink = d.ink.is_visible() ? d.ink : text_colour;
    if (!ink.is_visible())
        return;
    int x1 = x, y1 = y, x2 = d.x2, y2 = d.y2;
    const bool face = is_graphical() || d.fill.is_visible();
    if (face || d.shown[0] == '\0')
    {
        const int inset =
            is_graphical() ? FOCUS_MARK_INSET : get_shading_size(SCROBJ_SHADING_DEFAULT) + 1;
        x1 += inset;
        y1 += inset;
        x2 -= inset;
        y2 -= inset;
    }
    else
    {
        x1 = std::max(x1, d.tx - FOCUS_MARK_MARGIN - 1);
        x2 = std::min(x2, d.tx + d.text_width + FOCUS_MARK_MARGIN);
        // The font's size is about its height above the baseline: the descenders (g, p, y)
        // reach about a quarter of it below. The frame keeps a clear row from the text on
        // every side, under the descenders rather than through them.
        const int descent = (d.font_height + 3) / 4;
        y1 = std::max(y1, d.ty - FOCUS_MARK_MARGIN);
        y2 = std::min(y2, d.ty + d.font_height + descent + FOCUS_MARK_MARGIN - 1);
    }
    if (x2 - x1 < 2 || y2 - y1 < 2)
        return;
    clip_to_button(d);
    surface->draw_rect((INT_S16)x1, (INT_S16)y1, (INT_S16)x2, (INT_S16)y2, ink, 1, 0x0F);
}

void WM_BUTTON::draw_ghost()
{
    IMAGE* s = surface;
    s->set_active_area(0, 0, (INT_S16)(s->width - 1), (INT_S16)(s->height - 1));
    const INT_S16 gx = (INT_S16)(drag_x + drag_offset_x), gy = (INT_S16)(drag_y + drag_offset_y);
    if (drag_icon.width != 0)
    {
        drag_icon.put(gx, gy, s, IMAGE_COPY_BLEND);
        return;
    }
    if (state_images[BUTTON_IMAGE_DRAGGING].are_images_valid())
    {
        state_images[BUTTON_IMAGE_DRAGGING].draw(gx, gy, (INT_S16)(gx + width - 1),
                                                 (INT_S16)(gy + height - 1), 1, s, IMAGE_COPY_BLEND,
                                                 0);
        return;
    }
    IMAGE under;
    under.reset(width, height);
    under.get(gx, gy, s, IMAGE_COPY_SOLID);
    const INT_S16 home_x = x, home_y = y;
    x = gx;
    y = gy;
    ghost_allowed = false;
    draw_object();
    ghost_allowed = true;
    x = home_x;
    y = home_y;
    under.realpha(GHOST_ALPHA, 0, 0);
    under.put(gx, gy, s, IMAGE_COPY_BLEND);
}
