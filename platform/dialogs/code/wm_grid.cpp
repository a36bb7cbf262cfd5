// The grid's rows, column and row geometry, construction and cell operations. Drawing is in
// wm_grid_draw.cpp, scrolling, focus and input in wm_grid_input.cpp.
#include "wm_grid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "folder.h"
#include "wm_button.h"
#include "wm_image.h"
#include "wm_list_box.h"
#include "wm_script.h"

// ---- Constants ---------------------------------------------------------------------------------

INT_S32 WM_GRID::default_max_rows_allowed = 1024;
FLOAT_32 WM_GRID::mouse_wheel_half_line_factor = 1.0f;
WM_GRID* WM_GRID::current_grid = nullptr;

// ---- Static helpers ----------------------------------------------------------------------------

namespace {

// A gap of -1 means the style leaves it unset, while 0 is a real gap of no pixels and is kept.
INT_S16 gap_or(INT_S16 value, INT_S16 unset)
{
    return value == -1 ? unset : value;
}

// What an unset border gap of a style counts.
INT_S16 unset_border_gap(WM_STYLE_SET& style)
{
    // A drawn border counts its shading thickness plus one pixel, so a thickness of 2 gives a gap
    // of 3. Without a border the gap is a single pixel.
    if (style.ssf & ssf_draw_border)
        return (INT_S16)(WM_SCREEN_OBJECT::get_shading_type_size(style.shading_type) + 1);
    return 1;
}

// Gives the caller its own array, to be released with delete[]. Null ratios become a 1 per column,
// which shares the width equally.
INT_S16* copy_ratios(const INT_S16* ratios, INT_S16 count)
{
    // At least one element is allocated even for zero columns, so a null result means that memory
    // ran out and nothing else.
    INT_S16* copy = new (std::nothrow) INT_S16[count > 0 ? count : 1];
    if (copy == nullptr)
        return nullptr;
    for (INT_S16 i = 0; i < count; ++i)
        copy[i] = ratios ? ratios[i] : 1;
    return copy;
}

} // namespace

// ---- WM_GRID_ROW -------------------------------------------------------------------------------

void WM_GRID_ROW::clear()
{
    // Deletes the cell objects and the arrays but leaves height, bottom, cell_y1 and cell_y2
    // alone. A later set_layout() can build the row up again from this state.
    if (objects)
    {
        for (INT_S16 i = 0; i < objects_sz; ++i)
        {
            // The slot is emptied before the delete, so code that runs during the destructor and
            // looks into the row does not meet a dying object.
            WM_SCREEN_OBJECT* object = objects[i];
            objects[i] = nullptr;
            delete object;
        }
        // The slot array comes from calloc() in set_layout() and must go back through free(). The
        // coordinate and ratio arrays come from new[].
        std::free(objects);
        objects = nullptr;
    }
    for (int k = 0; k < 2; ++k)
    {
        delete[] cell_x1[k];
        delete[] cell_x2[k];
        cell_x1[k] = cell_x2[k] = nullptr;
    }
    delete[] ratios;
    ratios = nullptr;
    objects_sz = 0;
    highlighted = 0;
    drawn_x1 = drawn_y1 = drawn_x2 = drawn_y2 = 0;
}

// Puts an object in a cell and returns 0, with nothing changed, when the row has no cells or the
// column is out of range. With delete_old at 0 the former object is hidden but not deleted, and
// the row no longer refers to it.
INT_U8 WM_GRID_ROW::set_object(INT_S16 column, WM_SCREEN_OBJECT* object, INT_U8 delete_old)
{
    if (objects == nullptr || column < 0 || column >= objects_sz)
        return 0;
    WM_SCREEN_OBJECT* old = objects[column];
    // Storing the object that is already there must neither hide nor delete it, or the slot would
    // end up with a dead pointer.
    if (old && old != object)
    {
        old->hide(0, 0);
        if (delete_old)
            delete old;
    }
    objects[column] = object;
    return 1;
}

// The result is relative to the left edge of the grid and the top of the row;
// WM_GRID::get_cell_coords() adds the position. Each column has two precomputed spans, index 0 for
// the full width and index 1 for a grid with a scrollbar. An invalid column yields zeros.
void WM_GRID_ROW::get_coords(INT_S16 column, INT_U8 with_scrollbar, INT_S16& x1, INT_S16& y1,
                             INT_S16& x2, INT_S16& y2)
{
    const int k = with_scrollbar ? 1 : 0;
    if (column < 0 || column >= objects_sz || cell_x1[k] == nullptr || cell_x2[k] == nullptr)
    {
        x1 = y1 = x2 = y2 = 0;
        return;
    }
    x1 = cell_x1[k][column];
    x2 = cell_x2[k][column];
    // Extra width of the row goes to the last column alone, so the other columns keep their
    // places.
    if (column == objects_sz - 1)
        x2 = (INT_S16)(x2 + extra_width);
    y1 = cell_y1;
    y2 = cell_y2;
}

INT_U8 WM_GRID_ROW::is_in_drawn_row(INT_S16 px, INT_S16 py)
{
    // Both edges belong to the rectangle, as x2 and y2 are the last pixels inside it.
    return px >= drawn_x1 && px <= drawn_x2 && py >= drawn_y1 && py <= drawn_y2;
}

