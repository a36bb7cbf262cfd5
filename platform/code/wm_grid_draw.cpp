// The grid's drawing: row backgrounds in lines, cells or plain mode, skin images and colours of
// highlighted, hovered and alternate rows, the underline, the fixed header row, the border, the
// embedded scroll bar (made and removed here) and the placing of the visible rows' objects.
#include "wm_grid.h"

#include "folder.h"
#include "image_box.h"
#include "wm_internal.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// The corners of a surface's active area, the region to which drawing is confined. Code that
// narrows the area saves it here first and puts it back afterwards, because the surface is shared
// with other objects.
struct CLIP
{
    INT_S16 x1, y1, x2, y2;
};

CLIP save_clip(IMAGE& image)
{
    return {image.active_x1, image.active_y1, image.active_x2, image.active_y2};
}

void restore_clip(IMAGE& image, const CLIP& clip)
{
    image.active_x1 = clip.x1;
    image.active_y1 = clip.y1;
    image.active_x2 = clip.x2;
    image.active_y2 = clip.y2;
}

bool loaded(IMAGE_BOX& box)
{
    return box.are_images_valid();
}

// A cache slot that is missing or holds no valid images leaves the target as it was, so a style
// without, say, a hover image does not remove one that was set before.
void share_box(IMAGE_BOX& target, IMAGE_BOX* source)
{
    if (source && source->are_images_valid())
        target = *source;
}

} // namespace

// ---- Public operations -------------------------------------------------------------------------

INT_U8 WM_GRID::set_images(const char* path, const char* base_name, WM_STYLE_SET* style)
{
    // A style with a loaded image cache wins over the path and base name, which are then ignored.
    // Without one, an empty base name removes all the images, and any other is loaded from files.
    if (style && style->get_image_cache_loaded())
    {
        share_box(image, style->runtime_image_cache[WM_STYLE_STATE_BASE]);
        share_box(alternate_image, style->runtime_image_cache[WM_STYLE_STATE_ALTERNATE]);
        share_box(highlighted_image, style->runtime_image_cache[WM_STYLE_STATE_HIGHLIGHTED]);
        share_box(over_highlighted_image,
                  style->runtime_image_cache[WM_STYLE_STATE_OVER_HIGHLIGHTED]);
        share_box(over_image, style->runtime_image_cache[WM_STYLE_STATE_OVER]);
    }
    else if (base_name == nullptr || *base_name == 0)
    {
        clear_images();
        return 0;
    }
    else
    {
        char name[WM_STYLE_SET::STATE_NAME_SZ];
        image.load_images(path, base_name, 0);
        static const char* const suffixes[4] = {"%s_highlighted", "%s_over_highlighted",
                                                "%s_alternate", "%s_over"};
        IMAGE_BOX* boxes[4] = {&highlighted_image, &over_highlighted_image, &alternate_image,
                               &over_image};
        for (int i = 0; i < 4; ++i)
        {
            // The state images are found by suffix: for the base name "list" the files are looked
            // for as "list_highlighted", "list_over_highlighted", "list_alternate" and
            // "list_over".
            snprintf(name, sizeof(name), suffixes[i], base_name);
            boxes[i]->load_images(path, name, 0);
        }
    }
    image.private_slices = over_image.private_slices = over_highlighted_image.private_slices =
        highlighted_image.private_slices = alternate_image.private_slices = 1;
    return is_graphical();
}

INT_U8 WM_GRID::set_images(FOLDER& folder, const char* base_name, WM_STYLE_SET* style)
{
    char path[FOLDER::LOCATION_SIZE];
    folder.get(path);
    return set_images(path, base_name, style);
}

void WM_GRID::clear_images()
{
    image.clear_images();
    over_image.clear_images();
    over_highlighted_image.clear_images();
    highlighted_image.clear_images();
    alternate_image.clear_images();
}

// The base image alone decides. Drawing looks at the state images only when it is loaded, so a
// highlighted or hover image without a base image has no effect.
INT_U8 WM_GRID::is_graphical() const
{
    return image.are_images_valid();
}

