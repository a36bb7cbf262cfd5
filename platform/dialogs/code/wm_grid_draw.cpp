// The grid's drawing: row backgrounds in lines, cells or plain mode, skin images and colours of
// highlighted, hovered and alternate rows, the underline, the fixed header row, the border, the
// embedded scroll bar (made and removed here) and the placing of the visible rows' objects.
#include "wm_grid.h"

#include <initializer_list>

#include "folder.h"
#include "image_box.h"
#include "image_cache.h"
#include "wm_internal.h"

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

bool loaded(IMAGE_BOX& box)
{
    return box.are_images_valid();
}

// Copies only from a source that holds valid images; a null or empty source leaves the target as
// it was.
void share_box(IMAGE_BOX& target, IMAGE_BOX* source)
{
    if (source && source->are_images_valid())
        target = *source;
}

} // namespace

// ---- Types -------------------------------------------------------------------------------------

// What the drawing steps share: the clip the grid was drawn under, the style's gaps, the rows
// shown and the empty lines after them, the padding, the scroll bar and the row look.
struct WM_GRID::DRAW_STATE
{
    WM_CLIP saved = {0, 0, 0, 0};
    // The four gaps are the style's left, right, top and bottom border gaps, in that order.
    INT_S32 bl = 0, br = 0, bt = 0, bb = 0; // border gaps
    INT_S32 ys = 0, sbw = 0;                // row spacing, scroll bar width
    INT_S32 vis = 0;                        // height of the rows' area
    // Never less than min_row_height(), even when current_row_height is smaller.
    INT_S32 h = 0;                          // height of an empty line
    INT_S32 n = 0, used = 0;                // rows shown and their height
    // The slots are n plus extra as measure_rows counted them, and draw_rows divides the padding
    // by this number.
    INT_S32 extra = 0, slots = 0;           // empty lines after them; all lines
    // The first flag means that row 0 is pinned at the top, the second that the base image is
    // loaded.
    bool header = false, base = false;
    bool scrolled = false;
    INT_S32 pad = 0; // height spread over the lines
    INT_U8 with_bar = 0;
    // Zero when a row starts exactly at the top of the area, negative when that row is partly
    // scrolled out above it.
    INT_S32 top0 = 0; // the first row's offset when scrolled
    INT_U8 corners = 0;
    INT_S16 radius = 0;
    bool lines_mode = false, cells_mode = false;
};

// ---- Public operations -------------------------------------------------------------------------

INT_U8 WM_GRID::set_images(const char* path, const char* base_name, WM_STYLE_SET* style)
{
    // A style whose image cache is loaded takes precedence over the path and name, which are then
    // not used at all.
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
        // With neither a style cache nor a name, the old images are dropped, so the grid goes back
        // to being drawn with colours.
        clear_images();
        return 0;
    }
    else
    {
        char name[WM_STYLE_SET::STATE_NAME_SZ];
        // Boxes that load by name read through the shared cache, as the bars' boxes do.
        for (IMAGE_BOX* box :
             {&image, &highlighted_image, &over_highlighted_image, &alternate_image, &over_image})
            box->cache = &wm_image_cache();
        image.load_images(path, base_name, 0);
        // The suffixes and the boxes below are paired by index, so both lists must keep the same
        // order. With the base name "grid", index 0 loads "grid_highlighted" into
        // highlighted_image and index 3 loads "grid_over" into over_image.
        static const char* const suffixes[4] = {"%s_highlighted", "%s_over_highlighted",
                                                "%s_alternate", "%s_over"};
        IMAGE_BOX* boxes[4] = {&highlighted_image, &over_highlighted_image, &alternate_image,
                               &over_image};
        for (int i = 0; i < 4; ++i)
        {
            snprintf(name, sizeof(name), suffixes[i], base_name);
            boxes[i]->load_images(path, name, 0);
        }
    }
    // Set after both ways of filling the boxes, so the flag holds whether the images were shared
    // from the style or loaded by name.
    image.private_slices = over_image.private_slices = over_highlighted_image.private_slices =
        highlighted_image.private_slices = alternate_image.private_slices = 1;
    // The result speaks for the base image alone; a missing state image does not make it fail.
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

// The base image decides for the whole grid: the drawing code looks at the state images only once
// this one is loaded, and otherwise uses the style's colours.
INT_U8 WM_GRID::is_graphical() const
{
    return image.are_images_valid();
}