// Turns ratios into pixel spans, once without and once with room for a scrollbar. A ratio of zero
// or more is a share of the free width; a negative one is a fixed width in pixels. With width 200,
// borders of 1, cell gaps of 2, x_spacing 2 and ratios 1, -50, 3, the spans are 4..32, 39..88 and
// 95..196, the middle one being exactly 50 wide.
void WM_GRID_ROW::calc_ratios(INT_S16 row_width, WM_STYLE_SET& style)
{
    if (!objects || !ratios || !cell_x1[0] || !cell_x1[1] || !cell_x2[0] || !cell_x2[1])
        return;
    const INT_S32 n = objects_sz;
    if (n <= 0)
        return;
    const INT_S32 bl = style.border_left_gap, br = style.border_right_gap;
    const INT_S32 cl = style.cell_left_gap, cr = style.cell_right_gap;
    const INT_S32 xs = style.x_spacing, sbw = style.grid_scrollbar_width;
    INT_S32 shares = 0, fixed = 0;
    for (INT_S32 i = 0; i < n; ++i)
    {
        if (ratios[i] >= 0)
            shares += ratios[i];
        else
            fixed += cl + cr + xs - ratios[i];
    }
    const INT_S32 free_width = row_width - bl - br;
    INT_S32 share_before = 0, fixed_before = 0;
    for (INT_S32 i = 0; i < n; ++i)
    {
        const INT_S32 base = bl + cl + xs / 2 + fixed_before;
        // Each start is worked out from the running share total, multiplied before dividing, so
        // rounding losses do not add up from column to column. In the example column 1 is offset
        // by 1 * (198 - 56) / 4 = 35. The test on shares avoids a division by zero when the
        // columns are all fixed.
        const INT_S32 term0 = shares ? share_before * (free_width - fixed) / shares : 0;
        const INT_S32 term1 = shares ? share_before * (free_width - fixed - sbw) / shares : 0;
        cell_x1[0][i] = (INT_S16)(base + term0);
        cell_x1[1][i] = (INT_S16)(base + term1);
        // A column ends where the next one starts, less the gaps and spacing between them, so its
        // end can be filled in only one step later.
        if (i > 0)
            for (int k = 0; k < 2; ++k)
                cell_x2[k][i - 1] = (INT_S16)(cell_x1[k][i] - (cl + cr + xs) - 1);
        if (ratios[i] >= 0)
            share_before += ratios[i];
        else
            fixed_before += cl + cr + xs - ratios[i];
    }
    // The last column has no successor and runs up to the right border, which also gives it the
    // pixels lost to rounding. The scrollbar variant leaves one more pixel free beside the bar.
    cell_x2[0][n - 1] = (INT_S16)(row_width - br - cr - 1);
    cell_x2[1][n - 1] = (INT_S16)(row_width - br - cr - sbw - 2);
}

// Gives the row a column count and ratios. A different count clears the row first and so deletes
// its cell objects; with the same count the objects stay and just the ratios and spans are
// replaced.
void WM_GRID_ROW::set_layout(INT_S16 row_width, INT_S16 columns, INT_S16* new_ratios,
                             WM_STYLE_SET& style)
{
    if (columns < 0)
        columns = 0;
    if (columns != objects_sz)
    {
        clear();
        objects_sz = columns;
    }
    // A row without columns still gets arrays of one element, so a null pointer keeps meaning a
    // failed allocation or a cleared row.
    const INT_S16 n = objects_sz > 0 ? objects_sz : 1;
    for (int k = 0; k < 2; ++k)
    {
        if (!cell_x1[k])
            cell_x1[k] = new (std::nothrow) INT_S16[n]();
        if (!cell_x2[k])
            cell_x2[k] = new (std::nothrow) INT_S16[n]();
    }
    if (!objects)
    {
        objects = (WM_SCREEN_OBJECT**)std::calloc((size_t)n, sizeof(WM_SCREEN_OBJECT*));
        // If one array is missing the row is put back to its empty state, where objects is null
        // and objects_sz is 0. The cell lookups test for exactly that.
        if (!objects || !cell_x1[0] || !cell_x1[1] || !cell_x2[0] || !cell_x2[1])
        {
            clear();
            return;
        }
    }
    // The old ratios are freed before the new ones are copied, so new_ratios must not point at
    // this row's own array.
    delete[] ratios;
    ratios = copy_ratios(new_ratios, objects_sz);
    calc_ratios(row_width, style);
}

// new_height includes the spacing below the row, whereas height does not. With y_spacing 2 and
// new_height 22 the height becomes 20; if it was 16, bottom moves down by 4. The rows below are
// not touched here, although their bottoms are running totals that include this row.
void WM_GRID_ROW::set_height(INT_S16 new_height, WM_STYLE_SET& style)
{
    const INT_S16 old = height;
    // The floor leaves a cell two pixels high between its top and bottom gaps, the same limit as
    // WM_GRID::min_row_height().
    const INT_S16 minimum = (INT_S16)(style.cell_top_gap + style.cell_bottom_gap + 2);
    height = (INT_S16)(new_height - style.y_spacing);
    if (height < minimum)
        height = minimum;
    cell_y1 = style.cell_top_gap;
    cell_y2 = (INT_S16)(height - style.cell_bottom_gap - 1);
    bottom = (INT_S16)(bottom + height - old);
}

// ---- Public operations -------------------------------------------------------------------------

WM_GRID::WM_GRID(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 columns, INT_S16* ratios,
                 INT_S16 lines, WM_STYLE_SET& style, WM_STYLE_SET& bar_style, WM_CALLBACK action,
                 void* data, void* data2)
    : WM_SCREEN_OBJECT(style.visible, action, data, data2), max_rows_allowed(0), scroll(0, 0, 0)
{
    setup(x1, y1, x2, y2, columns, ratios, style, bar_style);
    visible_lines = lines;
    // resize() returns at once when the size is unchanged. Making the width one pixel too small
    // forces it to run, and it is there that the row height is derived from visible_lines.
    width = (INT_S16)(width - 1);
    resize((INT_S16)(width + 1), height, 1);
}

// Sets up neither geometry, style nor column layout; that is left to a call of setup().
WM_GRID::WM_GRID(INT_U8 is_visible, WM_CALLBACK action, void* data, void* data2)
    : WM_SCREEN_OBJECT(is_visible, action, data, data2), max_rows_allowed(0), scroll(0, 0, 0)
{
}

WM_GRID::~WM_GRID()
{
    // The shared pointer must not outlive the grid it names.
    if (current_grid == this)
        current_grid = nullptr;
    clear(0);
    clear_images();
}