void WM_GRID::check_for_redraw()
{
    if (!is_update_region_valid() || !visible || surface == nullptr)
        return;
    // The grid paints itself before its contents, since draw_object covers the background and also
    // moves and sizes the objects in the rows, which are redrawn after it.
    if (is_in_redraw_area())
    {
        draw_object();
        draw_requested = 0;
        drawn = 1;
    }
    const CLIP saved = save_clip(*surface);
    // The objects of a fixed header are redrawn first, while the clip is still the full one; the
    // area set below leaves the header out.
    const bool header = rows_sz > 0 && (grid_style.ssef & ssef_grid_fix_top_row);
    if (header)
        for (INT_S16 c = 0; c < get_row_cell_count(0); ++c)
            if (WM_SCREEN_OBJECT* o = rows[0]->objects[c])
                o->check_for_redraw();
    const INT_S16 h0 = header ? (INT_S16)(rows[0]->height + grid_style.y_spacing) : 0;
    // Confines the row objects to the space inside the borders and under the header, so a partly
    // scrolled row cannot paint over either. With y 100, height 200, gaps of 2, a header of 20 and
    // a spacing of 1, rows may paint from 123 to 297.
    surface->add_rect_to_active_area(
        (INT_S16)(x + grid_style.border_left_gap), (INT_S16)(y + grid_style.border_top_gap + h0),
        (INT_S16)(x + width - grid_style.border_right_gap - 1),
        (INT_S16)(y + height - grid_style.border_bottom_gap - 1));
    // An x1 of -1 is taken to mean that nothing of the area is left, in which case the rows are
    // passed over.
    if (surface->active_x1 != -1)
        for (INT_S16 i = first_visible_row; i <= last_visible_row && i < rows_sz; ++i)
        {
            if (i == 0 && header)
                continue;
            for (INT_S16 c = 0; c < get_row_cell_count(i); ++c)
                if (WM_SCREEN_OBJECT* o = rows[i]->objects[c])
                    o->check_for_redraw();
        }
    // The scroll bar and the child objects are not bound to the row area, so they need the
    // original clip again.
    restore_clip(*surface, saved);
    if (scrollbar)
        scrollbar->check_for_redraw();
    wm_walk(children, true, [](WM_SCREEN_OBJECT* child) {
        child->check_for_redraw();
        return true;
    });
}

