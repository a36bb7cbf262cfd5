// Object shading: the eight border styles of screen objects drawn without skin images, their
// thicknesses, the dark and light shades, and the frame drawn line by line on the back buffer.
#include "image.h"
#include "wm_screen_object.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// Colour roles that the style tables name in place of real colours, so one table serves any
// object; draw_shading turns a role into a colour when it draws. DARK is the zero value, so the
// entries a style leaves out of its four read as DARK, and the lines count keeps them from being
// used.
enum SHADE : INT_U8
{
    DARK,
    LIGHT,
    BORDER,
    OUTLINE
};

struct SHADING_STYLE
{
    INT_S16 lines;
    SHADE top_left[4]; // line 0 outermost
    SHADE bottom_right[4];
    // A value equal to lines, as in style 3, makes pressing change nothing. Style 2 has three
    // lines and swaps from 2, so only its innermost line changes.
    INT_S16 swap_from; // pressed: lines from here on exchange their two colours
};

// Styles 2 to 9.
const SHADING_STYLE styles[8] = {
    {3, {DARK, BORDER, LIGHT}, {LIGHT, BORDER, DARK}, 2},
    {1, {OUTLINE}, {OUTLINE}, 1},
    {1, {LIGHT}, {DARK}, 0},
    {2, {OUTLINE, LIGHT}, {OUTLINE, DARK}, 1},
    {2, {LIGHT, LIGHT}, {DARK, DARK}, 0},
    {3, {OUTLINE, LIGHT, LIGHT}, {OUTLINE, DARK, DARK}, 1},
    {3, {LIGHT, LIGHT, LIGHT}, {DARK, DARK, DARK}, 0},
    {4, {OUTLINE, LIGHT, LIGHT, LIGHT}, {OUTLINE, DARK, DARK, DARK}, 1},
};