// Puts the grid into its starting state for the given area and styles. rows and scrollbar are set
// to null without being freed, so it expects a grid that holds neither.
void WM_GRID::setup(INT_S16 x1, INT_S16 y1, INT_S16 x2, INT_S16 y2, INT_S16 columns,
                    INT_S16* ratios, WM_STYLE_SET& style, WM_STYLE_SET& bar_style)
{
    rows = nullptr;
    rows_sz = 0;
    delete[] current_ratios;
    current_ratios = nullptr;
    current_ratios_sz = 0;
    scrollbar = nullptr;
    max_rows_allowed = default_max_rows_allowed;
    clear(0);

    grid_style = style;
    IMAGE* s = surface;
    // A font field of -1 means unset and is taken from the surface, if there is one.
    if (grid_style.font_id == -1 && s)
        grid_style.font_id = s->font_id;
    if (grid_style.font_x_sz == -1 && s)
        grid_style.font_x_sz = s->font_x_sz;
    if (grid_style.font_y_sz == -1 && s)
        grid_style.font_y_sz = s->font_y_sz;
    // The unset gaps are resolved once in the grid's own copy of the style. The geometry code,
    // such as get_visible_height() and calc_ratios(), then subtracts these fields directly and
    // would count a remaining -1 as a pixel.
    const INT_S16 border = unset_border_gap(grid_style);
    grid_style.border_left_gap = gap_or(grid_style.border_left_gap, border);
    grid_style.border_right_gap = gap_or(grid_style.border_right_gap, border);
    grid_style.border_top_gap = gap_or(grid_style.border_top_gap, border);
    grid_style.border_bottom_gap = gap_or(grid_style.border_bottom_gap, border);
    grid_style.cell_left_gap = gap_or(grid_style.cell_left_gap, 0);
    grid_style.cell_right_gap = gap_or(grid_style.cell_right_gap, 0);
    grid_style.cell_top_gap = gap_or(grid_style.cell_top_gap, 0);
    grid_style.cell_bottom_gap = gap_or(grid_style.cell_bottom_gap, 0);

    x = x1;
    y = y1;
    width = (INT_S16)(x2 - x1 + 1);
    height = (INT_S16)(y2 - y1 + 1);

    scrollbar_style = bar_style;
    keyboard_navigation = 0;
    fixed_line_step = fixed_page_step = 0;
    two_tone_value = style.grid_two_tone_value;
    over_row = -1;

    // An area too small to hold anything, or given with its corners reversed, becomes 6 by 6, so
    // later arithmetic has a positive size to work with.
    if (width < 2 || height < 2)
        width = height = 6;
    if (columns > 0)
        set_current_layout(columns, ratios);

    set_images(grid_style.image_path, grid_style.image_filename, &grid_style);

    shading_type = grid_style.shading_type;
    object_type |= WM_OBJECT_TYPE_GRID;
    // The callback sees finished geometry, style and columns. During the full constructor it runs
    // before visible_lines is stored, so no row height has been derived yet.
    if (creation_callback)
        creation_callback(this, creation_data);

    // The first grid set up while nothing holds the wheel focus takes it, and the wheel count
    // restarts so that earlier turns do not scroll it.
    if (mouse_wheel_focus == nullptr)
    {
        mouse_wheel_focus = this;
        MOUSE::wheel_pos = 0;
    }
}

// ---- Layout state ----

void WM_GRID::set_current_layout(INT_S16 columns, INT_S16* ratios)
{
    // The layout applies to rows made from now on; existing rows hold their own copy of the
    // ratios.
    if (columns <= 0)
        return;
    // Copying before freeing lets the caller pass current_ratios itself, and keeps the old layout
    // in place if memory runs out.
    INT_S16* copy = copy_ratios(ratios, columns);
    if (copy == nullptr)
        return;
    delete[] current_ratios;
    current_ratios = copy;
    current_ratios_sz = columns;
}

void WM_GRID::set_current_layout(const char* csv)
{
    INT_S16* ratios = nullptr;
    INT_S16 count = 0;
    // The parsed ratios sit in a shared buffer, which is fine here because the other overload
    // copies them. Text that is refused leaves the layout as it was.
    get_ratios_from_csv_string(csv, ratios, count);
    if (ratios && count > 0)
        set_current_layout(count, ratios);
}

// Sets the height for rows added later, with the spacing included in row_height. Zero asks for the
// smallest height that fits the font. With y_spacing 2, a row_height of 24 stores 22 and gives a
// wheel step of 12.
void WM_GRID::set_current_row_height(INT_S16 row_height)
{
    // A non-zero visible_lines would make resize() derive the height again and overwrite the one
    // chosen here.
    visible_lines = 0;
    if (row_height == 0)
        row_height = calc_min_row_height(grid_style, nullptr);
    current_row_height = (INT_S16)(row_height - grid_style.y_spacing);
    if (current_row_height < 1)
        current_row_height = 1;
    if (scrollbar && row_height / 2 >= 1)
        scrollbar->wheel_step = (INT_S16)(row_height / 2);
}

// The result is the distance from one row to the next, spacing included. One spacing is added
// because the last line needs none below it: height 104, borders of 2, y_spacing 2 and 6 lines
// give 102 / 6 = 17, which is 15 for the row itself.
INT_S16 WM_GRID::calc_row_height_from_visible_lines(INT_S16 lines)
{
    if (lines == 0)
        return 0;
    return (INT_S16)((height - grid_style.border_top_gap - grid_style.border_bottom_gap +
                      grid_style.y_spacing) /
                     lines);
}

// Parses text such as "1,-40,2". The result points into a static buffer that the next call
// overwrites, so the caller must copy it and must not free it. Both outputs stay null and 0 until
// the whole text has been accepted.
void WM_GRID::get_ratios_from_csv_string(const char* text, INT_S16*& ratios, INT_S16& count)
{
    static INT_S16 buffer[WM_GRID_MAX_CSV_RATIOS];
    ratios = nullptr;
    count = 0;
    if (text == nullptr || *text == 0)
        return;
    INT_S16 n = 0;
    const char* p = text;
    for (;;)
    {
        const char* comma = std::strchr(p, ',');
        const size_t length = comma ? (size_t)(comma - p) : std::strlen(p);
        // Too many fields or a field too long for the buffers: refused as a whole.
        if (n >= WM_GRID_MAX_CSV_RATIOS || length >= WM_GRID_CSV_FIELD_SZ)
            return;
        char field[WM_GRID_CSV_FIELD_SZ];
        std::memcpy(field, p, length);
        field[length] = 0;
        short value = 0;
        // An empty field, as in "1,,2", makes the scan fail, and a ratio of 0 is refused too.
        // Characters after a number are ignored here; get_whole_ratios() is the strict variant.
        if (std::sscanf(field, "%hd", &value) != 1 || value == 0)
            return;
        buffer[n++] = value;
        if (comma == nullptr)
            break;
        p = comma + 1;
    }
    ratios = buffer;
    count = n;
}