// Paints the grid and lays out its visible rows in one pass. It first works out how many lines fit
// and whether a scroll bar is needed, which settles the usable width, then paints the background,
// the bands and their objects from top to bottom, and last the border. The order matters, because
// the row coordinates depend on the scroll bar.
void WM_GRID::draw_object()
{
    if (surface == nullptr)
        return;
    IMAGE& s = *surface;
    const CLIP saved = save_clip(s);
    WM_STYLE_SET& g = grid_style;
    const INT_S32 bl = g.border_left_gap, br = g.border_right_gap, bt = g.border_top_gap,
                  bb = g.border_bottom_gap;
    const INT_S32 ys = g.y_spacing, sbw = g.grid_scrollbar_width;
    const INT_S32 vis = height - bt - bb;
    const INT_S32 h = current_row_height < min_row_height() ? min_row_height() : current_row_height;

    // Serves as the row for lines that have no data, so empty lines go through the same drawing
    // code as real ones.
    WM_GRID_ROW temp;
    make_temp_row(temp);
    const bool base = loaded(image);
    const INT_S32 n = last_visible_row - first_visible_row + 1;
    INT_S32 used = 0;
    // The height from the top of the first visible row to the bottom of the last, spacing between
    // them included: bottoms of 20 and 62 with a first row 20 high give 62 - 20 + 20 = 62.
    if (last_visible_row != -1 && last_visible_row < rows_sz)
        used = rows[last_visible_row]->bottom - rows[first_visible_row]->bottom +
               rows[first_visible_row]->height;
    // Empty lines below the last row. A fixed number of visible lines decides directly; otherwise
    // it is what fits in the rest: with 200 pixels, 62 used, rows of 20 and a spacing of 1, 138 /
    // 21 = 6.
    INT_S32 extra = visible_lines ? visible_lines - n : (h + ys > 0 ? (vis - used) / (h + ys) : 0);
    if (extra < 0)
        extra = 0;
    const INT_S32 slots = n + extra;
    const bool header = (g.ssef & ssef_grid_fix_top_row) && rows_sz > 0;

    bool scrolled = false;
    INT_S32 pad = 0;
    if (rows_sz > 0 && get_total_height() > vis)
    {
        INT_S32 bar_top = y + bt;
        if ((g.ssef & ssef_grid_no_scrollbar) || !header ||
            (g.ssef & ssef_grid_dont_shorten_scrollbar))
        {
            // The scroll bar takes the full height here, so the header gets no extra width. In the
            // other case the header is widened to reach across the bar, and the bar starts below
            // it.
            rows[0]->extra_width = 0;
        }
        else
        {
            rows[0]->extra_width = (INT_S16)(sbw + 1);
            bar_top = y + bt + rows[0]->height + ys;
        }
        const INT_S16 bar_x = (INT_S16)(x + width - br - sbw - 1);
        // An existing bar is only moved, which keeps its state between redraws; a new one is made
        // when there is none and the style permits it.
        if (scrollbar)
            scrollbar->move(bar_x, (INT_S16)bar_top);
        else if (!(g.ssef & ssef_grid_no_scrollbar))
        {
            scrollbar = new WM_SCROLLBAR(bar_x, (INT_S16)bar_top, (INT_S16)(x + width - br - 1),
                                         (INT_S16)(y + height - bb - 1), &scroll, scrollbar_style,
                                         nullptr, nullptr, nullptr);
            // A factor of 0 gives a step of 1. Otherwise the factor is multiplied by half the row
            // height, halved as an integer: 2.0 with a row height of 21 gives 2 * 10 = 20.
            const INT_S32 step = mouse_wheel_half_line_factor == 0.0f
                                     ? 1
                                     : (INT_S32)(mouse_wheel_half_line_factor *
                                                 (FLOAT_32)(current_row_height / 2));
            if (step > 0)
                scrollbar->wheel_step = (INT_S16)step;
            scrollbar->set_area(area);
            // The grid is attached as user data together with the movement callback, as the bar
            // belongs to this grid and is deleted by it.
            scrollbar->user_data = this;
            scrollbar->step_callback = scrollbar_movement_callback;
            update_slider_length();
        }
        // Set even when the style forbids the bar: the contents are still scrolled then. Whether
        // room is left for a bar is a separate question, answered by with_bar.
        scrolled = true;
    }
    else
    {
        // The pixels left over when no further line fits. In the example above, 200 - (6 * 20 + 5
        // * 1 + 62) = 13; they are shared out among the lines in the loop below.
        pad = vis - (h * extra + (extra > 0 ? ys * (extra - 1) : 0) + used);
        if (pad < 0 || (g.ssef & ssef_grid_dont_pad_odd_space))
            pad = 0;
        delete scrollbar;
        scrollbar = nullptr;
        if (header)
            rows[0]->extra_width = 0;
    }
    // Cleared only now: slots and pad were computed with the empty lines, so the used rows keep
    // the height they would have if the empty ones were drawn too.
    if (g.ssef & ssef_grid_only_draw_used_lines)
        extra = 0;
    const INT_U8 with_bar = scrollbar != nullptr;

    // When scrolling by pixels, the first visible row may begin above the content area. The scroll
    // value counts down from its maximum at the top: with a row top of 42, a maximum of 300 and a
    // value of 250, the view starts at 50 and the row at -8.
    INT_S32 top0 = 0;
    if (scrolled && !(g.ssef & ssef_grid_scroll_by_line) && first_visible_row < rows_sz)
        top0 = row_top(first_visible_row) - (get_scroll_max() - get_scroll_value());

    const INT_U8 corners = (INT_U8)((g.shading_flags >> 4) & 0x0F);
    // A third of the shorter side, held between 2 and 20: a grid of 100 by 45 gets 15.
    INT_S16 radius = (INT_S16)((width < height ? width : height) / 3);
    if (radius >= 20)
        radius = 20;
    else if (radius < 2)
        radius = 2;

    // Lines win when both type bits are set, and with neither the grid is plain. Plain mode paints
    // one background under all rows here; the other two leave it to each row or cell.
    const bool lines_mode = (g.ssef & ssef_grid_type_lines) != 0;
    const bool cells_mode = !lines_mode && (g.ssef & ssef_grid_type_cells) != 0;
    if (!lines_mode && !cells_mode)
    {
        const INT_S16 x2 = (INT_S16)(x + width - 1), y2 = (INT_S16)(y + height - 1);
        if (base)
            image.draw(x, y, x2, y2, 1, nullptr, IMAGE_COPY_BLEND, 0);
        else if (g.ssf & ssf_darkened_background)
            darken_band(x, y, x2, y2, 50, corners, radius);
        else if (g.ssf & (ssf_hfading | ssf_vfading))
        {
            // Horizontal fading wins when both fading flags are set.
            const bool hf = (g.ssf & ssf_hfading) != 0;
            if (corners)
                s.plot_rounded_rect(x, y, x2, y2, radius, corners, g.bg_colour, g.fading_colour, 0,
                                    hf ? IMAGE::PLOT_ROUNDED_RECT_HFADED
                                       : IMAGE::PLOT_ROUNDED_RECT_VFADED);
            else if (hf)
                s.fill_hfaded_rect(x, y, x2, y2, g.bg_colour, g.fading_colour, 1);
            else
                s.fill_vfaded_rect(x, y, x2, y2, g.bg_colour, g.fading_colour, 1);
        }
        else if (g.bg_colour.is_visible())
        {
            if (corners)
                s.plot_rounded_rect(x, y, x2, y2, radius, corners, g.bg_colour, COLOUR_BLACK, 0,
                                    IMAGE::PLOT_ROUNDED_RECT_SOLID);
            else
                s.fill_rect(x, y, x2, y2, g.bg_colour, 1);
        }
    }

    const INT_S32 h0 = header ? rows[0]->height + ys : 0;
    const INT_S32 content_right = x + width - br - 1;
    // The offset of the next band from the top of the content area, advanced by row height, share
    // and spacing as the bands are drawn.
    INT_S32 acc = top0;
    for (INT_S32 i = first_visible_row; i <= last_visible_row + extra; ++i)
    {
        const bool real = i <= last_visible_row && i < rows_sz && i >= 0;
        if (!real && i <= last_visible_row)
            continue;
        WM_GRID_ROW& r = real ? *rows[i] : temp;
        if ((g.ssef & ssef_grid_only_draw_used_lines) && real)
        {
            // A row without objects is passed over before the offset advances, so the rows after
            // it close the gap.
            bool any = false;
            for (INT_S16 c = 0; c < r.objects_sz && r.objects; ++c)
                any = any || r.objects[c] != nullptr;
            if (!any)
                continue;
        }
        const INT_S32 rel = i - first_visible_row;
        INT_S32 share = 0;
        // The leftover pixels are spread evenly and the first lines take the remainder: 13 over 9
        // lines gives the first four 2 each and the other five 1 each, together 13 again.
        if (pad != 0 && slots > 0)
            share = pad / slots + (rel < pad % slots ? 1 : 0);

        INT_S32 row_index = i;
        WM_GRID_ROW* band_row = &r;
        INT_S32 band_top;
        // Each round starts from the full clip, because the one before may have narrowed it and
        // the header must not be cut by the limits of the scrolled rows.
        restore_clip(s, saved);
        if (i == first_visible_row && header)
        {
            // The header stays at the top; the first visible row's own objects are parked.
            if (first_visible_row != 0 && real)
                for (INT_S16 c = 0; c < r.objects_sz && r.objects; ++c)
                    if (WM_SCREEN_OBJECT* o = r.objects[c])
                    {
                        const INT_S32 above =
                            cells_mode ? y + bt - r.height : y + bt + acc - r.height;
                        o->move((INT_S16)(x + bl), (INT_S16)above);
                        o->resize((INT_S16)(width - bl - br), r.height, 1);
                    }
            band_row = rows[0];
            row_index = 0;
            band_top = y + bt;
            // The rows after the header start below it but keep the pixel offset: an offset of -8,
            // a header of 20 and a spacing of 1 give 13, and the clip at h0 = 21 hides the 8
            // pixels that would cover the header.
            acc = top0 + band_row->height + share + ys;
        }
        else
        {
            s.add_rect_to_active_area((INT_S16)(x + bl), (INT_S16)(y + bt + h0),
                                      (INT_S16)content_right, (INT_S16)(y + height - bb - 1));
            band_top = y + bt + acc;
            acc += r.height + share + ys;
        }
        WM_GRID_ROW& R = *band_row;
        const INT_S32 band_bottom = band_top + R.height + share - 1;
        // Counted from the first visible row, so the stripes keep their place on the screen while
        // the rows scroll through them.
        const bool odd = ((row_index - first_visible_row) & 1) != 0;
        const bool is_over = row_index == over_row;

        INT_S32 dx1 = x + bl;
        INT_S32 dx2 = content_right + R.extra_width - (with_bar ? sbw : 0);
        // Plain rows run the full content width, under the scroll bar as well, to match the single
        // background behind them.
        if (!lines_mode && !cells_mode)
            dx2 = content_right;
        if (cells_mode)
        {
            for (INT_S16 c = 0; c < R.objects_sz; ++c)
            {
                INT_S16 cx1, cy1, cx2, cy2;
                R.get_coords(c, with_bar, cx1, cy1, cx2, cy2);
                const INT_S32 ax1 = x + cx1, ax2 = x + cx2;
                const INT_S32 ay1 = band_top + cy1, ay2 = band_top + cy2 + share;
                draw_row_background((INT_S16)row_index, R, (INT_S16)ax1, (INT_S16)ay1,
                                    (INT_S16)ax2, (INT_S16)ay2);
                if ((g.ssef & ssef_grid_underline_y_spacing) && ys > 0)
                    s.fill_rect((INT_S16)ax1, (INT_S16)(band_bottom + 1), (INT_S16)ax2,
                                (INT_S16)(band_bottom + ys), g.underline_colour, 1);
                R.drawn_x1 = (INT_S16)ax1;
                R.drawn_y1 = (INT_S16)ay1;
                R.drawn_x2 = (INT_S16)ax2;
                R.drawn_y2 = (INT_S16)ay2;
            }
        }
        else
        {
            // The rectangle is kept in the row as a record of where it was last drawn.
            R.drawn_x1 = (INT_S16)dx1;
            R.drawn_y1 = (INT_S16)band_top;
            R.drawn_x2 = (INT_S16)dx2;
            R.drawn_y2 = (INT_S16)band_bottom;
            if (lines_mode)
                draw_row_background((INT_S16)row_index, R, (INT_S16)dx1, (INT_S16)band_top,
                                    (INT_S16)dx2, (INT_S16)band_bottom);
            else if (R.highlighted)
            {
                // Plain mode paints over the shared background only for highlighted rows and
                // two-tone stripes. Hovering therefore shows only on a highlighted row, and with a
                // base image but no fitting highlight image nothing is added.
                if (base)
                {
                    IMAGE_BOX* box = nullptr;
                    if (loaded(over_highlighted_image) && is_over)
                        box = &over_highlighted_image;
                    else if (loaded(highlighted_image))
                        box = &highlighted_image;
                    if (box)
                        box->draw((INT_S16)dx1, (INT_S16)band_top, (INT_S16)dx2,
                                  (INT_S16)band_bottom, 1, nullptr, IMAGE_COPY_BLEND, 0);
                }
                else
                {
                    COLOUR c = COLOUR_INVISIBLE;
                    if (g.mouse_over_colour.is_visible() && is_over)
                        c = g.mouse_over_colour;
                    else if (g.highlight_colour.is_visible())
                        c = g.highlight_colour;
                    if (c.is_visible())
                        fill_band((INT_S16)dx1, (INT_S16)band_top, (INT_S16)dx2,
                                  (INT_S16)band_bottom, c, corners);
                }
            }
            else if (odd && (g.ssef & ssef_grid_two_tone))
                darken_band((INT_S16)dx1, (INT_S16)band_top, (INT_S16)dx2, (INT_S16)band_bottom,
                            two_tone_value, corners, -1);
            if ((g.ssef & ssef_grid_underline_y_spacing) && ys > 0)
                s.fill_rect((INT_S16)dx1, (INT_S16)(band_bottom + 1), (INT_S16)dx2,
                            (INT_S16)(band_bottom + ys), g.underline_colour, 1);
        }
        // The temporary row stands for empty lines and has no objects to place.
        if (band_row != &temp)
            place_row_objects(R, (INT_S16)band_top, (INT_S16)share);
    }
    restore_clip(s, saved);
    temp.clear();

    if (!base && (g.ssf & ssf_draw_border))
    {
        // The pressed bit follows the indent style alone, whatever the shading flags hold for it.
        INT_U16 parts = g.shading_flags;
        if (g.ssf & ssf_indent_border)
            parts = (INT_U16)(parts | SCROBJ_SHADE_PRESSED);
        else
            parts = (INT_U16)(parts & ~SCROBJ_SHADE_PRESSED);
        // The outline colour is replaced only for the call to draw_shading and then put back, so
        // the grid's own setting survives the redraw.
        const COLOUR saved_outline = outline_colour;
        if (g.ssf & ssf_use_text_colour_for_outline)
            outline_colour = g.fg_colour;
        draw_shading(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1), parts, g.bg_colour,
                     SCROBJ_SHADING_DEFAULT, radius);
        outline_colour = saved_outline;
    }
}