// The range check guards the table index, since type 2 is row 0. Other types count as having no
// frame and give thickness 0.
INT_S16 style_lines(SCROBJ_SHADING_TYPE type)
{
    return type >= 2 && type <= 9 ? styles[type - 2].lines : 0;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

INT_S16 WM_SCREEN_OBJECT::get_shading_type_size(SCROBJ_SHADING_TYPE type)
{
    // With no object at hand, the default type can only mean the system-wide one.
    if (type == SCROBJ_SHADING_DEFAULT)
        type = system_default_shading_type;
    return style_lines(type);
}

INT_S16 WM_SCREEN_OBJECT::get_shading_size(SCROBJ_SHADING_TYPE type)
{
    // The object's own type comes first; if that is the default too, get_shading_type_size goes on
    // to the system default. draw_shading resolves in the same order, so the measured and drawn
    // thickness agree.
    if (type == SCROBJ_SHADING_DEFAULT)
        type = shading_type;
    return get_shading_type_size(type);
}

// Both shades follow the same order of preference: the base colour, the explicit shade, the
// caller's colour, the default base, then a constant. They are chosen separately, so an explicit
// dark shade can go with a light one derived from the caller's colour.
void WM_SCREEN_OBJECT::get_shading_colours(COLOUR colour, COLOUR& dark, COLOUR& light)
{
    if (shading_base_colour.is_visible())
        dark = COLOUR::darkened(shading_base_colour, 30);
    else if (dark_shading_colour.is_visible())
        dark = dark_shading_colour;
    else if (colour.is_visible())
        dark = COLOUR::darkened(colour, 30);
    else if (default_shading_base_colour.is_visible())
        dark = COLOUR::darkened(default_shading_base_colour, 30);
    else
        dark = COLOUR_DARK_GREY;

    if (shading_base_colour.is_visible())
        light = COLOUR::darkened(shading_base_colour, -30);
    else if (light_shading_colour.is_visible())
        light = light_shading_colour;
    else if (colour.is_visible())
        light = COLOUR::darkened(colour, -30);
    else if (default_shading_base_colour.is_visible())
        light = COLOUR::darkened(default_shading_base_colour, -30);
    else
        light = COLOUR_WHITE;
}

void WM_SCREEN_OBJECT::draw_shading(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_U16 flags,
                                    COLOUR colour, SCROBJ_SHADING_TYPE type, INT_S16 radius)
{
    if (type == SCROBJ_SHADING_DEFAULT)
        type = shading_type;
    if (type == SCROBJ_SHADING_DEFAULT)
        type = system_default_shading_type;
    // This check must stay ahead of the table lookup, which subtracts 2 from the type.
    if (type < 2 || type > 9 || surface == nullptr)
        return;
    const SHADING_STYLE& style = styles[type - 2];

    COLOUR dark, light;
    get_shading_colours(colour, dark, light);
    auto resolve = [&](SHADE shade) -> COLOUR {
        switch (shade)
        {
        case DARK: return dark;
        case LIGHT: return light;
        case BORDER: return border_colour;
        default: return outline_colour;
        }
    };
    const bool rounded = (flags & SCROBJ_ROUND_CORNERS) != 0;
    const bool pressed = (flags & SCROBJ_SHADE_PRESSED) != 0;
    const int n = style.lines;
    COLOUR top_left[4], bottom_right[4];
    for (int k = 0; k < n; ++k)
    {
        SHADE tl = style.top_left[k], br = style.bottom_right[k];
        // The replacement comes before the pressed exchange, so the exchange works on the replaced
        // role.
        if (type == SCROBJ_SHADING_BORDERED_BEVEL && rounded && k == 0)
            br = DARK;
        if (pressed && k >= style.swap_from)
        {
            const SHADE t = tl;
            tl = br;
            br = t;
        }
        top_left[k] = resolve(tl);
        bottom_right[k] = resolve(br);
    }

    // An unset colour (an invisible border or outline colour) leaves its line out instead of
    // ending the program in the line drawer.
    auto line = [&](int ax, int ay, int bx, int by, COLOUR c) {
        if (c.is_visible())
            surface->draw_line((INT_S16)ax, (INT_S16)ay, (INT_S16)bx, (INT_S16)by, c, 1, 1);
    };
    auto arc = [&](int ax, int ay, int r, INT_U8 corner, COLOUR c) {
        if (c.is_visible())
            surface->draw_rounding((INT_S16)ax, (INT_S16)ay, (INT_S16)r, corner, c);
    };

    // Each line k lies k pixels further in on all sides. For a frame from 0,0 to 10,10, the top
    // line with k = 1 runs from 1,1 to 9,1.
    if (!rounded)
    {
        if (flags & SCROBJ_SHADE_TOP)
            for (int k = 0; k < n; ++k)
                line(x1 + k, y1 + k, x2 - k, y1 + k, top_left[k]);
        if (flags & SCROBJ_SHADE_LEFT)
            for (int k = 0; k < n; ++k)
                line(x1 + k, y1 + k, x1 + k, y2 - k, top_left[k]);
        if (flags & SCROBJ_SHADE_BOTTOM)
            for (int k = 0; k < n; ++k)
                line(x1 + k, y2 - k, x2 - k, y2 - k, bottom_right[k]);
        if (flags & SCROBJ_SHADE_RIGHT)
            for (int k = 0; k < n; ++k)
                line(x2 - k, y1 + k, x2 - k, y2 - k, bottom_right[k]);
        return;
    }

    // A radius of -1 asks for one computed from the rectangle. A corner without its flag gets
    // radius 0 below, so the edges beside it run right up to the corner.
    const int r = radius == -1 ? IMAGE::calc_rounded_rect_radius(x1, y1, x2, y2) : radius;
    const int r_tl = (flags & SCROBJ_ROUND_TOP_LEFT) ? r : 0;
    const int r_tr = (flags & SCROBJ_ROUND_TOP_RIGHT) ? r : 0;
    const int r_bl = (flags & SCROBJ_ROUND_BOTTOM_LEFT) ? r : 0;
    const int r_br = (flags & SCROBJ_ROUND_BOTTOM_RIGHT) ? r : 0;
    // Edges stop short of the rounded corners. With x1 = 0, x2 = 100, both top corners rounded and
    // r = 8, line k = 1 runs from 9 to 91.
    if (flags & SCROBJ_SHADE_TOP)
        for (int k = 0; k < n; ++k)
            line(x1 + k + r_tl, y1 + k, x2 - k - r_tr, y1 + k, top_left[k]);
    if (flags & SCROBJ_SHADE_LEFT)
        for (int k = 0; k < n; ++k)
            line(x1 + k, y2 - k - r_bl, x1 + k, y1 + k + r_tl, top_left[k]);
    // The arcs keep the same radius for each k and only move inwards, which matches the edge ends
    // set above. They depend on the corner flags and a radius other than 0, not on the edge flags.
    // The corner codes are 1 top left, 2 top right, 4 bottom left and 8 bottom right.
    if (r_tl)
        for (int k = 0; k < n; ++k)
            arc(x1 + k, y1 + k, r, 1, top_left[k]);
    if (r_tr)
        for (int k = 0; k < n; ++k)
            arc(x2 - k, y1 + k, r, 2, top_left[k]);
    if (flags & SCROBJ_SHADE_RIGHT)
        for (int k = 0; k < n; ++k)
            line(x2 - k, y1 + k + r_tr, x2 - k, y2 - k - r_br, bottom_right[k]);
    if (flags & SCROBJ_SHADE_BOTTOM)
        for (int k = 0; k < n; ++k)
            line(x2 - k - r_br, y2 - k, x1 + k + r_bl, y2 - k, bottom_right[k]);
    if (r_bl)
        for (int k = 0; k < n; ++k)
            arc(x1 + k, y2 - k, r, 4, bottom_right[k]);
    if (r_br)
        for (int k = 0; k < n; ++k)
            arc(x2 - k, y2 - k, r, 8, bottom_right[k]);
}