// Accepts text made of digits, spaces and commas, with exactly count fields, each from 1 to
// WM_GRID_MAX_WHOLE_RATIO. It checks the syntax first and then leaves the conversion to
// get_ratios_from_csv_string(), so the result lies in the same shared buffer.
INT_S16* WM_GRID::get_whole_ratios(const char* text, INT_S16 count)
{
    if (!text || count <= 0)
        return nullptr;
    INT_S16 fields = 1;
    INT_S32 value = 0;
    bool digits = false;
    for (const char* p = text;; ++p)
    {
        if (*p >= '0' && *p <= '9')
        {
            value = value * 10 + (*p - '0');
            // Testing after each digit stops a long run of digits before the value can grow
            // further.
            if (value > WM_GRID_MAX_WHOLE_RATIO)
                return nullptr;
            digits = true;
        }
        else if (*p == ' ')
        {
            // Spaces around a number are allowed but not within it. In "1 2" the scan would read
            // just the 1 and drop the rest without notice.
            if (digits && p[1] >= '0' && p[1] <= '9')
                return nullptr;
        }
        else if (*p == ',' || *p == 0)
        {
            if (!digits || value == 0)
                return nullptr;
            if (*p == 0)
                break;
            fields++;
            value = 0;
            digits = false;
        }
        else
            return nullptr;
    }
    if (fields != count)
        return nullptr;
    INT_S16* ratios = nullptr;
    INT_S16 parsed = 0;
    get_ratios_from_csv_string(text, ratios, parsed);
    return parsed == count ? ratios : nullptr;
}

// ---- Geometry helpers ----

INT_S16 WM_GRID::calc_x_border_gap_from_style_set(WM_STYLE_SET& style)
{
    // Accepts a style that has not been through setup(), where gaps may still be -1, and falls
    // back to the same values as setup() does.
    const INT_S16 unset = unset_border_gap(style);
    return (INT_S16)(gap_or(style.border_left_gap, unset) + gap_or(style.border_right_gap, unset));
}

INT_S16 WM_GRID::calc_y_border_gap_from_style_set(WM_STYLE_SET& style)
{
    const INT_S16 unset = unset_border_gap(style);
    return (INT_S16)(gap_or(style.border_top_gap, unset) + gap_or(style.border_bottom_gap, unset));
}

INT_S16 WM_GRID::calc_x_cell_gap_from_style_set(WM_STYLE_SET& style)
{
    return (INT_S16)(gap_or(style.cell_left_gap, 0) + gap_or(style.cell_right_gap, 0));
}

INT_S16 WM_GRID::calc_y_cell_gap_from_style_set(WM_STYLE_SET& style)
{
    return (INT_S16)(gap_or(style.cell_top_gap, 0) + gap_or(style.cell_bottom_gap, 0));
}

// Adds up the borders, the font height, the cell gaps and the row spacing. Borders and font come
// from item_style when given, but the cell gaps and spacing come from the grid's style. Borders of
// 2, a font of 12, cell gaps of 1 and spacing of 2 give 20.
INT_S16 WM_GRID::calc_min_row_height(WM_STYLE_SET& style, WM_STYLE_SET* item_style)
{
    WM_STYLE_SET& s = item_style ? *item_style : style;
    const INT_S16 thickness = get_shading_type_size(s.shading_type);
    INT_S16 font_height = s.font_y_sz;
    if (font_height == -1)
        font_height = surface ? surface->font_y_sz : 0;
    return (INT_S16)(gap_or(s.border_top_gap, thickness) + gap_or(s.border_bottom_gap, thickness) +
                     font_height + gap_or(style.cell_top_gap, 0) +
                     gap_or(style.cell_bottom_gap, 0) + gap_or(style.y_spacing, 0));
}

INT_S16 WM_GRID::get_visible_height() const
{
    return (INT_S16)(height - grid_style.border_top_gap - grid_style.border_bottom_gap);
}

INT_S32 WM_GRID::get_total_height() const
{
    if (rows_sz <= 0)
        return 0;
    // bottom is a running total that includes the spacing below each row, so the last row's bottom
    // less one spacing is the height of the contents.
    return rows[rows_sz - 1]->bottom - grid_style.y_spacing;
}

// ---- Cells ----

INT_S16 WM_GRID::get_row_cell_count(INT_S16 row)
{
    // Zero for a missing or cleared row lets callers loop over the cells without a check of their
    // own.
    if (row < 0 || row >= rows_sz)
        return 0;
    return rows[row]->objects ? rows[row]->objects_sz : 0;
}

WM_SCREEN_OBJECT* WM_GRID::get_object(INT_S16 column, INT_S16 row)
{
    if (row < 0 || row >= rows_sz || column < 0)
        return nullptr;
    WM_GRID_ROW* r = rows[row];
    if (r->objects == nullptr || column >= r->objects_sz)
        return nullptr;
    return r->objects[column];
}

// Searches from the first row or, with from_top at 0, from the last. column and row are written
// only when the object is found. A null obj matches the first empty cell, so callers looking for a
// real object must rule it out beforehand.
INT_U8 WM_GRID::get_object_cell(WM_SCREEN_OBJECT* obj, INT_S16& column, INT_S16& row,
                                INT_U8 from_top)
{
    for (INT_S16 n = 0; n < rows_sz; ++n)
    {
        const INT_S16 i = from_top ? n : (INT_S16)(rows_sz - 1 - n);
        WM_GRID_ROW* r = rows[i];
        if (r->objects == nullptr)
            continue;
        for (INT_S16 c = 0; c < r->objects_sz; ++c)
            if (r->objects[c] == obj)
            {
                column = c;
                row = i;
                return 1;
            }
    }
    return 0;
}