// Redraws from back to front: the grid itself, the header's objects, the other visible rows'
// objects, the scroll bar and then the children. The grid must come first, because draw_object
// also moves the rows' objects into place and may make or delete the scroll bar that is tested
// further down.
void WM_GRID::check_for_redraw()
{
    if (!is_update_region_valid() || !visible || surface == nullptr)
        return;
    if (is_in_redraw_area())
    {
        draw_object();
        draw_requested = 0;
        drawn = 1;
    }
    const WM_CLIP saved = wm_save_clip(*surface);
    const bool header = rows_sz > 0 && (grid_style.ssef & ssef_grid_fix_top_row);
    // The header's objects are handled before the clip is narrowed, since the narrowed clip starts
    // below the header and would cut them off.
    if (header)
        for (INT_S16 c = 0; c < get_row_cell_count(0); ++c)
            if (WM_SCREEN_OBJECT* o = rows[0]->objects[c])
                o->check_for_redraw();
    // The header's height plus one row spacing, so the scrolling rows start below the gap under
    // the header. Without a header it is 0 and the rows may use the whole area inside the border
    // gaps.
    const INT_S16 h0 = header ? (INT_S16)(rows[0]->height + grid_style.y_spacing) : 0;
    surface->add_rect_to_active_area((INT_S16)(x + grid_style.border_left_gap),
                                     (INT_S16)(y + grid_style.border_top_gap + h0),
                                     (INT_S16)(x + width - grid_style.border_right_gap - 1),
                                     (INT_S16)(y + height - grid_style.border_bottom_gap - 1));
    // An active_x1 of -1 is taken as a clip with nothing left in it, so the rows' objects are
    // skipped.
    if (surface->active_x1 != -1)
        for (INT_S16 i = first_visible_row; i <= last_visible_row && i < rows_sz; ++i)
        {
            // Row 0 was already handled above, under the wider clip.
            if (i == 0 && header)
                continue;
            for (INT_S16 c = 0; c < get_row_cell_count(i); ++c)
                if (WM_SCREEN_OBJECT* o = rows[i]->objects[c])
                    o->check_for_redraw();
        }
    // The full clip must be back before the scroll bar is drawn, because a bar that is not
    // shortened starts beside the header, above the narrowed clip.
    wm_restore_clip(*surface, saved);
    if (scrollbar)
        scrollbar->check_for_redraw();
    wm_walk(children, true, [](WM_SCREEN_OBJECT* child) {
        child->check_for_redraw();
        return true;
    });
}

// The steps depend on each other: fit_scrollbar needs the heights from measure_rows, and the
// drawing needs the scroll bar decision, the padding and the first row's offset. The border comes
// last so that it lies over the rows.
void WM_GRID::draw_object()
{
    if (surface == nullptr)
        return;
    DRAW_STATE d;
    d.saved = wm_save_clip(*surface);
    measure_rows(d);
    fit_scrollbar(d);
    // Cleared only after fit_scrollbar, so the padding and the slots still count the empty lines.
    // The used rows therefore keep the height they would have with the empty lines drawn.
    if (grid_style.ssef & ssef_grid_only_draw_used_lines)
        d.extra = 0;
    // Read after fit_scrollbar, which may just have made or deleted the bar.
    d.with_bar = scrollbar != nullptr;
    d.top0 = 0;
    // The scroll value runs backwards, so the distance scrolled is the maximum minus the value.
    // With a maximum of 100, a value of 50 and a first row at 40, the offset is 40 - 50 = -10, and
    // the row starts 10 pixels above the area. Scrolling by line keeps the offset at 0.
    if (d.scrolled && !(grid_style.ssef & ssef_grid_scroll_by_line) && first_visible_row < rows_sz)
        d.top0 = row_top(first_visible_row) - (get_scroll_max() - get_scroll_value());

    // Lines and cells paint a background for each band or cell, so only plain mode needs one
    // beneath them all.
    if (!d.lines_mode && !d.cells_mode)
        draw_plain_background(d);
    draw_rows(d);
    wm_restore_clip(*surface, d.saved);
    draw_border(d);
}

// ---- Private operations ------------------------------------------------------------------------