// ---- Private operations ------------------------------------------------------------------------

void WM_GRID::fill_band(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                        INT_U8 rounded)
{
    if (rounded)
        surface->plot_rounded_rect(x1, y1, x2, y2, 2, rounded, colour, COLOUR_BLACK, 0,
                                   IMAGE::PLOT_ROUNDED_RECT_SOLID);
    else
        surface->fill_rect(x1, y1, x2, y2, colour, 1);
}

// The radius matters only when corners are rounded; with none, a plain rectangle is darkened.
void WM_GRID::darken_band(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 amount,
                          INT_U8 rounded, INT_S16 radius)
{
    if (rounded)
        surface->plot_rounded_rect(x1, y1, x2, y2, radius, rounded, COLOUR_BLACK, COLOUR_BLACK,
                                   amount, IMAGE::PLOT_ROUNDED_RECT_SHADED);
    else
        surface->darken_rect(x1, y1, x2, y2, amount);
}

void WM_GRID::draw_row_background(INT_S16 i, WM_GRID_ROW& r, INT_S16 x1, INT_S16 y1, INT_S16 x2,
                                  INT_S16 y2)
{
    WM_STYLE_SET& g = grid_style;
    const INT_U8 corners = (INT_U8)((g.shading_flags >> 4) & 0x0F);
    const bool odd = ((i - first_visible_row) & 1) != 0;
    const bool is_over = i == over_row;
    if (loaded(image))
    {
        // The most specific state that has an image wins: hovered and highlighted, hovered,
        // highlighted, alternate, then the base. A hovered, highlighted row without an image for
        // both thus gets the hover image. The colours below follow the same order, hover before
        // highlight.
        IMAGE_BOX* box = &image;
        if (loaded(over_highlighted_image) && is_over && r.highlighted)
            box = &over_highlighted_image;
        else if (loaded(over_image) && is_over)
            box = &over_image;
        else if (loaded(highlighted_image) && r.highlighted)
            box = &highlighted_image;
        else if (loaded(alternate_image) && odd)
            box = &alternate_image;
        box->draw(x1, y1, x2, y2, 1, nullptr, IMAGE_COPY_BLEND, 0);
    }
    else if (g.mouse_over_colour.is_visible() && is_over)
        fill_band(x1, y1, x2, y2, g.mouse_over_colour, corners);
    else if (g.highlight_colour.is_visible() && r.highlighted)
        fill_band(x1, y1, x2, y2, g.highlight_colour, corners);
    else if (g.ssf & ssf_darkened_background)
        darken_band(x1, y1, x2, y2, 50, corners, 2);
    else if (g.bg_colour.is_visible())
        fill_band(x1, y1, x2, y2, g.bg_colour, corners);
    // Applied on top of whatever was painted, images included. Highlighted rows are left out so
    // that their colour looks the same on odd and even lines.
    if ((g.ssef & ssef_grid_two_tone) && odd && !r.highlighted)
        darken_band(x1, y1, x2, y2, two_tone_value, corners, 2);
}

void WM_GRID::place_row_objects(WM_GRID_ROW& r, INT_S16 top, INT_S16 share)
{
    // Read from the scroll bar itself, so the bar must be made or removed before the rows are
    // placed, as draw_object does.
    const INT_U8 with_bar = scrollbar != nullptr;
    for (INT_S16 c = 0; r.objects && c < r.objects_sz; ++c)
    {
        WM_SCREEN_OBJECT* o = r.objects[c];
        if (o == nullptr)
            continue;
        INT_S16 cx1, cy1, cx2, cy2;
        r.get_coords(c, with_bar, cx1, cy1, cx2, cy2);
        // The horizontal place comes from the cell and the vertical one from the row, so all
        // objects of a row line up.
        o->move((INT_S16)(x + cx1), (INT_S16)(top + r.cell_y1));
        // Coordinates include both ends, hence the 1 added to each size. The share stretches the
        // object with its band: cell_y1 of 2, cell_y2 of 17 and a share of 2 make 18 pixels.
        o->resize((INT_S16)(cx2 - cx1 + 1), (INT_S16)(r.cell_y2 - r.cell_y1 + share + 1), 1);
    }
}