// Places obj in a cell, making the rows up to that one if needed and deleting an object already
// there. Unless obj is null, a null return means it was not stored and still belongs to the
// caller. A null obj can be passed just to create rows or empty a cell.
WM_SCREEN_OBJECT* WM_GRID::add_object(INT_S16 column, INT_S16 row, WM_SCREEN_OBJECT* obj)
{
    if (row < 0 || (max_rows_allowed != -1 && row >= max_rows_allowed))
        return nullptr;
    const INT_S16 vis = get_visible_height();
    const INT_S16 ys = grid_style.y_spacing;
    // Noted before rows are added, so that the moment the contents outgrow the grid can be
    // recognised further down.
    const bool overflowed = rows_sz > 0 && get_total_height() > vis;

    if (row >= rows_sz)
    {
        WM_GRID_ROW** grown =
            (WM_GRID_ROW**)std::realloc(rows, sizeof(WM_GRID_ROW*) * (size_t)(row + 1));
        if (grown == nullptr)
            return nullptr;
        // The old block may be gone after a successful realloc(), so rows is replaced at once,
        // before a row allocation can fail.
        rows = grown;
        const INT_S16 added = (INT_S16)(row + 1 - rows_sz);
        for (INT_S16 i = rows_sz; i <= row; ++i)
        {
            WM_GRID_ROW* r = new (std::nothrow) WM_GRID_ROW();
            if (r == nullptr)
            {
                // Keep the rows made so far.
                rows_sz = i;
                return nullptr;
            }
            r->height = (INT_S16)(current_row_height < min_row_height() ? min_row_height()
                                                                        : current_row_height);
            r->cell_y1 = grid_style.cell_top_gap;
            r->cell_y2 = (INT_S16)(r->height - grid_style.cell_bottom_gap - 1);
            r->set_layout(width, current_ratios_sz, current_ratios, grid_style);
            r->bottom = (INT_S16)(r->height + ys + (i > 0 ? rows[i - 1]->bottom : 0));
            rows[i] = r;
            // The count grows with each row because row_top() below returns 0 for an index that is
            // not yet counted.
            rows_sz = (INT_S16)(i + 1);
            if (last_visible_row == -1)
                last_visible_row = 0;
            // A row counts as visible while its top is within the visible height, so the last one
            // may be cut off.
            if (row_top(i) - row_top(first_visible_row) <= vis)
                last_visible_row = i;
        }
        set_scroll_max(get_total_height() - vis > 0 ? get_total_height() - vis : 0);
        // The scroll value counts from the bottom, since scroll_offset() is maximum less value.
        // Raising it along with the maximum keeps the view on the same rows of a grid that already
        // overflows.
        set_scroll_value(get_scroll_value() + added * (current_row_height + ys));
    }

    // While everything fits, get_cell_coords() spreads spare pixels over the rows; once the
    // contents overflow it stops. Objects in the earlier rows were placed with that padding and
    // must be fitted again at this one transition.
    if (!overflowed && get_total_height() > vis && row > 0)
        for (INT_S16 i = 0; i < row; ++i)
            for (INT_S16 c = 0; c < get_row_cell_count(i); ++c)
                if (WM_SCREEN_OBJECT* o = rows[i]->objects[c])
                    fit_object(o, c, i);

    INT_S16 x1, y1, x2, y2;
    get_cell_coords(column, row, x1, y1, x2, y2);
    if (obj)
    {
        obj->set_area(area);
        if (visible)
            request_draw(0);
        obj->resize((INT_S16)(x2 - x1 + 1), (INT_S16)(y2 - y1 + 1), 1);
        obj->move(x1, y1);
    }
    update_slider_length();

    WM_GRID_ROW* r = rows[row];
    if (r->objects == nullptr || column < 0 || column >= r->objects_sz)
        return nullptr;
    r->set_object(column, obj, 1);
    return obj;
}

// Gives the screen rectangle of a cell, and returns whether its row is in view. Rows that do not
// exist yet are handled as well, through a temporary row with the current layout, which lets the
// add functions size a widget before its row is made.
INT_U8 WM_GRID::get_cell_coords(INT_S16 column, INT_S16 row, INT_S16& x1, INT_S16& y1, INT_S16& x2,
                                INT_S16& y2)
{
    WM_GRID_ROW temp;
    make_temp_row(temp);
    const INT_S16 ys = grid_style.y_spacing;
    const INT_S32 vis = get_visible_height();
    INT_S32 used = 0;
    if (last_visible_row != -1)
        for (INT_S16 i = first_visible_row; i <= last_visible_row && i < rows_sz; ++i)
            used += rows[i]->height + ys;
    const INT_S32 pitch = temp.height + ys;
    // Counts how many more rows of the current height fit below the last visible one.
    INT_S32 extra = pitch > 0 ? (vis - used) / pitch : 0;
    if (extra < 0)
        extra = 0;
    INT_S32 slots = last_visible_row + 1 + extra;
    if (slots == 0)
        slots = 1;
    INT_S32 pad = 0;
    if (!(get_total_height() > vis))
    {
        // Pad is the height left over when whole rows do not fill the grid. An empty grid with 105
        // visible pixels, row height 18 and y_spacing 2 has room for 5 rows, which take 5 * 18 + 4
        // * 2 = 98, so 7 pixels remain.
        pad = extra > 0 ? vis - (used + extra * temp.height + (extra - 1) * ys) : vis - used;
        if (pad < 0 || (grid_style.ssef & ssef_grid_dont_pad_odd_space))
            pad = 0;
    }

    INT_S32 offset;
    INT_U8 result;
    WM_GRID_ROW* r;
    if (row >= 0 && row < rows_sz)
    {
        offset = row_top(row) - row_top(first_visible_row);
        result = first_visible_row <= row && row <= last_visible_row;
        r = rows[row];
    }
    else
    {
        // A row past the end is placed below the last visible one, one pitch for each row between.
        offset = (last_visible_row == -1 ? 0 : rows[last_visible_row]->bottom) +
                 (row - (last_visible_row + 1)) * pitch;
        result = (row - (last_visible_row + 1)) < extra;
        r = &temp;
    }
    const INT_S32 d = row - first_visible_row;
    // Spreads the pad over the slots, the remainder going to the first ones. With 7 pixels over 5
    // slots, row 1 shifts by 1 + 1 and starts at 22 instead of 20, while row 4 shifts by 4 + 2 and
    // starts at 86.
    if (pad != 0 && d >= 0)
        offset += (pad / slots) * d + (d < pad % slots ? d : pad % slots);

    // The mere existence of a scrollbar selects the narrower column spans.
    r->get_coords(column, scrollbar != nullptr, x1, y1, x2, y2);
    if (column < 0 || column >= r->objects_sz)
    {
        x1 = y1 = x2 = y2 = 0;
    }
    else
    {
        x1 = (INT_S16)(x1 + x);
        x2 = (INT_S16)(x2 + x);
        y1 = (INT_S16)(y1 + y + grid_style.border_top_gap + offset);
        y2 = (INT_S16)(y2 + y + grid_style.border_top_gap + offset);
        // Rows among the first pad ones also grow by a pixel, filling space the shift opened below
        // them. In the example row 4 then ends exactly at the bottom of the 105 pixels.
        if (pad != 0 && d >= 0 && d < pad)
            y2 = (INT_S16)(y2 + 1);
    }
    // Releases the arrays that set_layout() gave the temporary row.
    temp.clear();
    return result;
}