// The style's gaps, the row height, how many rows are shown and how many empty lines fill the
// rest, the row look and the corners.
void WM_GRID::measure_rows(DRAW_STATE& d)
{
    WM_STYLE_SET& g = grid_style;
    d.bl = g.border_left_gap;
    d.br = g.border_right_gap;
    d.bt = g.border_top_gap;
    d.bb = g.border_bottom_gap;
    d.ys = g.y_spacing;
    d.sbw = g.grid_scrollbar_width;
    d.vis = height - d.bt - d.bb;
    d.h = current_row_height < min_row_height() ? min_row_height() : current_row_height;

    d.base = loaded(image);
    // With no rows shown, a first index of 0 and a last of -1 give 0.
    d.n = last_visible_row - first_visible_row + 1;
    d.used = 0;
    // The difference of the two bottoms leaves out the first row itself, so its height is added
    // back. A first row with bottom 60 and height 20 and a last row with bottom 104 give 104 - 60
    // + 20 = 64.
    if (last_visible_row != -1 && last_visible_row < rows_sz)
        d.used = rows[last_visible_row]->bottom - rows[first_visible_row]->bottom +
                 rows[first_visible_row]->height;
    // A fixed number of visible lines wins over the space available. Otherwise the free height is
    // divided by a line and its spacing: an area of 100 with 40 used, a line of 18 and a spacing
    // of 2 gives 60 / 20 = 3 empty lines. The test on the sum avoids a division by zero.
    d.extra = visible_lines ? visible_lines - d.n
                            : (d.h + d.ys > 0 ? (d.vis - d.used) / (d.h + d.ys) : 0);
    // Negative when more rows are shown than visible_lines asks for, or when they are taller than
    // the area.
    if (d.extra < 0)
        d.extra = 0;
    d.slots = d.n + d.extra;
    d.header = (g.ssef & ssef_grid_fix_top_row) && rows_sz > 0;

    // The rounded corners are kept in bits 4 to 7 of the shading flags, one bit each; flags of
    // 0x35 give 3.
    d.corners = (INT_U8)((g.shading_flags >> 4) & 0x0F);
    // A third of the shorter side, held between 2 and 20: a grid of 60 by 24 gets 8, one of 200 by
    // 90 gets 20 instead of 30.
    d.radius = (INT_S16)((width < height ? width : height) / 3);
    if (d.radius >= 20)
        d.radius = 20;
    else if (d.radius < 2)
        d.radius = 2;
    // Lines win when the style sets both types; when it sets neither, the grid is in plain mode.
    d.lines_mode = (g.ssef & ssef_grid_type_lines) != 0;
    d.cells_mode = !d.lines_mode && (g.ssef & ssef_grid_type_cells) != 0;
}

