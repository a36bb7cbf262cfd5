// Measures shared by the compound widgets and dialogs that lay out their children from style
// sets: gaps with -1 meaning the border thickness, font heights and text widths in a style's
// font, the invisible grid that only places cells, and copies of icon images.
#ifndef WM_COMPOUND_LAYOUT_H
#define WM_COMPOUND_LAYOUT_H

#include "image.h"
#include "wm_screen_object.h"
#include "wm_style_set.h"

// A style's gap, -1 standing for the thickness of its shading type.
inline INT_S16 wm_style_gap(INT_S16 gap, const WM_STYLE_SET& style)
{
    return gap == -1 ? WM_SCREEN_OBJECT::get_shading_type_size(style.shading_type) : gap;
}

// A style's font height, -1 standing for the drawing surface's current size.
inline INT_S16 wm_style_font_y(const WM_STYLE_SET& style)
{
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    return style.font_y_sz == -1 ? (s ? s->font_y_sz : 0) : style.font_y_sz;
}

// The height of one line of controls in a style: its vertical border gaps and its font.
inline INT_S16 wm_style_line_height(const WM_STYLE_SET& style)
{
    return (INT_S16)(wm_style_gap(style.border_top_gap, style) +
                     wm_style_gap(style.border_bottom_gap, style) + wm_style_font_y(style));
}

inline INT_S16 wm_style_x_gaps(const WM_STYLE_SET& style)
{
    return (INT_S16)(wm_style_gap(style.border_left_gap, style) +
                     wm_style_gap(style.border_right_gap, style));
}

inline INT_S16 wm_style_text_width(const WM_STYLE_SET& style, const char* text)
{
    IMAGE* s = WM_SCREEN_OBJECT::surface;
    if (s == nullptr || text == nullptr)
        return 0;
    return (INT_S16)s->get_string_width(style.font_id, style.font_x_sz, style.font_y_sz, text);
}

// The look of a grid that only places its cells: no border, no background, no font of its own.
inline WM_STYLE_SET wm_plain_grid_style(INT_S16 gap, INT_S16 spacing)
{
    WM_STYLE_SET style;
    style.ssf = 0;
    style.bg_colour = COLOUR_INVISIBLE;
    style.shading_flags = 0x000F;
    style.font_id = -1;
    style.font_x_sz = style.font_y_sz = -1;
    style.border_left_gap = style.border_right_gap = gap;
    style.border_top_gap = style.border_bottom_gap = gap;
    style.cell_left_gap = style.cell_right_gap = gap;
    style.cell_top_gap = style.cell_bottom_gap = gap;
    style.x_spacing = style.y_spacing = spacing;
    return style;
}

// The target becomes a whole, solid copy of the source (empty for an empty source).
inline void wm_copy_image(IMAGE& target, IMAGE& source)
{
    target.reset(source.width, source.height);
    if (source.width > 0)
        target.copy(&source, 0, 0, 0, 0, source.width, source.height, IMAGE_COPY_SOLID);
}

#endif