WM_BUTTON* WM_GRID::add_button(INT_S16 column, INT_S16 row, const char* text, WM_STYLE_SET& style,
                               WM_CALLBACK action, void* data, void* data2, INT_U8 trigger)
{
    INT_S16 x1, y1, x2, y2;
    // The widget needs a rectangle at construction, possibly before its row exists. add_object()
    // makes the row and then fits the widget to the final cell.
    local_cell_rect(column, row, x1, y1, x2, y2);
    WM_BUTTON* button =
        new WM_BUTTON(x1, y1, x2, y2, style, text, nullptr, action, data, data2, trigger);
    // The grid takes ownership only on success, so a refused button is deleted here. The other add
    // functions below follow the same rule.
    if (add_object(column, row, button) == nullptr)
    {
        delete button;
        return nullptr;
    }
    return button;
}

WM_BUTTON* WM_GRID::add_button(INT_S16 column, INT_S16 row, const char* text, COLOUR text_colour,
                               COLOUR background, INT_U32 button_flags, WM_CALLBACK action,
                               void* data, void* data2, INT_U8 trigger)
{
    INT_S16 x1, y1, x2, y2;
    local_cell_rect(column, row, x1, y1, x2, y2);
    WM_BUTTON* button = new WM_BUTTON(
        x1, y1, x2, y2, background, text_colour, text, grid_style.font_id, grid_style.font_x_sz,
        grid_style.font_y_sz, BUTTON_TYPE_NORMAL, button_flags, 0, action, data, data2, 1, 3);
    if (button->visible)
        button->request_draw();
    button->highlight_colour = COLOUR_INVISIBLE;
    button->trigger_mode = trigger;
    if (add_object(column, row, button) == nullptr)
    {
        delete button;
        return nullptr;
    }
    return button;
}

WM_SCRIPT* WM_GRID::add_script(INT_S16 column, INT_S16 row, const char* text, WM_STYLE_SET& style)
{
    INT_S16 x1, y1, x2, y2;
    local_cell_rect(column, row, x1, y1, x2, y2);
    WM_SCRIPT* label = new WM_SCRIPT(x1, y1, x2, y2, style, text);
    if (add_object(column, row, label) == nullptr)
    {
        delete label;
        return nullptr;
    }
    return label;
}

WM_SCRIPT* WM_GRID::add_script(INT_S16 column, INT_S16 row, const char* text, COLOUR text_colour,
                               COLOUR background, INT_U32 flag_word)
{
    INT_S16 x1, y1, x2, y2;
    local_cell_rect(column, row, x1, y1, x2, y2);
    WM_SCRIPT* label = new WM_SCRIPT(x1, y1, x2, y2, text, grid_style.font_id, grid_style.font_x_sz,
                                     grid_style.font_y_sz, text_colour, background, 1, flag_word);
    if (add_object(column, row, label) == nullptr)
    {
        delete label;
        return nullptr;
    }
    return label;
}

WM_IMAGE* WM_GRID::add_image(INT_S16 column, INT_S16 row, IMAGE& picture, WM_CALLBACK action,
                             void* data, void* data2)
{
    INT_S16 x1, y1, x2, y2;
    local_cell_rect(column, row, x1, y1, x2, y2);
    WM_IMAGE* widget = new WM_IMAGE(x1, y1, (INT_S16)(x2 - x1 + 1), (INT_S16)(y2 - y1 + 1), 1,
                                    action, data, data2, 3);
    // The widget gets its own copy of the picture at its original size, not at the size of the
    // cell.
    widget->image.reset(picture.width, picture.height);
    widget->image.copy(&picture, 0, 0, 0, 0, picture.width, picture.height, IMAGE_COPY_SOLID);
    if (add_object(column, row, widget) == nullptr)
    {
        delete widget;
        return nullptr;
    }
    return widget;
}

WM_IMAGE* WM_GRID::add_image(INT_S16 column, INT_S16 row, FOLDER& folder, const char* name,
                             WM_CALLBACK action, void* data, void* data2)
{
    INT_S16 x1, y1, x2, y2;
    local_cell_rect(column, row, x1, y1, x2, y2);
    const INT_S16 w = (INT_S16)(x2 - x1 + 1), h = (INT_S16)(y2 - y1 + 1);
    WM_IMAGE* widget = new WM_IMAGE(x1, y1, w, h, 1, action, data, data2, 3);
    // Unlike the overload above, this one passes the cell's size to the load.
    widget->image.load(folder, name, w, h);
    if (add_object(column, row, widget) == nullptr)
    {
        delete widget;
        return nullptr;
    }
    return widget;
}

WM_LIST_BOX* WM_GRID::add_list_box(INT_S16 column, INT_S16 row, INT_S16 a, INT_S16 b, char** lines,
                                   INT_S16 lines_sz, WM_STYLE_SET& s1, WM_STYLE_SET& s2,
                                   WM_STYLE_SET& s3, WM_STYLE_SET& s4, WM_STYLE_SET* s5,
                                   WM_CALLBACK action, void* data, void* data2, WM_STYLE_SET* s6)
{
    INT_S16 x1, y1, x2, y2;
    local_cell_rect(column, row, x1, y1, x2, y2);
    // The first short is the list box's unused one, the second its selected line.
    WM_LIST_BOX* box = new WM_LIST_BOX(x1, y1, x2, y2, a, lines_sz, lines, b, s1, s2, s3, s4, s5,
                                       action, data, data2, s6, nullptr);
    if (add_object(column, row, box) == nullptr)
    {
        delete box;
        return nullptr;
    }
    return box;
}

// Hands the object to the base class without giving it a cell, so get_object_cell() does not find
// it.
void WM_GRID::add_object(WM_SCREEN_OBJECT* obj, INT_U8 relative)
{
    WM_SCREEN_OBJECT::add_object(obj, relative);
}