// Rows taller than the area get the scroll bar (made here, below a fixed header unless the style
// keeps it full height); otherwise the bar goes and the height left over is spread over the
// lines as padding.
void WM_GRID::fit_scrollbar(DRAW_STATE& d)
{
    WM_STYLE_SET& g = grid_style;
    d.scrolled = false;
    d.pad = 0;
    // Compares the height of all the rows, not just the visible ones.
    if (rows_sz > 0 && get_total_height() > d.vis)
    {
        INT_S32 bar_top = y + d.bt;
        if ((g.ssef & ssef_grid_no_scrollbar) || !d.header ||
            (g.ssef & ssef_grid_dont_shorten_scrollbar))
        {
            rows[0]->extra_width = 0;
        }
        else
        {
            // A shortened bar leaves a free column beside the header, so the header is widened by
            // the bar's width. The 1 is there because the bar's two edges are inclusive: with a
            // right edge of 197 and a width of 10 it covers 187 to 197, which is 11 pixels.
            rows[0]->extra_width = (INT_S16)(d.sbw + 1);
            bar_top = y + d.bt + rows[0]->height + d.ys;
        }
        const INT_S16 bar_x = (INT_S16)(x + width - d.br - d.sbw - 1);
        // An existing bar is only moved, so its wheel step, callback and link to the grid stay as
        // they were set when it was made.
        if (scrollbar)
            scrollbar->move(bar_x, (INT_S16)bar_top);
        else if (!(g.ssef & ssef_grid_no_scrollbar))
        {
            scrollbar = new WM_SCROLLBAR(bar_x, (INT_S16)bar_top, (INT_S16)(x + width - d.br - 1),
                                         (INT_S16)(y + height - d.bb - 1), &scroll, scrollbar_style,
                                         nullptr, nullptr, nullptr);
            // The wheel step is the factor times half a row, with the half rounded down first: a
            // row of 25 and a factor of 1.5 give 12 * 1.5 = 18. A factor of 0 means a step of 1,
            // and a result of 0 or less leaves the bar's own step alone.
            const INT_S32 step =
                mouse_wheel_half_line_factor == 0.0f
                    ? 1
                    : (INT_S32)(mouse_wheel_half_line_factor * (FLOAT_32)(current_row_height / 2));
            if (step > 0)
                scrollbar->wheel_step = (INT_S16)step;
            scrollbar->set_area(area);
            // Hands this grid to the movement callback through the bar's user data.
            scrollbar->user_data = this;
            scrollbar->step_callback = scrollbar_movement_callback;
            update_slider_length();
        }
        d.scrolled = true;
    }
    else
    {
        // What the rows, the empty lines and the spacing between those lines leave over. For an
        // area of 100 with 40 used and 3 empty lines of 18 spaced by 2, that is 100 - (54 + 4 +
        // 40) = 2. It turns negative when visible_lines asks for more than fits, and is then set
        // to 0.
        d.pad = d.vis - (d.h * d.extra + (d.extra > 0 ? d.ys * (d.extra - 1) : 0) + d.used);
        if (d.pad < 0 || (g.ssef & ssef_grid_dont_pad_odd_space))
            d.pad = 0;
        // The pointer must be cleared with the delete, since the redraw and the cell layout test
        // it to learn whether there is a bar.
        delete scrollbar;
        scrollbar = nullptr;
        if (d.header)
            rows[0]->extra_width = 0;
    }
}

// Plain mode: one background under all the rows, the base image or the style's fill.
void WM_GRID::draw_plain_background(const DRAW_STATE& d)
{
    WM_STYLE_SET& g = grid_style;
    IMAGE& s = *surface;
    // The background covers the whole grid, border gaps included, unlike the rows' bands.
    const INT_S16 x2 = (INT_S16)(x + width - 1), y2 = (INT_S16)(y + height - 1);
    // The first match wins: base image, darkening, fading, then solid colour. With none of them,
    // what lies under the grid shows through.
    if (d.base)
        image.draw(x, y, x2, y2, 1, nullptr, IMAGE_COPY_BLEND, 0);
    else if (g.ssf & ssf_darkened_background)
        darken_band(x, y, x2, y2, 50, d.corners, d.radius);
    else if (g.ssf & (ssf_hfading | ssf_vfading))
    {
        // Horizontal fading wins if the style sets both directions.
        const bool hf = (g.ssf & ssf_hfading) != 0;
        if (d.corners)
            s.plot_rounded_rect(x, y, x2, y2, d.radius, d.corners, g.bg_colour, g.fading_colour, 0,
                                hf ? IMAGE::PLOT_ROUNDED_RECT_HFADED
                                   : IMAGE::PLOT_ROUNDED_RECT_VFADED);
        else if (hf)
            s.fill_hfaded_rect(x, y, x2, y2, g.bg_colour, g.fading_colour, 1);
        else
            s.fill_vfaded_rect(x, y, x2, y2, g.bg_colour, g.fading_colour, 1);
    }
    else if (g.bg_colour.is_visible())
    {
        if (d.corners)
            s.plot_rounded_rect(x, y, x2, y2, d.radius, d.corners, g.bg_colour, COLOUR_BLACK, 0,
                                IMAGE::PLOT_ROUNDED_RECT_SOLID);
        else
            s.fill_rect(x, y, x2, y2, g.bg_colour, 1);
    }
}

// The visible rows and the empty lines after them, top down: each band's look, then its
// objects moved into their cells. A fixed header takes the first band; the first visible row's
// own objects are parked above the area.
void WM_GRID::draw_rows(const DRAW_STATE& d)
{
    WM_STYLE_SET& g = grid_style;
    IMAGE& s = *surface;
    // One temporary row stands in for each empty line. It is not part of the grid's rows, so its
    // objects are never placed.
    WM_GRID_ROW temp;
    make_temp_row(temp);
    const INT_S32 h0 = d.header ? rows[0]->height + d.ys : 0;
    const INT_S32 content_right = x + width - d.br - 1;
    // The offset of the next band from the top of the area; it starts negative when the first row
    // is partly scrolled out.
    INT_S32 acc = d.top0;
    for (INT_S32 i = first_visible_row; i <= last_visible_row + d.extra; ++i)
    {
        const bool real = i <= last_visible_row && i < rows_sz && i >= 0;
        // An index inside the visible range that has no row behind it draws nothing and takes no
        // space.
        if (!real && i <= last_visible_row)
            continue;
        WM_GRID_ROW& r = real ? *rows[i] : temp;
        // With this style a row without objects is skipped before the offset moves on, so the
        // following rows close up over it.
        if ((g.ssef & ssef_grid_only_draw_used_lines) && real)
        {
            bool any = false;
            for (INT_S16 c = 0; c < r.objects_sz && r.objects; ++c)
                any = any || r.objects[c] != nullptr;
            if (!any)
                continue;
        }
        const INT_S32 rel = i - first_visible_row;
        INT_S32 share = 0;
        // The remainder goes to the first lines, one pixel each, so no height is lost: a padding
        // of 7 over 3 slots gives shares of 3, 2 and 2.
        if (d.pad != 0 && d.slots > 0)
            share = d.pad / d.slots + (rel < d.pad % d.slots ? 1 : 0);

        INT_S32 row_index = i;
        WM_GRID_ROW* band_row = &r;
        INT_S32 band_top;
        // Each band starts again from the saved clip; the header is drawn under it as it is, the
        // other bands narrow it further.
        wm_restore_clip(s, d.saved);
        if (i == first_visible_row && d.header)
        {
            // The header stays at the top; the first visible row's own objects are parked.
            if (first_visible_row != 0 && real)
                for (INT_S16 c = 0; c < r.objects_sz && r.objects; ++c)
                    if (WM_SCREEN_OBJECT* o = r.objects[c])
                    {
                        // Puts the lower edge right at the top of the area, or above it by the
                        // scroll offset outside cells mode. With y 10, a top gap of 2 and a height
                        // of 20, the object goes to -8 and ends just above 12.
                        const INT_S32 above =
                            d.cells_mode ? y + d.bt - r.height : y + d.bt + acc - r.height;
                        o->move((INT_S16)(x + d.bl), (INT_S16)above);
                        o->resize((INT_S16)(width - d.bl - d.br), r.height, 1);
                    }
            band_row = rows[0];
            row_index = 0;
            band_top = y + d.bt;
            // The header's own place ignores the scroll offset, but the rows after it keep it.
            // With an offset of -6, a header of 20 and a spacing of 2, the next band starts at 16
            // while the clip starts at 22, so its top 6 pixels are hidden.
            acc = d.top0 + band_row->height + share + d.ys;
        }
        else
        {
            s.add_rect_to_active_area((INT_S16)(x + d.bl), (INT_S16)(y + d.bt + h0),
                                      (INT_S16)content_right, (INT_S16)(y + height - d.bb - 1));
            band_top = y + d.bt + acc;
            acc += r.height + share + d.ys;
        }
        if (d.cells_mode)
            draw_cells(d, row_index, *band_row, band_top, share);
        else
            draw_band(d, row_index, *band_row, band_top, share);
        if (band_row != &temp)
            place_row_objects(*band_row, (INT_S16)band_top, (INT_S16)share);
    }
    wm_restore_clip(s, d.saved);
    temp.clear();
}