void WM_GRID::remove_object(WM_SCREEN_OBJECT* obj, INT_U8 delete_it, INT_U8 make_relative)
{
    INT_S16 column, row;
    // Objects in cells are looked up first; others are passed on to the base class. The row stays
    // with an empty cell, and with delete_it at 0 the caller owns the object afterwards.
    if (obj && get_object_cell(obj, column, row, 1))
    {
        obj->hide(0, 0);
        rows[row]->objects[column] = nullptr;
        if (delete_it)
            delete obj;
        return;
    }
    WM_SCREEN_OBJECT::remove_object(obj, delete_it, make_relative);
}

// Deletes the rows with their objects and the scrollbar, and resets focus and scrolling. With
// keep_layout the columns, row height and visible_lines survive, so rows can be added again in the
// same form.
void WM_GRID::clear(INT_U8 keep_layout)
{
    if (rows)
    {
        for (INT_S16 i = 0; i < rows_sz; ++i)
        {
            rows[i]->clear();
            delete rows[i];
        }
        std::free(rows);
        rows = nullptr;
    }
    delete scrollbar;
    scrollbar = nullptr;
    if (!keep_layout)
    {
        delete[] current_ratios;
        current_ratios = nullptr;
        current_ratios_sz = 0;
        current_row_height = 0;
        visible_lines = 0;
    }
    rows_sz = 0;
    last_focus_column = last_focus_row = -1;
    first_visible_row = 0;
    // -1 stands for no visible row; add_object() and get_cell_coords() test for it.
    last_visible_row = -1;
    scroll.set(scroll.max, (INT_S32)0);
    scroll.set(scroll.value, (INT_S32)0);
    last_scroll_value = last_scroll_max = 0;
    if (visible)
        request_draw(0);
}

// Empties the rows but keeps them, with their heights and positions, so the rows below do not move
// and the scroll range stays valid. They come back with the grid's current columns, not
// necessarily their former ones. The range is clipped to the existing rows.
void WM_GRID::clear_rows(INT_S16 first, INT_S16 last)
{
    for (INT_S16 i = first < 0 ? 0 : first; i <= last && i < rows_sz; ++i)
    {
        WM_GRID_ROW* r = rows[i];
        const INT_S16 keep_height = r->height, keep_bottom = r->bottom;
        const INT_S16 keep_y1 = r->cell_y1, keep_y2 = r->cell_y2;
        r->clear();
        r->height = keep_height;
        r->bottom = keep_bottom;
        r->cell_y1 = keep_y1;
        r->cell_y2 = keep_y2;
        r->set_layout(width, current_ratios_sz, current_ratios, grid_style);
    }
    if (visible)
        request_draw(0);
}

// Rebuilds the grid from the rows to be kept. Deleting 1 to 2 out of 0 to 4 moves rows 0, 3 and 4
// to 0, 1 and 2. Unlike clear_rows(), a range that does not lie wholly within the grid is ignored.
void WM_GRID::delete_rows(INT_S16 first, INT_S16 last)
{
    if (last < 0 || last >= rows_sz || first < 0 || last < first)
        return;
    WM_GRID_ROW** old_rows = rows;
    const INT_S16 old_count = rows_sz;
    const INT_S16 keep_row_height = current_row_height;
    // The rows are detached first, so that clear() resets the grid's state without deleting the
    // objects that are about to be moved.
    rows = nullptr;
    rows_sz = 0;
    clear(1);
    INT_S16 next = 0;
    for (INT_S16 i = 0; i < old_count; ++i)
    {
        WM_GRID_ROW* r = old_rows[i];
        if (i < first || i > last)
        {
            // New rows are built from the current layout and height, so those are set to match the
            // row being moved; otherwise its objects could lack a column.
            if (r->objects_sz > 0 && r->ratios)
                set_current_layout(r->objects_sz, r->ratios);
            current_row_height = r->height;
            bool placed = false;
            for (INT_S16 c = 0; r->objects && c < r->objects_sz; ++c)
                if (WM_SCREEN_OBJECT* o = r->objects[c])
                {
                    // Emptying the old slot hands the object over. The clear() of the old row
                    // further down would otherwise delete it while the new row uses it.
                    r->objects[c] = nullptr;
                    if (add_object(c, next, o) == nullptr)
                        delete o;
                    placed = true;
                }
            // A row without objects has to be created explicitly, to keep its place and its
            // highlight.
            if (!placed)
                add_object(0, next, nullptr);
            if (next < rows_sz && rows[next])
                rows[next]->highlighted = r->highlighted;
            ++next;
        }
        r->clear();
        delete r;
    }
    std::free(old_rows);
    current_row_height = keep_row_height;
    if (visible)
        request_draw(0);
}

INT_S16 WM_GRID::get_hightlighted_rows(INT_S16* array, INT_S16 size)
{
    INT_S16 count = 0;
    for (INT_S16 i = 0; i < rows_sz; ++i)
    {
        if (!rows[i]->highlighted)
            continue;
        // With a null array the highlighted rows are just counted, and size is not looked at.
        if (array == nullptr)
        {
            ++count;
            continue;
        }
        if (i < size)
        {
            array[i] = i;
            ++count;
        }
    }
    return count;
}

// ---- Other operations ----

void WM_GRID::move(INT_S16 nx, INT_S16 ny)
{
    if (nx == x && ny == y)
        return;
    // Cell objects hold screen coordinates, so they are shifted by the same distance as the grid.
    // The distance must be taken before the base class changes x and y.
    const INT_S16 dx = (INT_S16)(nx - x), dy = (INT_S16)(ny - y);
    for (INT_S16 i = 0; i < rows_sz; ++i)
        for (INT_S16 c = 0; c < get_row_cell_count(i); ++c)
            if (WM_SCREEN_OBJECT* o = rows[i]->objects[c])
                o->move((INT_S16)(o->x + dx), (INT_S16)(o->y + dy));
    if (scrollbar)
        scrollbar->move((INT_S16)(scrollbar->x + dx), (INT_S16)(scrollbar->y + dy));
    WM_SCREEN_OBJECT::move(nx, ny);
}