// Cells mode: each cell of the band has its own background and underline.
void WM_GRID::draw_cells(const DRAW_STATE& d, INT_S32 row_index, WM_GRID_ROW& R, INT_S32 band_top,
                         INT_S32 share)
{
    WM_STYLE_SET& g = grid_style;
    // Inclusive, so a band at 50 with a height of 20 and a share of 2 ends at 71.
    const INT_S32 band_bottom = band_top + R.height + share - 1;
    for (INT_S16 c = 0; c < R.objects_sz; ++c)
    {
        INT_S16 cx1, cy1, cx2, cy2;
        R.get_coords(c, d.with_bar, cx1, cy1, cx2, cy2);
        const INT_S32 ax1 = x + cx1, ax2 = x + cx2;
        // The share is added to the lower edge only, so a padded cell grows downwards and its top
        // stays put.
        const INT_S32 ay1 = band_top + cy1, ay2 = band_top + cy2 + share;
        draw_row_background((INT_S16)row_index, R, (INT_S16)ax1, (INT_S16)ay1, (INT_S16)ax2,
                            (INT_S16)ay2);
        // The underline fills the row spacing below the band; drawn per cell, it leaves the gaps
        // between cells unpainted.
        if ((g.ssef & ssef_grid_underline_y_spacing) && d.ys > 0)
            surface->fill_rect((INT_S16)ax1, (INT_S16)(band_bottom + 1), (INT_S16)ax2,
                               (INT_S16)(band_bottom + d.ys), g.underline_colour, 1);
        R.drawn_x1 = (INT_S16)ax1;
        R.drawn_y1 = (INT_S16)ay1;
        R.drawn_x2 = (INT_S16)ax2;
        R.drawn_y2 = (INT_S16)ay2;
    }
}

// Lines and plain mode: one band across the row. Lines draw the row's background; plain mode
// draws only a highlighted row (its image or colour) and the darker alternate rows of two tones.
void WM_GRID::draw_band(const DRAW_STATE& d, INT_S32 row_index, WM_GRID_ROW& R, INT_S32 band_top,
                        INT_S32 share)
{
    WM_STYLE_SET& g = grid_style;
    const INT_S32 band_bottom = band_top + R.height + share - 1;
    // Counted from the first visible row, so the tones follow the position on screen: row 5 is odd
    // while row 4 is first and even once row 5 is first.
    const bool odd = ((row_index - first_visible_row) & 1) != 0;
    const bool is_over = row_index == over_row;
    const INT_S32 content_right = x + width - d.br - 1;
    const INT_S32 dx1 = x + d.bl;
    // Rows stop short of the bar, and the header's extra width gives that space back to it. Plain
    // mode ignores both and runs to the right gap, under the bar.
    INT_S32 dx2 = content_right + R.extra_width - (d.with_bar ? d.sbw : 0);
    if (!d.lines_mode)
        dx2 = content_right;
    R.drawn_x1 = (INT_S16)dx1;
    R.drawn_y1 = (INT_S16)band_top;
    R.drawn_x2 = (INT_S16)dx2;
    R.drawn_y2 = (INT_S16)band_bottom;
    if (d.lines_mode)
        draw_row_background((INT_S16)row_index, R, (INT_S16)dx1, (INT_S16)band_top, (INT_S16)dx2,
                            (INT_S16)band_bottom);
    else if (R.highlighted)
    {
        if (d.base)
        {
            // With a base image, a highlighted row is shown by images only; if neither of the two
            // is loaded, the band is left as the background has it.
            IMAGE_BOX* box = nullptr;
            if (loaded(over_highlighted_image) && is_over)
                box = &over_highlighted_image;
            else if (loaded(highlighted_image))
                box = &highlighted_image;
            if (box)
                box->draw((INT_S16)dx1, (INT_S16)band_top, (INT_S16)dx2, (INT_S16)band_bottom, 1,
                          nullptr, IMAGE_COPY_BLEND, 0);
        }
        else
        {
            // Stays invisible when the style has no usable colour, and then nothing is filled.
            COLOUR c = COLOUR_INVISIBLE;
            if (g.mouse_over_colour.is_visible() && is_over)
                c = g.mouse_over_colour;
            else if (g.highlight_colour.is_visible())
                c = g.highlight_colour;
            if (c.is_visible())
                fill_band((INT_S16)dx1, (INT_S16)band_top, (INT_S16)dx2, (INT_S16)band_bottom, c,
                          d.corners);
        }
    }
    else if (odd && (g.ssef & ssef_grid_two_tone))
        darken_band((INT_S16)dx1, (INT_S16)band_top, (INT_S16)dx2, (INT_S16)band_bottom,
                    two_tone_value, d.corners, -1);
    if ((g.ssef & ssef_grid_underline_y_spacing) && d.ys > 0)
        surface->fill_rect((INT_S16)dx1, (INT_S16)(band_bottom + 1), (INT_S16)dx2,
                           (INT_S16)(band_bottom + d.ys), g.underline_colour, 1);
}

// The drawn border around the whole grid (none over a base image).
void WM_GRID::draw_border(const DRAW_STATE& d)
{
    WM_STYLE_SET& g = grid_style;
    if (d.base || !(g.ssf & ssf_draw_border))
        return;
    // A local copy, so that forcing the pressed bit on or off to match the border style does not
    // alter the style's own flags.
    INT_U16 parts = g.shading_flags;
    if (g.ssf & ssf_indent_border)
        parts = (INT_U16)(parts | SCROBJ_SHADE_PRESSED);
    else
        parts = (INT_U16)(parts & ~SCROBJ_SHADE_PRESSED);
    // The outline colour belongs to the grid, so it is replaced just for this one call and put
    // back afterwards.
    const COLOUR saved_outline = outline_colour;
    if (g.ssf & ssf_use_text_colour_for_outline)
        outline_colour = g.fg_colour;
    draw_shading(x, y, (INT_S16)(x + width - 1), (INT_S16)(y + height - 1), parts, g.bg_colour,
                 SCROBJ_SHADING_DEFAULT, d.radius);
    outline_colour = saved_outline;
}

// A corner mask of 0 gives a plain rectangle; any other value rounds those corners with a fixed
// radius of 2.
void WM_GRID::fill_band(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, COLOUR colour,
                        INT_U8 rounded)
{
    if (rounded)
        surface->plot_rounded_rect(x1, y1, x2, y2, 2, rounded, colour, COLOUR_BLACK, 0,
                                   IMAGE::PLOT_ROUNDED_RECT_SOLID);
    else
        surface->fill_rect(x1, y1, x2, y2, colour, 1);
}

// The radius matters only when the corner mask is not 0.
void WM_GRID::darken_band(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 amount,
                          INT_U8 rounded, INT_S16 radius)
{
    if (rounded)
        surface->plot_rounded_rect(x1, y1, x2, y2, radius, rounded, COLOUR_BLACK, COLOUR_BLACK,
                                   amount, IMAGE::PLOT_ROUNDED_RECT_SHADED);
    else
        surface->darken_rect(x1, y1, x2, y2, amount);
}

// Serves both whole bands in lines mode and single cells in cells mode, and picks one look by
// priority. Once the base image is loaded only images are considered, and the style's colours are
// left out.
void WM_GRID::draw_row_background(INT_S16 i, WM_GRID_ROW& r, INT_S16 x1, INT_S16 y1, INT_S16 x2,
                                  INT_S16 y2)
{
    WM_STYLE_SET& g = grid_style;
    const INT_U8 corners = (INT_U8)((g.shading_flags >> 4) & 0x0F);
    const bool odd = ((i - first_visible_row) & 1) != 0;
    const bool is_over = i == over_row;
    if (loaded(image))
    {
        // The base image is the fallback. Hovering outranks highlighting: a hovered, highlighted
        // row without its combined image shows the hover image if there is one, then the
        // highlighted one.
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
    // Applied on top of whichever look was drawn, images included; highlighted rows are left out
    // so their look stays unchanged.
    if ((g.ssef & ssef_grid_two_tone) && odd && !r.highlighted)
        darken_band(x1, y1, x2, y2, two_tone_value, corners, 2);
}

// Fits each object to its cell: the columns come from get_coords, which allows for the scroll bar,
// and the vertical edges from the row's own cell offsets.
void WM_GRID::place_row_objects(WM_GRID_ROW& r, INT_S16 top, INT_S16 share)
{
    const INT_U8 with_bar = scrollbar != nullptr;
    for (INT_S16 c = 0; r.objects && c < r.objects_sz; ++c)
    {
        WM_SCREEN_OBJECT* o = r.objects[c];
        if (o == nullptr)
            continue;
        INT_S16 cx1, cy1, cx2, cy2;
        r.get_coords(c, with_bar, cx1, cy1, cx2, cy2);
        o->move((INT_S16)(x + cx1), (INT_S16)(top + r.cell_y1));
        // The edges are inclusive, hence the added 1: columns 5 to 44 give a width of 40. The
        // share goes into the height, so the object fills the padded cell: offsets 1 to 18 with a
        // share of 2 give 20.
        o->resize((INT_S16)(cx2 - cx1 + 1), (INT_S16)(r.cell_y2 - r.cell_y1 + share + 1), 1);
    }
}