void WM_GRID::resize(INT_S16 w, INT_S16 h, INT_U8 with_children)
{
    if (w == width && h == height)
        return;
    WM_SCREEN_OBJECT::resize(w, h, with_children);
    // With the scrollbar gone, get_cell_coords() uses the full-width columns until there is one
    // again.
    delete scrollbar;
    scrollbar = nullptr;
    const INT_S16 ys = grid_style.y_spacing;
    const INT_S16 bt = grid_style.border_top_gap, bb = grid_style.border_bottom_gap;
    if (visible_lines != 0)
    {
        // Same calculation as calc_row_height_from_visible_lines(), less the spacing. Pixels lost
        // in the division are what get_cell_coords() later spreads as padding.
        current_row_height = (INT_S16)((height - bt - bb + ys) / visible_lines - ys);
        if (current_row_height < 1)
            current_row_height = 1;
    }
    const INT_S32 vis = get_visible_height();
    if (rows_sz > 0)
    {
        const INT_S32 old_max = get_scroll_max();
        const INT_S32 total = get_total_height();
        set_scroll_max(total - vis > 0 ? total - vis : 0);
        if (old_max != get_scroll_max() && visible)
            request_draw(0);
        last_scroll_value = last_scroll_max = -1;
        check_scrolling();
    }
    // Rebuilt from the first row down, because each bottom builds on the one before and row_top()
    // depends on it. Heights change only when visible_lines governs them; otherwise rows keep
    // their own. The columns are recalculated from each row's own ratios.
    last_visible_row = -1;
    for (INT_S16 i = 0; i < rows_sz; ++i)
    {
        WM_GRID_ROW* r = rows[i];
        if (visible_lines != 0)
            r->height =
                current_row_height < min_row_height() ? min_row_height() : current_row_height;
        r->cell_y1 = grid_style.cell_top_gap;
        r->cell_y2 = (INT_S16)(r->height - grid_style.cell_bottom_gap - 1);
        r->bottom = (INT_S16)(r->height + ys + (i > 0 ? rows[i - 1]->bottom : 0));
        r->calc_ratios(width, grid_style);
        if (i >= first_visible_row && row_top(i) - row_top(first_visible_row) <= vis)
            last_visible_row = i;
    }
    // The loop may have changed the row heights, so the scroll range set earlier is worked out
    // again from the new total.
    if (rows_sz > 0)
    {
        const INT_S32 total = get_total_height();
        set_scroll_max(total - vis > 0 ? total - vis : 0);
    }
}

void WM_GRID::set_area(INT_S16 new_area)
{
    WM_SCREEN_OBJECT::set_area(new_area);
    if (scrollbar)
        scrollbar->set_area(new_area);
    for (INT_S16 i = 0; i < rows_sz; ++i)
        for (INT_S16 c = 0; c < get_row_cell_count(i); ++c)
            if (WM_SCREEN_OBJECT* o = rows[i]->objects[c])
                o->set_area(new_area);
}

INT_U8 WM_GRID::can_have_focus()
{
    return 0;
}

// ---- Private operations ------------------------------------------------------------------------

INT_S16 WM_GRID::min_row_height() const
{
    // Leaves two pixels for the cell itself. With gaps of 3 and 3 the minimum is 8, and the cell
    // covers 3 to 4.
    return (INT_S16)(grid_style.cell_top_gap + grid_style.cell_bottom_gap + 2);
}

INT_S32 WM_GRID::get_scroll_value() const
{
    return scroll.get_long(scroll.value);
}

INT_S32 WM_GRID::get_scroll_max() const
{
    return scroll.get_long(scroll.max);
}

void WM_GRID::set_scroll_value(INT_S32 value)
{
    scroll.set(scroll.value, value);
}

void WM_GRID::set_scroll_max(INT_S32 maximum)
{
    scroll.set(scroll.max, maximum);
}

// Pixels of content hidden above the view. The value runs from the bottom: with 300 pixels of
// content and 100 visible the maximum is 200, so a value of 200 shows the top and 0 shows the end.
INT_S32 WM_GRID::scroll_offset() const
{
    if (get_total_height() <= get_visible_height())
        return 0;
    return get_scroll_max() - get_scroll_value();
}

// Measured from the top of the contents, before scrolling. A row of height 18 with spacing 2 and
// bottom 60 starts at 40. A missing row yields 0.
INT_S32 WM_GRID::row_top(INT_S16 row) const
{
    if (row < 0 || row >= rows_sz)
        return 0;
    return rows[row]->bottom - rows[row]->height - grid_style.y_spacing;
}

INT_S32 WM_GRID::row_screen_top(INT_S16 row) const
{
    return y + grid_style.border_top_gap + row_top(row) - scroll_offset();
}

// Builds a row like the one add_object() would append, without putting it in the grid. The caller
// must clear it to release its arrays.
void WM_GRID::make_temp_row(WM_GRID_ROW& row)
{
    row.height = current_row_height < min_row_height() ? min_row_height() : current_row_height;
    row.cell_y1 = grid_style.cell_top_gap;
    row.cell_y2 = (INT_S16)(row.height - grid_style.cell_bottom_gap - 1);
    row.set_layout(width, current_ratios_sz, current_ratios, grid_style);
}

void WM_GRID::local_cell_rect(INT_S16 column, INT_S16 row, INT_S16& x1, INT_S16& y1, INT_S16& x2,
                              INT_S16& y2)
{
    get_cell_coords(column, row, x1, y1, x2, y2);
    // Widgets are constructed with at least one pixel each way, even if the gaps leave the cell no
    // room.
    if (x2 < x1)
        x2 = x1;
    if (y2 < y1)
        y2 = y1;
}

// Refits an object whose cell has changed; the cell's corners are inclusive, hence the + 1 in both
// sizes.
void WM_GRID::fit_object(WM_SCREEN_OBJECT* obj, INT_S16 column, INT_S16 row)
{
    INT_S16 x1, y1, x2, y2;
    get_cell_coords(column, row, x1, y1, x2, y2);
    obj->resize((INT_S16)(x2 - x1 + 1), (INT_S16)(y2 - y1 + 1), 1);
    obj->move(x1, y1);
}

void WM_GRID::update_slider_length()
{
    if (scrollbar == nullptr)
        return;
    const INT_S32 total = get_total_height();
    const INT_S32 travel = scrollbar->get_max_travel();
    // The slider takes the same part of the travel as the visible part of the contents: travel
    // 100, 100 pixels visible and 400 in total give 25. Without contents it fills the travel, and
    // the style's slider width is the lower limit.
    INT_S32 length = total > 0 ? travel * get_visible_height() / total : travel;
    if (length < scrollbar_style.scrollbar_slider_width)
        length = scrollbar_style.scrollbar_slider_width;
    scrollbar->slider_length = (INT_S16)length;
    scrollbar->set_travel();
    if (scrollbar->visible)
        scrollbar->request_draw(0);
}
